// The parts of the browser windows around the page: the tool-bar animation,
// the picture strip, View Source on every fourth use, and the menus kept out
// of sight.

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "suite/ui/Icons.h"
#include "browsers/ui/WenoWindow.h"

using namespace browsertest;
using browsers::TMolvoWindow;
using browsers::TToolBarAnimate;
using browsers::TWenoWindow;

namespace {

// Runs the animation's frames until its run ends (or Limit frames).
void RunFrames(TToolBarAnimate* animate, int frames) {
  // Makes exactly this many calls, even when the animation stops earlier; callers pick the number
  // to land on a certain frame.
  for (int i = 0; i < frames; ++i) animate->NextFrame();
}

// The title must match in full, with the & of its mnemonic, as in "&Edit". Hidden menus are found
// as well, since actions() lists them too; null means there is no such menu.
QMenu* MenuTitled(QMainWindow& window, const QString& title) {
  for (QAction* action : window.menuBar()->actions()) {
    if (action->menu() && action->text() == title) return action->menu();
  }
  return nullptr;
}

// Finds the source windows by object name among the owner's children. A closed one still counts
// until it has really been destroyed, so callers let events run before they expect an empty list.
QList<QDialog*> SourceWindows(QWidget& owner) { return owner.findChildren<QDialog*>(QStringLiteral("PageSourceDlg")); }

// The user comes back to the window (a source window took the focus).
void Reactivate(QWidget& window) {
  // The list is a copy, so closing windows while walking it is harmless to the loop.
  for (QDialog* source : SourceWindows(window)) source->close();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Presses the view-source keys Times times on the window.
void PressViewSource(QWidget& window, int times) {
  // The keys are Ctrl+Shift+H. They act as a shortcut, so the window has to be active before this
  // is called.
  for (int i = 0; i < times; ++i) QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  Pump(50);
}

// Shortcuts need the window active.
struct MolvoWindow : MolvoWindowTest {
  // The base class builds form, so it goes first. A failed assertion in SetUp keeps the test body
  // from running, which spares the key tests a misleading failure.
  void SetUp() override {
    MolvoWindowTest::SetUp();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
};

}  // namespace

TEST(ToolBarAnimate, OneRunPerStartAndRunsAgainWhileLooping) {
  App();
  TToolBarAnimate animate;
  animate.SetResource(QStringLiteral("MolvoAnimateRes"));
  EXPECT_FALSE(animate.Active());
  animate.StartAnimation(browsers::TAnimationRuns::Once);
  EXPECT_TRUE(animate.Active());
  EXPECT_TRUE(animate.FrameTimer().isActive());
  // No event loop runs in this test, so the frame timer adds no frames of its own. The count
  // starts at 0, so kFrameCount - 1 steps reach the last frame and one more ends the run.
  RunFrames(&animate, TToolBarAnimate::kFrameCount - 1);
  EXPECT_EQ(animate.Frame(), TToolBarAnimate::kFrameCount - 1);
  animate.NextFrame();
  EXPECT_FALSE(animate.Active()) << "one run, then it stops";
  EXPECT_EQ(animate.Runs(), 1);
  // Looping: the end of a run starts the next, until the loop flag is cleared.
  animate.StartAnimation(browsers::TAnimationRuns::Loop);
  // Runs() goes on counting over starts: 1 from the single run plus 3 looped ones makes 4, with
  // the next run already under way.
  RunFrames(&animate, 3 * TToolBarAnimate::kFrameCount);
  EXPECT_TRUE(animate.Active());
  EXPECT_EQ(animate.Runs(), 4);
  animate.StopAnimationLoop();
  EXPECT_TRUE(animate.Active()) << "the run in progress ends normally";
  // Clearing the flag does not cut a run short. The current one stands at its first frame, so it
  // takes a full kFrameCount steps to finish.
  RunFrames(&animate, TToolBarAnimate::kFrameCount);
  EXPECT_FALSE(animate.Active());
  // A new start stops the run in progress and begins at the first frame.
  animate.StartAnimation(browsers::TAnimationRuns::Once);
  RunFrames(&animate, 5);
  animate.StartAnimation(browsers::TAnimationRuns::Loop);
  EXPECT_EQ(animate.Frame(), 0);
  EXPECT_TRUE(animate.Looping());
}

TEST_F(MolvoWindow, AnimationHeadsTheBarRunsOnceForAToolAndTheLinkLoopEnds) {
  QToolBar* bar = form->BrowserToolBar();
  ASSERT_FALSE(bar->actions().isEmpty());
  // The animation is a widget placed in the bar through its first action, so it is looked up by
  // that action.
  EXPECT_EQ(bar->widgetForAction(bar->actions().first()), form->Animation());
  EXPECT_EQ(form->Animation()->Resource(), QStringLiteral("MolvoAnimateRes"));
  // A Run button starts one run.
  for (QAction* action : bar->actions()) {
    if (action->text() == QStringLiteral("m-Zlk")) action->trigger();
  }
  EXPECT_TRUE(form->Animation()->Active());
  EXPECT_FALSE(form->Animation()->Looping());
  // Taking the commands also empties the queue, so the count after the link further down starts
  // from zero.
  EXPECT_EQ(TakeQueue(form->Queue()).size(), 1u);
  RunFrames(form->Animation(), TToolBarAnimate::kFrameCount);
  EXPECT_FALSE(form->Animation()->Active());
  // A command link: the animation loops while the link is handled, and the
  // loop ends once its commands are queued.
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page1.htm")));
  Pump(200);
  // Loading the page may have set the animation going; it is stopped so that what is seen below
  // comes from the link alone.
  form->Animation()->Stop();
  RunScript(form->Browser(), "document.getElementById('cmd').click();");
  EXPECT_EQ(TakeQueue(form->Queue()).size(), 1u);
  // Active but no longer looping: the loop flag was cleared once the command was queued, and the
  // last run is still playing out.
  EXPECT_TRUE(form->Animation()->Active());
  EXPECT_FALSE(form->Animation()->Looping());
  // A link aimed at a named window keeps looping only while Molvo routes it.
  form->Animation()->Stop();
  form->HandleTargetLink(DemoUrl("topic1.htm"), "Lab", browsers::TLinkAnimation::Keep);
  EXPECT_FALSE(form->Animation()->Active()) << "keeping the animation starts none";
}

TEST_F(MolvoWindow, PictureStripClickGoesHome) {
  // Home is set to a page other than the one loaded next, so that arriving at page2.htm can only
  // come from the click.
  form->Options().CurrentHomePage = (DemoDir() / "page2.htm").string();
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page1.htm")));
  ASSERT_TRUE(form->PictureStrip()->isVisible());
  EXPECT_EQ(form->PictureStrip()->geometry().left(), 0) << "the strip runs along the left edge";
  QTest::mouseClick(form->PictureStrip(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));
  EXPECT_TRUE(WaitUntil([&] { return CurrentUrl(form->Browser()) == DemoUrl("page2.htm"); }));
}

TEST_F(MolvoWindow, ViewSourceShowsThePageOnEveryFourthUse) {
  ASSERT_TRUE(Load(form->Browser(), DemoUrl("page1.htm")));
  // The countdown starts at 4. Three uses bring it to 1 with nothing shown; the fourth opens the
  // window and sets it back to 4.
  PressViewSource(*form, 3);
  EXPECT_TRUE(SourceWindows(*form).isEmpty());
  EXPECT_EQ(form->ViewSourceCountdown().Count(), 1);
  PressViewSource(*form, 1);
  ASSERT_EQ(SourceWindows(*form).size(), 1);
  QDialog* source = SourceWindows(*form).first();
  auto* text = source->findChild<QPlainTextEdit*>(QStringLiteral("SourceText"));
  ASSERT_NE(text, nullptr);
  // The text arrives after the window has opened, so its content is waited for and not read at
  // once.
  EXPECT_TRUE(WaitUntil([&] { return text->toPlainText().contains(QStringLiteral("molvokey.htm#zelk")); }));
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_TRUE(source->windowTitle().endsWith(QStringLiteral("page1.htm")));
  source->close();
  // The window is destroyed from the event loop after close(), so events must run before the list
  // is checked.
  Pump(50);
  EXPECT_TRUE(SourceWindows(*form).isEmpty()) << "the source window frees itself";
  // The count starts again at 4.
  Reactivate(*form);
  PressViewSource(*form, 3);
  EXPECT_TRUE(SourceWindows(*form).isEmpty());
  // Reaching 1 again after three uses shows that the count had gone back to 4.
  EXPECT_EQ(form->ViewSourceCountdown().Count(), 1);
}

TEST_F(MolvoWindow, EditUserDebugAndShortCutMenusAreHidden) {
  // The enabled flag is about the listed actions, not their menu: every menu in the table is
  // hidden, whatever its entries are.
  struct TCaseType {
    const char* title;
    std::vector<const char*> actions;
    bool enabled;
  };
  // Debug is listed twice because its entries differ: the two IPC ones are disabled, the default
  // position is enabled.
  const std::vector<TCaseType> cases = {
      {"&Edit", {"Edit_Cut", "Edit_Copy", "Edit_Paste"}, true},
      {"User", {"User_NewUser", "User_LogUser", "User_SaveUser", "User_SaveUserAs"}, false},
      {"Debug", {"Debug_IPCDebugWindow", "Debug_IPCDebugClear"}, false},
      {"Debug", {"Debug_DebugDefPosition"}, true},
      {"ShortCuts", {"Short_Maximize"}, true},
  };
  for (const TCaseType& c : cases) {
    QMenu* menu = MenuTitled(*form, QString::fromLatin1(c.title));
    ASSERT_NE(menu, nullptr) << c.title;
    // Hiding the menu's own action takes it off the menu bar, while its entries stay in place and
    // can keep their shortcuts.
    EXPECT_FALSE(menu->menuAction()->isVisible()) << c.title;
    for (const char* name : c.actions) {
      QAction* action = form->Action(QString::fromLatin1(name));
      ASSERT_NE(action, nullptr) << name;
      EXPECT_TRUE(menu->actions().contains(action)) << name;
      EXPECT_EQ(action->isEnabled(), c.enabled) << name;
    }
  }
  EXPECT_FALSE(form->Action(QStringLiteral("File_Command"))->isVisible());
  EXPECT_FALSE(form->Action(QStringLiteral("Options_ToolBarBase"))->isVisible());
  // The hidden default position still answers its keys.
  form->setGeometry(200, 150, 500, 400);
  Pump(50);
  // The window was moved and resized first, so that the return to the corner can be seen.
  QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  Pump(50);
  const suite::TScreenSize screen = suite::PrimaryScreenSize();
  EXPECT_LE(form->x(), 2) << "back in the corner (within the frame)";
  EXPECT_LE(form->y(), 2);
  // The product is taken before the division: on a screen 1280 wide, 1280 * 23 / 32 = 920.
  // Dividing 23 by 32 first would give 0.
  EXPECT_EQ(form->width(), screen.Width * 23 / 32);
}

TEST(AssistantWindow, AnimationAndViewSourceLikeTheMainBrowser) {
  App();
  TPrivateSuite suite;
  TRecorderType recorder;
  TWenoWindow weno({(DemoDir() / "topic1.htm").string()}, recorder.Hooks());
  weno.show();
  weno.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&weno));
  ASSERT_TRUE(WaitUntil([&] { return CurrentUrl(weno.Browser()) == DemoUrl("topic1.htm"); }, 20000));
  Pump(300);
  QToolBar* bar = weno.AssistantToolBar();
  EXPECT_EQ(bar->widgetForAction(bar->actions().first()), weno.Animation());
  EXPECT_EQ(weno.Animation()->Resource(), QStringLiteral("WenoAnimateRes"));
  // A forwarded command link runs the animation; its loop ends with it.
  RunScript(weno.Browser(), "document.getElementById('plaincmd').click();", 600);
  // The assistant window passes the command on instead of queueing it for itself, so the link
  // shows up in Forwarded().
  ASSERT_FALSE(weno.Forwarded().empty());
  EXPECT_TRUE(weno.Animation()->Active());
  EXPECT_FALSE(weno.Animation()->Looping());
  PressViewSource(weno, 3);
  EXPECT_TRUE(SourceWindows(weno).isEmpty());
  PressViewSource(weno, 1);
  EXPECT_EQ(SourceWindows(weno).size(), 1);
  // The source window has the focus now, and Ctrl+M below reaches its shortcut only in the active
  // window.
  Reactivate(weno);
  // Ctrl+M drops the window's menus below the Menu button, shown pressed.
  bool dropped = false;
  // The key press does not return while the menu is open, so the look at it and the closing are
  // queued beforehand. Without the close() the test would hang in the menu.
  QTimer::singleShot(0, [&] {
    auto* button = weno.findChild<QToolButton*>(QStringLiteral("ToolButton_Menu"));
    // The menu's top is compared with the button's lower edge, both in screen coordinates, with
    // one pixel of slack.
    dropped = weno.ButtonMenu()->isVisible() && button && button->isDown() &&
              weno.ButtonMenu()->geometry().top() >= button->mapToGlobal(QPoint(0, button->height())).y() - 1;
    weno.ButtonMenu()->close();
  });
  QTest::keyClick(&weno, Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(dropped);
  // The pressed look must end with the menu.
  EXPECT_FALSE(weno.findChild<QToolButton*>(QStringLiteral("ToolButton_Menu"))->isDown());
  QMenu* shortcuts = MenuTitled(weno, QStringLiteral("ShortCuts"));
  ASSERT_NE(shortcuts, nullptr);
  EXPECT_FALSE(shortcuts->menuAction()->isVisible());
  EXPECT_FALSE(weno.Action(QStringLiteral("FileCommand"))->isVisible());
  EXPECT_FALSE(weno.Action(QStringLiteral("Option_ViewDebugList"))->isEnabled());
}

TEST_F(MolvoWindow, EveryWindowShowsTheProgramsIcon) {
  PressViewSource(*form, 4);  // a source window too
  // Makes sure a source window really is open, so that the icon check covers it along with the
  // main window.
  EXPECT_EQ(SourceWindows(*form).size(), 1);
  EXPECT_EQ(suite::WindowsWithoutProgramIcon(suite::TProgram::Molvo), QStringList());
  Reactivate(*form);
}

TEST(AssistantWindow, EveryWindowShowsTheProgramsIcon) {
  App();
  TPrivateSuite suite;
  TRecorderType recorder;
  TWenoWindow weno({(DemoDir() / "topic1.htm").string()}, recorder.Hooks());
  weno.show();
  // Being exposed is enough here, since no keys are sent; the shortcut tests need an active
  // window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&weno));
  EXPECT_EQ(suite::WindowsWithoutProgramIcon(suite::TProgram::Weno), QStringList());
}
