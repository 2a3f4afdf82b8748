// The buttons of the track widgets as a student clicks them (name, icon,
// step, expand, taller, shorter), the magnifier's own menu, the tool bars
// through the suite's handler with their layout kept across windows, and the
// suite's "Place" command for the timing window.

#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "suite/Services.h"
#include "suite/ui/ScreenPlace.h"
#include "tests/circuit/timing/ui/window/TimingWindowKit.h"
#include "circuit/timing/ui/TrackWidget.h"

namespace timingwindow {
namespace {

// Menus are recorded instead of opened.
struct TMenuLog {
  QMenu* Menu = nullptr;
  QPoint At;
  int Count = 0;
};

class TimingButtons : public TTimingWindowFixture {
 protected:
  void Open() {
    OpenTiming();
    W().OpenMenu = [log = log_](QMenu* menu, QPoint at) {
      log->Menu = menu;
      log->At = at;
      ++log->Count;
    };
    Paint();
  }
  TTrackControl& Control(const std::string& track) {
    TTrackControl* c = W().TrackPanel()->Control(TrackOf(track));
    EXPECT_NE(c, nullptr) << track;
    return *c;
  }
  void ClickButton(const std::string& track, TTrackButton button) {
    QWidget* w = Control(track).ButtonWidget(button);
    ASSERT_TRUE(w->isVisible()) << track << " " << static_cast<int>(button);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
    QApplication::processEvents();
  }
  static QPoint MenuPoint(QWidget* button) { return button->mapToGlobal(QPoint(5, button->height() - 4)); }
  bool Shown(const char* action) { return W().Action(action)->isVisible(); }
  bool Enabled(const char* action) { return W().Action(action)->isEnabled(); }

