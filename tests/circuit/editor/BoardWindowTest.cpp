// A VEX8 board in a circuit as a student uses it: inserted from the menus,
// its program loaded from the context menu on the board, its debugger
// windows shown, the animation run by clicking the board's clock, an LED
// lit by the program; the loading refused while the simulation runs, a
// broken program that keeps the good one, the guide, and the window
// placement fitted to the screen.

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/circuit/editor/DialogTestKit.h"
#include "tests/common/LayoutFaults.h"
#include "suite/ui/ScreenPlace.h"
#include <QToolBar>
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/database/AuxData.h"
#include "circuit/simulation/Simulator.h"
#include "micro/vorp/Guide.h"
#include "circuit/editor/BoardGuide.h"
#include "circuit/editor/BoardWindow.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/DialogCommands.h"
#include "circuit/editor/PropertiesDialog.h"
#include "tests/circuit/editor/BoardWindowTestKit.h"

namespace {

using namespace editortest;
using TKind = vex8::TBoardWindowKind;
using boardtest::Board;

TEST_F(Board, LoadFromTheBoardMenuRunAndLightTheLed) {
  BuildBoardAndLed();
  TBoardWindow* window = WindowOf(*board_);
  ASSERT_NE(window, nullptr) << "the board has no window";
  EXPECT_EQ(window->Caption(), TVEX8CircuitBoard::FormatCaption(board_->Name, "", false));

  // The context menu on a board: Load, the debugger windows, the guide, next
  // to the entries every component gets.
  QMenu* menu = RightClickBoard();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->isVisible());
  const QStringList entries = Visible(*menu);
  const qsizetype load = entries.indexOf(QStringLiteral("Load VEX8 Flash ROM"));
  ASSERT_GE(load, 0) << entries.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(entries.mid(load, 3), (QStringList{"Load VEX8 Flash ROM", "VEX8 Debugger", "VEX8 Microcomputer"}));
  for (const char* name : {"ContextEditComs", "ContextWire", "ContextProperties"})
    EXPECT_TRUE(Entry(name)->isVisible()) << name;
  QMenu* debugger = Entry("SimShowVEX8DebuggerTools")->menu();
  ASSERT_NE(debugger, nullptr);
  QStringList windows;
  for (QAction* a : debugger->actions()) windows << a->text();
  EXPECT_EQ(windows,
            (QStringList{"Registers", "Memory", "Object Code", "Input/Output Ports", "Symbol Table", "Source Code"}));

  FileAnswers().push_back(Source("led.vx8", {"      LD A,1", "      OUT (0),A", "STOP: JP STOP"}));
  Entry("SimVEX8LoadFlashROM")->trigger();
  menu->hide();
  Pump();
  EXPECT_EQ(Form().StatusMessage(), "VEX8 ROM loaded");
  EXPECT_TRUE(Boxes().Saw("Program: \"led.vx8\" \rcorrectly assembled and loaded in the Flash ROM!"));
  EXPECT_TRUE(window->IsProgramLoaded());
  EXPECT_EQ(window->GetInstructionCount(), 3);
  EXPECT_EQ(window->Caption(), TVEX8CircuitBoard::FormatCaption(board_->Name, "led.vx8", true));
  // The source window shows the program.
  ASSERT_NE(window->Floating(5), nullptr);
  EXPECT_TRUE(window->Floating(5)->isVisible());
  EXPECT_TRUE(window->Floating(5)->windowTitle().contains(QString::fromStdString(window->Caption())));
  EXPECT_TRUE(window->Debugger().SourceView()->toPlainText().contains("OUT (0),A"));
  EXPECT_TRUE(Form().Action("EditUndo")->isEnabled());

