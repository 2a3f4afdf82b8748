// The track widgets with their buttons and sub-track labels, the value link,
// the magnifier borders of the ruler and the canvas drags of the lens and the
// value cursor, driven by mouse and keys under the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstring>

#include "circuit/timing/ui/DiagramCanvas.h"
#include "tests/circuit/timing/ui/view/DiagramTestKit.h"
#include "tests/circuit/timing/ui/view/QtTestApp.h"
#include "circuit/timing/ui/TimingOverlay.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "circuit/timing/ui/TrackWidget.h"

namespace diagramtest {
namespace {

bool SameImage(const QImage& a, const QImage& b) {
  return a.size() == b.size() && a.format() == b.format() &&
         std::memcmp(a.constBits(), b.constBits(), static_cast<size_t>(a.sizeInBytes())) == 0;
}

void Drag(QWidget& w, QPoint from, QPoint to, bool release = true) {
  QTest::mousePress(&w, Qt::LeftButton, {}, from);
  const int steps = 6;
  for (int i = 1; i <= steps; ++i) {
    const QPoint p = from + (to - from) * i / steps;
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
  }
  if (release) QTest::mouseRelease(&w, Qt::LeftButton, {}, to);
}

struct TPanelType {
  QApplication& app = App();
  TDiagram d;
  TTrackPanel panel{d.model.get()};
  explicit TPanelType(int height = 400) { panel.resize(300, height); }
  void Build() {
    d.Build();
    panel.Rebuild();
    panel.show();
  }
  TTrackControl& Control(int component) { return *panel.Control(d.model->TrackOfComponent(component)); }
};

TEST(TrackControl, ButtonsAroundTheNameAndZoomSteps) {
  TPanelType p;
  p.d.Add(kKindSwitch, "S");
  p.d.Add(kKindBitDisplay, "Out");
  p.Build();
  TTrackControl& c = p.Control(0);
  const int w = p.panel.width();
  const int y = c.RowPosition();
  EXPECT_EQ(y, 29);
  EXPECT_EQ(c.geometry(), QRect(39, y + 3, w - 81, 22));
  EXPECT_EQ(c.TimeReferenceButton()->geometry(), QRect(4, y + 3, 22, 22));
  EXPECT_EQ(c.PropertiesButton()->geometry(), QRect(w - 42, y + 3, 29, 22));
  EXPECT_EQ(c.TallerButton()->geometry(), QRect(w - 13, y + 9, 11, 11));
  EXPECT_TRUE(c.PropertiesButton()->isVisible());              // a switch has properties
  EXPECT_FALSE(p.Control(1).PropertiesButton()->isVisible());  // an output has none
  EXPECT_FALSE(c.ExpandButton()->isVisible());                 // one signal: nothing to expand
  // Zoom 1: taller only; clicking it four times reaches 16, which cannot grow.
  EXPECT_TRUE(c.TallerButton()->isVisible());
  EXPECT_FALSE(c.ShorterButton()->isVisible());
  EXPECT_FALSE(c.GridButton()->isVisible());
  EXPECT_EQ(c.Info()->TrackHeight(), 15);
  EXPECT_EQ(c.Info()->RowPitch(), 22);
  const int nextRow = p.Control(1).RowPosition();
  for (int i = 0; i < 4; ++i) QTest::mouseClick(c.TallerButton(), Qt::LeftButton);
  EXPECT_EQ(c.Info()->Zoom, 16);
  EXPECT_FALSE(c.CanGrow());
  EXPECT_FALSE(c.TallerButton()->isVisible());
  EXPECT_TRUE(c.ShorterButton()->isVisible());
  EXPECT_TRUE(c.GridButton()->isVisible());
  EXPECT_TRUE(c.BoxBevel()->isVisible());
  EXPECT_EQ(c.FrameBevel()->height(), 14 * 16 + 1 + 5);
  // The next widget moved down by the grown pitch.
  EXPECT_EQ(p.Control(1).RowPosition() - nextRow, 14 * 15);
  QTest::mouseClick(c.GridButton(), Qt::LeftButton);
  EXPECT_FALSE(c.Info()->GridShown);
  for (int i = 0; i < 5; ++i)
    if (c.ShorterButton()->isVisible()) QTest::mouseClick(c.ShorterButton(), Qt::LeftButton);
  EXPECT_EQ(c.Info()->Zoom, 1);
  EXPECT_FALSE(c.CanShrink());
  // The time reference is one for the diagram.
  QTest::mouseClick(p.Control(1).TimeReferenceButton(), Qt::LeftButton);
  EXPECT_EQ(p.d.model->GetReferenceTrack(), p.d.model->TrackOfComponent(1));
  EXPECT_TRUE(p.Control(1).TimeReferenceButton()->isChecked());
  EXPECT_FALSE(c.TimeReferenceButton()->isChecked());
  EXPECT_EQ(p.Control(1).TimeReferenceButton()->toolTip(), "Set Time References to: Out");
  // The target of a step-until command shows its step kind on its properties button.
  p.d.store.Track(0, 0)->AddInputTransition(tvHigh, 5000);
  p.d.store.Track(0, 0)->AddInputTransition(tvLow, 9000);
  p.d.sim.StartTime = 6000;
  p.d.model->SetStepMode(TStepKind::Fall, p.d.model->TrackOfComponent(0));
  ASSERT_EQ(p.d.model->GetStepModeKind(), TStepKind::Fall);
  p.panel.LayoutControls();
  EXPECT_EQ(c.PropertiesButton()->toolTip(), p.panel.Looks.StepHint(TStepKind::Fall));
  p.d.model->ClearStepMode();
  p.panel.LayoutControls();
  EXPECT_EQ(c.PropertiesButton()->toolTip(), p.panel.Looks.Hint(TTrackButtonLooks::TButton::Properties));
}

TEST(TrackControl, SubTrackLabelsWithTheirConnectors) {
  TPanelType p;
  p.d.Add(kKindDip4, "D");
  p.d.Add(kKindLed4, "L");  // laid out after the dip switch
  p.Build();
  TTrackControl& c = p.Control(0);
  ASSERT_EQ(c.SubTrackCount(), 4);
  EXPECT_EQ(c.GetSubTrack(0)->text(), "Sw 0");
  EXPECT_EQ(c.GetSubTrack(3)->toolTip(), "[D] (Switch) Input: Sw 3");
  EXPECT_EQ(c.GetSubTrack(4), nullptr);
  EXPECT_FALSE(c.GetSubTrack(0)->isVisible());
  ASSERT_TRUE(c.ExpandButton()->isVisible());
  QTest::mouseClick(c.ExpandButton(), Qt::LeftButton);
  ASSERT_TRUE(c.IsExpanded());
  const int y = c.RowPosition(), pitch = c.Info()->RowPitch();
  for (int n = 0; n < 4; ++n) {
    TSubTrackControl* label = c.GetSubTrack(n);
    ASSERT_TRUE(label->isVisible()) << n;
    EXPECT_EQ(label->geometry().topLeft(), QPoint(57, y + pitch * (n + 1) + 8)) << n;
    const int middle = label->y() + label->LabelHeight() / 2;
    // The horizontal connector meets the label's middle; the vertical one
    // comes down from the row above (from the widget for the first label).
    EXPECT_TRUE(label->HorizontalConnector()->isVisible());
    EXPECT_EQ(label->HorizontalConnector()->x(), 46);
    const QRect v = label->VerticalConnector()->geometry();
    EXPECT_EQ(v.x(), 45);
    EXPECT_EQ(v.y() + v.height(), middle) << n;
    if (n == 0)
      EXPECT_EQ(v.y(), c.geometry().bottom() + 2);
    else
      EXPECT_EQ(v.height(), pitch);
  }
  // The LEDs below moved past the four sub-rows.
  EXPECT_EQ(p.Control(1).RowPosition(), y + 5 * pitch);
  QTest::mouseClick(c.ExpandButton(), Qt::LeftButton);
  EXPECT_FALSE(c.IsExpanded());
  EXPECT_FALSE(c.GetSubTrack(0)->isVisible());
  EXPECT_FALSE(c.GetSubTrack(0)->VerticalConnector()->isVisible());
}

TEST(TrackControl, RowsOutsideThePanelHideTheirWidgets) {
  TPanelType p(120);  // room for rows up to y = 113
  for (const char* name : {"A", "B", "C", "D", "E"}) p.d.Add(kKindSwitch, name);
  p.Build();
  struct TCaseType {
    int component;
    bool visible;
  };
  // Rows at 29, 51, 73, 95 fit; 117 is beyond 120 - 7.
  for (const TCaseType& c : {TCaseType{0, true}, TCaseType{3, true}, TCaseType{4, false}}) {
    TTrackControl& w = p.Control(c.component);
    EXPECT_EQ(w.isVisible(), c.visible) << c.component;
    EXPECT_EQ(w.TimeReferenceButton()->isVisible(), c.visible) << c.component;
    EXPECT_EQ(w.TallerButton()->isVisible(), c.visible) << c.component;
    EXPECT_EQ(w.FrameBevel()->isVisible(), c.visible) << c.component;
  }
  // Scrolled by one row, the first widget goes (its row is at 7, not above 28).
  p.d.model->ScrollTracksTo(1);
  p.panel.LayoutControls();
  EXPECT_FALSE(p.Control(0).isVisible());
  EXPECT_FALSE(p.Control(0).PropertiesButton()->isVisible());
  EXPECT_TRUE(p.Control(4).isVisible());
  EXPECT_EQ(p.Control(1).RowPosition(), 29);
  // A rebuilt network leaves no widget pointing at a freed entry.
  p.d.sim.ObservedList.resize(2);
  p.d.model->BuildTrackList();
  p.panel.LayoutControls();
  EXPECT_EQ(p.panel.Control(4)->Info(), nullptr);
  EXPECT_FALSE(p.panel.Control(4)->TallerButton()->isVisible());
}

TEST(TrackControl, ActiveLowNamesCarryABar) {
  TPanelType p;
  p.d.Add(kKindSwitch, "!Reset");
  p.d.Add(kKindDip4, "D");
  p.d.Add(kKindSwitch, "");
  p.Build();
  TTrackControl& c = p.Control(0);
  // Without a name the widget shows the kind prefix and the component number.
  EXPECT_TRUE(p.Control(2).Info()->Unnamed);
  EXPECT_EQ(p.Control(2).Info()->Caption, TTimingDiagram::TrackCaptionPrefix(kKindSwitch) + "Id" +
                                              std::to_string(TBasicObject::GetIDNumber(p.d.components.back()->ID)));
  EXPECT_FALSE(c.Info()->Unnamed);
  EXPECT_EQ(c.Info()->Name, "Reset");
  EXPECT_EQ(c.Info()->OverlinePosition, 1);
  QImage shot(c.size(), QImage::Format_RGB32);
  c.render(&shot);
  // The bar: a run of caption-coloured pixels on one row above the text.
  const QFontMetrics metrics(c.font());
  // A named component shows its name; the hint has the kind prefix too.
  EXPECT_EQ(c.toolTip(), QString::fromStdString(c.Info()->Caption));
  const int y = (c.height() - metrics.height() + 1) / 2;
  const int x1 = 2, x2 = metrics.horizontalAdvance("Reset") + 2;
  ASSERT_LT(x1 + 4, x2);
  const QRgb ink = QColor(0, 0, 0x80).rgb();  // a switch is an input
  for (int x = x1 + 1; x < x2; x += 3) EXPECT_EQ(shot.pixel(x, y), ink) << x;
  EXPECT_NE(shot.pixel(x2 + 3, y), ink);
  // A sub-track label keeps its "!" position in characters.
  auto* label = new TSubTrackControl(&p.panel, "!Int", "hint");
  EXPECT_EQ(label->text(), "Int");
  EXPECT_EQ(label->OverlinePosition(), 1);
  label->resize(60, label->LabelHeight());
  QImage small(label->size(), QImage::Format_RGB32);
  label->render(&small);
  EXPECT_EQ(small.pixel(2, 0), QColor(0x80, 0, 0).rgb());
  delete label;
  // A picture of the panel with one widget expanded.
  QTest::mouseClick(p.Control(1).ExpandButton(), Qt::LeftButton);
  const QImage panelShot = p.panel.grab().toImage();
  EXPECT_FALSE(panelShot.isNull());
  if (const char* dir = std::getenv("TIMING_SCREENS")) panelShot.save(QString(dir) + "/timing_track_panel.png");
}

// A switch high from 200 to 600 pixels, painted; the value cursor on it.
struct TLinkScene {
  TDiagram d;
  TDiagramPainter painter{*d.model};
  QImage diagram{1000, 200, QImage::Format_RGB32};
  TLinkScene() {
    App();
    d.Add(kKindSwitch, "S");
    d.Build();
    d.store.Track(0, 0)->AddInputTransition(tvHigh, 4096 * 200);
    d.store.Track(0, 0)->AddInputTransition(tvLow, 4096 * 600);
    Paint();
  }
  // The magnifier from x 300 to 500.
  void ShowLens() {
    d.model->ToggleMagnifier();
    d.model->PutMagnifierLeft(300);
    d.model->PutMagnifierWidth(200);
    d.model->ComputePanes();
  }
  void Paint() {
    diagram.fill(painter.Colours.Background);
    QPainter p(&diagram);
    painter.PaintDiagram(p, diagram.width(), diagram.height());
  }
};

TEST(ValueLink, BracketsTheRowAndPointsAtTheGridRow) {
  TLinkScene s;
  QImage link(30, 400, QImage::Format_RGB32);
  const QRgb paper = QColor(Qt::white).rgb(), ink = s.painter.Colours.ValueLink.rgb();
  link.fill(paper);
  {
    QPainter p(&link);
    EXPECT_EQ(s.painter.PaintValueLink(p, 1, 20), " Values");  // no cursor: nothing drawn
  }
  EXPECT_EQ(link.pixel(6, 10), paper);
  ASSERT_TRUE(s.d.model->PlaceValueCursor(300, 25, 4096 * 300));
  ASSERT_TRUE(s.d.model->IsValueCursorOnRow());
  const TValueMarks marks = s.d.model->GetMarks();
  const int e = 17 * s.d.model->GetCursorGridRow() + 8, a = (marks.RowTop + marks.RowBottom) / 2 + 1;
  {
    QPainter p(&link);
    EXPECT_EQ(s.painter.PaintValueLink(p, 1, 20), " S   (Input Switch [1-bit])");
  }
  // The bracket along the row, its tip at (4, a), the box at the grid row.
  EXPECT_EQ(link.pixel(2, marks.RowTop + 3), ink);
  EXPECT_EQ(link.pixel(4, a), ink);
  EXPECT_EQ(link.pixel(6, e), ink);
  EXPECT_EQ(link.pixel(10, e - 5), ink);
  EXPECT_EQ(link.pixel(12, e - 3), ink);
  EXPECT_EQ(link.pixel(16, e - 1), ink);
  EXPECT_EQ(link.pixel(23, e - 1), ink);
  EXPECT_EQ(link.pixel(24, e - 1), paper);  // lines leave out their end point
  EXPECT_EQ(link.pixel(15, e), paper);
  // A row above the visible area: an up arrow at y 8 instead of the bracket.
  TTimingDiagramProbe::Marks(*s.d.model).RowStatus = TRowStatus::Above;
  link.fill(paper);
  {
    QPainter p(&link);
    s.painter.PaintValueLink(p, 1, 20);
  }
  EXPECT_EQ(link.pixel(1, 2), ink);  // (1, a - 6)..(6, a - 6), a = 8
  EXPECT_EQ(link.pixel(2, marks.RowTop + 3), paper);
  if (const char* dir = std::getenv("TIMING_SCREENS")) link.save(QString(dir) + "/timing_value_link.png");
}

TEST(RulerBorders, DrawnAgainTheyGoAndTheyMarkTheLens) {
  TLinkScene s;
  s.ShowLens();
  QImage ruler(1000, 24, QImage::Format_RGB32);
  ruler.fill(s.painter.Colours.Background);
  {
    QPainter p(&ruler);
    s.painter.PaintRuler(p, ruler.width(), ruler.height());
  }
  const QImage withBorders = ruler.copy();
  {
    QPainter p(&ruler);
    s.painter.PaintRulerBorders(p, 300, 500, ruler.height());
  }
  // Gone: every pixel of both border columns changed, nothing else did.
  for (int y = 0; y < ruler.height(); ++y)
    for (int x : {300, 500}) EXPECT_NE(ruler.pixel(x, y), withBorders.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(ruler.copy(301, 0, 199, 24), withBorders.copy(301, 0, 199, 24));
  {
    QPainter p(&ruler);
    s.painter.PaintRulerBorders(p, 300, 500, ruler.height());
  }
  EXPECT_TRUE(SameImage(ruler, withBorders));
}

TEST(CanvasDrags, LensFollowsThePointerWithoutRepaintsAndEscapeCancels) {
  TLinkScene s;
  s.ShowLens();
  TDiagramCanvas canvas(*s.d.model);
  canvas.resize(1000, 200);
  canvas.show();
  canvas.grab();
  const QImage painted = canvas.Image().copy();
  int rulerLeft = -1, rulerRight = -1;
  canvas.LensMoved = [&](int, int, int l, int r) {
    rulerLeft = l;
    rulerRight = r;
  };
  // The left edge dragged to 250, then Escape: nothing changes.
  Drag(canvas, QPoint(300, 100), QPoint(250, 100), false);
  EXPECT_EQ(canvas.DiagramPaints(), 1);
  EXPECT_EQ(rulerLeft, 250);
  EXPECT_EQ(rulerRight, 500);  // the right edge stays
  if (const char* dir = std::getenv("TIMING_SCREENS")) canvas.Image().save(QString(dir) + "/timing_lens_drag.png");
  // The border left 300 (drawn again, it went) and shows at 250.
  EXPECT_NE(canvas.Image().pixel(300, 100), painted.pixel(300, 100));
  EXPECT_NE(canvas.Image().pixel(250, 100), painted.pixel(250, 100));
  // The overlay covers exactly the painted border: below it nothing changed.
  for (int y = 200 - 17; y < 200; ++y) EXPECT_EQ(canvas.Image().pixel(300, y), painted.pixel(300, y)) << y;
  QTest::keyClick(&canvas, Qt::Key_Escape);
  EXPECT_FALSE(canvas.Dragging());
  EXPECT_TRUE(SameImage(canvas.Image(), painted));
  EXPECT_EQ(s.d.model->GetMagnifierLeft(), 300);
  EXPECT_EQ(rulerLeft, 300);
  // With the keep-width flag the lens moves whole; one history step.
  s.d.model->SetMagnifierKeepsWidth(true);
  const size_t history = s.d.model->ViewUndoList().size();
  Drag(canvas, QPoint(300, 100), QPoint(400, 100));
  EXPECT_EQ(s.d.model->GetMagnifierLeft(), 400);
  EXPECT_EQ(s.d.model->GetMagnifierWidth(), 200);
  EXPECT_EQ(s.d.model->ViewUndoList().size(), history + 1);
  EXPECT_EQ(rulerRight, 600);
  canvas.grab();
  EXPECT_EQ(canvas.DiagramPaints(), 2);
}

TEST(CanvasDrags, ValueCursorPlacedOnTheTraceAndRestoredOnEscape) {
  TLinkScene s;
  s.d.model->SetValueCursorActive(true);
  s.d.sim.ValueCursorTime = -1;
  TDiagramCanvas canvas(*s.d.model);
  canvas.resize(1000, 200);
  canvas.show();
  canvas.grab();
  const QImage painted = canvas.Image().copy();
  // Pressed on the trace at x 100, dragged into the high stretch.
  Drag(canvas, QPoint(100, 25), QPoint(400, 25), false);
  EXPECT_EQ(canvas.DiagramPaints(), 1);
  ASSERT_TRUE(s.d.model->IsValueCursorOnRow());
  const int32_t highMark = s.d.model->GetMarks().MarkA;
  EXPECT_NE(canvas.Image().pixel(400, 100), painted.pixel(400, 100));  // the cursor line
  QTest::keyClick(&canvas, Qt::Key_Escape);
  EXPECT_TRUE(SameImage(canvas.Image(), painted));
  EXPECT_FALSE(s.d.model->IsValueCursorOnRow());
  EXPECT_EQ(s.d.sim.ValueCursorTime, -1);
  // Again, released: the cursor stays on the high level at the release time.
  Drag(canvas, QPoint(100, 25), QPoint(400, 25));
  EXPECT_EQ(s.d.sim.ValueCursorTime, s.d.model->DiagramXToTime(400));
  ASSERT_TRUE(s.d.model->IsValueCursorOnRow());
  EXPECT_EQ(s.d.model->GetMarks().MarkA, highMark);
  canvas.grab();
  EXPECT_EQ(canvas.DiagramPaints(), 2);
  // Between rows the cursor goes.
  Drag(canvas, QPoint(500, 180), QPoint(520, 180));
  EXPECT_FALSE(s.d.model->IsValueCursorOnRow());
}

}  // namespace
}  // namespace diagramtest
