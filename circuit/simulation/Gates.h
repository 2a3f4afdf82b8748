#pragma once
// Logic gates with rise and fall delays and inertial cancelling, the
// multiplexer, and the wired node that resolves every driver of a net.

#include <array>
#include <cstdint>
#include <vector>

#include "BaseComp.h"

namespace zelk {

// Gate kinds.
constexpr uint8_t gkAND = 0, gkOR = 1, gkNAND = 2, gkNOR = 3, gkEXOR = 4, gkNOT = 5, gkBUFFER = 6;

// Delay types shared by the device models.
constexpr int32_t dtFall = 0, dtRise = 1, dtNotQRise = 2, dtNotQFall = 3, dtSetup = 4, dtHold = 5, dtOutput = 6,
                  dtTC = 7;

constexpr TKernelTime kDefaultDelay = 10;

// Pin 1 is the output, pins 2..inputs+1 the inputs.
class TAlogicGate final : public TAcomponentBase {
 public:
  // A delay of 0 becomes 10 ps.
  TAlogicGate(int32_t id, uint8_t kind, int32_t inputs, TKernelTime riseDelay, TKernelTime fallDelay);

  bool Reset() override;
  using TAcomponentBase::HandleMessage;
  bool HandleMessage(uint8_t kind, int32_t pin, AlogicState value) override {
    switch (kind) {
      case mkInputChanged:
        StoreInput(pin, value);
        return true;
      case mkChangeOutput:
        DeliverOutputChange(pin, value);
        return false;
      case mkEvaluate:
        Evaluate();
        return false;
      default:
        return TAcomponentBase::HandleMessage(kind, pin, value);
    }
  }
  std::string ClassName() const override { return "AlogicGate"; }
  uint8_t Category() const override { return kcGate; }
  std::string InstanceName() const override;
  bool SetDelay(int32_t delayType, TKernelTime delay) override;
  TKernelTime GetDelay(int32_t delayType) const override;

  uint8_t GetKind() const { return Kind; }
  AlogicState GetLastValue() const { return LastValue; }
  TKernelTime GetLastTime() const { return LastTime; }
  // The last inertial window: changes falling due in (CancelFrom, CancelTo]
  // that were scheduled before it was set are dropped.
  TKernelTime GetCancelFrom() const { return CancelFrom; }
  TKernelTime GetCancelTo() const { return CancelTo; }
  // The value the inputs give now.
  AlogicState Compute() const;

 protected:
  std::string TraceLabel(bool compact) const override;

 private:
  void Evaluate();

  AlogicState Result = lsUNKNOWN;
  int32_t OutputPin = 1;
  uint8_t Kind;
  TKernelTime RiseDelay;
  TKernelTime FallDelay;
  AlogicState LastValue = lsUNKNOWN;
  TKernelTime LastTime = NeverTime;
  TKernelTime CancelFrom = NeverTime;
  TKernelTime CancelTo = NeverTime;
};

// Pin of select role 2..7 and of data role 8 + d, shared with the demultiplexer.
constexpr std::array<int32_t, 6> kSelectPins = {4, 7, 12, 21, 38, 71};
// Role-to-pin table of a multiplexer or demultiplexer with Selects select inputs.
std::vector<int32_t> SelectorRoles(int32_t selects);

class TAmultiplexer : public TAcomponentBase {
 public:
  // More than 6 select inputs are clamped to 6 (ErrorCode 4); the pin count
  // stays the one of the requested number.
  TAmultiplexer(int32_t id, int32_t selects);

  bool Reset() override;
  using TAcomponentBase::HandleMessage;
  bool HandleMessage(uint8_t kind, int32_t pin, AlogicState value) override;
  std::string ClassName() const override { return "AMultiplexer"; }
  uint8_t Category() const override { return kcMultiplexer; }
  std::string InstanceName() const override;
  bool SetDelay(int32_t delayType, TKernelTime delay) override;
  TKernelTime GetDelay(int32_t delayType) const override;
  int32_t MapPin(int32_t role) const override;

  int32_t GetSelected() const { return Selected; }
  int32_t GetSelects() const { return Selects; }

 protected:
  std::string TraceLabel(bool compact) const override;

 private:
  void Evaluate();
  bool IsSelectPin(int32_t pin) const;

  int32_t Selected = 0;
  int32_t Selects;
  TKernelTime Delay = kDefaultDelay;
  std::vector<int32_t> Roles;
};

// Wired node: one pin per device pin of its net.  Pins with direction 0 are
// drivers, pins with direction 1 feed device inputs.
class TAnode final : public TAcomponentBase {
 public:
  TAnode(int32_t id, int32_t pinCount);

  bool Reset() override;
  using TAcomponentBase::HandleMessage;
  bool HandleMessage(uint8_t kind, int32_t pin, AlogicState value) override {
    switch (kind) {
      case mkInputChanged:
        StoreInput(pin, value);
        return true;
      case mkChangeOutput:
        SetOutputCounted(pin, value);
        return false;
      case mkEvaluate:
        Evaluate();
        return false;
      default:
        return TAcomponentBase::HandleMessage(kind, pin, value);
    }
  }
  std::string ClassName() const override { return "ANode"; }
  uint8_t Category() const override { return kcNode; }
  std::string InstanceName() const override;

  // 0 one LOW, 1 one HIGH, 2 no active driver, 3 one UNKNOWN (or a conflict).
  uint8_t GetState() const { return State; }
  // Next resolution state for a driver value (states 0..9).
  static uint8_t Resolve(uint8_t state, AlogicState driver);

 protected:
  std::string TraceLabel(bool compact) const override;

 private:
  void Evaluate();

  uint8_t State = 3;
};

}  // namespace zelk