  // !Reset and !Int wired high.
  const TGridPoint reset = zelktest::PinAt(*board_, 1), intLine = zelktest::PinAt(*board_, 2);
  TDigitComp* vcc = Place("CmpInputVcc", {reset.X - 30, reset.Y - 10});
  ASSERT_TRUE(vcc) << reset.X << "," << reset.Y << " " << intLine.X << "," << intLine.Y << " board "
                   << board_->Bounds.Left << "," << board_->Bounds.Top;
  const TGridPoint v = PinFrom(*vcc, 0);
  DrawWire({v, {reset.X - 6, v.Y}, {reset.X - 6, reset.Y}, reset});
  DrawWire({{reset.X - 6, reset.Y}, {reset.X - 6, intLine.Y}, intLine});

  const QImage off = Screen();
  Form().Action("SimStartAnimation")->trigger();
  ASSERT_TRUE(Form().Running()) << Form().StatusMessage();
  EXPECT_FALSE(Form().Action("SimVEX8LoadFlashROM")->isEnabled());
  EXPECT_EQ(State(), (std::pair<std::string, std::string>{"<Start-up Sequence>", "0/8"}));
  const TGridPoint button = RegionPoint(*board_, zelk::TVEX8Region::Button);
  ASSERT_GE(button.X, 0);
  int clicks = 0;
  while (State().first == "<Start-up Sequence>" && clicks < 40) {
    Click(button);
    ++clicks;
  }
  // The start gives the clock its first level, the first of the 17
  // half-periods; each click gives one more.
  EXPECT_EQ(clicks, 16);
  EXPECT_EQ(State().first.substr(0, 7), "0000h: ");
  // LD A,1 and OUT (0),A: the LED lights once the OUT is done.
  const QImage dark = Screen();
  for (int i = 0; i < 2 * (7 + 11) && board_ && window->GetOutputPin(5) != 1; ++i) Click(button);
  EXPECT_EQ(window->GetOutputPin(5), 1);
  EXPECT_EQ(led_->LogicLevel, 1);
  Pump();
  const QImage lit = Screen();
  const TPixelRect r = Ed().GridRectToPaintBox(led_->Bounds);
  const QRect ledArea(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
  EXPECT_NE(dark.copy(ledArea), lit.copy(ledArea)) << "the LED does not light";
  (void)off;

  // Loading is refused while the simulation runs, even when asked for.
  Form().LoadVEX8FlashRom();
  EXPECT_EQ(Form().StatusMessage(), "Stop the simulation before loading the VEX8 Flash ROM!");
  EXPECT_TRUE(window->IsProgramLoaded());
  if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR")) {
    window->ShowWindow(TKind::Registers);
    window->ShowWindow(TKind::ObjectCode);
    window->ShowWindow(TKind::Ports);
    Form().SetZoomLevel(3);
    Pump();
    // The circuit and the floating windows as they stand on the screen.
    QRect all = Form().frameGeometry();
    for (int w = 0; w < 6; ++w)
      if (window->Floating(w)->isVisible()) all |= window->Floating(w)->frameGeometry();
    QImage desk(all.size(), QImage::Format_RGB32);
    desk.fill(Qt::darkGray);
    {
      QPainter painter(&desk);
      painter.drawPixmap(Form().geometry().topLeft() - all.topLeft(), Form().grab());
      for (int w = 0; w < 6; ++w)
        if (window->Floating(w)->isVisible())
          painter.drawPixmap(window->Floating(w)->geometry().topLeft() - all.topLeft(), window->Floating(w)->grab());
    }
    desk.save(QString::fromLocal8Bit(dir) + "/zelk-board-desktop.png");
    Form().grab().save(QString::fromLocal8Bit(dir) + "/zelk-board-running.png");
    window->Floating(2)->grab().save(QString::fromLocal8Bit(dir) + "/zelk-board-objectcode.png");
    window->Floating(0)->grab().save(QString::fromLocal8Bit(dir) + "/zelk-board-registers.png");
    window->Floating(3)->grab().save(QString::fromLocal8Bit(dir) + "/zelk-board-ports.png");
  }
  QTest::keyClick(Form().ScrollBox(), Qt::Key_Escape);
  EXPECT_FALSE(Form().Running());
}

