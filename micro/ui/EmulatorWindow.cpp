/*
 * Drives a simulated VEX8 board and shows its registers, ports, memory, object code and messages,
 * either on one page or, when hosted, in floating windows. The run commands set a mode in the
 * processor model and arm a single-shot timer; each tick clocks the model for one event or one
 * burst, then redraws the views and arms the timer again if the mode calls for it. The views keep
 * no copy of the machine state and are redrawn from the model after a change. Initialize has to
 * run before use, and Finalize takes timers, views, models and processor down in that order.
 */
#include "micro/ui/EmulatorWindow.h"

#include "suite/ui/Icons.h"
#include "micro/ui/Icons.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

namespace vex8::ui {

namespace {

// Events a burst of StepTimerWork handles between two looks at the clock and at the output mark.
// Unless a stop event ends it sooner, a burst ends on a multiple of this count.
constexpr int kBurstSlice = 5013;
// Time after which a burst gives way to the event loop. It is tested at the end of a slice, so a
// burst can last somewhat longer than this.
constexpr uint32_t kBurstMillis = 100;

const char* const kRomWarning = "You can't edit ROM (Read Only Memory). The RAM memory starts at address 8000h!";

}  // namespace

// --- Symbol table ----------------------------------------------------------------------------

int TSymbolModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  if (parent.isValid()) return 0;
  // One row stays even without symbols, so the grid is never empty. Row 0 may therefore have no
  // symbol behind it, which data() has to allow for.
  return std::max(1, assembled_ ? assembler_.GetSymbolCount() : 0);
}

// Four hexadecimal digits at least, upper case with a lower-case suffix: 10 becomes "000ah", then
// "000AH", then "000Ah". The last replacement can hit nothing but the suffix, because no
// hexadecimal digit is an H. The cast makes a negative value show as its 32-bit pattern, so -1
// gives FFFFFFFFh.
QString TSymbolModel::HexText(int32_t value) {
  return QStringLiteral("%1h")
      .arg(static_cast<uint32_t>(value), 4, 16, QLatin1Char('0'))
      .toUpper()
      .replace(QLatin1Char('H'), QLatin1Char('h'));
}

// Sixteen binary digits in groups of four. A negative value shows the bits of its magnitude, not
// its two's complement: -5 gives 0000.0000.0000.0101. Bits above the sixteenth are not shown.
QString TSymbolModel::BinText(int32_t value) {
  // Subtracting from unsigned zero gives the magnitude of the lowest int32_t too, where a plain
  // minus would overflow.
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  QString text;
  for (int bit = 15; bit >= 0; --bit) {
    text += (magnitude >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    // A dot follows bits 12, 8 and 4. Bit 0 gets none, so the text does not end in a dot.
    if (bit % 4 == 0 && bit > 0) text += QLatin1Char('.');
  }
  return text;
}

QVariant TSymbolModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // Covers the placeholder row that rowCount() keeps when there are no symbols, which must not
  // reach GetSymbol().
  if (!assembled_ || index.row() >= assembler_.GetSymbolCount()) return {};
  const TSymbolTableRow& s = assembler_.GetSymbol(index.row());
  switch (index.column()) {
    case 0:
      return QString::fromStdString(s.Name);
    case 1:
      return DecText(s.Value);
    case 2:
      return HexText(s.Value);
    case 3:
      return BinText(s.Value);
    default:
      return {};
  }
}

QVariant TSymbolModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::FontRole) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role != Qt::DisplayRole) return {};
  static const char* const names[] = {"Label", "Dec", "Hex", "Bin"};
  return section >= 0 && section < 4 ? QVariant(QString::fromLatin1(names[section])) : QVariant();
}

// The columns are sized by FitColumns alone, hence no stretched last section and no horizontal
// scroll bar. The vertical scroll bar is permanently there, so the width to share out does not
// change with the number of symbols.
TSymbolGrid::TSymbolGrid(QWidget* parent) : QTableView(parent) {
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::Monospace);
  setFont(courier);
  verticalHeader()->hide();
  setEditTriggers(NoEditTriggers);
  setSelectionBehavior(SelectRows);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  horizontalHeader()->setStretchLastSection(false);
  // The row height: the bold text height of "H" plus 2.
  QFont bold = courier;
  bold.setBold(true);
  verticalHeader()->setDefaultSectionSize(QFontMetrics(bold).height() + 2);
}

QSize TSymbolGrid::sizeHint() const {
  // Wide enough for sixteen binary digits in their groups in the last column.
  const int bin = fontMetrics().horizontalAdvance(QStringLiteral("0000.0000.0000.0000")) + 12;
  // Undoes the split of FitColumns, where the last column gets about three fifths of what the
  // label leaves. The + 2 rounds the division up: for bin = 165, rest is 827 / 3 = 275, and
  // FitColumns then gives the last column 275 - 2 * 55 = 165.
  const int rest = (bin * 5 + 2) / 3;
  // The factor 15 / 11 adds the label's share of 4 / 15: 275 becomes 375, of which FitColumns
  // gives 100 to the label and 275 to the rest. If the shares in FitColumns change, both formulas
  // here have to follow.
  const int width = std::max(355, rest * 15 / 11 + 2 + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
  return {width, 260};
}

// Shares the viewport among the columns: 4 / 15 to the label, one fifth of the rest each to Dec
// and Hex, and the remainder to Bin. A width of 300 gives 80, 44, 44 and 132. Because the last
// column takes what is left over, rounding leaves no gap at the right.
void TSymbolGrid::FitColumns() {
  const int width = viewport()->width();
  const int label = width * 4 / 15;
  const int rest = width - label;
  setColumnWidth(0, label);
  setColumnWidth(1, rest / 5);
  setColumnWidth(2, rest / 5);
  setColumnWidth(3, rest - 2 * (rest / 5));
}

void TSymbolGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  FitColumns();
}

TSourceInfo::TSourceInfo(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Source Info"));
  auto* grid = new QGridLayout(this);
  const char* const captions[3] = {"Assembled lines:", "Istructions:", "Labels:"};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i, 0);
    values_[static_cast<size_t>(i)] = new QLabel(this);
    grid->addWidget(values_[static_cast<size_t>(i)], i, 1);
  }
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // Closing goes through reject(), so a modal call of the dialog returns Rejected; it has no
  // accepting button.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  grid->addWidget(close, 3, 1);
  SetCounts(0, 0, 0);
}

// The line count decides for all three values: with no lines each one reads "None", while with
// lines a count of zero is shown as a number. Counts of 12, 0 and 3 show as 12, 0 and 3.
void TSourceInfo::SetCounts(int32_t lines, int32_t instructions, int32_t labels) {
  const int32_t counts[3] = {lines, instructions, labels};
  for (int i = 0; i < 3; ++i)
    values_[static_cast<size_t>(i)]->setText(lines <= 0 ? QStringLiteral("None") : QString::number(counts[i]));
}

// --- Clock animation -------------------------------------------------------------------------

TClockAnimation::TClockAnimation(QWidget* parent) : QWidget(parent) {
  setFixedSize(18, 18);
  timer_.setInterval(60);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void TClockAnimation::PlayOnce() {
  // To the end of the cycle under way, then stop.
  looping_ = false;
  // At frame 0 the hand is at rest and there is nothing to finish. If the timer is already running
  // it just goes on, and Tick stops it at the end of the turn because looping is now off.
  if (frame_ != 0 && !timer_.isActive()) timer_.start();
}

// Makes one whole turn from the top, also when another turn is under way. Tick ends it when the
// frame number comes back to 0.
void TClockAnimation::PlayCycle() {
  looping_ = false;
  frame_ = 0;
  update();
  timer_.start();
}

// Turns until PlayOnce or PlayCycle switches looping off. A hand already moving keeps its place,
// so repeated calls while the program runs do not make it jump.
void TClockAnimation::Loop() {
  looping_ = true;
  if (!timer_.isActive()) timer_.start();
}

void TClockAnimation::Tick() {
  frame_ = (frame_ + 1) % kFrames;
  update();
  // The timer stops at frame 0 and nowhere else, so the hand comes to rest pointing straight up.
  if (frame_ == 0 && !looping_) timer_.stop();
}

void TClockAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(QPen(QColor(40, 40, 40), 1.2));
  p.setBrush(QColor(255, 255, 224));
  p.drawEllipse(face);
  p.translate(face.center());
  // The hand is drawn straight up from the origin, so the painter is first moved to the centre of
  // the face and then turned. Frame 0 gives no turn and half of kFrames gives 180 degrees; 360.0
  // keeps the division out of integers.
  p.rotate(360.0 * frame_ / kFrames);
  p.setPen(QPen(QColor(200, 0, 0), 1.6));
  p.drawLine(QPointF(0, 0), QPointF(0, -face.height() / 2 + 2.5));
}

// --- Captioned values of the tool bar --------------------------------------------------------

namespace {

// The width a layout gives a widget: its hint within its limits.
int LaidOutWidth(const QWidget* w) {
  // The minimum is applied before the maximum. A slider fixed at 80 pixels has both limits at 80
  // and counts as 80, whatever its hint says.
  return w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize()).width();
}

constexpr int kCaptionGap = 4;

}  // namespace

