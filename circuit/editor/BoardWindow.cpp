#include "circuit/editor/BoardWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <tuple>
#include <cstdio>

#include "suite/ui/ScreenPlace.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/settings/Colours.h"
#include "circuit/editor/Host.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

namespace {

// Windows whose size the block keeps.
constexpr bool kSized[6] = {false, true, true, false, true, true};

// The floating window that holds each popup's frame: registers, ports,
// memory, object code.
constexpr int kWindowOfFrame[4] = {0, 3, 1, 2};

// The circuit's colours of the source text.
constexpr int kDirectiveColour = 89;
constexpr int kLabelColour = 90;
constexpr int kCommentColour = 91;
constexpr int kInstructionColour = 92;

QRect PrimaryArea() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
  return {0, 0, 1024, 768};
}

// What is left of the free rectangles once Used is taken: the largest
// rectangles round Used, without those that lie inside another.
void Take(std::vector<QRect>& free, const QRect& used) {
  std::vector<QRect> pieces;
  for (const QRect& f : free) {
    if (!f.intersects(used)) {
      pieces.push_back(f);
      continue;
    }
    if (used.top() > f.top()) pieces.emplace_back(f.left(), f.top(), f.width(), used.top() - f.top());
    if (used.bottom() < f.bottom())
      pieces.emplace_back(f.left(), used.bottom() + 1, f.width(), f.bottom() - used.bottom());
    if (used.left() > f.left()) pieces.emplace_back(f.left(), f.top(), used.left() - f.left(), f.height());
    if (used.right() < f.right()) pieces.emplace_back(used.right() + 1, f.top(), f.right() - used.right(), f.height());
  }
  free.clear();
  for (size_t i = 0; i < pieces.size(); ++i) {
    bool inside = false;
    for (size_t j = 0; j < pieces.size() && !inside; ++j)
      inside = j != i && pieces[j].contains(pieces[i]) && (pieces[j] != pieces[i] || j < i);
    if (!inside) free.push_back(pieces[i]);
  }
}

int64_t CommonArea(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : int64_t{common.width()} * common.height();
}

int64_t Covered(const QRect& r, const std::vector<TBoardWindow::TAvoid>& avoid) {
  int64_t covered = 0;
  for (const TBoardWindow::TAvoid& a : avoid) covered += CommonArea(r, a.Rect) * a.Weight;
  return covered;
}

}  // namespace

std::function<QRect()> TBoardWindow::ScreenArea;
std::function<TBoardWindow::TKeepClear()> TBoardWindow::KeepClear;

namespace {

// One arrangement: the frames, in the windows' order, and what it costs.
struct TArrangement {
  std::vector<QRect> Frames;
  std::vector<size_t> Homeless;
  int64_t Covered = 0, Lost = 0, Distance = 0;
  auto Cost() const { return std::make_tuple(Homeless.size(), Covered, Lost, Distance); }
};

// The windows placed one by one in Order, each at the corner of the free
// room where it covers the least of Avoid, then loses the least of its
// preferred size, then lies nearest the lower right corner of the area.
TArrangement TileInOrder(const QRect& area, const std::vector<QRect>& free0,
                         const std::vector<TBoardWindow::TAvoid>& avoid,
                         const std::vector<TBoardWindow::TTileRequest>& windows, const std::vector<size_t>& order,
                         int gap) {
  TArrangement result;
  result.Frames.resize(windows.size());
  std::vector<QRect> free = free0;
  const QMargins around(gap, gap, gap, gap);
  for (size_t i : order) {
    const TBoardWindow::TTileRequest& w = windows[i];
    std::optional<std::tuple<int64_t, int64_t, int64_t>> best;
    QRect frame;
    for (const QRect& f : free) {
      QSize size = w.Preferred;
      if (size.width() > f.width() || size.height() > f.height()) {
        if (w.Smallest.width() > f.width() || w.Smallest.height() > f.height()) continue;
        size = size.boundedTo(f.size());
      }
      const QRect corners[4] = {QRect(f.topLeft(), size), QRect(QPoint(f.right() + 1 - size.width(), f.top()), size),
                                QRect(QPoint(f.left(), f.bottom() + 1 - size.height()), size),
                                QRect(QPoint(f.right() + 1 - size.width(), f.bottom() + 1 - size.height()), size)};
      for (const QRect& r : corners) {
        const auto cost =
            std::make_tuple(Covered(r, avoid),
                            int64_t{w.Preferred.width()} * w.Preferred.height() - int64_t{size.width()} * size.height(),
                            int64_t{area.right() - r.right()} + (area.bottom() - r.bottom()));
        if (!best || cost < *best) {
          best = cost;
          frame = r;
        }
      }
    }
    if (!best) {
      result.Homeless.push_back(i);
      continue;
    }
    result.Frames[i] = frame;
    result.Covered += std::get<0>(*best);
    result.Lost += std::get<1>(*best);
    result.Distance += std::get<2>(*best);
    Take(free, frame.marginsAdded(around));
  }
  return result;
}

}  // namespace

