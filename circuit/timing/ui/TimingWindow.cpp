#include "circuit/timing/ui/TimingWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "circuit/timing/ui/DiagramCanvas.h"
#include "platform/HostServices.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/Services.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "circuit/timing/ui/TimingOverlay.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "platform/TracedError.h"
#include "circuit/timing/ui/TrackWidget.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/document/CircuitDocument.h"
#include "fsm/StateMachineInterpreter.h"
#include "circuit/timing/ui/InputVectorDialog.h"
#include "circuit/timing/ui/TimingWindowHost.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

namespace {

constexpr uint16_t Bit(int mode) { return static_cast<uint16_t>(1u << mode); }
constexpr int kMinSignalsWidth = 110;
constexpr int kRulerHeight = 17;
constexpr int kValueLinkWidth = 27;
constexpr QSize kToolBarIcons(16, 16);
// Item data of the value grid's cells.
constexpr int kCellTexts = Qt::UserRole + 1, kCellColumns = Qt::UserRole + 2, kCellCursor = Qt::UserRole + 3;
const unsigned kQuestion = platform::MB_YESNOCANCEL | platform::MB_ICONWARNING;

const char kResultsCleared[] = "Simulation results will be cleared!\r     Continue anyway?";
const char kStopQuestion[] = "Timing simulation is active!\r\r     Would you stop it?";

// The view actions in the model's order.
const char* const kViewActionNames[vaCount] = {
    "ViewPanZero",       "ViewPanLeftLarge",    "ViewPanLeftMiddle",         "ViewPanLeftSmall",
    "ViewPanRightSmall", "ViewPanRightMiddle",  "ViewPanRightLarge",         "ViewPanHome",
    "ViewPanStart",      "ViewZoomIn",          "ViewZoomOut",               "ViewMagnifierZoomIn",
    "ViewMagnifierZoomOut", "ViewHistoryBack",  "ViewHistoryForward",        "ViewMagnifierPanLeftSmall",
    "ViewMagnifierPanRightSmall", "ViewMagnifierMagnifyAll"};

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool EditableRow(uint8_t kind, int rowK, bool expanded) {
  if (kind == kKindSwitch || kind == kKindPushButton) return rowK == 0;
  if (kind >= kKindDip4 && kind <= kKindDip8Bus) return expanded && rowK > 0;
  return false;
}

// The diagram, Before pixels wide, is about to be Width wide: a cursor at
// time T that was in sight stays so, with its sign, clear of the new edge
// (the view moves left); one out of sight stays where it was.
void KeepTimeInView(TTimingDiagram& d, int64_t t, int width, int before) {
  if (t < 0 || width <= 0) return;
  const int64_t limit = width - std::min(40, width / 4);
  const int64_t x = d.TimeToDiagramX(t);
  if (x <= limit || x < 0 || x > before) return;
  d.View.ViewStart += TTimingDiagram::PixelsToDuration(d.View.Scale, x - limit);
  d.ComputePanes();
  d.SyncScrollBar();
}

}  // namespace

// The ruler above the diagram, painted by the diagram's painter.
class TTimingRuler : public QWidget {
 public:
  TTimingRuler(TDiagramCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    setFixedHeight(kRulerHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    canvas_.Painter().PaintRuler(p, width(), height());
  }

 private:
  TDiagramCanvas& canvas_;
};

// The value grid's cells: the value, its long form (or the state name) and
// the time, each in its own column as the texts' positions say (in letter
// widths); the cursor's row stands out.
class TValueCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Where each text starts: the value at 4, the others at their column.
  struct TTimingLayout {
    int X[4] = {4, 0, 0, 0};
    int End = 0;
  };
  static TTimingLayout Place(const QFontMetrics& metrics, const QStringList& texts, const QList<QVariant>& columns) {
    TTimingLayout l;
    const int w = metrics.horizontalAdvance(QLatin1Char('H'));
    auto column = [&](int i) { return i < columns.size() ? columns[i].toInt() * w + 4 : 0; };
    int x = 4 + metrics.horizontalAdvance(texts.value(0));
    for (int i = 1; i <= 2; ++i) {
      if (texts.value(i).isEmpty()) continue;
      l.X[i] = std::max(column(i - 1), x + w / 2);
      x = l.X[i] + metrics.horizontalAdvance(texts.value(i));
    }
    l.X[3] = std::max(x + w, column(2));
    l.End = l.X[3] + metrics.horizontalAdvance(texts.value(3));
    return l;
  }
  static int TextsWidth(const QFontMetrics& metrics, const TValueCellTexts& t) {
    return Place(metrics, {Q(t.T1), Q(t.T2), Q(t.T3), Q(t.T4)}, {t.X2, t.X3, t.X4}).End;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QStringList texts = index.data(kCellTexts).toStringList();
    const bool cursor = index.data(kCellCursor).toBool();
    const bool selected = option.state & QStyle::State_Selected;
    QColor back = option.palette.color(QPalette::Base);
    if (!texts.isEmpty() && cursor) back = QColor(0xFF, 0xFF, 0x00);
    else if (!texts.isEmpty() && selected) back = QColor(0x00, 0xFF, 0xFF);
    painter->fillRect(option.rect, back);
    if (texts.isEmpty()) return;
    const QFontMetrics metrics(option.font);
    const TTimingLayout l = Place(metrics, texts, index.data(kCellColumns).toList());
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    const int baseline = option.rect.top() + 1 + (option.rect.height() - metrics.height()) / 2 + metrics.ascent();
    for (int i = 0; i < 4; ++i)
      if (!texts.value(i).isEmpty()) painter->drawText(option.rect.left() + l.X[i], baseline, texts.value(i));
    painter->restore();
  }
};

// The link column beside the value grid, painted by the diagram's painter.
class TValueLink : public QWidget {
 public:
  TValueLink(TTimingDiagramForm& form, QWidget* parent) : QWidget(parent), form_(form) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    form_.PaintValueLink(p);
  }

 private:
  TTimingDiagramForm& form_;
};

// --- Pictures of the tool bars ------------------------------------------------------------------

namespace {

// The timing window's own pictures, drawn on a 16-unit grid scaled to the box.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  return suite::DrawnIcon([draw](QPainter& p, const QRectF& box) {
    p.save();
    p.scale(box.width() / 16.0, box.height() / 16.0);
    draw(p);
    p.restore();
  });
}

QPen Pen(const QColor& colour, qreal width = 1.3, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(colour, width, style, Qt::FlatCap, Qt::MiterJoin);
  return pen;
}

// A pulse from X1 to X2 between levels Top and Bottom.
void Wave(QPainter& p, qreal x1, qreal x2, qreal top, qreal bottom, const QColor& colour = QColor(0x20, 0x20, 0x20)) {
  p.setPen(Pen(colour));
  p.setBrush(Qt::NoBrush);
  const qreal a = x1 + (x2 - x1) / 3, b = x1 + 2 * (x2 - x1) / 3;
  const QPointF points[] = {{x1, bottom}, {a, bottom}, {a, top}, {b, top}, {b, bottom}, {x2, bottom}};
  p.drawPolyline(points, 6);
}

// A horizontal arrow at Y from X1 to its head at X2 (either way).
void HArrow(QPainter& p, qreal x1, qreal x2, qreal y, const QColor& colour, qreal head = 3.5) {
  p.setPen(Pen(colour, 1.6));
  p.drawLine(QPointF(x1, y), QPointF(x2, y));
  const qreal d = x2 > x1 ? -head : head;
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  const QPointF tip[] = {{x2 + (x2 > x1 ? 1.0 : -1.0), y}, {x2 + d, y - head}, {x2 + d, y + head}};
  p.drawPolygon(tip, 3);
}

// A marker line at X with a lettered box, as the diagram draws them.
void MarkerPicture(QPainter& p, qreal x, const QColor& colour, const QString& letter, bool boxLeft, bool dashed = false) {
  p.setPen(Pen(colour, 1.5, dashed ? Qt::DashLine : Qt::SolidLine));
  p.drawLine(QPointF(x, 1), QPointF(x, 15));
  const QRectF box(boxLeft ? x - 8.5 : x + 1.5, 1, 7, 8);
  p.setPen(Pen(colour, 1));
  p.setBrush(Qt::white);
  p.drawRect(box);
  QFont f;
  f.setPixelSize(7);
  f.setBold(true);
  p.setFont(f);
  p.drawText(box, Qt::AlignCenter, letter);
}

// The magnifier: a light band with blue borders over a pulse.
void Lens(QPainter& p, qreal left = 5, qreal right = 11) {
  p.fillRect(QRectF(left, 1, right - left, 14), QColor(0xFF, 0xF4, 0xB0));
  Wave(p, 1, 15, 4, 12);
  p.setPen(Pen(QColor(0x00, 0x78, 0xD7), 1.4));
  p.drawLine(QPointF(left, 1), QPointF(left, 15));
  p.drawLine(QPointF(right, 1), QPointF(right, 15));
}

const QColor kBlue(0x00, 0x00, 0xD0), kGreen(0x00, 0x80, 0x00), kTeal(0x00, 0x80, 0x80), kPurple(0x80, 0x00, 0x80),
    kRed(0xD0, 0x10, 0x10), kArrow(0x20, 0x40, 0x90);

}  // namespace

void TTimingDiagramForm::SetToolBarPictures() {
  auto set = [this](const char* name, const QIcon& icon) { Action(name)->setIcon(icon); };
  // General actions: the desktop's pictures.
  set("VectorsClearSimResult", suite::ThemeIcon("edit-clear"));
  set("EditUndo", suite::ThemeIcon("edit-undo"));
  set("EditReDo", suite::ThemeIcon("edit-redo"));
  set("EditCopyImage", suite::ThemeIcon("edit-copy"));
  set("OptionsTimingForm", suite::ThemeIcon("configure"));
  set("SimStartAction", suite::ThemeIcon("media-playback-start"));
  set("SimStopAction", suite::ThemeIcon("media-playback-stop"));
  set("ViewHistoryBack", suite::ThemeIcon("go-previous"));
  set("ViewHistoryForward", suite::ThemeIcon("go-next"));
  set("ViewPanZero", suite::ThemeIcon("go-first"));
  set("ViewZoomIn", suite::ThemeIcon("zoom-in"));
  set("ViewZoomOut", suite::ThemeIcon("zoom-out"));
  set("ViewZoomAll", suite::ThemeIcon("zoom-fit-best"));
  // The diagram's own: sequences, edges, markers, pans and the magnifier.
  set("VectorRoot", Drawn([](QPainter& p) {
        p.fillRect(QRectF(1, 1, 14, 14), Qt::white);
        p.setPen(Pen(QColor(0x60, 0x60, 0x60), 1));
        p.drawRect(QRectF(1, 1, 14, 14));
        Wave(p, 2.5, 13.5, 2.5, 6, kBlue);
        Wave(p, 2.5, 13.5, 9.5, 13, kBlue);
      }));
  set("TimeEditEdge", Drawn([](QPainter& p) {
        Wave(p, 1, 15, 5, 13);
        // A pencil on the rising edge.
        p.setPen(Pen(QColor(0xC0, 0x60, 0x00), 2.4));
        p.drawLine(QPointF(8, 9), QPointF(14, 2));
        p.setPen(Pen(QColor(0x30, 0x30, 0x30), 1.2));
        p.drawLine(QPointF(6.2, 11), QPointF(8, 9));
      }));
  set("TimeDeleteEdge", Drawn([](QPainter& p) {
        Wave(p, 1, 15, 5, 13);
        p.setPen(Pen(kRed, 2));
        p.drawLine(QPointF(3, 3), QPointF(9, 9));
        p.drawLine(QPointF(9, 3), QPointF(3, 9));
      }));
  set("TimeTimeCursors", Drawn([](QPainter& p) {
        p.setPen(Pen(kPurple, 1.3, Qt::DashLine));
        p.drawLine(QPointF(2.5, 1), QPointF(2.5, 15));
        p.drawLine(QPointF(13.5, 1), QPointF(13.5, 15));
        HArrow(p, 8, 4, 11, kPurple, 2.5);
        HArrow(p, 8, 12, 11, kPurple, 2.5);
        QFont f;
        f.setPixelSize(6);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kPurple);
        p.drawText(QRectF(3, 1, 10, 7), Qt::AlignCenter, QStringLiteral("I  II"));
      }));
  set("TimeMoveEndCursor", Drawn([](QPainter& p) {
        p.setPen(Pen(kBlue, 1.6));
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.setBrush(kBlue);
        p.setPen(Qt::NoPen);
        const QPointF triangle[] = {{8, 1.5}, {12, 4.5}, {8, 7.5}};
        p.drawPolygon(triangle, 3);
        HArrow(p, 6, 1.5, 11, kArrow, 2.5);
        HArrow(p, 10, 14.5, 11, kArrow, 2.5);
      }));
  set("TimeActivateValueCursor", Drawn([](QPainter& p) {
        Wave(p, 1, 15, 6, 13);
        MarkerPicture(p, 10, kGreen, QStringLiteral("V"), true);
      }));
  set("TimeActivateHomeCursor", Drawn([](QPainter& p) {
        Wave(p, 1, 15, 6, 13);
        MarkerPicture(p, 6, kTeal, QStringLiteral("H"), false);
      }));
  set("ViewPanHome", Drawn([](QPainter& p) {
        MarkerPicture(p, 8, kTeal, QStringLiteral("H"), false);
        HArrow(p, 1, 6, 12, kArrow, 2.5);
        HArrow(p, 15, 10, 12, kArrow, 2.5);
      }));
  set("ViewPanStart", Drawn([](QPainter& p) {
        p.setPen(Pen(kRed, 1.6));
        p.drawLine(QPointF(12, 1), QPointF(12, 15));
        HArrow(p, 1, 9.5, 8, kArrow);
      }));
  // Pans: one small arrow, one arrow, two arrows by the size of the step.
  const std::pair<const char*, int> pans[] = {{"ViewPanLeftSmall", -1}, {"ViewPanLeftMiddle", -2},
                                              {"ViewPanLeftLarge", -3}, {"ViewPanRightSmall", 1},
                                              {"ViewPanRightMiddle", 2}, {"ViewPanRightLarge", 3}};
  for (const auto& [name, step] : pans) {
    set(name, Drawn([step = step](QPainter& p) {
          const int d = step < 0 ? -1 : 1, n = std::abs(step);
          const qreal mid = 8;
          if (n == 1) {
            HArrow(p, mid - d * 3, mid + d * 4, 8, kArrow, 3);
          } else if (n == 2) {
            HArrow(p, mid - d * 6, mid + d * 6, 8, kArrow, 4);
          } else {
            HArrow(p, mid - d * 7, mid + d * 1, 8, kArrow, 4);
            HArrow(p, mid - d * 1, mid + d * 7, 8, kArrow, 4);
          }
        }));
  }
  set("ViewMagnifierToggle", Drawn([](QPainter& p) { Lens(p); }));
  set("ViewMagnifierMagnifyAll", Drawn([](QPainter& p) { Lens(p, 1.5, 14.5); }));
  for (const auto& [name, plus] : {std::pair<const char*, bool>{"ViewMagnifierZoomIn", true}, {"ViewMagnifierZoomOut", false}})
    set(name, Drawn([plus = plus](QPainter& p) {
          Lens(p);
          p.setPen(Pen(QColor(0x10, 0x10, 0x10), 2));
          p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
          if (plus) p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
        }));
  for (const auto& [name, d] : {std::pair<const char*, int>{"ViewMagnifierPanLeftSmall", -1}, {"ViewMagnifierPanRightSmall", 1}})
    set(name, Drawn([d = d](QPainter& p) {
          Lens(p, d < 0 ? 3 : 7, d < 0 ? 9 : 13);
          HArrow(p, 8 - d * 4, 8 + d * 6, 14, kArrow, 2.5);
        }));
}

// --- Creation ----------------------------------------------------------------------------------