TCaptionedValue::TCaptionedValue(const QString& caption, QWidget* value, QWidget* parent)
    : QWidget(parent), caption_(new QLabel(caption, this)), value_(value) {
  // The pair takes the value widget as its child, so Qt deletes it together with the pair.
  value_->setParent(this);
  // As wide as the pair needs, though the slider would grow.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  // One box layout serves both arrangements. SetStacked only changes its direction, so the items
  // are never taken out and added again.
  layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(kCaptionGap);
  // Stacked, the pair keeps to the middle of the bar's height; the spaces
  // never widen it.
  layout_->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
  layout_->addWidget(caption_);
  layout_->addWidget(value_);
  layout_->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// The layout's direction is the state itself; there is no separate flag that could fall out of
// step with it.
bool TCaptionedValue::Stacked() const { return layout_->direction() == QBoxLayout::TopToBottom; }

void TCaptionedValue::SetStacked(bool stacked) {
  // FitToolBar calls this on every resize and layout request of the bar, and a change of direction
  // leads to another such request. Returning early when nothing changes lets that exchange come to
  // an end.
  if (stacked == Stacked()) return;
  layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  layout_->setSpacing(stacked ? 0 : kCaptionGap);
}

// Worked out from the two widgets and not from the layout, so it is right while the pair is
// stacked too. With a caption of 90 and a value of 80 pixels it is 174, against a stacked width of
// 90.
int TCaptionedValue::WideWidth() const { return LaidOutWidth(caption_) + kCaptionGap + LaidOutWidth(value_); }

int TCaptionedValue::StackedWidth() const { return std::max(LaidOutWidth(caption_), LaidOutWidth(value_)); }

// --- Information panels ----------------------------------------------------------------------

TInfoPanel::TInfoPanel(const std::vector<QString>& captions, TPictures pictures, QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 2);
  int row = 0;
  for (const QString& caption : captions) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    auto* value = new QLabel(this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values_.push_back(value);
    grid->addWidget(value, row, 1);
    ++row;
  }
  // The value column takes the spare width, so the captions stay narrow.
  grid->setColumnStretch(1, 1);
  if (pictures == TPictures::ErrorAndInfo) {
    // Both pictures share one place; one of them shows.
    imageError_ = new QLabel(this);
    imageError_->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxCritical).scaled(24, 24));
    imageError_->setToolTip(QStringLiteral("Errors in source code!"));
    imageInfo_ = new QLabel(this);
    imageInfo_->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxInformation).scaled(24, 24));
    // After the loop, row holds the number of captions, so each picture spans the full height of
    // the panel in the third column.
    grid->addWidget(imageError_, 0, 2, row, 1, Qt::AlignCenter);
    grid->addWidget(imageInfo_, 0, 2, row, 1, Qt::AlignCenter);
    // The panel starts with the information picture. LoadSource later switches between the two, so
    // it needs a panel built with ErrorAndInfo: without it neither picture is created.
    imageError_->hide();
  }
}

// --- Floating windows ------------------------------------------------------------------------

TFloatingWindow::TFloatingWindow(const QString& caption, QWidget* frame, QWidget* parent)
    : QWidget(parent, Qt::Tool), frame_(frame) {
  // The frame is only remembered here. It stays where it is on the page until ShowFrame fetches
  // it.
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("TitlePanel"));
  status_ = new QLabel(QStringLiteral(" *Err*"), this);
  status_->setObjectName(QStringLiteral("StaticTextErrors"));
  status_->setStyleSheet(QStringLiteral("color: white; background-color: rgb(255, 0, 128); padding: 1px 3px;"));
  status_->hide();
  row->addWidget(title_, 1);
  row->addWidget(status_);
  // The title row has to remain item 0 of the layout: ContentSize, SmallestContentSize and
  // AddStepButtons all find it by that position.
  layout->addLayout(row);
}

void TFloatingWindow::SetTitlePanel(const QString& text) { title_->setText(text); }

void TFloatingWindow::ShowCodeNotAssembled(bool visible) {
  status_->setText(QStringLiteral(" Code not assembled! "));
  status_->setVisible(visible);
}

void TFloatingWindow::ShowFrame() {
  // The first call moves the frame out of its old parent and into this window; later calls find it
  // in place. Giving a widget a new parent hides it, hence the explicit show().
  if (frame_->parentWidget() != this) {
    frame_->setParent(this);
    layout()->addWidget(frame_);
    frame_->show();
  }
  // A window nobody has given a size yet takes its content's; one that its
  // owner sized (to share a small screen) keeps that size.
  if (!testAttribute(Qt::WA_Resized)) resize(ContentSize());
  show();
  raise();
}

// Adds up the size by hand, from the frame's own hint and the title row, so it does not depend on
// the frame being in the layout yet. With margins of 1, a spacing of 6, a frame of 400 x 300 and a
// title of 120 x 18, the result is 402 x 326.
QSize TFloatingWindow::ContentSize() const {
  const QMargins m = layout()->contentsMargins();
  const QSize frame = frame_->sizeHint();
  const QSize title = layout()->itemAt(0)->sizeHint();
  return {std::max(frame.width(), title.width()) + m.left() + m.right(),
          frame.height() + title.height() + layout()->spacing() + m.top() + m.bottom()};
}

// The same sum as ContentSize, with the minimum sizes in place of the hints: the least an owner
// can give the window without squeezing its content.
QSize TFloatingWindow::SmallestContentSize() const {
  const QMargins m = layout()->contentsMargins();
  const QSize frame = frame_->minimumSizeHint();
  const QSize title = layout()->itemAt(0)->minimumSize();
  return {std::max(frame.width(), title.width()) + m.left() + m.right(),
          frame.height() + title.height() + layout()->spacing() + m.top() + m.bottom()};
}

// Both buttons carry the same text and start hidden; the owner shows one through AnimStepButton()
// or TimingStepButton(). The callbacks are tied to this window, so they are not called after it is
// gone.
void TFloatingWindow::AddStepButtons(std::function<void()> animStep, std::function<void()> timingStep) {
  animStep_ = new QToolButton(this);
  animStep_->setText(QStringLiteral("Instruction Step"));
  timingStep_ = new QToolButton(this);
  timingStep_->setText(QStringLiteral("Instruction Step"));
  connect(animStep_, &QToolButton::clicked, this, std::move(animStep));
  connect(timingStep_, &QToolButton::clicked, this, std::move(timingStep));
  animStep_->setToolTip(QStringLiteral("Execute One Instruction (Run clock until the current instruction ends)"));
  timingStep_->setToolTip(QStringLiteral("Execute Timing Simulation Until the Next Instruction Fetch is completed"));
  animStep_->hide();
  timingStep_->hide();
  // At the left of the title panel.
  auto* titleRow = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
  // The buttons go in at positions 0 and 1, which moves the title label to the right of both.
  titleRow->insertWidget(0, animStep_);
  titleRow->insertWidget(1, timingStep_);
}

// Space presses whichever step button is shown. isVisibleTo() asks whether the button itself was
// hidden, not whether the window is on screen. In a window with step buttons the key is used up
// even when both are hidden; other windows pass it on.
void TFloatingWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && (animStep_ || timingStep_)) {
    if (animStep_ && animStep_->isVisibleTo(this)) animStep_->click();
    if (timingStep_ && timingStep_->isVisibleTo(this)) timingStep_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

// --- Progress --------------------------------------------------------------------------------

TProgressWindow::TProgressWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("VEX8 Assembler"));
  auto* layout = new QVBoxLayout(this);
  caption_ = new QLabel(this);
  bar_ = new QProgressBar(this);
  layout->addWidget(caption_);
  layout->addWidget(bar_);
}

// Removes the application-wide filter in case no Close ever came. Events still held belong to this
// window, so they are deleted here and not delivered.
TProgressWindow::~TProgressWindow() {
  qApp->removeEventFilter(this);
  for (auto& [target, event] : held_) delete event;
}

