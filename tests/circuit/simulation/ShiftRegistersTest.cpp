// Shift registers and their ring buffer.

#include <gtest/gtest.h>

#include <vector>

#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/KernelTestKit.h"
#include "circuit/simulation/ShiftRegisters.h"

using namespace zelk;
using kernel_test::TDeviceBench;
using kernel_test::TSeen;
using kernel_test::TWarningSeen;

// Contents traced from cell 0 to 3: LOW, HIGH, HIZ, UNKNOWN. ShiftIn drops the old cell 0 and puts
// the new value in cell 3, giving HIGH, HIZ, UNKNOWN, HIGH. ShiftInFront drops cell 3 and fills
// cell 0, giving LOW, HIGH, HIZ, UNKNOWN. Both calls answer the new cell 0, not the value that
// fell out.
TEST(CircularArray, ShiftsBothWaysByMovingTheHead) {
  TCircularArray a(4, TLogicState::Unknown);
  a.Put(0, TLogicState::Low);
  a.Put(1, TLogicState::High);
  a.Put(2, TLogicState::HighZ);
  EXPECT_EQ(a.ShiftIn(TLogicState::High), TLogicState::High);  // cell 0 now holds old cell 1
  EXPECT_EQ(a.Get(0), TLogicState::High);
  EXPECT_EQ(a.Get(1), TLogicState::HighZ);
  EXPECT_EQ(a.Get(2), TLogicState::Unknown);
  EXPECT_EQ(a.Get(3), TLogicState::High);
  EXPECT_EQ(a.ShiftInFront(TLogicState::Low), TLogicState::Low);
  EXPECT_EQ(a.Get(0), TLogicState::Low);
  EXPECT_EQ(a.Get(1), TLogicState::High);
  EXPECT_EQ(a.Get(2), TLogicState::HighZ);
  EXPECT_EQ(a.Get(3), TLogicState::Unknown);
  // An index equal to the size throws instead of wrapping round to cell 0, although the storage is
  // a ring.
  EXPECT_THROW(a.Get(4), ERangeError);
  a.Fill(TLogicState::High);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(a.Get(j), TLogicState::High);
}

// A 0 in the table means that the type has no pin for that role. D1 and Q1 belong to cell 1, not
// cell 0; PIPO has them side by side on pins 5 and 6.
TEST(ShiftRegister, RolesAndPinCountsPerType) {
  struct TCaseType {
    TRegisterType Type;
    int32_t Pins, SerialIn, SerialOut, Load, D1, Q1;
  };
  // Four cells each.
  const TCaseType cases[] = {
      {TRegisterType::SISO, 4, 3, 4, 0, 0, 0},      {TRegisterType::SIPO, 7, 3, 0, 0, 0, 5},
      {TRegisterType::PIPO, 10, 0, 0, 0, 5, 6},     {TRegisterType::PISOSync, 8, 0, 3, 4, 6, 0},
      {TRegisterType::PISOAsync, 8, 0, 3, 4, 6, 0}, {TRegisterType::UnivSync, 14, 0, 0, 0, 9, 10},
      {TRegisterType::SH, 12, 3, 0, 4, 7, 8},
  };
  for (const TCaseType& k : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << int(k.Type));
    TAShiftReg r(1, k.Type, 4);
    EXPECT_EQ(r.GetPinCount(), k.Pins) << int(k.Type);
    EXPECT_EQ(r.MapPin(srSerialIn), k.SerialIn) << int(k.Type);
    EXPECT_EQ(r.MapPin(srSerialOut), k.SerialOut) << int(k.Type);
    EXPECT_EQ(r.MapPin(srLoad), k.Load) << int(k.Type);
    EXPECT_EQ(r.MapPin(srData0 + 1), k.D1) << int(k.Type);
    EXPECT_EQ(r.MapPin(srQ0 + 1), k.Q1) << int(k.Type);
    // Pin 0 stands for an absent role, so a direction is asked for real pins alone.
    if (k.Q1) {
      EXPECT_EQ(r.GetPinDirection(k.Q1), TKernelPinDirection::Output) << int(k.Type);
    }
    if (k.SerialOut) {
      EXPECT_EQ(r.GetPinDirection(k.SerialOut), TKernelPinDirection::Output) << int(k.Type);
    }
  }
  TAShiftReg univ(1, TRegisterType::UnivSync, 4);
  EXPECT_EQ(univ.MapPin(srShiftToFirst), 3);
  EXPECT_EQ(univ.MapPin(srShiftToLast), 4);
  EXPECT_EQ(univ.MapPin(srS0), 5);
  EXPECT_EQ(univ.MapPin(srS1), 6);
  // The serial type takes 100 cells without an error, while a type with parallel outputs is cut
  // from 40 to 32, reports ShiftWidth and carries the reduced width in its instance name.
  TAShiftReg longSiso(1, TRegisterType::SISO, 100);
  EXPECT_EQ(longSiso.GetCells().GetSize(), 100);
  EXPECT_EQ(longSiso.GetErrorCode(), TComponentError::None);
  TAShiftReg wide(1, TRegisterType::SIPO, 40);
  EXPECT_EQ(wide.GetCells().GetSize(), 32);
  EXPECT_EQ(wide.GetErrorCode(), TComponentError::ShiftWidth);
  EXPECT_EQ(wide.InstanceName(), "SIPO_32");
}