TTimingDiagramForm::TTimingDiagramForm(std::unique_ptr<TTimingWindowHost> host, TProgramOptions& options)
    : QMainWindow(&host->MainWindow(), Qt::Tool),
      host_(std::move(host)),
      options_(options),
      circuitDocument_(host_->CircuitDocument()) {
  setObjectName(QStringLiteral("TimingDiagramForm"));
  setWindowTitle(QString::fromLatin1(kTimingCaption));
  setMinimumSize(600, 146);
  resize(653, 407);
  messageTimer_ = new QTimer(this);
  messageTimer_->setSingleShot(true);
  connect(messageTimer_, &QTimer::timeout, this, [this] { statusPanels_[0]->clear(); });
  BuildActions();
  BuildLayout();
  SetWarningsEnabled(false);
  InitializeToolBars();
  Diagram().AttachView(this);
  qApp->installEventFilter(this);
}

TTimingDiagramForm::~TTimingDiagramForm() {
  // A window closed already let go of the document (which may be gone by
  // now); otherwise the widgets that name the model let go of it here.
  if (!closed_) {
    trackPanel_->Detach();
    UnbindSimulatorEvents();
    host_->TimingWindowClosed(*this);
  }
}

TTimingDiagram& TTimingDiagramForm::Diagram() const { return circuitDocument_.Diagram(); }

TSimulator& TTimingDiagramForm::Simulator() const { return host_->Simulator(); }