// Start may come several times, once for each stage of the work: it changes the caption and,
// unless value is -1, restarts the bar. A value of 0 gives the range 0 to 0, which Qt draws as a
// busy bar.
void TProgressWindow::Progress(TProgressKind kind, const std::string& text, int32_t value) {
  switch (kind) {
    case TProgressKind::Start:
      caption_->setText(QString::fromStdString(text));
      if (value != -1) {
        bar_->setRange(0, std::max(0, value));
        bar_->setValue(0);
      }
      show();
      // Input is held from the first Start until Close. The flag keeps a later Start from
      // installing the filter again.
      if (!holding_) {
        holding_ = true;
        qApp->installEventFilter(this);
      }
      break;
    case TProgressKind::Step:
      // Steps beyond the announced number leave the bar at its maximum.
      bar_->setValue(std::min(bar_->maximum(), bar_->value() + 1));
      break;
    case TProgressKind::Close:
      // Close returns without processing events, so the input that ReleaseInput posts is handled
      // by the caller's event loop and not inside this call.
      hide();
      ReleaseInput();
      return;
  }
  // Paint, but take no keys or clicks: they would reach the editor whose
  // lines the assembler is reading.  They are held and delivered after it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Sits on the application object, so it sees the events of every window. While input is held,
// keys, clicks, wheel and text input are stored with their target; painting and timers pass.
bool TProgressWindow::eventFilter(QObject* object, QEvent* event) {
  if (holding_) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::InputMethod:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
        // A copy is stored because Qt owns the event only for the length of this call. Returning
        // true then keeps the target from seeing it now.
        held_.emplace_back(object, event->clone());
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(object, event);
}

// Delivers the held input in the order it came. Calling it when nothing is held does no harm, as
// the flag is tested first.
void TProgressWindow::ReleaseInput() {
  if (!holding_) return;
  // The flag and the filter have to go before anything is posted, or the events would be caught
  // and held a second time.
  holding_ = false;
  qApp->removeEventFilter(this);
  std::vector<std::pair<QPointer<QObject>, QEvent*>> held;
  // Swapping leaves held_ empty at once, so the destructor cannot delete events that have been
  // handed over to Qt.
  held.swap(held_);
  for (auto& [target, event] : held) {
    // A target may have been deleted meanwhile, which the guarded pointer shows as null. A
    // ShortcutOverride is just a question Qt asks ahead of a key press, so it is dropped and not
    // replayed. postEvent() takes ownership of what it is given; the rest is deleted here.
    if (target && event->type() != QEvent::ShortcutOverride) {
      QCoreApplication::postEvent(target, event);
    } else {
      delete event;
    }
  }
}

// --- Controller ------------------------------------------------------------------------------

TEmulatorWindow::TEmulatorWindow(TEmulatorOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      host_(options_.Clock, options_.MessageBox, "VEX8 Micro-Computer Emulator"),
      assembler_(std::make_unique<TAssembler>()),
      cpu_(std::make_unique<TVEX8Cpu>()) {
  host_.SetWindow(this);
  BuildUi();
}

// Finalize may have been called by the owner already; its flag makes the second call do nothing.
TEmulatorWindow::~TEmulatorWindow() { Finalize(); }

// Gives null for an unknown name. UpdateButtons and ResetDebugger use the result without testing
// it, so the names they pass have to match the Ids set in BuildToolBar.
QAction* TEmulatorWindow::Action(const char* name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

namespace {

// One action of the debugger's tool bar: what the user sees of it and what
// it does.
struct TBarActionRow {
  const char* Id;
  QString Caption;
  QString Tip;
  QKeySequence Shortcut;
  QIcon Icon;
  std::function<void()> Handler;
  bool Checkable = false;
};

// One key of the page with no button of its own.
struct TKeyRow {
  const char* Id;
  QKeySequence Shortcut;
  std::function<void()> Handler;
};

}  // namespace

void TEmulatorWindow::BuildUi() {
  setObjectName(QStringLiteral("VEX8Emulator"));
  auto* layout = new QVBoxLayout(this);
  // No side margins: the page's frame is enough, and the width goes to the views.
  layout->setContentsMargins(0, 2, 0, 2);
  // Tight rows: the views get the height, which is scarce on small screens.
  layout->setSpacing(4);
  // The order matters: BuildKeys reads the shortcuts of actions made by BuildToolBar. The handlers
  // connected here may name widgets built later, since they run only once the user acts.
  BuildToolBar();
  layout->addWidget(toolBar_);
  BuildKeys();
  BuildViews(layout);
  BuildTimers();
}

void TEmulatorWindow::BuildToolBar() {
  toolBar_ = new QToolBar(QStringLiteral("m-Vrp: Debugger Toolbar"), this);
  toolBar_->setObjectName(QStringLiteral("DebuggerToolbar"));
  const TBarActionRow actions[] = {
      {"Step", QStringLiteral("Step"), QStringLiteral("Step (F8)"), QKeySequence(Qt::Key_F8),
       DebuggerIcon(TDebuggerPicture::Step), [this] { Step(); }},
      {"Animate", QStringLiteral("Animate"), QStringLiteral("Animate Program (F9)"), QKeySequence(Qt::Key_F9),
       DebuggerIcon(TDebuggerPicture::Animate), [this] { Animate(); }},
      {"Run",
       QStringLiteral("Run"),
       QStringLiteral("Run Program"),
       {},
       suite::ThemeIcon("media-playback-start"),
       [this] { Run(); }},
      {"Pause", QStringLiteral("Pause"), QStringLiteral("Pause Execution (Esc)"), QKeySequence(Qt::Key_Escape),
       suite::ThemeIcon("media-playback-pause"), [this] { Pause(); }},
      {"Over",
       QStringLiteral("Over"),
       QStringLiteral("Step OVER Mode"),
       {},
       DebuggerIcon(TDebuggerPicture::StepOver),
       [this] { ToggleStepOverMode(); },
       true},
  };
  // Each row becomes an action stored under its Id, through which UpdateButtons enables it and
  // UseOwnShortcuts takes away or restores its key.
  for (const TBarActionRow& row : actions) {
    QAction* a = toolBar_->addAction(row.Icon, row.Caption);
    a->setObjectName(QString::fromLatin1(row.Id));
    a->setToolTip(row.Tip);
    if (!row.Shortcut.isEmpty()) {
      a->setShortcut(row.Shortcut);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    actions_[row.Id] = a;
    a->setCheckable(row.Checkable);
    connect(a, &QAction::triggered, this, row.Handler);
  }
  toolBar_->addSeparator();
  // The bar's own widgets carry names, so that what it hides can be named.
  auto addWidget = [this](const char* name, QWidget* w) {
    toolBar_->addWidget(w)->setObjectName(QString::fromLatin1(name));
  };
  speedBar_ = new QSlider(Qt::Horizontal);
  speedBar_->setRange(1, 100);
  // Set before the signal is connected, so this first value does not reach the processor model.
  // Initialize passes it on when the window is not hosted.
  speedBar_->setValue(4);
  speedBar_->setFixedWidth(80);
  speedBar_->setToolTip(QStringLiteral("Animation Speed"));
  connect(speedBar_, &QSlider::valueChanged, this, [this](int p) { cpu_->AnimationInterval = AnimationInterval(p); });
  speedBox_ = new TCaptionedValue(QStringLiteral("Animation Speed"), speedBar_, toolBar_);
  addWidget("SpeedBox", speedBox_);
  captioned_.push_back(speedBox_);
  toolBar_->addSeparator();
  // The counters are as wide as their longest texts: up to ten digits, the
  // partial up to eight, the last instruction's T-states three.
  const QFontMetrics digits(font());
  auto counter = [&digits](int places) {
    auto* label = new QLabel;
    // All nines, with the separators between the groups of digits.
    uint64_t longest = 0;
    // Three places give 999. Ten nines do not fit in 32 bits, hence the 64-bit type.
    for (int i = 0; i < places; ++i) longest = longest * 10 + 9;
    label->setMinimumWidth(digits.horizontalAdvance(QString::fromStdString(TVEX8Cpu::FormatCount(longest))) + 4);
    return label;
  };
  counters_[0] = counter(10);
  captioned_.push_back(new TCaptionedValue(QStringLiteral("Clock Cycles:"), counters_[0], toolBar_));
  addWidget("ClockCycles", captioned_.back());
  // Partial, Reset and Int are buttons of their own: Reset acts on press and
  // release, Int stays down while the request is on.
  auto button = [this](const char* name, const QString& text, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton(toolBar_);
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The bar wraps the button in an action. Text and picture are set on both, because
    // FillOverflowMenu takes them from the action when the button does not fit.
    QAction* a = toolBar_->addWidget(b);
    a->setObjectName(QString::fromLatin1(name));
    a->setText(text);
    a->setIcon(icon);
    a->setToolTip(hint);
    return b;
  };
  partialButton_ = button("PartialButton", QStringLiteral("Partial:"), QStringLiteral("Partial:"),
                          DebuggerIcon(TDebuggerPicture::Partial));
  connect(partialButton_, &QToolButton::clicked, this, [this] { ClearPartialCounter(); });
  counters_[1] = counter(8);
  addWidget("PartialCount", counters_[1]);
  counters_[2] = counter(3);
  captioned_.push_back(new TCaptionedValue(QStringLiteral("Last:"), counters_[2], toolBar_));
  addWidget("LastCount", captioned_.back());
  clock_ = new TClockAnimation(toolBar_);
  addWidget("ClockAnimation", clock_);
  toolBar_->addSeparator();
  resetButton_ = button("ResetButton", QStringLiteral("Reset"), QStringLiteral("Reset Board (Ctrl+F2)"),
                        DebuggerIcon(TDebuggerPicture::Reset));
  // The reset line is held low for as long as the mouse button is down, so the two edges are
  // handled separately. The key has no such pair of events and goes through ResetBoard.
  connect(resetButton_, &QToolButton::pressed, this, [this] { ResetDown(); });
  connect(resetButton_, &QToolButton::released, this, [this] { ResetUp(TResetPress::Short); });
  intButton_ = button("IntButton", QStringLiteral("Int"), QStringLiteral("Interrupt Request (F2)"),
                      DebuggerIcon(TDebuggerPicture::Interrupt));
  intButton_->setCheckable(true);
  // Every change of the button passes here, whether by click, key or setChecked(): down pulls the
  // line low, up lets it go high. Code that must change the button without moving the line has to
  // block its signals, as StepTimerWork does.
  connect(intButton_, &QToolButton::toggled, this,
          [this](bool down) { cpu_->SetIntLine(down ? kLevelLow : kLevelHigh); });
  // Turns the bar's buttons to pictures, so it has to come after they are added and before the
  // Partial button gets its text back.
  suite::ShowPicturesOnly(toolBar_, QSize(20, 20));
  // "Partial:" names the counter after it: its text stays beside its picture.
  partialButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolBar_->installEventFilter(this);
  // Where the window is too narrow for the bar, its "»" lists what is hidden.
  if (auto* extension = toolBar_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
    // The button is found by the name Qt gives it inside the tool bar. If there is none, the bar
    // keeps its standard behaviour.
    auto* menu = new QMenu(extension);
    // The menu is filled anew each time it opens, because what fits, the counter texts and the
    // enabled states all change.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillOverflowMenu(menu); });
    // Cuts the button's own action of unfolding the bar, so a click opens the menu and does
    // nothing else.
    disconnect(extension, &QAbstractButton::clicked, nullptr, nullptr);
    extension->setPopupMode(QToolButton::InstantPopup);
    extension->setMenu(menu);
  }
}

// These two actions stay enabled, so their handlers ask the matching button first. Without that
// test the keys would still work while no program is assembled.
void TEmulatorWindow::BuildKeys() {
  // Ctrl+F2 resets the board, F2 flips the interrupt request.
  const TKeyRow keys[] = {
      {"ResetKey", QKeySequence(QStringLiteral("Ctrl+F2")),
       [this] {
         if (resetButton_->isEnabled()) ResetBoard();
       }},
      {"IntKey", QKeySequence(Qt::Key_F2),
       [this] {
         if (intButton_->isEnabled()) ToggleIntButton();
       }},
  };
  for (const TKeyRow& row : keys) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(row.Id));
    a->setShortcut(row.Shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, row.Handler);
    addAction(a);
    actions_[row.Id] = a;
  }
  // Remembers the keys so that UseOwnShortcuts can clear them and put them back. All five actions
  // must exist by now.
  for (const char* name : {"Step", "Animate", "Pause", "ResetKey", "IntKey"}) ownKeys_[name] = Action(name)->shortcut();
}

void TEmulatorWindow::BuildViews(QVBoxLayout* layout) {
  // The three models refer to the processor and the assembler without owning them, which is why
  // Finalize frees the models first.
  codeModel_ = std::make_unique<TObjCodeModel>(*cpu_, *assembler_);
  memoryModel_ = std::make_unique<TMemoryModel>(*cpu_);
  symbolModel_ = std::make_unique<TSymbolModel>(*assembler_);

  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  // Puts a view in a titled box and files the box under its slot: 0 registers, 1 ports, 2 memory,
  // 3 object code. FitMemoryColumns and CreateFloatingWindows rely on these numbers.
  auto box = [this](const QString& title, QWidget* frame, int slot) {
    auto* g = new QGroupBox(title, this);
    auto* l = new QVBoxLayout(g);
    // Thin margins: every pixel of width counts on a small screen.
    l->setContentsMargins(1, 2, 1, 1);
    l->addWidget(frame);
    frameBoxes_[static_cast<size_t>(slot)] = g;
    return g;
  };
  registers_ = new TVEX8RegisterFrame;
  registers_->OnGetHexView = [this] { return RegisterHex(); };
  registers_->OnGetRowAddress = [this](int32_t row) { return cpu_->RowAddressAt(row); };
  // Returns true for any edit; a value the model did not take as typed is corrected on screen by
  // RegisterEdited.
  registers_->OnRegisterEdited = [this](int index, int32_t value) {
    RegisterEdited(index, value);
    return true;
  };
  ports_ = new TVEX8InOutPortsFrame;
  ports_->OnGetHexView = [this] { return RegisterHex(); };
  ports_->OnPortChanged = [this](int port, const TPortLevels& levels) { cpu_->SetPortLevels(port, levels); };
  top->addWidget(box(QStringLiteral(" Registers "), registers_, 0));
  top->addWidget(box(QStringLiteral("I / O Ports"), ports_, 1));
  layout->addLayout(top);

  auto* split = new QSplitter(Qt::Horizontal, this);
  memoryView_ = new TMemoryView(*memoryModel_);
  memoryView_->OnMemoryEvent = [this](TMemoryView::TEvent event, int32_t address) {
    if (event == TMemoryView::TEvent::RomClicked) {
      host_.MessageBox(kRomWarning, "", platform::MB_OK | platform::MB_ICONWARNING);
    } else if (event == TMemoryView::TEvent::Hover && OnMemoryHover) {
      OnMemoryHover(address);
    }
  };
  codeView_ = new TObjCodeView(*codeModel_);
  split->addWidget(box(QStringLiteral(" Memory "), memoryView_, 2));
  split->addWidget(box(QStringLiteral(" Object Code "), codeView_, 3));
  // Width gained by the page goes to the object code, and the memory keeps what it has.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);
  split_ = split;
  // Qt sends this signal for a drag of the divider and not for setSizes(), so the automatic layout
  // does not set the flag that switches it off.
  connect(split, &QSplitter::splitterMoved, this, [this] { splitMoved_ = true; });

  auto* info = new QGroupBox(QStringLiteral(" Info "), this);
  auto* infoLayout = new QHBoxLayout(info);
  marker_ = new QLabel(info);
  marker_->setFixedSize(8, 8);
  marker_->setStyleSheet(QStringLiteral("background: red;"));
  marker_->hide();
  infoList_ = new QListWidget(info);
  // Three lines: the rest of the page goes to memory and object code.
  infoList_->setMaximumHeight(3 * infoList_->fontMetrics().height() + 2 * infoList_->frameWidth() + 6);
  infoLayout->setContentsMargins(4, 2, 4, 4);
  infoList_->setMouseTracking(true);
  connect(infoList_, &QListWidget::itemEntered, this,
          [this](QListWidgetItem* item) { infoHover_ = infoList_->row(item); });
  // Tool tip events of a list go to its viewport, so the filter has to sit there for eventFilter
  // to show its own hints.
  infoList_->viewport()->installEventFilter(this);
  infoList_->setStyleSheet(QStringLiteral("QToolTip { background-color: %1; color: black; border: 1px solid black; }")
                               .arg(InfoHintColour().name()));
  infoLayout->addWidget(marker_, 0, Qt::AlignTop);
  infoLayout->addWidget(infoList_, 1);
  layout->addWidget(info);

  // The symbol table and the source, each over its information panel; shown
  // only in the floating windows.
  symbolPage_ = new QWidget(this);
  symbolPage_->hide();
  auto* symbolLayout = new QVBoxLayout(symbolPage_);
  symbolLayout->setContentsMargins(0, 0, 0, 0);
  symbolView_ = new TSymbolGrid(symbolPage_);
  symbolView_->setModel(symbolModel_.get());
  symbolInfo_ =
      new TInfoPanel({QStringLiteral("Source lines:"), QStringLiteral("Istructions:"), QStringLiteral("Symbols:")},
                     TInfoPanel::TPictures::None, symbolPage_);
  symbolLayout->addWidget(symbolView_, 1);
  symbolLayout->addWidget(symbolInfo_);
  sourcePage_ = new QWidget(this);
  sourcePage_->hide();
  auto* sourceLayout = new QVBoxLayout(sourcePage_);
  sourceLayout->setContentsMargins(0, 0, 0, 0);
  sourceView_ = new TSourceEditor(sourcePage_);
  sourceView_->setReadOnly(true);
  sourceView_->setToolTip(QStringLiteral("Source File View"));
  sourceInfo_ = new TInfoPanel({QStringLiteral("Source lines:"), QStringLiteral("Program File:"),
                                QStringLiteral("Date:"), QStringLiteral("Time:"), QStringLiteral("Size:")},
                               TInfoPanel::TPictures::ErrorAndInfo, sourcePage_);
  sourceInfo_->setToolTip(QStringLiteral("Source File Informations"));
  sourceLayout->addWidget(sourceView_, 1);
  sourceLayout->addWidget(sourceInfo_);
  // Both information panels are filled with their empty state, so they read sensibly before a
  // program is loaded.
  LoadSymbolTable(0, 0, 0);
  LoadSource(0, {}, false, 0, {});
  sourceView_->OnGutterClick = [this](int32_t line) { ToggleBreakpointAtLine(line); };
}

void TEmulatorWindow::BuildTimers() {
  stepTimer_ = new QTimer(this);
  // Single shot: each tick has to arm the next one, so a path through StepTimerWork that does not
  // start the timer ends the run.
  stepTimer_->setSingleShot(true);
  stepTimer_->setInterval(100);
  connect(stepTimer_, &QTimer::timeout, this, [this] { StepTimerWork(); });
  markerTimer_ = new QTimer(this);
  markerTimer_->setInterval(350);
  connect(markerTimer_, &QTimer::timeout, this, [this] {
    // Counts down the half periods of the blink. Starting shown with 7, the marker is visible at
    // 7, 5, 3 and 1 and hidden in between, then goes off for good at 0, after about 7 * 350 ms.
    if (--blink_ <= 0) {
      markerTimer_->stop();
      marker_->hide();
      return;
    }
    marker_->setVisible(!marker_->isVisible());
  });
}

// Sets the window up for one of its two uses. Hosted, it gets floating windows, read-only ports
// and passes messages to its owner; otherwise it works as a page with its own tool bar and message
// list.
void TEmulatorWindow::Initialize(THosting hosting, uint64_t hostId) {
  hosting_ = hosting;
  hostId_ = hostId;
  assembled_ = assembledOnce_ = false;
  instructionCount_ = 0;
  shownRunning_ = false;
  infoHover_ = -1;
  // Connected before the machine is cleared, so a message raised by that already has a receiver.
  // ClearInfo, further down, empties the list again.
  cpu_->OnCpuEvent = [this](TVEX8Cpu&, int32_t flags, const std::string& text) {
    if (Hosted()) {
      if (OnCpuMessage) OnCpuMessage(flags, text);
    } else {
      ListCpuEvent(flags, text);
    }
  };
  ClearMachine();
  if (Hosted()) {
    CreateFloatingWindows();
    ports_->SetReadOnly(true);
    RefreshViews(TViewRefresh::Full);
  }
  ClearInfo();
  if (!Hosted()) cpu_->AnimationInterval = AnimationInterval(speedBar_->value());
  ApplyRegisterHexView();
  codeModel_->SetRowCount(0, CodeExtended());
  UpdateButtons();
}

// Can be called early by the owner and again by the destructor. Afterwards the processor is gone:
// StepTimerWork, RefreshViews and UpdateButtons test for that, while most other methods must no
// longer be called.
void TEmulatorWindow::Finalize() {
  if (finalized_) return;
  finalized_ = true;
  // The timers go first: a tick after this point would reach a freed model.
  stepTimer_->stop();
  markerTimer_->stop();
  stepTimer_->disconnect(this);
  // From here to the end the order is fixed: no more messages, then the views let go of their
  // models, then the models are freed, and last the processor and the assembler the models refer
  // to.
  cpu_->OnCpuEvent = nullptr;
  setEnabled(false);
  codeView_->setModel(nullptr);
  memoryView_->setModel(nullptr);
  symbolView_->setModel(nullptr);
  codeModel_.reset();
  memoryModel_.reset();
  symbolModel_.reset();
  cpu_.reset();
  assembler_.reset();
}

void TEmulatorWindow::ResetDebugger() {
  cpu_->InitState();
  // setChecked() does not send triggered(), so this copies the mode from the model without
  // toggling it.
  Action("Over")->setChecked(cpu_->StepOverMode);
}

void TEmulatorWindow::ClearMachine() {
  cpu_->ResetCounters();
  cpu_->ForceUndefined();
  cpu_->FillPowerUpPattern();
  codeModel_->SetCurrentRow(-2);
  counters_[0]->setText(QStringLiteral("0"));
  counters_[1]->setText(QStringLiteral("0"));
  counters_[2]->clear();
  // If the button was down, this also raises the interrupt line through its toggled handler.
  intButton_->setChecked(false);
}

void TEmulatorWindow::ClearProgram() {
  ClearMachine();
  cpu_->ClearInstructionList();
  assembler_->ClearSymbolTable();
  // Has to be cleared before the calls below: the symbol model and UpdateButtons both decide by it
  // whether there is a program.
  assembled_ = false;
  instructionCount_ = 0;
  codeModel_->SetRowCount(0, CodeExtended());
  symbolModel_->Reload(assembled_);
  ApplyRegisterHexView();
  RefreshPortsAndRegisters();
  UpdateButtons();
}

// Replaces the current program with the one in input. Returns whether it assembled without errors;
// an exception is shown to the user and leaves the window in the state of no program.
bool TEmulatorWindow::Assemble(const TAsmSource& input, TAsmResult& result) {
  const std::vector<std::string>& source = input.Lines;
  std::vector<std::string>* const gutter = input.Gutter;
  // References, not copies: they are bound now but read after the assembler has filled in the
  // result.
  const int32_t& instructionCount = result.InstructionCount;
  const int32_t& symbolCount = result.SymbolCount;
  try {
    ClearMachine();
    // The views forget every row before the list is rebuilt.
    codeModel_->SetRowCount(0, CodeExtended());
    cpu_->ClearInstructionList();
    assembler_->ClearSymbolTable();
    assembled_ = assembler_->Assemble(input, *cpu_, result);
    instructionCount_ = instructionCount;
    assembledOnce_ = true;
    registers_->FillPCList(cpu_->GetRowCount());
    symbolModel_->Reload(assembled_);
    // After a failed assembly the instruction count is passed as 0, which makes the panel show
    // dashes for instructions and symbols.
    LoadSymbolTable(static_cast<int32_t>(source.size()), assembled_ ? instructionCount : 0, symbolCount);
    RedrawObjectCode(CodeExtended());
    if (gutter) sourceView_->SetGutterMarks(*gutter);
    // The instruction list is new, so the marks of breakpoints set in the old one are removed from
    // the source.
    sourceView_->SetBreakpointLines({});
    return assembled_;
  } catch (const std::exception& e) {
    assembled_ = false;
    host_.ShowException(e.what());
    symbolModel_->Reload(assembled_);
    codeModel_->SetRowCount(0, CodeExtended());
    return false;
  }
}

// --- Run control -----------------------------------------------------------------------------

void TEmulatorWindow::Step() {
  // Step, Animate and Run work alike: they set the mode and arm the timer for the next
  // millisecond. The clocking itself happens in StepTimerWork, so the click returns at once and
  // the page stays responsive.
  cpu_->StartStep();
  stepTimer_->start(1);
  UpdateButtons();
}

void TEmulatorWindow::Animate() {
  cpu_->StartAnimate();
  stepTimer_->start(1);
  UpdateButtons();
}

void TEmulatorWindow::Run() {
  cpu_->StartRun();
  stepTimer_->start(1);
  UpdateButtons();
}

void TEmulatorWindow::Pause() {
  // The timer is left alone: if a tick is pending, StepTimerWork reads the mode afresh and,
  // finding the processor stopped, redraws the views and arms no further tick.
  cpu_->Pause();
  UpdateButtons();
}

void TEmulatorWindow::ToggleStepOverMode() {
  cpu_->StepOverMode = !cpu_->StepOverMode;
  UpdateButtons();
}

bool TEmulatorWindow::IsStopped() const { return cpu_->GetRunMode() == TCpuRunMode::Stopped; }

// First half of a reset. The timer is stopped so that no burst runs while the line is low, and the
// counters show dashes until ResetUp.
void TEmulatorWindow::ResetDown() {
  stepTimer_->stop();
  cpu_->SetResetLine(kLevelLow, hosting_);
  RefreshViews(TViewRefresh::ResetHeld);
  // Withdraws a pending interrupt request as well, since the button's handler raises the line.
  intButton_->setChecked(false);
  counters_[0]->setText(QStringLiteral("---"));
  counters_[1]->setText(QStringLiteral("---"));
  counters_[2]->clear();
  ClearInfo();
}

// Second half of a reset. It releases the line, starts the counters from zero and, if the board
// was running or animating, goes on after a short wait.
void TEmulatorWindow::ResetUp(TResetPress press) {
  cpu_->SetResetLine(kLevelHigh, hosting_);
  // Drives the interrupt line from the button once more, so that the model and the button agree
  // when the processor comes out of reset.
  cpu_->SetIntLine(intButton_->isChecked() ? kLevelLow : kLevelHigh);
  counters_[0]->setText(QStringLiteral("0"));
  counters_[1]->setText(QStringLiteral("0"));
  counters_[2]->clear();
  RefreshViews(TViewRefresh::RunState);
  stepTimer_->stop();
  // Each start(1) elsewhere also overwrites the timer's interval, so it has to be set again here:
  // one second after a reset by key or menu, a tenth after a press of the button.
  stepTimer_->setInterval(press == TResetPress::Long ? 1000 : 100);
  if (cpu_->GetRunMode() == TCpuRunMode::Run || cpu_->GetRunMode() == TCpuRunMode::Animate) stepTimer_->start();
}

// A complete reset in one call, for the key and the overflow menu. setDown() changes the look of
// the button without sending pressed or released, so the reset is not carried out twice.
void TEmulatorWindow::ResetBoard() {
  resetButton_->setDown(true);
  ResetDown();
  ResetUp(TResetPress::Long);
  resetButton_->setDown(false);
}

void TEmulatorWindow::ResetPulse() {
  ResetDown();
  ResetUp(TResetPress::Short);
}

void TEmulatorWindow::ToggleIntButton() { intButton_->toggle(); }

void TEmulatorWindow::ClearPartialCounter() {
  if (!assembled_) return;
  cpu_->ClearPartialCycles();
  counters_[1]->setText(QStringLiteral("0"));
}

void TEmulatorWindow::SetAnimationSpeed(int position) {
  // A position outside 1 to 100 falls back to the starting value of the slider and is not clamped
  // to the nearest end.
  if (position < 1 || position > 100) position = 4;
  speedBar_->setValue(position);
  // Set directly as well, because the slider sends no signal when the position is the one it
  // already had.
  cpu_->AnimationInterval = AnimationInterval(position);
}

int TEmulatorWindow::GetAnimationSpeed() const { return speedBar_->value(); }

// Turns a slider position into the pause between animated instructions, in milliseconds. Position
// 4 gives 0.16 + 1.33 + 1 = 2.49, rounded to 2 steps per second, hence 500 ms; position 100 gives
// 134 steps and 7 ms. The added 1.0 keeps the steps at one or more, so the division is never by
// zero.
int TEmulatorWindow::AnimationInterval(int position) {
  const double p = std::clamp(position, 1, 100);
  // Rounding half to even, as the division of the original.
  const double steps = std::nearbyint(p * p / 100.0 + p / 3.0 + 1.0);
  return static_cast<int>(1000 / static_cast<int>(steps));
}

// One tick of the run control: clocks the processor for a single event or for a burst, then
// decides by mode and event whether to arm the next tick. It runs on the user interface thread, so
// the burst has to be kept short.
void TEmulatorWindow::StepTimerWork() {
  if (!cpu_) return;
  stepTimer_->stop();
  resetButton_->setDown(false);
  const TCpuRunMode mode = cpu_->GetRunMode();
  // The mode was changed to stopped since the last tick: the views are brought up to date and no
  // new tick is armed.
  if (mode == TCpuRunMode::Stopped) {
    RefreshViews(TViewRefresh::Changed);
    UpdateButtons();
    return;
  }
  // Step and Animate take one event per tick. While a step over is armed they run in bursts like
  // Run, until the model reports that it is done.
  const bool single = (mode == TCpuRunMode::Animate || mode == TCpuRunMode::Step) && !cpu_->IsStepOverArmed();
  // Drawn before the burst so that the views already have their running look while it lasts.
  if (!single) RefreshViews(TViewRefresh::Changed);

  uint8_t level = kLevelHigh;
  const uint32_t t0 = host_.TickCount();
  int count = 0;
  int64_t counted = 0;
  bool sawOut = false;
  int32_t flags = 0;
  for (;;) {
    int64_t edges = 1 << 24;
    flags = cpu_->ClockUntilEvent(level, edges);
    // The processor has accepted the request, so the button comes up and the line goes high. The
    // button's signals are blocked, because its handler would drive the line as well. The flag is
    // then removed, so an accepted interrupt alone does not count as an event.
    if (flags & evInterrupt) {
      flags &= ~evInterrupt;
      if (intButton_->isChecked()) {
        const QSignalBlocker block(intButton_);
        intButton_->setChecked(false);
        cpu_->SetIntLine(kLevelHigh);
      }
    }
    // No event within the given number of clock edges: keep clocking. Such rounds are not counted,
    // nor do they reach the time test.
    if (flags == 0) continue;
    if (single) break;
    if (flags & kBurstStopMask) break;
    // An output does not end the burst at once but at the end of the slice, so the ports are
    // redrawn soon without a repaint for each single output.
    sawOut = sawOut || (flags & evOutput);
    ++counted;
    if (++count == kBurstSlice) {
      if (sawOut || host_.TickCount() - t0 >= kBurstMillis) break;
      count = 0;
    }
  }
  // Events that ended the loop early are not part of the count, so a single step adds 0.
  lastBurstCount_ = counted;
  totalBurstCount_ += counted;

  // An event of the stop mask ends run and animate mode with the views shown.
  auto stop = [this](bool stopRun) {
    if (stopRun) cpu_->StopRun();
    RefreshViews(TViewRefresh::Changed);
    UpdateButtons();
    ShowCounters();
  };
  // The mode is read again because the model may have changed it during the burst. An event that
  // ended the burst but is not in kRunStopMask lets the run go on.
  switch (cpu_->GetRunMode()) {
    case TCpuRunMode::Stopped:
      stop(false);
      break;
    case TCpuRunMode::Run:
      if (flags & kRunStopMask) {
        stop(true);
      } else {
        // While the reset line is low no tick is armed; ResetUp starts the timer again.
        if (!cpu_->IsResetActive()) {
          stepTimer_->start(1);
          ShowCounters();
        }
        RefreshViews(TViewRefresh::Changed);
        UpdateButtons();
      }
      break;
    case TCpuRunMode::Animate:
      if (flags & kRunStopMask) {
        stop(true);
      } else {
        if (cpu_->IsStepOverArmed()) {
          stepTimer_->start(1);
        } else {
          // One instruction is done: show it, wait for the animation interval and prepare the
          // next. At least 1 ms is kept, in case the interval is 0.
          stepTimer_->start(std::max(1, cpu_->AnimationInterval));
          RefreshViews(TViewRefresh::Changed);
          UpdateButtons();
          // Has to follow the refresh: RefreshViews takes an armed step over for a running program
          // and would blank the registers.
          cpu_->ArmStepOver();
        }
        if (!cpu_->IsResetActive()) ShowCounters();
      }
      break;
    case TCpuRunMode::Step:
      // A call being stepped over takes as many bursts as it needs; the mode ends only once the
      // step over is no longer armed.
      if (cpu_->IsStepOverArmed()) {
        stepTimer_->start(1);
      } else {
        cpu_->StopRun();
        RefreshViews(TViewRefresh::Changed);
        UpdateButtons();
      }
      ShowCounters();
      break;
    default:
      break;
  }
}

void TEmulatorWindow::ShowCounters() {
  std::string total, partial, last;
  cpu_->ShowCounters(total, partial, last);
  counters_[0]->setText(QString::fromStdString(total));
  counters_[1]->setText(QString::fromStdString(partial));
  counters_[2]->setText(QString::fromStdString(last));
}

// --- Views -----------------------------------------------------------------------------------

std::array<int32_t, kRegisterCount> TEmulatorWindow::RegisterValues() const {
  std::array<int32_t, kRegisterCount> values{};
  for (int i = 0; i < kRegisterCount; ++i) values[static_cast<size_t>(i)] = cpu_->GetRegister(i);
  return values;
}

// Redraws the views from the model, doing as little as the state allows. Changed redraws what
// differs, RunState forces the switch between running and stopped looks, and ResetHeld redraws
// everything with no current row.
void TEmulatorWindow::RefreshViews(TViewRefresh kind) {
  if (!cpu_) return;
  const bool hexAddresses = GetIOAddressHex();
  if (Hosted()) {
    // With undefined machine state there is no instruction to step to, so both step buttons are
    // hidden and the values are shown as undefined.
    if (cpu_->IsUndefined()) {
      ShowAnimStepButton(false);
      ShowTimingStepButton(false);
      registers_->SetUndefined();
      ports_->ShowPortsUndefined(cpu_->GetPorts(), hexAddresses);
      memoryModel_->RefreshAll();
    } else {
      const TFrameRedraw redraw = kind == TViewRefresh::Changed ? TFrameRedraw::Changed : TFrameRedraw::All;
      registers_->UpdateRegisters(RegisterValues(), redraw);
      ports_->UpdatePorts(cpu_->GetPorts(), redraw, hexAddresses);
      memoryModel_->RefreshAll();
      codeView_->ShowCurrent(cpu_->GetRegister(rPC), cpu_->GetCurrentRowIndex());
    }
    return;
  }
  // Animate counts as running only while a step over is armed; between its instructions the views
  // show real values.
  const bool running = cpu_->GetRunMode() == TCpuRunMode::Run || cpu_->IsStepOverArmed();
  // The costly switch of looks is made on a change of state and not on every tick; shownRunning_
  // remembers which look is on screen.
  if (running != shownRunning_ || kind == TViewRefresh::RunState) {
    shownRunning_ = running;
    if (running) {
      // Register values would be out of date at once during a run, so they are blanked, and memory
      // cannot be edited.
      registers_->SetUndefined();
      memoryView_->SetEditable(false);
      codeModel_->SetRunning(true);
      codeView_->setEnabled(false);
      ports_->UpdatePorts(cpu_->GetPorts(), TFrameRedraw::Changed, hexAddresses);
    } else {
      registers_->UpdateRegisters(RegisterValues(), TFrameRedraw::All);
      memoryView_->SetEditable(true);
      memoryModel_->RefreshAll();
      ports_->UpdatePorts(cpu_->GetPorts(), TFrameRedraw::All, hexAddresses);
      codeView_->ShowCurrent(cpu_->GetRegister(rPC), cpu_->GetCurrentRowIndex());
    }
  } else if (!running || kind == TViewRefresh::ResetHeld) {
    const TFrameRedraw redraw = kind == TViewRefresh::ResetHeld ? TFrameRedraw::All : TFrameRedraw::Changed;
    registers_->UpdateRegisters(RegisterValues(), redraw);
    // While animating, the program counter moves by itself, so its box is locked.
    registers_->SetPCEnabled(cpu_->GetRunMode() != TCpuRunMode::Animate);
    ports_->UpdatePorts(cpu_->GetPorts(), redraw, hexAddresses);
    memoryModel_->RefreshAll();
    if (kind == TViewRefresh::ResetHeld) {
      codeModel_->SetCurrentRow(-2);
    } else {
      codeView_->ShowCurrent(cpu_->GetRegister(rPC), cpu_->GetCurrentRowIndex());
    }
  } else {
    // Still running: the ports are the one thing that is kept up to date.
    ports_->UpdatePorts(cpu_->GetPorts(), TFrameRedraw::Changed, hexAddresses);
  }
}

// Brings the buttons, the clock picture and the counters in line with the run mode. Hosted windows
// are controlled by their owner and are left as they are.
void TEmulatorWindow::UpdateButtons() {
  if (Hosted() || !cpu_) return;
  if (assembled_) {
    const TCpuRunMode mode = cpu_->GetRunMode();
    const bool running = mode == TCpuRunMode::Run || mode == TCpuRunMode::Animate || cpu_->IsStepOverArmed();
    Action("Animate")->setEnabled(!running);
    Action("Run")->setEnabled(!running);
    Action("Step")->setEnabled(!running);
    Action("Pause")->setEnabled(running);
    // Step over can be switched while animating, but not in the middle of a run.
    Action("Over")->setEnabled(mode != TCpuRunMode::Run);
    Action("Over")->setChecked(cpu_->StepOverMode);
    resetButton_->setEnabled(true);
    intButton_->setEnabled(true);
    if (mode == TCpuRunMode::Run || mode == TCpuRunMode::Animate) {
      clock_->Loop();
    } else if (mode == TCpuRunMode::Step) {
      clock_->PlayCycle();
    } else {
      clock_->PlayOnce();
    }
  } else {
    registers_->setEnabled(true);
    memoryView_->setEnabled(true);
    for (const char* name : {"Animate", "Run", "Pause", "Step"}) Action(name)->setEnabled(false);
    resetButton_->setEnabled(false);
    intButton_->setEnabled(false);
    clock_->PlayOnce();
    // Without a program the counters are empty, not zero.
    for (QLabel* l : counters_) l->clear();
  }
  if (OnButtonsChanged) OnButtonsChanged(assembled_);
}

void TEmulatorWindow::ApplyRegisterHexView() {
  const bool hex = RegisterHex();
  ports_->SetHexView(hex);
  registers_->SetEditLengths(hex);
}

void TEmulatorWindow::RefreshPortsAndRegisters() {
  ports_->UpdatePorts(cpu_->GetPorts(), TFrameRedraw::All, GetIOAddressHex());
  registers_->FillPCList(cpu_->GetRowCount());
  registers_->UpdateRegisters(RegisterValues(), TFrameRedraw::All);
}

void TEmulatorWindow::RedrawObjectCode(bool extended) {
  codeView_->RedrawCode(extended, cpu_->GetRowCount(), cpu_->GetCurrentRowIndex(), cpu_->GetRegister(rPC));
  // The instruction column follows the program: the divider follows it.
  FitMemoryColumns();
}

// The flag belongs to the caller and is changed through the reference. Nothing is redrawn when it
// already has the wanted value.
void TEmulatorWindow::SetCodeViewExtended(bool value, bool& flag) {
  if (flag == value) return;
  flag = value;
  RedrawObjectCode(value);
}

void TEmulatorWindow::RefreshMemoryView() { memoryModel_->RefreshAll(); }
void TEmulatorWindow::GoToMemoryAddress(int32_t address) { memoryView_->GoToAddress(address); }
void TEmulatorWindow::ViewStackArea() { memoryView_->ShowStack(cpu_->GetRegister(rSP)); }

void TEmulatorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitMemoryColumns();
}

void TEmulatorWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitMemoryColumns();
}