// With the clocks not animated, the object-code window's "Instruction Step"
// runs the board until one instruction ends: the registers follow.
TEST_F(Board, InstructionStepButtonStepsTheBoard) {
  BuildBoardAndLed();
  TBoardWindow* window = WindowOf(*board_);
  ASSERT_NE(window, nullptr);
  LoadProgram(Source("step.vx8", {"      LD A,1", "      INC A", "      INC A", "STOP: JP STOP"}));
  ASSERT_TRUE(window->IsProgramLoaded());
  WireResetAndIntHigh();
  Form().Action("SimStartAnimation")->trigger();
  ASSERT_TRUE(Form().Running()) << Form().StatusMessage();
  // The clock timer sees the clocks stopped and offers the step button.
  QTest::qWait(60);
  window->ShowWindow(TKind::ObjectCode);
  QToolButton* step = window->Floating(2)->AnimStepButton();
  ASSERT_NE(step, nullptr);
  ASSERT_TRUE(step->isVisible());
  vex8::TVEX8Cpu& cpu = window->Debugger().Cpu();
  QLineEdit* a = window->Debugger().Registers()->Edit(vex8::rA);
  // The first step runs the start-up sequence and LD A,1; then one INC each.
  for (int want : {1, 2, 3}) {
    QTest::mouseClick(step, Qt::LeftButton);
    Pump();
    EXPECT_EQ(cpu.GetRegister(vex8::rA), want) << Form().StatusMessage();
    EXPECT_EQ(a->text().toInt(nullptr, 16), want);
  }
  EXPECT_EQ(State().first.substr(0, 7), "0004h: ");
  // Values typed into the register window are taken whole.
  window->SetRegisterHex(true);
  window->ShowWindow(TKind::Registers);
  for (const auto& [index, typed] : {std::pair<int, const char*>{vex8::rA, "3C"}, {vex8::rSP, "8F3A"}}) {
    QLineEdit* edit = window->Debugger().Registers()->Edit(index);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(typed));
    EXPECT_EQ(cpu.GetRegister(index), QString::fromLatin1(typed).toInt(nullptr, 16)) << typed;
    EXPECT_EQ(edit->text(), QString::fromLatin1(typed));
  }
  QTest::mouseClick(step, Qt::LeftButton);
  EXPECT_EQ(cpu.GetRegister(vex8::rA), 0x3C);  // JP STOP keeps A
  // With the clocks animated the button is refused with a notice.
  Settings().ClockAnimated = true;
  QTest::mouseClick(step, Qt::LeftButton);
  EXPECT_EQ(Form().StatusMessage(), "VEX8 board clock currently animated, instruction execution is automatic!");
  EXPECT_EQ(cpu.GetRegister(vex8::rA), 0x3C);
  Settings().ClockAnimated = false;
  QTest::keyClick(Form().ScrollBox(), Qt::Key_Escape);
}

