// The Help menu's documents and about box, the start-up splash and the suite
// switching commands of GANT.

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "suite/ui/AboutBox.h"
#include "tests/fsm/gant/GantTestKit.h"

using namespace ganttest;

// Each menu action is expected to open its own document without any message box.
TEST(GantHelp, LicenseAndVersionNotesShowTheirDocuments) {
  TTestWindow w;
  const struct {
    const char* action;
    const char* caption;
  } docs[] = {{"HelpLicense", "License Agreement"}, {"HelpVersionNotes", "Version Notes"}};
  for (const auto& d : docs) {
    ASSERT_TRUE(w.Form().Action(d.action)->isEnabled()) << d.action;
    bool shown = false;
    // Capturing by reference works because the callback runs while Trigger below is still waiting
    // in the dialog. The click on OK ends that wait.
    OnModal<suite::TDocumentViewerDialog>([&](suite::TDocumentViewerDialog& dlg) {
      shown = true;
      EXPECT_EQ(dlg.windowTitle().toStdString(), d.caption);
      EXPECT_TRUE(dlg.Loaded());
      EXPECT_FALSE(dlg.Viewer()->toPlainText().trimmed().isEmpty());
      QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    w.Trigger(d.action);
    // Catches an action that returned without a dialog, in which case the checks in the callback
    // never ran.
    EXPECT_TRUE(shown) << d.action;
  }
  // The streamed text is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(w.Rec->Boxes.empty()) << w.Rec->Boxes.front();
}

TEST(GantHelp, AboutBoxNamesTheProgram) {
  TTestWindow w;
  QString hint;
  OnModal<suite::TAboutBox>([&](suite::TAboutBox& box) {
    // Copied out before the click, since the box may be gone once Trigger returns. If no box
    // appears, hint stays empty and the prefix check fails.
    hint = box.VersionHintText();
    QTest::mouseClick(box.CloseButton(), Qt::LeftButton);
  });
  w.Trigger("HelpAbout");
  EXPECT_TRUE(hint.startsWith(QStringLiteral("m-Gnt Version: "))) << hint.toStdString();
}

// Makes its windows directly, because TTestWindow turns the splash off.
TEST(GantStart, SplashWhenAloneAndSwitchingOnlyUnderTheBrowser) {
  App();
  TTempSettings settings;
  TStartOptions o;
  o.UseSuite = false;
  o.Hooks.MessageBox = [](const std::string&, const std::string&, unsigned) {
    return static_cast<int>(platform::IDOK);
  };
  {
    // The options are copied in, so the same object serves the second window. The block destroys
    // this window before that one is made.
    TMainWindow form(o);
    ASSERT_NE(form.Splash(), nullptr);
    EXPECT_TRUE(form.Splash()->isVisible());
    delete form.Splash();
    // Alone: the Molvo menu is hidden and its commands change nothing.
    auto* molvo = form.findChild<QMenu*>(QStringLiteral("MolvoMenu"));
    ASSERT_NE(molvo, nullptr);
    EXPECT_FALSE(molvo->menuAction()->isVisible());
    // The actions stay enabled though their menu is hidden, so triggering them here does reach
    // their handlers.
    for (const char* n : {"Molvo_SwitchToMolvo", "Molvo_SwitchToLast", "Molvo_SwitchAllTools"}) {
      EXPECT_TRUE(form.Action(n)->isEnabled()) << n;
      form.Action(n)->trigger();
    }
  }
  // Nothing else in the options changes, so the missing splash comes from this flag.
  o.ShowSplash = false;
  TMainWindow quiet(o);
  EXPECT_EQ(quiet.Splash(), nullptr);
}

// Started from a lesson the suite's instance parameter comes first; it names
// no file, so it opens none and tells of none.
TEST(GantStart, TheCommandLineFileOpensAndTheSuiteParameterIsNoFile) {
  App();
  TTempSettings settings;
  const std::filesystem::path chart = testing_support::DataDir() / "fsm" / "toggle.fsm";
  struct TCaseType {
    std::vector<std::string> args;
    bool opens;
  };
  // The second path has no extension; the title check below expects toggle.fsm, so the window has
  // to find the file from "toggle".
  const TCaseType cases[] = {
      {{"::::Inst=gant.User_0052448F"}, false},
      {{"::::Inst=nobody", (chart.parent_path() / "toggle").string()}, true},
  };
  for (const TCaseType& c : cases) {
    // Declared before the window, so the hook's reference stays valid until the window is
    // destroyed.
    std::vector<std::string> boxes;
    TStartOptions o;
    o.UseSuite = false;
    o.ShowSplash = false;
    o.Arguments = c.args;
    o.Hooks.MessageBox = [&](const std::string& text, const std::string&, unsigned) {
      boxes.push_back(text);
      return static_cast<int>(platform::IDOK);
    };
    TMainWindow form(o);
    // Lets work posted during construction run before the boxes and the chart window are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(form.ChartWindow() != nullptr, c.opens) << c.args.front();
    if (c.opens) {
      EXPECT_NE(form.windowTitle().toStdString().find("toggle.fsm"), std::string::npos);
    }
  }
}