std::vector<QRect> TBoardWindow::TileWindows(const QRect& area, const std::vector<QRect>& taken,
                                             const std::vector<TAvoid>& avoid, const std::vector<TTileRequest>& windows,
                                             int gap) {
  std::vector<QRect> free = {area};
  for (const QRect& t : taken) Take(free, t.marginsAdded(QMargins(gap, gap, gap, gap)));
  // Every order of the windows (six at most: 720), the best kept: the
  // fewest without room, then the least of Avoid covered, the least size
  // lost, the nearest the lower right corner; the first of equals.
  // The sizes asked for are tried too between the preferred and the
  // smallest ones, so that smaller windows can make room for one more; the
  // size lost still counts against the preferred one.
  std::optional<TArrangement> best;
  for (const int share : {4, 2, 1, 0}) {
    std::vector<TTileRequest> asked = windows;
    for (TTileRequest& r : asked) r.Preferred = r.Smallest + (r.Preferred - r.Smallest) * share / 4;
    std::vector<size_t> order(windows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    do {
      TArrangement a = TileInOrder(area, free, avoid, asked, order, gap);
      for (size_t i = 0; i < windows.size(); ++i)
        if (!a.Frames[i].isEmpty())
          a.Lost += int64_t{windows[i].Preferred.width()} * windows[i].Preferred.height() -
                    int64_t{asked[i].Preferred.width()} * asked[i].Preferred.height();
      if (!best || a.Cost() < best->Cost()) best = std::move(a);
    } while (std::next_permutation(order.begin(), order.end()));
  }
  std::vector<QRect> frames = best ? best->Frames : std::vector<QRect>(windows.size());
  // No room left: one over the other in the largest free part of the area
  // (off the taken parts), each title bar below the one before, the last in
  // the lower right corner.
  std::vector<size_t> homeless = best ? best->Homeless : std::vector<size_t>();
  std::sort(homeless.begin(), homeless.end());
  QRect room = area;
  if (!free.empty())
    room = *std::max_element(free.begin(), free.end(), [](const QRect& a, const QRect& b) {
      return int64_t{a.width()} * a.height() < int64_t{b.width()} * b.height();
    });
  const int step = 28;
  const int stack = homeless.empty() ? 0 : static_cast<int>(homeless.size() - 1) * step;
  for (size_t k = 0; k < homeless.size(); ++k) {
    const int back = static_cast<int>(homeless.size() - 1 - k) * step;
    const QSize size = windows[homeless[k]].Preferred.boundedTo(room.size() - QSize(stack, stack)).expandedTo({1, 1});
    QRect r(QPoint(room.right() + 1 - size.width() - back, room.bottom() + 1 - size.height() - back), size);
    if (r.left() < room.left()) r.moveLeft(room.left());
    if (r.top() < room.top()) r.moveTop(room.top());
    frames[homeless[k]] = r;
  }
  return frames;
}

QDateTime FromDateTimeDays(double days) {
  const qint64 ms = static_cast<qint64>((days - 25569.0) * 86400000.0 + (days >= 25569.0 ? 0.5 : -0.5));
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toUTC();
}

TBoardEmulatorHolder::TBoardEmulatorHolder(vex8::ui::TEmulatorOptions options)
    : Emulator(new vex8::ui::TEmulatorWindow(std::move(options), nullptr)) {}

QRect TBoardWindow::FitWindow(const QRect& current, const TVEX8WindowPlace& place, const QRect& area) {
  if (place.Left == -1 && place.Top == -1) return current;
  // One axis against the area's start and extent: a place saved on a larger
  // or another screen still lands inside this one.
  auto fit = [](int32_t pos, int32_t size, int currentSize, int start, int extent, int& outPos, int& outSize) {
    int64_t s = size < 1 ? currentSize : size;
    if (s > extent) s = extent - 2;
    if (s < 1) s = 1;
    int64_t p = pos < start ? start : pos;
    if (p + s > int64_t{start} + extent) p = int64_t{start} + extent - s - 1;
    if (p < start) p = start;
    outPos = static_cast<int>(p);
    outSize = static_cast<int>(s);
  };
  int x = 0, y = 0, w = 0, h = 0;
  fit(place.Left, place.Width, current.width(), area.left(), area.width(), x, w);
  fit(place.Top, place.Height, current.height(), area.top(), area.height(), y, h);
  return {x, y, w, h};
}

TBoardWindow::TBoardWindow(TSettings& settings, vex8::ui::TEmulatorOptions options)
    : TBoardEmulatorHolder(std::move(options)),
      QWidget(nullptr, Qt::Tool),
      TVEX8CircuitBoard(Emulator->Cpu(), Emulator->Assembler()),
      settings_(settings) {
  Emulator->setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Emulator);
  Emulator->setMinimumSize(512, 390);
  const QRect area = ScreenArea ? ScreenArea() : PrimaryArea();
  // The lower right corner of the screen.
  suite::PlaceOnScreen(this, QRect(area.right() + 1 - 652, area.bottom() + 1 - 480, 652, 480));

  Emulator->GetViewRegisterHex = [this] { return settings_.ViewRegisterHex; };
  Emulator->GetViewIOAddressHex = [this] { return settings_.ViewIOAddressHex; };
  Emulator->GetViewCodeExtended = [this] { return settings_.ViewCodeExtended; };
  Emulator->SetViewIOAddressHex = [this](bool hex) {
    settings_.ViewIOAddressHex = hex;
    if (OnViewOption) OnViewOption(*this, TBoardViewOption::IOAddressHex);
  };
  Emulator->OnCpuMessage = [this](int32_t flags, const std::string& text) { CpuEvent(flags, text); };
  Emulator->OnAnimStep = [this](uint64_t) { AnimStep(); };
  Emulator->OnTimingStep = [this](uint64_t) { TimingStep(); };
  Emulator->Initialize(vex8::THosting::Hosted, 0);
  // Each window as large as its content until it first shows: its place
  // comes then, beside the windows on the screen and off the circuit as it
  // is drawn at that time (the database creates this window while it
  // inserts or reads the board, and is not asked about the circuit now).
  for (int i = 0; i < 6; ++i)
    if (vex8::ui::TFloatingWindow* w = Floating(i)) {
      // On a small screen a title panel gives up the end of its text
      // rather than push its window over the next one (the status box
      // beside it stays whole).
      w->TitlePanel()->setMinimumWidth(1);
      w->resize(w->ContentSize());
    }
  BuildPopups();
  ApplySourceColours();
  UpdateCaption({}, {});
}

