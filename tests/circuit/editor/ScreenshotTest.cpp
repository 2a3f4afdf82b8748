// The window with a circuit of gates, wires, a bus with taps, switches and
// LEDs.  With ZELK_SCREENSHOT set to a file name the picture of the whole
// window is written there (run under a real X server, e.g. xvfb-run, for
// the stored picture tests/data/zelk-window.png).

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "suite/Channel.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/document/CircuitDocument.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using namespace zelk;
using namespace zelk::ui;

TEST(Screenshot, DemoCircuitInTheWindow) {
  zelktest::App();
  zelktest::TTestWindow w;
  TMainWindow& form = w.Form();
  zelktest::BuildDemoCircuit(form.Database());
  form.Database().ClearSelection();
  form.Database().SetModified(false);
  form.UpdateCaption("demo.pbs", suite::TTitleNotice::Quiet);
  form.resize(1400, 800);
  form.show();
  form.SetZoomLevel(5);
  form.ScrollToOrigin();
  form.ShowStatusMessage("Circuit \"demo.pbs\" loaded");
  QTest::qWait(100);
  const QImage picture = form.grab().toImage();
  ASSERT_FALSE(picture.isNull());
  // Mostly page, with ink on it.
  int white = 0, ink = 0;
  for (int y = 0; y < picture.height(); y += 2)
    for (int x = 0; x < picture.width(); x += 2) {
      const QColor c = picture.pixelColor(x, y);
      if (c == QColor(Qt::white)) {
        ++white;
      } else if (c.lightness() < 160) {
        ++ink;
      }
    }
  EXPECT_GT(white, ink);
  EXPECT_GT(ink, 200);
  const QByteArray target = qgetenv("ZELK_SCREENSHOT");
  if (!target.isEmpty()) {
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(target), "PNG"));
  }
}

TEST(DiagramModel, CreatedLastWithItsLimitsAndFreedFirst) {
  EXPECT_EQ(TTimingDiagram::MaximumScaleFor(1920), int64_t{1} << 49);
  EXPECT_EQ(TTimingDiagram::MaximumScaleFor(1000), int64_t{1} << 50);
  zelktest::App();
  zelktest::TTestWindow w;
  TTimingDiagram& diagram = w.Form().CircuitDocument().Diagram();
  EXPECT_EQ(&diagram.Simulator(), static_cast<TSimulationShared*>(&w.Form().CircuitDocument().Simulator()));
  EXPECT_EQ(&diagram.Transitions(), &w.Form().CircuitDocument().Transitions());
  EXPECT_EQ(diagram.GetView().Scale, 0x8000);
  EXPECT_EQ(diagram.GetPanes()[2].ConversionScale, 1);
  EXPECT_GT(diagram.GetPixelClamp(), 0);
}

}  // namespace
