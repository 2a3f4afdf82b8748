// The browsers' menus do what they say: Back and Forward follow the page's
// history, Print prints the page, the page's own context menu, Internet
// Options, the waiting hint, and first-start windows inside the screen.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QTest>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "tests/common/WriteFaults.h"
#include "suite/ui/ScreenPlace.h"
#include "browsers/ui/WenoWindow.h"

using namespace browsertest;
using browsers::TMolvoWindow;
using browsers::TWenoWindow;

// Two loads leave page1 and page2 in the history with page2 current, so only Back may be enabled.
// One step back enables Forward, and one step forward disables it again. Printing and preview then
// run on that same page, with hooks answering in place of the dialogs.
TEST_F(MolvoWindowTest, BackAndForwardFollowTheHistoryAndPrintPrintsThePage) {
  QAction* back = form->Action(QStringLiteral("Browser_BackAction"));
  QAction* forward = form->Action(QStringLiteral("Browser_ForwardAction"));
  QAction* print = form->Action(QStringLiteral("File_Print"));
  QAction* preview = form->Action(QStringLiteral("File_PrintPreview"));
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page1.htm")));
  EXPECT_TRUE(print->isEnabled() && preview->isEnabled()) << "a page is there to print";
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page2.htm")));
  // The action may change a little after the load has ended, so it is polled. Once Back has
  // changed, Forward can be read directly on the next line.
  EXPECT_TRUE(WaitUntil([&] { return back->isEnabled(); }, 3000));
  EXPECT_FALSE(forward->isEnabled());
  back->trigger();
  EXPECT_TRUE(WaitUntil([&] { return CurrentUrl(form->Browser()) == DemoUrl("page1.htm"); }));
  EXPECT_TRUE(WaitUntil([&] { return forward->isEnabled(); }, 3000));
  forward->trigger();
  EXPECT_TRUE(WaitUntil([&] { return CurrentUrl(form->Browser()) == DemoUrl("page2.htm"); }));
  EXPECT_TRUE(WaitUntil([&] { return !forward->isEnabled(); }, 3000));

  // Print: the printer the dialog chose (a PDF file here) gets the page.
  testing_support::TTempDir out;
  const auto pdf = out.path() / "page.pdf";
  // The lambda holds the local path by reference, so Print may be triggered only while this test's
  // locals are alive.
  form->Hooks().ChoosePrinter = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setResolution(72);  // a quick print: the page, not its fine detail, is tested
    return true;
  };
  // A disabled QAction ignores trigger(), and the history steps above have just changed the page.
  // The result of the wait is not checked here: a timeout shows up as a missing file below.
  WaitUntil([&] { return print->isEnabled(); }, 5000);
  print->trigger();
  // There is no wait between the trigger and this check, so the print action must return only
  // after the file is written.
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  // Four zero bytes to start with: a file shorter than four bytes leaves some of them in place and
  // fails the comparison.
  std::string head(4, '\0');
  in.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
  // Print Preview draws the page in its dialog.
  int pages = 0;
  // The preview needs a running event loop to lay out its pages, so the dialog is shown and pumped
  // before the count is read. If the dialog has no preview widget, pages stays 0 and the check
  // after the trigger fails.
  form->Hooks().ShowPreview = [&](QDialog& dialog) {
    dialog.show();
    Pump(1500);
    if (auto* widget = dialog.findChild<QPrintPreviewWidget*>()) pages = widget->pageCount();
    dialog.close();
  };
  preview->trigger();
  EXPECT_GE(pages, 1);
}

