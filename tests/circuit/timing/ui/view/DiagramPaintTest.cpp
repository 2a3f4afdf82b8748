// The diagram painter, its overlays and the track widgets, on a QImage.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "circuit/timing/ui/DiagramCanvas.h"
#include "tests/circuit/timing/ui/view/DiagramTestKit.h"
#include "tests/circuit/timing/ui/view/QtTestApp.h"
#include "circuit/timing/ui/TimingOverlay.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "circuit/timing/ui/TrackWidget.h"

namespace diagramtest {
namespace {

struct TPainted {
  QImage image{1000, 200, QImage::Format_RGB32};
  void Paint(TDiagramPainter& painter) {
    // The painter leaves areas without content as they are, so the image needs a known colour
    // first.
    image.fill(painter.Colours.Background);
    QPainter p(&image);
    painter.PaintDiagram(p, image.width(), image.height());
  }
  QRgb At(int x, int y) const { return image.pixel(x, y); }
  // Pixels of a colour inside a rectangle.
  int Count(const QRect& r, const QColor& c) const {
    int n = 0;
    // QRect's bottom and right are the last pixels inside, so the loops include them; a rectangle
    // 1000 by 200 counts exactly 200000 pixels.
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) == c.rgb();
    return n;
  }
};

TEST(DiagramPaint, BitTraceLevelsAtZoomOne) {
  App();
  TDiagram d;
  d.Add(kKindSwitch, "S");
  d.Build();
  d.store.Track(0, 0)->AddInputTransition(tvHigh, 409600);  // x 100
  TDiagramPainter painter(*d.model);
  TPainted out;
  out.Paint(painter);
  const TTrackInfo& track = *d.model->Track(0);
  const int top = track.RowPosition - 12;
  const QRgb trace = painter.Colours.Trace.rgb();
  EXPECT_EQ(out.At(50, top + 15), trace);
  EXPECT_NE(out.At(50, top + 1), trace);
  EXPECT_EQ(out.At(150, top + 1), trace);
  EXPECT_NE(out.At(150, top + 15), trace);
  // The rows the paint laid out serve the value cursor.
  ASSERT_EQ(d.model->GetTrackRows().size(), 1u);
  EXPECT_EQ(d.model->GetTrackRows()[0].Top, top);
  EXPECT_EQ(d.model->GetTrackRows()[0].Status, TRowStatus::Drawn);
  // The picture is saved for a look by eye only if the variable names a directory; no check
  // depends on it.
  if (const char* dir = std::getenv("TIMING_SCREENS")) out.image.save(QString(dir) + "/timing_bit_trace.png");
}

TEST(DiagramPaint, UnknownBandIsHatchedInFewFills) {
  App();
  TDiagram d;
  d.Add(kKindSwitch, "S", -1);  // unknown start value
  d.Build();
  TDiagramPainter painter(*d.model);
  TPainted out;
  out.Paint(painter);
  const int top = d.model->Track(0)->RowPosition - 12;
  // Hatch pixels between the two lines across the whole width.
  EXPECT_GT(out.Count(QRect(10, top + 3, 980, 10), painter.Colours.Trace), 500);
  // The band is 1000 pixels wide, so fewer than 20 fills rules out one fill for each stroke of the
  // hatch.
  EXPECT_LT(painter.FillCount(), 20);
}

TEST(DiagramPaint, HexLabelOnlyWhereItFits) {
  App();
  TDiagram d;
  d.Add(kKindLed8Bus, "L");
  d.Build();
  // The simulated time lies at x 900, behind all the values recorded below. These change at x 100,
  // 300, 500 and 512, so the second 0x3C has 12 pixels, too few for its label.
  d.sim.StartTime = 4096 * 900;
  // 0x3C over 200 pixels, then 0x3C again over 12 pixels, then 0x5A.
  d.store.RecordArrayValue(0, 0x3C, 4096 * 100);
  d.store.RecordArrayValue(0, 0x11, 4096 * 300);
  d.store.RecordArrayValue(0, 0x3C, 4096 * 500);
  d.store.RecordArrayValue(0, 0x5A, 4096 * 512);
  TDiagramPainter painter(*d.model);
  TPainted out;
  out.Paint(painter);
  const int top = d.model->Track(0)->RowPosition - 12;
  const QColor text = painter.Colours.Text;
  if (const char* dir = std::getenv("TIMING_SCREENS")) out.image.save(QString(dir) + "/timing_bus.png");
  EXPECT_GT(out.Count(QRect(104, top + 2, 40, 12), text), 0);
  EXPECT_EQ(out.Count(QRect(500, top + 2, 12, 12), text), 0);
  EXPECT_EQ(TDiagramPainter::HexLabel(0x3C, 2), "3Ch");
  EXPECT_EQ(TDiagramPainter::HexLabel(-1, 2), "XX");
  EXPECT_EQ(TDiagramPainter::DecimalLabel(-1), "X");
}

TEST(DiagramPaint, RulerLabelsAtTheirTicks) {
  App();
  TDiagram d;
  d.Add(kKindSwitch, "S");
  d.Build();
  TDiagramPainter painter(*d.model);
  QImage ruler(1000, 30, QImage::Format_RGB32);
  ruler.fill(painter.Colours.Background);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter p(&ruler);
    painter.PaintRuler(p, ruler.width(), ruler.height());
  }
  // One microsecond every 244 pixels at the default scale: major tick and label.
  const int x = static_cast<int>(TTimingDiagram::TimeToPixelOf(1000000, kDefaultTimeScale, 0, 0));
  ASSERT_EQ(x, 244);
  EXPECT_EQ(ruler.pixel(x, 29), painter.Colours.Shadow.rgb());
  EXPECT_EQ(ruler.pixel(x, 16), painter.Colours.Shadow.rgb());
  auto textPixels = [&](int from, int to) {
    int n = 0;
    for (int y = 0; y < 14; ++y)
      for (int i = from; i < to; ++i) n += ruler.pixel(i, y) == painter.Colours.Text.rgb();
    return n;
  };
  // The label stands to the right of its tick, so text is expected from x + 3 on and none in the
  // 40 pixels before the tick.
  EXPECT_GT(textPixels(x + 3, x + 40), 0);
  EXPECT_EQ(textPixels(x - 40, x - 1), 0);
}