QAction* TTimingDiagramForm::Action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QAction* TTimingDiagramForm::Add(const std::string& name, const QString& caption, const QString& hint,
                                 const QKeySequence& shortcut) {
  auto* a = new QAction(caption, this);
  a->setObjectName(Q(name));
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  a->setToolTip(bar >= 0 ? hint.left(bar) : hint);
  a->setStatusTip(bar >= 0 ? hint.mid(bar + 1) : hint);
  if (!shortcut.isEmpty()) {
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  addAction(a);
  actions_[name] = a;
  return a;
}

bool TTimingDiagramForm::RunGuarded(const std::function<void()>& work, bool repaint) {
  // The main window's busy bracket: a running command (a timing run
  // included) makes this one do nothing.
  if (host_->BeginBusy()) return false;
  try {
    work();
    if (repaint) RepaintDiagram();
  } catch (const std::exception& e) {
    host_->Services().ShowException(e.what());
  }
  host_->EndBusy();
  return true;
}

void TTimingDiagramForm::Guarded(const std::string& name, std::function<void()> work, bool repaint) {
  connect(Action(name), &QAction::triggered, this,
          [this, work = std::move(work), repaint] { RunGuarded(work, repaint); });
}

void TTimingDiagramForm::Plain(const std::string& name, std::function<void()> work, bool repaint) {
  connect(Action(name), &QAction::triggered, this, [this, work = std::move(work), repaint] {
    try {
      work();
      if (repaint) RepaintDiagram();
    } catch (const std::exception& e) {
      host_->Services().ShowException(e.what());
    }
  });
}

void TTimingDiagramForm::BuildActions() {
  // Simulation.
  Add("SimStartAction", QStringLiteral("&Execute Timing Simulation"),
      QStringLiteral("Execute Timing Simulation|Execute Timing Simulation (in the interval defined by Start Time and "
                     "End Time Cursors )"),
      QKeySequence(Qt::Key_F9));
  Add("SimStopAction", QStringLiteral("St&op Timing Simulation  (Esc)"),
      QStringLiteral("Stop Timing Simulation  (Esc)|Stop Timing Simulation Operations"));
  Add("VectorsClearSimResult", QStringLiteral("&Clear Simulation Results"),
      QStringLiteral("Clear Simulation Results|Clear simulation results, maintaining all input sequences"));
  // Editing and pointer modes.
  Add("EditUndo", QStringLiteral("Undo"), QStringLiteral("Undo"), QKeySequence(Qt::ALT | Qt::Key_Backspace));
  Add("EditReDo", QStringLiteral("Redo"), QStringLiteral("Redo"));
  Add("EditCopyImage", QStringLiteral("EditCopyImage"),
      QStringLiteral("Copy Image|Copy the diagram view in a bitmap image and put it on the Clipboard"));
  Add("OptionsTimingForm", QStringLiteral("&Options"), QStringLiteral("Options"));
  Add("TimeEditEdge", QStringLiteral("&Edit Edges"), QStringLiteral("Edit Edges|Add (or move) edges to the Input signal"));
  Add("TimeDeleteEdge", QStringLiteral("&Delete Edges"), QStringLiteral("Delete Edges|Delete edges of the input signal "));
  Add("TimeMoveEndCursor", QStringLiteral("End Time Cursor"),
      QStringLiteral("End Time Cursor|Move the End Simulation Cursor to another time position"));
  Add("TimeActivateHomeCursor", QStringLiteral("Activate Home Cursor"),
      QStringLiteral("Activate Home Cursor|Activate the Home Cursor (to center the zoom commands around it)"));
  Add("TimeActivateValueCursor", QStringLiteral("Activate Value Cursor"),
      QStringLiteral("Activate Value Cursor|Activate the Value Cursor (to analyse the values of a trace)"));
  Add("TimeTimeCursors", QStringLiteral("Time Meter Cursors"),
      QStringLiteral("Time Meter Cursors|Activate the Time Meter cursors"));
  for (const char* name : {"TimeEditEdge", "TimeDeleteEdge", "TimeMoveEndCursor", "TimeActivateHomeCursor",
                           "TimeActivateValueCursor", "TimeTimeCursors"})
    Action(name)->setCheckable(true);
  // View.
  Add("ViewZoomIn", QStringLiteral("Zoom &In"), QStringLiteral("Zoom In|Zoom In the timing diagram view"),
      QKeySequence(Qt::Key_PageUp));
  Add("ViewZoomOut", QStringLiteral("Zoom &Out"), QStringLiteral("Zoom Out|Zoom Out the timing diagram view"),
      QKeySequence(Qt::Key_PageDown));
  Add("ViewZoomAll", QStringLiteral("View All"), QStringLiteral("View All|View All (Zoom on the whole timing interval)"));
  Add("ViewHistoryBack", QStringLiteral("Back"), QStringLiteral("Back"));
  Add("ViewHistoryForward", QStringLiteral("Forward"), QStringLiteral("Forward"));
  Add("ViewPanLeftSmall", QStringLiteral("Scroll a little step Left"),
      QStringLiteral("Scroll a little step Left|Scroll Left the timing diagram of 1/32 of the Page"),
      QKeySequence(Qt::CTRL | Qt::Key_Left));
  Add("ViewPanLeftMiddle", QStringLiteral("Scroll Left"),
      QStringLiteral("Scroll Left|Scroll Left the timing diagram of 1/4 of the Page"),
      QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  Add("ViewPanLeftLarge", QStringLiteral("Scroll Half Page Left"),
      QStringLiteral("Scroll Half Page Left|Scroll Left the timing diagram by a Half Page"),
      QKeySequence(Qt::SHIFT | Qt::Key_PageUp));
  Add("ViewPanRightSmall", QStringLiteral("Scroll a little step Right"),
      QStringLiteral("Scroll a little step Right|Scroll Right the timing diagram of 1/32 of the Page"),
      QKeySequence(Qt::CTRL | Qt::Key_Right));
  Add("ViewPanRightMiddle", QStringLiteral("Scroll Right"),
      QStringLiteral("Scroll Right|Scroll Right the timing diagram of 1/4 of the Page"),
      QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  Add("ViewPanRightLarge", QStringLiteral("Scroll Half Page Right"),
      QStringLiteral("Scroll Half Page Right|Scroll Right the timing diagram by a Half Page"),
      QKeySequence(Qt::SHIFT | Qt::Key_PageDown));
  Add("ViewPanZero", QStringLiteral("Scroll to Zero"), QStringLiteral("Scroll to Zero|Scroll the timing diagram to Time Zero"));
  Add("ViewPanStart", QStringLiteral("Scroll to Start"),
      QStringLiteral("Scroll to Start|Scroll to the Simulation Start Time Cursor"), QKeySequence(Qt::CTRL | Qt::Key_End));
  Add("ViewPanHome", QStringLiteral("Scroll to Home"),
      QStringLiteral("Scroll to Home|Scroll to the Home Cursor Time position"), QKeySequence(Qt::CTRL | Qt::Key_Home));
  Add("ViewMagnifierToggle", QStringLiteral("Show Magnifier"), QStringLiteral("Show Magnifier|Show Timing Diagram Magnifier"));
  Action("ViewMagnifierToggle")->setCheckable(true);
  Add("ViewMagnifierZoomIn", QStringLiteral("Magnifier Zoom In"), QStringLiteral("Magnifier Zoom In|Zoom In the Magnifier Area"));
  Add("ViewMagnifierZoomOut", QStringLiteral("Magnifier Zoom Out"),
      QStringLiteral("Magnifier Zoom Out|Zoom Out the Magnifier Area"));
  Add("ViewMagnifierPanLeftSmall", QStringLiteral("Magnifier Move Left"),
      QStringLiteral("Magnifier Move Left|Move the Magnifier a little step to the left"),
      QKeySequence(Qt::SHIFT | Qt::Key_Left));
  Add("ViewMagnifierPanRightSmall", QStringLiteral("Magnifier Move Right"),
      QStringLiteral("Magnifier Move Right|Move the Magnifier a little step to the right "),
      QKeySequence(Qt::SHIFT | Qt::Key_Right));
  Add("ViewMagnifierMagnifyAll", QStringLiteral("Magnify All"),
      QStringLiteral("Magnify All|Magnify all the diagram as shown in the magnifier"));
  // Sequences.
  Add("VectorRoot", QStringLiteral("&Input Sequences"),
      QStringLiteral("Input Sequences|Input Sequences management (Input Vectors)"));
  Add("VectorsNew", QStringLiteral("&New Simulation"),
      QStringLiteral("New Simulation|New simulation (current input/output sequences will be deleted)."));
  Add("VectorsLoad", QStringLiteral("&Load Input Sequences"),
      QStringLiteral("Load Sequences|Load Input Sequences (current sequences and definitions will be overriden)."),
      QKeySequence(Qt::CTRL | Qt::Key_L));
  Add("VectorsStore", QStringLiteral("&Store"),
      QStringLiteral("Store Input Sequences|Store input sequences (currently defined in the timing diagram)"));
  Add("VectorsStoreAs", QStringLiteral("Store &As..."),
      QStringLiteral("Store Input Sequences &As...|Store current input sequences with a different name"));
  Add("VectorsDelete", QStringLiteral("&Delete"), QStringLiteral("Delete|Delete Input Sequences previously saved"));
  Add("CloseTimingWindow", QStringLiteral("Close Timing Diagram"), QStringLiteral("Close the Timing Diagram Window"));
  Add("OptionStatusBar", QStringLiteral("&Status Bar"), QStringLiteral("Status Bar|Set Status Bar On/Off "));
  Action("OptionStatusBar")->setCheckable(true);
  Add("OptionDockToolBar", QStringLiteral("Show and Dock &Timing ToolBar"),
      QStringLiteral("Dock Up ToolBar|Show and dock (on the timing window) the tool bar"));
  Add("OptionEnableDocking", QStringLiteral("&Dockable ToolBars"),
      QStringLiteral("Docking Enable/disable|Enable/disable docking operations of the tool bars"));
  Action("OptionEnableDocking")->setCheckable(true);
  Add("ShortDummyTimingFormOn", QString(), QString(), QKeySequence(Qt::Key_F8));
  // Value grid menu.
  Add("ViewValueSetHome", QStringLiteral("Set Home Cursor   [Dbl Click]"),
      QStringLiteral("|Set the Home Cursor on the Selected Entry, and scroll the View on it"));
  Add("ViewValueObjectCode", QStringLiteral("Object Code Window  [Ctrl+Dbl Click]"),
      QStringLiteral("Open the Object Code Window, and highlight the selected Instruction in it"));
  Add("ViewValueGotoValue", QStringLiteral("Scroll View on Value Cursor"),
      QStringLiteral("|Scroll the View on the time position of the Value Cursor"));
  Add("ViewValueFollowSim", QStringLiteral("Follow Simulation"),
      QStringLiteral("|Set the Follow Simulation Mode: the Value Cursor will follow the end of simulation"));
  Add("ViewHideValueWin", QStringLiteral("Hide Value Cursor"),
      QStringLiteral("|Hide the Value Cursor and Close the Value Cursor Window"));
  // Track menu.
  Add("SignalMoveSignalTop", QStringLiteral("Move on &Top"), QStringLiteral("Move this Signal on Top"));
  Add("SignalMoveSignalUp", QStringLiteral("Move &Up"), QStringLiteral("Move this Signal Up"));
  Add("SignalMoveSignalDown", QStringLiteral("Move &Down"), QStringLiteral("Move this Signal Down"));
  Add("SignalMoveSignalBottom", QStringLiteral("Move to &Bottom"), QStringLiteral("Move this Signal to Bottom"));
  Add("SignalVertZoomTrack", QStringLiteral("Enlarge"), QStringLiteral("Enlarge vertical scale"));
  Add("SignalVertDeZoomTrack", QStringLiteral("Reduce"), QStringLiteral("Reduce vertical scale"));
  Add("SignalVertAxesToggleTrack", QStringLiteral("Grid On/Off"), QStringLiteral("Show/Hide Vertical Grid"));
  Add("SignalExpandSubTracks", QStringLiteral("Expand &Traces"),
      QStringLiteral("Expand the description of the component, opening all inherent sub-tracks"));
  Add("SignalCollapseSubTracks", QStringLiteral("&Collapse Traces"),
      QStringLiteral("Collapse the description of the component, closing all inherent sub-tracks"));
  Add("SignalEditObserved", QStringLiteral("Select Signals to Trace"),
      QStringLiteral("Select signals to be traced in the expanded description of the component"));
  Add("SignalViewObserved", QStringLiteral("View Traced Signals "),
      QStringLiteral("View signals selected to be traced in the expanded description of the component"));
  Add("SignalEditClock", QStringLiteral("Edit Clock"), QStringLiteral("Edit Clock properties (period and its initial value)"));
  Add("SignalViewClock", QStringLiteral("View Clock Properties"), QStringLiteral("View the clock properties"));
  Add("SignalEditInitValue", QStringLiteral("Edit initial value"), QStringLiteral("Edit initial value of this input signal"));
  Add("SignalViewInitValue", QStringLiteral("View initial value"), QStringLiteral("View initial value of this input signal"));
  // Time reference lines.
  Add("SignalNoTimeEdge", QStringLiteral("Hide Time Reference Lines"), QStringLiteral("Hide time reference lines"));
  Add("SignalUpTimeEdge", QStringLiteral("Lines on Up Edges"), QStringLiteral("Set time reference lines on positive signal edges"));
  Add("SignalDownTimeEdge", QStringLiteral("Lines on Down Edges"),
      QStringLiteral("Set time reference lines on negative signal edges"));
  Add("SignalBothTimeEdges", QStringLiteral("Lines on All Edges"), QStringLiteral("Set time reference lines on all signal edges"));
  // The board's windows.
  Add("SignalVEX8ShowRegisters", QStringLiteral("Show Registers"), QStringLiteral("Show Registers|Show the VEX8 Registers"));
  Add("SignalVEX8ShowMemory", QStringLiteral("Show Memory"), QStringLiteral("Show Memory|Show the Memory contents"));
  Add("SignalVEX8ShowPorts", QStringLiteral("Show I/O Ports"), QStringLiteral("Show I/O Ports|Show I/O Ports"));
  Add("SignalVEX8ShowObjectCode", QStringLiteral("Show Object Code"),
      QStringLiteral("Show Object Code|Show program executable object code"));
  Add("SignalVEX8ShowSymTable", QStringLiteral("Show Symbol Table"), QStringLiteral("Show Symbol Table|Show Symbol Table"));
  Add("SignalVEX8SourceCode", QStringLiteral("Show Source Code"), QStringLiteral("Show Source Code|Show Source Code"));
  // Step modes: a run by Space (or the start) stops at the next such event.
  const std::pair<const char*, int> steps[] = {{"OneStepUntilNext", skAnyEdge}, {"OneStepUntilPositive", skRise},
                                               {"OneStepUntilNegative", skFall}, {"OneStepUntilChange", skDataChange},
                                               {"OneStepUntilFetch", skFetch}, {"OneStepExit", skOff}};
  Add("OneStepUntilPositive", QStringLiteral("Simulation Step:  Next  L->&H Transition"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next Low to High Transition is encountered on this Trace"));
  Add("OneStepUntilNegative", QStringLiteral("Simulation Step:  Next  H->&L Transition"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next High to Low Transition is encountered on this Trace"));
  Add("OneStepUntilNext", QStringLiteral("Simulation Step:  Next &Transition"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next Transition is encountered on this Trace"));
  Add("OneStepUntilChange", QStringLiteral("Simulation Step:  &Next Data Change"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next Data Value Change is encountered on this Trace"));
  Add("OneStepUntilFetch", QStringLiteral("Simulation Step:  Next Instruction &Fetch"),
      QStringLiteral("|Set Simulation Step Mode:  simulate until the Next Instruction Fetch is completed"));
  Add("OneStepExit", QStringLiteral("Cancel Simulation Step Mode"),
      QStringLiteral("|Cancel Simulation Step Mode for the Current Trace"));
  for (const auto& [name, kind] : steps) {
    // Not guarded: choosing a mode never starts a run.
    Plain(name, [this, kind = kind] {
      const int track = CurrentTrack();
      if (track >= 0) Diagram().SetStepMode(static_cast<uint8_t>(kind), track);
      trackPanel_->LayoutControls();
    });
  }
  for (auto [name, delta] : {std::pair<const char*, int>{"SignalMoveSignalTop", -100000}, {"SignalMoveSignalUp", -1},
                             {"SignalMoveSignalDown", 1}, {"SignalMoveSignalBottom", 100000}})
    Guarded(name, [this, delta = delta] { MoveTrack(delta); });
  Guarded("SignalVertZoomTrack", [this] { ScaleTrackVertically(false); });
  Guarded("SignalVertDeZoomTrack", [this] { ScaleTrackVertically(true); });
  Guarded("SignalVertAxesToggleTrack", [this] { ToggleTrackGrid(); });
  Guarded("SignalExpandSubTracks", [this] { ExpandTrack(0); });
  Guarded("SignalCollapseSubTracks", [this] { ExpandTrack(1); });
  for (const char* name : {"SignalEditInitValue", "SignalViewInitValue", "SignalEditClock", "SignalViewClock",
                           "SignalEditObserved", "SignalViewObserved"})
    Guarded(name, [this] {
      if (ExecutePropertiesDialog(CurrentTrack())) host_->RepaintCanvas();
    });
  const std::pair<const char*, int> lines[] = {{"SignalNoTimeEdge", 0}, {"SignalUpTimeEdge", 1},
                                               {"SignalDownTimeEdge", 2}, {"SignalBothTimeEdges", 3}};
  for (const auto& [name, mode] : lines) Guarded(name, [this, mode = mode] { SetEdgeLines(mode); });
  const std::pair<const char*, int> boardWindows[] = {{"SignalVEX8ShowRegisters", 0}, {"SignalVEX8ShowMemory", 1},
                                                      {"SignalVEX8ShowPorts", 4},     {"SignalVEX8ShowObjectCode", 5},
                                                      {"SignalVEX8ShowSymTable", 6},  {"SignalVEX8SourceCode", 7}};
  for (const auto& [name, index] : boardWindows)
    Guarded(name, [this, index = index] { ShowMicroWindow(index); }, false);

  // Behaviour.
  connect(Action("SimStartAction"), &QAction::triggered, this, [this] {
    EndTimeMeterPlacement();
    Diagram().ClearStepMode();
    Start_Simulation();
  });
  Plain("SimStopAction", [this] {
    if (Ask(kStopQuestion, kQuestion) == platform::IDYES) Simulator().SetStopState(1);
  }, false);
  Guarded("VectorsClearSimResult", [this] { ClearDiagramResults(); });
  Guarded("EditUndo", [this] { EditUndoRedo(true); });
  Guarded("EditReDo", [this] { EditUndoRedo(false); });
  Guarded("EditCopyImage", [this] { CopyImage(); }, false);
  Guarded("TimeEditEdge", [this] {
    if (CanEditInputs() && ConfirmEditAllowed()) {
      EndTimeMeterPlacement();
      SetEditMode(1);
    }
  });
  Guarded("TimeDeleteEdge", [this] {
    if (CanEditInputs() && ConfirmEditAllowed()) {
      EndTimeMeterPlacement();
      SetEditMode(2);
    }
  });
  Guarded("TimeMoveEndCursor", [this] { ToggleEndCursorMove(); });
  Guarded("TimeActivateHomeCursor", [this] { ToggleHomeCursor(); });
  Guarded("TimeActivateValueCursor", [this] { ShowValueWindow(); });
  Guarded("TimeTimeCursors", [this] { ToggleTimeMeter(); });
  Guarded("ViewZoomIn", [this] { Diagram().Zoom(0); });
  Guarded("ViewZoomOut", [this] { Diagram().Zoom(1); });
  Guarded("ViewZoomAll", [this] { Diagram().ViewAllResults(); });
  // A step of the history moves the scroll bar with the view.
  Guarded("ViewHistoryBack", [this] { Diagram().StepViewHistory(0); });
  Guarded("ViewHistoryForward", [this] { Diagram().StepViewHistory(1); });
  const std::pair<const char*, int> pans[] = {{"ViewPanLeftSmall", 0},  {"ViewPanLeftMiddle", 1}, {"ViewPanLeftLarge", 2},
                                              {"ViewPanRightSmall", 3}, {"ViewPanRightMiddle", 4}, {"ViewPanRightLarge", 5},
                                              {"ViewPanZero", 7},       {"ViewPanStart", 8},        {"ViewPanHome", 12}};
  for (const auto& [name, code] : pans) Plain(name, [this, code = code] { Diagram().Pan(code); });
  Guarded("ViewMagnifierToggle", [this] { ToggleMagnifier(); });
  Guarded("ViewMagnifierZoomIn", [this] { Diagram().MagnifierZoom(0); });
  Guarded("ViewMagnifierZoomOut", [this] { Diagram().MagnifierZoom(1); });
  Guarded("ViewMagnifierPanLeftSmall", [this] { Diagram().MoveMagnifier(false); });
  Guarded("ViewMagnifierPanRightSmall", [this] { Diagram().MoveMagnifier(true); });
  Guarded("ViewMagnifierMagnifyAll", [this] {
    if (!Diagram().GetMagnifierShown()) return;
    EndTimeMeterPlacement();
    Diagram().MagnifyAll();
  });
  Guarded("VectorsNew", [this] {
    if (!AskClearResults(kResultsCleared)) return;
    if (!AskSaveSequences("Current input sequences modified!\r\r     Would you save them, before you clear the diagram?"))
      return;
    ClearDiagram();
  });
  Guarded("VectorsLoad", [this] { ExecuteInputSequenceDialog(0); });
  Guarded("VectorsStore", [this] {
    if (!StoreCurrentSequences()) ExecuteInputSequenceDialog(2);
  });
  Guarded("VectorsStoreAs", [this] { ExecuteInputSequenceDialog(2); });
  Guarded("VectorsDelete", [this] { ExecuteInputSequenceDialog(3); });
  connect(Action("CloseTimingWindow"), &QAction::triggered, this, [this] {
    if (host_->BeginBusy()) return;
    host_->EndBusy();
    close();
  });
  Guarded("OptionStatusBar", [this] { toolBarHandler_.ToggleStatusBar(); }, false);
  Guarded("OptionDockToolBar", [this] { toolBarHandler_.DockAll(); }, false);
  Guarded("OptionEnableDocking", [this] { toolBarHandler_.ToggleDocking(); }, false);
  // F8 does nothing while this window has the focus.
  connect(Action("ShortDummyTimingFormOn"), &QAction::triggered, this, [] {});
  Plain("ViewValueSetHome", [this] {
    int64_t t = -1;
    const int row = valueGrid_->currentRow();
    if (row >= 0 && Diagram().GetValueTimeAt(row, t) && t >= 0) SetHomeCursorAt(std::string(), t);
  });
  Plain("ViewValueGotoValue", [this] { Diagram().Pan(10); });
  Plain("ViewValueFollowSim", [this] {
    Diagram().ToggleValueCursorFollow();
    Diagram().Pan(10);
  });
  Plain("ViewHideValueWin", [this] { HideValueWindow(); });
  Plain("ViewValueObjectCode", [this] { ShowValueInObjectCode(); }, false);
}

void TTimingDiagramForm::BuildLayout() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("PanelCentral"));
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  setCentralWidget(central);
  SetToolBarPictures();
  // The tool-bar handler docks the two bars (one row each) at creation.
  toolBarTiming_ = new QToolBar(QStringLiteral("Timing Diagram Simulation ToolBar"), this);
  toolBarTiming_->setObjectName(QStringLiteral("ToolBarTiming"));
  toolBarView_ = new QToolBar(QStringLiteral("Timing Diagram View Manager ToolBar"), this);
  toolBarView_->setObjectName(QStringLiteral("ToolBarView"));
  vectorMenu_ = new QMenu(this);
  vectorMenu_->setObjectName(QStringLiteral("VectorPopupMenu"));
  vectorMenu_->addAction(Action("VectorsNew"));
  vectorMenu_->addSeparator();
  vectorMenu_->addAction(Action("VectorsLoad"));
  vectorMenu_->addAction(Action("VectorsStore"));
  vectorMenu_->addAction(Action("VectorsStoreAs"));
  vectorMenu_->addSeparator();
  vectorMenu_->addAction(Action("VectorsDelete"));
  vectorMenu_->addSeparator();
  vectorMenu_->addAction(Action("CloseTimingWindow"));
  vectorButton_ = new QToolButton(toolBarTiming_);
  vectorButton_->setDefaultAction(Action("VectorRoot"));
  vectorButton_->setMenu(vectorMenu_);
  vectorButton_->setPopupMode(QToolButton::InstantPopup);
  // The menu buttons stand for their actions on the bar (picture and name).
  auto addMenuButton = [this](QToolButton* button, const char* name) {
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(kToolBarIcons);
    button->setAutoRaise(true);
    QAction* holder = toolBarTiming_->addWidget(button);
    holder->setIcon(Action(name)->icon());
    holder->setText(Action(name)->text());
  };
  addMenuButton(vectorButton_, "VectorRoot");
  toolBarTiming_->addAction(Action("VectorsClearSimResult"));
  toolBarTiming_->addSeparator();
  for (const char* n : {"EditUndo", "EditReDo", "EditCopyImage"}) toolBarTiming_->addAction(Action(n));
  timingMenu_ = new QMenu(this);
  timingMenu_->setObjectName(QStringLiteral("TimingPopupMenu"));
  timingMenu_->addAction(Action("OptionStatusBar"));
  timingMenu_->addAction(Action("OptionDockToolBar"));
  timingMenu_->addSeparator();
  timingMenu_->addAction(Action("OptionEnableDocking"));
  QMenu* options = timingMenu_;
  auto* optionsButton = new QToolButton(toolBarTiming_);
  optionsButton->setDefaultAction(Action("OptionsTimingForm"));
  optionsButton->setMenu(options);
  optionsButton->setPopupMode(QToolButton::InstantPopup);
  addMenuButton(optionsButton, "OptionsTimingForm");
  toolBarTiming_->addSeparator();
  for (const char* n : {"TimeEditEdge", "TimeDeleteEdge"}) toolBarTiming_->addAction(Action(n));
  toolBarTiming_->addSeparator();
  for (const char* n : {"TimeTimeCursors", "TimeMoveEndCursor", "TimeActivateValueCursor"})
    toolBarTiming_->addAction(Action(n));
  toolBarTiming_->addSeparator();
  for (const char* n : {"SimStartAction", "SimStopAction"}) toolBarTiming_->addAction(Action(n));
  const char* const viewBar[] = {"TimeActivateHomeCursor", "ViewPanHome", nullptr, "ViewHistoryBack",
                                 "ViewHistoryForward", nullptr, "ViewPanZero", "ViewPanLeftLarge", "ViewPanLeftMiddle",
                                 "ViewPanLeftSmall", "ViewPanRightSmall", "ViewPanRightMiddle", "ViewPanRightLarge",
                                 "ViewPanStart", nullptr, "ViewZoomIn", "ViewZoomOut", "ViewZoomAll", nullptr,
                                 "ViewMagnifierToggle", "ViewMagnifierZoomIn", "ViewMagnifierZoomOut",
                                 "ViewMagnifierPanLeftSmall", "ViewMagnifierPanRightSmall"};
  for (const char* n : viewBar) {
    if (n) toolBarView_->addAction(Action(n));
    else toolBarView_->addSeparator();
  }
  // Pictures only, small enough that both bars show everything at the
  // window's designed width.
  suite::ShowPicturesOnly(toolBarTiming_, kToolBarIcons);
  suite::ShowPicturesOnly(toolBarView_, kToolBarIcons);
  magnifierMenu_ = new QMenu(this);
  magnifierMenu_->setObjectName(QStringLiteral("MagnifierPopupMenu"));
  magnifierMenu_->addAction(Action("ViewMagnifierMagnifyAll"));
  magnifierMenu_->addSeparator();
  magnifierMenu_->addAction(Action("ViewMagnifierToggle"));

  panelClient_ = new QWidget(central);
  panelClient_->setObjectName(QStringLiteral("PanelClient"));
  auto* client = new QHBoxLayout(panelClient_);
  client->setContentsMargins(0, 0, 0, 0);
  client->setSpacing(2);
  panelSignals_ = new QWidget(panelClient_);
  panelSignals_->setObjectName(QStringLiteral("PanelSignals"));
  panelSignals_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(panelSignals_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Popup(timingMenu_, panelSignals_->mapToGlobal(at)); });
  panelSignals_->setFixedWidth(kMinSignalsWidth);
  auto* signalsLayout = new QVBoxLayout(panelSignals_);
  signalsLayout->setContentsMargins(0, 0, 0, 0);
  signalsLayout->setSpacing(0);
  // The panel starts level with the ruler: the model lays the widgets out
  // from the top of the ruler (first row at 29) and the diagram rows from
  // the top of the paint box below it, so both meet.  The sequence name sits
  // in the panel's top strip, beside the ruler, where no row goes.
  trackPanel_ = new TTrackPanel(&Diagram(), panelSignals_);
  labelSequence_ = new QLabel(trackPanel_);
  labelSequence_->setObjectName(QStringLiteral("Label_TestSequence"));
  labelSequence_->setGeometry(0, 0, kMinSignalsWidth, kRulerHeight);
  trackPanel_->setObjectName(QStringLiteral("TrackPanel"));
  trackPanel_->setMouseTracking(true);
  // Its right click opens the name menu (the release): not the options menu too.
  trackPanel_->setContextMenuPolicy(Qt::PreventContextMenu);
  trackPanel_->installEventFilter(this);
  signalsLayout->addWidget(trackPanel_, 1);
  trackPanel_->ButtonClicked = [this](int track, TTrackButton button) { return TrackButtonClicked(track, button); };
  const char* const boardItems[] = {"SignalVEX8ShowObjectCode", "SignalVEX8ShowRegisters", "SignalVEX8ShowMemory",
                                    "SignalVEX8ShowPorts", nullptr, "SignalVEX8SourceCode", "SignalVEX8ShowSymTable"};
  auto addBoardItems = [this, &boardItems](QMenu* menu) {
    // The board's windows: a second group of the menu.
    menu->addSeparator();
    for (const char* n : boardItems) {
      if (n) menu->addAction(Action(n));
      else menu->addSeparator();
    }
  };
  trackMenu_ = new QMenu(this);
  trackMenu_->setObjectName(QStringLiteral("SignalNamePopupMenu"));
  for (const char* n : {"SignalMoveSignalTop", "SignalMoveSignalUp", "SignalMoveSignalDown", "SignalMoveSignalBottom"})
    trackMenu_->addAction(Action(n));
  trackMenu_->addSeparator();
  QMenu* scale = trackMenu_->addMenu(QStringLiteral("Vertical Scale"));
  scale->setObjectName(QStringLiteral("SignalVertZoomDeZoom"));
  scale->setToolTip(QStringLiteral("Vertical Scale properties"));
  scale->addAction(Action("SignalVertZoomTrack"));
  scale->addAction(Action("SignalVertDeZoomTrack"));
  scale->addSeparator();
  scale->addAction(Action("SignalVertAxesToggleTrack"));
  trackMenu_->addSeparator();
  trackMenu_->addAction(Action("SignalExpandSubTracks"));
  trackMenu_->addAction(Action("SignalCollapseSubTracks"));
  trackMenu_->addSeparator();
  trackMenu_->addAction(Action("SignalEditObserved"));
  trackMenu_->addAction(Action("SignalViewObserved"));
  trackMenu_->addSeparator();
  for (const char* n : {"SignalEditClock", "SignalViewClock", "SignalViewInitValue", "SignalEditInitValue"})
    trackMenu_->addAction(Action(n));
  addBoardItems(trackMenu_);
  iconMenu_ = new QMenu(this);
  iconMenu_->setObjectName(QStringLiteral("SignalIconPopupMenu"));
  // The menu names the first entry by what it does.
  QAction* noLines = iconMenu_->addAction(QStringLiteral("No Line on Edges"));
  noLines->setObjectName(QStringLiteral("SignalNoTimeEdgeItem"));
  connect(noLines, &QAction::triggered, Action("SignalNoTimeEdge"), &QAction::trigger);
  connect(Action("SignalNoTimeEdge"), &QAction::changed, noLines, [this, noLines] {
    noLines->setEnabled(Action("SignalNoTimeEdge")->isEnabled());
    noLines->setVisible(Action("SignalNoTimeEdge")->isVisible());
  });
  iconMenu_->addSeparator();
  for (const char* n : {"SignalUpTimeEdge", "SignalDownTimeEdge", "SignalBothTimeEdges"}) iconMenu_->addAction(Action(n));
  stepMenu_ = new QMenu(this);
  stepMenu_->setObjectName(QStringLiteral("OneStepPopupMenu"));
  for (const char* n : {"OneStepUntilNext", "OneStepUntilPositive", "OneStepUntilNegative", "OneStepUntilChange",
                        "OneStepUntilFetch"})
    stepMenu_->addAction(Action(n));
  stepMenu_->addSeparator();
  stepMenu_->addAction(Action("OneStepExit"));
  addBoardItems(stepMenu_);
  client->addWidget(panelSignals_);

  auto* container = new QWidget(panelClient_);
  container->setObjectName(QStringLiteral("PanelContainer"));
  auto* grid = new QGridLayout(container);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  canvas_ = new TDiagramCanvas(Diagram(), container);
  canvas_->setObjectName(QStringLiteral("PaintBoxTiming"));
  canvas_->installEventFilter(this);
  // A finished drag (a marker, the lens, the value cursor) shows its result
  // everywhere: the value grid and header follow the cursor's new track.
  canvas_->DragDone = [this] { RepaintDiagram(); };
  ruler_ = new TTimingRuler(*canvas_, container);
  ruler_->setObjectName(QStringLiteral("PaintBoxRuler"));
  scrollBarVert_ = new QScrollBar(Qt::Vertical, container);
  scrollBarVert_->setObjectName(QStringLiteral("ScrollBarVert"));
  scrollBarVert_->setPageStep(5);
  scrollBarVert_->setToolTip(QStringLiteral("Scroll Tracks Vertically"));
  scrollBarHorz_ = new QScrollBar(Qt::Horizontal, container);
  scrollBarHorz_->setObjectName(QStringLiteral("ScrollBarOriz"));
  scrollBarHorz_->setRange(0, kScrollBarMax);
  // An arrow click pans by 31/32000 of the range, a page click by 1000.
  scrollBarHorz_->setSingleStep(31);
  scrollBarHorz_->setPageStep(1000);
  scrollBarHorz_->setToolTip(QStringLiteral("Pan everywhere on time (coarse) "));
  grid->addWidget(ruler_, 0, 0);
  grid->addWidget(canvas_, 1, 0);
  grid->addWidget(scrollBarVert_, 1, 1);
  grid->addWidget(scrollBarHorz_, 2, 0);
  client->addWidget(container, 1);
  connect(scrollBarVert_, &QScrollBar::valueChanged, this, [this](int v) {
    Diagram().VerticalScrollPosition = v;
    Diagram().ScrollCountTrackList();
    RepaintDiagram();
  });
  connect(scrollBarHorz_, &QScrollBar::valueChanged, this, [this](int v) {
    if (Diagram().ScrollPosition() == v) return;
    if (Diagram().ScrollBarChanged(v)) RepaintDiagram();
  });

  valuePanel_ = new QWidget(panelClient_);
  valuePanel_->setObjectName(QStringLiteral("ValuePanel"));
  auto* valueRow = new QHBoxLayout(valuePanel_);
  valueRow->setContentsMargins(0, 0, 0, 0);
  valueRow->setSpacing(0);
  // The link column: from the cursor's row in the diagram to its grid row,
  // under a blank as high as the ruler, so both start level with the rows.
  auto* linkColumn = new QVBoxLayout;
  linkColumn->setContentsMargins(0, 0, 0, 0);
  linkColumn->setSpacing(0);
  auto* arrowTop = new QWidget(valuePanel_);
  arrowTop->setObjectName(QStringLiteral("PanelArrowTop"));
  arrowTop->setFixedSize(kValueLinkWidth, kRulerHeight);
  valueLink_ = new TValueLink(*this, valuePanel_);
  valueLink_->setObjectName(QStringLiteral("PaintBoxValue"));
  valueLink_->setFixedWidth(kValueLinkWidth);
  linkColumn->addWidget(arrowTop);
  linkColumn->addWidget(valueLink_, 1);
  valueRow->addLayout(linkColumn);
  auto* valueLayout = new QVBoxLayout;
  valueLayout->setContentsMargins(0, 0, 0, 0);
  valueLayout->setSpacing(0);
  valueRow->addLayout(valueLayout, 1);
  valueHeader_ = new QLabel(valuePanel_);
  valueHeader_->setObjectName(QStringLiteral("ValueHeaderPanel"));
  valueHeader_->setFixedHeight(kRulerHeight);
  valueGrid_ = new QTableWidget(0, 1, valuePanel_);
  valueGrid_->setObjectName(QStringLiteral("ValueDrawGrid"));
  valueGrid_->horizontalHeader()->hide();
  valueGrid_->verticalHeader()->hide();
  valueGrid_->horizontalHeader()->setStretchLastSection(true);
  valueGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  valueGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  valueGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  valueGrid_->setStatusTip(QStringLiteral("View and analyse the Values on the selected trace"));
  valueGrid_->setItemDelegate(new TValueCellDelegate(valueGrid_));
  valueGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  valueGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  valueGrid_->setShowGrid(false);
  // Rows start right under the header, level with the link column's.
  valueGrid_->setFrameShape(QFrame::NoFrame);
  valueMenu_ = new QMenu(this);
  valueMenu_->setObjectName(QStringLiteral("ValueGridPopupMenu"));
  for (const char* n : {"ViewValueSetHome", "ViewValueObjectCode", "ViewValueGotoValue", "ViewValueFollowSim",
                        "ViewHideValueWin"})
    valueMenu_->addAction(Action(n));
  valueGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(valueGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ValueGridRightClick(valueGrid_->rowAt(at.y()), valueGrid_->viewport()->mapToGlobal(at));
  });
  connect(valueGrid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (modes_ & Bit(pmValuePlacing)) return;
    // Ctrl with the double click: the instruction in the board's object code.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
      valueGrid_->selectRow(row);
      ShowValueInObjectCode();
      return;
    }
    int64_t t = -1;
    if (Diagram().GetValueTimeAt(row, t) && t >= 0) {
      SetHomeCursorAt(std::string(), t);
      valueGrid_->selectRow(row);
    }
  });
  valueLayout->addWidget(valueHeader_);
  valueLayout->addWidget(valueGrid_, 1);
  valuePanel_->hide();
  client->addWidget(valuePanel_);
  outer->addWidget(panelClient_, 1);

  timingMessages_ = new QTableWidget(0, 3, central);
  timingMessages_->setObjectName(QStringLiteral("TimingMessages"));
  timingMessages_->horizontalHeader()->hide();
  timingMessages_->verticalHeader()->hide();
  timingMessages_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  timingMessages_->setSelectionBehavior(QAbstractItemView::SelectRows);
  timingMessages_->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(timingMessages_, &QTableWidget::cellClicked, this, [this](int row, int) { TimingMessagesClick(row); });
  outer->addWidget(timingMessages_);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("TimingStatusBar"));
  statusBar_->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    statusPanels_[i] = new QLabel(statusBar_);
    statusPanels_[i]->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
  }
  statusBar_->addWidget(statusPanels_[0], 1);
  statusBar_->addPermanentWidget(statusPanels_[1]);
  statusBar_->addPermanentWidget(statusPanels_[2]);
  statusPanels_[1]->setMinimumWidth(230);
  statusBar_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(statusBar_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Popup(timingMenu_, statusBar_->mapToGlobal(at)); });
  setStatusBar(statusBar_);
}

// --- Showing and initialising -------------------------------------------------------------------------

void TTimingDiagramForm::ApplySettingsAtShow() {
  TProgramOptions& o = options_;
  // Saved bounds, or the designed size beside the schematic at the main
  // window's right edge; either way fitted, frame and all, to the screen.
  // The saved place is the inner area, as every window's (SavedPlaceOf).
  if (o.TimingForm_Width > 0 && o.TimingForm_Height > 0 && (o.TimingForm_Left != -1 || o.TimingForm_Top != -1)) {
    suite::PlaceOnScreen(this, QRect(o.TimingForm_Left, o.TimingForm_Top, std::max(600, o.TimingForm_Width),
                                     std::max(146, o.TimingForm_Height)));
  } else {
    QSize inner = size();
    if (o.TimingForm_Width > 0 && o.TimingForm_Height > 0)
      inner = QSize(std::max(600, o.TimingForm_Width), std::max(146, o.TimingForm_Height));
    const QMargins frame = suite::FrameMarginsOf(this);
    const QRect mainFrame = host_->MainWindow().frameGeometry();
    suite::PlaceFrameOnScreen(this, QRect(QPoint(std::max(0, mainFrame.right() + 1), std::max(0, mainFrame.top())),
                                          inner.grownBy(frame)));
  }
  // A stored width below the minimum is raised, and written back.
  if (o.TimingForm_PSWidth != -1) {
    o.TimingForm_PSWidth = std::clamp(o.TimingForm_PSWidth, kMinSignalsWidth, 1000);
    panelSignals_->setFixedWidth(o.TimingForm_PSWidth);
  }
  TTimingDiagram& d = Diagram();
  d.PutMagnifierShown(false);
  const int containerWidth = std::max(1, width() - panelSignals_->width() - 20);
  if (o.TimingMagnifierLeft == -1 || o.TimingMagnifierLeft < 8 || o.TimingMagnifierWidth < 8) {
    d.PutMagnifierLeft(containerWidth / 3);
    d.PutMagnifierWidth(containerWidth / 4);
  } else {
    d.PutMagnifierLeft(o.TimingMagnifierLeft);
    d.PutMagnifierWidth(o.TimingMagnifierWidth);
  }
  // A stored factor is checked (0 or a non-power of two gives the default).
  if (o.TimingMagnifyStored) d.PutMagnifierFactor(o.TimingMagnifyFactor);
  d.MagnifierKeepsWidth = o.TimingMagnTrackWidth;
  canvas_->Painter().MagnifierLabelOnLeft = o.TimingMagnTextOnLeft;
  d.SetValueCursorActive(false);
  valuePanel_->setFixedWidth(std::clamp(o.TimingValueGridWidth, kMinSignalsWidth, 1000));
  UpdateOptionActions();
}

void TTimingDiagramForm::FormShow() {
  setUpdatesEnabled(false);
  ApplySettingsAtShow();
  setUpdatesEnabled(true);
  loading_ = false;
  valuePanel_->hide();
  show();
  InitTimingDiagram(0);
}

void TTimingDiagramForm::InitTimingDiagram(int kind) {
  try {
    creationFailed_ = false;
    circuitDocument_.SetRunState(0);
    EndTimeMeterPlacement();
    host_->SetCompileNeeded(true);
    BindSimulatorEvents();
    TTimingDiagram& d = Diagram();
    d.ClearEditLists();
    TSimulator& sim = Simulator();
    const int64_t start = sim.StartTime;
    if (kind == 0 || kind == 1) {
      labelSequence_->clear();
      sequencesModified_ = false;
      if (kind == 0) trackOrderModified_ = false;
      d.PutMagnifierShown(false);
      d.SetTimeMeterActive(false);
      d.HomeCursorEnabled = 0;
      d.ClearStepMode();
      if (kind == 0) d.LoadTrackOrder();
      BuildTracks();
    } else {
      sim.ClearSimulationResults();
      sim.ResetDevices(1, 0);
      sim.ApplyInitialValues(1);
      for (const TTrackInfo& info : d.Tracks) Simulator().TransitionStore().InitTracks(info.EntryIndex, kInitAfterClear);
      d.ForgetEditTarget();
    }
    ResetPointerState();
    sim.PrevStartTime = 0;
    sim.StartTime = 0;
    const int32_t w = DiagramWidth();
    if (kind == 2 && start > d.DiagramXToTime(2) && start < d.DiagramXToTime(w - 2)) {
      sim.EndTime = start;
    } else {
      sim.EndTime = kind == 2 ? d.DiagramXToTime(w / 2 - 80) : d.DiagramXToTime(60);
    }
    UpdateActions();
  } catch (...) {
    creationFailed_ = true;
    platform::RethrowWithTraceKeeping<std::runtime_error>("TTimingDiagramForm.Init_TimingDiagram");
  }
}

void TTimingDiagramForm::BuildTracks() {
  TTimingDiagram& d = Diagram();
  TSimulator& sim = Simulator();
  // The widgets let go of the old list before the network is rebuilt.
  for (TTrackWidget* w : trackPanel_->Widgets()) w->Detach();
  sim.BuildNetwork();
  d.BuildTrackList();
  sim.ResetDevices(1, 0);
  sim.ApplyInitialValues(1);
  for (const TTrackInfo& info : d.Tracks) sim.TransitionStore().InitTracks(info.EntryIndex, kInitNew);
  d.ForgetEditTarget();
  d.ResetZoom();
  trackPanel_->Rebuild();
  SyncIconButtons();
  Relayout();
}

void TTimingDiagramForm::ResetPointerState() {
  statusPanels_[2]->setText(Q(Diagram().ScaleText()));
  statusPanels_[1]->clear();
  modes_ = 0;
  SetEditMode(0);
}

void TTimingDiagramForm::BindSimulatorEvents() {
  TSimulator& sim = Simulator();
  sim.OnProgress = [this](TSimulator&, int32_t percent) {
    ShowStatusMessage("Simulating... " + std::to_string(percent) + "%");
  };
  sim.OnRunPulse = [this](TSimulator&) { canvas_->Invalidate(); };
  sim.OnEndTime = [this](TSimulator&, bool reached, int64_t& endTime, int64_t newStart) {
    Diagram().EnsureStartVisible(reached, newStart, endTime);
  };
  BindMicroStep();
  sim.OnRunEnd = [this](TSimulator&, int64_t& marker, int64_t newStart) {
    if (Diagram().ValueCursorFollows) {
      int64_t t = -1;
      if (Diagram().MoveValueCursorToTime(t, newStart) && t >= 0) Simulator().ValueCursorTime = t;
    }
    (void)marker;
  };
}

void TTimingDiagramForm::BindMicroStep() {
  // The step button of a board's window: its track becomes the step
  // reference for one instruction, and a run starts (never inside one).
  Simulator().OnMicroInstruction = [this](TSimulator&, int64_t componentID) {
    if (circuitDocument_.GetRunState() == 1) return;
    EndTimeMeterPlacement();
    Diagram().SelectFetchStep(componentID);
    trackPanel_->LayoutControls();
    Start_Simulation();
  };
}

void TTimingDiagramForm::UnbindSimulatorEvents() {
  TSimulator& sim = Simulator();
  sim.OnMicroInstruction = nullptr;
  sim.OnProgress = nullptr;
  sim.OnRunPulse = nullptr;
  sim.OnEndTime = nullptr;
  sim.OnRunEnd = nullptr;
}

void TTimingDiagramForm::AdjustLayout() {
  Relayout();
  layoutReady_ = true;
}

void TTimingDiagramForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (loading_) return;
  statusPanels_[0]->setMinimumWidth(std::max(0, width() - 346));
  LayoutWarningGrid(false);
  Relayout();
}

void TTimingDiagramForm::Relayout() {
  TTimingDiagram& d = Diagram();
  if (d.GetMagnifierShown()) d.FitMagnifierInView();
  d.ComputePanes();
  UpdateScrollBars();
  trackPanel_->setMinimumHeight(0);
  for (TTrackWidget* w : trackPanel_->Widgets()) w->Layout();
}

void TTimingDiagramForm::UpdateScrollBars() {
  TTimingDiagram& d = Diagram();
  {
    const QSignalBlocker quiet(scrollBarVert_);
    scrollBarVert_->setRange(0, d.VerticalScrollMax);
    scrollBarVert_->setValue(d.VerticalScrollPosition);
  }
  const QSignalBlocker quiet(scrollBarHorz_);
  scrollBarHorz_->setValue(d.ScrollPosition());
}

// --- Painting and status -------------------------------------------------------------------------

void TTimingDiagramForm::RepaintDiagram() {
  canvas_->Invalidate();
  ruler_->update();
  if (trackPanel_) trackPanel_->update();
  if (const std::string scale = Diagram().ScaleText(); statusPanels_[2]->text() != Q(scale))
    statusPanels_[2]->setText(Q(scale));
  statusPanels_[1]->clear();
  if (Diagram().ValueCursorEnabled) FillValueGrid();
  UpdateScrollBars();
  UpdateActions();
}

void TTimingDiagramForm::ShowStatusMessage(const std::string& text) {
  const QString t = Q(text);
  if (statusPanels_[0]->text() == t) return;
  statusPanels_[0]->setText(t);
  messageTimer_->start(std::max(500, options_.MessageWaitTime));
}

std::string TTimingDiagramForm::StatusText(int panel) const {
  return panel >= 0 && panel < 3 ? statusPanels_[panel]->text().toStdString() : std::string();
}

void TTimingDiagramForm::UpdateActions() {
  const bool running = circuitDocument_.GetRunState() == 1;
  const bool E = modes_ & Bit(pmEndMoving), H = modes_ & Bit(pmHomeMoving), V = modes_ & Bit(pmValuePlacing);
  const bool M = modes_ & (Bit(pmMeterI) | Bit(pmMeterII)), G = modes_ & (Bit(pmMagLeft) | Bit(pmMagRight));
  TTimingDiagram& d = Diagram();
  const bool quiet = !G && !E && !H && !V && !M;
  auto set = [this](const char* name, bool enabled) {
    if (QAction* a = Action(name)) a->setEnabled(enabled);
  };
  set("OptionsTimingForm", quiet);
  auto undoText = [](const std::string& text, QAction* a) {
    const auto bar = text.find('|');
    a->setText(Q(bar == std::string::npos ? text : text.substr(0, bar)));
    a->setToolTip(Q(bar == std::string::npos ? text : text.substr(bar + 1)));
  };
  // An empty list gives the generic caption: a cleared list names no edit.
  set("EditUndo", !G && CanEditInputs() && !d.IsEditUndoListEmpty());
  undoText(d.GetUndoCaption(), Action("EditUndo"));
  set("EditReDo", !G && CanEditInputs() && !d.IsEditRedoListEmpty());
  undoText(d.GetRedoCaption(), Action("EditReDo"));
  set("TimeEditEdge", CanEditInputs());
  set("TimeDeleteEdge", CanEditInputs());
  Action("TimeEditEdge")->setChecked(editMode_ == 1);
  Action("TimeDeleteEdge")->setChecked(editMode_ == 2);
  set("EditCopyImage", quiet);
  set("TimeMoveEndCursor", !running && !H && !V && !M && !G);
  Action("TimeMoveEndCursor")->setChecked(E);
  set("TimeActivateHomeCursor", !running && !E && !V && !M && !G);
  QAction* home = Action("TimeActivateHomeCursor");
  home->setChecked(d.HomeCursorEnabled);
  home->setText(d.HomeCursorEnabled ? QStringLiteral("Hide Home Cursor") : QStringLiteral("Activate Home Cursor"));
  set("TimeActivateValueCursor", !running && !E && !H && !M && !G);
  QAction* value = Action("TimeActivateValueCursor");
  value->setChecked(d.ValueCursorEnabled);
  value->setText(d.ValueCursorEnabled ? QStringLiteral("Hide Value Cursor") : QStringLiteral("Activate Value Cursor"));
  set("TimeTimeCursors", !running && !E && !H && !V && !G);
  Action("TimeTimeCursors")->setChecked(d.TimeMeterOn);
  Action("TimeTimeCursors")->setStatusTip(
      !d.TimeMeterOn ? QStringLiteral("Activate the Time Meter cursors")
      : d.IsTimeMeterIncomplete() ? QStringLiteral("Now you can place the Time Meter cursors to the desired time positions")
                                  : QStringLiteral("Hide the Time Meter cursors"));
  Action("ViewZoomAll")->setVisible(!G);
  set("ViewMagnifierToggle", !running && quiet);
  QAction* mag = Action("ViewMagnifierToggle");
  mag->setChecked(d.GetMagnifierShown());
  mag->setText(d.GetMagnifierShown() ? QStringLiteral("Hide Magnifier") : QStringLiteral("Show Magnifier"));
  d.UpdateViewActions(G);
  set("SimStartAction", !running && quiet);
  set("SimStopAction", running);
  if (trackPanel_)
    for (int i = 0; i < d.TrackCount(); ++i)
      if (TTrackControl* c = trackPanel_->Control(i)) c->ButtonWidget(tbStep)->setEnabled(!running && quiet);
  set("VectorsClearSimResult", HasSimulationResults() && quiet);
  // Sequence commands rebuild the network: never under a running loop.
  set("VectorsNew", !running && !IsDiagramBlank());
  set("VectorRoot", quiet);
  set("VectorsLoad", !running && Simulator().TransitionStore().HasInputSequences());
  set("VectorsDelete", !running && Simulator().TransitionStore().HasInputSequences());
  set("VectorsStore", !running && sequencesModified_);
  set("VectorsStoreAs", !running);
  set("CloseTimingWindow", !running);
  setWindowTitle(QString::fromLatin1(kTimingCaption));
}

// --- Simulation -------------------------------------------------------------------------------------

bool TTimingDiagramForm::HasSimulationResults() const { return Simulator().StartTime > 0; }

bool TTimingDiagramForm::IsDiagramBlank() const {
  return Simulator().TransitionStore().IsEmpty() && !HasSimulationResults();
}

void TTimingDiagramForm::Start_Simulation() {
  // The run holds the busy bracket from start to end; a run or a command
  // already under way makes this start do nothing.
  if (circuitDocument_.GetRunState() == 1) return;
  if (host_->BeginBusy()) return;
  struct TRunBracket {
    TTimingWindowHost& Host;
    ~TRunBracket() { Host.EndBusy(); }
  } bracket{*host_};
  if (!Diagram().HasTracks()) return;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  try {
    circuitDocument_.SetRunState(1);
    ShowStatusMessage("Simulating... ");
    statusPanels_[2]->setText(Q(Diagram().ScaleText()));
    statusPanels_[1]->clear();
    UpdateActions();
    SetEditMode(0);
    Diagram().ClearEditLists();
    TSimulator& sim = Simulator();
    uint8_t code = kStopNone;
    if (host_->CompileNeeded()) {
      host_->SetCompileNeeded(false);
      ClearWarningMessages();
      code = sim.StartSimulationTiming();
    }
    if (code == kStopNone) code = sim.ContinueSimulationTiming();
    circuitDocument_.SetRunState(0);
    if (code == kStopNone && sim.StopState == 1) code = 1;
    RepaintDiagram();
    host_->RepaintCanvas();
    if (code != kStopNone) host_->ReportSimulationStop(code);
    LayoutWarningGrid(true);
    statusPanels_[0]->clear();
  } catch (const std::exception& e) {
    circuitDocument_.SetRunState(0);
    host_->Services().ShowException(platform::WithTrace("TTimingDiagramForm.Start_Simulation", e.what()));
  }
  QApplication::restoreOverrideCursor();
  UpdateActions();
}

bool TTimingDiagramForm::AskStopSimulation() {
  if (circuitDocument_.GetRunState() != 1) return true;
  raise();
  host_->NotifyDialogPending();
  if (Ask(kStopQuestion, kQuestion) == platform::IDYES) Simulator().SetStopState(1);
  return false;
}

bool TTimingDiagramForm::ClearDiagramResults() {
  if (!HasSimulationResults()) return false;
  if (Ask(kResultsCleared, kQuestion) != platform::IDYES) return false;
  HideValueWindow();
  ClearWarningMessages();
  InitTimingDiagram(2);
  RepaintDiagram();
  host_->RepaintCanvas();
  return true;
}

int TTimingDiagramForm::Ask(const std::string& text, unsigned flags) {
  return host_->Services().MessageBox(text, "m-Zlk", flags);
}

// --- Warnings -----------------------------------------------------------------------------------------

void TTimingDiagramForm::AddWarningMessage(int32_t node, const std::string& text, int64_t objectID, int64_t time) {
  addingWarning_ = true;
  if (!warningsEnabled_) SetWarningsEnabled(true);
  ++warningCount_;
  warnings_.push_back({time, objectID, node});
  timingMessages_->setRowCount(warningCount_);
  const int row = warningCount_ - 1;
  timingMessages_->setItem(row, 0, new QTableWidgetItem(QString::number(warningCount_)));
  timingMessages_->setItem(row, 1, new QTableWidgetItem(Q(TTimingDiagram::TimeText(time, true))));
  timingMessages_->setItem(row, 2, new QTableWidgetItem(Q(text)));
  timingMessages_->selectRow(row);
  addingWarning_ = false;
}

void TTimingDiagramForm::SetWarningsEnabled(bool enabled) {
  warningsEnabled_ = enabled;
  if (!enabled) timingMessages_->hide();
  LayoutWarningGrid(false);
}

void TTimingDiagramForm::LayoutWarningGrid(bool show) {
  if (show && warningsEnabled_ && timingMessages_->isHidden()) timingMessages_->show();
  const int rowHeight = std::abs(timingMessages_->fontMetrics().height() * 19 / 10);
  timingMessages_->setColumnWidth(0, rowHeight);
  timingMessages_->setColumnWidth(1, 3 * rowHeight);
  timingMessages_->setColumnWidth(2, std::max(10, width() - 4 * rowHeight - 5));
  for (int r = 0; r < timingMessages_->rowCount(); ++r) timingMessages_->setRowHeight(r, rowHeight);
  const int visible = std::clamp(timingMessages_->rowCount(), 1, 3);
  timingMessages_->setFixedHeight(visible * (rowHeight + 2) + 2);
}

void TTimingDiagramForm::ClearWarningMessages() {
  if (warningsEnabled_) SetWarningsEnabled(false);
  warnings_.clear();
  timingMessages_->setRowCount(0);
  warningCount_ = 0;
}

void TTimingDiagramForm::TimingMessagesClick(int row) {
  if (!warningsEnabled_ || addingWarning_ || row < 0 || row >= static_cast<int>(warnings_.size())) return;
  const TWarning w = warnings_[static_cast<size_t>(row)];
  const QTableWidgetItem* item = timingMessages_->item(row, 2);
  SetHomeCursorAt(item ? item->text().toStdString() : std::string(), w.Time);
  host_->HighlightMessageObject(w.Node, w.ObjectID);
}

// --- Pointer modes ------------------------------------------------------------------------------------

bool TTimingDiagramForm::CanEditInputs() const {
  return circuitDocument_.GetRunState() != 1 &&
         !(modes_ & (Bit(pmEndMoving) | Bit(pmHomeMoving) | Bit(pmValuePlacing) | Bit(pmMeterI) | Bit(pmMeterII)));
}

bool TTimingDiagramForm::ConfirmEditAllowed() {
  const unsigned warn = platform::MB_OK | platform::MB_ICONWARNING;
  if (Diagram().GetMagnifierShown()) {
    Ask("You can not edit an input signal if the Magnifier is active!", warn);
    return false;
  }
  if (Diagram().ValueCursorEnabled) {
    Ask("You can not edit an input signal if the Value Window is active!", warn);
    return false;
  }
  return true;
}

void TTimingDiagramForm::SetEditMode(int mode) {
  editMode_ = editMode_ == mode ? 0 : mode;
  if (canvas_) canvas_->SetPointerOverlay({});
  edgeGrabbed_ = false;
  Diagram().EndDrag();
  if (editMode_ == 1) {
    modes_ = Bit(pmEditEdges);
  } else if (editMode_ == 2) {
    modes_ = Bit(pmDeleteEdges);
  } else {
    modes_ = 0;
    Diagram().EndCursorMoving = Diagram().HomeCursorMoving = Diagram().ValueCursorMoving = 0;
    SetPointerShape(Qt::ArrowCursor);
  }
  UpdateActions();
}

void TTimingDiagramForm::EndTimeMeterPlacement() {
  if (Diagram().IsTimeMeterIncomplete()) Diagram().SetTimeMeterActive(false);
  modes_ &= static_cast<uint16_t>(~(Bit(pmMeterI) | Bit(pmMeterII)));
}

void TTimingDiagramForm::CancelPointerMode() {
  // Esc before the value cursor was placed switches the value window off.
  if ((modes_ & Bit(pmValuePlacing)) && Simulator().ValueCursorTime < 0) {
    HideValueWindow();
  }
  // Esc before a new home cursor was placed: there is none to show.
  if (modes_ & Bit(pmHomeMoving)) {
    if (Simulator().MarkerTime < 0) Diagram().HomeCursorEnabled = 0;
    Diagram().HomeCursorMoving = 0;
  }
  EndTimeMeterPlacement();
  SetEditMode(0);
  RepaintDiagram();
}

void TTimingDiagramForm::SetHomeCursorAt(const std::string& text, int64_t time) {
  EndTimeMeterPlacement();
  Simulator().MarkerTime = time;
  Diagram().HomeCursorEnabled = 1;
  const int64_t centre = Diagram().DiagramXToTime(DiagramWidth() / 2);
  if (std::abs(time - centre) >= 3 * Diagram().VisibleDuration() / 8) Diagram().Pan(11);
  SetEditMode(0);
  RepaintDiagram();
  ShowStatusMessage(text);
}

void TTimingDiagramForm::ToggleEndCursorMove() {
  TTimingDiagram& d = Diagram();
  if (d.EndCursorMoving) {
    modes_ &= static_cast<uint16_t>(~Bit(pmEndMoving));
    d.EndCursorMoving = 0;
    SetPointerShape(Qt::ArrowCursor);
    ShowStatusMessage("");
  } else {
    EndTimeMeterPlacement();
    SetEditMode(0);
    modes_ |= Bit(pmEndMoving);
    d.EndCursorMoving = 1;
    SetPointerShape(Qt::SplitHCursor);
    ShowStatusMessage("Move the Simulation End Cursor to the desired time...");
  }
}

void TTimingDiagramForm::ToggleHomeCursor() {
  TTimingDiagram& d = Diagram();
  if (d.HomeCursorEnabled) {
    d.HomeCursorEnabled = 0;
    modes_ &= static_cast<uint16_t>(~Bit(pmHomeMoving));
    ShowStatusMessage("");
  } else {
    EndTimeMeterPlacement();
    SetEditMode(0);
    modes_ = Bit(pmHomeMoving);
    Simulator().MarkerTime = -1;
    d.HomeCursorEnabled = 1;
    d.HomeCursorMoving = 1;
  }
}

void TTimingDiagramForm::ToggleTimeMeter() {
  TTimingDiagram& d = Diagram();
  if (d.TimeMeterOn) {
    d.SetTimeMeterActive(false);
    EndTimeMeterPlacement();
    ShowStatusMessage("");
  } else {
    SetEditMode(0);
    modes_ = Bit(pmMeterI);
    d.SetTimeMeterActive(true);
  }
}

void TTimingDiagramForm::ToggleMagnifier() {
  Diagram().ToggleMagnifier();
  EndTimeMeterPlacement();
  SetEditMode(0);
  modes_ = 0;
  Relayout();
}

void TTimingDiagramForm::SetPointerShape(Qt::CursorShape shape) {
  if (canvas_) canvas_->setCursor(shape);
}

bool TTimingDiagramForm::CanvasPress(QMouseEvent* event) {
  // While a run holds the circuit the pointer does nothing here.
  if (circuitDocument_.GetRunState() != 0) return true;
  if (!Diagram().HasTracks() || event->button() != Qt::LeftButton) return false;
  TTimingDiagram& d = Diagram();
  TSimulator& sim = Simulator();
  const int x = static_cast<int>(event->position().x()), y = static_cast<int>(event->position().y());
  int64_t t = d.DiagramXToTime(x);
  pointerTime_ = t;
  auto editableUnder = [&](int& track, int32_t& rowK) {
    uint8_t kind = 0;
    int32_t rowY = 0;
    if (!d.FindInputRow(y, kind, rowY, rowK, track)) return false;
    const TTrackInfo* info = d.Track(track);
    return info && EditableRow(kind, rowK, info->Expanded);
  };
  auto editTime = [&](int64_t& time) { return !d.ClampMarkerTime(mkEnd, time); };
  if (modes_ & Bit(pmEditEdges)) {
    int track = -1;
    int32_t rowK = 0;
    int64_t time = t;
    if (CanEditInputs() && !d.GetMagnifierShown() && !d.ValueCursorEnabled && editTime(time) &&
        editableUnder(track, rowK) && editMode_ == 1) {
      const TTrackInfo* info = d.Track(track);
      d.EditComponent = info->EntryIndex;
      d.EditTrack = TTimingDiagram::RowTrackIndex(info->Kind, rowK);
      uint8_t changed = 0, dragging = edgeGrabbed_ ? 1 : 0;
      const bool done = d.ChangeInputTransition(changed, dragging, t);
      edgeGrabbed_ = dragging != 0;
      if (done) {
        sequencesModified_ = true;
        modes_ &= static_cast<uint16_t>(~Bit(pmEditOver));
      }
      ShowStatusMessage(edgeGrabbed_ ? "Please click to reposition the edge" : "");
      RepaintDiagram();
    }
    return true;
  }
  if (modes_ & Bit(pmDeleteEdges)) {
    int track = -1;
    int32_t rowK = 0;
    int64_t time = t;
    if (!d.GetMagnifierShown() && editTime(time) && editableUnder(track, rowK) && editMode_ == 2) {
      const TTrackInfo* info = d.Track(track);
      d.EditComponent = info->EntryIndex;
      d.EditTrack = TTimingDiagram::RowTrackIndex(info->Kind, rowK);
      if (d.DeleteEdgeAt(t)) {
        sequencesModified_ = true;
        RepaintDiagram();
      }
    }
    return true;
  }
  if (modes_ & Bit(pmHomeMoving)) {
    sim.MarkerTime = t;
    modes_ &= static_cast<uint16_t>(~Bit(pmHomeMoving));
    d.HomeCursorMoving = 0;
    SetPointerShape(Qt::PointingHandCursor);
    RepaintDiagram();
    return true;
  }
  if (modes_ & Bit(pmValuePlacing)) {
    if (d.PlaceValueCursor(x, y, t)) {
      sim.ValueCursorTime = t;
      modes_ &= static_cast<uint16_t>(~Bit(pmValuePlacing));
      d.ValueCursorMoving = 0;
      SetPointerShape(Qt::PointingHandCursor);
      RepaintDiagram();
    }
    return true;
  }
  if (modes_ & Bit(pmMeterI)) {
    int64_t time = t;
    if (d.ClampMarkerTime(mkCursorI, time)) {
      ShowStatusMessage("Cursor [I] must be placed on the left of cursor [II]...");
    } else {
      sim.CursorITime = t;
      modes_ &= static_cast<uint16_t>(~Bit(pmMeterI));
      if (sim.CursorIITime < 0) modes_ |= Bit(pmMeterII);
      RepaintDiagram();
    }
    return true;
  }
  if (modes_ & Bit(pmMeterII)) {
    int64_t time = t;
    if (d.ClampMarkerTime(mkCursorII, time)) {
      ShowStatusMessage("Cursor [II] must be placed on the right of cursor [I]...");
    } else {
      sim.CursorIITime = t;
      modes_ &= static_cast<uint16_t>(~Bit(pmMeterII));
      RepaintDiagram();
    }
    return true;
  }
  if (modes_ & Bit(pmEndMoving)) {
    int64_t time = t;
    if (!d.ClampMarkerTime(mkEnd, time)) {
      sim.EndTime = t;
      modes_ &= static_cast<uint16_t>(~Bit(pmEndMoving));
      d.EndCursorMoving = 0;
      SetPointerShape(Qt::PointingHandCursor);
      ShowStatusMessage("");
      RepaintDiagram();
    }
    return true;
  }
  // Nothing in force: a marker under the pointer is dragged by the paint
  // box; a click on an editable input starts editing its edges.
  if (d.HitTestMarker(x) != mkNone) return false;
  int track = -1;
  int32_t rowK = 0;
  int64_t time = t;
  if (CanEditInputs() && !d.GetMagnifierShown() && !d.ValueCursorEnabled && editableUnder(track, rowK) &&
      editTime(time)) {
    SetEditMode(1);
    return true;
  }
  return false;
}

bool TTimingDiagramForm::CanvasMove(QMouseEvent* event) {
  if (circuitDocument_.GetRunState() != 0) return false;
  TTimingDiagram& d = Diagram();
  const int x = static_cast<int>(event->position().x()), y = static_cast<int>(event->position().y());
  const int64_t t = d.DiagramXToTime(x);
  statusPanels_[1]->setText(Q(TTimingDiagram::TimeText(t, false) + "  [t] "));
  UpdatePointerOverlay(x, y, t);
  return false;
}

void TTimingDiagramForm::UpdatePointerOverlay(int x, int y, int64_t t) {
  TTimingDiagram& d = Diagram();
  const int h = canvas_->height();
  const TTimingColours& colours = canvas_->Painter().Colours;
  std::function<void(QImage&)> overlay;
  auto glyph = [&](uint8_t kind) {
    overlay = [kind, x, h, colour = colours.Marker(kind)](QImage& image) {
      TDiagramOverlay::XorMarkerGlyph(image, kind, x, h, colour);
    };
  };
  // A cursor being placed follows the pointer.
  if (modes_ & Bit(pmEndMoving)) {
    glyph(mkEnd);
  } else if (modes_ & Bit(pmHomeMoving)) {
    glyph(mkHome);
  } else if (modes_ & Bit(pmValuePlacing)) {
    glyph(mkValue);
  } else if (modes_ & Bit(pmMeterI)) {
    glyph(mkCursorI);
  } else if (modes_ & Bit(pmMeterII)) {
    glyph(mkCursorII);
    if (Simulator().CursorITime >= 0) {
      // The measurement stretches from cursor I to the pointer.
      const int x1 = static_cast<int>(d.TimeToDiagramX(Simulator().CursorITime));
      overlay = [x, x1, h, colour = colours.Marker(mkCursorII), meter = colours.Marker(mkCursorI)](QImage& image) {
        TDiagramOverlay::XorMarkerGlyph(image, mkCursorII, x, h, colour);
        TDiagramOverlay::XorTimeMeter(image, x1, x, h - 9, meter);
      };
    }
  }
  if (modes_ & (Bit(pmEditEdges) | Bit(pmDeleteEdges))) {
    modes_ &= static_cast<uint16_t>(~(Bit(pmEditOver) | Bit(pmDeleteOver) | Bit(pmEdgeGrabbed)));
    uint8_t kind = 0;
    int32_t rowY = 0, rowK = 0;
    int track = -1;
    int64_t time = t;
    bool editable = false;
    if (d.ClampMarkerTime(mkEnd, time)) {
      SetPointerShape(Qt::ForbiddenCursor);
      ShowStatusMessage("You can't edit the input signal transitions preceding the Simulation Start Cursor");
    } else if (!d.FindInputRow(y, kind, rowY, rowK, track)) {
      SetPointerShape(Qt::ArrowCursor);
      ShowStatusMessage("Please point to an editable Input signal...");
    } else if (kind == kKindClock) {
      SetPointerShape(Qt::ForbiddenCursor);
      ShowStatusMessage("Clock Input: you can't edit its waveform, because it is automatically generated");
    } else if (kind >= kKindDip4 && kind <= kKindDip8Bus && !(d.Track(track) && d.Track(track)->Expanded)) {
      SetPointerShape(Qt::ForbiddenCursor);
      ShowStatusMessage("Input Dip-Switches: please expand the track to edit the signals...");
    } else if (kind >= kKindDip4 && kind <= kKindDip8Bus && rowK == 0) {
      SetPointerShape(Qt::ForbiddenCursor);
      ShowStatusMessage("Input Dip-Switches: you must edit the signals on the sub-tracks below...");
    } else if (editMode_ == 1) {
      editable = true;
      SetPointerShape(edgeGrabbed_ ? Qt::SizeHorCursor : Qt::CrossCursor);
      ShowStatusMessage(edgeGrabbed_ ? "Please click to reposition the edge"
                                     : "Please click on the input signal to add new edges or to move an existing one");
    } else {
      editable = true;
      SetPointerShape(Qt::CrossCursor);
      ShowStatusMessage("Please click on the input signal to delete the transitions, as highlighted");
    }
    TEditPreview preview;
    if (editable) {
      // The row under the pointer becomes the edit target; the preview
      // shows what a click there would do.
      const TTrackInfo* info = d.Track(track);
      d.EditComponent = info->EntryIndex;
      d.EditTrack = TTimingDiagram::RowTrackIndex(info->Kind, rowK);
      d.EditRowY = rowY;
      const int previewKind = editMode_ == 2 ? 3 : edgeGrabbed_ ? 2 : 1;
      if (d.EditPreviewAt(previewKind, t, DiagramWidth(), preview)) {
        modes_ |= Bit(editMode_ == 2 ? pmDeleteOver : edgeGrabbed_ ? pmEdgeGrabbed : pmEditOver);
        overlay = [preview, h, colour = colours.EditPreview](QImage& image) {
          TDiagramOverlay::XorEditPreview(image, preview, h, colour);
        };
      }
    }
  }
  canvas_->SetPointerOverlay(std::move(overlay));
}

bool TTimingDiagramForm::eventFilter(QObject* watched, QEvent* event) {
  // The window sees the track keys before its controls do (a focused tool
  // button, grid or scroll bar would take the arrows for itself).
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !closed_) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() == this && TrackKey(static_cast<QKeyEvent*>(event))) return true;
  }
  if (watched == trackPanel_ && event->type() == QEvent::Resize)
    labelSequence_->resize(trackPanel_->width(), kRulerHeight);
  if (watched == trackPanel_ && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton && circuitDocument_.GetRunState() != 1) {
      SetCurrentTrackAt(static_cast<int>(mouse->position().y()) - kRulerHeight);
      if (CurrentTrack() >= 0) Popup(trackMenu_, mouse->globalPosition().toPoint());
      return true;
    }
  }
  if (watched == canvas_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        // The pointer's overlay comes back with what the click changed.
        auto* mouse = static_cast<QMouseEvent*>(event);
        canvas_->SetPointerOverlay({});
        const bool taken = CanvasPress(mouse);
        if (circuitDocument_.GetRunState() == 0) {
          const QPoint p = mouse->position().toPoint();
          UpdatePointerOverlay(p.x(), p.y(), Diagram().DiagramXToTime(p.x()));
        }
        return taken;
      }
      case QEvent::Leave:
        canvas_->SetPointerOverlay({});
        break;
      case QEvent::MouseMove:
        return CanvasMove(static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease: {
        if (circuitDocument_.GetRunState() != 0) return true;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
          CancelPointerMode();
          // Inside the magnifier (edges included): its menu.
          const int x = static_cast<int>(mouse->position().x());
          TTimingDiagram& d = Diagram();
          if (d.GetMagnifierShown() && x >= d.GetMagnifierLeft() && x <= d.GetMagnifierRight()) {
            UpdateActions();
            Popup(magnifierMenu_, mouse->globalPosition().toPoint());
          }
          return true;
        }
        QTimer::singleShot(0, this, [this] { UpdateActions(); });
        return false;
      }
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- Value window -------------------------------------------------------------------------------------