// A new board's six debugger windows open inside the screen, clear of the
// main window's tool bars, each readable where the screen is small: no
// control cut or over another, the memory window's address and sixteen
// bytes, the object code up to its instructions, the symbol table's four
// columns and a few rows of each list.
TEST_F(Board, DebuggerWindowsOpenInsideTheScreenClearOfTheToolBars) {
  BuildBoardAndLed();
  TBoardWindow* window = WindowOf(*board_);
  ASSERT_NE(window, nullptr);
  LoadProgram(Source("place.vx8", {"      LD A,1", "      OUT (0),A", "STOP: JP STOP ; a comment"}));
  for (TKind kind : {TKind::Registers, TKind::Memory, TKind::ObjectCode, TKind::Ports, TKind::Symbols, TKind::Source})
    window->ShowWindow(kind);
  QTest::qWait(250);  // the window manager's framing, where there is one
  QRect bars;
  for (QToolBar* bar : Form().findChildren<QToolBar*>())
    if (bar->isVisible()) bars |= QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  ASSERT_FALSE(bars.isEmpty());
  for (int w = 0; w < 6; ++w) {
    vex8::ui::TFloatingWindow* f = window->Floating(w);
    ASSERT_TRUE(f->isVisible()) << w;
    EXPECT_TRUE(suite::FrameOnScreen(f)) << w << " at " << f->geometry().x() << "," << f->geometry().y() << " "
                                         << f->width() << "x" << f->height() << " content " << f->ContentSize().width()
                                         << "x" << f->ContentSize().height();
    EXPECT_FALSE(f->frameGeometry().intersects(bars)) << w << " covers the tool bars";
    EXPECT_EQ(testing_support::LayoutFaults(f).join(QLatin1Char('\n')).toStdString(), "") << w;
  }
  // The symbol table's four columns show their texts whole.
  vex8::ui::TSymbolGrid* symbols = window->Debugger().SymbolView();
  const QFontMetrics metrics(symbols->font());
  for (int c = 0; c < 4; ++c) {
    const QString text = symbols->model()->index(0, c).data().toString();
    EXPECT_FALSE(text.isEmpty()) << c;
    EXPECT_LE(metrics.horizontalAdvance(text) + 5, symbols->columnWidth(c)) << text.toStdString();
  }
  vex8::ui::TMemoryView* memory = window->Debugger().MemoryView();
  EXPECT_LE(memory->columnViewportPosition(16) + memory->columnWidth(16), memory->viewport()->width());
  EXPECT_GE(memory->viewport()->height() / 16, 6);
  vex8::ui::TObjCodeView* code = window->Debugger().CodeView();
  EXPECT_LE(code->columnViewportPosition(3) + code->columnWidth(3), code->viewport()->width());
  EXPECT_GE(code->viewport()->height() / 16, 3);
  if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR")) {
    // The whole screen as it stands (under X: the windows where the
    // window manager put them).
    WireResetAndIntHigh();
    Form().Action("SimStartAnimation")->trigger();
    for (int i = 0; i < 3; ++i) window->Floating(2)->AnimStepButton()->click();
    QTest::qWait(300);
    if (QScreen* screen = QGuiApplication::primaryScreen())
      screen->grabWindow(0).save(QString::fromLocal8Bit(dir) + "/board-windows-screen.png");
    window->Floating(1)->grab().save(QString::fromLocal8Bit(dir) + "/board-memory-window.png");
    window->Floating(4)->grab().save(QString::fromLocal8Bit(dir) + "/board-symbol-window.png");
    QTest::keyClick(Form().ScrollBox(), Qt::Key_Escape);
  }
  // A saved place outside the screen comes back inside it.
  TVEX8WindowsPlacement far;
  for (TVEX8WindowPlace& p : far.Windows) p = {5000, 4000, 400, 300, true};
  window->RestoreWindowsPlacement(far);
  for (int w = 0; w < 6; ++w) EXPECT_TRUE(suite::FrameOnScreen(window->Floating(w))) << w;
}