// At every scale and place the ruler's time labels keep a gap between
// them: a label that would run into the one before is left out.  The
// labels the painter reports are checked against its pixels.
TEST(DiagramPaint, RulerLabelsKeepAGapAtEveryScale) {
  App();
  TDiagram d;
  d.Add(kKindSwitch, "S");
  d.Build();
  d.view.width = 1000;
  TDiagramPainter painter(*d.model);
  const QRgb text = painter.Colours.Text.rgb();
  int crowded = 0;  // scales at which some label had to go
  // Steps of one eighth give nearly a hundred scales, most of them not powers of two: 64, 73, 83
  // and so on. Each is tried at three view starts, since the start decides where the ticks fall
  // and how long the labels are.
  for (int64_t scale = 64; scale < 6400000; scale = scale * 9 / 8 + 1) {
    for (const int64_t start : {int64_t{0}, int64_t{987654321}, int64_t{55555555555}}) {
      SCOPED_TRACE("scale " + std::to_string(scale) + " start " + std::to_string(start));
      d.model->SetScale(scale);
      d.model->SetViewStart(start);
      QImage ruler(1000, 17, QImage::Format_RGB32);
      ruler.fill(painter.Colours.Background);
      {
        QPainter p(&ruler);
        painter.PaintRuler(p, ruler.width(), ruler.height());
      }
      const std::vector<QRect>& labels = painter.RulerLabels();
      ASSERT_GE(labels.size(), 2u) << "a ruler of 1000 pixels with hardly a label";
      // QRect's right is still inside the label, hence the extra 1: at least 3 free pixels have to
      // lie between two labels. The pixel scan below then proves that the reported rectangles
      // cover the text really drawn.
      for (size_t i = 1; i < labels.size(); ++i)
        ASSERT_GE(labels[i].left() - labels[i - 1].right() - 1, 3)
            << "labels at " << labels[i - 1].left() << " and " << labels[i].left() << " touch";
      // Every text pixel belongs to a reported label.
      for (int y = 0; y < ruler.height(); ++y)
        for (int x = 0; x < ruler.width(); ++x)
          if (ruler.pixel(x, y) == text) {
            const bool inside =
                std::any_of(labels.begin(), labels.end(), [&](const QRect& r) { return r.contains(x, y); });
            ASSERT_TRUE(inside) << "text at " << x << "," << y << " outside every label";
          }
      // Labels left out: a major tick without one between two that have one.
      const int64_t step = d.model->GetPanes()[0].RulerStep;
      const int64_t spacing =
          TTimingDiagram::TimeToPixelOf(step, scale, 0, 0) - TTimingDiagram::TimeToPixelOf(0, scale, 0, 0);
      // Labels sit at the major ticks, so neighbours are normally one spacing apart. A larger
      // distance means the label between them was left out; the 1 allows for rounding to whole
      // pixels.
      if (labels[1].left() - labels[0].left() > spacing + 1) ++crowded;
    }
  }
  // Without one crowded scale the gap checks above would pass even if the painter left out no
  // label at all.
  EXPECT_GT(crowded, 0) << "no scale was dense enough to need a gap";
}

