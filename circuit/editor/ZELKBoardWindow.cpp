#include "ZELKBoardWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "ZELKHost.h"
#include "ZELKRegistry.h"

namespace zelk::ui {

namespace {

// Floating windows in the order of the placement block.
constexpr const char* kFloatingNames[6] = {"Registers", "Memory", "Object Code", "I/O Ports", "Symbol Table",
                                           "Source"};
// Windows whose size the block keeps.
constexpr bool kSized[6] = {false, true, true, false, true, true};

QRect PrimaryArea() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
  return {0, 0, 1024, 768};
}

}  // namespace

std::function<QRect()> TZELKBoardWindow::ScreenArea;

TBoardEmulatorHolder::TBoardEmulatorHolder(vex8::ui::TEmulatorOptions options)
    : Emulator(new vex8::ui::TVEX8Emulator(std::move(options), nullptr)) {}

QRect TZELKBoardWindow::FitWindow(const QRect& current, const TVEX8WindowPlace& place, const QRect& area) {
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

TZELKBoardWindow::TZELKBoardWindow(vex8::ui::TEmulatorOptions options)
    : TBoardEmulatorHolder(std::move(options)),
      QWidget(nullptr, Qt::Tool),
      TVEX8CircuitBoard(Emulator->Cpu(), Emulator->Assembler()) {
  Emulator->setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Emulator);
  Emulator->setMinimumSize(512, 390);
  resize(652, 480);
  const QRect area = ScreenArea ? ScreenArea() : PrimaryArea();
  move(area.right() + 1 - width(), area.bottom() + 1 - height());

  Emulator->GetViewRegisterHex = [] { return Opzioni.ViewRegisterHex; };
  Emulator->GetViewIOAddressHex = [] { return Opzioni.ViewIOAddressHex; };
  Emulator->GetViewCodeExtended = [] { return Opzioni.ViewCodeExtended; };
  Emulator->SetViewIOAddressHex = [this](bool hex) {
    Opzioni.ViewIOAddressHex = hex;
    if (OnViewOption) OnViewOption(*this, 1);
  };
  Emulator->OnCpuMessage = [this](int32_t flags, const std::string& text) { CpuEvent(flags, text); };
  Emulator->OnAnimStep = [this](uint64_t) { AnimStep(); };
  Emulator->OnTimingStep = [this](uint64_t) { TimingStep(); };
  Emulator->Initialize(true, 0);
  // Until a placement is restored the floating windows stand side by side
  // in the right part of the screen, three above and three below.
  for (int i = 0; i < 6; ++i) {
    if (vex8::ui::TFloatingWindow* w = Floating(i)) {
      const int column = i % 3, row = i / 3;
      w->move(std::max(area.left(), area.right() + 1 - (3 - column) * 380), area.top() + 30 + row * area.height() / 2);
    }
  }
  BuildPopups();
  UpdateCaption({}, {});
}

TZELKBoardWindow::~TZELKBoardWindow() {
  // The floating windows and the processor go before the board's bases.
  Emulator->Finalize();
}

void TZELKBoardWindow::SetComponentID(int64_t id) { TVEX8CircuitBoard::SetComponentID(id); }

void TZELKBoardWindow::UpdateCaption(const std::string& label, const std::string& programName) {
  TVEX8CircuitBoard::UpdateCaption(label, programName);
  setWindowTitle(QString::fromStdString(Caption()));
  SetFloatingCaptions();
}

void TZELKBoardWindow::SetFloatingCaptions() {
  const QString banner = IsProgramLoaded() ? QString() : QStringLiteral(" - not assembled");
  for (int i = 0; i < 6; ++i) {
    if (vex8::ui::TFloatingWindow* w = Floating(i))
      w->setWindowTitle(QString::fromLatin1(kFloatingNames[i]) + QStringLiteral(" -") +
                        QString::fromStdString(Caption()) + banner);
  }
}

void TZELKBoardWindow::SaveWindowsPlacement(TVEX8WindowsPlacement& placement) {
  for (size_t i = 0; i < 6; ++i) {
    vex8::ui::TFloatingWindow* w = Floating(static_cast<int>(i));
    if (!w) continue;
    const QRect g = w->geometry();
    placement.Windows[i] = {g.left(), g.top(), kSized[i] ? g.width() : -1, kSized[i] ? g.height() : -1, true};
  }
  Placement = placement;
}

