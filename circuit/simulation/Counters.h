#pragma once
// Synchronous counter of 1 to 32 bits with count enable, asynchronous clear,
// terminal count and, by type, up/down input and parallel load.

#include <cstdint>

#include "circuit/simulation/BaseComp.h"

namespace zelk {

// Counter types.
enum class TCounterType : uint8_t {
  Up = 1,
  Bidir = 2,
  UpLoadAsync = 3,
  UpLoadSync = 4,
  BidirLoadAsync = 5,
  BidirLoadSync = 6
};
// Count codes.
enum class TCountCode : uint8_t { Binary = 1, BCD = 2 };
// Roles.
constexpr int32_t crClock = 1, crEnable = 2, crTC = 3, crClear = 4, crLoad = 5, crUpDown = 6, crData0 = 7, crQ0 = 39;

class TCounter : public TDevice {
 public:
  // A width above 32 is clamped to 32 (CounterWidth); an unknown type has no pins.
  TCounter(int32_t id, TCountCode code, TCounterType counterType, int32_t width);

  bool Reset() override;
  using TDevice::HandleMessage;
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override;
  std::string ClassName() const override { return "Acounter"; }
  TKernelCategory Category() const override { return TKernelCategory::Counter; }
  std::string InstanceName() const override;
  bool SetDelay(TDelayType delayType, TKernelTime delay) override;
  TKernelTime GetDelay(TDelayType delayType) const override;
  // An open clock never rises; an open clear or load is passed over as if
  // HIGH and an open enable holds the count; an open up/down or data input
  // reads undetermined.
  TLogicState OpenInputLevel(int32_t pin) const override;

  int64_t GetCount() const { return Count; }
  uint64_t GetUnknownBits() const { return UnknownBits; }
  int32_t GetWidth() const { return Width; }
  TLogicState GetTC() const { return TC; }

 protected:
  std::string TraceLabel(TTraceStyle style) const override;
  bool WakesOn(int32_t pin, TLogicState value) override;

 private:
  enum class TDirection { Up, Down, Unknown };
  bool KnownType() const { return CounterType >= TCounterType::Up && CounterType <= TCounterType::BidirLoadSync; }
  bool HasUpDown() const {
    return CounterType == TCounterType::Bidir || CounterType == TCounterType::BidirLoadAsync ||
           CounterType == TCounterType::BidirLoadSync;
  }
  bool HasLoad() const {
    return CounterType >= TCounterType::UpLoadAsync && CounterType <= TCounterType::BidirLoadSync;
  }
  bool AsyncLoad() const {
    return CounterType == TCounterType::UpLoadAsync || CounterType == TCounterType::BidirLoadAsync;
  }
  TLogicState Role(int32_t role) const { return ValueOf(MapPin(role)); }
  TDirection Direction() const;
  void ComputeTC(TDirection d);
  void UpdateOutputs();
  void Evaluate() override;

  TCountCode Code;
  TCounterType CounterType;
  int32_t Width;
  int64_t Count = 0;
  int64_t Modulus;
  uint64_t UnknownBits;
  TKernelTime OutputDelay = 10;
  TKernelTime TCDelay = 10;
  TLogicState TC = TLogicState::Unknown;
};

}  // namespace zelk
