// The emulator window as a user drives it: files, assembly, breakpoints from
// the gutter, the run, the board's switches, suite commands and settings.

#include <gtest/gtest.h>

#include <QClipboard>
#include <csignal>
#include <sys/resource.h>
#include <QMenu>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <filesystem>
#include <map>
#include <iostream>
#include <sstream>

#include "suite/ui/Icons.h"
#include "micro/vorp/Find.h"
#include <QToolBar>
#include <QToolButton>
#include "micro/ui/Frames.h"
#include "suite/Channel.h"
#include "micro/InstructionTable.h"
#include "micro/vorp/Guide.h"
#include "tests/micro/vorp/VorpTestKit.h"
#include "tests/common/NonRegularFiles.h"
#include "tests/common/WriteFaults.h"
#include <QElapsedTimer>

namespace {

using namespace vorptest;
using vex8::vorp::TMainWindow;
namespace fs = std::filesystem;

std::vector<std::string> LoopFile() {
  vex8::TVEX8Ports ports{};
  const int addresses[8] = {5, 1, 2, 3, 9, 1, 2, 3};
  for (int i = 0; i < 8; ++i) ports[static_cast<size_t>(i)].Address = addresses[i];
  std::vector<std::string> lines = {"LOOP: IN A,(5)", "  INC A", "  OUT (9),A", "  LD (8000H),A", "  JP LOOP"};
  vex8::WriteIOSettingBlock(ports, lines);
  return lines;
}

// Clicks the gutter beside a source line (0-based).
void ClickGutter(TMainWindow& f, int line) {
  QTextCursor c(f.Editor()->document()->findBlockByNumber(line));
  const QRect r = f.Editor()->cursorRect(c);
  const QPoint at(f.Editor()->Gutter()->width() / 2,
                  f.Editor()->viewport()->mapTo(f.Editor(), r.center()).y() - f.Editor()->Gutter()->y());
  QTest::mouseClick(f.Editor()->Gutter(), Qt::LeftButton, {}, at);
}

std::map<std::string, std::string> RunTool(const std::string& file, int instructions) {
  return vex8test::RunnerReport(file, instructions, "--input IA=5AH");
}

// Types Text into an input port's box and commits it with Enter.
void TypeIntoPort(TVorp& v, int port, const QString& text) {
  QLineEdit* edit = v.F().Debugger()->PortsView()->PortEdit(port);
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// Opens the loop program, assembles it, sets the breakpoint on the OUT from
// the gutter, types 5A into IA and runs to the breakpoint.
void RunLoopToBreakpoint(TVorp& v) {
  v.F().show();
  v.WriteFile("loop.vx8", LoopFile());
  v.FileAnswers = {v.Path("loop.vx8")};
  v.Trigger("FileOpen");
  v.Trigger("ProjectAssemble");
  ASSERT_TRUE(v.F().Debugger()->Assembled());
  ClickGutter(v.F(), 2);
  v.Trigger("ProjectDebug");
  TypeIntoPort(v, 0, QStringLiteral("5A"));
  v.Trigger("EmuRun");
  ASSERT_TRUE(v.WaitStopped());
}

// Registers and cycles at the breakpoint equal the command-line runner's.
TEST(VorpMain, BreakpointStopAgreesWithTheCommandLineRunner) {
  // The runner is built with the tests (a dependency of vorp_tests): a
  // missing runner is a broken build, not a reason to skip.
  ASSERT_TRUE(fs::exists(testing_support::ToolsDir() / "vex8run"))
      << "vex8run is not built in " << testing_support::ToolsDir();
  TVorp v;
  RunLoopToBreakpoint(v);
  vex8::TVEX8Cpu& cpu = v.F().Debugger()->Cpu();
  ASSERT_EQ(cpu.GetRegister(vex8::rA), 0x5B);
  v.WriteFile("tool.vx8", LoopFile());
  auto tool = RunTool(v.Path("tool.vx8"), 2);
  EXPECT_EQ(Hex(cpu.GetRegister(vex8::rA), 2), tool["A"]);
  EXPECT_EQ(Hex(cpu.GetRegister(vex8::rF), 2), tool["F"]);
  EXPECT_EQ(Hex(cpu.GetRegister(vex8::rB), 2), tool["B"]);
  EXPECT_EQ(Hex(cpu.GetRegister(vex8::rPC), 4), tool["PC"]);
  EXPECT_EQ(Hex(cpu.GetRegister(vex8::rSP), 4), tool["SP"]);
  EXPECT_EQ(std::to_string(cpu.GetTotalCycles()), tool["CYCLES"]);
}

TEST(VorpMain, LoopProgramFromFileToBreakpointAndBack) {
  TVorp v;
  v.F().show();
  v.WriteFile("loop.vx8", LoopFile());
  v.FileAnswers = {v.Path("loop.vx8")};
  v.Trigger("FileOpen");
  ASSERT_EQ(v.F().FileName(), v.Path("loop.vx8"));
  EXPECT_EQ(v.F().Debugger()->Cpu().GetPorts()[0].Address, 5);
  EXPECT_EQ(v.F().Debugger()->Cpu().GetPorts()[4].Address, 9);
  EXPECT_EQ(v.F().Editor()->blockCount(), 5);
  EXPECT_NE(v.F().windowTitle().indexOf(QStringLiteral("Micro Computer Emulator - [loop.vx8]")), -1);

  v.Trigger("ProjectAssemble");
  ASSERT_TRUE(v.F().Debugger()->Assembled());
  EXPECT_NE(v.F().MessageArea()->toPlainText().indexOf(QStringLiteral("-> Code assembled and loaded with success!")),
            -1)
      << v.F().MessageArea()->toPlainText().toStdString();

  ClickGutter(v.F(), 2);  // the OUT
  EXPECT_EQ(v.F().Editor()->BreakpointLines(), std::set<int32_t>{2});

  v.Trigger("ProjectDebug");
  ASSERT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kDebuggerPage);
  TypeIntoPort(v, 0, QStringLiteral("5A"));

  v.Trigger("EmuRun");
  ASSERT_TRUE(v.WaitStopped());
  vex8::TVEX8Cpu& cpu = v.F().Debugger()->Cpu();
  EXPECT_EQ(cpu.GetRegister(vex8::rA), 0x5B);
  EXPECT_EQ(v.F().Debugger()->Registers()->Edit(vex8::rA)->text().toStdString(), "5B");

  v.Trigger("EmuStep");
  ASSERT_TRUE(v.WaitStopped());
  EXPECT_EQ(vex8::TVEX8Cpu::PortLevelsToByte(cpu.GetPorts()[4].Levels), 0x5B);
  EXPECT_EQ(v.F().Debugger()->PortsView()->PortEdit(4)->text().toStdString(), "5B");

  // OA moves to address 0AH in the port-address dialog.
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<vex8::ui::TPortsAddress*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->AddressEdit(4)->selectAll();
    QTest::keyClicks(dialog->AddressEdit(4), QStringLiteral("0A"));
    dialog->accept();
  });
  v.Trigger("ProjectPorts");
  EXPECT_EQ(cpu.GetPorts()[4].Address, 0x0A);
  EXPECT_EQ(v.F().BoardPorts()[4].Address, 0x0A);

  v.F().Pages()->setCurrentIndex(TMainWindow::kEditorPage);
  v.FileAnswers = {v.Path("saved.vx8")};
  v.Trigger("FileSaveAs");
  const std::string bytes = ReadBytes(v.Path("saved.vx8"));
  EXPECT_EQ(
      bytes.rfind(std::string(vex8::kIOSettingMarker), 0) == 0 || bytes.find(std::string(vex8::kIOSettingMarker)) < 3,
      true);
  EXPECT_NE(bytes.find("OA 10\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("LOOP: IN A,(5)\r\n  INC A\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
  const QString text = v.F().Editor()->toPlainText();

  v.F().New();
  v.FileAnswers = {v.Path("saved.vx8")};
  v.Trigger("FileOpen");
  EXPECT_EQ(v.F().Editor()->toPlainText(), text);
  EXPECT_EQ(cpu.GetPorts()[0].Address, 5);
  EXPECT_EQ(cpu.GetPorts()[4].Address, 0x0A);
  EXPECT_EQ(v.F().BoardPorts()[4].Address, 0x0A);
}

// An error line is marked and reached by line, whether or not the source
// fits the editor.
TEST(VorpMain, AssemblyErrorMarksItsLine) {
  for (int count : {40, 8}) {
    TVorp v;
    v.F().show();
    std::vector<std::string> lines(static_cast<size_t>(count), "  NOP");
    lines[static_cast<size_t>(count / 4)] = "  LD Q,7";
    QString text;
    for (const std::string& l : lines) text += QString::fromStdString(l) + QLatin1Char('\n');
    v.F().Editor()->setPlainText(text.chopped(1));
    v.Trigger("ProjectAssemble");
    EXPECT_FALSE(v.F().Debugger()->Assembled());
    ASSERT_EQ(v.F().GutterLines().size(), lines.size()) << count;
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(v.F().GutterLines()[static_cast<size_t>(i)], i == count / 4 ? "@>" : "") << count << " " << i;
    EXPECT_EQ(v.F().Editor()->textCursor().blockNumber(), count / 4);
    EXPECT_EQ(v.F().Editor()->textCursor().positionInBlock(), 0);
  }
}

// A lesson's commands and activations can queue behind its Exit: they
// reach a closed window whose machine is gone, and are dropped there.
TEST(VorpMain, CommandsQueuedBehindExitAreDropped) {
  TVorp v;
  v.F().show();
  v.WriteFile("prog.vx8", {"  NOP"});
  suite::TCommandResult result = suite::TCommandResult::Done;
  v.F().OnMolvoExecCommand("Exit", result);
  EXPECT_FALSE(v.F().isVisible());
  for (const std::string& text : {"Open(" + v.Path("prog") + ")", std::string("New"), std::string("Debug")}) {
    result = suite::TCommandResult::Done;
    v.F().OnMolvoExecCommand(text, result);
    EXPECT_EQ(result, suite::TCommandResult::Done) << text;
  }
  EXPECT_NE(v.F().FileName(), v.Path("prog.vx8"));
  // Nor does a late request to come to the front bring it back.
  v.F().show();
  QApplication::processEvents();
  EXPECT_FALSE(v.F().isVisible());
}

TEST(VorpMain, SuiteCommands) {
  TVorp v;
  v.F().show();
  v.WriteFile("prog.vx8", {"  NOP"});
  const std::string typed = "  LD A,1";
  v.F().Editor()->setPlainText(QString::fromStdString(typed));

  suite::TCommandResult result = suite::TCommandResult::Done;
  v.FileAnswers = {v.Path("as.vx8")};
  v.F().OnMolvoExecCommand("SaveAsX", result);
  EXPECT_EQ(result, suite::TCommandResult::Done);
  EXPECT_TRUE(fs::exists(v.Path("as.vx8")));
  EXPECT_TRUE(v.FileAnswers.empty());

  v.F().Editor()->selectAll();
  v.F().Editor()->insertPlainText(QStringLiteral("  LD A,2"));
  const std::string before = ReadBytes(v.Path("as.vx8"));
  result = suite::TCommandResult::Done;
  v.F().OnMolvoExecCommand("SaveAll", result);
  EXPECT_EQ(result, suite::TCommandResult::Done);
  EXPECT_EQ(ReadBytes(v.Path("as.vx8")), before);
  EXPECT_TRUE(v.F().Editor()->document()->isModified());

  v.F().Editor()->document()->setModified(false);
  result = suite::TCommandResult::Done;
  v.F().OnMolvoExecCommand("Open(" + v.Path("prog") + ")", result);
  EXPECT_EQ(result, suite::TCommandResult::Done);
  EXPECT_EQ(v.F().FileName(), v.Path("prog.vx8"));
  EXPECT_TRUE(v.F().Downloaded());
  EXPECT_TRUE(fs::exists(v.Path("prog.vx8")));  // the suite's file is never deleted
  EXPECT_EQ(v.F().RecentFiles()[1], "+" + v.Path("prog.vx8"));

  const struct {
    std::string Text;
    suite::TCommandResult Result;
    std::string Box;
  } errors[] = {
      {"Open(prog", suite::TCommandResult::SyntaxError, "Error: Molvo Command Sintax Error (Open(prog)"},
      {"Step", suite::TCommandResult::UnknownCommand, "Error: Unknown m-Vrp Command received from Molvo(Step)"},
      {"Running", suite::TCommandResult::UnknownCommand, "Error: Unknown m-Vrp Command received from Molvo(Running)"},
  };
  for (const auto& e : errors) {
    result = suite::TCommandResult::Done;
    v.F().OnMolvoExecCommand(e.Text, result);
    EXPECT_EQ(result, e.Result) << e.Text;
    // The suite reports the failure with a second call.
    v.F().OnMolvoExecCommand(e.Text, result);
    EXPECT_TRUE(v.HasBox(e.Box)) << e.Box;
  }

  // Keywords ignore case; "Open" alone starts a new document.
  v.FileAnswers = {""};
  result = suite::TCommandResult::Done;
  v.F().OnMolvoExecCommand("OPENDLG", result);
  EXPECT_TRUE(v.FileAnswers.empty());
  result = suite::TCommandResult::Done;
  v.F().OnMolvoExecCommand("Open", result);
  EXPECT_EQ(result, suite::TCommandResult::Done);
  EXPECT_TRUE(v.F().FileName().empty());

  // Save of a file the suite handed over asks for a name.
  v.F().OpenNamedFile(v.Path("prog.vx8"));
  v.F().Editor()->appendPlainText(QStringLiteral("  NOP"));
  v.FileAnswers = {""};
  v.Trigger("FileSave");
  EXPECT_TRUE(v.FileAnswers.empty());
}

TEST(VorpMain, CommandLineFileIsOpenedAndKept) {
  testing_support::TTempDir keep;
  const std::string file = (keep.path() / "cmd.vx8").string();
  ASSERT_TRUE(vex8::WriteSourceFile(file, {"  HALT"}));
  TVorp v({file});
  QTest::qWait(20);
  EXPECT_EQ(v.F().FileName(), file);
  EXPECT_FALSE(v.F().Downloaded());  // started alone
  EXPECT_TRUE(fs::exists(file));
}

TEST(VorpMain, ConnectedStartUsesThePrivateRuntimeFolder) {
  TVorp v({}, true);
  ASSERT_NE(v.F().IpcTool(), nullptr);
  EXPECT_TRUE(v.F().IpcTool()->RunsAlone());
  EXPECT_FALSE(v.F().findChild<QMenu*>(QStringLiteral("MenuMolvo"))->menuAction()->isVisible());
  EXPECT_FALSE(fs::is_empty(v.Path("run")));
}

TEST(VorpMain, SettingsFirstStartAndMistypedValues) {
  std::string file;
  {
    TVorp v;
    file = v.SettingsFile();
    v.F().close();
    QSettings s(QString::fromStdString(file), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("DefaultUser/m-Vrp/Setting"));
    // Every stored value, in the reading order (ShowSplash is never stored).
    const std::vector<std::string> expected = {
        "LastPathUsed",       "MainFormMaximized",   "MainForm_Left",        "MainForm_Top",       "MainForm_Width",
        "MainForm_Height",    "StatusBar_Visible",   "SimbolTable_Left",     "SimbolTable_Top",    "SimbolTable_Width",
        "SimbolTable_Height", "AsmGuide_Left",       "AsmGuide_Top",         "AsmGuide_Width",     "AsmGuide_Height",
        "AsmGuide_Maximized", "AsmGuide_Path",       "AsmGuide_TabIndex",    "ViewRegisterHex",    "ViewIOAddressHex",
        "ViewCodeExtended",   "ViewMessagesArea",    "ColorHL_Enabled",      "ColorHL_Directives", "ColorHL_Labels",
        "ColorHL_Comments",   "ColorHL_Istructions", "PositionClockTrackBar"};
    EXPECT_EQ(vex8::vorp::SettingNames(), expected);
    for (const std::string& name : vex8::vorp::SettingNames())
      EXPECT_TRUE(s.contains(QString::fromStdString(name))) << name;
    EXPECT_EQ(s.value(QStringLiteral("ViewRegisterHex")).toInt(), 1);
    EXPECT_EQ(s.value(QStringLiteral("ColorHL_Directives")).toInt(), 0x00FF00FF);
    EXPECT_EQ(s.value(QStringLiteral("PositionClockTrackBar")).toInt(), 4);  // -1 put the bar at 4
    s.endGroup();
    EXPECT_TRUE(s.childGroups().contains(QStringLiteral("DefaultUser")));
    // Mistyped values.
    s.setValue(QStringLiteral("DefaultUser/m-Vrp/Setting/ViewRegisterHex"), QStringLiteral("yes please"));
    s.setValue(QStringLiteral("DefaultUser/m-Vrp/Setting/ColorHL_Labels"), QStringLiteral("red"));
    s.setValue(QStringLiteral("DefaultUser/m-Vrp/Setting/ViewCodeExtended"), 1);
    s.setValue(QStringLiteral("DefaultUser/m-Vrp/Setting/AsmGuide_Path"), QStringLiteral("/elsewhere/"));
    s.setValue(QStringLiteral("DefaultUser/m-Vrp/RecentsFiles/File_1"), QStringLiteral("/x/a.vx8"));
    s.sync();
    v.Form.reset();
    v.Create();
    EXPECT_TRUE(v.F().Options().ViewRegisterHex);
    EXPECT_EQ(v.F().Options().ColorHL_Labels, 0x00FF0000);
    EXPECT_TRUE(v.F().Options().ViewCodeExtended);
    EXPECT_EQ(v.F().Options().AsmGuide_Path, v.Path("guide") + "/");
    EXPECT_EQ(v.F().RecentFiles()[1], "/x/a.vx8");
    EXPECT_TRUE(v.F().Action("FileRecent1")->isVisible());
    EXPECT_FALSE(v.F().Action("FileRecent2")->isVisible());
  }
}

TEST(VorpMain, BoardSwitchesAndPageRules) {
  TVorp v;
  v.F().show();
  v.F().Pages()->setCurrentIndex(TMainWindow::kBoardPage);
  EXPECT_FALSE(v.F().Action("FileNew")->isEnabled());
  EXPECT_TRUE(v.F().Action("FileExit")->isEnabled());
  // Leaving without touching a switch never marks the source modified.
  v.F().Pages()->setCurrentIndex(TMainWindow::kEditorPage);
  EXPECT_FALSE(v.F().Editor()->document()->isModified());
  EXPECT_TRUE(v.F().Action("FileNew")->isEnabled());

  // IB takes IA's address: the board page stays, with the warning.
  v.F().Pages()->setCurrentIndex(TMainWindow::kBoardPage);
  const vex8::TVEX8Ports ports = v.F().Debugger()->Cpu().GetPorts();
  for (int bit = 0; bit < 8; ++bit)
    if (((ports[0].Address ^ ports[1].Address) >> bit) & 1)
      QTest::mouseClick(v.F().Board()->Switch(8 + bit), Qt::LeftButton);
  EXPECT_EQ(v.F().BoardPorts()[1].Address, ports[0].Address);
  v.F().Pages()->setCurrentIndex(TMainWindow::kEditorPage);
  EXPECT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kBoardPage);
  EXPECT_TRUE(v.HasBox("I/O address duplicated!\r\nYou must set different addresses for the I/O Ports"));

  // OA may share IA's address; bit 7 of IB makes the inputs distinct.
  QTest::mouseClick(v.F().Board()->Switch(8 + 7), Qt::LeftButton);
  v.F().Pages()->setCurrentIndex(TMainWindow::kEditorPage);
  ASSERT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kEditorPage);
  EXPECT_EQ(v.F().Debugger()->Cpu().GetPorts()[1].Address, ports[0].Address ^ 0x80);
  EXPECT_TRUE(v.F().Editor()->document()->isModified());

  // The debugger page leaves only Exit in the File menu.
  v.F().Pages()->setCurrentIndex(TMainWindow::kDebuggerPage);
  EXPECT_FALSE(v.F().Action("FileOpen")->isEnabled());
  EXPECT_FALSE(v.F().Action("ProjectAssemble")->isEnabled());
  EXPECT_FALSE(v.F().findChild<QMenu*>(QStringLiteral("MenuEmulation"))->menuAction()->isEnabled());
}

