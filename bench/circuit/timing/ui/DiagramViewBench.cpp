// Speed of the timing diagram's view: a full repaint of a 1920 x 1080 image
// with 30 rows, whether the tracks hold 10^3 or 10^7 transitions in all, at
// View All, at about 1 ns per pixel and with the magnifier; an edge insert,
// undo and redo on a track of 10^6 edges; placing the value cursor.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "bench/circuit/timing/ui/DiagramBenchBase.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk {
namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "timing_view_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
  return app;
}

using TBase = bench::TDiagramBenchBase<1920>;

// 30 rows: 20 outputs, 6 switches, 2 8-bit LED buses, 2 clocks.
struct TScene : TBase {
  explicit TScene(int64_t transitions) {
    for (int i = 0; i < 20; ++i) Add(kKindBitDisplay, i);
    for (int i = 0; i < 6; ++i) Add(kKindSwitch, i);
    for (int i = 0; i < 2; ++i) Add(kKindLed8Bus, i);
    for (int i = 0; i < 2; ++i) Add(kKindClock, i, 0, 90);
    model->BuildTrackList();
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
    // The transitions go to the outputs and the buses, 1000 ps apart per track.
    const int64_t perTrack = transitions / 22;
    for (int t = 0; t < 20; ++t) {
      TSignalList* list = store.Track(t, 0);
      for (int64_t n = 1; n <= perTrack; ++n) list->AddRecordedEdge(static_cast<uint8_t>(n & 1), n * 1000 + t);
    }
    for (int b = 26; b < 28; ++b)
      for (int64_t n = 1; n <= perTrack; ++n) store.RecordArrayValue(b, static_cast<int32_t>(n & 0xFF), n * 1000);
    sim.StartTime = perTrack * 1000 + 1000;
    sim.EndTime = sim.StartTime;
  }
};

enum TModeType { kViewAll, kNanosecond, kMagnifier };

void BM_FullRepaint(benchmark::State& state) {
  App();
  TScene scene(state.range(0));
  TTimingDiagram& m = *scene.model;
  switch (state.range(1)) {
    case kViewAll:
      m.ViewAllResults();
      break;
    case kNanosecond:
      m.SetScale(8192);  // 1.024 ns per pixel
      m.SetViewStart(scene.sim.StartTime / 2);
      break;
    case kMagnifier:
      m.ViewAllResults();
      m.ToggleMagnifier();
      m.PutMagnifierLeft(600);
      m.PutMagnifierWidth(400);
      m.PutMagnifierFactor(64);
      break;
  }
  m.ComputePanes();
  QImage image(1920, 1080, QImage::Format_RGB32);
  TDiagramPainter painter(m);
  // One untimed paint first: the image's pages are faulted in and the
  // painter's brushes built, so the loop measures the paint itself.
  image.fill(painter.Colours.Background);
  {
    QPainter warm(&image);
    painter.PaintDiagram(warm, image.width(), image.height());
  }
  for (auto _ : state) {
    image.fill(painter.Colours.Background);
    QPainter p(&image);
    painter.PaintDiagram(p, image.width(), image.height());
  }
  state.counters["rows"] = static_cast<double>(m.GetTrackRows().size());
  state.counters["fills"] = painter.FillCount();
}
BENCHMARK(BM_FullRepaint)
    ->ArgsProduct({{1000, 10000000}, {kViewAll, kNanosecond, kMagnifier}})
    ->Unit(benchmark::kMillisecond);

// One switch with 10^6 edges 1 us apart; an insert in its middle, its undo
// and its redo.
struct TEditScene : TBase {
  TEditScene() {
    Add(kKindSwitch, 0);
    model->BuildTrackList();
    store.InitTracks(0, TTrackInit::New);
    TSignalList* list = store.Track(0, 0);
    for (int64_t n = 1; n <= 1000000; ++n) list->AddInputTransition(static_cast<uint8_t>(n & 1), n * 1000000);
    model->SetEditTarget(0, 0);
    model->ComputePanes();
  }
};

void BM_EdgeInsertUndoRedo(benchmark::State& state) {
  TEditScene scene;
  TTimingDiagram& m = *scene.model;
  const int64_t t = 500000 * int64_t{1000000} + 300000;
  uint8_t changed = 0, dragging = 0;
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:  // insert (its undo outside the timing)
        benchmark::DoNotOptimize(m.ChangeInputTransition(changed, dragging, t));
        state.PauseTiming();
        m.Undo();
        state.ResumeTiming();
        break;
      case 1:  // undo
        state.PauseTiming();
        m.ChangeInputTransition(changed, dragging, t);
        state.ResumeTiming();
        m.Undo();
        break;
      default:  // redo
        state.PauseTiming();
        if (m.IsEditRedoListEmpty()) {
          m.ChangeInputTransition(changed, dragging, t);
          m.Undo();
        }
        state.ResumeTiming();
        m.Redo();
        state.PauseTiming();
        m.Undo();
        state.ResumeTiming();
        break;
    }
  }
}
BENCHMARK(BM_EdgeInsertUndoRedo)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ValueCursor(benchmark::State& state) {
  TEditScene scene;
  TTimingDiagram& m = *scene.model;
  m.SetValueCursorActive(true);
  m.SetVisibleGridRows(40);
  m.ClearTrackRows();
  m.StoreTrackRow({0, 0, 0, 0, TRowStatus::Drawn, 17, 32});
  int64_t t = 1000;
  for (auto _ : state) {
    t = (t * 7919 + 12345) % (int64_t{999999} * 1000000);
    // The pointer picks any time of the track as if a paint had reached it.
    scene.store.SetPaintTrack(0, 0, {.Start = 0, .End = t + 1, .DrawnEnd = t + 1, .Step = 1});
    benchmark::DoNotOptimize(m.PlaceValueCursor(10, 20, t));
    TValueCellTexts texts;
    for (int row = 0; row < m.GetVisibleGridRows(); ++row) benchmark::DoNotOptimize(m.ValueCellTexts(row, texts));
  }
}
BENCHMARK(BM_ValueCursor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelk
