// Settings and the recent pages list, the tool-bar layout across a restart,
// and the about box, splash, credits and document viewer.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include "suite/ui/AboutBox.h"
#include "tests/browsers/ui/BrowserTestKit.h"
#include "browsers/ui/OpenPageDialogs.h"
#include "suite/ui/ToolBarHandler.h"

using namespace browsertest;
using namespace browsers;

// Write and read go through one store keyed by user. Read_MolvoSetup overwrites only the fields it
// finds stored, so a freshly made struct keeps its default wherever a value is missing or
// unreadable. That is why each read below starts from a new TMolvoOptions.
TEST(Settings, SavedAndReadBackWithDefaultsForWhatIsMissing) {
  App();
  TPrivateSuite suite;
  TMolvoOptions fresh;
  Read_MolvoSetup("\\DefaultUser", fresh, nullptr);
  EXPECT_EQ(fresh.Main_Left, -1);
  EXPECT_TRUE(fresh.Main_Docking_Enabled);
  EXPECT_TRUE(fresh.URLs[0].empty());

  TMolvoOptions saved;
  saved.NoNewFrame = true;
  saved.Main_Left = 12;
  saved.Main_ToolBarBrowser_Align = 3;
  saved.Main_ToolBarBrowser_Rect = {1, 2, 3, 4};
  saved.RegUserPath = "/home/student/Lab";
  saved.URLs[10] = "ten.htm";
  // The user name carries its leading backslash and becomes one level of the key: "\\Anna" ends up
  // under Software/Quessel/Molvo/Anna.
  WriteMolvoSetup("\\Anna", saved, nullptr);
  {
    // The inner block ends this use of the store before the next read opens it, so the bad value
    // is in place by then.
    auto settings = OpenSuiteSettings();
    // The slot number goes into the key as two hex digits: URLs[10] is stored as URLs_0A, not
    // URLs_10.
    EXPECT_EQ(settings->value("Software/Quessel/Molvo/Anna/Molvo/Setting/URLs_0A").toString(),
              QStringLiteral("ten.htm"));
    // A bad value keeps its default; the others are read.
    settings->setValue("Software/Quessel/Molvo/Anna/Molvo/Setting/Main_Top", "garbage");
  }
  TMolvoOptions read;
  Read_MolvoSetup("\\Anna", read, nullptr);
  EXPECT_TRUE(read.NoNewFrame);
  EXPECT_EQ(read.Main_Left, 12);
  EXPECT_EQ(read.Main_Top, -1);
  EXPECT_EQ(read.Main_ToolBarBrowser_Align, 3);
  EXPECT_EQ(read.Main_ToolBarBrowser_Rect.Bottom, 4);
  EXPECT_EQ(read.RegUserPath, "/home/student/Lab");
  EXPECT_EQ(read.URLs[10], "ten.htm");
  TMolvoOptions other;
  Read_MolvoSetup("\\DefaultUser", other, nullptr);
  EXPECT_FALSE(other.NoNewFrame) << "each user has his own settings";

  TAssistOptions assistant;
  assistant.Assistant_Visible = true;
  // The struct says true, yet "false" is stored below: the assistant's visible state is not
  // carried over to the next start. Its keys sit under m-Wno, beside the same user's Molvo branch.
  WriteWenoSetup("\\Anna", assistant, nullptr);
  auto settings = OpenSuiteSettings();
  EXPECT_EQ(settings->value("Software/Quessel/Molvo/Anna/m-Wno/Setting/Assistant_Visible").toString(),
            QStringLiteral("false"));
}