TEST(VorpMain, TypingDropsTheProgramFunctionKeysDoNot) {
  TVorp v;
  v.F().show();
  v.F().Editor()->setPlainText(QStringLiteral("  NOP\n  HALT"));
  v.Trigger("ProjectAssemble");
  ASSERT_TRUE(v.F().Debugger()->Assembled());
  QTest::keyClick(v.F().Editor(), Qt::Key_F5);
  QTest::keyClick(v.F().Editor(), Qt::Key_F12);
  EXPECT_TRUE(v.F().Debugger()->Assembled());
  QTest::keyClick(v.F().Editor(), Qt::Key_X);
  EXPECT_FALSE(v.F().Debugger()->Assembled());
  EXPECT_TRUE(v.F().MessageArea()->toPlainText().isEmpty());
  EXPECT_EQ(v.F().StatusPanel(1)->text(), QStringLiteral("Modified"));
}

TEST(VorpMain, EmptyEditorSaveReplacesTheOldFile) {
  TVorp v;
  v.WriteFile("old.vx8", {"  LD A,1", "  HALT"});
  v.FileAnswers = {v.Path("old.vx8")};
  v.Trigger("FileOpen");
  v.F().Editor()->selectAll();
  QTest::keyClick(v.F().Editor(), Qt::Key_Delete);
  v.Trigger("FileSave");
  const std::string bytes = ReadBytes(v.Path("old.vx8"));
  EXPECT_EQ(bytes.find("LD A,1"), std::string::npos);
  std::vector<std::string> lines;
  ASSERT_TRUE(vex8::ReadSourceFile(v.Path("old.vx8"), lines));
  EXPECT_EQ(lines.size(), vex8::kIOSettingLines);  // the block only
  EXPECT_FALSE(v.F().Editor()->document()->isModified());
}

