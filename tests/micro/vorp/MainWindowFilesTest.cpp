// The emulator window as a user drives it, continued: the debugger's rows and
// registers, saving, reloading, recent and dropped files, printing, paste and
// find, and the guide.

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