TEST(Settings, RecentPagesKeep32MostRecentFirst) {
  App();
  TPrivateSuite suite;
  TMolvoOptions options;
  options.MolvoWebSite = "https://site.example/";
  options.DefaultHomePage = "/suite/home.htm";
  // One full use of the dialog: type the text, set the add box, press OK and return the chosen
  // URL. The dialog works on options itself, so the recent list grows from call to call.
  auto choose = [&](const QString& text, bool add = true) {
    auto dialog = MakeGoToURLDialog(options, nullptr);
    dialog->List()->setEditText(text);
    dialog->AddBox()->setChecked(add);
    // exec() below blocks in its own event loop, so the presses are queued beforehand; zero timers
    // fire once that loop runs.
    QTimer::singleShot(0, dialog.get(), [&] { dialog->findChild<QPushButton*>()->click(); });
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
      if (b->text() == QStringLiteral("OK")) QTimer::singleShot(0, b, &QPushButton::click);
    }
    dialog->exec();
    return dialog->GetURL();
  };
  // 33 pages go into 32 slots. The last one, 32.htm, lands in slot 0 and each older page one slot
  // further, so slot 31 holds 32 - 31 = 1.htm.
  for (int i = 0; i < 33; ++i) choose(QString::number(i) + QStringLiteral(".htm"));
  EXPECT_EQ(options.URLs[0], "32.htm");
  EXPECT_EQ(options.URLs[31], "1.htm") << "the oldest (0.htm) dropped";
  // Entries are matched without regard to case. 17.htm stood in slot 15; it leaves that slot, the
  // new spelling goes to the front and 32.htm moves to slot 1.
  choose(QStringLiteral("17.HTM"));
  EXPECT_EQ(options.URLs[0], "17.HTM") << "a re-opened entry moves to the front";
  EXPECT_EQ(options.URLs[1], "32.htm");
  // Counting without regard to case also catches the old spelling, had it been left behind as a
  // second entry.
  EXPECT_EQ(std::count_if(options.URLs.begin(), options.URLs.end(),
                          [](const std::string& u) { return EqualsNoCase(u, "17.htm"); }),
            1);
  // The fixed entries are chosen, never stored.
  EXPECT_EQ(choose(QStringLiteral("Local Molvo Home Page!")), "/suite/home.htm");
  // The caption is swapped for the address held in options. The add box was checked both times,
  // and still slot 0 is unchanged afterwards.
  EXPECT_EQ(choose(QStringLiteral("Molvo Official Web Site!")), "https://site.example/");
  EXPECT_EQ(options.URLs[0], "17.HTM");
  // Cancel changes nothing.
  const TRecentList before = options.URLs;
  // No exec() is needed here: reject() alone ends the dialog, and the typed text must not reach
  // options.
  auto dialog = MakeGoToURLDialog(options, nullptr);
  dialog->List()->setEditText(QStringLiteral("new.htm"));
  dialog->reject();
  EXPECT_EQ(options.URLs, before);
  // Delete removes a user entry, never a fixed one.
  auto deleting = MakeGoToURLDialog(options, nullptr);
  // The two fixed captions take rows 0 and 1, so row 2 is URLs[0], now 17.HTM. With it removed,
  // 32.htm moves up to the front.
  deleting->List()->setCurrentIndex(0);
  EXPECT_FALSE(deleting->DeleteButton()->isEnabled());
  deleting->List()->setCurrentIndex(2);
  EXPECT_TRUE(deleting->DeleteButton()->isEnabled());
  deleting->DeleteButton()->click();
  deleting->accept();
  EXPECT_EQ(options.URLs[0], "32.htm");

  TRecentList recent;
  // The third argument is the default page. It is compared without regard to case, so HOME.htm is
  // skipped and a.htm stays in front.
  AddRecentURL(recent, "a.htm", "home.htm");
  AddRecentURL(recent, "HOME.htm", "home.htm");
  EXPECT_EQ(recent[0], "a.htm") << "the default page is never a recent topic";
}