// At VORP's default size (853 x 600) the debugger page shows every control
// of its tool bar, with pictures, each caption beside its value, and the
// memory view all its columns and more than a handful of rows; the editor's
// bar fits too.  At 682 wide (the default on 1024 x 768) and at 640, the
// window's least, the captions go over their values and still every
// control shows.
TEST(VorpMain, DebuggerPageFitsTheDefaultWindow) {
  TVorp v;
  v.Form->resize(853, 600);
  v.F().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.F()));
  EXPECT_EQ(suite::ToolBarActionsInOverflow(&v.F()), QStringList());
  EXPECT_EQ(suite::ToolBarActionsWithoutIcon(&v.F()), QStringList());
  v.WriteFile("loop.vx8", LoopFile());
  v.FileAnswers = {v.Path("loop.vx8")};
  v.Trigger("FileOpen");
  v.Trigger("ProjectDebug");
  ASSERT_TRUE(v.F().Debugger()->Assembled());
  QCoreApplication::processEvents();
  EXPECT_EQ(v.F().size(), QSize(853, 600));
  EXPECT_EQ(suite::ToolBarActionsInOverflow(&v.F()), QStringList());
  EXPECT_EQ(suite::ToolBarActionsWithoutIcon(&v.F()), QStringList());
  vex8::ui::TEmulatorWindow* d = v.F().Debugger();
  QToolBar* bar = d->ToolBar();
  for (QWidget* w : {static_cast<QWidget*>(d->ResetButton()), static_cast<QWidget*>(d->IntButton()),
                     static_cast<QWidget*>(d->ClockAnimation()), static_cast<QWidget*>(d->CounterLabel(2))}) {
    EXPECT_TRUE(w->isVisible()) << w->metaObject()->className();
    EXPECT_TRUE(bar->rect().contains(OnBar(d, w))) << w->metaObject()->className();
  }
  vex8::ui::TMemoryView* memory = d->MemoryView();
  EXPECT_LE(memory->columnViewportPosition(33) + memory->columnWidth(33), memory->viewport()->width());
  EXPECT_GE(memory->viewport()->height() / 16, 8);
  vex8::ui::TObjCodeView* code = d->CodeView();
  EXPECT_LE(code->columnViewportPosition(3) + code->columnWidth(3), code->viewport()->width());

  // Each caption and the value it names, at the width given: on one line
  // (the same middle) or the caption right over its value.
  const struct {
    const char* Caption;
    QWidget* Value;
  } pairs[] = {
      {"Animation Speed", d->SpeedBar()}, {"Clock Cycles:", d->CounterLabel(0)}, {"Last:", d->CounterLabel(2)}};
  const struct {
    int Width;
    bool Stacked;
  } widths[] = {{853, false}, {682, true}, {640, true}};
  for (const auto& w : widths) {
    v.Form->resize(w.Width, 600);
    QCoreApplication::processEvents();
    ASSERT_EQ(v.F().width(), w.Width);
    ShowLongestCounters(d);
    EXPECT_EQ(suite::ToolBarActionsInOverflow(&v.F()).join(QStringLiteral(", ")).toStdString(), "") << w.Width;
    EXPECT_EQ(DebuggerBarFaults(d).join(QLatin1Char('\n')).toStdString(), "") << w.Width;
    for (const auto& p : pairs) {
      QLabel* caption = BarCaption(d, QString::fromLatin1(p.Caption));
      ASSERT_NE(caption, nullptr) << p.Caption;
      const QRect c = OnBar(d, caption);
      const QRect value = OnBar(d, p.Value);
      if (w.Stacked) {
        EXPECT_LT(c.bottom(), value.top()) << p.Caption << " at " << w.Width;
        EXPECT_LT(c.left(), value.right()) << p.Caption << " at " << w.Width;
        EXPECT_LT(value.left(), c.right()) << p.Caption << " at " << w.Width;
      } else {
        EXPECT_LT(c.right(), value.left()) << p.Caption << " at " << w.Width;
        EXPECT_LE(std::abs(c.center().y() - value.center().y()), 1) << p.Caption << " at " << w.Width;
      }
    }
  }
}

