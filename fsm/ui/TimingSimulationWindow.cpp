/*
 * Shows a timing simulation as a scrolling diagram and lets the user toggle inputs, clock it by
 * hand or by timer, restart it and open its table. The handlers change the model first, then
 * refresh the labels through UpdateOutputsShown and ask for a repaint through Redraw; the paint
 * box then calls PaintDiagram, which reads the model again. The horizontal scroll bar holds the
 * first column shown, firstRowShown_ the first row, and visibleColumns_ how many columns fit.
 * CloseQuery asks before a used simulation is closed, and Shutdown stops the clock and stores the
 * table's place before deleting it.
 */
#include "fsm/ui/TimingSimulationWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "fsm/AsmGrid.h"
#include "fsm/ui/AsmGridView.h"
#include "fsm/ui/ChartView.h"
#include "platform/HostServices.h"
#include "suite/ui/ScreenPlace.h"

namespace gant::ui {

namespace {

// Tick source built on a QTimer. The interval outlives Stop, and SetPeriod works on a stopped
// timer as well as on a running one.
class TQtTicks : public TTickSource {
 public:
  TQtTicks() { timer_.setTimerType(Qt::PreciseTimer); }
  void Start(int periodMs, std::function<void()> tick) override {
    // The handler of an earlier Start is removed first; otherwise each restart would add one more
    // call per tick.
    QObject::disconnect(&timer_, nullptr, nullptr, nullptr);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    timer_.start(periodMs);
  }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }
  int Period() const override { return timer_.interval(); }
  void SetPeriod(int periodMs) override { timer_.setInterval(periodMs); }

 private:
  QTimer timer_;
};

// The six glyphs, drawn: an input switch off and on, a clock off and on, the
// restart arrow and the table.
QIcon Glyph(int which) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (which) {
    case 0:
    case 1:
      p.setPen(Qt::black);
      p.setBrush(which == 1 ? QColor(Qt::red) : QColor(Qt::darkGray));
      p.drawRect(3, 3, 9, 9);
      break;
    case 2:
    case 3:
      p.setPen(QPen(which == 3 ? QColor(Qt::darkGreen) : QColor(Qt::black), 2));
      p.drawEllipse(2, 2, 11, 11);
      p.drawLine(8, 8, 8, 4);
      p.drawLine(8, 8, 11, 8);
      break;
    case 4:
      p.setPen(QPen(Qt::darkBlue, 2));
      // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and spans
      // 300, which leaves a gap for the arrow's stroke.
      p.drawArc(3, 3, 10, 10, 30 * 16, 300 * 16);
      p.drawLine(12, 3, 12, 7);
      break;
    default:
      p.setPen(Qt::black);
      p.drawRect(2, 3, 12, 10);
      p.drawLine(2, 6, 14, 6);
      p.drawLine(6, 3, 6, 13);
      break;
  }
  return QIcon(pm);
}

QFont SmallFonts() {
  QFont f(QStringLiteral("Small Fonts"));
  f.setPointSize(6);
  return f;
}

// Keeps a child window of Area inside the area's visible part: no larger
// than it, and moved in from the right and bottom edges first, so that its
// title bar stays in sight.
void KeepInsideArea(const QMdiArea& area, QWidget& child) {
  const QRect inside = area.viewport()->rect();
  // With less than 50 pixels either way there is no useful room to fit into, so the child keeps
  // its geometry.
  if (inside.width() < 50 || inside.height() < 50) return;
  QRect r = child.geometry();
  // Shrinking comes before moving, so the left and top edges can fit as well. In a 400-pixel-wide
  // area, a child 600 wide at x = 50 becomes 400 wide, its right edge moves from 449 to 399 and
  // its left edge lands on 0.
  r.setSize(r.size().boundedTo(inside.size()));
  if (r.right() > inside.right()) r.moveRight(inside.right());
  if (r.bottom() > inside.bottom()) r.moveBottom(inside.bottom());
  if (r.left() < inside.left()) r.moveLeft(inside.left());
  if (r.top() < inside.top()) r.moveTop(inside.top());
  if (r != child.geometry()) child.setGeometry(r);
}

