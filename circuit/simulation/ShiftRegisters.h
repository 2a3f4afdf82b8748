#pragma once
// Shift registers: serial or parallel in, serial or parallel out, universal,
// with asynchronous active-low clear.  The cells live in a ring buffer so a
// shift moves an offset instead of the values.

#include <cstdint>
#include <vector>

#include "circuit/simulation/BaseComp.h"

namespace zelk {

using TCArray = std::vector<TLogicState>;

class TCircularArray {
 public:
  TCircularArray(int32_t size, TLogicState fill);

  // Writes V at cell 0's place and advances: cell j takes old cell j+1 and
  // cell n-1 takes V.  Answers the new cell 0.
  TLogicState ShiftIn(TLogicState v);
  // Steps back and writes V there: cell j+1 takes old cell j, cell 0 takes V.
  TLogicState ShiftInFront(TLogicState v);
  TLogicState First() const { return Get(0); }
  TLogicState Get(int32_t j) const { return Cells[Index(j)]; }
  void Put(int32_t j, TLogicState v) { Cells[Index(j)] = v; }
  void Fill(TLogicState v);
  int32_t GetSize() const { return Size; }

 private:
  size_t Index(int32_t j) const;

  TCArray Cells;
  int32_t Size;
  int32_t Head = 0;
};

// Register types.
enum class TRegisterType : uint8_t {
  SISO = 1,
  SIPO = 2,
  PIPO = 3,
  PISOSync = 4,
  PISOAsync = 5,
  UnivSync = 6,
  UnivAsync = 7,
  SH = 8
};
// Roles.
constexpr int32_t srClock = 1, srClear = 2, srSerialIn = 3, srSerialOut = 4, srLoad = 5, srData0 = 6, srQ0 = 38,
                  srShiftToFirst = 70, srShiftToLast = 71, srS0 = 72, srS1 = 73;

class TAShiftReg : public TDevice {
 public:
  // Every type but SISO is clamped to 32 cells (ShiftWidth).
  TAShiftReg(int32_t id, TRegisterType registerType, int32_t width);

  bool Reset() override;
  std::string ClassName() const override { return "AshiftReg"; }
  TKernelCategory Category() const override { return TKernelCategory::ShiftReg; }
  std::string InstanceName() const override;
  void DumpTrace(TTraceStyle style, std::ostream& out) const override;
  bool SetDelay(TDelayType delayType, TKernelTime delay) override;
  TKernelTime GetDelay(TDelayType delayType) const override;
  // An open clock never rises; an open clear, and an open load, are passed
  // over as if inactive; serial, parallel and mode inputs read undetermined.
  TLogicState OpenInputLevel(int32_t pin) const override;

  const TCircularArray& GetCells() const { return Cells; }
  TRegisterType GetRegisterType() const { return RegisterType; }

 protected:
  bool WakesOn(int32_t pin, TLogicState value) override;

 private:
  bool KnownType() const { return RegisterType >= TRegisterType::SISO && RegisterType <= TRegisterType::SH; }
  bool HasSerialOut() const {
    return RegisterType == TRegisterType::SISO || RegisterType == TRegisterType::PISOSync ||
           RegisterType == TRegisterType::PISOAsync;
  }
  TLogicState Role(int32_t role) const { return ValueOf(MapPin(role)); }
  void LoadParallel();
  void UpdateSerialOutput();
  void UpdateParallelOutputs();
  void Evaluate() override;

  bool ClockEdge = false;
  TRegisterType RegisterType;
  TKernelTime Delay = 10;
  TCircularArray Cells;
};

}  // namespace zelk
