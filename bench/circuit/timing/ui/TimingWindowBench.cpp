// Speed of the timing window's repaint after a vertical scroll: 100 tracks,
// the multi-bit ones expanded (8 sub-tracks each), one step of the vertical
// scroll bar, then the track widgets laid out and painted, the diagram and
// the ruler painted, as the window does on a scroll.  Target: under 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <memory>
#include <vector>

#include "bench/circuit/timing/ui/DiagramBenchBase.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "circuit/timing/ui/TrackWidget.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk {
namespace {

constexpr int kWidth = 1200, kHeight = 800;

QApplication& App() {
  static int argc = 1;
  static char name[] = "timing_window_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// 100 tracks: 56 outputs, 10 switches, 2 clocks, 16 8-bit LED buses and
// 16 8-bit dip switches; 2000 recorded edges on each output, 500 values on
// each bus.
struct TScene : bench::TDiagramBenchBase<kWidth> {
  TScene() {
    int n = 0;
    for (int i = 0; i < 56; ++i) Add(kKindBitDisplay, n++);
    for (int i = 0; i < 10; ++i) Add(kKindSwitch, n++);
    for (int i = 0; i < 2; ++i) Add(kKindClock, n++, 0, 90);
    for (int i = 0; i < 16; ++i) Add(kKindLed8Bus, n++);
    for (int i = 0; i < 16; ++i) Add(kKindDip8Bus, n++);
    model->BuildTrackList();
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
    for (int t = 0; t < 56; ++t) {
      TSignalList* list = store.Track(t, 0);
      for (int64_t k = 1; k <= 2000; ++k) list->AddRecordedEdge(static_cast<uint8_t>(k & 1), k * 1000 + t);
    }
    for (int b = 68; b < 84; ++b)
      for (int64_t k = 1; k <= 500; ++k) store.RecordArrayValue(b, static_cast<int32_t>(k & 0xFF), k * 4000);
    sim.StartTime = 2001 * 1000;
    sim.EndTime = sim.StartTime;
    for (int t = 0; t < model->TrackCount(); ++t)
      if (model->Track(t)->Kind == kKindLed8Bus || model->Track(t)->Kind == kKindDip8Bus)
        model->SetTrackExpanded(t, true);
  }
};

void BM_VerticalScrollRepaint(benchmark::State& state) {
  App();
  TScene scene;
  TTimingDiagram& m = *scene.model;
  m.ViewAllResults();
  m.ComputePanes();
  TTrackPanel panel(&m);
  panel.resize(110, kHeight);
  panel.Rebuild();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QImage ruler(kWidth, 17, QImage::Format_RGB32);
  QPixmap captions(panel.size());
  TDiagramPainter painter(m);
  m.ScrollCountTrackList();
  const int32_t steps = std::max(1, m.GetVerticalScrollMax());
  auto repaint = [&] {
    panel.LayoutControls();
    panel.render(&captions);
    image.fill(painter.Colours.Background);
    {
      QPainter p(&image);
      painter.PaintDiagram(p, image.width(), image.height());
    }
    ruler.fill(Qt::white);
    QPainter r(&ruler);
    painter.PaintRuler(r, ruler.width(), ruler.height());
  };
  repaint();  // untimed: pages faulted in, brushes built
  int32_t position = 0;
  for (auto _ : state) {
    position = (position + 1) % (steps + 1);
    m.ScrollTracksTo(position);
    repaint();
  }
  state.counters["tracks"] = m.TrackCount();
  state.counters["scroll_steps"] = steps;
  panel.Detach();
}
BENCHMARK(BM_VerticalScrollRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk
