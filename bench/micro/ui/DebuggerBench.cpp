// The debugger as a user runs it, offscreen, with every view shown: run mode
// for a loop without and with OUT (the views refresh after each burst, about
// ten times a second), how long Pause takes to stop a run, and animation at
// speed 100 with registers, ports, memory and object code redrawn each step.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "VORPEmulator.h"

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

std::unique_ptr<vex8::ui::TVEX8Emulator> Debugger(const std::vector<std::string>& program) {
  App();
  auto e = std::make_unique<vex8::ui::TVEX8Emulator>();
  e->Initialize(false);
  e->resize(1000, 700);
  e->show();
  int32_t instructions = 0, symbols = 0, line = -1;
  uint8_t code = 0;
  e->Assemble("bench.vx8", program, nullptr, nullptr, instructions, symbols, code, line);
  e->ResetPulse();
  e->UpdateButtons();
  return e;
}

const std::vector<std::string> kLoop = {"  LD SP,0A000H", "LOOP: INC A", "  LD (8000H),A", "  DEC B",
                                        "  JP NZ,LOOP", "  INC C", "  JP LOOP"};
const std::vector<std::string> kLoopOut = {"  LD SP,0A000H", "LOOP: INC A", "  OUT (0),A", "  DEC B",
                                           "  JP NZ,LOOP", "  INC C", "  JP LOOP"};

// Instructions per second, counted by the processor's completions.
void RunModeInstructions(benchmark::State& state, const std::vector<std::string>& program) {
  auto e = Debugger(program);
  int64_t done = 0;
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    e->Action("Run")->trigger();
    while (t.elapsed() < 1000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    e->Action("Pause")->trigger();
    while (!e->IsStopped() || e->StepTimer()->isActive()) QCoreApplication::processEvents();
    seconds += t.nsecsElapsed() / 1e9;
    done += e->Cpu().GetRegister(vex8::rC) * 256 + ((256 - e->Cpu().GetRegister(vex8::rB)) & 0xFF);
    e->ResetPulse();
  }
  // Per pass of the inner loop 4 instructions, and 2 more per 256 passes.
  state.counters["instr_per_s"] = benchmark::Counter(static_cast<double>(done) * 4.0 / seconds);
}

void BM_RunInstructionsWithoutOut(benchmark::State& state) { RunModeInstructions(state, kLoop); }
void BM_RunInstructionsWithOut(benchmark::State& state) { RunModeInstructions(state, kLoopOut); }

// From Pause to the stop the user sees (the buttons updated), mid-run.
void BM_PauseLatency(benchmark::State& state) {
  auto e = Debugger(kLoop);
  double worst = 0;
  for (auto _ : state) {
    e->Action("Run")->trigger();
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 250) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Pause is a click: it waits for the burst in progress, as a click would.
    QElapsedTimer t;
    t.start();
    QTimer::singleShot(0, e.get(), [&] { e->Action("Pause")->trigger(); });
    while (!e->IsStopped() || e->StepTimer()->isActive() || !e->Action("Run")->isEnabled())
      QCoreApplication::processEvents();
    worst = std::max(worst, t.nsecsElapsed() / 1e6);
  }
  state.counters["worst_ms"] = worst;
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
    while (t.elapsed() < 2000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      e->repaint();  // every view painted, as the screen would be
    }
    e->Action("Pause")->trigger();
    while (!e->IsStopped() || e->StepTimer()->isActive()) QCoreApplication::processEvents();
    seconds += t.nsecsElapsed() / 1e9;
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps) / seconds);
}

}  // namespace

BENCHMARK(BM_RunInstructionsWithoutOut)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunInstructionsWithOut)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PauseLatency)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimateSpeed100)->Iterations(1)->Unit(benchmark::kMillisecond);