  std::shared_ptr<TMenuLog> log_ = std::make_shared<TMenuLog>();
};

// The name button opens the name menu at (5, height - 4) of the button,
// with the entries of the track's kind; after a run the clock and the
// switch offer their View entries instead of the Edit ones.
TEST_F(TimingButtons, NameButtonOpensTheMenuOfTheKind) {
  Open();
  struct TCaseType {
    const char* track;
    std::vector<const char*> shown, hidden;
  };
  const TCaseType before[] = {
      {"CK", {"SignalEditClock"}, {"SignalViewClock", "SignalEditInitValue", "SignalExpandSubTracks"}},
      {"CLR", {"SignalEditInitValue"}, {"SignalViewInitValue", "SignalEditClock", "SignalEditObserved"}},
      {"LEDS", {}, {"SignalEditInitValue", "SignalExpandSubTracks", "SignalCollapseSubTracks", "SignalVEX8ShowMemory"}},
  };
  for (const TCaseType& c : before) {
    ClickButton(c.track, TTrackButton::Name);
    EXPECT_EQ(log_->Menu, W().NameMenu()) << c.track;
    EXPECT_EQ(log_->At, MenuPoint(&Control(c.track))) << c.track;
    EXPECT_EQ(W().CurrentTrack(), TrackOf(c.track));
    for (const char* a : c.shown) EXPECT_TRUE(Shown(a)) << c.track << " " << a;
    for (const char* a : c.hidden) EXPECT_FALSE(Shown(a)) << c.track << " " << a;
  }
  // Moves and scale by position and zoom.
  const int last = D().TrackCount() - 1;
  for (int track : {0, last}) {
    const std::string name = D().Track(track)->Name;
    ClickButton(name, TTrackButton::Name);
    EXPECT_EQ(Enabled("SignalMoveSignalUp"), track > 0) << name;
    EXPECT_EQ(Enabled("SignalMoveSignalTop"), track > 0) << name;
    EXPECT_EQ(Enabled("SignalMoveSignalDown"), track < last) << name;
    EXPECT_EQ(Enabled("SignalMoveSignalBottom"), track < last) << name;
    EXPECT_TRUE(Enabled("SignalVertZoomTrack"));
    EXPECT_FALSE(Enabled("SignalVertDeZoomTrack"));
  }
  RunTo(2 * Period());
  ASSERT_TRUE(W().HasSimulationResults());
  ClickButton("CK", TTrackButton::Name);
  EXPECT_TRUE(Shown("SignalViewClock"));
  EXPECT_FALSE(Shown("SignalEditClock"));
  ClickButton("CLR", TTrackButton::Name);
  EXPECT_TRUE(Shown("SignalViewInitValue"));
  EXPECT_FALSE(Shown("SignalEditInitValue"));
}

// Expand, taller, shorter and grid buttons act through the window: the order
// counts as modified and the menu limits follow the zoom.
TEST_F(TimingButtons, ExpandAndScaleButtonsMarkTheOrderModified) {
  Open();
  ASSERT_FALSE(W().TrackOrderModified());
  ClickButton("LEDS", TTrackButton::Expand);
  EXPECT_TRUE(D().Track(TrackOf("LEDS"))->Expanded);
  EXPECT_TRUE(W().TrackOrderModified());
  EXPECT_EQ(W().CurrentTrack(), TrackOf("LEDS"));
  ClickButton("LEDS", TTrackButton::Expand);
  EXPECT_FALSE(D().Track(TrackOf("LEDS"))->Expanded);
  for (int i = 0; i < 4; ++i) ClickButton("CLR", TTrackButton::Taller);
  EXPECT_EQ(D().Track(TrackOf("CLR"))->Zoom, 16);
  ClickButton("CLR", TTrackButton::Name);
  EXPECT_FALSE(Enabled("SignalVertZoomTrack"));
  EXPECT_TRUE(Enabled("SignalVertDeZoomTrack"));
  // Enlarging at 16 from the menu does nothing.
  Trigger("SignalVertZoomTrack");
  EXPECT_EQ(D().Track(TrackOf("CLR"))->Zoom, 16);
  const bool grid = D().Track(TrackOf("CLR"))->GridShown;
  ClickButton("CLR", TTrackButton::Grid);
  EXPECT_NE(D().Track(TrackOf("CLR"))->GridShown, grid);
  ClickButton("CLR", TTrackButton::Shorter);
  EXPECT_EQ(D().Track(TrackOf("CLR"))->Zoom, 8);
  // A No to the order question on closing drops it all.
  Boxes().Answers = {platform::IDNO};
  EXPECT_TRUE(Form().CloseTimingWindow());
  OpenTiming();
  EXPECT_EQ(D().Track(TrackOf("CLR"))->Zoom, 1);
}

// The icon button: its menu while no lines are shown; with lines on a track
// a click on another track's icon moves them there as they are, and on a
// value track (the counter's state is not one) they become lines on all edges.
TEST_F(TimingButtons, IconButtonSetsAndMovesTheReferenceLines) {
  Open();
  ClickButton("CK", TTrackButton::Icon);
  ASSERT_EQ(log_->Menu, W().IconMenu());
  EXPECT_EQ(log_->At, MenuPoint(Control("CK").ButtonWidget(TTrackButton::Icon)));
  EXPECT_FALSE(Enabled("SignalNoTimeEdge"));  // no lines yet
  EXPECT_TRUE(Shown("SignalUpTimeEdge"));
  Trigger("SignalUpTimeEdge");
  EXPECT_EQ(D().GetReferenceTrack(), TrackOf("CK"));
  EXPECT_EQ(D().GetReferenceMode(), TReferenceEdges::Rising);
  EXPECT_TRUE(Control("CK").TimeReferenceButton()->isChecked());
  // Again on the same icon: the menu with the current mode disabled.
  ClickButton("CK", TTrackButton::Icon);
  EXPECT_FALSE(Enabled("SignalUpTimeEdge"));
  EXPECT_TRUE(Enabled("SignalNoTimeEdge"));
  // Another icon: the lines move, unchanged, no menu.
  const int menus = log_->Count;
  ClickButton("CLR", TTrackButton::Icon);
  EXPECT_EQ(log_->Count, menus);
  EXPECT_EQ(D().GetReferenceTrack(), TrackOf("CLR"));
  EXPECT_EQ(D().GetReferenceMode(), TReferenceEdges::Rising);
  EXPECT_TRUE(Control("CLR").TimeReferenceButton()->isChecked());
  EXPECT_FALSE(Control("CK").TimeReferenceButton()->isChecked());
  // Moving the track keeps the lines on its component.
  ClickButton("CLR", TTrackButton::Name);
  Trigger("SignalMoveSignalBottom");
  EXPECT_EQ(TrackOf("CLR"), D().TrackCount() - 1);
  EXPECT_EQ(D().GetReferenceTrack(), TrackOf("CLR"));
  ClickButton("CLR", TTrackButton::Icon);
  Trigger("SignalNoTimeEdge");
  EXPECT_EQ(D().GetReferenceMode(), TReferenceEdges::Off);
  EXPECT_FALSE(Control("CLR").TimeReferenceButton()->isChecked());
}

// The step button: its menu at 5/8 of the button while the track is not the
// step reference; choosing a mode runs nothing; the next click runs to the
// next rising edge.  During a run the step buttons are off.
TEST_F(TimingButtons, StepButtonOpensItsMenuThenSteps) {
  Open();
  const int64_t P = Period();
  Sim().EndTime = 10 * P;
  QWidget* step = Control("CK").ButtonWidget(TTrackButton::Step);
  ClickButton("CK", TTrackButton::Step);
  ASSERT_EQ(log_->Menu, W().StepMenu());
  EXPECT_EQ(log_->At, step->mapToGlobal(QPoint(step->width() * 5 / 8, step->height() * 5 / 8)));
  EXPECT_TRUE(Shown("OneStepUntilPositive"));
  EXPECT_FALSE(Shown("OneStepUntilChange"));
  EXPECT_FALSE(Shown("SignalVEX8ShowMemory"));  // a board's entries only
  EXPECT_FALSE(Enabled("OneStepExit"));
  EXPECT_FALSE(W().HasSimulationResults());
  Trigger("OneStepUntilPositive");
  EXPECT_FALSE(W().HasSimulationResults());
  EXPECT_EQ(Control("CK").PropertiesButton()->toolTip(), W().TrackPanel()->Looks.StepHint(TStepKind::Rise));
  const int menus = log_->Count;
  ClickButton("CK", TTrackButton::Step);
  EXPECT_EQ(log_->Count, menus);
  ASSERT_TRUE(W().HasSimulationResults());
  EXPECT_LT(Sim().StartTime, P + 1);
  const int64_t first = Sim().StartTime;
  ClickButton("CK", TTrackButton::Step);
  EXPECT_EQ(Sim().StartTime, first + P);
  // Off while a run holds the circuit.
  Form().CircuitDocument().SetRunState(TRunState::Running);
  W().UpdateActions();
  EXPECT_FALSE(step->isEnabled());
  Form().CircuitDocument().SetRunState(TRunState::Stopped);
  W().UpdateActions();
  EXPECT_TRUE(step->isEnabled());
}

// A right-button release inside the magnifier (its edges included) opens the
// magnifier's menu; Magnify All from it gives the whole view the magnifier's
// factor.  Outside the magnifier nothing opens.
TEST_F(TimingButtons, MagnifierMenuOnARightClickAndMagnifyAll) {
  Open();
  Show(6 * Period());
  Trigger("ViewMagnifierToggle");
  ASSERT_TRUE(D().GetMagnifierShown());
  Paint();
  const int left = D().GetMagnifierLeft(), right = D().GetMagnifierRight();
  const int y = W().Canvas()->height() / 2;
  struct TCaseType {
    int x;
    bool opens;
  };
  for (const TCaseType& c : {TCaseType{left, true}, TCaseType{(left + right) / 2, true}, TCaseType{right, true},
                             TCaseType{left - 3, false}, TCaseType{right + 3, false}}) {
    log_->Menu = nullptr;
    QTest::mouseClick(W().Canvas(), Qt::RightButton, Qt::NoModifier, QPoint(c.x, y));
    QApplication::processEvents();
    EXPECT_EQ(log_->Menu == W().MagnifierMenu(), c.opens) << c.x;
  }
  QStringList entries;
  for (QAction* a : W().MagnifierMenu()->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(entries, (QStringList{"Magnify All", "-", "Hide Magnifier"}));
  ASSERT_TRUE(W().Action("ViewMagnifierMagnifyAll")->isEnabled());
  const int64_t scale = D().GetView().Scale, factor = D().GetMagnifierFactor();
  W().MagnifierMenu()->actions()[0]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(D().GetView().Scale, scale / factor);
}

// The tool bars go through the suite's handler: docking on and off, the
// status bar, a floating simulation bar docked back by its entry, and the
// sides, visibility and status bar kept from one window to the next.
TEST_F(TimingButtons, ToolBarsDockFloatAndKeepTheirLayout) {
  Form().Settings().TimingDockingEnabled = true;
  Form().Settings().ToolBarTiming_Visible = false;  // forced on at creation
  Open();
  QToolBar* timing = W().ToolBarTiming();
  QToolBar* view = W().ToolBarView();
  EXPECT_TRUE(timing->isVisibleTo(&W()));
  EXPECT_TRUE(timing->isMovable());
  EXPECT_EQ(W().toolBarArea(timing), Qt::TopToolBarArea);
  EXPECT_EQ(W().toolBarArea(view), Qt::TopToolBarArea);
  EXPECT_TRUE(W().toolBarBreak(view));  // one row each
  EXPECT_EQ(timing->windowTitle(), "Timing Diagram Simulation ToolBar");
  EXPECT_EQ(view->windowTitle(), "Timing Diagram View Manager ToolBar");
  QStringList entries;
  for (QAction* a : W().OptionsMenu()->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(entries, (QStringList{"&Status Bar", "Show and Dock &Timing ToolBar", "-", "&Dockable ToolBars"}));
  EXPECT_FALSE(Shown("OptionDockToolBar"));  // docked and shown
  EXPECT_TRUE(W().Action("OptionEnableDocking")->isChecked());

  Trigger("OptionEnableDocking");
  EXPECT_FALSE(Form().Settings().TimingDockingEnabled);
  EXPECT_FALSE(timing->isMovable());
  EXPECT_FALSE(W().Action("OptionEnableDocking")->isChecked());
  Trigger("OptionEnableDocking");
  EXPECT_TRUE(timing->isMovable());

  // Hidden (from the bars' own menu): the dock entry appears, docking is
  // off, and the entry shows and docks it again.
  W().ToolBarHandler().ToggleToolBar(timing);
  EXPECT_FALSE(timing->isVisibleTo(&W()));
  EXPECT_TRUE(Shown("OptionDockToolBar"));
  EXPECT_FALSE(Enabled("OptionEnableDocking"));
  Trigger("OptionDockToolBar");
  EXPECT_FALSE(timing->isFloating());
  EXPECT_TRUE(timing->isVisibleTo(&W()));
  EXPECT_FALSE(Shown("OptionDockToolBar"));

  Trigger("OptionStatusBar");
  EXPECT_FALSE(W().TimingStatusBar()->isVisibleTo(&W()));
  EXPECT_FALSE(W().Action("OptionStatusBar")->isChecked());
  W().addToolBar(Qt::LeftToolBarArea, view);
  EXPECT_TRUE(Form().CloseTimingWindow());
  EXPECT_EQ(Form().Settings().ToolBarView_Align, 1);
  EXPECT_FALSE(Form().Settings().TimingStatusBar_Visible);
  EXPECT_FALSE(Form().Settings().ToolBarTiming_Floating);

  OpenTiming();
  EXPECT_EQ(W().toolBarArea(W().ToolBarView()), Qt::LeftToolBarArea);
  EXPECT_FALSE(W().TimingStatusBar()->isVisibleTo(&W()));
  EXPECT_FALSE(W().Action("OptionStatusBar")->isChecked());
  // The tool bars' menu is also the popup of the signal panel.
  W().OpenMenu = [log = log_](QMenu* menu, QPoint at) {
    log->Menu = menu;
    log->At = at;
  };
  emit W().SignalsPanel()->customContextMenuRequested(QPoint(3, 3));
  EXPECT_EQ(log_->Menu, W().OptionsMenu());
}

// The suite's "Place" names the timing window "Timing" in any case, and
// only while it is open; the place given moves it.
TEST_F(TimingButtons, SuitePlaceCommandFindsTheTimingWindow) {
  EXPECT_EQ(ui::TimingPlaceForm(Form().TimingWindow(), "Timing"), nullptr);
  Open();
  for (const char* name : {"Timing", "TIMING", "timing"})
    EXPECT_NE(ui::TimingPlaceForm(Form().TimingWindow(), name), nullptr) << name;
  for (const char* name : {"Main", "Timings", "Tim"})
    EXPECT_EQ(ui::TimingPlaceForm(Form().TimingWindow(), name), nullptr) << name;
  const QRect area = suite::AvailableAreaFor(W().geometry());
  const suite::TScreenSize screen{area.width(), area.height()};
  // The right half of the screen, 40% high at its bottom.
  const std::optional<suite::TPlaceCommand> command =
      suite::TLessonCommandParser::ParsePlace("(Timing, R50, B40)", screen);
  ASSERT_TRUE(command.has_value());
  suite::TFormRef* form = ui::TimingPlaceForm(Form().TimingWindow(), command->Window);
  ASSERT_NE(form, nullptr);
  suite::TLessonCommandParser::ApplyPlace(*form, command->Place, screen);
  QApplication::processEvents();
  // The right half (no narrower than the window can be), 40% high at the
  // bottom, moved in only as far as its frame needs to stay on the screen.
  const int placedWidth = std::max(area.width() / 2, W().minimumWidth());
  EXPECT_EQ(W().size(), QSize(placedWidth, area.height() * 40 / 100));
  EXPECT_TRUE(suite::FrameOnScreen(&W()));
  const int border = 8;
  EXPECT_LE(std::abs(W().x() - (area.width() - placedWidth)), border);
  EXPECT_LE(std::abs(W().y() - (area.height() - area.height() * 40 / 100)), border);
}

}  // namespace
}  // namespace timingwindow
