// The chart window's painting and dragging: a full repaint at about 200
// objects and at the largest chart, one drag step with 50 of 200 objects
// selected, and a release (move, analysis, repaint) on the largest chart.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include "tests/fsm/FsmTestKit.h"
#include "fsm/AsmGrid.h"
#include "fsm/ui/AsmGridView.h"
#include "fsm/ui/ChartView.h"
#include "fsm/TimingSimulation.h"
#include "fsm/ui/TimingSimulationWindow.h"

using namespace gant;
using namespace gant::ui;
using namespace fsmtest;

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "gant_ui_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TRandomMachine Largest() {
  return MakeRandomMachine(20240, {.minStates = 64, .maxStates = 64, .maxDepth = 5, .forceBits = true});
}

// A machine drawn with about 200 objects.
TRandomMachine Medium() {
  for (uint32_t seed = 1;; ++seed) {
    TRandomMachine m = MakeRandomMachine(seed, {.minStates = 10, .maxStates = 14, .maxDepth = 3});
    TMachineModel probe;
    Draw(probe, m);
    const size_t n = probe.Chart.Objects().size();
    if (n >= 190 && n <= 230) return m;
  }
}

struct TWindowType {
  explicit TWindowType(const TRandomMachine& m) {
    App();
    Draw(model, m);
    model.Chart.PaperCode = 130;  // A3 landscape: room for the builder's wide charts
    options.ZoomRatio = 4;
    view = std::make_unique<TChartView>(model.Chart, options);
    view->SetLayout(false);
    view->RenderBuffer();
  }
  TMachineModel model;
  TSettings options;
  std::unique_ptr<TChartView> view;
};

QPoint PixelOf(const TChartView& v, int32_t x, int32_t y) { return v.ToPixel(x, y); }

void Counters(benchmark::State& state, const TMachineModel& m) {
  state.counters["objects"] = static_cast<double>(m.Chart.Objects().size());
}

void BM_RepaintMedium(benchmark::State& state) {
  TWindowType w(Medium());
  for (auto _ : state) w.view->RenderBuffer();
  Counters(state, w.model);
}
BENCHMARK(BM_RepaintMedium)->Unit(benchmark::kMillisecond);

void BM_RepaintLargest(benchmark::State& state) {
  TWindowType w(Largest());
  for (auto _ : state) w.view->RenderBuffer();
  Counters(state, w.model);
}
BENCHMARK(BM_RepaintLargest)->Unit(benchmark::kMillisecond);

// One mouse step of a move with 50 objects selected: offset, move rule,
// outline erased and drawn again with the inverting pen.
void BM_DragStep(benchmark::State& state) {
  TWindowType w(Medium());
  TChartModel& c = w.model.Chart;
  c.ClearSelection();
  for (size_t k = 0; k < c.Objects().size() && c.Selection.size() < 50; k += 2) c.AddToSelection(c.Objects()[k].get());
  const TObjRecord* first = c.Selection.front();
  const QPoint grab = PixelOf(*w.view, first->X1 + 10, first->Y1 + 10);
  w.view->PressAt(grab, Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 8;
    w.view->MoveTo(grab + QPoint(20 * step, 20 * step), Qt::LeftButton);
  }
  w.view->KeyDown(Qt::Key_Escape, Qt::NoModifier);
  Counters(state, w.model);
  state.counters["selected"] = 50;
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// A whole move of one state box on the largest chart: press, one step,
// release (the move, the analysis and the repaint), back and forth.
void BM_MoveRelease(benchmark::State& state) {
  TWindowType w(Largest());
  TChartModel& c = w.model.Chart;
  TObjRecord* box = nullptr;
  for (const auto& o : c.Objects())
    if (o->IsState()) {
      box = o.get();
      break;
    }
  int moved = 0;
  int direction = 1;
  for (auto _ : state) {
    c.ClearSelection();
    c.AddToSelection(box);
    const int32_t y = box->Y1;
    const QPoint at = PixelOf(*w.view, box->X1 + 20, box->Y1 + 10);
    w.view->PressAt(at, Qt::LeftButton);
    const QPoint to = at + QPoint(0, 20 * direction);
    w.view->MoveTo(to, Qt::LeftButton);
    w.view->ReleaseAt(to, Qt::LeftButton);
    if (box->Y1 != y) ++moved;
    direction = -direction;
  }
  Counters(state, w.model);
  state.counters["moves"] = moved;
}
BENCHMARK(BM_MoveRelease)->Unit(benchmark::kMillisecond);

// The ASM table window of the largest table (16,384 rows): the snapshot, the
// window and its first paint.
void BM_AsmTableOpen16k(benchmark::State& state) {
  TWindowType w(Largest());
  if (w.model.Chart.CheckChart() == TChartCheck::ResetAssigned) w.model.Chart.CheckChart();
  w.model.PrepareTable(platform::NullHost());
  for (auto _ : state) {
    auto grid = std::make_unique<TAsmGridView>(std::make_shared<TAsmGridModel>(w.model.Table, w.model.Signals));
    grid->resize(grid->PreferredSize());
    grid->show();
    benchmark::DoNotOptimize(grid->grab());
  }
  state.counters["rows"] = static_cast<double>(w.model.Table.Rows().size());
}
BENCHMARK(BM_AsmTableOpen16k)->Unit(benchmark::kMillisecond);

// One clock event of the timing window with 1,000 columns recorded: the
// event and the repaint of the visible diagram.
void BM_TimingClockRepaint1000(benchmark::State& state) {
  TWindowType w(Largest());
  if (w.model.Chart.CheckChart() == TChartCheck::ResetAssigned) w.model.Chart.CheckChart();
  w.model.PrepareTable(platform::NullHost());
  TSimTempEnv env;
  env.Box = [](const std::string&, unsigned) { return 1; };
  auto table = std::make_shared<TAsmGridModel>(w.model.Table, w.model.Signals);
  TTimingSimulationWindow form(std::make_unique<TTimingSimulation>(w.model.Table, w.model.Chart), table, nullptr,
                               std::move(env));
  form.resize(1000, 35 * 18 + 130);
  form.show();
  QApplication::processEvents();
  for (int n = 0; n < 1000; ++n) {
    if (n % 3 == 0) form.InputToggle(n % 8);
    form.ClockClick();
  }
  QImage target(form.PaintBox()->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    form.ClockClick();
    form.RenderDiagram(target);
  }
  state.counters["columns"] = form.Model().UsedColumns();
  state.counters["visible"] = form.VisibleColumns();
}
BENCHMARK(BM_TimingClockRepaint1000)->Unit(benchmark::kMillisecond);

}  // namespace