// Three windows run one after another on the same private settings. Each earlier one sits in its
// own block, closed and destroyed before the next is built, because a window picks up its layout
// and home pages when it is created.
TEST(Settings, MainBrowserRestartKeepsItsLayoutAndResetsForeignHomePages) {
  App();
  TPrivateSuite suite;
  TRecorderType recorder;
  {
    TMolvoWindow form({}, recorder.Hooks());
    ASSERT_TRUE(form.Created());
    EXPECT_EQ(form.Options().CurrentHomePage,
              QCoreApplication::applicationDirPath().toStdString() + "/Molvo_DefaultHomePage.htm");
    form.show();
    // Dock the browser bar on the right, hide the status bar.
    form.addToolBar(Qt::RightToolBarArea, form.BrowserToolBar());
    // The action toggles: the status bar starts visible, so one trigger hides it and clears the
    // check mark.
    form.Action(QStringLiteral("Options_StatusBar"))->trigger();
    form.Options().CurrentHomePage = "/lesson/start.htm";
    form.Options().DefaultHomePage = "/lesson/own.htm";
    // Closing is what writes the options and the bar layout; the next window finds nothing of this
    // without it.
    form.close();
  }
  {
    TMolvoWindow form({}, recorder.Hooks());
    ASSERT_TRUE(form.Created());
    // Side 3 is the right edge, where the first window docked the bar.
    EXPECT_EQ(form.ToolBars().SideOf(form.BrowserToolBar()), 3);
    EXPECT_FALSE(form.Options().Main_StatusBar_Visible);
    EXPECT_FALSE(form.Action(QStringLiteral("Options_StatusBar"))->isChecked());
    EXPECT_EQ(form.Options().CurrentHomePage, "/lesson/start.htm") << "same version: home pages kept";
    // With no page among the arguments, the start page falls back to the current home page.
    EXPECT_EQ(form.StartPage(), "/lesson/start.htm");
    // Hide the bar for the next start, and pretend another version wrote the settings.
    form.Action(QStringLiteral("Options_ToolBarBrowser"))->trigger();
    form.show();
    form.close();
  }
  {
    auto settings = OpenSuiteSettings();
    // The stored version decides whether home pages survive. One that differs from the running
    // program's puts the default page back, while the layout settings are still honoured.
    settings->setValue("Software/Quessel/Molvo/DefaultUser/Molvo/Setting/ExeVersion", "1.70.000");
  }
  TMolvoWindow form({"/lesson/intro"}, recorder.Hooks());
  ASSERT_TRUE(form.Created());
  // This window is never shown, so isVisible() would be false for any bar in it.
  // isVisibleTo(&form) tells whether the bar would appear along with its window.
  EXPECT_FALSE(form.BrowserToolBar()->isVisibleTo(&form)) << "a hidden bar stays hidden";
  EXPECT_EQ(form.Options().CurrentHomePage,
            QCoreApplication::applicationDirPath().toStdString() + "/Molvo_DefaultHomePage.htm");
  EXPECT_EQ(form.StartPage(), "/lesson/intro.mhp") << "a name without extension gets .mhp";
  form.ToolBars().DockAll();
  EXPECT_TRUE(form.BrowserToolBar()->isVisibleTo(&form)) << "dock all shows hidden bars";
}

