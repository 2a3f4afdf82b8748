// The debugger as a user runs it, offscreen, with every view shown: run mode
// for a loop without and with OUT (the views refresh after each burst, about
// ten times a second), how long Pause takes to stop a run, and animation at
// speed 100 with registers, ports, memory and object code redrawn each step.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "micro/ui/EmulatorWindow.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "micro_ui_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::unique_ptr<vex8::ui::TEmulatorWindow> Debugger(const std::vector<std::string>& program) {
  App();
  auto e = std::make_unique<vex8::ui::TEmulatorWindow>();
  e->Initialize(vex8::THosting::StandAlone);
  e->resize(1000, 700);
  e->show();
  vex8::TAsmResult result;
  e->Assemble({.FileName = "bench.vx8", .Lines = program}, result);
  e->ResetPulse();
  e->UpdateButtons();
  return e;
}

const std::vector<std::string> kLoop = {"  LD SP,0A000H", "LOOP: INC A", "  LD (8000H),A", "  DEC B",
                                        "  JP NZ,LOOP",   "  INC C",     "  JP LOOP"};
const std::vector<std::string> kLoopOut = {"  LD SP,0A000H", "LOOP: INC A", "  OUT (0),A", "  DEC B",
                                           "  JP NZ,LOOP",   "  INC C",     "  JP LOOP"};

// Instructions per second in run mode over one second of wall time, with
// the views refreshed after every burst.
void RunModeInstructions(benchmark::State& state, const std::vector<std::string>& program) {
  auto e = Debugger(program);
  int64_t done = 0, refreshes = 0;
  double seconds = 0;
  QObject::connect(e->StepTimer(), &QTimer::timeout, e.get(), [&] { ++refreshes; });
  for (auto _ : state) {
    const int64_t before = e->TotalBurstCount();
    QElapsedTimer t;
    t.start();
    e->Action("Run")->trigger();
    while (t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    e->Action("Pause")->trigger();
    while (!e->IsStopped() || e->StepTimer()->isActive()) QCoreApplication::processEvents();
    seconds += t.nsecsElapsed() / 1e9;
    done += e->TotalBurstCount() - before;
  }
  state.counters["instr_per_s"] = benchmark::Counter(static_cast<double>(done) / seconds);
  state.counters["bursts_per_s"] = benchmark::Counter(static_cast<double>(refreshes) / seconds);
}

void BM_RunInstructionsWithoutOut(benchmark::State& state) { RunModeInstructions(state, kLoop); }
void BM_RunInstructionsWithOut(benchmark::State& state) { RunModeInstructions(state, kLoopOut); }

// From the moment the user clicks Pause to the stop the user sees (the
// buttons updated).  A click that comes during a burst waits for it, so the
// click is due at a point inside a run slice and is counted from then.
void BM_PauseLatency(benchmark::State& state) {
  auto e = Debugger(kLoop);
  double worst = 0, total = 0;
  int n = 0;
  for (auto _ : state) {
    e->Action("Run")->trigger();
    QElapsedTimer t;
    t.start();
    const int dueAt = 230 + 17 * n;  // spread over the phase of the bursts
    QTimer::singleShot(dueAt, e.get(), [&] { e->Action("Pause")->trigger(); });
    while (!e->IsStopped() || e->StepTimer()->isActive() || !e->Action("Run")->isEnabled())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double latency = t.nsecsElapsed() / 1e6 - dueAt;
    worst = std::max(worst, latency);
    total += latency;
    ++n;
  }
  state.counters["worst_ms"] = worst;
  state.counters["mean_ms"] = total / std::max(1, n);
}

// Steps drawn per second at speed 100 (7 ms per instruction): each tick of
// the step timer executes one instruction and redraws the views.
void BM_AnimateSpeed100(benchmark::State& state) {
  auto e = Debugger(kLoop);
  e->SetAnimationSpeed(100);
  int64_t steps = 0;
  double seconds = 0;
  QObject::connect(e->StepTimer(), &QTimer::timeout, e.get(), [&] { ++steps; });
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    e->Action("Animate")->trigger();
    // The views repaint as the window system asks (update requests).
    while (t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    e->Action("Pause")->trigger();
    while (!e->IsStopped() || e->StepTimer()->isActive()) QCoreApplication::processEvents();
    seconds += t.nsecsElapsed() / 1e9;
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps) / seconds);
}

}  // namespace

BENCHMARK(BM_RunInstructionsWithoutOut)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunInstructionsWithOut)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PauseLatency)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimateSpeed100)->Iterations(1)->Unit(benchmark::kMillisecond);