TBoardWindow::~TBoardWindow() {
  // The floating windows and the processor go before the board's bases.
  Emulator->Finalize();
}

namespace {

// A window never shown has neither its style (fonts, the status box's
// padding) nor fresh layouts: both made now as they will be when it shows,
// so that the sizes it asks for are those it takes.
void PrepareSizes(vex8::ui::TFloatingWindow* w) {
  for (QWidget* part : {static_cast<QWidget*>(w), w->Frame()}) {
    part->ensurePolished();
    for (QLayout* layout : part->findChildren<QLayout*>()) layout->invalidate();
  }
}

}  // namespace

QSize TBoardWindow::SmallestContent(int window) const {
  vex8::ui::TFloatingWindow* w = Floating(window);
  if (!w) return {};
  QSize size = w->ContentSize();
  // A list gives up rows down to a few; the rest of the window stays whole.
  auto fewerRows = [&size](const QAbstractScrollArea* view, int rows, int rowHeight, int header) {
    const int least =
        2 * view->frameWidth() + header + rows * rowHeight + view->horizontalScrollBar()->sizeHint().height();
    size.setHeight(size.height() - std::max(0, view->sizeHint().height() - least));
  };
  vex8::ui::TEmulatorWindow& d = *Emulator;
  switch (window) {
    case 0:
    case 3:
      // The bits narrow.
      size.setWidth(std::min(size.width(), w->SmallestContentSize().width()));
      break;
    case 1:
      // The characters scroll; the address and the sixteen bytes stay.
      size.setWidth(size.width() - std::max(0, d.MemoryView()->FullWidth() - d.MemoryView()->BytesWidth()));
      fewerRows(d.MemoryView(), 6, 16, d.MemoryView()->horizontalHeader()->sizeHint().height());
      break;
    case 2:
      // The comments give up their room first.
      size.setWidth(size.width() - std::max(0, d.CodeView()->sizeHint().width() - d.CodeView()->InstructionWidth()));
      fewerRows(d.CodeView(), 6, 16, d.CodeView()->horizontalHeader()->sizeHint().height());
      break;
    case 4:
      fewerRows(d.SymbolView(), 4, d.SymbolView()->verticalHeader()->defaultSectionSize(),
                d.SymbolView()->horizontalHeader()->sizeHint().height());
      break;
    case 5:
      fewerRows(d.SourceView(), 6, d.SourceView()->fontMetrics().lineSpacing(), 0);
      break;
    default:
      break;
  }
  // Never below what its controls and title row need: the window would
  // grow to that when shown, over its neighbours.
  return size.expandedTo(w->SmallestContentSize());
}