namespace {

// Spacing of the stimulus steps; the offsets 40 and 80 used for the clock edges must stay below
// it.
constexpr TKernelTime kPeriod = 100;

// A register with a driver on each input role its type has and a probe on each output role. T is
// the start of the latest step; each helper first moves it on by one period and then runs the
// kernel to just before the next, so steps never overlap.
struct TRegisterBench : TDeviceBench {
  TRegisterBench(TRegisterType type, int32_t cells) : Cells(cells) {
    const int32_t id = C.AddShiftRegister(type, cells);
    TKernelComponent* r = C.Component(id);
    std::vector<int32_t> ins = {srClock, srClear}, outs;
    // MapPin answers 0 for roles the type lacks, and linking those would fail. Clock and clear are
    // added unasked, so a type used here must have both.
    for (int32_t role : {srSerialIn, srLoad, srShiftToFirst, srShiftToLast, srS0, srS1})
      if (r->MapPin(role) != 0) ins.push_back(role);
    if (r->MapPin(srSerialOut) != 0) outs.push_back(srSerialOut);
    for (int32_t j = 0; j < cells; ++j) {
      if (r->MapPin(srData0 + j) != 0) ins.push_back(srData0 + j);
      if (r->MapPin(srQ0 + j) != 0) outs.push_back(srQ0 + j);
    }
    Attach(id, ins, outs);
    C.Reset();
    // A defined LOW clock and an inactive clear at time 0 make the first Clock call a true rising
    // edge on a register that is not being cleared.
    Apply(srClock, TLogicState::Low, 0);
    Apply(srClear, TLogicState::High, 0);
    RunTo(0);
  }
  // Levels go in 40 before the rising edge, so they have arrived when the register samples them.
  // The first call applies levels at 100, raises the clock at 140, lowers it at 180 and runs to
  // 199.
  void Clock(std::initializer_list<std::pair<int32_t, TLogicState>> levels = {}) {
    T += kPeriod;
    for (auto [role, v] : levels) Apply(role, v, T);
    Apply(srClock, TLogicState::High, T + 40);
    Apply(srClock, TLogicState::Low, T + 80);
    RunTo(T + kPeriod - 1);
  }
  // Changes levels without a clock edge, which shows what the register does asynchronously.
  void At(std::initializer_list<std::pair<int32_t, TLogicState>> levels) {
    T += kPeriod;
    for (auto [role, v] : levels) Apply(role, v, T);
    RunTo(T + kPeriod - 1);
  }
  void LoadData(int64_t value, std::vector<std::pair<int32_t, TLogicState>>& levels) const {
    for (int32_t j = 0; j < Cells; ++j)
      levels.push_back({srData0 + j, (value >> j) & 1 ? TLogicState::High : TLogicState::Low});
  }
  // Bit j drives cell j, so 0b0110 sets cells 1 and 2 HIGH. The type must have data inputs, as
  // Apply looks the role up with at(), which throws for a missing one.
  void Data(int64_t value) {
    T += kPeriod;
    for (int32_t j = 0; j < Cells; ++j) Apply(srData0 + j, (value >> j) & 1 ? TLogicState::High : TLogicState::Low, T);
    RunTo(T + kPeriod - 1);
  }
  // Cell 0 is the lowest bit; the result is -1 while an output is neither LOW nor HIGH.
  int64_t Parallel() const { return Number(srQ0, Cells); }
  int32_t Cells;
  TKernelTime T = 0;
};

}  // namespace