TEST_F(Board, ABrokenProgramKeepsTheGoodOneAndAnEmptyBoardDoesNotStart) {
  BuildBoardAndLed();
  TBoardWindow* window = WindowOf(*board_);
  ASSERT_NE(window, nullptr);
  // An empty board: the broken program leaves it empty and says so.
  const std::string broken = Source("broken.vx8", {"START: FROB A"});
  FileAnswers().push_back(broken);
  QMenu* menu = RightClickBoard();
  Entry("SimVEX8LoadFlashROM")->trigger();
  menu->hide();
  Pump();
  EXPECT_EQ(Form().StatusMessage(), "VEX8 ROM not loaded (due to errors in source code)!");
  EXPECT_TRUE(
      Boxes().Saw("Impossible to assembly the program:\r\"broken.vx8\" !\rIt contains errors and does not "
                  "compile: Flash ROM cleared!"));
  EXPECT_FALSE(window->IsProgramLoaded());
  // The animation refuses a board without a program.
  Form().Action("SimStartAnimation")->trigger();
  EXPECT_FALSE(Form().Running());

  // A good program, then the broken one again: the good one stays.
  FileAnswers().push_back(Source("good.vx8", {"LD A,1", "OUT (0),A", "HALT"}));
  menu = RightClickBoard();
  Entry("SimVEX8LoadFlashROM")->trigger();
  menu->hide();
  Pump();
  ASSERT_TRUE(window->IsProgramLoaded());
  const size_t journal = Db().UndoJournal().size();
  Boxes().Boxes.clear();
  Boxes().Answers = {platform::IDYES};
  FileAnswers().push_back(broken);
  menu = RightClickBoard();
  Entry("SimVEX8LoadFlashROM")->trigger();
  menu->hide();
  Pump();
  ASSERT_GE(Boxes().Boxes.size(), 2u);
  EXPECT_EQ(
      Boxes().Boxes[0].Text.rfind("The Flash ROM is not empty!\rIt is loaded with the file: \"good.vx8\" [Size= ", 0),
      0u)
      << Boxes().Boxes[0].Text;
  EXPECT_TRUE(Boxes().Saw("Impossible to assembly the program:\r\"broken.vx8\" !"));
  EXPECT_TRUE(window->IsProgramLoaded());
  EXPECT_EQ(board_->Firmware->FileName, "good.vx8");
  EXPECT_EQ(Db().UndoJournal().size(), journal);
  EXPECT_EQ(window->Caption(), TVEX8CircuitBoard::FormatCaption(board_->Name, "good.vx8", true));

  // No or Cancel to the question: nothing changes and no file dialog opens.
  for (int answer : {platform::IDNO, platform::IDCANCEL}) {
    Boxes().Answers = {answer};
    FileAnswers().push_back(broken);
    Form().Action("SimVEX8LoadFlashROM")->trigger();
    EXPECT_EQ(FileAnswers().size(), 1u) << answer;
    FileAnswers().clear();
    EXPECT_EQ(board_->Firmware->FileName, "good.vx8");
  }
}

TEST_F(Board, DebuggerWindowsFromTheMenusAndSharedDisplayChoices) {
  TDigitComp* a = Place("CmpCPUBoard", {40, 40});
  TDigitComp* b = Place("CmpCPUBoard", {40, 160});
  ASSERT_TRUE(a && b);
  TBoardWindow* wa = WindowOf(*a);
  TBoardWindow* wb = WindowOf(*b);
  ASSERT_TRUE(wa && wb);
  Click(Centre(b));
  struct TCase {
    const char* Action;
    int Window;
  };
  for (const TCase& c :
       {TCase{"SimVEX8ShowRegisters", 0}, TCase{"SimVEX8ShowMemory", 1}, TCase{"SimVEX8ShowObjectCode", 2},
        TCase{"SimVEX8ShowPorts", 3}, TCase{"SimVEX8ShowSymTable", 4}, TCase{"SimVEX8SourceCode", 5}}) {
    ASSERT_TRUE(Form().Action(c.Action)->isEnabled()) << c.Action;
    Form().Action(c.Action)->trigger();
    EXPECT_TRUE(wb->Floating(c.Window)->isVisible()) << c.Action;
    EXPECT_FALSE(wa->Floating(c.Window)->isVisible()) << c.Action;
  }
  EXPECT_EQ(Db().GetSingleSelected(), b);

  // The number base changed in one window changes every board's.
  const bool hex = Settings().ViewRegisterHex;
  wb->FramePopup(0)->actions()[hex ? 1 : 0]->trigger();
  EXPECT_EQ(Settings().ViewRegisterHex, !hex);
  EXPECT_EQ(wa->FramePopup(1)->actions()[hex ? 1 : 0]->isChecked(), true);
  const bool extended = Settings().ViewCodeExtended;
  wa->FramePopup(3)->actions()[extended ? 0 : 1]->trigger();
  EXPECT_EQ(Settings().ViewCodeExtended, !extended);
  EXPECT_TRUE(wb->FramePopup(3)->actions()[extended ? 0 : 1]->isChecked());
  Settings().ViewRegisterHex = hex;
  Settings().ViewCodeExtended = extended;
}

}  // namespace
