/*
 * Puts a circuit's VEX8 processor board in a tool window that holds the emulator widget, and
 * manages the emulator's six floating windows and right-click popups. The constructor connects the
 * emulator's hooks, initializes it, then places the windows and builds the popups. A loaded
 * firmware passes through FirmwareLoaded into the views, the symbol table and the source window.
 * Display choices live in the shared ProgramOptions: a popup entry changes one and reports it
 * through OnViewOption, while ApplyViewOption redraws a board from the stored value. Window
 * numbers, kind numbers and popup frame numbers are three separate orders, translated by small
 * tables.
 */
#include "ZELKBoardWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "ScreenPlace.h"
#include "CircuitDatabase.h"
#include "ZELKColours.h"
#include "ZELKHost.h"
#include "ZELKRegistry.h"

namespace zelk::ui {

namespace {

// Windows whose size the block keeps.
constexpr bool kSized[6] = {false, true, true, false, true, true};

// The floating window that holds each popup's frame: registers, ports,
// memory, object code.
constexpr int kWindowOfFrame[4] = {0, 3, 1, 2};

// The circuit's colours of the source text.
constexpr int kDirectiveColour = 89;
// These are indices into ProgramOptions.Colours, read by ApplySourceColours.
constexpr int kLabelColour = 90;
constexpr int kCommentColour = 91;
constexpr int kInstructionColour = 92;

// Without a primary screen a 1024 by 768 area at the origin stands in, so the placing code still
// has a rectangle to work with.
QRect PrimaryArea() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
  return {0, 0, 1024, 768};
}

}  // namespace

// When set, this replaces the primary screen's area in the constructor and in
// RestoreWindowsPlacement; while it is empty, PrimaryArea is used.
std::function<QRect()> TZELKBoardWindow::ScreenArea;

// Day 25569.0 maps to the Unix epoch, and the fraction is the time of day. The half added or
// subtracted rounds to the nearest millisecond, because the cast alone would cut towards zero. For
// example 25570.5 gives 1.5 * 86400000 = 129600000 ms, which is noon UTC on 2 January 1970.
QDateTime FromDateTimeDays(double days) {
  const qint64 ms = static_cast<qint64>((days - 25569.0) * 86400000.0 + (days >= 25569.0 ? 0.5 : -0.5));
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toUTC();
}

// The emulator is created in a base of its own because TVEX8CircuitBoard is constructed from its
// processor and assembler: this base has to be initialized before that one.
TBoardEmulatorHolder::TBoardEmulatorHolder(vex8::ui::TEmulatorOptions options)
    : Emulator(new vex8::ui::TVEX8Emulator(std::move(options), nullptr)) {}

// Returns the saved place moved and shrunk into the area. Only when both coordinates are -1 does
// the place count as not saved, and the current geometry is kept; a single -1 is taken as a real
// coordinate and clamped.
QRect TZELKBoardWindow::FitWindow(const QRect& current, const TVEX8WindowPlace& place, const QRect& area) {
  if (place.Left == -1 && place.Top == -1) return current;
  // One axis against the area's start and extent: a place saved on a larger
  // or another screen still lands inside this one.
  auto fit = [](int32_t pos, int32_t size, int currentSize, int start, int extent, int& outPos, int& outSize) {
    // A size below 1, such as the -1 stored for windows whose size is not kept, means the window's
    // present size.
    int64_t s = size < 1 ? currentSize : size;
    // An oversized window ends up two pixels smaller than the area: 1300 on an extent of 1024
    // becomes 1022.
    if (s > extent) s = extent - 2;
    if (s < 1) s = 1;
    // The sums are done in 64 bits, so a saved position near the int32_t limit cannot overflow
    // when the size is added.
    int64_t p = pos < start ? start : pos;
    // With start 0, extent 1024, position 1500 and size 600 the end would be 2100, so the window
    // moves back to 1024 - 600 - 1 = 423.
    if (p + s > int64_t{start} + extent) p = int64_t{start} + extent - s - 1;
    // The start edge wins over the far edge, which keeps the left or top of the window reachable
    // when the area is tiny.
    if (p < start) p = start;
    outPos = static_cast<int>(p);
    outSize = static_cast<int>(s);
  };
  int x = 0, y = 0, w = 0, h = 0;
  fit(place.Left, place.Width, current.width(), area.left(), area.width(), x, w);
  fit(place.Top, place.Height, current.height(), area.top(), area.height(), y, h);
  return {x, y, w, h};
}

