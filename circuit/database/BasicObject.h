#pragma once
// Object and pin identifiers of a circuit, and the small geometric helpers
// every model class of the circuit simulator shares.
//
// An identifier is a signed 64-bit value: bits 36..59 a serial number, bits
// 20..35 the catalogue code of the object's kind, bits 12..19 a net-member
// pin, bits 0..11 the pin field (FFFh = the object itself, else the pin index
// in bits 0..9 with 400h set on input pins).  0 means none; the hit test
// answers -1 and -2 for the free ends of wires and buses.

#include <cstdint>

namespace zelk {

struct TDigitComp;

// Identifier masks.
constexpr int64_t kObjectMarker = 0xFFF;
constexpr int64_t kPinIndexMask = 0x3FF;
constexpr int64_t kInputPinBit = 0x400;
constexpr int64_t kNetMemberPinMask = 0xFF000;
constexpr int64_t kKindCodeMask = 0xFFFF00000;
constexpr int64_t kSerialMask = 0x0FFFFFF000000000;
constexpr int64_t kSerialStep = int64_t{1} << 36;

// Hit-test answers for a point on the end of a wire or bus segment.
constexpr int64_t kWireEndHit = -1;
constexpr int64_t kBusEndHit = -2;

// Grid coordinate meaning "no coordinate" (pin slots without a pin).
constexpr int32_t kMaxInt = 2147483647;

struct TGridPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TGridPoint&, const TGridPoint&) = default;
};

struct TGridRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// Four signed 16-bit fields of wire and bus segments, taps and splits.
struct TBusFormat {
  int16_t Width = -1;
  int16_t LowestIndex = -1;
  int16_t LabelPosition = 0;
  int16_t LabelFlags = -1;
  friend bool operator==(const TBusFormat&, const TBusFormat&) = default;
};

// A colour as the Windows COLORREF: 00BBGGRRh; system colours have the top
// byte 80h and the system colour index in the low byte.
using TColor = uint32_t;

// The ends of a segment from A to B in the circuit's order, the lower or
// left end first, and its orientation: 4 horizontal, 5 vertical, 6 neither
// (the ends as given).
uint8_t SegmentDirection(TGridPoint a, TGridPoint b, TGridPoint& low, TGridPoint& high);
// Rect, given for orientation 0 around Origin, turned by Orientation quarter
// turns (0..3) and placed at Origin.
void RotateRect(const TGridRect& rect, TGridPoint origin, TGridRect& out, uint8_t orientation);

class TBasicObject {
 public:
  TBasicObject() = default;
  TBasicObject(const TBasicObject&) = delete;
  TBasicObject& operator=(const TBasicObject&) = delete;
  ~TBasicObject() = default;

  // A new object identifier of that kind (0..188); it becomes the last
  // identifier.  Throws std::overflow_error when the serial counter overflows.
  int64_t NewID(int kind);
  void SetIDCounter(int64_t id);
  void ResetIDCounter();
  int64_t LastID() const { return lastID_; }
  int64_t SerialCounter() const { return serialCounter_; }

  static int64_t ObjectIDOf(int64_t id);
  static bool IDHasKind(int kind, int64_t id);
  static bool GetKindOfID(int64_t id, int& kind);
  // FFFh for an object identifier, else the pin index without the input bit.
  static int32_t GetPinOfID(int64_t id);
  static int64_t MakeNetMemberID(int32_t pin, int64_t id);
  static int32_t GetNetMemberPin(int64_t id);
  static int32_t GetIDNumber(int64_t id);
  static bool IsOutputPinID(int64_t id);
  static bool IsInputPinID(int64_t id);
  // Identifiers of circuit files of versions 3..8 (64-bit) and 0..2 (32-bit,
  // passed sign-extended).
  static int64_t ConvertOldID(int64_t old);
  static int64_t ConvertOld32BitID(int64_t old);

  static bool PointInRect(int32_t x, int32_t y, const TGridRect& rect);
  // Swaps the two points unless the second is at or beyond the first in both
  // coordinates.
  static void NormalizeRect(TGridPoint& a, TGridPoint& b);
  static bool SameRect(const TGridRect& a, const TGridRect& b);
  static bool RectsOverlap(const TGridRect& query, const TGridRect& object);
  static TGridPoint DirectionStep(uint8_t orientation);
  static TBusFormat MergeBusFormat(const TDigitComp& first, const TDigitComp& second);
  static void OrderSegmentsByLength(TDigitComp* a, TDigitComp* b, TDigitComp*& shorter, TDigitComp*& longer);
  // The colour seen where B is painted in XOR mode over A.
  static TColor XorColor(TColor a, TColor b);

 private:
  int64_t lastID_ = 0;
  int64_t serialCounter_ = 0;
};

}  // namespace zelk