TEST(DiagramPaint, MagnifierPaneAndNothingWithoutTracks) {
  App();
  TDiagram empty;
  TDiagramPainter none(*empty.model);
  TPainted blank;
  blank.Paint(none);
  // With no tracks the painter must not add a single pixel to the filled background.
  EXPECT_EQ(blank.Count(QRect(0, 0, 1000, 200), none.Colours.Background), 1000 * 200);

  TDiagram d;
  d.Add(kKindSwitch, "S");
  d.Build();
  d.model->ToggleMagnifier();
  TDiagramPainter painter(*d.model);
  TPainted out;
  out.Paint(painter);
  EXPECT_EQ(out.At(d.model->GetMagnifierLeft() + 20, 100), painter.Colours.Magnifier.rgb());
  EXPECT_EQ(out.At(d.model->GetMagnifierRight() + 20, 100), painter.Colours.Background.rgb());
}

TEST(DiagramPaint, MixedSceneWithTheMagnifier) {
  App();
  TDiagram d;
  d.Add(kKindClock, "CK", 0, 60);
  d.Add(kKindSwitch, "RUN");
  d.Add(kKindBitDisplay, "!READY");
  d.Add(kKindLed8Bus, "DATA");
  d.Add(kKindBitDisplay, "OUT");
  d.Build();
  d.store.Track(1, 0)->AddInputTransition(tvHigh, 4096 * 60);
  d.store.Track(1, 0)->AddInputTransition(tvLow, 4096 * 420);
  d.store.Track(2, 0)->AddRecordedEdge(tvHigh, 4096 * 150);
  d.store.Track(2, 0)->AddRecordedEdge(tvUnknown, 4096 * 520);
  d.store.Track(2, 0)->AddRecordedEdge(tvHighZ, 4096 * 600);
  d.store.Track(2, 0)->AddRecordedEdge(tvLow, 4096 * 660);
  for (int i = 1; i < 12; ++i) d.store.RecordArrayValue(3, i * 0x15 & 0xFF, 4096 * 70 * i);
  for (int i = 1; i < 30; ++i) d.store.Track(4, 0)->AddRecordedEdge(static_cast<uint8_t>(i & 1), 4096 * 27 * i);
  d.sim.StartTime = 4096 * 700;
  d.sim.EndTime = 4096 * 760;
  d.model->ToggleMagnifier();
  d.model->PutMagnifierLeft(300);
  d.model->PutMagnifierWidth(200);
  d.model->PutMagnifierFactor(4);
  TDiagramPainter painter(*d.model);
  TPainted out;
  out.Paint(painter);
  // The end and start markers stand at their times; the lens has its background.
  const int endX = static_cast<int>(d.model->TimeToDiagramX(d.sim.EndTime));
  // The lens shows 200 / 4 = 50 unmagnified pixels over a width of 200, which pushes everything to
  // its right about 150 pixels on. The end marker at pixel 760 of the time axis thus lands near x
  // 910, still inside the image. This is why positions are asked from the model and not taken from
  // the times.
  ASSERT_LT(endX, 1000);
  EXPECT_EQ(out.At(endX, 170), painter.Colours.Marker(TMarkerKind::End).rgb());
  EXPECT_EQ(out.At(d.model->GetMagnifierLeft() + 3, 170), painter.Colours.Magnifier.rgb());
  EXPECT_EQ(d.model->GetTrackRows().size(), 5u);
  // The recorded unknown stretch is hatched between its two lines.
  const int bandTop = d.model->Track(d.model->TrackOfComponent(2))->RowPosition - 12;
  const int bx1 = static_cast<int>(d.model->TimeToDiagramX(4096 * 530));
  const int bx2 = static_cast<int>(d.model->TimeToDiagramX(4096 * 590));
  // The samples keep 10 pixels away from both ends of the unknown stretch, so its edges do not
  // count as hatch.
  EXPECT_GT(out.Count(QRect(bx1, bandTop + 3, bx2 - bx1, 10), painter.Colours.Trace), (bx2 - bx1) * 2);
  if (const char* dir = std::getenv("TIMING_SCREENS")) {
    QImage ruler(1000, 24, QImage::Format_RGB32);
    ruler.fill(painter.Colours.Background);
    QPainter rp(&ruler);
    painter.PaintRuler(rp, 1000, 24);
    rp.end();
    QImage both(1000, 224, QImage::Format_RGB32);
    QPainter bp(&both);
    bp.drawImage(0, 0, ruler);
    bp.drawImage(0, 24, out.image);
    bp.end();
    both.save(QString(dir) + "/timing_diagram.png");
  }
}