// Shares the width between memory and object code. It does nothing once the user has moved the
// divider, or when the memory box has left the splitter for a floating window.
void TEmulatorWindow::FitMemoryColumns() {
  // Until the user moves the divider: the object code shows its columns up
  // to the instruction, the memory all its columns, and what is left goes to
  // the object code's comments.  Where the page is too narrow for both, the
  // memory keeps its address and sixteen bytes and lets the characters
  // scroll; narrower still, the two share the page.
  if (splitMoved_ || !split_ || split_->count() < 2 || frameBoxes_[2]->parentWidget() != split_) return;
  const int total = split_->width() - split_->handleWidth();
  // What the box adds around its view: the difference of the two size hints covers margins and
  // frame.
  const int memoryChrome = frameBoxes_[2]->sizeHint().width() - memoryView_->sizeHint().width();
  const int codeChrome = frameBoxes_[3]->sizeHint().width() - codeView_->sizeHint().width();
  const int memoryFull = memoryView_->FullWidth() + memoryChrome;
  const int memoryBytes = memoryView_->BytesWidth() + memoryChrome;
  const int code = codeView_->InstructionWidth() + codeChrome;
  // With 700 for the full memory, 450 for address and bytes and 400 for the code, a total of 1200
  // gives the memory 700, a total of 1000 gives 600, and a total of 800 gives each side 400.
  int memory = std::min(memoryFull, total - code);
  memory = std::max(memory, std::min(memoryBytes, total / 2));
  split_->setSizes({memory, total - memory});
}