// The colour a row of the object-code view shows on the screen (taken at
// the left edge of its empty label cell).
QColor CodeRowColour(vex8::ui::TObjCodeView* view, int row) {
  view->scrollTo(view->model()->index(row, 0));
  QCoreApplication::processEvents();
  const QImage shot = view->viewport()->grab().toImage();
  const QRect cell = view->visualRect(view->model()->index(row, 2));
  return QColor(shot.pixel(cell.left() + 2, cell.center().y()));
}

// Stopped on a breakpoint, the current row shows the breakpoint's current
// colour even though it is selected; a selected breakpoint row that is not
// current shows maroon, a selected plain current row navy.
TEST(VorpMain, CurrentRowOnABreakpointShowsAsBreakpoint) {
  TVorp v;
  RunLoopToBreakpoint(v);
  vex8::ui::TObjCodeView* view = v.F().Debugger()->CodeView();
  const int current = view->Model().CurrentRow();
  ASSERT_EQ(current, 2);  // OUT (9),A
  ASSERT_TRUE(view->selectionModel()->isRowSelected(current, {}));
  EXPECT_EQ(CodeRowColour(view, current), QColor(255, 0, 255));
  // A breakpoint on JP LOOP, selected with the mouse.
  v.F().Debugger()->ToggleBreakpointAtLine(4);
  const QRect jp = view->visualRect(view->model()->index(4, 2));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, jp.center());
  ASSERT_TRUE(view->selectionModel()->isRowSelected(4, {}));
  EXPECT_EQ(CodeRowColour(view, 4), QColor(128, 0, 0));
  EXPECT_EQ(CodeRowColour(view, current), QColor(255, 0, 255));
  // Without the breakpoint, the selected current row is navy, and silver
  // once another row is selected.
  v.F().Debugger()->ToggleBreakpointAtLine(2);
  const QRect out = view->visualRect(view->model()->index(current, 2));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, out.center());
  EXPECT_EQ(CodeRowColour(view, current), QColor(0, 0, 128));
  EXPECT_EQ(CodeRowColour(view, 4), QColor(255, 0, 0));
  const QRect inc = view->visualRect(view->model()->index(1, 2));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, inc.center());
  EXPECT_EQ(CodeRowColour(view, current), QColor(192, 192, 192));
}