TEST(DiagramOverlay, DrawnTwiceRestoresTheImage) {
  App();
  TDiagram d;
  // The unknown start value gives a hatched row, so the overlays also cross a busy background and
  // not just plain colour.
  d.Add(kKindSwitch, "S", -1);
  d.Add(kKindSwitch, "T");
  d.Build();
  d.store.Track(1, 0)->AddInputTransition(tvHigh, 409600);
  TDiagramPainter painter(*d.model);
  TPainted out;
  out.Paint(painter);
  const QImage before = out.image.copy();
  const QColor colour(0x00, 0x80, 0x00);
  TDiagramOverlay::XorMarker(out.image, 333, 0, 180, colour);
  TDiagramOverlay::XorMagnifierEdges(out.image, 200, 340, 180, colour);
  TDiagramOverlay::XorTimeMeter(out.image, 120, 480, 60, colour);
  TDiagramOverlay::XorValueMarks(out.image, 250, 20, 34, false, colour);
  TDiagramOverlay::XorValueMarks(out.image, 260, 20, 34, true, colour);
  EXPECT_NE(out.image, before);
  TDiagramOverlay::XorValueMarks(out.image, 260, 20, 34, true, colour);
  TDiagramOverlay::XorValueMarks(out.image, 250, 20, 34, false, colour);
  TDiagramOverlay::XorTimeMeter(out.image, 120, 480, 60, colour);
  TDiagramOverlay::XorMagnifierEdges(out.image, 200, 340, 180, colour);
  TDiagramOverlay::XorMarker(out.image, 333, 0, 180, colour);
  // XOR with the same colour twice gives the old pixel back, whatever lies beneath. The raw bytes
  // are compared because QImage's own comparison ignores the unused byte of each RGB32 pixel.
  EXPECT_TRUE(std::memcmp(out.image.constBits(), before.constBits(), static_cast<size_t>(before.sizeInBytes())) == 0);
}

