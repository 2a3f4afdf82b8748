// What a user waits for after a menu action or a tool button, on a
// generated circuit of about 5,000 objects (1,700 gates, 3,400 wires): a
// component action (reset, frame cleared, template prepared), the select
// tool, and the error check command with its rebuild of the nets; and one
// beat of the animation clock (the main window's 20 ms timer) on a chain of
// 64 four-bit counters with a display on each, at speed 20 x1 and at the
// highest factor (50 x100).  Every one must stay within a frame (16 ms);
// the beat within 2 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <map>
#include <memory>

#include "tests/circuit/simulation/SimCircuitTestKit.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawCanvas.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/MainWindow.h"
#include "tests/circuit/editor/ZelkCircuits.h"

// The program's application (EditorDragBench.cpp).
QApplication& EditorApp();

namespace {

using namespace zelk;
using namespace zelk::ui;

uint32_t benchTick = 1000;

TMainWindow* NewWindow() {
  EditorApp();
  TStartOptions options;
  options.ConnectSuite = false;
  options.UseSettingsStore = false;
  options.Clock = [] { return benchTick; };
  options.MessageBox = [](const std::string&, const std::string&, unsigned) { return platform::IDNO; };
  auto* form = new TMainWindow(options);
  form->resize(1320, 1000);
  form->show();
  for (QTimer* t : form->findChildren<QTimer*>())
    if (t->interval() == 50) t->stop();
  return form;
}

TMainWindow& LargeWindow() {
  static TMainWindow* form = [] {
    TMainWindow* f = NewWindow();
    f->Database().SetPaperFormat(5);
    zelktest::BuildGeneratedCircuit(f->Database(), 1700);
    f->SetZoomLevel(5);
    QCoreApplication::processEvents();
    return f;
  }();
  return *form;
}

void BM_ComponentAction(benchmark::State& state) {
  TMainWindow& form = LargeWindow();
  QAction* gate = form.Action("CmpAND2");
  QAction* pointer = form.Action("ToolPointer");
  for (auto _ : state) {
    gate->trigger();
    pointer->trigger();
    QCoreApplication::processEvents();
  }
  state.counters["objects"] = form.Database().ItemCount();
  state.counters["actions/iteration"] = 2;
}

void BM_ErrorCheckCommand(benchmark::State& state) {
  TMainWindow& form = LargeWindow();
  QAction* check = form.Action("CircuitErrorCheck");
  for (auto _ : state) {
    check->trigger();  // checks and lists (or hides the list it showed)
    QCoreApplication::processEvents();
  }
  state.counters["objects"] = form.Database().ItemCount();
  form.ExecuteErrorCheck(TCheckReport::Always);
  state.counters["findings"] = form.CheckMessages()->count();
  form.HideCheckList();
}

// 64 counters in a chain, each clocked by the inverted top bit of the one
// before, a clock of 100 ns, a display on every lowest bit.
TMainWindow& CounterWindow() {
  static TMainWindow* form = [] {
    TMainWindow* f = NewWindow();
    simbuild::TCircuitBuilder b(f->Database());
    TDigitComp* clock = b.Place(kindClock, "Ck");
    clock->ClockRateIndex = 60;
    clock->InitialValue = 0;
    TDigitComp* high = b.Place(kindHighLevel);
    constexpr int kHighNet = 1000000;
    b.Join(kHighNet, high, 0);
    int source = 0;
    b.Join(source, clock, 0);
    for (int i = 0; i < 64; ++i) {
      TDigitComp* counter = b.Place(kindCounter4);
      // Slots: 1 U/!D, 2 Ck, 3 !Ld, 4 !CL, 5 En, 11 Q3 .. 14 Q0.
      b.Join(source, counter, 2);
      for (int slot : {1, 3, 4, 5}) b.Join(kHighNet, counter, slot);
      TDigitComp* led = b.Place(kindBitDisplay);
      b.Join(3 * i + 1, counter, 14);
      b.Join(3 * i + 1, led, 1);
      if (i + 1 < 64) {
        TDigitComp* inverter = b.Place(kindNot);
        b.Join(3 * i + 2, counter, 11);
        b.Join(3 * i + 2, inverter, 1);
        source = 3 * i + 3;
        b.Join(source, inverter, 0);
      }
    }
    b.Wire();
    return f;
  }();
  return *form;
}

void BM_AnimationBeat(benchmark::State& state) {
  TMainWindow& form = CounterWindow();
  form.Settings().ClockAnimated = true;
  form.Settings().ClockAnimationSpeed = static_cast<int32_t>(state.range(0));
  form.Settings().ClockSpeedMultiplier = static_cast<int32_t>(state.range(1));
  form.Action("SimStartAnimation")->trigger();
  if (!form.Running()) {
    state.SkipWithError("the animation did not start");
    return;
  }
  for (auto _ : state) {
    benchTick += 20;
    form.ShowRunView(form.Simulation().Tick());
  }
  const bool running = form.Running();
  form.Action("SimStopAnimation")->trigger();
  if (!running) state.SkipWithError("the animation stopped");
  state.counters["clock edges/beat"] =
      ClockSpeedFactor(form.Settings().ClockAnimationSpeed, form.Settings().ClockSpeedMultiplier) * 20.0 / 1000.0;
}

}  // namespace

BENCHMARK(BM_ComponentAction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorCheckCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationBeat)->Args({20, 1})->Args({50, 100})->Unit(benchmark::kMicrosecond);