// Every register box takes a whole typed value: two hex digits for the
// 8-bit registers, four for SP, IX and IY, and in decimal three and five.
TEST(VorpMain, TypedRegisterValuesAreTakenWhole) {
  TVorp v;
  v.F().show();
  v.WriteFile("regs.vx8", {"  NOP", "  HALT"});
  v.FileAnswers = {v.Path("regs.vx8")};
  v.Trigger("FileOpen");
  v.Trigger("ProjectDebug");
  ASSERT_TRUE(v.F().Debugger()->Assembled());
  vex8::ui::TVEX8RegisterFrame* frame = v.F().Debugger()->Registers();
  vex8::TVEX8Cpu& cpu = v.F().Debugger()->Cpu();
  struct TCase {
    int Register;
    const char* Hex;
    const char* Dec;
  };
  const TCase cases[] = {{vex8::rA, "3C", "200"},     {vex8::rF, "D7", "131"},     {vex8::rB, "1F", "255"},
                         {vex8::rC, "A0", "160"},     {vex8::rD, "0E", "14"},      {vex8::rE, "7B", "123"},
                         {vex8::rH, "C4", "196"},     {vex8::rL, "55", "85"},      {vex8::rSP, "8F3A", "65000"},
                         {vex8::rIX, "1234", "4660"}, {vex8::rIY, "ABCD", "43981"}};
  for (bool hex : {true, false}) {
    v.Trigger(hex ? "ViewHex" : "ViewDec");
    for (const TCase& c : cases) {
      QLineEdit* edit = frame->Edit(c.Register);
      ASSERT_NE(edit, nullptr) << c.Register;
      ASSERT_TRUE(edit->isEnabled()) << c.Register;
      edit->setFocus();
      edit->selectAll();
      const QString typed = QString::fromLatin1(hex ? c.Hex : c.Dec);
      QTest::keyClicks(edit, typed);
      EXPECT_EQ(cpu.GetRegister(c.Register), typed.toInt(nullptr, hex ? 16 : 10)) << c.Register << " " << hex;
      EXPECT_EQ(edit->text(), typed) << c.Register << " " << hex;
    }
  }
  v.Trigger("ViewHex");
}