void TZELKBoardWindow::RestoreWindowsPlacement(const TVEX8WindowsPlacement& placement) {
  Placement = placement;
  const QRect area = ScreenArea ? ScreenArea() : PrimaryArea();
  for (size_t i = 0; i < 6; ++i) {
    vex8::ui::TFloatingWindow* w = Floating(static_cast<int>(i));
    if (!w) continue;
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    TVEX8WindowPlace place = placement.Windows[i];
    if (!kSized[i]) place.Width = place.Height = -1;
    // Restoring never shows a window.
    w->setGeometry(FitWindow(w->geometry(), place, area));
  }
}

void TZELKBoardWindow::ShowWindow(int kind) {
  Emulator->ShowFloatingWindow(kind);
  // A window is fitted into the screen each time it is shown.
  static const int kWindowOfKind[8] = {0, 1, 1, 1, 3, 2, 4, 5};
  if (kind < 0 || kind > 7) return;
  if (vex8::ui::TFloatingWindow* w = Floating(kWindowOfKind[kind])) {
    const QRect g = w->geometry();
    w->setGeometry(FitWindow(g, {g.left(), g.top(), g.width(), g.height(), true},
                             ScreenArea ? ScreenArea() : PrimaryArea()));
  }
}

void TZELKBoardWindow::ShowObjectCodeAt(int32_t row) {
  ShowWindow(5);
  int32_t address = 0;
  Processor().GetRowAddress(row, address);
  if (row >= 0) Emulator->CodeView()->SelectRow(row);
}

void TZELKBoardWindow::RefreshBoardPorts() {
  if (Processor().IsUndefined()) return;
  Emulator->PortsView()->UpdatePorts(Processor().GetPorts(), false, Opzioni.ViewIOAddressHex);
}

bool TZELKBoardWindow::AssembleLines(const std::string& fileName, const std::vector<std::string>& lines,
                                     int32_t& instructions, uint8_t& code, int32_t& errorLine) {
  int32_t symbols = 0;
  return Emulator->Assemble(fileName, lines, nullptr, nullptr, instructions, symbols, code, errorLine);
}

void TZELKBoardWindow::FirmwareLoaded(const TVEX8FirmWare&, const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) text += QString::fromStdString(line) + QLatin1Char('\n');
  Emulator->SetSourceText(text);
  Emulator->ApplyRegisterHexView();
  Emulator->RefreshViews(1);
  RefreshChecks();
  SetFloatingCaptions();
}

void TZELKBoardWindow::ApplyViewOption(int option) {
  switch (option) {
    case 0:
      Emulator->ApplyRegisterHexView();
      Emulator->RefreshPortsAndRegisters();
      break;
    case 1: Emulator->PortsView()->ShowPortAddresses(Processor().GetPorts(), Opzioni.ViewIOAddressHex); break;
    case 2: Emulator->RedrawObjectCode(Opzioni.ViewCodeExtended); break;
    default: return;
  }
  RefreshChecks();
}

void TZELKBoardWindow::SetRegisterHex(bool hex) {
  Opzioni.ViewRegisterHex = hex;
  if (OnViewOption) OnViewOption(*this, 0);
  Emulator->ApplyRegisterHexView();
  Emulator->RefreshPortsAndRegisters();
  RefreshChecks();
}

void TZELKBoardWindow::SetCodeExtended(bool extended) {
  Emulator->SetCodeViewExtended(extended, Opzioni.ViewCodeExtended);
  if (OnViewOption) OnViewOption(*this, 2);
  RefreshChecks();
}

void TZELKBoardWindow::RefreshChecks() {
  for (size_t i = 0; i < 4; ++i) hexDec_[i]->setChecked((i % 2 == 0) == Opzioni.ViewRegisterHex);
  compact_->setChecked(!Opzioni.ViewCodeExtended);
  extended_->setChecked(Opzioni.ViewCodeExtended);
}

void TZELKBoardWindow::PrepareCodePopup() {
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
  // The debugger submenu on every frame.
  for (QMenu* menu : popups_) {
    QMenu* sub = menu->addMenu(QStringLiteral("VEX8 Debugger"));
    const std::pair<const char*, int> entries[6] = {{"Registers", 0},          {"Memory", 1},      {"Object Code", 5},
                                                    {"Input/Output Ports", 4}, {"Symbol Table", 6}, {"Source Code", 7}};
    for (const auto& [caption, kind] : entries)
      sub->addAction(QString::fromLatin1(caption), this, [this, k = kind] { ShowWindow(k); });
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

std::unique_ptr<TOVEX8> TZELKHost::CreateBoardWindow() { return std::make_unique<TZELKBoardWindow>(); }

}  // namespace zelk::ui