void TEmulatorWindow::FitToolBar() {
  // The bar's row with every caption beside its value; the bar takes the
  // page's width whatever its content, so the choice cannot swing back.
  int wide = toolBar_->sizeHint().width();
  // A stacked pair is counted at its wide width, so the sum is the same whichever way the pairs
  // stand now. If the bar's hint is 900 and two stacked pairs save 80 each, the full row needs
  // 1060, and a bar of 1000 keeps them stacked.
  for (TCaptionedValue* c : captioned_)
    if (c->Stacked()) wide += c->WideWidth() - c->StackedWidth();
  const bool stack = toolBar_->width() < wide;
  for (TCaptionedValue* c : captioned_) c->SetStacked(stack);
}

// Lists what the bar has no room for. Whatever lies wholly inside the bar is skipped, as are
// separators and hidden actions.
void TEmulatorWindow::FillOverflowMenu(QMenu* menu) {
  menu->clear();
  for (QAction* a : toolBar_->actions()) {
    QWidget* w = toolBar_->widgetForAction(a);
    if (a->isSeparator() || !a->isVisible() ||
        (w && w->isVisibleTo(toolBar_) && toolBar_->rect().contains(w->geometry())))
      continue;
    // A menu entry has no press and release, so it does a whole reset. The button's enabled state
    // is copied, here and for the next entries, since the menu is rebuilt at each opening.
    if (w == resetButton_) {
      QAction* item = menu->addAction(a->icon(), a->text(), this, [this] { ResetBoard(); });
      item->setEnabled(resetButton_->isEnabled());
    } else if (w == intButton_) {
      QAction* item = menu->addAction(a->icon(), a->text(), this, [this] { ToggleIntButton(); });
      item->setCheckable(true);
      item->setChecked(intButton_->isChecked());
      item->setEnabled(intButton_->isEnabled());
    } else if (w == partialButton_) {
      QAction* item = menu->addAction(a->icon(), a->text() + QLatin1Char(' ') + counters_[1]->text(), this,
                                      [this] { ClearPartialCounter(); });
      item->setEnabled(partialButton_->isEnabled());
    } else if (w == speedBox_) {
      // The speed in steps of a tenth of the bar.
      QMenu* speed = menu->addMenu(speedBox_->Caption()->text());
      for (int p = 10; p <= 100; p += 10) {
        QAction* item = speed->addAction(QString::number(p), this, [this, p] { speedBar_->setValue(p); });
        item->setCheckable(true);
        // The tenth at or below the current speed is ticked: 47 ticks 40. Below 10 no entry is
        // ticked.
        item->setChecked(speedBar_->value() / 10 * 10 == p);
      }
    } else if (auto* pair = dynamic_cast<TCaptionedValue*>(w)) {
      // The speed box is a captioned pair too, so it has to be tested before this general case.
      // Other pairs are shown as disabled lines, for reading only.
      auto* value = qobject_cast<QLabel*>(pair->Value());
      menu->addAction(pair->Caption()->text() + (value ? QLatin1Char(' ') + value->text() : QString()))
          ->setEnabled(false);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (!label->text().isEmpty()) menu->addAction(label->text())->setEnabled(false);
    } else if (!w || qobject_cast<QToolButton*>(w)) {
      // An ordinary bar button is entered with its own action, so its state and handler need no
      // copying.
      menu->addAction(a);
    }
  }
}