std::vector<QRect> TBoardWindow::TakenFrames(const TKeepClear& clear) const {
  // Every debugger window on the screen keeps its place: this board's and
  // those of other boards.  A window the window manager has not framed yet
  // counts with the frame it will get.
  std::vector<QRect> taken = clear.Bars;
  std::vector<vex8::ui::TFloatingWindow*> mine;
  for (int i = 0; i < 6; ++i) mine.push_back(Floating(i));
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* f = dynamic_cast<vex8::ui::TFloatingWindow*>(top);
    if (!f || !f->isVisible()) continue;
    const auto it = std::find(mine.begin(), mine.end(), f);
    if (it != mine.end() && !placed_[static_cast<size_t>(it - mine.begin())]) continue;
    taken.push_back(f->geometry().marginsAdded(suite::FrameMarginsOf(f)));
  }
  return taken;
}

void TBoardWindow::ArrangeUnplacedWindows() {
  const QRect area = ScreenArea ? ScreenArea() : PrimaryArea();
  const TKeepClear clear = KeepClear ? KeepClear() : TKeepClear{};
  const std::vector<QRect> taken = TakenFrames(clear);
  // Between arrangements that are as good, the windows a student keeps open
  // while the board runs are served first: registers, ports, object code,
  // memory, then the source and the symbols.
  std::vector<int> order;
  std::vector<TTileRequest> requests;
  std::vector<QSize> least;
  for (int i : {0, 3, 2, 1, 5, 4}) {
    vex8::ui::TFloatingWindow* w = Floating(i);
    if (!w || placed_[static_cast<size_t>(i)]) continue;
    const QMargins frame = suite::FrameMarginsOf(w);
    PrepareSizes(w);
    order.push_back(i);
    requests.push_back({w->ContentSize().grownBy(frame), SmallestContent(i).grownBy(frame)});
    least.push_back(w->SmallestContentSize().grownBy(frame));
  }
  if (order.empty()) return;
  // Covering a switch costs as much as covering sixteen times its area of
  // the rest of the circuit.
  std::vector<TAvoid> avoid = {{clear.Circuit, 1}};
  for (const QRect& input : clear.Inputs) avoid.push_back({input, 16});
  std::vector<QRect> frames = TileWindows(area, taken, avoid, requests, 6);
  auto piled = [&taken](const std::vector<QRect>& f) {
    for (size_t i = 0; i < f.size(); ++i) {
      for (size_t k = 0; k < i; ++k)
        if (f[i].intersects(f[k])) return true;
      for (const QRect& t : taken)
        if (f[i].intersects(t)) return true;
    }
    return false;
  };
  // No room for all with a few rows of each list in sight (a small screen,
  // or one at twice the scale): down to the least their controls take,
  // the lists scrolling, rather than one over the other.
  if (piled(frames)) {
    for (size_t k = 0; k < requests.size(); ++k) requests[k].Smallest = least[k].boundedTo(requests[k].Smallest);
    // Each as large as the room allows then: the circuit gives way, its
    // switches do not.
    avoid.erase(avoid.begin());
    frames = TileWindows(area, taken, avoid, requests, 6);
  }
  for (size_t k = 0; k < order.size(); ++k) {
    vex8::ui::TFloatingWindow* w = Floating(order[k]);
    suite::PlaceOnScreen(w, frames[k].marginsRemoved(suite::FrameMarginsOf(w)));
    arranged_[static_cast<size_t>(order[k])] = true;
  }
}

