// Painting at a zoom: sheet sizes, grid, objects, the inverting feedback,
// zoom limits and the paper change that would cut the drawing.

#include <gtest/gtest.h>

#include <QTest>

#include "tests/fsm/gant/GantTestKit.h"

using namespace ganttest;

namespace {

bool Grey(const QImage& img, QPoint p) { return img.pixelColor(p) == QColor(0x80, 0x80, 0x80); }

}  // namespace

TEST(GantPainting, SheetGridAndUnitsAtZoom4) {
  TTestWindow w;
  NewChart(w, {"A"}, {"Z"}, {"X"});
  TChartView& v = w.View();
  ASSERT_EQ(v.Zoom(), 4);
  EXPECT_EQ(v.size(), QSize(843, 1191));  // A4 at 4: 840 x 1188, plus the shadow in the page view
  EXPECT_EQ(v.MarginPixels(), 24);
  // The sheet less a 24-pixel margin on both sides is 792 x 1140; the width is cut to whole
  // 20-pixel steps, 780, while 1140 already is 57 steps.
  EXPECT_EQ(v.DrawingArea(), (TRect{0, 0, 780, 1140}));
  v.RenderBuffer();
  const QImage& img = v.Buffer();
  EXPECT_TRUE(Grey(img, QPoint(44, 44)));  // the first dot: one 20-pixel step from the margin corner
  EXPECT_TRUE(Grey(img, QPoint(64, 84)));
  // Halfway between two dots of the same row, so a solid grid line would fail here.
  EXPECT_FALSE(Grey(img, QPoint(54, 44)));
  // A state box: one unit is one pixel.
  w.Trigger("ToolState");
  Click(v, Px(120, 110));
  w.Trigger("ToolSelection");
  // A click on empty paper drops the selection of the new box, so the pixels read below are the
  // box's own and not inverted by feedback.
  Click(v, Px(600, 600));
  v.RenderBuffer();
  EXPECT_EQ(v.Buffer().pixelColor(Px(100, 100)), QColor(Qt::black));
  EXPECT_EQ(v.Buffer().pixelColor(Px(140, 120)), QColor(Qt::black));  // X2, Y2 = X1 + 40, Y1 + 20
  EXPECT_EQ(v.Buffer().pixelColor(Px(120, 100)), QColor(Qt::black));
  w.Trigger("ViewNormal");
  EXPECT_EQ(v.size(), QSize(840, 1188));
}

TEST(GantPainting, ZoomStaysWithinOneToNine) {
  TTestWindow w;
  NewChart(w, {"A"}, {"Z"}, {"X"});
  TChartView& v = w.View();
  // Five steps lead from 4 to 9; the other seven must have no effect.
  for (int k = 0; k < 12; ++k) w.Trigger("ViewZoomIn");
  EXPECT_EQ(v.Zoom(), 9);
  QTest::keyClick(&v, Qt::Key_PageDown);
  EXPECT_EQ(v.Zoom(), 8);
  for (int k = 0; k < 12; ++k) w.Trigger("ViewZoomOut");
  EXPECT_EQ(v.Zoom(), 1);
  // A4 at zoom 1 is 210 x 297; the page view's shadow still adds 3 pixels each way.
  EXPECT_EQ(v.size(), QSize(213, 300));
  EXPECT_EQ(w.Form().Options().ZoomRatio, 1);
}

TEST(GantPainting, FeedbackDrawnTwiceLeavesTheImageUnchanged) {
  TTestWindow w;
  NewChart(w, {"A"}, {"Z"}, {"X", "Y"});
  TChartView& v = w.View();
  w.Trigger("ToolState");
  Click(v, Px(120, 110));
  w.Trigger("ToolLine");
  Drag(v, Px(200, 200), Px(200, 260));
  w.Trigger("ToolSelection");
  v.SelectAll();
  // The feedback of the selection must be gone before the reference image is taken, or hiding it
  // later in the loop would make the images differ.
  v.HideFeedback();
  v.RenderBuffer();
  const QImage before = v.Buffer().copy();
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 10, 13, 18, 19, 20, 21, 22, 23, 24, 25}) {
    TFeedback fb;
    fb.Kind = kind;
    fb.Corner1 = {95, 95};
    fb.Corner2 = {145, 125};
    fb.Anchor = {300, 300};
    // Kinds 24 and 25 get a small step, the others a point 80 units below Anchor, so that there is
    // an extent to draw.
    fb.Moving = kind >= 24 ? TPoint{40, 20} : TPoint{300, 380};
    v.ShowFeedback(fb);
    // Without this check a kind that paints nothing would pass the comparison after HideFeedback.
    EXPECT_NE(v.Buffer(), before) << "kind " << kind << " drew nothing";
    v.HideFeedback();
    EXPECT_EQ(v.Buffer(), before) << "kind " << kind;
  }
}

TEST(GantPainting, APaperTooSmallIsRefusedWithItsWarning) {
  TTestWindow w;
  NewChart(w, {"A"}, {"Z"}, {"X"});
  w.Trigger("ToolState");
  // The box lands at (680, 990) to (720, 1010): inside the 780 x 1140 area of upright A4, but
  // lower than a landscape sheet of 840 pixels reaches.
  Click(w.View(), Px(700, 1000));
  ASSERT_EQ(w.Chart().Objects().size(), 1u);
  EXPECT_FALSE(w.View().ChangePaper(0, [&](const std::string& t) { w.Rec->Boxes.push_back(t); }));
  EXPECT_TRUE(w.Rec->Saw(
      "The selected paper format is too little to contain all the drawing. \r\nPlease choose another format!"));
  // A refused change leaves both the index and the sheet size alone.
  EXPECT_EQ(w.View().PaperIndex(), 2);
  EXPECT_EQ(w.View().size(), QSize(843, 1191));
  EXPECT_FALSE(w.View().ChangePaper(3, [](const std::string&) {}));  // landscape A4 is too low
  EXPECT_TRUE(w.View().ChangePaper(4, {}));
  // The code kept in the chart is not the paper index: index 4 is stored as 2.
  EXPECT_EQ(w.Chart().PaperCode, 2);
}