bool TTimingDiagramForm::ValueWindowShown() const { return Diagram().ValueCursorEnabled != 0; }

void TTimingDiagramForm::ShowValueWindow() {
  if (ValueWindowShown()) {
    HideValueWindow();
    return;
  }
  EndTimeMeterPlacement();
  SetEditMode(0);
  modes_ = Bit(pmValuePlacing);
  Simulator().ValueCursorTime = -1;
  Diagram().SetValueCursorActive(true);
  Diagram().ValueCursorMoving = 1;
  valuePanel_->show();
  Relayout();
  FillValueGrid();
}

void TTimingDiagramForm::HideValueWindow() {
  if (!ValueWindowShown()) return;
  valuePanel_->hide();
  Diagram().SetValueCursorActive(false);
  Simulator().ValueCursorTime = -1;
  modes_ &= static_cast<uint16_t>(~Bit(pmValuePlacing));
  ShowStatusMessage("");
  Relayout();
  RepaintDiagram();
}

int TTimingDiagramForm::ValueRowHeight() const {
  // The link column draws rows 16 + line width apart: at least that.
  return std::max(17, valueGrid_->fontMetrics().height() + 4);
}

void TTimingDiagramForm::PaintValueLink(QPainter& painter) {
  TTimingDiagram& d = Diagram();
  if (!d.ValueCursorEnabled) return;
  canvas_->Painter().PaintValueLink(painter, ValueRowHeight() - 16, valueGrid_->rowCount());
}