void TEmulatorWindow::RegisterEdited(int index, int32_t value) {
  // Kept for comparison after the write, so that the views are redrawn when the program counter
  // has really moved and not merely been typed again.
  const int32_t oldPC = cpu_->GetRegister(rPC);
  cpu_->SetRegister(index, value);
  // The model keeps every word inside its width: a value it stored
  // otherwise is shown as stored.  A value it took as typed leaves the box
  // alone, so typing goes on.
  if (cpu_->GetRegister(index) != value) registers_->UpdateRegisters(RegisterValues(), TFrameRedraw::All);
  if (cpu_->GetRegister(rPC) != oldPC) {
    RefreshViews(TViewRefresh::Changed);
    UpdateButtons();
  }
}

void TEmulatorWindow::CreateFloatingWindows() {
  // The windows are made once; a second Initialize keeps those it has.
  if (floating_[0]) return;
  struct TWindow {
    const char* Caption;
    QWidget* Frame;
  };
  // The order fixes the index of each window: 0 registers, 1 memory, 2 object code, 3 ports, 4
  // symbols, 5 source. It differs from the slots of frameBoxes_, where memory is 2.
  const TWindow windows[6] = {{"Registers", frameBoxes_[0]},   {"Memory", frameBoxes_[2]},
                              {"Object Code", frameBoxes_[3]}, {"I/O Ports", frameBoxes_[1]},
                              {"Symbol Table", symbolPage_},   {"Source", sourcePage_}};
  const char* const panels[6] = {" Registers  (VEX8)",          "Memory (VEX8)  ", " Executable Object Code  (VEX8)",
                                 " Input/Output Ports  (VEX8)", " Symbol Table",   " Program Source Code (read only)"};
  for (size_t i = 0; i < 6; ++i) {
    floating_[i] = new TFloatingWindow(QString::fromLatin1(windows[i].Caption), windows[i].Frame, this);
    floating_[i]->SetTitlePanel(QString::fromLatin1(panels[i]));
  }
  // The symbol and source windows lead to the other windows.
  for (QWidget* page : {symbolPage_, sourcePage_}) {
    auto* popup = new QMenu(page);
    QMenu* sub = popup->addMenu(QStringLiteral("VEX8 Debugger"));
    sub->setToolTip(QStringLiteral("Show VEX8 debugger tools"));
    auto show = [this, sub](const char* text, TBoardWindowKind kind) {
      connect(sub->addAction(QString::fromLatin1(text)), &QAction::triggered, this,
              [this, kind] { ShowFloatingWindow(kind); });
    };
    show("Show Object Code", TBoardWindowKind::ObjectCode);
    show("Show Registers", TBoardWindowKind::Registers);
    show("Show Memory", TBoardWindowKind::Memory);
    show("Show I/O Ports", TBoardWindowKind::Ports);
    sub->addSeparator();
    if (page == symbolPage_) {
      show("Show Source Code", TBoardWindowKind::Source);
    } else {
      show("Show Symbol Table", TBoardWindowKind::Symbols);
    }
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tables and editors inside would otherwise handle the right click themselves. With
    // NoContextMenu Qt passes it on to the page, whose signal opens the menu.
    for (QWidget* w : page->findChildren<QAbstractScrollArea*>()) w->setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWidget::customContextMenuRequested, popup,
            [popup, page](const QPoint& at) { popup->popup(page->mapToGlobal(at)); });
  }
  // The step buttons belong to the object code window. The callbacks are looked up at the click,
  // so the owner may set them after the windows exist.
  floating_[2]->AddStepButtons(
      [this] {
        if (OnAnimStep) OnAnimStep(hostId_);
      },
      [this] {
        if (OnTimingStep) OnTimingStep(hostId_);
      });
}