bool TBoardWindow::ArrangedPlaceFree(int window) const {
  vex8::ui::TFloatingWindow* w = Floating(window);
  if (!w || !arranged_[static_cast<size_t>(window)]) return false;
  const QRect frame = w->geometry().marginsAdded(suite::FrameMarginsOf(w));
  if (!(ScreenArea ? ScreenArea() : PrimaryArea()).contains(frame)) return false;
  for (const QRect& t : TakenFrames(KeepClear ? KeepClear() : TKeepClear{}))
    if (frame.intersects(t)) return false;
  return true;
}

void TBoardWindow::SetComponentID(int64_t id) { TVEX8CircuitBoard::SetComponentID(id); }

void TBoardWindow::UpdateCaption(const std::string& label, const std::string& programName) {
  TVEX8CircuitBoard::UpdateCaption(label, programName);
  setWindowTitle(QString::fromStdString(Caption()));
  SetFloatingCaptions();
}

void TBoardWindow::SetFloatingCaptions() {
  const QString caption = QString::fromStdString(Caption());
  for (int i = 0; i < 6; ++i)
    if (vex8::ui::TFloatingWindow* w = Floating(i)) w->setWindowTitle(caption);
  Emulator->ShowCodeNotAssembled(!IsProgramLoaded());
}

void TBoardWindow::SaveWindowsPlacement(TVEX8WindowsPlacement& placement) {
  for (size_t i = 0; i < 6; ++i) {
    vex8::ui::TFloatingWindow* w = Floating(static_cast<int>(i));
    if (!w) continue;
    // A window never shown has no place of its own yet: it gets one
    // beside the others when it first shows, on whatever screen that is.
    if (!placed_[i]) {
      placement.Windows[i] = {-1, -1, -1, -1, true};
      continue;
    }
    const QRect g = w->geometry();
    placement.Windows[i] = {g.left(), g.top(), kSized[i] ? g.width() : -1, kSized[i] ? g.height() : -1, true};
  }
  Placement = placement;
}

