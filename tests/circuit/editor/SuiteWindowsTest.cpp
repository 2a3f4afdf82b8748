// The suite's windows in the circuit simulator: the tool-bar handler keeps
// the bars' layout across a restart, Help shows the suite's about box and
// documents, and the splash greets the first instance only.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "suite/ui/AboutBox.h"
#include "suite/ui/Icons.h"
#include "tests/circuit/editor/ZelkTestKit.h"

using namespace zelktest;

namespace {

// Runs Work on the modal window that the next action opens.
template <typename Window>
void OnNextModal(std::function<void(Window*)> work, bool& seen) {
  // A zero timer fires once the event loop runs, which here is the nested loop of the modal
  // window. Call this before the action that opens the window. The work is copied into the timer,
  // but seen is held by reference and must live until the window has closed.
  QTimer::singleShot(0, [work, &seen] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* window = dynamic_cast<Window*>(modal);
    seen = window != nullptr;
    if (window) {
      work(window);
    } else if (modal) {
      // A modal window of another type is closed too. Otherwise the action that opened it would
      // not return and the test would hang; seen stays false and reports the mismatch.
      modal->close();
    }
  });
}

// Searches the top-level widgets of the whole application, not those of one window, so an about
// box left over from an earlier window would be found as well. Returns null when there is none.
suite::TAboutBox* FindSplash() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = dynamic_cast<suite::TAboutBox*>(widget)) return box;
  }
  return nullptr;
}

}  // namespace

TEST(ZelkSuiteWindows, ToolBarLayoutSurvivesARestart) {
  // Declared outside the inner block because both windows must work on the same settings: the
  // second reads what the first one stored.
  TTempSettings settings;
  {
    TTestWindow window(true, {}, false);
    ui::TMainWindow& form = window.Form();
    form.show();
    EXPECT_EQ(form.toolBarArea(form.ToolBarBase()), Qt::TopToolBarArea);
    EXPECT_TRUE(form.Action("OptionToolBarComp")->isChecked());
    EXPECT_FALSE(form.Action("OptionDockToolBars")->isEnabled()) << "both bars shown and docked";
    // The user drags the component bar to the bottom, hides the standard bar
    // and the status bar, and turns docking off.
    form.addToolBar(Qt::BottomToolBarArea, form.ToolBarComponents());
    form.Action("OptionToolBarBase")->trigger();
    form.Action("OptionStatusBar")->trigger();
    // isVisibleTo asks whether the bar itself is hidden relative to the form, so the answer does
    // not depend on the form being on screen.
    EXPECT_FALSE(form.ToolBarBase()->isVisibleTo(&form));
    EXPECT_FALSE(form.Action("OptionToolBarBase")->isChecked());
    EXPECT_TRUE(form.Action("OptionDockToolBars")->isEnabled());
    form.Action("OptionEnableDocking")->trigger();
    EXPECT_FALSE(form.Action("OptionEnableDocking")->isChecked());
    EXPECT_FALSE(form.ToolBarComponents()->isMovable());
    // The first window is closed and destroyed before the second is built, so the layout found
    // below can only have come through the settings.
    form.close();
  }
  TTestWindow window(true, {}, false);
  ui::TMainWindow& form = window.Form();
  form.show();
  EXPECT_EQ(form.toolBarArea(form.ToolBarComponents()), Qt::BottomToolBarArea) << "side 2 comes back";
  EXPECT_FALSE(form.ToolBarBase()->isVisibleTo(&form)) << "a hidden bar stays hidden";
  EXPECT_FALSE(form.statusBar()->isVisibleTo(&form));
  EXPECT_FALSE(form.Action("OptionToolBarBase")->isChecked());
  EXPECT_FALSE(form.Action("OptionStatusBar")->isChecked());
  EXPECT_FALSE(form.Action("OptionEnableDocking")->isChecked());
  EXPECT_FALSE(form.ToolBarComponents()->isMovable()) << "docking stays off";
  // Show and dock all: every bar visible again.
  form.Action("OptionDockToolBars")->trigger();
  EXPECT_TRUE(form.ToolBarBase()->isVisibleTo(&form));
  EXPECT_TRUE(form.Action("OptionToolBarBase")->isChecked());
}

