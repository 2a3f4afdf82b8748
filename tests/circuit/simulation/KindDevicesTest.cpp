// The kernel device of every component kind, and the level an open input of
// it reads as.  The level is what the VHDL export drives an unconnected
// port with, so it must give exactly the outputs of the pin left open: for
// every input of every device, the device with that pin linked to nothing
// and a twin with the pin held at the level see the same random stimulus
// on their other inputs, and every output agrees after every step.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/Coders.h"
#include "circuit/simulation/Counters.h"
#include "circuit/simulation/FlipFlops.h"
#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/KernelTestKit.h"
#include "circuit/simulation/KindDevices.h"
#include "circuit/simulation/ShiftRegisters.h"

using namespace zelk;

namespace {

constexpr TKernelTime kStep = 1000;  // well above the devices' 10 ps delays
constexpr int kSteps = 80;

std::string Describe(int kind, int32_t pin) { return "kind " + std::to_string(kind) + " pin " + std::to_string(pin); }

// The role through which Link reaches a pin (devices without a role table
// answer the pin itself).
int32_t RoleOfPin(const TKernelComponent& device, int32_t pin) {
  for (int32_t role = 1; role < 128; ++role)
    if (device.MapPin(role) == pin) return role;
  return 0;
}

TEST(KindDevices, TheSimulatorsKindsAreTheDocumentedDevices) {
  struct TCase {
    int Kind;
    TKindDevice Device;
  };
  const TCase cases[] = {
      {0, {TDeviceModel::Gate, uint8_t(TGateKind::BUFFER), 0, 1}},
      {123, {TDeviceModel::Gate, uint8_t(TGateKind::NOT), 0, 1}},
      {7, {TDeviceModel::Gate, uint8_t(TGateKind::AND), 0, 8}},
      {152, {TDeviceModel::Gate, uint8_t(TGateKind::EXOR), 0, 6}},
      {35, {TDeviceModel::Multiplexer, 0, 0, 4}},
      {164, {TDeviceModel::Demultiplexer, 0, 0, 3}},
      {42, {TDeviceModel::Decoder, uint8_t(TDecoderType::Lines4to16), 0, 0}},
      {167, {TDeviceModel::Decoder, uint8_t(TDecoderType::Chip138), 0, 0}},
      {168, {TDeviceModel::Encoder, 0, 0, 0}},
      {48, {TDeviceModel::FlipFlop, uint8_t(TFlipFlopFunction::E), uint8_t(TFlipFlopTrigger::Falling), 0}},
      {158, {TDeviceModel::FlipFlop, uint8_t(TFlipFlopFunction::RS), uint8_t(TFlipFlopTrigger::Latch), 0}},
      {61, {TDeviceModel::Counter, uint8_t(TCountCode::Binary), uint8_t(TCounterType::BidirLoadSync), 32}},
      {184, {TDeviceModel::Counter, uint8_t(TCountCode::Binary), uint8_t(TCounterType::BidirLoadSync), 2}},
      {74, {TDeviceModel::ShiftRegister, uint8_t(TRegisterType::PISOAsync), 0, 4}},
      {180, {TDeviceModel::ShiftRegister, uint8_t(TRegisterType::UnivSync), 0, 8}},
      {181, {TDeviceModel::ShiftRegister, uint8_t(TRegisterType::PIPO), 0, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.Kind);
    const TKindDevice d = KindDeviceOf(c.Kind);
    EXPECT_EQ(std::tie(d.Model, d.Type, d.Variant, d.Size),
              std::tie(c.Device.Model, c.Device.Type, c.Device.Variant, c.Device.Size))
        << "kind " << c.Kind;
  }
  // Devices outside the kernel, connections and displays have none.
  for (int kind : {94, 100, 109, 119, 120, 121, 187, 188})
    EXPECT_EQ(KindDeviceOf(kind).Model, TDeviceModel::None) << kind;
  EXPECT_EQ(KindOpenInputLevel(121, 1), TLogicState::Unknown);
}

TEST(KindDevices, OpenInputLevelsOfTheControls) {
  // Role numbers as the pin tables give them.
  struct TCase {
    int Kind;
    int32_t Role;
    TLogicState Level;
  };
  const TCase cases[] = {
      {45, fpPreset, TLogicState::High},       {45, fpClear, TLogicState::High},
      {45, fpClock, TLogicState::High},        {45, fpData, TLogicState::HighZ},
      {47, fpSecond, TLogicState::Low},        {49, fpData, TLogicState::Low},
      {49, fpSecond, TLogicState::Low},        {51, fpData, TLogicState::Low},
      {53, fpData, TLogicState::HighZ},        {54, crClock, TLogicState::Low},
      {54, crClear, TLogicState::High},        {54, crLoad, TLogicState::High},
      {54, crEnable, TLogicState::Low},        {54, crUpDown, TLogicState::Unknown},
      {54, crData0, TLogicState::Unknown},     {172, srClear, TLogicState::High},
      {172, srSerialIn, TLogicState::Unknown}, {70, srLoad, TLogicState::High},
      {86, srS0, TLogicState::Unknown},        {2, 2, TLogicState::Unknown},
      {41, drEnable, TLogicState::Unknown},
  };
  for (const TCase& c : cases) EXPECT_EQ(KindOpenInputLevel(c.Kind, c.Role), c.Level) << Describe(c.Kind, c.Role);
}

// Two devices of one kind: pin Open of the first is left unlinked, the
// second's is held at the level; all their other inputs share random drivers.
class TOpenPinBench : public kernel_test::TKernelBench {
 public:
  TOpenPinBench(const TKindDevice& d, int32_t open, TLogicState level) {
    Open = AddKindDevice(C, d);
    Held = AddKindDevice(C, d);
    TKernelComponent& device = *C.Component(Open);
    for (int32_t pin = 1; pin <= device.GetPinCount(); ++pin) {
      const int32_t role = RoleOfPin(device, pin);
      if (role == 0) continue;
      if (device.PinRecord(pin).Direction == TKernelPinDirection::Output) {
        Outputs.push_back({Probe(Open, role), Probe(Held, role)});
      } else if (pin == open) {
        HeldPort = Drive(Held, role);
      } else {
        Inputs.push_back(DriveAll({{Open, role}, {Held, role}}));
      }
    }
    C.Reset();
    Set(HeldPort, level, 0);
  }
  int32_t Open = 0, Held = 0, HeldPort = 0;
  std::vector<int32_t> Inputs;
  std::vector<std::pair<int32_t, int32_t>> Outputs;
};

TEST(KindDevices, AnOpenInputActsAsItsLevel) {
  std::set<std::tuple<TDeviceModel, int, int, int>> seen;
  std::mt19937 random(55);
  int compared = 0;
  for (int kind = 0; kind < 189; ++kind) {
    const TKindDevice d = KindDeviceOf(kind);
    if (d.Model == TDeviceModel::None || !seen.insert({d.Model, d.Type, d.Variant, d.Size}).second) continue;
    const auto probe = MakeKindDevice(d);
    ASSERT_TRUE(probe) << kind;
    for (int32_t pin = 1; pin <= probe->GetPinCount(); ++pin) {
      const int32_t role = RoleOfPin(*probe, pin);
      if (role == 0 || probe->PinRecord(pin).Direction == TKernelPinDirection::Output) continue;
      const TLogicState level = KindOpenInputLevel(kind, role);
      ASSERT_EQ(level, probe->OpenInputLevel(pin)) << Describe(kind, pin);
      TOpenPinBench b(d, pin, level);
      b.RunTo(0);
      for (int step = 0; step < kSteps; ++step) {
        const TKernelTime t = step * kStep;
        // Mostly defined levels, so that clocks see edges and controls act.
        for (int32_t port : b.Inputs) {
          const unsigned r = random() % 16;
          b.Set(port,
                r < 7     ? TLogicState::Low
                : r < 14  ? TLogicState::High
                : r == 14 ? TLogicState::Unknown
                          : TLogicState::HighZ,
                t);
        }
        b.RunTo(t + kStep - 1);
        for (const auto& [open, held] : b.Outputs)
          ASSERT_EQ(b.Value(open), b.Value(held))
              << Describe(kind, pin) << " held at " << static_cast<int>(level) << ", step " << step;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