// The time meter's arrows: between the cursors when the label stands
// between them; from outside, their heads beside the cursors, when the
// label has to stand outside (right of cursor II, else left of cursor I).
TEST(DiagramOverlay, MeterArrowHeadsStandOutsideWithTheLabelOutside) {
  App();
  struct TCaseType {
    const char* what;
    int x1, x2;
    int labelSide;  // -1 left of cursor I, 0 between, 1 right of cursor II
  };
  // Between x 100 and 400 the label has room. Six pixels between the cursors are too few, so it
  // goes to the right of cursor II; at 970 and 976 the image edge at 1000 leaves no space there
  // either, and it moves to the left of cursor I.
  const TCaseType cases[] = {
      {"label between", 100, 400, 0}, {"label right of II", 300, 306, 1}, {"label left of I", 970, 976, -1}};
  const int width = 1000, height = 60, y0 = height - 9;
  const QColor line(0x00, 0x80, 0x00), back(Qt::white), label(0, 0, 0x80);
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.what);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QRect box;
    {
      QPainter p(&image);
      box = TDiagramOverlay::TimeMeter(p, c.x1, c.x2, {width, height}, QStringLiteral(" 25 nS "), {line, back, label});
    }
    ASSERT_FALSE(box.isEmpty());
    if (c.labelSide > 0) {
      EXPECT_GT(box.left(), c.x2);
    } else if (c.labelSide < 0) {
      EXPECT_LT(box.right(), c.x1);
    } else {
      EXPECT_TRUE(box.left() > c.x1 && box.right() < c.x2);
    }
    auto drawn = [&](int x, int y) { return image.pixel(x, y) == line.rgb(); };
    // A head's outer rows, y0 - 2 and y0 + 2, stand 4 pixels from its cursor.
    const int inward = c.labelSide == 0 ? 1 : -1;  // the side of cursor I the head is on
    for (const int y : {y0 - 2, y0 + 2}) {
      EXPECT_TRUE(drawn(c.x1 + 4 * inward, y)) << "head at cursor I, row " << y;
      // The sign turns with the side: for cursors at 300 and 306 the outer rows are looked for at
      // 296 and 310, and with the label between 100 and 400 at 104 and 396.
      EXPECT_TRUE(drawn(c.x2 - 4 * inward, y)) << "head at cursor II, row " << y;
      if (c.labelSide == 0) continue;
      for (int x = c.x1 + 1; x < c.x2; ++x) EXPECT_FALSE(drawn(x, y)) << "a head between the cursors at " << x;
    }
  }
}

TEST(TrackWidgets, IndexesSurviveARebuildOfTheNetwork) {
  App();
  TDiagram d;
  d.Add(kKindSwitch, "A!B");
  d.Add(kKindSwitch, "C");
  d.Build();
  TTrackPanel panel(d.model.get());
  panel.resize(200, 300);
  panel.Rebuild();
  ASSERT_EQ(panel.Widgets().size(), 2u);
  TTrackWidget* second = panel.Widgets()[1];
  EXPECT_EQ(second->Info()->Name, "C");
  QImage shot(200, 40, QImage::Format_RGB32);
  shot.fill(Qt::white);
  panel.Widgets()[0]->render(&shot);
  // The network is rebuilt with one component: the second widget names nothing.
  d.sim.ObservedList.pop_back();
  d.model->BuildTrackList();
  // The panel is not rebuilt, so the widget itself still exists while its track is gone. Info()
  // has to look the track up in the present list; a pointer kept from before would now refer to a
  // freed entry.
  EXPECT_EQ(second->Info(), nullptr);
  second->render(&shot);  // paints nothing, touches nothing freed
  second->Layout();
  EXPECT_TRUE(second->isHidden());
  panel.Detach();
  EXPECT_EQ(panel.Widgets()[0]->Info(), nullptr);
  EXPECT_EQ(d.model->AttachedView(), nullptr);
}