void TTimingDiagramForm::FillValueGrid() {
  TTimingDiagram& d = Diagram();
  const int rowHeight = ValueRowHeight();
  d.VisibleGridRows = std::max(2, valueGrid_->viewport()->height() / std::max(1, rowHeight));
  valueHeader_->setText(Q(d.ValuePanelCaption()));
  valueGrid_->setRowCount(d.VisibleGridRows);
  int needed = 0;
  for (int r = 0; r < d.VisibleGridRows; ++r) {
    TValueCellTexts texts;
    QString line;
    const bool filled = d.ValueCellTexts(r, texts);
    if (filled) {
      for (const std::string* s : {&texts.T1, &texts.T2, &texts.T3, &texts.T4})
        if (!s->empty()) line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + Q(*s);
    }
    auto* item = valueGrid_->item(r, 0);
    if (!item) valueGrid_->setItem(r, 0, item = new QTableWidgetItem);
    item->setText(line);
    // The delegate draws the four texts in their columns.
    item->setData(kCellTexts, filled ? QStringList{Q(texts.T1), Q(texts.T2), Q(texts.T3), Q(texts.T4)} : QStringList());
    item->setData(kCellColumns, QList<QVariant>{texts.X2, texts.X3, texts.X4});
    item->setData(kCellCursor, filled && r == d.CursorGridRow && d.IsValueCursorOnRow());
    valueGrid_->setRowHeight(r, rowHeight);
    if (filled) needed = std::max(needed, TValueCellDelegate::TextsWidth(valueGrid_->fontMetrics(), texts));
  }
  if (d.IsValueCursorOnRow()) valueGrid_->selectRow(d.CursorGridRow);
  // A row's value and time both show: the panel grows to hold them.
  const int width = kValueLinkWidth + needed + 2 * valueGrid_->frameWidth() + 4;
  if (valuePanel_->isVisibleTo(this) && valuePanel_->width() < width) {
    const int grown = std::min(width, 1000) - valuePanel_->width();
    valuePanel_->setFixedWidth(std::min(width, 1000));
    // The room comes from the diagram: the value cursor must not end up under the panel.
    KeepTimeInView(d, Simulator().ValueCursorTime, canvas_->width() - grown, canvas_->width());
  }
  valueLink_->update();
}

