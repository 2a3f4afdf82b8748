// The simulator's life beyond one run: device resets, the end of a
// simulation, the track order it stores into the circuit, and the run state.

#include <gtest/gtest.h>

#include "tests/circuit/simulation/SimTestKit.h"
#include "fsm/StateMachineInterpreter.h"

namespace simtest {
namespace {

TEST(SimLifecycle, ResetDevicesAndEndSimulation) {
  TBench b;
  TDigitComp* fsm = b.Add(kindFSM, "M");
  TDigitComp* board = b.Add(kindVEX8, "CPU", 0, 70);
  auto& data = dynamic_cast<TFSMBlockData&>(*fsm->AuxData);
  data.Interpreter = std::make_unique<gant::TStateMachineInterpreter>();
  ASSERT_TRUE(data.Interpreter->SetSizes(1, 1, 1));
  data.Interpreter->Rows().push_back({0, 0});
  TScriptBoard* window = b.AttachScriptBoard(*board);
  b.sim.CompileNetwork();
  EXPECT_EQ(window->powerUps, 1);
  EXPECT_EQ(window->ClockPeriod, 200000);
  data.Interpreter->Reset({});
  EXPECT_EQ(data.Interpreter->GetState(), 0);
  // The timing window restarting a simulation.
  b.sim.ResetDevices(TRunMode::Timing, TSimulator::TRunPhase::Starting);
  EXPECT_EQ(data.Interpreter->GetState(), -1);
  EXPECT_EQ(window->powerUps, 2);
  EXPECT_FALSE(window->animStepButton);
  EXPECT_TRUE(window->timingStepButton);
  b.sim.ShowMicroComputers();
  EXPECT_EQ(window->refreshViews, 1);
  // The end: devices reset, step buttons hidden, the network gone and the
  // board no longer calls back.
  b.sim.SetRunMode(TRunMode::Timing);
  b.sim.EndSimulation();
  EXPECT_EQ(window->powerUps, 3);
  EXPECT_FALSE(window->timingStepButton);
  EXPECT_TRUE(b.sim.ObservedList.empty());
  EXPECT_TRUE(b.sim.KernelComponentTable().empty());
  EXPECT_EQ(b.sim.Kernel().ComponentCount(), 0);
  EXPECT_FALSE(window->OnMessage);
  EXPECT_FALSE(window->OnInstruction);
  EXPECT_EQ(b.sim.ValueCursorTime, -1);
  EXPECT_EQ(b.sim.CursorITime, -1);
}

// Start values edited in the diagram go back into the circuit with the
// track order, as one undo step.
TEST(SimLifecycle, StoreVerticalList) {
  TBench b;
  TDigitComp* sw = b.Add(kindSwitch, "S", 0);
  TDigitComp* clock = b.Add(kindClock, "C", 0, 70);
  b.sim.BuildNetwork();
  b.sim.ObservedList[static_cast<size_t>(sw->ObservedIndex)]->InitialValue = 1;
  TVerticalList order;
  order.Name = "Order";
  order.Add({static_cast<uint64_t>(clock->ID), 0, 0, 1});
  order.Add({static_cast<uint64_t>(sw->ID), 0, 0, 2});
  const size_t journal = b.db.UndoJournal().size();
  b.sim.StoreVerticalList(order);
  EXPECT_EQ(sw->InitialValue, 1);
  EXPECT_EQ(clock->InitialValue, 0);
  EXPECT_EQ(b.db.UndoJournal().size(), journal + 1);
  EXPECT_EQ(b.db.UndoJournal().LastKind(), TUndoKind::TimingGroup);
  TVerticalList back;
  b.sim.GetVerticalList(back);
  EXPECT_EQ(back.Name, "Order");
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Item(1).ObjectID, static_cast<uint64_t>(sw->ID));
  b.db.Undo();
  EXPECT_EQ(sw->InitialValue, 0);
}

TEST(SimLifecycle, RunStateFiresOnChangeOnly) {
  TBench b;
  std::vector<TRunState> seen;
  b.sim.SetOnRunState([&](TSimulator&, TRunState s) { seen.push_back(s); });
  b.sim.SetRunState(TRunState::Running);
  b.sim.SetRunState(TRunState::Running);
  EXPECT_TRUE(b.db.EditLocked());
  b.sim.SetRunState(TRunState::Stopped);
  b.sim.SetRunState(TRunState::Stopped);
  EXPECT_FALSE(b.db.EditLocked());
  EXPECT_EQ(seen, (std::vector<TRunState>{TRunState::Running, TRunState::Stopped}));
  EXPECT_EQ(b.sim.FindKernelEntry(1), nullptr);
}

}  // namespace
}  // namespace simtest