void TBoardWindow::RestoreWindowsPlacement(const TVEX8WindowsPlacement& placement) {
  Placement = placement;
  const QRect area = ScreenArea ? ScreenArea() : PrimaryArea();
  for (size_t i = 0; i < 6; ++i) {
    vex8::ui::TFloatingWindow* w = Floating(static_cast<int>(i));
    if (!w) continue;
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    TVEX8WindowPlace place = placement.Windows[i];
    if (!kSized[i]) place.Width = place.Height = -1;
    // Restoring never shows a window.
    if (place.Left == -1 && place.Top == -1) continue;
    suite::PlaceOnScreen(w, FitWindow(w->geometry(), place, area));
    placed_[i] = true;
  }
  RefreshStayOnTopChecks();
}

void TBoardWindow::SetStayOnTop(int frame, bool on) {
  if (frame < 0 || frame > 3) return;
  vex8::ui::TFloatingWindow* w = Floating(kWindowOfFrame[frame]);
  if (!w) return;
  // Changing the flag hides a shown window: it comes back where it was.
  const bool shown = w->isVisible();
  const QRect place = w->geometry();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) {
    w->setGeometry(place);
    w->show();
  }
  RefreshStayOnTopChecks();
}

void TBoardWindow::RefreshStayOnTopChecks() {
  for (size_t i = 0; i < 4; ++i) {
    vex8::ui::TFloatingWindow* w = Floating(kWindowOfFrame[i]);
    if (stayOnTop_[i] && w) stayOnTop_[i]->setChecked(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }
}

void TBoardWindow::ShowWindow(vex8::TBoardWindowKind kind) {
  const int window = vex8::FloatingWindowOfKind(kind);
  // Shown for the first time: a place beside the windows on the screen,
  // off the bars and the circuit as they are now.  The windows not shown
  // yet got places beside each other then: one whose place is still free
  // takes it, so that the six still fit together (arranged anew, the rest
  // might find no room left).
  if (!placed_[static_cast<size_t>(window)]) {
    if (!ArrangedPlaceFree(window)) ArrangeUnplacedWindows();
    placed_[static_cast<size_t>(window)] = true;
  }
  Emulator->ShowFloatingWindow(kind);
  // A window is fitted into the screen each time it is shown.
  if (vex8::ui::TFloatingWindow* w = Floating(window)) {
    suite::KeepOnScreen(w);
    // A window manager frames the window after it is shown, and may move it
    // by its title bar: fitted again then, with the frame it really has.
    QTimer::singleShot(100, w, [w] { suite::KeepOnScreen(w); });
  }
}

void TBoardWindow::ShowObjectCodeAt(int32_t row) {
  ShowWindow(vex8::TBoardWindowKind::ObjectCode);
  int32_t address = 0;
  Processor().GetRowAddress(row, address);
  if (row >= 0) Emulator->CodeView()->SelectRow(row);
}

void TBoardWindow::RefreshBoardPorts() {
  if (Processor().IsUndefined()) return;
  Emulator->PortsView()->UpdatePorts(Processor().GetPorts(), vex8::ui::TFrameRedraw::Changed,
                                     settings_.ViewIOAddressHex);
}

bool TBoardWindow::AssembleLines(const std::string& fileName, const std::vector<std::string>& lines,
                                 int32_t& instructions, uint8_t& code, int32_t& errorLine) {
  vex8::TAsmResult result;
  const bool loaded = Emulator->Assemble({.FileName = fileName, .Lines = lines}, result);
  instructions = result.InstructionCount;
  code = result.ErrorCode;
  errorLine = result.ErrorLine;
  return loaded;
}

void TBoardWindow::FirmwareLoaded(const TVEX8FirmWare& firmware, const std::vector<std::string>& lines) {
  Emulator->ApplyRegisterHexView();
  Emulator->RefreshViews(vex8::TViewRefresh::Full);
  // A damaged port block never reaches the assembler: the counts are set here.
  Emulator->LoadSymbolTable(static_cast<int32_t>(lines.size()), GetInstructionCount(),
                            Emulator->Assembler().GetSymbolCount());
  FillSourceWindow(firmware, lines);
  RefreshChecks();
  SetFloatingCaptions();
}

void TBoardWindow::FillSourceWindow(const TVEX8FirmWare& firmware, const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) text += QString::fromStdString(line) + QLatin1Char('\n');
  if (!text.isEmpty()) text.chop(1);
  ApplySourceColours();
  Emulator->SetSourceText(text);
  Emulator->LoadSource(static_cast<int32_t>(lines.size()), firmware.FileName, IsProgramLoaded(), firmware.Size,
                       FromDateTimeDays(firmware.FileDate));
}