TZELKBoardWindow::TZELKBoardWindow(vex8::ui::TEmulatorOptions options)
    : TBoardEmulatorHolder(std::move(options)),
      QWidget(nullptr, Qt::Tool),
      TVEX8CircuitBoard(Emulator->Cpu(), Emulator->Assembler()) {
  // From here on the emulator is a child widget of this window; it was created without a parent
  // because this QWidget did not exist yet.
  Emulator->setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Emulator);
  Emulator->setMinimumSize(512, 390);
  // QRect::right() and bottom() are one less than the true edges, hence the + 1 below: an area of
  // 1024 by 768 at the origin puts the window at 372, 288.
  const QRect area = ScreenArea ? ScreenArea() : PrimaryArea();
  // The lower right corner of the screen.
  suite::PlaceOnScreen(this, QRect(area.right() + 1 - 652, area.bottom() + 1 - 480, 652, 480));

  // The hooks are set before Initialize, so the emulator can already ask for the options and
  // report messages while it starts.
  Emulator->GetViewRegisterHex = [] { return ProgramOptions.ViewRegisterHex; };
  Emulator->GetViewIOAddressHex = [] { return ProgramOptions.ViewIOAddressHex; };
  Emulator->GetViewCodeExtended = [] { return ProgramOptions.ViewCodeExtended; };
  // Stores the choice before the listener is told, so whoever handles option 1 reads the new value
  // from ProgramOptions.
  Emulator->SetViewIOAddressHex = [this](bool hex) {
    ProgramOptions.ViewIOAddressHex = hex;
    if (OnViewOption) OnViewOption(*this, 1);
  };
  Emulator->OnCpuMessage = [this](int32_t flags, const std::string& text) { CpuEvent(flags, text); };
  Emulator->OnAnimStep = [this](uint64_t) { AnimStep(); };
  Emulator->OnTimingStep = [this](uint64_t) { TimingStep(); };
  Emulator->Initialize(true, 0);
  PlaceFloatingWindows(area);
  BuildPopups();
  ApplySourceColours();
  UpdateCaption({}, {});
}

TZELKBoardWindow::~TZELKBoardWindow() {
  // The floating windows and the processor go before the board's bases.
  Emulator->Finalize();
}