// A child window opened among others leaves their title bars, and the
// buttons on them, uncovered where the area has room for it.
void KeepTitleBarsClear(const QMdiArea& area, QMdiSubWindow& child) {
  std::vector<QRect> titles;
  for (const QMdiSubWindow* other : area.subWindowList()) {
    if (other == &child || !other->isVisible() || other->isMinimized() || other->isMaximized()) continue;
    // The inner widget starts below the title bar, so its top edge gives the bar's height. A child
    // without an inner widget, or without such an offset, adds no rectangle.
    const int title = other->widget() ? other->widget()->geometry().top() : 0;
    if (title > 0) titles.push_back(QRect(other->geometry().topLeft(), QSize(other->width(), title)));
  }
  const QRect r = suite::FrameClearOf(child.geometry(), titles, area.viewport()->rect(), child.minimumSizeHint());
  if (r != child.geometry()) child.setGeometry(r);
}

}  // namespace

std::unique_ptr<TTickSource> MakeQtTickSource() { return std::make_unique<TQtTicks>(); }

// The paint box: black, the diagram, and the value marks of a probed column.
class TSimTempPaintBox : public QWidget {
 public:
  explicit TSimTempPaintBox(TTimingSimulationWindow& form) : QWidget(&form), form_(form) {
    setObjectName(QStringLiteral("TempPaintBox"));
    // Qt does not clear the background of an opaque widget, so PaintDiagram has to fill the whole
    // box itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    form_.PaintDiagram(p, width());
  }
  void mouseReleaseEvent(QMouseEvent* e) override { form_.Probe(e->position().toPoint().x()); }
  // At least one column is counted, however narrow the box: 410 pixels give 10 columns, 30 pixels
  // give 1.
  void resizeEvent(QResizeEvent*) override { form_.visibleColumns_ = std::max(1, width() / 40); }

 private:
  TTimingSimulationWindow& form_;
};