TEST(ToolBars, SavedSidesComeBackFloatingBarsDockedHiddenBarsHidden) {
  App();
  // Stands for the option fields of one bar. The handler gets pointers to these members and writes
  // through them, so the array is declared before the handler and outlives it.
  struct TSaved {
    bool visible = true, floating = false;
    int32_t side = 0;
    suite::TBarRect rect;
  };
  TSaved saved[3];
  saved[0].side = 2;
  saved[1].floating = true;
  saved[1].side = 1;
  saved[2].visible = false;
  saved[2].side = 3;
  bool status = false, docking = true, hide = true;
  QMainWindow window;
  QToolBar* bars[3] = {new QToolBar(&window), new QToolBar(&window), new QToolBar(&window)};
  QMenu popup;
  suite::TToolBarHandler handler;
  int changes = 0;
  // Set before Initialize, so that changes made while the saved state is applied are counted too.
  handler.OnChange = [&](suite::TToolBarHandler&) { ++changes; };
  std::array<suite::TToolBarSettings, 4> settings{};
  // The handler takes four slots but only three bars exist; the last settings entry stays empty,
  // paired with the null bar.
  for (int i = 0; i < 3; ++i) settings[i] = {&saved[i].visible, &saved[i].floating, &saved[i].side, &saved[i].rect};
  handler.Initialize({.Window = &window,
                      .Bars = {bars[0], bars[1], bars[2], nullptr},
                      .Settings = settings,
                      .StatusBar = window.statusBar(),
                      .StatusVisible = &status,
                      .PopupMenu = &popup,
                      .DockingEnabled = &docking,
                      .HideFloating = &hide});
  window.show();
  EXPECT_GT(changes, 0);
  // The saved side numbers map to Qt areas: 2 is the bottom, 1 the left and 3 the right.
  EXPECT_EQ(window.toolBarArea(bars[0]), Qt::BottomToolBarArea);
  EXPECT_EQ(window.toolBarArea(bars[1]), Qt::LeftToolBarArea) << "a floating bar comes back docked on its side";
  EXPECT_FALSE(saved[1].floating);
  EXPECT_FALSE(bars[2]->isVisibleTo(&window));
  EXPECT_FALSE(window.statusBar()->isVisibleTo(&window));
  // Each toggle flips the caller's own flag: docking goes from true to false here, and the status
  // bar below from false to true.
  handler.ToggleDocking();
  EXPECT_FALSE(docking);
  EXPECT_FALSE(bars[0]->isMovable());
  handler.ToggleStatusBar();
  EXPECT_TRUE(status);
  handler.ToggleToolBar(bars[0]);
  EXPECT_FALSE(saved[0].visible);
  // Two bars are hidden by now, bars[0] just toggled off and bars[2] never shown. Saving must
  // still keep their sides, or they would come back in the wrong place.
  handler.SaveState();
  EXPECT_EQ(saved[0].side, 2);
  EXPECT_EQ(saved[2].side, 3);
  handler.DockAll();
  for (auto* bar : bars) EXPECT_TRUE(bar->isVisibleTo(&window));
  EXPECT_TRUE(saved[2].visible);
}

// The box reads time through the lambda, and the test moves now and calls the timer handler
// itself, so no fade is waited for in real time.
TEST(AboutBox, FadesOnTheInjectedClockAndClosesAfterFifteenSeconds) {
  App();
  int64_t now = 1000;
  suite::TAboutBox box(suite::TAboutInfo{}, suite::TAboutBox::Modal, [&] { return now; });
  EXPECT_EQ(box.CloseTimer().interval(), 15000);
  EXPECT_EQ(box.VersionHintText(), QStringLiteral("Molvo Version: 1.71.030 (Oct. 12, 2012)"));
  box.StartFadeIn();
  EXPECT_DOUBLE_EQ(box.windowOpacity(), 0.0);
  // 450 of 900 ms is half the fade: 255 / 2 gives 127 in whole steps, an opacity of about 0.498.
  // The tolerance covers two such steps.
  now += 450;
  box.FadeTimerTimer();
  EXPECT_NEAR(box.windowOpacity(), 127.0 / 255.0, 0.01);
  // 450 + 460 = 910 ms is past the end of the fade, so the opacity has to stop at 1.0.
  now += 460;
  box.FadeTimerTimer();
  EXPECT_FALSE(box.FadeTimer().isActive()) << "full opacity after about 900 ms";
  EXPECT_DOUBLE_EQ(box.windowOpacity(), 1.0);
  // Credits stops the close timer, then the box fades out.
  bool credits = false;
  box.ShowCreditsWindow = [&](QWidget*) { credits = true; };
  // Started by hand, so that the check after the click can tell that Credits stopped it.
  box.CloseTimer().start();
  box.CreditsButton()->click();
  EXPECT_TRUE(credits);
  EXPECT_FALSE(box.CloseTimer().isActive());
  EXPECT_FALSE(box.CloseButton()->isEnabled());
  // The fade-out counts from the click; a whole 900 ms later one tick finishes it and ends the
  // dialog as rejected.
  now += 900;
  box.FadeTimerTimer();
  EXPECT_EQ(box.result(), QDialog::Rejected);
  EXPECT_FALSE(box.testAttribute(Qt::WA_DeleteOnClose)) << "the modal box belongs to its caller alone";
}