TEST(ShiftRegister, SerialValueReachesTheOutputAfterAsManyEdgesAsCells) {
  TRegisterBench b(TRegisterType::SISO, 4);
  b.At({{srSerialIn, TLogicState::Low}});
  for (int edge = 1; edge <= 3; ++edge) {
    b.Clock();
    EXPECT_EQ(b.Q(srSerialOut), TLogicState::Unknown) << edge;
  }
  b.Clock();
  EXPECT_EQ(b.Q(srSerialOut), TLogicState::Low);
  // A pattern comes out in the order it went in, four edges later.
  const TLogicState pattern[] = {TLogicState::High, TLogicState::Low, TLogicState::High,
                                 TLogicState::High, TLogicState::Low, TLogicState::Low};
  std::vector<TLogicState> seen;
  for (int i = 0; i < 10; ++i) {
    b.Clock({{srSerialIn, i < 6 ? pattern[i] : TLogicState::Low}});
    // The value clocked in at step i shows after step i + 3, so steps 3 to 8 yield the six pattern
    // values.
    if (i >= 3 && i < 9) seen.push_back(b.Q(srSerialOut));
  }
  EXPECT_EQ(seen, std::vector<TLogicState>(std::begin(pattern), std::end(pattern)));
  // A HIZ serial input shifts in UNKNOWN.
  for (int i = 0; i < 4; ++i) b.Clock({{srSerialIn, TLogicState::HighZ}});
  EXPECT_EQ(b.Q(srSerialOut), TLogicState::Unknown);
}

TEST(ShiftRegister, ClearHoldsTheSerialOutputLowAtEveryEvaluation) {
  TRegisterBench b(TRegisterType::SISO, 4);
  // No clock edge occurs in this step, so the LOW output comes from clear alone.
  b.At({{srClear, TLogicState::Low}});
  EXPECT_EQ(b.Q(srSerialOut), TLogicState::Low);
  b.Clock({{srSerialIn, TLogicState::High}});  // clock edges while cleared post LOW again
  b.Clock();
  EXPECT_EQ(b.Q(srSerialOut), TLogicState::Low);
  const auto& reports = b.Seen[b.Out[srSerialOut]];
  EXPECT_EQ(reports.size(), 1u);  // the net did not change, so the probe heard it once
  EXPECT_EQ(b.Get<TAShiftReg>(b.Dev)->GetCells().Get(3), TLogicState::Low);
  // The warning carries b.T, the very time the level was applied, and must be the sole one of the
  // whole test.
  b.At({{srClear, TLogicState::Unknown}});
  EXPECT_EQ(b.Warnings, (std::vector<TWarningSeen>{{b.T, TRunningError::InvalidClear, b.Dev}}));
}

// Events due at one time arrive newest first; the register looks only at
// whether the input delivered last was a clock edge.
TEST(ShiftRegister, AnEdgeCountsOnlyWhenTheClockWasDeliveredLast) {
  TRegisterBench b(TRegisterType::SIPO, 4);
  // Pulsing clear gives all cells a defined LOW; otherwise Parallel would answer -1.
  b.At({{srClear, TLogicState::Low}});
  b.At({{srClear, TLogicState::High}});
  // Posts straight to the device, past ports and nodes, so that the test itself sets the posting
  // order at one time.
  auto post = [&](int32_t role, TLogicState v, TKernelTime t) {
    ASSERT_TRUE(b.C.PostEvent(TMessageKind::InputChanged, b.Dev, v, role, t));
  };
  // Clock posted first, data second: the clock arrives last and shifts.
  b.T += kPeriod;
  post(srClock, TLogicState::High, b.T);
  post(srSerialIn, TLogicState::High, b.T);
  post(srClock, TLogicState::Low, b.T + 50);
  b.RunTo(b.T + 60);
  // The serial value enters at cell 3, the highest bit.
  EXPECT_EQ(b.Parallel(), 0b1000);
  // Data posted first, clock second: the data arrives last and nothing shifts.
  b.T += kPeriod;
  post(srSerialIn, TLogicState::Low, b.T);
  post(srClock, TLogicState::High, b.T);
  b.RunTo(b.T + 60);
  // A shift would have moved the HIGH on to cell 2, so the unchanged value proves that none took
  // place.
  EXPECT_EQ(b.Parallel(), 0b1000);
}