void TBoardWindow::ApplySourceColours() {
  const TColours& c = settings_.Colours;
  vex8::ui::TSourceColours colours;
  colours.Enabled = true;
  colours.Instruction = ToQtColour(c[kInstructionColour]);
  colours.Label = ToQtColour(c[kLabelColour]);
  colours.Directive = ToQtColour(c[kDirectiveColour]);
  colours.Comment = ToQtColour(c[kCommentColour]);
  if (vex8::ui::TSourceHighlighter* h = Emulator->SourceView()->Highlighter()) h->SetColours(colours);
}

void TBoardWindow::ApplyViewOption(TBoardViewOption option) {
  switch (option) {
    case TBoardViewOption::RegisterHex:
      Emulator->ApplyRegisterHexView();
      Emulator->RefreshPortsAndRegisters();
      break;
    case TBoardViewOption::IOAddressHex:
      Emulator->PortsView()->ShowPortAddresses(Processor().GetPorts(), settings_.ViewIOAddressHex);
      break;
    case TBoardViewOption::CodeExtended:
      Emulator->RedrawObjectCode(settings_.ViewCodeExtended);
      break;
  }
  RefreshChecks();
}

void TBoardWindow::SetRegisterHex(bool hex) {
  settings_.ViewRegisterHex = hex;
  if (OnViewOption) OnViewOption(*this, TBoardViewOption::RegisterHex);
  Emulator->ApplyRegisterHexView();
  Emulator->RefreshPortsAndRegisters();
  RefreshChecks();
}

void TBoardWindow::SetCodeExtended(bool extended) {
  Emulator->SetCodeViewExtended(extended, settings_.ViewCodeExtended);
  if (OnViewOption) OnViewOption(*this, TBoardViewOption::CodeExtended);
  RefreshChecks();
}

void TBoardWindow::RefreshChecks() {
  for (size_t i = 0; i < 4; ++i) hexDec_[i]->setChecked((i % 2 == 0) == settings_.ViewRegisterHex);
  compact_->setChecked(!settings_.ViewCodeExtended);
  extended_->setChecked(settings_.ViewCodeExtended);
}

void TBoardWindow::PrepareCodePopup() {
  const vex8::ui::TObjCodeView::TSelection s = Emulator->CodeView()->Selection();
  const vex8::TInstructionListRow* row = Emulator->CodeView()->SelectedInstruction();
  (void)s;
  toggleBreak_->setVisible(row != nullptr);
  if (row) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(row->Address) & 0xFFFFu);
    toggleBreak_->setText(QStringLiteral("&Toggle Break Point at \"%1h\"").arg(QString::fromLatin1(hex)));
  }
}