// A save that fails part way (here the file size limit stops the write at
// 4096 bytes, as a full disk would) keeps the old file whole, tells the user
// and leaves the document modified; no temporary file stays behind.
TEST(VorpMain, AFailedSaveKeepsTheOldFile) {
  TVorp v;
  v.WriteFile("keep.vx8", {"  LD A,1", "  HALT"});
  const std::string before = ReadBytes(v.Path("keep.vx8"));
  v.FileAnswers = {v.Path("keep.vx8")};
  v.Trigger("FileOpen");
  QStringList text;
  for (int i = 0; i < 600; ++i) text << QStringLiteral("  LD A,%1 ; line %2").arg(i % 200).arg(i);
  v.F().Editor()->selectAll();
  v.F().Editor()->insertPlainText(text.join(QLatin1Char('\n')));
  ASSERT_TRUE(v.F().Editor()->document()->isModified());

  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit{}, saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  v.Boxes.clear();
  v.Trigger("FileSave");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(ReadBytes(v.Path("keep.vx8")), before);
  EXPECT_TRUE(v.HasBox("File system error, or insufficient autorization to save the file")) << v.Boxes.size();
  EXPECT_TRUE(v.F().Editor()->document()->isModified());
  for (const auto& entry : fs::directory_iterator(v.Dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".keep.vx8."), std::string::npos) << entry.path();

  // With room again the same save replaces the file.
  v.Trigger("FileSave");
  std::vector<std::string> lines;
  ASSERT_TRUE(vex8::ReadSourceFile(v.Path("keep.vx8"), lines));
  EXPECT_EQ(lines.size(), vex8::kIOSettingLines + 600);
  EXPECT_FALSE(v.F().Editor()->document()->isModified());
}

TEST(VorpMain, SameFileByAnotherNameAsksToReload) {
  TVorp v;
  v.WriteFile("same.vx8", {"  NOP"});
  v.FileAnswers = {v.Path("same.vx8")};
  v.Trigger("FileOpen");
  v.F().Editor()->appendPlainText(QStringLiteral("  HALT"));
  // Another spelling of the same file: reload (Yes), save first? No.
  // Save the changes first? No; reload? Yes; save under another name? No.
  v.Answers = {platform::IDNO, platform::IDYES, platform::IDNO};
  v.F().OpenDownLoadFile((v.Dir.path() / "." / "same.vx8").string(), {.NotifyTitle = true});
  EXPECT_TRUE(v.HasBox("is already in the editor.\r\nDo you want to reload it?"));
  EXPECT_TRUE(v.HasBox("currently loaded in the editor has been modified."));
  EXPECT_EQ(v.F().Editor()->toPlainText(), QStringLiteral("  NOP"));
  // A file whose name differs only in case is another file.
  v.WriteFile("SAME.vx8", {"  HALT"});
  v.Boxes.clear();
  v.F().OpenDownLoadFile(v.Path("SAME.vx8"), {.NotifyTitle = true});
  EXPECT_FALSE(v.HasBox("already in the editor"));
  EXPECT_EQ(v.F().Editor()->toPlainText(), QStringLiteral("  HALT"));
}

TEST(VorpMain, DroppedFilesAndLongPaths) {
  TVorp v;
  fs::path deep = v.Dir.path();
  while (deep.string().size() < 300) deep /= "a-rather-long-folder-name";
  fs::create_directories(deep);
  const std::string file = (deep / "drop.VX8").string();
  ASSERT_TRUE(vex8::WriteSourceFile(file, {"  NOP"}));
  v.WriteFile("notes.txt", {"hello"});
  v.F().OpenDroppedFiles({QString::fromStdString(v.Path("notes.txt"))});
  EXPECT_TRUE(v.F().FileName().empty());
  v.F().OpenDroppedFiles({QString::fromStdString(file), QString::fromStdString(v.Path("notes.txt"))});
  EXPECT_EQ(v.F().FileName(), file);
  EXPECT_EQ(v.F().RecentFiles()[1], file);
}

TEST(VorpMain, RecentFilesMoveUp) {
  TVorp v;
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) {
    names.push_back(v.Path("r" + std::to_string(i) + ".vx8"));
    v.WriteFile("r" + std::to_string(i) + ".vx8", {"  NOP"});
    v.F().OpenDownLoadFile(names.back(), {.NotifyTitle = true});
  }
  EXPECT_EQ(v.F().RecentFiles()[1], names[8]);
  EXPECT_EQ(v.F().RecentFiles()[8], names[1]);  // r0 dropped
  v.Trigger("FileRecent5");                     // r4
  EXPECT_EQ(v.F().FileName(), names[4]);
  EXPECT_EQ(v.F().RecentFiles()[1], names[4]);
  EXPECT_EQ(v.F().RecentFiles()[2], names[8]);
  EXPECT_EQ(v.F().RecentFiles()[5], names[5]);
  EXPECT_EQ(v.F().RecentFiles()[6], names[3]);
  EXPECT_EQ(v.F().Action("FileRecent1")->text(), QStringLiteral("&1  r4.vx8"));
}

TEST(VorpMain, ForcedCloseDuringADialogWaitsForTheCommand) {
  TVorp v;
  v.F().show();
  v.F().Editor()->insertPlainText(QStringLiteral("  NOP"));
  bool closedInside = false;
  v.DuringBox = [&](const std::string& text) {
    if (text.find("has been modified") == std::string::npos) return;
    v.Keys = Qt::ControlModifier | Qt::ShiftModifier;
    v.F().close();
    closedInside = !v.F().isVisible();
  };
  v.Answers = {platform::IDNO, platform::IDNO};
  v.Trigger("FileNew");
  v.DuringBox = nullptr;
  EXPECT_FALSE(closedInside);  // the window under the dialog stays
  EXPECT_TRUE(v.F().Editor()->toPlainText().isEmpty());
  QTest::qWait(20);
  EXPECT_FALSE(v.F().isVisible());  // closed once the command ended
}

TEST(VorpMain, PasteKeepsTheClipboardPlain) {
  TVorp v;
  auto* mime = new QMimeData;
  mime->setText(QStringLiteral("START: LD A,5 ; five"));
  QGuiApplication::clipboard()->setMimeData(mime);
  v.Trigger("EditPaste");
  EXPECT_EQ(v.F().Editor()->toPlainText(), QStringLiteral("START: LD A,5 ; five"));
  const QMimeData* after = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(after->text(), QStringLiteral("START: LD A,5 ; five"));
  EXPECT_FALSE(after->hasHtml());
}

