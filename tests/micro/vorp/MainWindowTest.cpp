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