void TZELKBoardWindow::PlaceFloatingWindows(const QRect& area) {
  // Until a placement is restored each window is as large as its content
  // and the six stand in two rows from the lower right corner of the screen,
  // clear of the main window's menu and tool bars at the top: object code,
  // memory and source below; registers, ports and symbol table above them
  // (over the lower row where the screen is not tall enough for both).
  const int gap = 8;
  // At most a quarter of the height is kept free at the top: 140 pixels on a height of 768, but
  // 100 on a height of 400.
  const int reserved = area.top() + std::min(140, area.height() / 4);
  // Gives a window's content size with its frame. For a missing window the result is an invalid
  // QSize of height -1, which loses against the 0 that the maximum below starts from.
  auto outer = [this](int i) {
    vex8::ui::TFloatingWindow* w = Floating(i);
    if (!w) return QSize();
    const QMargins frame = suite::FrameMarginsOf(w);
    return w->ContentSize().grownBy(frame);
  };
  // Places the given windows from right to left with their frames standing on bottom, and returns
  // the highest outer top edge of the row, or bottom itself if none of them exists.
  auto placeRow = [&](std::initializer_list<int> windows, int bottom) {
    int right = area.right() - gap;
    int top = bottom;
    for (int i : windows) {
      vex8::ui::TFloatingWindow* w = Floating(i);
      if (!w) continue;
      const QMargins frame = suite::FrameMarginsOf(w);
      const QSize size = w->ContentSize();
      // The height is cut so that the frame's top does not rise above the reserved strip; the
      // width is left as the content wants it.
      QRect r(0, 0, size.width(), std::min(size.height(), bottom - reserved - frame.top() - frame.bottom()));
      // Geometry in Qt leaves out the window frame, so the frame's margins are taken off at the
      // right and bottom edges.
      r.moveRight(right - frame.right());
      r.moveBottom(bottom - frame.bottom());
      // A row wider than the screen starts again at the far edge, offset.
      if (r.left() - frame.left() < area.left()) r.moveRight(area.right() - gap - frame.right() - 24);
      suite::PlaceOnScreen(w, r);
      // The next window is set against the geometry this one really got, not against the rectangle
      // asked for.
      right = w->geometry().left() - frame.left() - gap;
      top = std::min(top, w->geometry().top() - frame.top());
    }
    return top;
  };
  const int lower = placeRow({2, 1, 5}, area.bottom() - gap);
  int upperHeight = 0;
  for (int i : {0, 3, 4}) upperHeight = std::max(upperHeight, outer(i).height());
  // The upper row stands on the lower one unless that would push it into the reserved strip. With
  // reserved 140, an upper height of 300 and the lower row's top at 400, its bottom is max(392,
  // 440) = 440, so the rows overlap by 40 pixels.
  placeRow({0, 3, 4}, std::min(area.bottom() - gap, std::max(lower - gap, reserved + upperHeight)));
}

void TZELKBoardWindow::SetComponentID(int64_t id) { TVEX8CircuitBoard::SetComponentID(id); }

// The base class has to take the label and program name first, because Caption() is read right
// after it.
void TZELKBoardWindow::UpdateCaption(const std::string& label, const std::string& programName) {
  TVEX8CircuitBoard::UpdateCaption(label, programName);
  setWindowTitle(QString::fromStdString(Caption()));
  SetFloatingCaptions();
}

// FirmwareLoaded calls this as well, since the not-assembled mark depends on IsProgramLoaded() and
// can change while the caption stays the same.
void TZELKBoardWindow::SetFloatingCaptions() {
  const QString caption = QString::fromStdString(Caption());
  for (int i = 0; i < 6; ++i)
    if (vex8::ui::TFloatingWindow* w = Floating(i)) w->setWindowTitle(caption);
  Emulator->ShowCodeNotAssembled(!IsProgramLoaded());
}

// Windows that do not exist leave their entry in the caller's placement untouched. The result is
// also kept in Placement.
void TZELKBoardWindow::SaveWindowsPlacement(TVEX8WindowsPlacement& placement) {
  for (size_t i = 0; i < 6; ++i) {
    vex8::ui::TFloatingWindow* w = Floating(static_cast<int>(i));
    if (!w) continue;
    const QRect g = w->geometry();
    // A width and height of -1 mark a window whose size is not kept; FitWindow later reads them as
    // the present size.
    placement.Windows[i] = {g.left(), g.top(), kSized[i] ? g.width() : -1, kSized[i] ? g.height() : -1, true};
  }
  Placement = placement;
}

// Puts every existing floating window on top, even one without a saved place, and then moves those
// that have one.
void TZELKBoardWindow::RestoreWindowsPlacement(const TVEX8WindowsPlacement& placement) {
  Placement = placement;
  const QRect area = ScreenArea ? ScreenArea() : PrimaryArea();
  for (size_t i = 0; i < 6; ++i) {
    vex8::ui::TFloatingWindow* w = Floating(static_cast<int>(i));
    if (!w) continue;
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    TVEX8WindowPlace place = placement.Windows[i];
    // A size from the saved data is dropped for the windows that kSized leaves out, so they keep
    // the size they have now.
    if (!kSized[i]) place.Width = place.Height = -1;
    // Restoring never shows a window.
    if (place.Left == -1 && place.Top == -1) continue;
    suite::PlaceOnScreen(w, FitWindow(w->geometry(), place, area));
  }
  RefreshStayOnTopChecks();
}