TEST(DiagramCanvasTest, PointerMovesRepaintNothingOfTheDiagram) {
  App();
  TDiagram d;
  d.Add(kKindSwitch, "S");
  d.Build();
  d.sim.CursorITime = 4096 * 200;  // x 200
  TDiagramCanvas canvas(*d.model);
  canvas.resize(1000, 200);
  canvas.show();
  // grab() renders the widget at once, so the paint is counted without waiting for the event loop.
  canvas.grab();
  ASSERT_EQ(canvas.DiagramPaints(), 1);
  const QImage painted = canvas.Image().copy();
  // Hovering and dragging cursor I: overlays only.
  for (int x = 300; x < 340; x += 5) QTest::mouseMove(&canvas, QPoint(x, 50));
  // The press is 1 pixel beside cursor I, near enough to take hold of it.
  QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(201, 50));
  for (int x = 205; x < 400; x += 7) {
    // The event is built by hand to carry the left button as held down, which marks the move as
    // part of a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 50), canvas.mapToGlobal(QPointF(x, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
    canvas.grab();
  }
  EXPECT_EQ(canvas.DiagramPaints(), 1);
  EXPECT_NE(canvas.Image(), painted);  // the overlay is on it
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(400, 50));
  // The release writes the new time into the simulation, so the diagram itself is out of date and
  // the next grab paints it a second time.
  EXPECT_EQ(d.sim.CursorITime, d.model->DiagramXToTime(400));
  canvas.grab();
  EXPECT_EQ(canvas.DiagramPaints(), 2);
}

TEST(DiagramCanvasTest, OneRowRepaintMatchesAFullPaint) {
  App();
  TDiagram d;
  d.Add(kKindSwitch, "A");
  d.Add(kKindSwitch, "B");
  d.Build();
  TDiagramCanvas canvas(*d.model);
  canvas.resize(1000, 200);
  canvas.grab();
  d.store.Track(1, 0)->AddInputTransition(tvHigh, 4096 * 300);
  // The new edge is stored after the first paint, so the kept image is stale. This call redraws
  // just the one row into it without counting as a diagram paint, and the full paint below must
  // give the same pixels.
  canvas.RepaintTrackRow(1, 0);
  EXPECT_EQ(canvas.DiagramPaints(), 1);
  const QImage afterRow = canvas.Image().copy();
  canvas.Invalidate();
  canvas.grab();
  EXPECT_EQ(canvas.DiagramPaints(), 2);
  EXPECT_EQ(afterRow, canvas.Image());
  canvas.RepaintTrackRow(7, 0);  // no such component: nothing
  EXPECT_EQ(canvas.Image(), afterRow);
}

TEST(DiagramPaint, ClockWithABadRateIsADenseBand) {
  App();
  // These rates give no usable clock period, so the row is filled as a band instead of being drawn
  // edge by edge.
  for (int32_t rate : {-5, 271, 100000}) {
    TDiagram d;
    d.Add(kKindClock, "C", 0, rate);
    d.Build();
    TDiagramPainter painter(*d.model);
    TPainted out;
    out.Paint(painter);
    const int top = d.model->Track(0)->RowPosition - 12;
    EXPECT_GT(out.Count(QRect(10, top + 2, 900, 12), painter.Colours.Trace), 500) << rate;
  }
  // A good rate draws the clock's edges.
  TDiagram d;
  // A period of 100000 ps is about 24 pixels, so some 40 periods cross the image. With the time
  // split between high and low, each level line should have about 500 coloured pixels; the limit
  // of 300 leaves room for rounding.
  d.Add(kKindClock, "C", 0, 90);  // 100 ns
  d.Build();
  TDiagramPainter painter(*d.model);
  TPainted out;
  out.Paint(painter);
  const int top = d.model->Track(0)->RowPosition - 12;
  EXPECT_GT(out.Count(QRect(0, top + 1, 1000, 1), painter.Colours.Trace), 300);
  EXPECT_GT(out.Count(QRect(0, top + 15, 1000, 1), painter.Colours.Trace), 300);
}

}  // namespace
}  // namespace diagramtest