TEST(VorpMain, FindToTheEnd) {
  TVorp v;
  v.F().show();
  v.F().Editor()->setPlainText(QStringLiteral("  ld a,1\n  LD B,2\n  nop"));
  v.Trigger("EditFind");
  vex8::vorp::TFindDialog* dialog = nullptr;
  for (QDialog* d : v.F().findChildren<QDialog*>())
    if (auto* f = dynamic_cast<vex8::vorp::TFindDialog*>(d)) dialog = f;
  ASSERT_NE(dialog, nullptr);
  dialog->TextEdit()->setText(QStringLiteral("LD"));
  dialog->MatchCase()->setChecked(true);
  QTest::mouseClick(dialog->FindButton(), Qt::LeftButton);
  EXPECT_EQ(v.F().Editor()->textCursor().blockNumber(), 1);
  EXPECT_EQ(v.F().Editor()->textCursor().selectedText(), QStringLiteral("LD"));
  QTest::mouseClick(dialog->FindButton(), Qt::LeftButton);
  EXPECT_TRUE(v.HasBox("End of document reached!"));
  EXPECT_EQ(v.F().Editor()->textCursor().position(), 0);
}

TEST(VorpMain, PrintToPdf) {
  TVorp v;
  v.F().Editor()->setPlainText(QStringLiteral("  LD A,1\n  HALT"));
  const std::string pdf = v.Path("out.pdf");
  vex8::vorp::TStartOptions unused;
  (void)unused;
  // The print dialog is answered by choosing a PDF file.
  v.Form.reset();
  vex8::vorp::TStartOptions o;
  o.ConnectSuite = false;
  o.UseSettingsStore = false;
  o.MessageBox = [](const std::string&, const std::string&, unsigned) { return 1; };
  o.PrintDialog = [pdf](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  v.Form = std::make_unique<TMainWindow>(o);
  v.F().Editor()->setPlainText(QStringLiteral("  LD A,1\n  HALT"));
  v.Trigger("FilePrint");
  EXPECT_EQ(ReadBytes(pdf).rfind("%PDF", 0), 0u);
}

// File > Print to a PDF over an older one: a fault on the way leaves the
// older file byte for byte and the user hears why; nothing else stays in
// the folder.  Without a fault the file is replaced.
TEST(VorpMain, PrintingToAFileKeepsTheOldFileUnderEveryFault) {
  using namespace testing_support;
  TVorp v;
  QStringList text;
  for (int i = 0; i < 60; ++i) text << QStringLiteral("  LD A,%1 ; line %2").arg(i % 200).arg(i);
  v.F().Editor()->setPlainText(text.join(QLatin1Char('\n')));
  fs::create_directories(v.Dir.path() / "out");
  const fs::path pdf = v.Dir.path() / "out" / "source.pdf";
  v.PrintDialog = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf.string()));
    return true;
  };
  const std::string old = "%PDF-1.4\n% the printout of last week\n%%EOF\n";
  for (const TWriteFault fault : kEveryWriteFault) {
    SCOPED_TRACE(WriteFaultName(fault));
    { std::ofstream(pdf, std::ios::binary) << old; }
    const auto entries = FolderEntries(pdf.parent_path());
    v.Boxes.clear();
    {
      TWriteFaultScope scope(fault, pdf);
      v.Trigger("FilePrint");
    }
    EXPECT_EQ(FileBytes(pdf), old);
    EXPECT_EQ(FolderEntries(pdf.parent_path()), entries);
    ASSERT_EQ(v.Boxes.size(), 1u);
    EXPECT_NE(v.Boxes[0].Text.find(pdf.string()), std::string::npos) << v.Boxes[0].Text;
    EXPECT_NE(v.Boxes[0].Text.find(WriteFaultReason(fault)), std::string::npos) << v.Boxes[0].Text;
  }
  v.Boxes.clear();
  v.Trigger("FilePrint");
  EXPECT_TRUE(v.Boxes.empty());
  const std::string printed = FileBytes(pdf);
  EXPECT_EQ(printed.rfind("%PDF", 0), 0u);
  EXPECT_GT(printed.size(), 4096u) << "the size limit must cut the printout";
}

TEST(VorpGuide, TabsPagesAndStoredTab) {
  TVorp v;
  v.F().show();
  v.F().Options().AsmGuide_TabIndex = 99;  // outside the tabs
  v.Trigger("HelpGuide");
  QPointer<vex8::vorp::TGuideWindow> guide = v.F().Guide();
  ASSERT_TRUE(guide);
  EXPECT_EQ(guide->Tabs()->currentIndex(), 0);
  v.Trigger("HelpGuide");
  EXPECT_EQ(v.F().Guide(), guide.data());
  guide->Tabs()->setCurrentIndex(9);
  EXPECT_TRUE(guide->Address().endsWith(QStringLiteral("Instr_06_Jump.htm")));
  EXPECT_NE(guide->Browser()->toPlainText().indexOf(QStringLiteral("JP")), -1);
  guide->close();
  QTest::qWait(5);
  EXPECT_FALSE(guide);
  EXPECT_EQ(v.F().Options().AsmGuide_TabIndex, 9);
  v.Trigger("HelpGuide");
  EXPECT_EQ(v.F().Guide()->Tabs()->currentIndex(), 9);
}

// The guide's seventeen tabs wrap onto several rows at the window's width:
// every caption shows whole, none is scrolled away; a click on a tab of a
// lower row shows its page.
TEST(VorpGuide, TabsWrapOntoRowsAndAllShow) {
  TVorp v;
  v.F().show();
  v.Trigger("HelpGuide");
  vex8::vorp::TGuideWindow* guide = v.F().Guide();
  ASSERT_NE(guide, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(guide));
  for (const QSize size : {QSize(800, 600), QSize(600, 400)}) {
    guide->resize(size);
    QCoreApplication::processEvents();
    auto* tabs = guide->Tabs();
    ASSERT_EQ(tabs->count(), vex8::vorp::kGuideTabCount);
    EXPECT_GT(tabs->RowCount(), 1) << size.width();
    for (int t = 0; t < tabs->count(); ++t) {
      const QRect r = tabs->tabRect(t);
      EXPECT_TRUE(tabs->rect().contains(r)) << t << " at " << size.width();
      EXPECT_GE(r.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(t))) << t;
    }
    EXPECT_LE(tabs->geometry().bottom(), guide->Browser()->geometry().top());
  }
  auto* ascii = guide->Tabs()->findChildren<QToolButton*>().at(16);
  QTest::mouseClick(ascii, Qt::LeftButton);
  EXPECT_EQ(guide->Tabs()->currentIndex(), 16);
  EXPECT_TRUE(guide->Address().endsWith(QStringLiteral("ASCIICode.htm")));
}