// Frame is the popup's number, not the window's: frame 1, the ports, is window 3. Numbers outside
// 0 to 3 are ignored.
void TZELKBoardWindow::SetStayOnTop(int frame, bool on) {
  if (frame < 0 || frame > 3) return;
  vex8::ui::TFloatingWindow* w = Floating(kWindowOfFrame[frame]);
  if (!w) return;
  // Changing the flag hides a shown window: it comes back where it was.
  const bool shown = w->isVisible();
  // The geometry is read before the flag changes, because setWindowFlag gives the window a new
  // parent setup and hides it.
  const QRect place = w->geometry();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) {
    w->setGeometry(place);
    w->show();
  }
  RefreshStayOnTopChecks();
}

// Reads the ticks back from the real window flags. QAction::setChecked does not emit triggered, so
// this cannot call SetStayOnTop again.
void TZELKBoardWindow::RefreshStayOnTopChecks() {
  for (size_t i = 0; i < 4; ++i) {
    vex8::ui::TFloatingWindow* w = Floating(kWindowOfFrame[i]);
    if (stayOnTop_[i] && w) stayOnTop_[i]->setChecked(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }
}

// Kind is the emulator's numbering of views, where 1 to 3 all belong to the memory window. Kind 5,
// the object code, leads to window 2.
void TZELKBoardWindow::ShowWindow(int kind) {
  Emulator->ShowFloatingWindow(kind);
  // A window is fitted into the screen each time it is shown.
  static const int kWindowOfKind[8] = {0, 1, 1, 1, 3, 2, 4, 5};
  if (kind < 0 || kind > 7) return;
  if (vex8::ui::TFloatingWindow* w = Floating(kWindowOfKind[kind])) {
    suite::KeepOnScreen(w);
    // A window manager frames the window after it is shown, and may move it
    // by its title bar: fitted again then, with the frame it really has.
    QTimer::singleShot(100, w, [w] { suite::KeepOnScreen(w); });
  }
}

// The object code window is brought up first, then the row is selected in it; a negative row only
// shows the window.
void TZELKBoardWindow::ShowObjectCodeAt(int32_t row) {
  ShowWindow(5);
  int32_t address = 0;
  Processor().GetRowAddress(row, address);
  if (row >= 0) Emulator->CodeView()->SelectRow(row);
}

void TZELKBoardWindow::RefreshBoardPorts() {
  if (Processor().IsUndefined()) return;
  Emulator->PortsView()->UpdatePorts(Processor().GetPorts(), false, ProgramOptions.ViewIOAddressHex);
}

// Runs the emulator's assembler. The symbol count is dropped here, and FirmwareLoaded asks the
// assembler for it again.
bool TZELKBoardWindow::AssembleLines(const std::string& fileName, const std::vector<std::string>& lines,
                                     int32_t& instructions, uint8_t& code, int32_t& errorLine) {
  int32_t symbols = 0;
  return Emulator->Assemble(fileName, lines, nullptr, nullptr, instructions, symbols, code, errorLine);
}

// Brings all views in line with a newly loaded program. The captions come last, with the
// not-assembled mark that goes with them.
void TZELKBoardWindow::FirmwareLoaded(const TVEX8FirmWare& firmware, const std::vector<std::string>& lines) {
  Emulator->ApplyRegisterHexView();
  Emulator->RefreshViews(1);
  // A damaged port block never reaches the assembler: the counts are set here.
  Emulator->LoadSymbolTable(static_cast<int32_t>(lines.size()), GetInstructionCount(),
                            Emulator->Assembler().GetSymbolCount());
  FillSourceWindow(firmware, lines);
  RefreshChecks();
  SetFloatingCaptions();
}

void TZELKBoardWindow::FillSourceWindow(const TVEX8FirmWare& firmware, const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) text += QString::fromStdString(line) + QLatin1Char('\n');
  // Lines are joined with a line feed after each, so the last one is removed; otherwise the editor
  // would show an extra empty line.
  if (!text.isEmpty()) text.chop(1);
  ApplySourceColours();
  Emulator->SetSourceText(text);
  Emulator->LoadSource(static_cast<int32_t>(lines.size()), firmware.FileName, IsProgramLoaded(), firmware.Size,
                       FromDateTimeDays(firmware.FileDate));
}