// --- Sequences --------------------------------------------------------------------------------------------

void TTimingDiagramForm::ShowSequenceName() {
  const std::string& name = Simulator().TransitionStore().SequenceName();
  labelSequence_->setText(name.empty() ? QString() : Q(" Seq: \"" + name + "\""));
}

void TTimingDiagramForm::MarkModified() { host_->MarkCircuitModified(); }

bool TTimingDiagramForm::StoreCurrentSequences() {
  TTransitions& store = Simulator().TransitionStore();
  if (store.SequenceName().empty()) return false;
  if (!store.StoreInputSequences()) return false;
  MarkModified();
  ShowSequenceName();
  sequencesModified_ = false;
  UpdateActions();
  return true;
}

bool TTimingDiagramForm::AskClearResults(const std::string& text) {
  raise();
  host_->NotifyDialogPending();
  if (!HasSimulationResults()) return true;
  return Ask(text, kQuestion) == platform::IDYES;
}

bool TTimingDiagramForm::AskSaveSequences(const std::string& text) {
  if (!sequencesModified_) return true;
  raise();
  host_->NotifyDialogPending();
  switch (Ask(text, kQuestion)) {
    case platform::IDNO: return true;
    case platform::IDYES:
      if (!StoreCurrentSequences()) ExecuteInputSequenceDialog(2);
      return !sequencesModified_;
    default: return false;
  }
}

