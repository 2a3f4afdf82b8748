#pragma once
// Every bistable of the catalogue: D latch, D flip-flops on either edge, D with
// enable, JK on either edge and the SR latch with or without gate, with
// asynchronous active-low preset and clear and complementary outputs.

#include <cstdint>

#include "circuit/simulation/BaseComp.h"

namespace zelk {

// Functions.
enum class TFlipFlopFunction : uint8_t { D = 0, T = 1, RS = 2, JK = 3, E = 4 };
// Triggers.
enum class TFlipFlopTrigger : uint8_t {
  Latch = 0,
  Asynch = 1,
  Rising = 2,
  Falling = 3,
  MasterSlave = 4,
  DataLockout = 5
};
// Pins.
constexpr int32_t fpPreset = 1, fpClear = 2, fpClock = 3, fpQ = 4, fpNotQ = 5, fpData = 6, fpSecond = 7;

class TFlipFlop : public TKernelComponent {
 public:
  TFlipFlop(int32_t id, TFlipFlopFunction function, TFlipFlopTrigger trigger);

  bool Reset() override;
  using TKernelComponent::HandleMessage;
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override;
  std::string ClassName() const override { return "AFlipFlop"; }
  TKernelCategory Category() const override { return TKernelCategory::FlipFlop; }
  std::string InstanceName() const override;
  // Types 0..4 take any delay above 0; the hold time (5) only below both Q delays.
  bool SetDelay(TDelayType delayType, TKernelTime delay) override;
  TKernelTime GetDelay(TDelayType delayType) const override;
  // Preset, clear and clock read HIGH (inactive) when unlinked; D passes its
  // HIZ on to Q; J, K, S, R and the enable count as not HIGH.
  TLogicState OpenInputLevel(int32_t pin) const override;

  TLogicState GetState() const { return State; }
  TFlipFlopFunction GetFunction() const { return Function; }
  TFlipFlopTrigger GetTrigger() const { return Trigger; }

 protected:
  std::string TraceLabel(TTraceStyle style) const override;

 private:
  enum class TModel { None, DLatch, DRising, DFalling, ERising, EFalling, JK, RSAsync, RSLatch };
  enum class TTiming { Rising, Falling, Minimum };
  static TModel ModelOf(TFlipFlopFunction function, TFlipFlopTrigger trigger);
  bool BadCombination();
  void SetOutputs(TLogicState q, TLogicState notQ, TTiming timing);
  void LoadQ(TLogicState v);
  void SetQ();
  void ResetQ();
  void Toggle();
  void ForceUnknown(TRunningError warning);
  // Latches follow their inputs; edge-triggered models also skip an edge
  // that comes with a release of preset or clear.
  enum class TClocking { Level, Edge };
  bool AsynchronousCheck(TClocking clocking);
  void RSEvaluate();
  void Evaluate();

  TFlipFlopFunction Function;
  TFlipFlopTrigger Trigger;
  TLogicState State = TLogicState::Unknown;
  TKernelTime QRiseDelay = 10;
  TKernelTime QFallDelay = 10;
  TKernelTime NotQRiseExtra = 10;
  TKernelTime NotQFallExtra = 10;
  TKernelTime SetupTime = 0;
  TKernelTime HoldTime = 0;
  TLogicState ForbiddenState = TLogicState::Unknown;
  TModel Model;
};

}  // namespace zelk