// Print to a PDF over an older one: a fault on the way leaves the older
// file byte for byte and the user hears why; nothing else stays in the
// folder.  Without a fault the file is replaced.
TEST_F(MolvoWindowTest, PrintingToAFileKeepsTheOldFileUnderEveryFault) {
  using namespace testing_support;
  QAction* print = form->Action(QStringLiteral("File_Print"));
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page1.htm")));
  ASSERT_TRUE(WaitUntil([&] { return print->isEnabled(); }, 5000));
  TTempDir out;
  const auto pdf = out.path() / "page.pdf";
  form->Hooks().ChoosePrinter = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setResolution(72);
    return true;
  };
  // These 43 bytes also begin with %PDF, so a matching header alone cannot tell the old file from
  // a new printout.
  const std::string old = "%PDF-1.4\n% the printout of last week\n%%EOF\n";
  for (const TWriteFault fault : kEveryWriteFault) {
    SCOPED_TRACE(WriteFaultName(fault));
    { std::ofstream(pdf, std::ios::binary) << old; }
    // Taken after the old file is written anew for this round, so a temporary file left behind by
    // the print is the only kind of difference to expect.
    const auto entries = FolderEntries(out.path());
    recorder.exceptions.clear();
    recorder.boxes.clear();
    {
      // The inner block ends the fault scope before the file and the folder are read back below.
      TWriteFaultScope scope(fault, pdf);
      print->trigger();
    }
    EXPECT_EQ(FileBytes(pdf), old);
    EXPECT_EQ(FolderEntries(out.path()), entries);
    // ASSERT and not EXPECT, because the lines below index the first entry.
    ASSERT_EQ(recorder.exceptions.size(), 1u);
    EXPECT_NE(recorder.exceptions[0].find("The page could not be printed."), std::string::npos);
    EXPECT_NE(recorder.exceptions[0].find(pdf.string()), std::string::npos) << recorder.exceptions[0];
    EXPECT_NE(recorder.exceptions[0].find(WriteFaultReason(fault)), std::string::npos) << recorder.exceptions[0];
  }
  // The last round's message is still recorded and would fail the check after this print, which
  // runs outside any fault scope.
  recorder.exceptions.clear();
  print->trigger();
  EXPECT_TRUE(recorder.exceptions.empty());
  const std::string printed = FileBytes(pdf);
  EXPECT_EQ(printed.rfind("%PDF", 0), 0u);
  // With the 43 old bytes this fails, so it also proves that the file was replaced.
  EXPECT_GT(printed.size(), 4096u) << "the size limit must cut the printout";
}

TEST_F(MolvoWindowTest, ThePagesContextMenuIsTheBrowsersOwn) {
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page1.htm")));
  auto* menu = form->findChild<QMenu*>(QStringLiteral("BrowserPopupMenu"));
  ASSERT_NE(menu, nullptr);
  // The web view takes its input through a child widget, its focus proxy. Events sent to the view
  // itself would not reach the page, so the view is used only when there is no proxy.
  QWidget* surface = form->Browser()->focusProxy() ? form->Browser()->focusProxy() : form->Browser();
  const QPoint at(120, 200);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  // sendEvent bypasses the window system, which would otherwise follow a right click with a
  // context menu event. The test therefore sends press, release and context menu event itself, in
  // that order.
  QCoreApplication::sendEvent(surface, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(surface, &release);
  QCoreApplication::sendEvent(surface, &event);
  // The engine looks up what lies under the pointer in its own time, so the menu opens some time
  // after sendEvent has returned.
  ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }, 5000)) << "no menu of the browser on a right click";
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text().remove(QLatin1Char('&'));
  // The whole list is compared in order. A separator would appear as an empty string and fail too.
  EXPECT_EQ(texts,
            (QStringList{QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Switch to Tool On Top"),
                         QStringLiteral("Print Page..."), QStringLiteral("Refresh")}));
  menu->close();
}

TEST_F(MolvoWindowTest, TheWaitingHintLeavesWithTheCommand) {
  // /bin/true exits at once and never reports as a tool, so the command stays waiting until the
  // launch times out.
  form->Hooks().ToolProgram = [](const suite::TToolInfo&) { return std::string("/bin/true"); };
  form->Queue().AddCommand("zelk(Default).Open");
  // Time is counted in ticks here: 60 are enough for the hint to appear but not for the timeout,
  // which must fall within the next 300.
  for (int i = 0; i < 60; ++i) form->Queue().Tick();
  EXPECT_EQ(form->StatusPanel(0)->text(), QStringLiteral("Waiting for command execution..."));
  for (int i = 0; i < 300; ++i) form->Queue().Tick();  // the launch times out
  EXPECT_FALSE(form->WaitProgress()->isVisible());
  EXPECT_NE(form->StatusPanel(0)->text(), QStringLiteral("Waiting for command execution..."));
}