// A program without a name is assembled as "Unnamed", as the caption calls it.
TEST(VorpMain, AnUnnamedProgramAssemblesAsUnnamed) {
  TVorp v;
  v.F().show();
  v.F().Editor()->setPlainText(QStringLiteral("  LD A,1\n  HALT"));
  v.Trigger("ProjectAssemble");
  const QString messages = v.F().findChild<QPlainTextEdit*>(QStringLiteral("MessageArea"))->toPlainText();
  EXPECT_TRUE(messages.startsWith(QStringLiteral("Assembling file \"Unnamed\""))) << messages.toStdString();
  EXPECT_FALSE(messages.contains(QStringLiteral("\"\""))) << messages.toStdString();
}

TEST(VorpGuide, InstructionPagesHoldEveryTableRowOnce) {
  int rows = 0;
  for (int tab = 4; tab <= 13; ++tab) {
    const std::string html = vex8::vorp::GuidePageHtml(tab);
    for (size_t at = html.find("<tr><td>"); at != std::string::npos; at = html.find("<tr><td>", at + 1)) ++rows;
  }
  EXPECT_EQ(rows, vex8::kInstructionCount);
  for (int tab : {14, 15}) {
    const std::string html = vex8::vorp::GuidePageHtml(tab);
    int n = 0;
    for (size_t at = html.find("<tr><td>"); at != std::string::npos; at = html.find("<tr><td>", at + 1)) ++n;
    EXPECT_EQ(n, vex8::kInstructionCount) << tab;
  }
  EXPECT_TRUE(vex8::vorp::GuidePageHtml(17).empty());
  EXPECT_TRUE(vex8::vorp::GuidePageHtml(-1).empty());
}

}  // namespace

namespace {

using namespace vorptest;
using vex8::vorp::TMainWindow;

// Debug Session asks to assemble first; leaving the debugger page while the
// program animates asks, and only Yes pauses and leaves.
TEST(VorpMain, DebugSessionAndLeavingARunningEmulation) {
  TVorp v;
  v.F().show();
  v.F().Editor()->insertPlainText(QStringLiteral("LOOP: INC A\n  JP LOOP"));
  v.Answers = {platform::IDCANCEL};
  v.Trigger("ProjectDebug");
  EXPECT_TRUE(v.HasBox("The source code has not been assembled"));
  EXPECT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kEditorPage);
  v.Trigger("ProjectDebug");  // OK
  ASSERT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kDebuggerPage);
  EXPECT_TRUE(v.F().findChild<QMenu*>(QStringLiteral("MenuEmulation"))->menuAction()->isEnabled());

  v.Trigger("EmuAnimate");
  ASSERT_FALSE(v.F().Debugger()->IsStopped());
  v.Boxes.clear();
  v.Answers = {platform::IDNO};
  v.F().Pages()->setCurrentIndex(TMainWindow::kEditorPage);
  EXPECT_TRUE(v.HasBox("You are emulating... Turning off the page you will pause the animation. \r\nAre you sure?"));
  EXPECT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kDebuggerPage);
  EXPECT_FALSE(v.F().Debugger()->IsStopped());
  v.Answers = {platform::IDYES};
  v.F().Pages()->setCurrentIndex(TMainWindow::kEditorPage);
  EXPECT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kEditorPage);
  EXPECT_TRUE(v.WaitStopped());
  EXPECT_FALSE(v.F().findChild<QMenu*>(QStringLiteral("MenuEmulation"))->menuAction()->isEnabled());
}

// Every menu item either runs or is disabled; the items never built are
// the disabled ones.
TEST(VorpMain, UnbuiltItemsAreDisabled) {
  TVorp v;
  for (const char* name : {"OptionsConfiguration", "HelpIndex", "EmuPartialReset", "FileCommand", "EditReplace"})
    EXPECT_FALSE(v.F().Action(name)->isEnabled()) << name;
  EXPECT_FALSE(v.F().Action("FileSaveAll")->isVisible());
  EXPECT_FALSE(v.F().Action("EditReplace")->isVisible());
  EXPECT_FALSE(v.F().findChild<QMenu*>(QStringLiteral("MenuMolvo"))->menuAction()->isVisible());  // alone
}

}  // namespace

TEST(VorpMain, EveryWindowShowsTheProgramsIcon) {
  TVorp v;
  v.F().show();
  // The guide and the symbol table too.
  v.F().Action("HelpGuide")->trigger();
  v.F().Action("ViewSymbolTable")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(suite::WindowsWithoutProgramIcon(suite::TProgram::Vorp), QStringList());
}

// Open of a FIFO nobody writes to, of a link to an endless device or of the
// device itself: refused at once with a box, the window goes on.
TEST(VorpMain, OpenOfAFIFOOrADeviceIsRefusedAtOnce) {
  TVorp v;
  v.F().show();
  const std::vector<std::string> names = testing_support::MakeNonRegularFiles(v.Dir.path(), "vx8");
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    v.Boxes.clear();
    QElapsedTimer clock;
    clock.start();
    suite::TCommandResult result = suite::TCommandResult::Done;
    {
      testing_support::TWatchdog watchdog(20, "VORP opens " + name);
      v.F().OnMolvoExecCommand("Open(" + name + ")", result);
    }
    EXPECT_EQ(result, suite::TCommandResult::Done);
    EXPECT_LT(clock.elapsed(), 1000) << "the window waited";
    ASSERT_EQ(v.Boxes.size(), 1u) << "the user is not told";
    EXPECT_NE(v.Boxes[0].Text.find(std::filesystem::path(name).filename().string()), std::string::npos)
        << v.Boxes[0].Text;
  }
}