void TEmulatorWindow::ShowAnimStepButton(bool show) {
  if (floating_[2]) floating_[2]->AnimStepButton()->setVisible(show);
}

void TEmulatorWindow::ShowTimingStepButton(bool show) {
  if (floating_[2]) floating_[2]->TimingStepButton()->setVisible(show);
}

// Null for an index outside 0 to 5, and for a window that has not been created.
TFloatingWindow* TEmulatorWindow::FloatingWindow(int window) const {
  return window >= 0 && window < 6 ? floating_[static_cast<size_t>(window)] : nullptr;
}

void TEmulatorWindow::ShowFloatingWindow(TBoardWindowKind kind) {
  if (!floating_[0]) return;
  TFloatingWindow* w = floating_[static_cast<size_t>(FloatingWindowOfKind(kind))];
  w->ShowFrame();
  // Both memory kinds share one window and differ in where it is scrolled: to the start of the
  // address space or to the start of RAM.
  if (kind == TBoardWindowKind::MemoryAtRom) GoToMemoryAddress(0x0000);
  if (kind == TBoardWindowKind::MemoryAtRam) GoToMemoryAddress(kRamStart);
}

void TEmulatorWindow::SetSourceText(const QString& text) {
  sourceView_->setPlainText(text);
  sourceView_->SetTabStops();
}

void TEmulatorWindow::ShowCodeNotAssembled(bool visible) {
  for (TFloatingWindow* w : floating_)
    if (w) w->ShowCodeNotAssembled(visible);
}

// Fills the source panel. An empty file name stands for no program, which shows dashes and the
// information picture, not the error picture; with a program, assembled decides between the two.
void TEmulatorWindow::LoadSource(int32_t lines, const std::string& fileName, bool assembled, int64_t size,
                                 const QDateTime& modified) {
  TInfoPanel* p = sourceInfo_;
  if (!fileName.empty()) {
    p->Value(0)->setText(QString::number(lines));
    p->Value(1)->setText(QLatin1Char(' ') + QString::fromStdString(fileName));
    p->Value(2)->setText(QLatin1Char(' ') + QLocale().toString(modified.date(), QLocale::ShortFormat));
    p->Value(3)->setText(QLatin1Char(' ') + QLocale().toString(modified.time(), QLocale::LongFormat));
    p->Value(4)->setText(QLatin1Char(' ') + QString::number(size));
    p->ImageError()->setVisible(!assembled);
    p->ImageInfo()->setVisible(assembled);
  } else {
    p->Value(0)->setText(QStringLiteral(" 0"));
    p->Value(1)->setText(QStringLiteral(" (no program loaded)"));
    for (int row = 2; row <= 4; ++row) p->Value(row)->setText(QStringLiteral(" -"));
    p->ImageError()->hide();
    p->ImageInfo()->show();
  }
}

// The instruction count decides for the symbols too: with none, both show a dash, even if symbols
// is above zero.
void TEmulatorWindow::LoadSymbolTable(int32_t sourceLines, int32_t instructions, int32_t symbols) {
  symbolInfo_->Value(0)->setText(QString::number(sourceLines));
  symbolInfo_->Value(1)->setText(instructions <= 0 ? QStringLiteral(" -") : QString::number(instructions));
  symbolInfo_->Value(2)->setText(instructions <= 0 ? QStringLiteral(" -") : QString::number(symbols));
}

// With false the keys are cleared and free for other uses; with true they come back as BuildKeys
// stored them.
void TEmulatorWindow::UseOwnShortcuts(bool use) {
  for (const auto& [name, keys] : ownKeys_)
    if (QAction* a = Action(name.c_str())) a->setShortcut(use ? keys : QKeySequence());
}

