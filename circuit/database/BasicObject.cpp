/*
 * Composes and takes apart the 64-bit identifiers of circuit objects and pins, and does the grid
 * geometry and colour arithmetic around them. The only state is the counter pair of an instance:
 * NewID advances serialCounter_ and builds lastID_ from it, while SetIDCounter resumes after a
 * given identifier and ResetIDCounter starts again from nothing. The other functions touch no
 * member. Some build on each other: RectsOverlap asks PointInRect, which first orders the corners
 * with NormalizeRect.
 */
#include "circuit/database/BasicObject.h"

#include <stdexcept>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ComponentCatalogue.h"

namespace zelk {

// The counter steps in units of bit 36, so the first identifier after a reset has serial 1. The
// overflow check comes before both stores, so a throw leaves the counter and the last identifier
// as they were. A kind out of range gets code 0.
int64_t TBasicObject::NewID(int kind) {
  int64_t next = 0;
  if (__builtin_add_overflow(serialCounter_, kSerialStep, &next)) throw std::overflow_error("Integer overflow");
  serialCounter_ = next;
  const int64_t code = (kind >= 0 && kind < kKindCount) ? static_cast<int64_t>(ComponentCodes[kind]) : 0;
  lastID_ = (serialCounter_ & kSerialMask) | code | kObjectMarker;
  return lastID_;
}

// Keeps the serial bits alone, so after an identifier with serial 7 the next NewID gives serial 8.
void TBasicObject::SetIDCounter(int64_t id) {
  serialCounter_ = id & kSerialMask;
  lastID_ = id;
}

void TBasicObject::ResetIDCounter() {
  lastID_ = 0;
  serialCounter_ = 0;
}

// Maps a pin or net-member identifier to that of its owning object; 0 stays 0 instead of turning
// into a bare marker.
int64_t TBasicObject::ObjectIDOf(int64_t id) {
  if (id == 0) return 0;
  return (id & ~(kNetMemberPinMask | kObjectMarker)) | kObjectMarker;
}

bool TBasicObject::IDHasKind(int kind, int64_t id) {
  if (kind < 0 || kind >= kKindCount) return false;
  return (id & kKindCodeMask) == static_cast<int64_t>(ComponentCodes[kind]);
}

bool TBasicObject::GetKindOfID(int64_t id, int& kind) {
  const int k = KindOfIdentifier(static_cast<uint64_t>(id));
  if (k < 0) return false;
  kind = k;
  return true;
}

int32_t TBasicObject::GetPinOfID(int64_t id) {
  // Must come before the mask, which would reduce the marker FFFh to 3FFh, a valid pin index.
  if ((id & kObjectMarker) == kObjectMarker) return static_cast<int32_t>(kObjectMarker);
  return static_cast<int32_t>(id & kPinIndexMask);
}

int64_t TBasicObject::MakeNetMemberID(int32_t pin, int64_t id) {
  // Any earlier member pin is cleared first, and the new one is cut to 8 bits: 258 is stored as 2.
  return (id & ~kNetMemberPinMask) | ((static_cast<int64_t>(pin) & 0xFF) << 12);
}

int32_t TBasicObject::GetNetMemberPin(int64_t id) { return static_cast<int32_t>((id & kNetMemberPinMask) >> 12); }

int32_t TBasicObject::GetIDNumber(int64_t id) { return static_cast<int32_t>((id & kSerialMask) >> 36); }

// An object identifier fails this test, because its FFFh contains the input bit.
bool TBasicObject::IsOutputPinID(int64_t id) { return id != 0 && (id & kInputPinBit) == 0; }

bool TBasicObject::IsInputPinID(int64_t id) { return id != 0 && (id & kInputPinBit) != 0; }

int64_t TBasicObject::ConvertOldID(int64_t old) {
  if (old == 0) return 0;
  // Serial and kind code move up 9 bits, from 27..50 and 11..26 to 36..59 and 20..35, which leaves
  // the net-member field zero.
  int64_t id = ((old & 0x0007FFFFF8000000) << 9) | ((old & 0x7FFF800) << 9) | (old & 0x400) | (old & 0x3FF);
  if ((old & 0x7FF) == 0x7FF) id |= kObjectMarker;
  return id;
}

int64_t TBasicObject::ConvertOld32BitID(int64_t old) {
  if (old == 0) return 0;
  // The masks also drop the sign extension. For example 4183h has serial 1, code 1, the input bit
  // 80h and pin 3, and becomes 1000100403h.
  int64_t id = ((old & 0x7FFFC000) << 22) | ((old & 0x3F00) << 12) | ((old & 0x80) << 3) | (old & 0x7F);
  if ((old & 0xFF) == 0xFF) id |= kObjectMarker;
  return id;
}

void TBasicObject::NormalizeRect(TGridPoint& a, TGridPoint& b) {
  if (b.X >= a.X && b.Y >= a.Y) return;
  std::swap(a, b);
}

bool TBasicObject::PointInRect(int32_t x, int32_t y, const TGridRect& rect) {
  TGridPoint a{rect.Left, rect.Top};
  TGridPoint b{rect.Right, rect.Bottom};
  NormalizeRect(a, b);
  return x >= a.X && x <= b.X && y >= a.Y && y <= b.Y;
}

bool TBasicObject::SameRect(const TGridRect& a, const TGridRect& b) { return a == b; }

// Borders count as inside, so rectangles that merely touch overlap.
bool TBasicObject::RectsOverlap(const TGridRect& q, const TGridRect& o) {
  const int32_t ql = q.Left, qt = q.Top, qr = q.Right, qb = q.Bottom;
  if (PointInRect(ql, qt, o) || PointInRect(qr, qt, o) || PointInRect(ql, qb, o) || PointInRect(qr, qb, o)) return true;
  if (PointInRect(o.Left, o.Top, q) || PointInRect(o.Right, o.Top, q) || PointInRect(o.Left, o.Bottom, q) ||
      PointInRect(o.Right, o.Bottom, q))
    return true;
  // The query may still cross the object completely: test the four bands
  // around the object.
  const TGridRect above{o.Left, 0, o.Right, o.Top};
  const TGridRect below{o.Left, o.Bottom, o.Right, kMaxInt};
  const TGridRect right{o.Right, o.Top, kMaxInt, o.Bottom};
  const TGridRect left{0, o.Top, o.Left, o.Bottom};
  const bool upperInAbove = PointInRect(ql, qt, above) || PointInRect(qr, qt, above);
  const bool lowerInBelow = PointInRect(ql, qb, below) || PointInRect(qr, qb, below);
  const bool rightInRight = PointInRect(qr, qt, right) || PointInRect(qr, qb, right);
  const bool leftInLeft = PointInRect(ql, qt, left) || PointInRect(ql, qb, left);
  // True when the query spans the object from above to below or from left to right. With an object
  // 10,10..20,20, a query 12,0..18,30 has no corner inside it, nor the reverse, but is caught
  // here.
  return !((!upperInAbove || !lowerInBelow) && (!rightInRight || !leftInLeft));
}

TGridPoint TBasicObject::DirectionStep(uint8_t orientation) {
  switch (orientation) {
    case 0:
      return {1, 0};
    case 1:
      return {0, 1};
    case 2:
      return {-1, 0};
    case 3:
      return {0, -1};
    default:
      return {0, 0};
  }
}

TBusFormat TBasicObject::MergeBusFormat(const TDigitComp& first, const TDigitComp& second) {
  TBusFormat f;
  f.Width = first.BusFormat.Width;
  f.LowestIndex = first.BusFormat.LowestIndex;
  f.LabelPosition = 0;
  // A flag survives only if both segments have it; the default -1 has every bit set and so leaves
  // the other's flags unchanged.
  f.LabelFlags = static_cast<int16_t>(first.BusFormat.LabelFlags & second.BusFormat.LabelFlags);
  return f;
}

void TBasicObject::OrderSegmentsByLength(TDigitComp* a, TDigitComp* b, TDigitComp*& shorter, TDigitComp*& longer) {
  // The axis comes from the first segment alone, so both must run the same way. Widening to 64
  // bits keeps the difference from overflowing.
  auto length = [vertical = a->Orientation == 5](const TDigitComp* s) {
    return vertical ? static_cast<int64_t>(s->P2.Y) - s->P1.Y : static_cast<int64_t>(s->P2.X) - s->P1.X;
  };
  const int64_t la = length(a) < 0 ? -length(a) : length(a);
  const int64_t lb = length(b) < 0 ? -length(b) : length(b);
  if (lb < la) {
    shorter = b;
    longer = a;
  } else {
    // Equal lengths end here, with the first segment as the shorter.
    shorter = a;
    longer = b;
  }
}

namespace {

// Default values of the Windows system colours (index = low byte).
constexpr TColor kSystemColors[] = {0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                                    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
                                    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                                    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0};

TColor ResolveColor(TColor c) {
  if ((c & 0xFF000000u) == 0x80000000u) {
    const unsigned index = c & 0xFFu;
    return index < std::size(kSystemColors) ? kSystemColors[index] : 0;
  }
  return c & 0x00FFFFFFu;
}

}  // namespace

// System colours are resolved first, since XOR on their index would not give a colour: 80000005h
// with 0000FFh gives FFFF00h.
TColor TBasicObject::XorColor(TColor a, TColor b) { return ResolveColor(a) ^ ResolveColor(b); }

uint8_t SegmentDirection(TGridPoint a, TGridPoint b, TGridPoint& low, TGridPoint& high) {
  // Tested first, so a segment of zero length counts as horizontal.
  if (a.Y == b.Y) {
    low = a.X <= b.X ? a : b;
    high = a.X <= b.X ? b : a;
    return 4;
  }
  if (a.X == b.X) {
    low = a.Y <= b.Y ? a : b;
    high = a.Y <= b.Y ? b : a;
    return 5;
  }
  low = a;
  high = b;
  return 6;
}

void RotateRect(const TGridRect& r, TGridPoint o, TGridRect& out, uint8_t orientation) {
  switch (orientation) {
    case 0:
      out = {o.X + r.Left, o.Y + r.Top, o.X + r.Right, o.Y + r.Bottom};
      break;
    case 1:
      // The edges change roles so that Left and Top stay the smaller ones: 0,0..4,2 at origin
      // 10,10 becomes 10,6..12,10.
      out = {o.X + r.Top, o.Y - r.Right, o.X + r.Bottom, o.Y - r.Left};
      break;
    case 2:
      out = {o.X - r.Right, o.Y - r.Bottom, o.X - r.Left, o.Y - r.Top};
      break;
    default:
      out = {o.X - r.Bottom, o.Y + r.Left, o.X - r.Top, o.Y + r.Right};
      break;
  }
}

}  // namespace zelk
