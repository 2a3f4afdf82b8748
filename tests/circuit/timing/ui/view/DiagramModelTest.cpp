// The diagram model's scale, texts, conversions, navigation and history.

#include <gtest/gtest.h>

#include "tests/circuit/timing/ui/view/DiagramTestKit.h"

namespace diagramtest {
namespace {

// The full text starts at the largest unit in use and goes down to picoseconds, padding the
// smaller units with zeros. The compact text drops trailing zeros but keeps one decimal, so 2000
// gives 2.0 and 4096 gives 4.096; for zero it is empty.
TEST(DiagramTexts, TimeTextFullAndCompact) {
  TTimingDiagram::SetDecimalSeparator(".");
  struct TCaseType {
    int64_t t;
    const char* full;
    const char* compact;
  };
  const TCaseType cases[] = {
      {1500000, "1\xC2\xB5 500n 000pS", "1.5 \xC2\xB5S"},
      {0, "0pS", ""},
      {2000, "2n 000pS", "2.0 nS"},
      {250, "250pS", "250 pS"},
      {1000000000000, "1\" 000m 000\xC2\xB5 000n 000pS", "1.0 S"},
      {61000000000000, "1' 01\" 000m 000\xC2\xB5 000n 000pS", "01' 01 S"},
      {90000000000000, "1' 30\" 000m 000\xC2\xB5 000n 000pS", "01' 30 S"},
      {2 * 86400000000000000, "2d 00h 00' 00\" 000m 000\xC2\xB5 000n 000pS", "2d 00h "},
      {4096, "4n 096pS", "4.096 nS"},
  };
  for (const TCaseType& c : cases) {
    EXPECT_EQ(TTimingDiagram::TimeText(c.t, TTimeTextForm::Full), c.full) << c.t;
    EXPECT_EQ(TTimingDiagram::TimeText(c.t, TTimeTextForm::Compact), c.compact) << c.t;
  }
  // The separator is static and shared by all diagrams, so the test puts the point back before it
  // ends.
  TTimingDiagram::SetDecimalSeparator(",");
  EXPECT_EQ(TTimingDiagram::TimeText(1500000, TTimeTextForm::Compact), "1,5 \xC2\xB5S");
  TTimingDiagram::SetDecimalSeparator(".");
}

TEST(DiagramTexts, ScaleTextAndStateCode) {
  TDiagram d;
  // The scale counts eighths of a picosecond per pixel: the default 32768 is 4096 ps, and 4 is
  // half a picosecond, hence two pixels for each one.
  EXPECT_EQ(d.model->ScaleText(), "4.096 nS/pixel      ");
  d.model->SetScale(4);
  EXPECT_EQ(d.model->ScaleText(), "2 pixels/pS      ");
  EXPECT_EQ(TTimingDiagram::StateCodeText(0x3C, 8), "00111100");
  EXPECT_EQ(TTimingDiagram::StateCodeText(5, 0), "");
  EXPECT_EQ(TTimingDiagram::StateCodeText(5, 33), "");
}

TEST(DiagramConversions, PixelsAndTimesAtTheDefaultScale) {
  const int64_t s = kDefaultTimeScale;
  EXPECT_EQ(TTimingDiagram::TimeToPixelOf(409600, s, 0, 0), 100);
  EXPECT_EQ(TTimingDiagram::PixelToTimeOf(100, 0, s, 0), 409600);
  EXPECT_EQ(TTimingDiagram::PixelsToDuration(s, 3), 12288);
  EXPECT_EQ(TTimingDiagram::DurationToPixelsOf(s, 409600), 100);
  TDiagram d;
  d.model->ComputePanes();
  EXPECT_EQ(d.model->TimeToDiagramX(409600), 100);
  EXPECT_EQ(d.model->DiagramXToTime(100), 409600);
  // A negative time maps to minus the pixel clamp; times before the view start to negative x.
  EXPECT_EQ(d.model->ViewTimeToPixel(s, -5), -2 * 1920);
  d.model->SetViewStart(409600);
  d.model->ComputePanes();
  EXPECT_LT(d.model->TimeToDiagramX(0), 0);
}

// The lens lies between x 300 and 500, and the samples crowd around both borders, where rounding
// is most likely to go wrong. Factor 16 makes a lens pixel 4096 / 16 = 256 ps, so the allowed
// error is taken from the pane that holds x.
TEST(DiagramConversions, MagnifierPanesRoundTripWithinOnePixel) {
  TDiagram d;
  d.model->SetViewStart(123456789);
  d.model->ToggleMagnifier();
  d.model->PutMagnifierLeft(300);
  d.model->PutMagnifierWidth(200);
  d.model->PutMagnifierFactor(16);
  d.model->ComputePanes();
  const auto& panes = d.model->GetPanes();
  EXPECT_EQ(panes[1].Scale, kDefaultTimeScale / 16);
  // The time axis is continuous across the panes.
  EXPECT_EQ(panes[1].StartTime, panes[0].EndTime - kDefaultTimeScale / 8);
  for (int x : {0, 5, 150, 299, 300, 301, 420, 499, 500, 501, 800, 999}) {
    const int64_t t = d.model->DiagramXToTime(x);
    const int pane = d.model->PaneAtX(x);
    const int64_t pixel = panes[static_cast<size_t>(pane)].Scale / 8;
    const int64_t back = d.model->DiagramXToTime(d.model->TimeToDiagramX(t));
    EXPECT_LE(std::abs(back - t), pixel) << x;
    EXPECT_LE(std::abs(d.model->TimeToDiagramX(t) - x), 1) << x;
  }
}

TEST(DiagramNavigation, ViewAllScaleAndLimits) {
  TDiagram d;
  // Scale 8388608 means 1048576 ps per pixel, so 1000000000 ps takes about 954 pixels and fits
  // into the window of 1000 less a margin of 30. Half that scale would need about 1907.
  EXPECT_GT(d.model->ViewAll(1000000000), 0);
  EXPECT_EQ(d.model->GetView().Scale, 8388608);
  // Nothing to show: the scale stays.
  d.model->SetScale(0x8000);
  d.model->ViewAll(0);
  EXPECT_EQ(d.model->GetView().Scale, 0x8000);
  // 2,500 s with the magnifier shown at factor 512 would overflow 64 bits.
  d.model->PutMagnifierShown(true);
  d.model->PutMagnifierFactor(512);
  d.model->PutMagnifierLeft(100);
  d.model->PutMagnifierWidth(400);
  // This is 2.5e15 ps. Times 8 for the scale unit and 512 for the lens it comes to about 1.02e19,
  // beyond the signed 64-bit limit of about 9.22e18.
  const int64_t duration = 2500 * int64_t{1000000000000};
  d.model->ViewAll(duration);
  // The lens scale is the scale divided by the factor, so anything under 512 would bring it to 0
  // here.
  EXPECT_GE(d.model->GetView().Scale, 512);
  EXPECT_LE(d.model->GetView().Scale, d.model->GetMaximumScale());
  // The whole duration fits: its x lies inside the window.
  EXPECT_LE(d.model->TimeToDiagramX(duration), 1000 - 30 + 1);
  EXPECT_GT(d.model->TimeToDiagramX(duration), 400);
}

TEST(DiagramNavigation, ScrollMappingKeepsTheRemainder) {
  const int64_t total = 1000000000000;
  EXPECT_EQ(TTimingDiagram::ScrollPositionOf(123456789, total, kScrollBarMax), 3);
  // Position 3 covers a whole range of start times. When the bar still stands where the current
  // start puts it, that start comes back exactly and the view does not jump.
  EXPECT_EQ(TTimingDiagram::ViewStartOf(3, 123456789, total, kScrollBarMax), 123456789);
  EXPECT_EQ(TTimingDiagram::ViewStartOf(0, 123456789, total, kScrollBarMax), 0);
  // Large totals stay exact in 128 bits.
  const int64_t big = kMaxSimulationTime;
  const int64_t start = big - 12345;
  const int32_t p = TTimingDiagram::ScrollPositionOf(start, big, kScrollBarMax);
  EXPECT_EQ(p, kScrollBarMax - 1);
  EXPECT_EQ(TTimingDiagram::ViewStartOf(p, start, big, kScrollBarMax), start);
}

TEST(DiagramHistory, CoalescingAndBack) {
  TDiagram d;
  d.model->ComputePanes();
  const TDiagramViewState before = d.model->GetView();
  d.model->ScrollBarChanged(100);
  d.model->ScrollBarChanged(200);
  EXPECT_EQ(d.model->ViewUndoList().size(), 1u);
  d.model->StepViewHistory(THistoryStep::Back);
  EXPECT_EQ(d.model->GetView().ViewStart, before.ViewStart);
  EXPECT_EQ(d.model->GetView().Scale, before.Scale);
  EXPECT_TRUE(d.model->CanGoForward());
  EXPECT_EQ(d.model->ForwardHint(),
            "Redo the pan/scroll operation|Go forward in the view history list and Scroll and Zoom the diagram "
            "accordingly");

  TDiagram e;
  e.model->ComputePanes();
  // Entries merge only with a neighbour of the same kind, so pan, zoom, pan makes three. Two steps
  // back undo the second pan and the zoom; the first pan is then the latest entry, and a further
  // pan merges into it.
  e.model->Pan(TPanKind::LittleRight);
  e.model->Zoom(TZoomStep::In);
  e.model->Pan(TPanKind::LittleRight);
  EXPECT_EQ(e.model->ViewUndoList().size(), 3u);
  EXPECT_EQ(e.model->BackHint(),
            "Undo the previous pan/scroll operation|Go back in the view history list and Scroll and Zoom the "
            "diagram accordingly");
  e.model->StepViewHistory(THistoryStep::Back);
  e.model->StepViewHistory(THistoryStep::Back);
  EXPECT_EQ(e.model->GetView().Scale, kDefaultTimeScale);
  // A coalesced kind after going back keeps the forward list; another kind clears it.
  e.model->Pan(TPanKind::LittleRight);
  EXPECT_TRUE(e.model->CanGoForward());
  e.model->Zoom(TZoomStep::Out);
  EXPECT_FALSE(e.model->CanGoForward());
}

TEST(DiagramHistory, ZoomLimitsStillRecord) {
  TDiagram d;
  d.model->SetScale(1);
  d.model->Zoom(TZoomStep::In);
  EXPECT_EQ(d.model->GetView().Scale, 1);
  d.model->SetScale(d.model->GetMaximumScale());
  d.model->Zoom(TZoomStep::Out);
  EXPECT_EQ(d.model->GetView().Scale, d.model->GetMaximumScale());
  // Both zooms left the scale as it was, yet each has its own entry; the SetScale calls add none.
  EXPECT_EQ(d.model->ViewUndoList().size(), 2u);
}

// The view starts at pixel 1000 of the time axis and the home cursor stands 300 pixels further on.
// Each zoom moves the view start so that the cursor keeps its x; with a MarkerTime of -1 there is
// nothing to hold on to.
TEST(DiagramNavigation, ZoomAnchorsOnlyOnASetHomeCursor) {
  TDiagram d;
  d.model->SetViewStart(4096000);
  d.model->ComputePanes();
  d.model->SetHomeCursorEnabled(true);
  d.sim.MarkerTime = 4096000 + 300 * 4096;  // x 300
  d.model->Zoom(TZoomStep::In);
  EXPECT_EQ(d.model->TimeToDiagramX(d.sim.MarkerTime), 300);
  d.model->Zoom(TZoomStep::Out);
  d.model->Zoom(TZoomStep::Out);
  EXPECT_EQ(d.model->TimeToDiagramX(d.sim.MarkerTime), 300);
  // Shown but unset: the view start stays.
  TDiagram e;
  e.model->SetViewStart(4096000);
  e.model->ComputePanes();
  e.model->SetHomeCursorEnabled(true);
  e.sim.MarkerTime = -1;
  e.model->Zoom(TZoomStep::In);
  EXPECT_EQ(e.model->GetView().ViewStart, 4096000);
}

TEST(DiagramNavigation, PanLimits) {
  TDiagram d;
  d.model->ComputePanes();
  d.model->Pan(TPanKind::LittleLeft);
  EXPECT_EQ(d.model->GetView().ViewStart, 0);
  d.model->SetViewStart(kMaxSimulationTime - 100);
  d.model->ComputePanes();
  d.model->Pan(TPanKind::HalfPageRight);
  ASSERT_EQ(d.view.infos.size(), 1u);
  EXPECT_EQ(d.view.infos[0], "Simulation time can't exceed 172800000000000 nS");
  // The pan is cut short, not refused: the view ends exactly at the limit. The pan to the left at
  // time 0 stopped without a message.
  EXPECT_EQ(d.model->GetView().ViewStart + d.model->VisibleDuration(), kMaxSimulationTime);
}

TEST(DiagramMagnifier, FactorFromSettingsIsChecked) {
  struct TCaseType {
    int64_t in, out;
  };
  // Powers of two from 1 to 512 are accepted; zero, negative, uneven and larger values become 8.
  for (const TCaseType& c : {TCaseType{0, 8}, TCaseType{-4, 8}, TCaseType{3, 8}, TCaseType{1024, 8}, TCaseType{1, 1},
                             TCaseType{512, 512}, TCaseType{64, 64}}) {
    EXPECT_EQ(TTimingDiagram::CheckedMagnifierFactor(c.in), c.out) << c.in;
    TDiagram d;
    d.model->PutMagnifierFactor(c.in);
    EXPECT_EQ(d.model->GetMagnifierFactor(), c.out);
  }
  TDiagram d;
  TTimingDiagramProbe::SetMagnifyFactor(*d.model, 0);  // as a damaged history entry could bring it
  d.model->ToggleMagnifier();
  d.model->ComputePanes();
  // The lens scale comes from a division by the factor, so a 0 that got past the check must not
  // reach it.
  EXPECT_GT(d.model->GetPanes()[1].Scale, 0);
}

TEST(DiagramMagnifier, EdgeDragsAndClamps) {
  TDiagram d;
  d.model->ToggleMagnifier();
  d.model->PutMagnifierLeft(200);
  d.model->PutMagnifierWidth(100);
  d.model->SaveViewState();
  d.model->DragMagnifierLeftEdge(150, TDragHistory::Skip);
  EXPECT_EQ(d.model->GetMagnifierRight(), 300);
  EXPECT_EQ(d.model->GetMagnifierWidth(), 150);
  d.model->SetMagnifierKeepsWidth(true);
  d.model->DragMagnifierLeftEdge(150, TDragHistory::Record);
  // The width kept is the 100 from before the drags, when the view state was saved, not the 150
  // left by the skipped one.
  EXPECT_EQ(d.model->GetMagnifierWidth(), 100);
  int32_t x = 290;
  d.model->SetMagnifierKeepsWidth(false);
  EXPECT_FALSE(d.model->ClampMagnifierEdge(TMarkerKind::MagLeft, x));
  // The limits follow from the edges as they stood at SaveViewState, 200 and 300: the lens keeps
  // 30 pixels, so the left edge stops at 270 and the right one at 230. Here false means that x was
  // changed, or set to -1 for a marker that is no lens edge.
  EXPECT_EQ(x, 270);
  x = 2;
  EXPECT_FALSE(d.model->ClampMagnifierEdge(TMarkerKind::MagLeft, x));
  EXPECT_EQ(x, 8);
  x = 210;
  EXPECT_FALSE(d.model->ClampMagnifierEdge(TMarkerKind::MagRight, x));
  EXPECT_EQ(x, 230);
  x = 500;
  EXPECT_TRUE(d.model->ClampMagnifierEdge(TMarkerKind::MagRight, x));
  EXPECT_FALSE(d.model->ClampMagnifierEdge(TMarkerKind::Start, x));
  EXPECT_EQ(x, -1);
}

TEST(DiagramMarkers, HitTestOrderAndClamps) {
  TDiagram d;
  d.model->ComputePanes();
  d.sim.CursorITime = 100 * 4096;
  d.sim.CursorIITime = 102 * 4096;
  // The cursors stand at x 100 and 102, equally far from 101, and the tie goes to cursor II.
  EXPECT_EQ(d.model->HitTestMarker(101), TMarkerKind::CursorII);
  d.sim.EndTime = 400 * 4096;
  d.sim.MarkerTime = 401 * 4096;
  EXPECT_EQ(d.model->HitTestMarker(400), TMarkerKind::End);
  EXPECT_EQ(d.model->HitTestMarker(700), TMarkerKind::None);
  d.model->ToggleMagnifier();
  d.model->ComputePanes();
  EXPECT_EQ(d.model->HitTestMarker(d.model->GetMagnifierLeft() + 2), TMarkerKind::MagLeft);

  int64_t t = 102 * 4096 + 50;
  EXPECT_TRUE(d.model->ClampMarkerTime(TMarkerKind::CursorI, t));
  EXPECT_EQ(t, 102 * 4096 - 1);
  t = 10;
  EXPECT_TRUE(d.model->ClampMarkerTime(TMarkerKind::CursorII, t));
  EXPECT_EQ(t, 100 * 4096 + 1);
  d.sim.StartTime = 5000;
  t = 4000;
  EXPECT_TRUE(d.model->ClampMarkerTime(TMarkerKind::End, t));
  EXPECT_EQ(t, 5001);
  t = 9000;
  EXPECT_FALSE(d.model->ClampMarkerTime(TMarkerKind::End, t));
}

TEST(DiagramMarkers, TimeMeterSwitch) {
  TDiagram d;
  d.sim.CursorITime = 5;
  d.model->SetTimeMeterActive(true);
  EXPECT_EQ(d.sim.CursorITime, -1);
  EXPECT_TRUE(d.model->IsTimeMeterIncomplete());
  d.sim.CursorITime = 5;
  d.sim.CursorIITime = 9;
  EXPECT_FALSE(d.model->IsTimeMeterIncomplete());
}

TEST(DiagramNavigation, ViewActionsFollowTheView) {
  TDiagram d;
  d.model->ComputePanes();
  d.model->UpdateViewActions(false);
  // This is a reference to the view's own table, so the checks further down see what each later
  // UpdateViewActions wrote.
  const auto& a = d.view.actions;
  EXPECT_FALSE(a[TViewAction::ScrollZero].enabled);
  EXPECT_TRUE(a[TViewAction::LittleRight].enabled);
  EXPECT_TRUE(a[TViewAction::ZoomIn].enabled);
  EXPECT_FALSE(a[TViewAction::MagZoomIn].visible);
  EXPECT_FALSE(a[TViewAction::HistoryBack].enabled);
  EXPECT_EQ(a[TViewAction::HistoryBack].hint,
            "|Go back in the view history list and Scroll and Zoom the diagram accordingly");
  d.model->Zoom(TZoomStep::In);
  d.model->Pan(TPanKind::Right);
  d.model->ToggleMagnifier();
  d.model->UpdateViewActions(false);
  EXPECT_TRUE(a[TViewAction::ScrollZero].enabled);
  EXPECT_TRUE(a[TViewAction::MagZoomOut].visible);
  EXPECT_TRUE(a[TViewAction::MagZoomOut].enabled);
  EXPECT_EQ(a[TViewAction::HistoryBack].hint.substr(0, 42), "Undo the previous \"Magnifier Show\" command");
  // A set home cursor off screen enables the scroll to it; busy disables all.
  d.model->SetHomeCursorEnabled(true);
  d.sim.MarkerTime = 0;
  d.model->UpdateViewActions(false);
  EXPECT_TRUE(a[TViewAction::ScrollHome].enabled);
  d.model->UpdateViewActions(true);
  for (const auto& action : a) EXPECT_FALSE(action.enabled);
  // Being busy takes away only the enabled state; the buttons stay in place.
  EXPECT_TRUE(a[TViewAction::MagZoomOut].visible);
}

}  // namespace
}  // namespace diagramtest