bool TEmulatorWindow::eventFilter(QObject* watched, QEvent* event) {
  // The event is not used up: after the captions are arranged the bar still handles it. The test
  // of infoList_ below is needed because the bar sends events before the list is built.
  if (watched == toolBar_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) FitToolBar();
  if (infoList_ && watched == infoList_->viewport() && event->type() == QEvent::ToolTip)
    return InfoHintEvent(static_cast<QHelpEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

// Shows the explanation of the message under the mouse, broken into lines. It reports the event as
// handled in every case, so the list does not show its own tool tip as well.
bool TEmulatorWindow::InfoHintEvent(QHelpEvent* event) {
  QListWidgetItem* item = infoList_->itemAt(event->pos());
  QString hint;
  if (item) {
    hint = EventHint(item->data(Qt::UserRole).toInt());
    if (hint.isEmpty()) hint = infoList_->toolTip();
  }
  if (hint.isEmpty()) {
    // No line under the mouse: no hint.
    QToolTip::hideText();
    return true;
  }
  // Lines no wider than four thirds of the list.
  const QFontMetrics metrics(QToolTip::font());
  const int maxWidth = std::max(80, infoList_->width() * 4 / 3);
  QStringList lines;
  // A carriage return in the hint starts a new paragraph, which gets a line of its own even if the
  // previous one was short.
  for (const QString& paragraph : hint.split(QLatin1Char('\r'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      // The line is broken before the word that would pass the limit. A single word wider than the
      // limit is kept whole on its own line, and no empty line is put in front of it.
      if (!line.isEmpty() && metrics.horizontalAdvance(longer) > maxWidth) {
        lines << line;
        line = word;
      } else {
        line = longer;
      }
    }
    lines << line;
  }
  // Given the rectangle of the item, Qt takes the hint away when the mouse leaves that line.
  QToolTip::showText(event->globalPos(), lines.join(QLatin1Char('\n')), infoList_->viewport(),
                     infoList_->visualItemRect(item), kInfoHintMillis);
  return true;
}

// --- Ports -----------------------------------------------------------------------------------

const TVEX8Ports& TEmulatorWindow::GetPorts() const { return cpu_->GetPorts(); }

// Shows the addresses as the model holds them after the call, not as they were passed in. Returns
// what the model reports as changed.
bool TEmulatorWindow::ApplyPortAddresses(const TVEX8Ports& ports) {
  const bool changed = cpu_->SetPortAddresses(ports);
  ports_->ShowPortAddresses(cpu_->GetPorts(), GetIOAddressHex());
  return changed;
}

// Hexadecimal unless the owner has supplied a setting.
bool TEmulatorWindow::GetIOAddressHex() const { return GetViewIOAddressHex ? GetViewIOAddressHex() : true; }

void TEmulatorWindow::SetIOAddressHex(bool hex) {
  if (SetViewIOAddressHex) SetViewIOAddressHex(hex);
}

bool TEmulatorWindow::ShowPortsAddressDialog(bool& changed) {
  TPortsAddress dialog(
      cpu_->GetPorts(), GetIOAddressHex(),
      [this](const TVEX8Ports& ports, bool hex) {
        SetIOAddressHex(hex);
        return ApplyPortAddresses(ports);
      },
      [this](const std::string& text) { host_.MessageBox(text, "", platform::MB_OK | platform::MB_ICONWARNING); },
      this);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // After a cancelled dialog this is false, whatever was typed.
  changed = ok && dialog.AddressesChanged();
  return ok;
}

// --- Program ---------------------------------------------------------------------------------

void TEmulatorWindow::ForcePC() {
  // The program counter can be forced only while the processor stands still; with no instruction
  // selected nothing happens either.
  if (!IsStopped()) return;
  const TInstructionListRow* row = codeView_->SelectedInstruction();
  if (!row) return;
  const int32_t old = cpu_->GetRegister(rPC);
  cpu_->SetRegister(rPC, row->Address);
  if (cpu_->GetRegister(rPC) != old) RefreshViews(TViewRefresh::Changed);
}

// Toggles the breakpoint of the selected instruction. Returns false, with state and sourceLine
// untouched, when no instruction is selected.
bool TEmulatorWindow::ToggleBreakPoint(bool& state, int32_t& sourceLine) {
  const TObjCodeView::TSelection s = codeView_->Selection();
  const TInstructionListRow* row = codeView_->SelectedInstruction();
  if (!row) return false;
  state = cpu_->ToggleBreakpointAt(s.Index);
  sourceLine = row->SourceLine;
  codeModel_->RefreshAll();
  sourceView_->SetBreakpointLines(BreakpointLines());
  return true;
}

void TEmulatorWindow::ToggleBreakpointAtLine(int32_t line) {
  cpu_->ToggleBreakpointAtLine(line);
  codeModel_->RefreshAll();
  sourceView_->SetBreakpointLines(BreakpointLines());
}

// Collected from the instruction list at each call, so there is no second record to keep in step.
// Several instructions from one source line give that line once.
std::set<int32_t> TEmulatorWindow::BreakpointLines() const {
  std::set<int32_t> lines;
  for (int32_t i = 0; i < cpu_->GetRowCount(); ++i)
    if (const TInstructionListRow* row = cpu_->GetRow(i); row && row->Breakpoint) lines.insert(row->SourceLine);
  return lines;
}

bool TEmulatorWindow::GetProgramCounts(int32_t& instructions, int32_t& symbols) const {
  instructions = symbols = 0;
  if (!assembled_) return false;
  instructions = cpu_->GetRowCount();
  const TInstructionListRow* first = cpu_->GetRow(0);
  // A first row with a negative source line does not come from the program text and is not
  // counted: three rows with such a first one give 2.
  if (first && first->SourceLine < 0) --instructions;
  symbols = assembler_->GetSymbolCount();
  return true;
}

void TEmulatorWindow::SetProgressCallback(TAssembler::TProgressEvent callback) {
  assembler_->OnProgress = std::move(callback);
}

void TEmulatorWindow::WriteIOSettingBlock(std::vector<std::string>& lines) const {
  // The qualified name calls the free function; the bare name would find this method.
  vex8::WriteIOSettingBlock(*cpu_, lines);
}

bool TEmulatorWindow::ReadIOSettingBlock(std::vector<std::string>& lines) {
  const bool found = vex8::ReadIOSettingBlock(kIOSettingMarker, lines, *cpu_);
  ports_->ShowPortAddresses(cpu_->GetPorts(), GetIOAddressHex());
  return found;
}

// --- Information list ------------------------------------------------------------------------

QString TEmulatorWindow::EventHint(int32_t flags) {
  const char* text = nullptr;
  // The whole value has to match, so two flags set together give no hint. In the texts \r marks a
  // new paragraph, which InfoHintEvent splits at and ListCpuEvent turns into a line feed.
  switch (flags) {
    case 0x100:
      text = "The CPU entered the HALT state.\rTo restart the CPU, the input \"!Reset\" or \"!INT\" must be activated!";
      break;
    case 0x200:
      text = "A Break-Point, defined by the user, has been encountered.\r Program execution has been stopped!";
      break;
    case 0x10000:
      text = "Undefined RESET Signal!\rInternal state and outputs has been forced to undefined values!";
      break;
    case 0x40000:
      text = "Undefined INT (Interrupt Request)!\rInternal state and outputs has been forced to undefined values!";
      break;
    case 0x100000:
      text =
          "Execution stopped.\rThe current Program Counter doesn't point to an instruction defined by the source "
          "code!";
      break;
    case 0x200000:
      text = "Execution stopped.\rThe new Program Counter doesn't point to an instruction defined by the source code!";
      break;
    case 0x400000:
      text = "Execution stopped.\rThe current Program Counter doesn't point to a valid instruction!";
      break;
    case 0x1000000:
      text = "CPU attempted to write to a Read-Only Memory location!\rValid RAM addresses: from 8000h to FFFFh.";
      break;
    case 0x2000000:
      text =
          "CPU attempted to write to two consecutive Read-Only Memory locations!\rValid RAM addresses: from 8000h "
          "to FFFFh.";
      break;
    case 0x4000000:
      text =
          "This Input/Output instruction tried unsuccessfully to access a port!\rThe specified address doesn't "
          "match with the hardware Input/Output setup!";
      break;
    case 0x8000000:
      text = "Undefined line(s) on Input Port!\rInternal state and outputs has been forced to undefined values!";
      break;
    default:
      return {};
  }
  return QString::fromLatin1(text);
}

void TEmulatorWindow::ListCpuEvent(int32_t flags, const std::string& text) {
  FlashInfo();
  auto* item = new QListWidgetItem(QString::fromStdString(text), infoList_);
  // The flags are kept with the line, so InfoHintEvent can look up the hint when the mouse rests
  // on it.
  item->setData(Qt::UserRole, flags);
  const QString hint = EventHint(flags);
  if (!hint.isEmpty()) item->setToolTip(QString(hint).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  // Making the new line current scrolls the list to it, so the latest message is in view.
  infoList_->setCurrentItem(item);
}

// Blinks the red marker. When it is already blinking, the count is raised again: an odd count
// means shown and goes to 7, an even one means hidden and goes to 8, so the marker does not jump.
void TEmulatorWindow::FlashInfo() {
  if (!markerTimer_->isActive()) {
    blink_ = 7;
    marker_->show();
    markerTimer_->start();
  } else {
    // Keep the blink phase.
    blink_ = (blink_ % 2 == 1) ? 7 : 8;
  }
}

// Also ends a blink under way, as the marker would otherwise point to an empty list.
void TEmulatorWindow::ClearInfo() {
  blink_ = 0;
  marker_->hide();
  markerTimer_->stop();
  infoList_->clear();
  infoHover_ = -1;
}

bool TEmulatorWindow::HasInfo() const { return infoList_->count() > 0; }

void TEmulatorWindow::CopyInfoToClipboard() const {
  QString text;
  // Each line ends in CR LF, the last one included; an empty list clears the clipboard text.
  for (int i = 0; i < infoList_->count(); ++i) text += infoList_->item(i)->text() + QStringLiteral("\r\n");
  QGuiApplication::clipboard()->setText(text);
}

}  // namespace vex8::ui