void TZELKBoardWindow::ApplySourceColours() {
  const TCircuitColours& c = ProgramOptions.Colours;
  vex8::ui::TSourceColours colours;
  colours.Enabled = true;
  colours.Instruction = ToQtColour(c[kInstructionColour]);
  colours.Label = ToQtColour(c[kLabelColour]);
  colours.Directive = ToQtColour(c[kDirectiveColour]);
  colours.Comment = ToQtColour(c[kCommentColour]);
  // The highlighter may be null, in which case the colours are simply not applied.
  if (vex8::ui::TVEX8SourceHighlighter* h = Emulator->SourceView()->Highlighter()) h->SetColours(colours);
}

// Redraws this board from ProgramOptions for option 0 (register base), 1 (port addresses) or 2
// (code layout). It does not call OnViewOption itself, so a listener can call it without starting
// a loop.
void TZELKBoardWindow::ApplyViewOption(int option) {
  switch (option) {
    case 0:
      Emulator->ApplyRegisterHexView();
      Emulator->RefreshPortsAndRegisters();
      break;
    case 1: Emulator->PortsView()->ShowPortAddresses(Processor().GetPorts(), ProgramOptions.ViewIOAddressHex); break;
    case 2: Emulator->RedrawObjectCode(ProgramOptions.ViewCodeExtended); break;
    default: return;
  }
  RefreshChecks();
}

// The option is stored before OnViewOption is called, so a listener that refreshes from
// ProgramOptions sees the new base.
void TZELKBoardWindow::SetRegisterHex(bool hex) {
  ProgramOptions.ViewRegisterHex = hex;
  if (OnViewOption) OnViewOption(*this, 0);
  Emulator->ApplyRegisterHexView();
  Emulator->RefreshPortsAndRegisters();
  RefreshChecks();
}

void TZELKBoardWindow::SetCodeExtended(bool extended) {
  Emulator->SetCodeViewExtended(extended, ProgramOptions.ViewCodeExtended);
  if (OnViewOption) OnViewOption(*this, 2);
  RefreshChecks();
}

// Clicking a checkable entry flips its own tick, even on the choice already active, so both
// entries of a pair are set again from the options. The actions must exist, which is why
// BuildPopups calls this last.
void TZELKBoardWindow::RefreshChecks() {
  // Even indices are the Hex entries and odd ones the Dec entries: with the option off, index 1
  // gives false == false and is ticked.
  for (size_t i = 0; i < 4; ++i) hexDec_[i]->setChecked((i % 2 == 0) == ProgramOptions.ViewRegisterHex);
  compact_->setChecked(!ProgramOptions.ViewCodeExtended);
  extended_->setChecked(ProgramOptions.ViewCodeExtended);
}

// Runs just before the object code popup opens, so the breakpoint entry names the row selected at
// that moment and is hidden when there is none.
void TZELKBoardWindow::PrepareCodePopup() {
  const vex8::ui::TObjCodeView::TSelection s = Emulator->CodeView()->Selection();
  const vex8::TInstructionListRow* row = Emulator->CodeView()->SelectedInstruction();
  (void)s;
  toggleBreak_->setVisible(row != nullptr);
  if (row) {
    char hex[8];
    // The mask limits the address to four hex digits, which fit the buffer with the terminator:
    // 0x123 becomes "0123".
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(row->Address) & 0xFFFFu);
    toggleBreak_->setText(QStringLiteral("&Toggle Break Point at \"%1h\"").arg(QString::fromLatin1(hex)));
  }
}