TEST(ZelkSuiteWindows, HelpShowsTheSuiteAboutBoxAndDocuments) {
  // The real document viewer, not the recorder of the other tests.
  TTestWindow window(false, {}, false, [](ui::TStartOptions& options) { options.DocumentViewer = {}; });
  ui::TMainWindow& form = window.Form();
  form.show();
  bool seen = false;
  QString hint;
  // Queued before the trigger below, because trigger() returns only after the modal box has
  // closed. By then hint and seen are filled in.
  OnNextModal<suite::TAboutBox>(
      [&](suite::TAboutBox* box) {
        hint = box->VersionHintText();
        // The box closes by itself after 15000 ms, so the timer has to be running while the box is
        // still open.
        EXPECT_TRUE(box->CloseTimer().isActive());
        EXPECT_EQ(box->CloseTimer().interval(), 15000);
        // Ends the modal loop at once; without it the trigger would stay blocked until something
        // else closed the box.
        box->reject();
      },
      seen);
  form.Action("HelpAbout")->trigger();
  EXPECT_TRUE(seen) << "the suite's about box, not a plain message box";
  EXPECT_EQ(hint, QStringLiteral("m-Zlk Version: 1.71.030 (Oct. 12, 2012)"));
  EXPECT_TRUE(window.Boxes->Boxes.empty());
  struct TDocument {
    const char* action;
    const char* caption;
  };
  for (const TDocument& doc :
       {TDocument{"HelpLicense", "License Agreement"}, TDocument{"HelpVersionNotes", "Version Notes"}}) {
    ASSERT_TRUE(form.Action(doc.action)->isEnabled()) << doc.action;
    // Still true from the about box or the previous document. Without the reset, a viewer that
    // never opened would pass.
    seen = false;
    QString caption, text;
    OnNextModal<suite::TDocumentViewerDialog>(
        [&](suite::TDocumentViewerDialog* viewer) {
          // Title and text are copied out before the click on OK, since the viewer need not exist
          // once the trigger returns.
          caption = viewer->windowTitle();
          text = viewer->Viewer()->toPlainText();
          QTest::mouseClick(viewer->OkButton(), Qt::LeftButton);
        },
        seen);
    form.Action(doc.action)->trigger();
    EXPECT_TRUE(seen) << doc.action;
    EXPECT_EQ(caption, QString::fromLatin1(doc.caption));
    EXPECT_FALSE(text.isEmpty()) << doc.action;
  }
  // The suite's "License" and "Notes" commands reach the same documents.
  TTestWindow recorded(false, {}, false);
  // This second window keeps the kit's recorder, so the commands open no dialog and leave only the
  // names of the requested documents, in order. "Notes" arrives there as "NoteVersione".
  for (const char* command : {"License", "Notes"}) {
    suite::TCommandResult result = suite::TCommandResult::Done;
    recorded.Form().OnMolvoExecCommand(command, result);
    EXPECT_EQ(result, suite::TCommandResult::Done) << command;
  }
  EXPECT_EQ(*recorded.Documents, (std::vector<std::string>{"License", "NoteVersione"}));
}

TEST(ZelkSuiteWindows, SplashGreetsOnlyWhenAskedAndFreesItself) {
  {
    // This window lives in its own block so that it is gone before the one with the splash is
    // built; the search covers the whole application.
    TTestWindow window(false, {}, false);
    EXPECT_EQ(FindSplash(), nullptr) << "windows made by tests show no splash";
  }
  TTestWindow window(false, {}, false, [](ui::TStartOptions& options) { options.Splash = true; });
  // A QPointer turns null when the box is deleted, which is how the loop below notices that the
  // splash has freed itself. A plain pointer would dangle.
  QPointer<suite::TAboutBox> splash = FindSplash();
  ASSERT_FALSE(splash.isNull());
  EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(splash->CloseButton()->isVisible());
  EXPECT_EQ(splash->VersionHintText(), QStringLiteral("m-Zlk Version: 1.71.030 (Oct. 12, 2012)"));
  // The wait runs the event loop in steps of 50 ms, so the splash's timers and its deletion can
  // proceed. It ends as soon as the pointer is null and gives up after 6000 ms.
  QElapsedTimer waited;
  waited.start();
  while (!splash.isNull() && waited.elapsed() < 6000) QTest::qWait(50);
  EXPECT_TRUE(splash.isNull()) << "the splash closes and frees itself";
}

// A bar the user left floating comes back floating where it was left (the
// settings keep its rectangle), and goes on being saved so.
TEST(ZelkSuiteWindows, AFloatingToolBarComesBackFloatingAtItsPlace) {
  TTempSettings settings;
  QPoint leftAt;
  {
    TTestWindow window(true, {}, false);
    ui::TMainWindow& form = window.Form();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Index 0 is the standard bar, as the check on ToolBarBase() below confirms. The place is
    // relative to the window: 200 to the right of its top left corner and 180 below it.
    form.ToolBarHandler().FloatBar(0, QRect(form.geometry().topLeft() + QPoint(200, 180), QSize(10, 10)));
    QApplication::processEvents();
    ASSERT_TRUE(form.ToolBarBase()->isFloating());
    // The place is read back from the bar instead of reusing the requested one, because the window
    // system may have put it elsewhere.
    leftAt = form.ToolBarBase()->geometry().topLeft();
    form.close();
  }
  // The first pass shows that the place was stored. The second shows that a window which only
  // restored the bar stores it again, without drifting from leftAt.
  for (int restart = 0; restart < 2; ++restart) {
    TTestWindow window(true, {}, false);
    ui::TMainWindow& form = window.Form();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    QToolBar* bar = form.ToolBarBase();
    EXPECT_TRUE(bar->isFloating()) << "restart " << restart;
    EXPECT_TRUE(bar->isVisible()) << "restart " << restart;
    EXPECT_EQ(bar->geometry().topLeft(), leftAt) << "restart " << restart;
    // The action is enabled although the bar is visible, because floating counts as not docked.
    // With both bars shown and docked it is disabled, as the layout test checks.
    EXPECT_TRUE(form.Action("OptionDockToolBars")->isEnabled()) << "a floating bar can be docked again";
    form.close();
  }
}

TEST(ZelkSuiteWindows, EveryWindowShowsTheProgramsIcon) {
  TTestWindow window(true, {}, false);
  ui::TMainWindow& form = window.Form();
  form.show();
  QApplication::processEvents();
  // Comparing with an empty list makes a failure print the entries for the windows that lack the
  // icon.
  EXPECT_EQ(suite::WindowsWithoutProgramIcon(suite::TProgram::Zelk), QStringList());
}
