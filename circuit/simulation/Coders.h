#pragma once
// Code translators: the 10-line-to-BCD priority encoder, the decoders and the
// demultiplexer.

#include <cstdint>

#include "circuit/simulation/BaseComp.h"
#include "circuit/simulation/Gates.h"

namespace zelk {

// Encoder types: the 147 is the only one with pins; any other number of the
// kind table makes an encoder without pins.
enum class TEncoderType : uint8_t { Chip147 = 0 };

// Active-low priority encoder.
class TEncoder : public TDevice {
 public:
  // Delays of 0 become 10 ps.
  TEncoder(int32_t id, TEncoderType encoderType, TKernelTime fallDelay = 0, TKernelTime riseDelay = 0);

  std::string ClassName() const override { return "Aencoder"; }
  TKernelCategory Category() const override { return TKernelCategory::Encoder; }
  std::string InstanceName() const override { return EncoderType == TEncoderType::Chip147 ? "Enc147" : "Enc_??"; }
  // Inputs (roles 10..19, input 0 without a pin) and outputs of type 0.
  int32_t GetInputCount() const { return InputCount; }
  int32_t GetOutputCount() const { return OutputCount; }
  bool SetDelay(TDelayType delayType, TKernelTime delay) override;
  TKernelTime GetDelay(TDelayType delayType) const override;

 protected:
  std::string TraceLabel(TTraceStyle style) const override {
    return style == TTraceStyle::Compact ? "Enc" : " ---> Buffer ";
  }

 private:
  void Evaluate() override;

  TEncoderType EncoderType;
  int32_t InputCount = 10;
  int32_t OutputCount = 4;
  TEdgeDelays Delays;
};

// Decoder types.
enum class TDecoderType : uint8_t { Chip138 = 0, Lines2to4 = 1, Lines3to8 = 2, Lines4to10 = 3, Lines4to16 = 4 };
// Roles: select k at role k (1..), enables of the '138 at 9..11, the enable of
// the others at 12, output i at 13 + i.
constexpr int32_t drG1 = 9, drG2A = 10, drG2B = 11, drEnable = 12, drY0 = 13;

class TADecoder : public TDevice {
 public:
  TADecoder(int32_t id, TDecoderType decoderType, TKernelTime fallDelay = 0, TKernelTime riseDelay = 0);

  bool Reset() override;
  std::string ClassName() const override { return "Adecoder"; }
  TKernelCategory Category() const override { return TKernelCategory::Decoder; }
  std::string InstanceName() const override;
  bool SetDelay(TDelayType delayType, TKernelTime delay) override;
  TKernelTime GetDelay(TDelayType delayType) const override;

  int32_t GetOutputCount() const { return OutputCount; }
  // The value last scheduled for output I.
  TLogicState Scheduled(int32_t i) const { return ScheduledOf(MapPin(drY0 + i)); }

 protected:
  std::string TraceLabel(TTraceStyle style) const override {
    return style == TTraceStyle::Compact ? "Dmux" : " ---> Buffer ";
  }

 private:
  void SetAll(TLogicState v);
  void Evaluate() override;

  TDecoderType DecoderType;
  int32_t SelectCount = 0;
  int32_t OutputCount = 0;
  TEdgeDelays Delays;
};

class TDemultiplexer : public TSelector {
 public:
  // More than 6 select inputs are clamped to 6 (DemuxSelects).
  TDemultiplexer(int32_t id, int32_t selects);

  bool Reset() override;
  std::string ClassName() const override { return "Ademultiplexer"; }
  TKernelCategory Category() const override { return TKernelCategory::Demultiplexer; }
  std::string InstanceName() const override { return "Demux_" + std::to_string(Selects) + "_Controls"; }

  int32_t GetSelected() const { return Selected; }

 protected:
  std::string TraceLabel(TTraceStyle style) const override {
    return style == TTraceStyle::Compact ? "Dmux" : " ---> Buffer ";
  }
  bool WakesOn(int32_t pin, TLogicState value) override;

 private:
  void Evaluate() override;

  int32_t Selected = 255;
  static constexpr TLogicState OffValue = TLogicState::Low;  // what a deselected output shows
};

}  // namespace zelk