// Builds one popup per frame in the order registers, ports, memory, object code, the same order
// that kWindowOfFrame and stayOnTop_ use.
void TZELKBoardWindow::BuildPopups() {
  for (QMenu*& menu : popups_) menu = new QMenu(this);
  auto addHexDec = [this](QMenu* menu, size_t first) {
    hexDec_[first] = menu->addAction(QStringLiteral("Registers and Ports in Hex"), this, [this] { SetRegisterHex(true); });
    hexDec_[first + 1] =
        menu->addAction(QStringLiteral("Registers and Ports in Dec"), this, [this] { SetRegisterHex(false); });
    hexDec_[first]->setCheckable(true);
    hexDec_[first + 1]->setCheckable(true);
  };
  addHexDec(popups_[0], 0);
  addHexDec(popups_[1], 2);
  // Memory: the ROM and RAM pages and the stack.
  QMenu* rom = popups_[2]->addMenu(QStringLiteral("G&o to Rom"));
  // The steps are uneven: 0000H, 0100H, 1000H and then every 1000H up to 7000H, nine entries in
  // all.
  for (int32_t a = 0; a < 0x8000; a = a == 0 ? 0x100 : a == 0x100 ? 0x1000 : a + 0x1000) {
    char text[8];
    std::snprintf(text, sizeof text, "%04XH", static_cast<unsigned>(a));
    rom->addAction(QString::fromLatin1(text), this, [this, a] { GoToMemory(a); });
  }
  QMenu* ram = popups_[2]->addMenu(QStringLiteral("&Go to Ram"));
  // Goes from 8000H to F000H in steps of 1000H and ends with FFFFH, the last address.
  for (int32_t a = 0x8000; a <= 0xFFFF; a = a == 0xF000 ? 0xFFFF : a + 0x1000) {
    char text[8];
    std::snprintf(text, sizeof text, "%04XH", static_cast<unsigned>(a));
    ram->addAction(QString::fromLatin1(text), this, [this, a] { GoToMemory(a); });
    if (a == 0xFFFF) break;
  }
  popups_[2]->addAction(QStringLiteral("View Stack Area"), this, [this] { Emulator->ViewStackArea(); });
  // Object code: layout and breakpoint.
  compact_ = popups_[3]->addAction(QStringLiteral("&Compact Object Code View"), this, [this] { SetCodeExtended(false); });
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
    const std::pair<const char*, int> entries[6] = {{"Registers", 0},          {"Memory", 1},      {"Object Code", 5},
                                                    {"Input/Output Ports", 4}, {"Symbol Table", 6}, {"Source Code", 7}};
    // The kind is copied into a new capture because a structured binding cannot be captured by
    // name in C++17.
    for (const auto& [caption, kind] : entries)
      sub->addAction(QString::fromLatin1(caption), this, [this, k = kind] { ShowWindow(k); });
    menu->addSeparator();
    stayOnTop_[i] = menu->addAction(QStringLiteral("Stay On Top"), this,
                                    [this, i](bool on) { SetStayOnTop(static_cast<int>(i), on); });
    stayOnTop_[i]->setCheckable(true);
    // The flag can also change outside the popup, as in RestoreWindowsPlacement, so the tick is
    // read again at each opening.
    connect(menu, &QMenu::aboutToShow, this, [this] { RefreshStayOnTopChecks(); });
  }
  // The popups open on a right click of their frames.
  QWidget* frames[4] = {Emulator->Registers(), Emulator->PortsView(), Emulator->MemoryView(), Emulator->CodeView()};
  for (size_t i = 0; i < 4; ++i) {
    // Without this policy Qt does not emit customContextMenuRequested.
    frames[i]->setContextMenuPolicy(Qt::CustomContextMenu);
    // The local array is captured by value, since the handler runs long after BuildPopups has
    // returned.
    QObject::connect(frames[i], &QWidget::customContextMenuRequested, this, [this, i, frames](const QPoint& p) {
      if (i == 3) PrepareCodePopup();
      popups_[i]->popup(frames[i]->mapToGlobal(p));
    });
  }
  RefreshChecks();
}

}  // namespace zelk::ui

namespace zelk::ui {

// The caller owns the new window; it has no Qt parent that would delete it.
std::unique_ptr<TVEX8Computer> TZELKHost::CreateBoardWindow() { return std::make_unique<TZELKBoardWindow>(); }

}  // namespace zelk::ui