void TBoardWindow::BuildPopups() {
  for (QMenu*& menu : popups_) menu = new QMenu(this);
  auto addHexDec = [this](QMenu* menu, size_t first) {
    hexDec_[first] =
        menu->addAction(QStringLiteral("Registers and Ports in Hex"), this, [this] { SetRegisterHex(true); });
    hexDec_[first + 1] =
        menu->addAction(QStringLiteral("Registers and Ports in Dec"), this, [this] { SetRegisterHex(false); });
    hexDec_[first]->setCheckable(true);
    hexDec_[first + 1]->setCheckable(true);
  };
  addHexDec(popups_[0], 0);
  addHexDec(popups_[1], 2);
  // Memory: the ROM and RAM pages and the stack.
  QMenu* rom = popups_[2]->addMenu(QStringLiteral("G&o to Rom"));
  for (int32_t a = 0; a < 0x8000; a = a == 0 ? 0x100 : a == 0x100 ? 0x1000 : a + 0x1000) {
    char text[8];
    std::snprintf(text, sizeof text, "%04XH", static_cast<unsigned>(a));
    rom->addAction(QString::fromLatin1(text), this, [this, a] { GoToMemory(a); });
  }
  QMenu* ram = popups_[2]->addMenu(QStringLiteral("&Go to Ram"));
  for (int32_t a = 0x8000; a <= 0xFFFF; a = a == 0xF000 ? 0xFFFF : a + 0x1000) {
    char text[8];
    std::snprintf(text, sizeof text, "%04XH", static_cast<unsigned>(a));
    ram->addAction(QString::fromLatin1(text), this, [this, a] { GoToMemory(a); });
    if (a == 0xFFFF) break;
  }
  popups_[2]->addAction(QStringLiteral("View Stack Area"), this, [this] { Emulator->ViewStackArea(); });
  // Object code: layout and breakpoint.
  compact_ =
      popups_[3]->addAction(QStringLiteral("&Compact Object Code View"), this, [this] { SetCodeExtended(false); });
  extended_ =
      popups_[3]->addAction(QStringLiteral("&Extended Object Code View"), this, [this] { SetCodeExtended(true); });
  compact_->setCheckable(true);
  extended_->setCheckable(true);
  toggleBreak_ = popups_[3]->addAction(QStringLiteral("*&Toggle Brk*"), this, [this] {
    bool state = false;
    int32_t line = 0;
    Emulator->ToggleBreakPoint(state, line);
  });
  // The debugger submenu on every frame, and the frame's window kept on top
  // or not.
  for (size_t i = 0; i < 4; ++i) {
    QMenu* menu = popups_[i];
    QMenu* sub = menu->addMenu(QStringLiteral("VEX8 Debugger"));
    using TKind = vex8::TBoardWindowKind;
    const std::pair<const char*, TKind> entries[6] = {
        {"Registers", TKind::Registers},      {"Memory", TKind::Memory},        {"Object Code", TKind::ObjectCode},
        {"Input/Output Ports", TKind::Ports}, {"Symbol Table", TKind::Symbols}, {"Source Code", TKind::Source}};
    for (const auto& [caption, kind] : entries)
      sub->addAction(QString::fromLatin1(caption), this, [this, k = kind] { ShowWindow(k); });
    menu->addSeparator();
    stayOnTop_[i] = menu->addAction(QStringLiteral("Stay On Top"), this,
                                    [this, i](bool on) { SetStayOnTop(static_cast<int>(i), on); });
    stayOnTop_[i]->setCheckable(true);
    connect(menu, &QMenu::aboutToShow, this, [this] { RefreshStayOnTopChecks(); });
  }
  // The popups open on a right click of their frames.
  QWidget* frames[4] = {Emulator->Registers(), Emulator->PortsView(), Emulator->MemoryView(), Emulator->CodeView()};
  for (size_t i = 0; i < 4; ++i) {
    frames[i]->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(frames[i], &QWidget::customContextMenuRequested, this, [this, i, frames](const QPoint& p) {
      if (i == 3) PrepareCodePopup();
      popups_[i]->popup(frames[i]->mapToGlobal(p));
    });
  }
  RefreshChecks();
}

}  // namespace zelk::ui

namespace zelk::ui {

std::unique_ptr<TVEX8Computer> THost::CreateBoardWindow() { return std::make_unique<TBoardWindow>(settings_); }

}  // namespace zelk::ui