TEST(ShiftRegister, ParallelTypesLoadAndShift) {
  {
    TRegisterBench b(TRegisterType::PIPO, 4);
    b.Data(0b1011);
    EXPECT_EQ(b.Parallel(), -1);
    b.Clock();
    EXPECT_EQ(b.Parallel(), 0b1011);
    b.Data(0b0110);
    EXPECT_EQ(b.Parallel(), 0b1011);
    b.Clock();
    EXPECT_EQ(b.Parallel(), 0b0110);
  }
  {
    // PISO with asynchronous load follows its data while load is LOW, then shifts out cell 0 first.
    TRegisterBench b(TRegisterType::PISOAsync, 4);
    b.At({{srLoad, TLogicState::Low}});
    b.Data(0b0110);
    EXPECT_EQ(b.Q(srSerialOut), TLogicState::Low);
    b.Data(0b0111);
    EXPECT_EQ(b.Q(srSerialOut), TLogicState::High);
    b.At({{srLoad, TLogicState::High}});
    std::vector<TLogicState> out;
    for (int i = 0; i < 4; ++i) {
      b.Clock();
      out.push_back(b.Q(srSerialOut));
    }
    // Cell 0 was already on the output before the first edge, so the list starts with cell 1:
    // HIGH, HIGH, LOW from 0b0111, then the LOW that filled the vacated cell.
    EXPECT_EQ(out,
              (std::vector<TLogicState>{TLogicState::High, TLogicState::High, TLogicState::Low, TLogicState::Low}));
    b.Clock({{srLoad, TLogicState::HighZ}});
    EXPECT_EQ(b.Warnings.back().Warning, TRunningError::InvalidLoad);
  }
  {
    // PISO with synchronous load loads only at the edge.
    TRegisterBench b(TRegisterType::PISOSync, 4);
    b.At({{srLoad, TLogicState::Low}});
    b.Data(0b0001);
    EXPECT_EQ(b.Q(srSerialOut), TLogicState::Unknown);
    b.Clock();
    EXPECT_EQ(b.Q(srSerialOut), TLogicState::High);
    // With load released the edge shifts: cell 1 of 0b0001, a LOW, moves to the output.
    b.Clock({{srLoad, TLogicState::High}});
    EXPECT_EQ(b.Q(srSerialOut), TLogicState::Low);
  }
  {
    // The SH type loads while load is HIGH and shifts its serial input otherwise.
    TRegisterBench b(TRegisterType::SH, 4);
    b.Data(0b1001);
    b.At({{srLoad, TLogicState::High}});
    EXPECT_EQ(b.Parallel(), 0b1001);
    b.At({{srLoad, TLogicState::Low}, {srSerialIn, TLogicState::Low}});
    b.Clock();
    // 0b1001 loses its lowest bit, moves down by one and takes LOW into cell 3, which leaves
    // 0b0100.
    EXPECT_EQ(b.Parallel(), 0b0100);
  }
}

TEST(ShiftRegister, UniversalRegisterModes) {
  TRegisterBench b(TRegisterType::UnivSync, 4);
  b.Data(0b0011);
  // Both mode inputs HIGH select the parallel load.
  b.Clock({{srS0, TLogicState::High}, {srS1, TLogicState::High}});
  EXPECT_EQ(b.Parallel(), 0b0011);
  // S0 only: shift towards cell 0, role 70 enters at cell 3.
  b.Clock({{srS1, TLogicState::Low}, {srShiftToFirst, TLogicState::High}});
  // S0 is still HIGH from the step before, since drivers keep their level. 0b0011 moves down to
  // 0b0001 and the HIGH entering at cell 3 makes 0b1001.
  EXPECT_EQ(b.Parallel(), 0b1001);
  // S1 only: shift towards cell 3, role 71 enters at cell 0.
  b.Clock({{srS0, TLogicState::Low}, {srS1, TLogicState::High}, {srShiftToLast, TLogicState::Low}});
  // 0b1001 moves up, cell 3 drops out and LOW enters at cell 0, which leaves 0b0010.
  EXPECT_EQ(b.Parallel(), 0b0010);
  b.Clock({{srS1, TLogicState::Low}});  // hold
  EXPECT_EQ(b.Parallel(), 0b0010);
  // An undefined mode warns at every evaluation and keeps the contents.
  b.Warnings.clear();
  b.Clock({{srS0, TLogicState::Unknown}});
  b.Clock();
  EXPECT_EQ(b.Parallel(), 0b0010);
  // Two clock cycles give two warnings; the change of S0 adds none of its own.
  ASSERT_EQ(b.Warnings.size(), 2u);
  EXPECT_EQ(b.Warnings[0].Warning, TRunningError::InvalidControls);
}