TEST(AboutBox, SplashTakesNoInputFadesAfterTwoSecondsAndFreesItself) {
  App();
  int64_t now = 0;
  // The splash deletes itself, so it is held by a QPointer, which turns null when the object is
  // gone.
  QPointer<suite::TAboutBox> splash = suite::ShowSplashScreen(suite::TAboutInfo{}, [&] { return now; });
  ASSERT_FALSE(splash.isNull());
  EXPECT_EQ(splash->CloseTimer().interval(), 2000);
  EXPECT_TRUE(splash->CloseTimer().isActive());
  EXPECT_FALSE(splash->CloseButton()->isVisible());
  EXPECT_FALSE(splash->CreditsButton()->isVisible());
  EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
  // Called directly in place of the 2 s wait; this starts the fade-out.
  splash->CloseTimerTimer();
  now += 450;
  splash->FadeTimerTimer();
  // Halfway down the fade runs the other way: 255 - 127 = 128.
  EXPECT_NEAR(splash->windowOpacity(), 128.0 / 255.0, 0.01);
  now += 500;
  splash->FadeTimerTimer();
  EXPECT_TRUE(WaitUntil([&] { return splash.isNull(); }, 3000));
}

TEST(AboutBox, CreditsScrollBackAtBothEndsAndPauseOnAClick) {
  App();
  int64_t now = 0;
  QString text;
  for (int i = 0; i < 60; ++i) text += QStringLiteral("line %1\n").arg(i);
  suite::TCreditsDialog credits(QStringLiteral("Suite"), text, [&] { return now; });
  credits.show();
  now = 1000;
  credits.TimerTick();
  EXPECT_DOUBLE_EQ(credits.windowOpacity(), 1.0);
  QScrollBar* bar = credits.ScrollBox()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  int reversals = 0;
  int step = credits.ScrollStep();
  // Two reversals take one run down and one back up, about twice the maximum even at one unit a
  // tick. The bound of three times leaves room and ends the loop if the direction never changes.
  for (int i = 0; i < 3 * bar->maximum() && reversals < 2; ++i) {
    credits.TimerTick();
    if (credits.ScrollStep() != step) {
      ++reversals;
      step = credits.ScrollStep();
      // A change of direction is allowed only at the very top or bottom.
      EXPECT_TRUE(bar->value() == 0 || bar->value() == bar->maximum());
    }
  }
  EXPECT_EQ(reversals, 2);
  EXPECT_TRUE(credits.Timer().isActive());
  // One handler does both: the first click stops the timer, the next starts it again.
  credits.TextClick();
  EXPECT_FALSE(credits.Timer().isActive());
  credits.TextClick();
  EXPECT_TRUE(credits.Timer().isActive());
}

TEST(DocumentViewer, ShowsTheDocumentsKeepsOkAlignedAndReportsAMissingOne) {
  App();
  suite::InitDocumentResources();
  for (const auto& [name, caption] : {std::pair{"License", "License Agreement"}, {"NoteVersione", "Version Notes"}}) {
    suite::TDocumentViewerDialog dialog;
    dialog.SetDocument(QString::fromLatin1(name), QString::fromLatin1(caption));
    dialog.Load();
    EXPECT_TRUE(dialog.Viewer()->toPlainText().contains(QStringLiteral("Molvo"))) << name;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(caption));
    for (int width : {520, 800}) {
      dialog.resize(width, 450);
      Pump(20);
      const QWidget* panel = dialog.OkButton()->parentWidget();
      const int top = dialog.OkButton()->y();
      // QRect::right() is left + width - 1, hence the extra 1. A 75 wide button at x 435 in a 520
      // wide panel has right() 509 and a gap of 520 - 509 - 1 = 10, which must equal the gap above
      // it.
      EXPECT_EQ(panel->width() - dialog.OkButton()->geometry().right() - 1, top) << width;
    }
  }
  std::vector<QString> errors;
  // The failure comes back twice, as false and through the callback, which must be called exactly
  // once and name the document.
  EXPECT_FALSE(suite::ShowDocument(nullptr, QStringLiteral("Missing"), QStringLiteral("x"),
                                   [&](const QString& e) { errors.push_back(e); }));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("Missing")));
}