bool TTimingDiagramForm::ExecutePropertiesDialog(int track) {
  const TTrackInfo* info = Diagram().Track(track);
  TItemManager* group = info ? Simulator().TransitionStore().Group(info->EntryIndex) : nullptr;
  TObservedSignal* entry = group ? group->ObservedEntry() : nullptr;
  if (!entry || !entry->Component) return false;
  try {
    const std::unique_ptr<TTrackPropertiesDialog> properties = host_->NewPropertiesDialog(this);
    TTrackPropertiesDialog& dialog = *properties;
    if (TTrackControl* widget = trackPanel_ ? trackPanel_->Control(track) : nullptr)
      dialog.Dialog().move(widget->mapToGlobal(QPoint(widget->width(), 0)));
    const bool readOnly = HasSimulationResults();
    const std::string& label = info->Caption;
    const uint8_t kind = info->Kind;
    const uint64_t traced = info->ObservedMask;
    switch (kind) {
      case kKindClock: dialog.SetupClock(label, entry->ClockRateIndex, readOnly, entry->InitialValue); break;
      case kKindSwitch: dialog.SetupSwitchInput(label, entry->InitialValue, readOnly); break;
      case kKindPushButton: dialog.SetupPushButton(label, entry->InitialValue, readOnly); break;
      case kKindDip4:
      case kKindDip4Bus:
      case kKindDip8:
      case kKindDip8Bus: dialog.SetupDipSwitch(label, kind, readOnly, entry->InitialValue); break;
      case kKindFSM: {
        const TSignalList* list = group->TrackCount() > 0 ? group->Track(0) : nullptr;
        const gant::TStateMachineInterpreter* machine = list ? list->GetStateMachine() : nullptr;
        std::vector<std::string> inputs, outputs;
        int inputCount = 0, outputCount = 0;
        if (machine) {
          inputCount = std::clamp(machine->InputCount, 0, 8);
          outputCount = std::clamp(machine->OutputCount, 0, 8);
          inputs.assign(machine->InputNames.begin(), machine->InputNames.begin() + inputCount);
          outputs.assign(machine->OutputNames.begin(), machine->OutputNames.begin() + outputCount);
        }
        dialog.SetupFSM(label, inputs, outputs, inputCount, outputCount, readOnly, traced);
        break;
      }
      case kKindMicro: dialog.SetupVEX8Board(label, readOnly, traced); break;
      default: return false;
    }
    if (dialog.Dialog().exec() != QDialog::Accepted || readOnly) return false;
    bool changed = false, inputChanged = false;
    int32_t value = 0, period = 0;
    uint64_t mask = 0;
    switch (kind) {
      case kKindClock:
        if (dialog.ClockChanged(period, value, entry->ClockRateIndex, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeClockParams(period, value, track);
        break;
      case kKindSwitch:
        if (dialog.InitialValueChanged(value, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeInitialBinaryValue(value, track);
        break;
      case kKindPushButton:
        if (dialog.PressedValueChanged(value, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeInitialBinaryValue(value, track);
        break;
      case kKindDip4:
      case kKindDip4Bus:
        if (dialog.InitialValueChanged(value, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeInitialArray4Value(value, track);
        break;
      case kKindDip8:
      case kKindDip8Bus:
        if (dialog.InitialValueChanged(value, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeInitialArray8Value(value, track);
        break;
      case kKindFSM:
        if (dialog.GetFSMTracedSignals(mask, traced)) changed = Diagram().ChangeInitMSFObservedTracks(track, mask);
        break;
      case kKindMicro:
        if (dialog.GetVEX8TracedSignals(mask, traced)) changed = Diagram().ChangeInitMicroObservedTracks(track, mask);
        break;
      default: break;
    }
    if (changed) {
      if (inputChanged)
        sequencesModified_ = true;
      else
        trackOrderModified_ = true;
    }
    return changed;
  } catch (const std::exception& e) {
    host_->Services().ShowException(std::string("TTimingDiagramForm.ExecutePropertiesDialog\r\n") + e.what());
    return false;
  }
}

void TTimingDiagramForm::ExecuteInputSequenceDialog(int mode) {
  if (circuitDocument_.GetRunState() == 1) return;
  if (mode == 0) {
    if (!AskClearResults(kResultsCleared)) return;
    if (!AskSaveSequences(
            "Current input sequences modified!\r\r     Would you save them, before you load other sequences?"))
      return;
  }
  if (mode == 3) {
    // Deleting the loaded sequence clears the diagram: the questions of New come first.
    // (asked below, once the name is known)
  }
  TTransitions& store = Simulator().TransitionStore();
  std::string name;
  {
    TInputVectorDlg dialog(store, [this](const std::string& text, unsigned flags) { return Ask(text, flags); }, this);
    dialog.setObjectName(QStringLiteral("InputVectorDlg"));
    dialog.move(vectorButton_->mapToGlobal(QPoint(vectorButton_->width(), 0)));
    dialog.Setup(mode, std::string());
    if (dialog.exec() != QDialog::Accepted) return;
    name = dialog.SequenceName();
  }
  switch (mode) {
    case 0:
      LoadInputSequence(name);
      RepaintDiagram();
      break;
    case 2:
      store.SetSequenceName(name);
      StoreCurrentSequences();
      ShowSequenceName();
      UpdateActions();
      break;
    default: {
      const bool current = QString::fromStdString(name).compare(Q(store.SequenceName()), Qt::CaseInsensitive) == 0;
      if (current) {
        if (!AskClearResults(kResultsCleared)) return;
        if (!AskSaveSequences(
                "Current input sequences modified!\r\r     Would you save them, before you clear the diagram?"))
          return;
      }
      store.DeleteInputSequences(name);
      MarkModified();
      if (current) ClearDiagram();
      else UpdateActions();
      break;
    }
  }
}

void TTimingDiagramForm::ClearDiagram() {
  HideValueWindow();
  InitTimingDiagram(1);
  Diagram().ScrollCountTrackList();
  ClearWarningMessages();
  RepaintDiagram();
  host_->RepaintCanvas();
}

void TTimingDiagramForm::LoadInputSequence(const std::string& name) {
  HideValueWindow();
  InitTimingDiagram(1);
  Diagram().ScrollCountTrackList();
  ClearWarningMessages();
  TTransitions& store = Simulator().TransitionStore();
  int64_t last = 0;
  bool failed = false;
  try {
    last = store.LoadInputSequences(name);
    for (const TTrackInfo& info : Diagram().Tracks) store.InitTracks(info.EntryIndex, kInitRefresh);
  } catch (const std::exception& e) {
    failed = true;
    host_->Services().ShowException("Error On Loading Input Test Sequence!\r\n \r\nTTimingDiagramForm.LoadInputSequence\r\n" +
                               std::string(e.what()));
    last = store.LastTime();
  }
  // A partial load differs from every stored sequence.
  sequencesModified_ = failed;
  Simulator().ApplyInitialValues(0);
  Diagram().ViewAll(last);
  Simulator().EndTime = Diagram().DiagramXToTime(Diagram().TimeToDiagramX(last) + 15);
  ShowSequenceName();
  UpdateActions();
  host_->RepaintCanvas();
}

void TTimingDiagramForm::EditUndoRedo(bool undo) {
  TTimingDiagram& d = Diagram();
  if (undo ? d.IsEditUndoListEmpty() : d.IsEditRedoListEmpty()) return;
  sequencesModified_ = true;
  if (undo) d.Undo();
  else d.Redo();
}

void TTimingDiagramForm::CopyImage() {
  setUpdatesEnabled(false);
  struct TUnlock {
    QWidget* W;
    ~TUnlock() { W->setUpdatesEnabled(true); }
  } unlock{this};
  const QPixmap picture = panelClient_->grab();
  QApplication::clipboard()->setImage(picture.toImage());
}

// --- Track menus -------------------------------------------------------------------------------------

int TTimingDiagramForm::CurrentTrack() const {
  // New and Load rebuild the widgets: the component names the track.
  const TTimingDiagram& d = Diagram();
  for (int i = 0; i < d.TrackCount(); ++i)
    if (d.Track(i)->ComponentID == currentTrackID_) return i;
  return -1;
}

void TTimingDiagramForm::SetCurrentTrackAt(int y) {
  // Y in the paint box's coordinates; the track panel's start a ruler
  // height higher.
  SetCurrentTrack(Diagram().TrackAt(y));
}

void TTimingDiagramForm::SetCurrentTrack(int track) {
  const TTrackInfo* info = Diagram().Track(track);
  currentTrackID_ = info ? info->ComponentID : -1;
  PrepareNameMenu();
  PrepareStepMenu();
}

namespace {

bool IsDip(uint8_t kind) { return kind >= kKindDip4 && kind <= kKindDip8Bus; }

// Kinds whose sub-tracks can be shown.
bool IsExpandable(uint8_t kind) {
  return IsDip(kind) || (kind >= kKindLed4 && kind <= kKindHex2Bus) || kind == kKindFSM || kind == kKindMicro ||
         kind == kKindLegacyHex;
}

// Kinds drawn as values, without up or down edges of their own.
bool IsMultiBit(uint8_t kind) { return kind == kKindFSM || kind == kKindMicro || kind == kKindLegacyHex; }

const char* const kBoardWindowActions[] = {"SignalVEX8ShowRegisters", "SignalVEX8ShowMemory", "SignalVEX8ShowPorts",
                                           "SignalVEX8ShowObjectCode", "SignalVEX8ShowSymTable", "SignalVEX8SourceCode"};

}  // namespace

void TTimingDiagramForm::PrepareNameMenu() {
  const int track = CurrentTrack();
  const TTrackInfo* info = Diagram().Track(track);
  for (const char* n : {"SignalEditObserved", "SignalViewObserved", "SignalEditClock", "SignalViewClock",
                        "SignalEditInitValue", "SignalViewInitValue", "SignalExpandSubTracks", "SignalCollapseSubTracks"})
    Action(n)->setVisible(false);
  Action("SignalVertZoomTrack")->setEnabled(false);
  Action("SignalVertDeZoomTrack")->setEnabled(false);
  for (const char* n : kBoardWindowActions) Action(n)->setVisible(false);
  if (!info) return;
  const bool results = HasSimulationResults();
  const uint8_t kind = info->Kind;
  auto show = [this](const char* name) {
    Action(name)->setVisible(true);
    Action(name)->setEnabled(true);
  };
  auto expandOrCollapse = [&] { show(info->Expanded ? "SignalCollapseSubTracks" : "SignalExpandSubTracks"); };
  if (kind == kKindClock) {
    show(results ? "SignalViewClock" : "SignalEditClock");
  } else if (kind == kKindSwitch || kind == kKindPushButton) {
    show(results ? "SignalViewInitValue" : "SignalEditInitValue");
  } else if (IsDip(kind)) {
    expandOrCollapse();
    show(results ? "SignalViewInitValue" : "SignalEditInitValue");
  } else if (kind == kKindFSM || kind == kKindMicro) {
    if (kind == kKindMicro)
      for (const char* n : kBoardWindowActions) show(n);
    expandOrCollapse();
    show(results ? "SignalViewObserved" : "SignalEditObserved");
  }
  const int count = Diagram().TrackCount();
  Action("SignalMoveSignalUp")->setEnabled(track > 0);
  Action("SignalMoveSignalTop")->setEnabled(track > 0);
  Action("SignalMoveSignalDown")->setEnabled(track < count - 1);
  Action("SignalMoveSignalBottom")->setEnabled(track < count - 1);
  Action("SignalVertZoomTrack")->setEnabled(info->Zoom < 16);
  Action("SignalVertDeZoomTrack")->setEnabled(info->Zoom > 1);
}

void TTimingDiagramForm::PrepareStepMenu() {
  const int track = CurrentTrack();
  const TTrackInfo* info = Diagram().Track(track);
  const std::pair<const char*, uint8_t> steps[] = {{"OneStepUntilPositive", skRise}, {"OneStepUntilNegative", skFall},
                                                   {"OneStepUntilNext", skAnyEdge}, {"OneStepUntilChange", skDataChange},
                                                   {"OneStepUntilFetch", skFetch}};
  const bool running = circuitDocument_.GetRunState() == 1;
  for (const auto& [name, kind] : steps) {
    bool visible = false, enabled = false;
    Diagram().StepActionState(track, kind, visible, enabled);
    Action(name)->setVisible(visible);
    Action(name)->setEnabled(enabled && !running);
  }
  int reference = -1;
  Action("OneStepExit")->setEnabled(info && Diagram().GetStepTrack(reference) && reference == track);
  // The board's window entries of this menu share their actions with the
  // name menu: shown for a board only.
  const bool board = info && info->Kind == kKindMicro;
  for (const char* n : kBoardWindowActions) {
    Action(n)->setVisible(board);
    Action(n)->setEnabled(board);
  }
}

void TTimingDiagramForm::PrepareIconMenu() {
  TTimingDiagram& d = Diagram();
  const int track = CurrentTrack();
  const TTrackInfo* info = d.Track(track);
  if (!info) return;
  const bool multi = IsMultiBit(info->Kind);
  Action("SignalUpTimeEdge")->setVisible(!multi);
  Action("SignalDownTimeEdge")->setVisible(!multi);
  for (const char* n : {"SignalNoTimeEdge", "SignalUpTimeEdge", "SignalDownTimeEdge", "SignalBothTimeEdges"})
    Action(n)->setEnabled(true);
  if (d.ReferenceTrack == track) {
    const char* const byMode[] = {"SignalNoTimeEdge", "SignalUpTimeEdge", "SignalDownTimeEdge", "SignalBothTimeEdges"};
    if (d.ReferenceMode <= 3) Action(byMode[d.ReferenceMode])->setEnabled(false);
  } else if (d.ReferenceMode == 0) {
    Action("SignalNoTimeEdge")->setEnabled(false);
  }
}

void TTimingDiagramForm::Popup(QMenu* menu, QPoint global) {
  lastMenuPoint_ = global;
  if (OpenMenu) {
    OpenMenu(menu, global);
    return;
  }
  menu->popup(global);
}

bool TTimingDiagramForm::TrackButtonClicked(int track, TTrackButton button) {
  TTrackControl* control = trackPanel_->Control(track);
  const TTrackInfo* info = Diagram().Track(track);
  if (!control || !info) return true;
  QWidget* source = control->ButtonWidget(button);
  // Menus open at (5, height - 4) of their button.
  const QPoint menuAt = source->mapToGlobal(QPoint(5, source->height() - 4));
  switch (button) {
    case tbName:
      SetCurrentTrack(track);
      Popup(trackMenu_, menuAt);
      break;
    case tbIcon: {
      SetCurrentTrack(track);
      TTimingDiagram& d = Diagram();
      if (d.ReferenceTrack != track && d.ReferenceMode != 0) {
        // The lines move to this track as they are.
        RunGuarded([this, mode = d.ReferenceMode] { SetEdgeLines(mode); });
      } else {
        PrepareIconMenu();
        Popup(iconMenu_, menuAt);
      }
      break;
    }
    case tbExpand:
      SetCurrentTrack(track);
      RunGuarded([this, expanded = info->Expanded] { ExpandTrack(expanded ? 1 : 0); });
      break;
    case tbTaller:
    case tbShorter:
      SetCurrentTrack(track);
      RunGuarded([this, reduce = button == tbShorter] { ScaleTrackVertically(reduce); });
      break;
    case tbGrid:
      SetCurrentTrack(track);
      RunGuarded([this] { ToggleTrackGrid(); });
      break;
    case tbStep:
      OnTrackStepClick(track);
      break;
  }
  SyncIconButtons();
  trackPanel_->LayoutControls();
  return true;
}

void TTimingDiagramForm::ExpandTrack(int how) {
  const int track = CurrentTrack();
  const TTrackInfo* info = Diagram().Track(track);
  if (!info || !IsExpandable(info->Kind)) return;
  const bool expand = how == 0 ? true : how == 1 ? false : !info->Expanded;
  Diagram().SetTrackExpanded(track, expand);
  Diagram().SaveTrackOrder();
  Diagram().ScrollCountTrackList();
  trackOrderModified_ = true;
}

void TTimingDiagramForm::ScaleTrackVertically(bool reduce) {
  const int track = CurrentTrack();
  const TTrackInfo* info = Diagram().Track(track);
  if (!info) return;
  if (reduce ? info->Zoom <= 1 : info->Zoom >= 16) return;
  if (reduce) Diagram().ShrinkTrack(track);
  else Diagram().GrowTrack(track);
  Diagram().SaveTrackOrder();
  Diagram().ScrollCountTrackList();
  trackOrderModified_ = true;
}

void TTimingDiagramForm::ToggleTrackGrid() {
  const int track = CurrentTrack();
  if (!Diagram().Track(track)) return;
  Diagram().ToggleTrackGrid(track);
  Diagram().SaveTrackOrder();
  trackOrderModified_ = true;
}

void TTimingDiagramForm::SetEdgeLines(int mode) {
  TTimingDiagram& d = Diagram();
  const int track = CurrentTrack();
  const TTrackInfo* info = d.Track(track);
  if (!info) return;
  const uint8_t before = d.ReferenceMode;
  d.ReferenceTrack = track;
  // A value track has no up or down edges of its own: all of them.
  if (IsMultiBit(info->Kind) && (before == 1 || before == 2))
    d.ReferenceMode = 3;
  else
    d.ReferenceMode = static_cast<uint8_t>(std::clamp(mode, 0, 3));
  SyncIconButtons();
}

void TTimingDiagramForm::SyncIconButtons() {
  // The icon of the track with the lines looks pressed, no other.
  const TTimingDiagram& d = Diagram();
  for (int i = 0; i < d.TrackCount(); ++i)
    if (TTrackControl* c = trackPanel_->Control(i)) c->SetTimeReferenceDown(i == d.ReferenceTrack && d.ReferenceMode != 0);
}

void TTimingDiagramForm::ShowMicroWindow(int index) {
  const TTrackInfo* info = Diagram().Track(CurrentTrack());
  if (!info || info->Kind != kKindMicro) return;
  TItemManager* group = Simulator().TransitionStore().Group(info->EntryIndex);
  TObservedSignal* entry = group ? group->ObservedEntry() : nullptr;
  if (entry && entry->Component) host_->ShowBoardWindow(index, entry->Component);
}

void TTimingDiagramForm::OnTrackStepClick(int track) {
  if (circuitDocument_.GetRunState() == 1) return;
  TTimingDiagram& d = Diagram();
  SetCurrentTrack(track);
  int reference = -1;
  if (!d.GetStepTrack(reference) || reference != track) {
    // Not the reference: the track's step menu, at 5/8 of the button.
    if (TTrackControl* control = trackPanel_->Control(track)) {
      QWidget* button = control->ButtonWidget(tbStep);
      Popup(stepMenu_, button->mapToGlobal(QPoint(button->width() * 5 / 8, button->height() * 5 / 8)));
    }
    return;
  }
  if (!d.StepButtonClick(track)) return;
  EndTimeMeterPlacement();
  Start_Simulation();
}

void TTimingDiagramForm::ShowValueInObjectCode() {
  const int row = valueGrid_->currentRow();
  if (row < 0 || !Diagram().IsInstructionTrackSelected()) return;
  Diagram().ShowObjectCodeAtRow(row);
  valueGrid_->selectRow(row);
}

void TTimingDiagramForm::ValueGridRightClick(int row, QPoint global) {
  // Nothing while the value cursor is being placed.
  if (modes_ & Bit(pmValuePlacing)) return;
  if (row >= 0) valueGrid_->selectRow(row);
  Action("ViewValueObjectCode")->setVisible(Diagram().IsInstructionTrackSelected());
  QAction* follow = Action("ViewValueFollowSim");
  if (Diagram().ValueCursorFollows) {
    follow->setText(QStringLiteral("Stop Simulation Following"));
    follow->setStatusTip(QStringLiteral("Clear the Follow Simulation Mode: the Value Cursor will rest on the current time"));
  } else {
    follow->setText(QStringLiteral("Follow Simulation"));
    follow->setStatusTip(QStringLiteral("Set the Follow Simulation Mode: the Value Cursor will follow the end of simulation"));
  }
  Popup(valueMenu_, global);
}

void TTimingDiagramForm::MoveTrack(int delta) {
  TTimingDiagram& d = Diagram();
  const int from = CurrentTrack();
  if (from < 0) return;
  const int to = static_cast<int>(std::clamp<int64_t>(int64_t{from} + delta, 0, d.TrackCount() - 1));
  if (to == from) return;
  // The reference lines stay with their component.
  const TTrackInfo* reference = d.Track(d.ReferenceTrack);
  const int64_t referenceID = reference ? reference->ComponentID : -1;
  d.MoveTrackOrder(from, to);
  for (int i = 0; i < d.TrackCount(); ++i)
    if (d.Track(i)->ComponentID == referenceID) d.ReferenceTrack = i;
  d.ScrollCountTrackList();
  trackPanel_->Rebuild();
  SyncIconButtons();
  Relayout();
  trackOrderModified_ = true;
  // The menu's entries follow the new position.
  PrepareNameMenu();
  RepaintDiagram();
}

bool TTimingDiagramForm::MoveTrackUnderPointer(int delta) {
  const QPoint p = trackPanel_->mapFromGlobal(QCursor::pos());
  if (!trackPanel_->rect().contains(p)) return false;
  SetCurrentTrackAt(p.y() - kRulerHeight);
  if (CurrentTrack() < 0) return false;
  if (host_->BeginBusy()) return true;
  MoveTrack(delta);
  host_->EndBusy();
  return true;
}

// --- TDiagramView ---------------------------------------------------------------------------------------

int32_t TTimingDiagramForm::DiagramWidth() const { return canvas_ ? std::max(1, canvas_->width()) : 1000; }

void TTimingDiagramForm::ScrollBarMoved(int32_t position) {
  const QSignalBlocker quiet(scrollBarHorz_);
  scrollBarHorz_->setValue(position);
}

void TTimingDiagramForm::ShowInformation(const std::string& text) {
  host_->Services().MessageBox(text, "m-Zlk", platform::MB_OK | platform::MB_ICONINFORMATION);
}

void TTimingDiagramForm::ShowException(const std::string& text) { host_->Services().ShowException(text); }

void TTimingDiagramForm::SetViewAction(int action, bool visible, bool enabled, const std::string& hint) {
  if (action < 0 || action >= vaCount) return;
  QAction* a = Action(kViewActionNames[action]);
  if (!a) return;
  a->setVisible(visible);
  a->setEnabled(enabled);
  if (!hint.empty()) {
    const auto bar = hint.find('|');
    a->setToolTip(Q(bar == std::string::npos ? hint : hint.substr(0, bar)));
    a->setStatusTip(Q(bar == std::string::npos ? hint : hint.substr(bar + 1)));
  }
}

void TTimingDiagramForm::ValuePanelChanged(const std::string& caption, int32_t) {
  valueHeader_->setText(Q(caption));
}

void TTimingDiagramForm::TracksChanged() {
  if (!trackPanel_) return;
  for (TTrackWidget* w : trackPanel_->Widgets()) w->Layout();
}

// --- Keys and closing -------------------------------------------------------------------------------------

void TTimingDiagramForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      if (circuitDocument_.GetRunState() != 0) {
        if (Action("SimStopAction")->isEnabled()) Action("SimStopAction")->trigger();
      } else {
        CancelPointerMode();
      }
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
      if (TrackKey(event)) return;
      break;
    case Qt::Key_Space:
      if (circuitDocument_.GetRunState() != 1 && Diagram().StepModeKind != 0) {
        int track = -1;
        if (Diagram().GetStepTrack(track) && Diagram().StepButtonClick(track)) {
          EndTimeMeterPlacement();
          Start_Simulation();
        }
      }
      return;
    default:
      break;
  }
  QMainWindow::keyPressEvent(event);
}

bool TTimingDiagramForm::TrackKey(QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: return MoveTrackUnderPointer(-1);
    case Qt::Key_Right:
    case Qt::Key_Down: return MoveTrackUnderPointer(1);
    case Qt::Key_Home: return MoveTrackUnderPointer(-100000);
    case Qt::Key_End: return MoveTrackUnderPointer(100000);
    default: return false;
  }
}

void TTimingDiagramForm::wheelEvent(QWheelEvent* event) {
  scrollBarVert_->setValue(scrollBarVert_->value() + (event->angleDelta().y() < 0 ? 1 : -1));
  event->accept();
}

bool TTimingDiagramForm::FormCloseQuery() {
  CancelPointerMode();
  if (circuitDocument_.GetRunState() == 1) {
    AskStopSimulation();
    return false;
  }
  if (trackOrderModified_) {
    raise();
    host_->NotifyDialogPending();
    switch (Ask("Vertical ordering and/or visual properties modified!\r     Would you maintain the changes?", kQuestion)) {
      case platform::IDYES:
        Diagram().StoreTrackOrder();
        trackOrderModified_ = false;
        MarkModified();
        break;
      case platform::IDNO: break;
      default: return false;
    }
  }
  return AskSaveSequences("Current input sequences modified!\r\r     Would you save them, before you close the window?");
}

void TTimingDiagramForm::SaveSettings() {
  TProgramOptions& o = options_;
  suite::GetFormBounds(this, o.TimingForm_Left, o.TimingForm_Top, o.TimingForm_Width, o.TimingForm_Height);
  o.TimingForm_PSWidth = panelSignals_->width();
  TTimingDiagram& d = Diagram();
  o.TimingMagnifierLeft = d.GetMagnifierLeft();
  o.TimingMagnifierWidth = d.GetMagnifierWidth();
  o.TimingMagnifyFactor = static_cast<int32_t>(d.GetMagnifierFactor());
  o.TimingMagnTrackWidth = d.MagnifierKeepsWidth;
  o.TimingMagnTextOnLeft = canvas_->Painter().MagnifierLabelOnLeft;
  o.TimingValueGridWidth = valuePanel_->width() > 0 && valuePanel_->isVisible() ? valuePanel_->width()
                                                                                 : o.TimingValueGridWidth;
  toolBarHandler_.SaveState();
  CopyToolBarRects(false);
}

// --- Tool bars ----------------------------------------------------------------------------------------

void TTimingDiagramForm::InitializeToolBars() {
  TProgramOptions& o = options_;
  CopyToolBarRects(true);
  toolBarHandler_.OnChange = [this](suite::TToolBarHandler&) { UpdateOptionActions(); };
  // The simulation bar is never lost: it comes back shown with every window.
  o.ToolBarTiming_Visible = true;
  toolBarHandler_.Initialize(
      this, {toolBarTiming_, toolBarView_, nullptr, nullptr},
      {suite::TToolBarSettings{&o.ToolBarTiming_Visible, &o.ToolBarTiming_Floating, &o.ToolBarTiming_Align,
                               &timingBarRect_},
       suite::TToolBarSettings{&o.ToolBarView_Visible, &o.ToolBarView_Floating, &o.ToolBarView_Align, &viewBarRect_},
       suite::TToolBarSettings{}, suite::TToolBarSettings{}},
      statusBar_, &o.TimingStatusBar_Visible, timingMessages_, timingMenu_, &o.TimingDockingEnabled,
      &o.HideToolBar_OnDeactivate);
  // Two bars on one side keep a row each.
  if (toolBarArea(toolBarTiming_) == toolBarArea(toolBarView_) && !toolBarBreak(toolBarView_))
    insertToolBarBreak(toolBarView_);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
      toolBarHandler_.AppActivate();
    } else {
      toolBarHandler_.AppDeactivate();
      // Leaving the program ends what the pointer was doing.
      if (!loading_ && !closed_) {
        CancelPointerMode();
        EndTimeMeterPlacement();
        SetEditMode(0);
        RepaintDiagram();
      }
    }
  });
}

void TTimingDiagramForm::UpdateOptionActions() {
  Action("OptionStatusBar")->setChecked(statusBar_->isVisibleTo(this));
  QAction* docking = Action("OptionEnableDocking");
  docking->setChecked(options_.TimingDockingEnabled);
  docking->setEnabled(toolBarTiming_->isVisibleTo(this));
  Action("OptionDockToolBar")->setVisible(toolBarTiming_->isFloating() || !toolBarTiming_->isVisibleTo(this));
}

void TTimingDiagramForm::CopyToolBarRects(bool fromSettings) {
  TProgramOptions& o = options_;
  suite::CopyBarRect(fromSettings, timingBarRect_, o.ToolBarTiming_Left, o.ToolBarTiming_Top, o.ToolBarTiming_Right,
                     o.ToolBarTiming_Bottom);
  suite::CopyBarRect(fromSettings, viewBarRect_, o.ToolBarView_Left, o.ToolBarView_Top, o.ToolBarView_Right,
                     o.ToolBarView_Bottom);
}

void TTimingDiagramForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (layoutReady_ && !closed_) RepaintDiagram();
}

void TTimingDiagramForm::FormClose() {
  if (closed_) return;
  closed_ = true;
  // The box comes while everything it names still exists.
  if (creationFailed_)
    Ask("Timing Diagram Creation Error! The circuit can't be simulated!", platform::MB_OK | platform::MB_ICONERROR);
  SaveSettings();
  // Widgets first, then the network they refer to.
  Diagram().ClearEditLists();
  ClearWarningMessages();
  UnbindSimulatorEvents();
  trackPanel_->Detach();
  sequencesModified_ = false;
  trackOrderModified_ = false;
  host_->TimingWindowClosed(*this);
  host_->StopSimulation();
  host_->SetSimulationKind(0);
  host_->SetCompileNeeded(true);
  host_->RepaintCanvas();
}

void TTimingDiagramForm::closeEvent(QCloseEvent* event) {
  if (!closed_ && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
  deleteLater();
}

// --- Opening -------------------------------------------------------------------------------------------

suite::TFormRef* TimingPlaceForm(TTimingDiagramForm* window, const std::string& name) {
  // One place form at a time: the suite applies it at once.
  static std::unique_ptr<suite::TQtForm> form;
  if (!window || name.size() != 6 || !suite::StartsWithNoCase(name, "Timing")) return nullptr;
  form = std::make_unique<suite::TQtForm>(window);
  return form.get();
}

}  // namespace zelk::ui