// The model must not be null, as it is used at once, and env.Box must be set, as it is called
// without a test. The chart and the other callbacks may be missing, and a missing tick source is
// replaced by a Qt timer.
TTimingSimulationWindow::TTimingSimulationWindow(std::unique_ptr<TTimingSimulation> model,
                                                 std::shared_ptr<const TAsmGridModel> table, TChartView* chart,
                                                 TSimTempEnv env, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), tableModel_(std::move(table)), chart_(chart), env_(std::move(env)) {
  if (!env_.Ticks) env_.Ticks = MakeQtTickSource();
  setObjectName(QStringLiteral("SimTempForm"));
  setWindowTitle(QStringLiteral("Timing Diagram"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  // Creates the labels, buttons and scroll bars that UpdateOutputsShown and the paint and resize
  // handlers use, so it has to come before them.
  BuildControls();
  // Matches the slider's starting position 5: 1100 - 100 * 5 = 600 ms.
  env_.Ticks->SetPeriod(600);
  const int I = model_->Inputs(), O = model_->Outputs();
  // One 35-pixel row for the clock and each signal, plus 130 for the state row, panel and scroll
  // bar: 3 inputs and 2 outputs give 6 * 35 + 130 = 340.
  resize(std::max(width(), 520), 35 * (I + O + 1) + 130);
  if (chart_) chart_->HighlightState(model_->StateCode());
  UpdateOutputsShown();
}

TTimingSimulationWindow::~TTimingSimulationWindow() {
  // The owner may be on its way out too: nothing is reported back from here.
  if (env_.Ticks) env_.Ticks->Stop();
  // The sub-window is the parent of the table view, so deleting it takes the view along; the view
  // is deleted directly only when it stands alone.
  if (tableWindow_)
    delete tableWindow_.data();
  else if (tableTop_)
    delete tableTop_.data();
}

QWidget* TTimingSimulationWindow::PaintBox() const { return box_; }

TAsmGridView* TTimingSimulationWindow::Table() const {
  // The cast holds because ShowTableClick stores a TAsmGridView in tableTop_.
  return tableTop_ ? static_cast<TAsmGridView*>(tableTop_.data()) : nullptr;
}

int TTimingSimulationWindow::FirstColumnShown() const { return hscroll_->value(); }

// Builds the tool panel, the column of signal controls, the paint box and the scroll bars. The
// left column has no layout: its children are placed by hand in 35-pixel rows that line up with
// the painter's rows, and VScrolled moves them by the same step.
void TTimingSimulationWindow::BuildControls() {
  const int I = model_->Inputs(), O = model_->Outputs();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  top_ = new QWidget(this);
  top_->setObjectName(QStringLiteral("Panel1"));
  top_->setFixedHeight(33);
  top_->setAutoFillBackground(true);
  QPalette light = top_->palette();
  light.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
  top_->setPalette(light);
  auto flat = [this](const char* name, int left, int glyph, const char* hint) {
    auto* b = new QToolButton(top_);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setGeometry(left, 4, 25, 25);
    b->setIcon(Glyph(glyph));
    b->setToolTip(QString::fromLatin1(hint));
    return b;
  };
  autoClock_ = flat("AutoClock", 10, 2, "Automatic CK");
  connect(autoClock_, &QToolButton::clicked, this, [this] { AutoClockClick(); });
  restart_ = flat("Restart", 35, 4, "Clear Diagram");
  // There is nothing to clear yet; ClockClick enables the button.
  restart_->setEnabled(false);
  connect(restart_, &QToolButton::clicked, this, [this] { RestartClick(); });
  speed_ = new QSlider(Qt::Horizontal, top_);
  speed_->setObjectName(QStringLiteral("SpeedBar"));
  speed_->setGeometry(60, 4, 70, 25);
  speed_->setRange(0, 10);
  speed_->setTickInterval(2);
  speed_->setTickPosition(QSlider::TicksBelow);
  // Set before the signal is connected, so SpeedChange does not run while the window is being
  // built.
  speed_->setValue(5);
  speed_->setToolTip(QStringLiteral("CK Speed"));
  connect(speed_, &QSlider::valueChanged, this, [this](int v) { SpeedChange(v); });
  table_ = flat("ShowTable", 130, 5, "Show ASM Table");
  connect(table_, &QToolButton::clicked, this, [this] { ShowTableClick(); });
  outer->addWidget(top_);

  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  left_ = new QWidget(this);
  left_->setObjectName(QStringLiteral("Panel2"));
  left_->setFixedWidth(62);
  left_->setAutoFillBackground(true);
  left_->setPalette(light);
  clock_ = new QToolButton(left_);
  clock_->setObjectName(QStringLiteral("Clock"));
  clock_->setText(QStringLiteral("CLOCK"));
  clock_->setFont(SmallFonts());
  clock_->setIcon(Glyph(2));
  clock_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  clock_->setGeometry(1, 0, 60, 35);
  connect(clock_, &QToolButton::clicked, this, [this] { ClockClick(); });
  for (int k = 0; k < I; ++k) {
    const std::string& name = model_->InputNames()[static_cast<size_t>(k)];
    auto* b = new QToolButton(left_);
    b->setObjectName(QStringLiteral("TspeedIn%1").arg(k));
    // The button has room for ten characters; the tooltip carries the full name.
    b->setText(QString::fromStdString(name).trimmed().left(10));
    b->setToolTip(QString::fromStdString(name));
    b->setFont(SmallFonts());
    b->setIcon(Glyph(0));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setGeometry(1, 35 + 35 * k, 60, 35);
    // k is captured by value, because the loop variable is gone by the time the button is clicked.
    connect(b, &QToolButton::clicked, this, [this, k] { InputToggle(k); });
    inputs_.push_back(b);
  }
  for (int k = 0; k < O; ++k) {
    const std::string& name = model_->OutputNames()[static_cast<size_t>(k)];
    auto* l = new QLabel(left_);
    l->setObjectName(QStringLiteral("TSpeedOUT%1").arg(k));
    l->setToolTip(QString::fromStdString(name));
    l->setFont(SmallFonts());
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    // Outputs follow the inputs: with 2 inputs, output 0 sits at 35 + 35 * 2 = 105, the row below
    // input 1.
    l->setGeometry(1, 35 + 35 * (I + k), 60, 35);
    outputs_.push_back(l);
  }
  statePanel_ = new QLabel(QStringLiteral("STATE"), left_);
  statePanel_->setObjectName(QStringLiteral("StatePanel"));
  statePanel_->setToolTip(QStringLiteral("STATE"));
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSize(8);
  statePanel_->setFont(arial);
  QPalette blue = statePanel_->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  statePanel_->setPalette(blue);
  statePanel_->setAlignment(Qt::AlignCenter);
  statePanel_->setFrameShape(QFrame::Panel);
  statePanel_->setGeometry(1, 35 * (I + O) + 35, 60, 35);
  middle->addWidget(left_);
  box_ = new TSimTempPaintBox(*this);
  box_->setMinimumSize(80, 60);
  middle->addWidget(box_, 1);
  vscroll_ = new QScrollBar(Qt::Vertical, this);
  vscroll_->setObjectName(QStringLiteral("Vscroll"));
  vscroll_->setRange(0, I + O + 2);
  vscroll_->setSingleStep(1);
  vscroll_->setPageStep(1);
  connect(vscroll_, &QScrollBar::valueChanged, this, [this](int v) { VScrolled(v); });
  middle->addWidget(vscroll_);
  outer->addLayout(middle, 1);
  hscroll_ = new QScrollBar(Qt::Horizontal, this);
  hscroll_->setObjectName(QStringLiteral("Hscroll"));
  hscroll_->setRange(0, 20);
  hscroll_->setSingleStep(1);
  // Redraw reads the scroll position itself while painting, so the new value is not passed on.
  connect(hscroll_, &QScrollBar::valueChanged, this, [this] { Redraw(); });
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 100, 0);
  bottom->addWidget(hscroll_);
  outer->addLayout(bottom);
}

void TTimingSimulationWindow::UpdateOutputsShown() {
  // Reads everything back from the model, so it must run after each step that changes it. Any
  // output value other than 1 is shown as 0.
  const auto& values = model_->OutputValues();
  for (size_t k = 0; k < outputs_.size(); ++k) {
    const std::string& name = model_->OutputNames()[k];
    outputs_[k]->setText(QString::fromStdString(name).trimmed().left(10) +
                         (values[k] == 1 ? QStringLiteral("\n1") : QStringLiteral("\n0")));
  }
  for (size_t k = 0; k < inputs_.size(); ++k) inputs_[k]->setIcon(Glyph(model_->InputValues()[k] == 1 ? 1 : 0));
  statePanel_->setText(QStringLiteral("STATE\n") + QString::fromStdString(model_->StateName()));
}

void TTimingSimulationWindow::Redraw() {
  // After a step or a scroll the probed column would show another sample, so the marks are
  // dropped.
  probeColumn_ = -1;
  box_->update();
}

void TTimingSimulationWindow::PaintDiagram(QPainter& p, int width) {
  p.fillRect(0, 0, width, box_->height(), Qt::black);
  // Draw leaves DX behind the last column, so each paint starts again from the left edge.
  painter_.DX = 0;
  painter_.Draw(p, *model_, hscroll_->value(), firstRowShown_, width, TPaintTarget::PaintBox);
  if (probeColumn_ >= 0) {
    const int keep = painter_.DX;
    // The probed column is counted from the left edge of the box, the sample from the start of the
    // run: column 3 with the scroll bar at 5 is drawn at x = 120 and shows sample 8.
    painter_.DX = 40 * probeColumn_;
    painter_.DrawValueLabels(p, *model_, probeColumn_ + hscroll_->value(), firstRowShown_);
    painter_.DX = keep;
  }
}

void TTimingSimulationWindow::RenderDiagram(QImage& target) {
  QPainter p(&target);
  PaintDiagram(p, target.width());
}

void TTimingSimulationWindow::Probe(int x) {
  // A release at x = 130 picks column 3. One 40 pixels or more left of the box gives a negative
  // column, which PaintDiagram takes as no probe. Redraw is not used here because it would clear
  // the column again.
  probeColumn_ = x / 40;
  box_->update();
}

// Scrolls so the newest column is shown; Grow lets the range grow by one.
void TTimingSimulationWindow::ClockClick() {
  // Both the clock button and the timer's ticks come through here. The model steps first, since
  // the chart highlight, the labels and the scroll position are all taken from its new state.
  touched_ = true;
  restart_->setEnabled(true);
  model_->Clock();
  if (chart_) chart_->HighlightState(model_->StateCode());
  UpdateOutputsShown();
  const int used = model_->UsedColumns();
  if (used > visibleColumns_) {
    // The maximum must grow before the value is set, because a scroll bar limits its value to its
    // range. With 15 columns used, 12 visible and a maximum of 20, the maximum becomes 21 and the
    // value 3.
    hscroll_->setMaximum(std::max(hscroll_->maximum() + 1, used - visibleColumns_));
    hscroll_->setValue(used - visibleColumns_);
  }
  // Needed even after scrolling, as a scroll bar whose value stays the same sends no signal.
  Redraw();
}

void TTimingSimulationWindow::InputToggle(int k) {
  if (k < 0 || k >= model_->Inputs()) return;
  touched_ = true;
  model_->ToggleInput(k);
  UpdateOutputsShown();
  const int used = model_->UsedColumns();
  // Brings the newest column back into view, so the user sees the effect of the toggle even after
  // scrolling away.
  if (used > visibleColumns_) hscroll_->setValue(used - visibleColumns_);
  Redraw();
}

void TTimingSimulationWindow::AutoClockClick() {
  // The tick source itself tells whether the clock runs, so the same button starts and stops it.
  // Stopping also clears the chart's selection, and the icon follows the new state.
  if (env_.Ticks->Active()) {
    env_.Ticks->Stop();
    if (chart_) chart_->ClearSelection();
    autoClock_->setIcon(Glyph(2));
  } else {
    touched_ = true;
    // The period is taken from the slider at each start, and every tick does the same work as a
    // click on the clock button.
    env_.Ticks->Start(1100 - 100 * speed_->value(), [this] { ClockClick(); });
    autoClock_->setIcon(Glyph(3));
  }
}

void TTimingSimulationWindow::SpeedChange(int position) {
  // Position 0 gives 1100 ms and position 10 gives 100 ms. The clamp keeps the period from
  // reaching zero or below.
  env_.Ticks->SetPeriod(1100 - 100 * std::clamp(position, 0, 10));
}

void TTimingSimulationWindow::RestartClick() {
  // Only a simulation that was used asks for confirmation, and any answer but Yes leaves it as it
  // is.
  if (touched_ && env_.Box("Timing Simulation will be restarted.\r\nAre you sure?",
                           platform::MB_YESNOCANCEL | platform::MB_ICONINFORMATION) != platform::IDYES)
    return;
  // With the clock running, this call takes the stopping branch, which also resets the icon. It
  // comes before the highlight below, because that branch clears the chart's selection.
  if (env_.Ticks->Active()) AutoClockClick();
  touched_ = false;
  vscroll_->setRange(0, model_->Inputs() + model_->Outputs() + 2);
  visibleColumns_ = std::max(1, box_->width() / 40);
  // Takes back the range that grew with the clock steps, so the empty diagram starts at column 0.
  hscroll_->setRange(0, visibleColumns_);
  hscroll_->setValue(0);
  restart_->setEnabled(false);
  // The model has to be reset before the highlight and the labels are taken from it.
  model_->Restart();
  if (chart_) chart_->HighlightState(model_->StateCode());
  UpdateOutputsShown();
  Redraw();
}

void TTimingSimulationWindow::ShowTableClick() {
  // A table already open in the area is brought to the front instead of being opened again.
  if (tableWindow_) {
    tableWindow_->show();
    tableWindow_->raise();
    if (env_.Area) env_.Area->setActiveSubWindow(tableWindow_);
    return;
  }
  auto* grid = new TAsmGridView(tableModel_);
  tableTop_ = grid;
  // Hands the view the callback that stores its place, the same one Shutdown calls when the table
  // is still open.
  grid->Closing = env_.KeepTablePlace;
  // frame is the window that is sized and moved: the sub-window inside an area, the view itself
  // without one.
  QWidget* frame = grid;
  if (env_.Area) {
    tableWindow_ = env_.Area->addSubWindow(grid);
    tableWindow_->setAttribute(Qt::WA_DeleteOnClose, true);
    tableWindow_->setWindowTitle(QStringLiteral("ASM Table"));
    frame = tableWindow_;
  } else {
    grid->setAttribute(Qt::WA_DeleteOnClose, true);
  }
  frame->resize(grid->PreferredSize());
  frame->show();
  // The area places a new child itself as it shows it, wherever that child
  // overlaps least, even past its own edges: the saved place and the area's
  // edges come after.
  if (env_.RestoreTablePlace) env_.RestoreTablePlace(*frame);
  if (env_.Area) {
    // Fitting into the area comes first, so the search for a place clear of the title bars starts
    // from a rectangle that already lies inside.
    KeepInsideArea(*env_.Area, *frame);
    KeepTitleBarsClear(*env_.Area, *tableWindow_);
  }
}

QImage TTimingSimulationWindow::TimingPicture() {
  const int I = model_->Inputs(), O = model_->Outputs();
  const int used = model_->UsedColumns();
  const int cols = std::min(used, visibleColumns_);
  // Only the newest columns that fit the window go into the picture. With 15 used and 12 visible,
  // it starts at column 3 and is 40 * 12 + 40 = 520 pixels wide, the first 40 being kept for the
  // names.
  const int first = used <= visibleColumns_ ? 0 : used - visibleColumns_;
  QImage image(40 * cols + 40, 35 * (I + O + 3), QImage::Format_RGB32);
  image.fill(Qt::white);
  // The painter is shared with the screen, so its colour and origin are put back after the picture
  // is drawn.
  const QColor keepColour = painter_.ForeColour;
  const int keepDX = painter_.DX;
  {
    QPainter p(&image);
    painter_.ForeColour = Qt::black;
    painter_.DX = 40;
    // The image width ends the drawing: with 12 columns from x = 40, the next one would start at
    // 520 and is left out.
    painter_.Draw(p, *model_, first, firstRowShown_, image.width(), TPaintTarget::Picture);
    QFont f = QApplication::font();
    f.setPointSize(10);
    p.setFont(f);
    p.setPen(Qt::black);
    const int ascent = QFontMetrics(f).ascent();
    p.drawText(5, 20 + ascent, QStringLiteral("CK"));
    for (int k = 0; k < I; ++k)
      p.drawText(5, 55 + 35 * k + ascent,
                 QString::fromStdString(model_->InputNames()[static_cast<size_t>(k)]).left(10));
    for (int k = 0; k < O; ++k)
      p.drawText(5, 55 + 35 * (I + k) + ascent,
                 QString::fromStdString(model_->OutputNames()[static_cast<size_t>(k)]).left(10));
    p.drawText(5, 55 + 35 * (I + O) + ascent, QStringLiteral("State"));
  }
  painter_.ForeColour = keepColour;
  painter_.DX = keepDX;
  return image;
}

bool TTimingSimulationWindow::CopyTimingBitmapOnClipBoard() {
  const QImage image = TimingPicture();
  // QImage is null when its memory could not be obtained; the user is told and the clipboard keeps
  // its content.
  if (image.isNull()) {
    env_.Box("TSimTempForm.CopyTimingBitmapOnClipBoard\r\nThe diagram does not fit into a picture.",
             platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  QGuiApplication::clipboard()->setImage(image);
  return true;
}

bool TTimingSimulationWindow::CloseQuery() {
  // A Yes is remembered, so a second query during the same closing does not ask again. An
  // untouched simulation closes without a question.
  if (closeConfirmed_) return true;
  if (!touched_) return true;
  raise();
  // Told before the question appears, while CloseRefused follows any answer but Yes.
  if (env_.PromptShown) env_.PromptShown();
  const bool yes = env_.Box("Timing Simulation will be closed.\r\nWould you continue?",
                            platform::MB_YESNOCANCEL | platform::MB_ICONINFORMATION) == platform::IDYES;
  if (!yes && env_.CloseRefused) env_.CloseRefused();
  closeConfirmed_ = yes;
  return yes;
}

void TTimingSimulationWindow::Shutdown() {
  // The clock first: no tick may reach a window on its way out.
  if (env_.Ticks) env_.Ticks->Stop();
  // The place must be stored while the window still exists. It is that of the outer frame when
  // there is one, as that is the window ShowTableClick restores. The destructor does not store it,
  // so Shutdown has to run before destruction for the place to be kept.
  if (tableTop_ && env_.KeepTablePlace) env_.KeepTablePlace(tableWindow_ ? *tableWindow_.data() : *tableTop_.data());
  if (tableWindow_)
    delete tableWindow_.data();
  else if (tableTop_)
    delete tableTop_.data();
}

void TTimingSimulationWindow::VScrolled(int value) {
  // Worked out before firstRowShown_ is updated, since it needs the old row: going from row 0 to
  // row 2 moves the controls by -70 pixels, in step with the diagram.
  const int delta = 35 * (firstRowShown_ - value);
  // Direct children only, because anything nested in them moves along with its parent.
  for (QWidget* w : left_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    w->move(w->x(), w->y() + delta);
  firstRowShown_ = value;
  Redraw();
}

void TTimingSimulationWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Columns newly hidden by a narrower box: keep the newest one in view.
  const int used = model_->UsedColumns();
  if (used > visibleColumns_) {
    // The range is widened before the value is set, or the scroll bar would cut the value off at
    // the old maximum.
    hscroll_->setMaximum(std::max(hscroll_->maximum(), used - visibleColumns_));
    hscroll_->setValue(used - visibleColumns_);
  }
}

}  // namespace gant::ui
