#pragma once
// Every bistable of the catalogue: D latch, D flip-flops on either edge, D with
// enable, JK on either edge and the SR latch with or without gate, with
// asynchronous active-low preset and clear and complementary outputs.

#include <cstdint>

#include "circuit/simulation/BaseComp.h"

namespace zelk {

// Functions.
constexpr uint8_t ffD = 0, ffT = 1, ffRS = 2, ffJK = 3, ffE = 4;
// Triggers.
constexpr uint8_t ftLatch = 0, ftAsynch = 1, ftRising = 2, ftFalling = 3, ftMasterSlave = 4, ftDataLockout = 5;
// Pins.
constexpr int32_t fpPreset = 1, fpClear = 2, fpClock = 3, fpQ = 4, fpNotQ = 5, fpData = 6, fpSecond = 7;

class TFlipFlop : public TKernelComponent {
 public:
  TFlipFlop(int32_t id, uint8_t function, uint8_t trigger);

  bool Reset() override;
  using TKernelComponent::HandleMessage;
  bool HandleMessage(TMessageKind kind, int32_t pin, TLogicState value) override;
  std::string ClassName() const override { return "AFlipFlop"; }
  uint8_t Category() const override { return kcFlipFlop; }
  std::string InstanceName() const override;
  // Types 0..4 take any delay above 0; the hold time (5) only below both Q delays.
  bool SetDelay(TDelayType delayType, TKernelTime delay) override;
  TKernelTime GetDelay(TDelayType delayType) const override;
  // Preset, clear and clock read HIGH (inactive) when unlinked; D passes its
  // HIZ on to Q; J, K, S, R and the enable count as not HIGH.
  TLogicState OpenInputLevel(int32_t pin) const override;

  TLogicState GetState() const { return State; }
  uint8_t GetFunction() const { return Function; }
  uint8_t GetTrigger() const { return Trigger; }

 protected:
  std::string TraceLabel(bool compact) const override;

 private:
  enum TModel { fmNone, fmDLatch, fmDRising, fmDFalling, fmERising, fmEFalling, fmJK, fmRSAsync, fmRSLatch };
  enum TTiming { tmRising, tmFalling, tmMinimum };
  static TModel ModelOf(uint8_t function, uint8_t trigger);
  bool BadCombination();
  void SetOutputs(TLogicState q, TLogicState notQ, TTiming timing);
  void LoadQ(TLogicState v);
  void SetQ();
  void ResetQ();
  void Toggle();
  void ForceUnknown(TRunningError warning);
  bool AsynchronousCheck(bool edgeModel);
  void RSEvaluate();
  void Evaluate();

  uint8_t Function;
  uint8_t Trigger;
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