TEST_F(MolvoWindowTest, InternetOptionsShowsTheSettingsPagesRunWith) {
  QAction* options = form->Action(QStringLiteral("Options_InternetOptions"));
  ASSERT_TRUE(options->isEnabled());
  options->trigger();
  // Looked up right after the trigger, so the action must open the dialog without blocking until
  // it is closed.
  auto* dialog = form->findChild<QDialog*>(QStringLiteral("InternetOptionsDlg"));
  ASSERT_NE(dialog, nullptr);
  const QString text = dialog->findChild<QLabel*>(QStringLiteral("InternetOptionsText"))->text();
  EXPECT_TRUE(text.contains(QStringLiteral("Scripts of pages may read local files: no"))) << text.toStdString();
  dialog->close();
}

// With nothing saved, both browsers open inside the available screen,
// their frames included.
TEST(FirstStart, BothBrowsersOpenWithTheirFramesOnScreen) {
  // Without the fixture, the test does its own setup. The windows are declared last and so are
  // destroyed before the recorder whose hooks they were given.
  App();
  TPrivateSuite suite;
  TRecorderType recorder;
  TMolvoWindow molvo({}, recorder.Hooks());
  ASSERT_TRUE(molvo.Created());
  molvo.show();
  TWenoWindow weno({}, recorder.Hooks());
  weno.show();
  Pump(200);
  EXPECT_TRUE(suite::FrameOnScreen(&molvo)) << "Molvo at " << molvo.geometry().y();
  EXPECT_TRUE(suite::FrameOnScreen(&weno)) << "WENO at " << weno.geometry().y();
  molvo.Queue().StopSequence();
}

// WENO's tool-bar buttons Back and Forward look and act as the page's
// history allows: on a fresh page both are disabled.
TEST(AssistantWindow, BackAndForwardButtonsFollowTheHistory) {
  App();
  TPrivateSuite suite;
  TRecorderType recorder;
  // The page is passed as a start argument, not loaded afterwards, so that it is the first history
  // entry and Back has nowhere to go.
  TWenoWindow weno({(DemoDir() / "topic1.htm").string()}, recorder.Hooks());
  weno.show();
  ASSERT_TRUE(WaitUntil([&] { return CurrentUrl(weno.Browser()) == DemoUrl("topic1.htm"); }, 20000));
  // Leaves time for a late change of the buttons, which a check made at once would miss.
  Pump(500);
  auto button = [&](const char* name) {
    // Returns the button widget and not the action, so what the user sees is tested.
    // "ABrowser_BackAction" looks up the action "ABrowser_BackAction_Button"; an action that is
    // not on the bar gives null, hence the ASSERT below.
    return weno.AssistantToolBar()->widgetForAction(weno.Action(QString::fromLatin1(name) + QStringLiteral("_Button")));
  };
  QWidget* back = button("ABrowser_BackAction");
  QWidget* forward = button("ABrowser_ForwardAction");
  ASSERT_TRUE(back && forward);
  EXPECT_FALSE(forward->isEnabled()) << "Forward looks usable on a fresh page";
  EXPECT_FALSE(back->isEnabled()) << "Back looks usable on a fresh page";

  ASSERT_TRUE(Load(weno.Browser(), DemoUrl("topic2.htm")));
  EXPECT_TRUE(WaitUntil([&] { return back->isEnabled(); }, 3000));
  EXPECT_FALSE(forward->isEnabled());
  // A disabled button ignores the click, so the wait for it to be enabled must come first.
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return CurrentUrl(weno.Browser()) == DemoUrl("topic1.htm"); }));
  EXPECT_TRUE(WaitUntil([&] { return forward->isEnabled(); }, 3000));
  EXPECT_FALSE(back->isEnabled());
  QTest::mouseClick(forward, Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return CurrentUrl(weno.Browser()) == DemoUrl("topic2.htm"); }));
  EXPECT_TRUE(WaitUntil([&] { return !forward->isEnabled(); }, 3000));
}
