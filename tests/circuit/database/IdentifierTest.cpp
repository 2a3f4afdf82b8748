// Object and pin identifiers, their conversion from old circuit files and the
// geometric helpers every model class shares.

#include <gtest/gtest.h>

#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// Packs an identifier the way the tests expect it: the serial from bit 36 up, the kind code from
// bit 20, the pin field in the low bits. Id(1, 0x112, 0xFFF) is 0x1011200FFF. The fields are
// joined without masking, so a value too wide for its field would spill into the next one.
constexpr int64_t Id(int64_t serial, int64_t code, int64_t pinField) {
  return (serial << 36) | (code << 20) | pinField;
}

TEST(Identifiers, NewIDStartsAtSerialOneAndContinuesAfterSetIDCounter) {
  TBasicObject b;
  const int64_t first = b.NewID(kindAnd2);
  EXPECT_EQ(first, Id(1, 0x112, 0xFFF));
  EXPECT_EQ(b.LastID(), first);
  EXPECT_EQ(b.NewID(kindWire), Id(2, 0x038, 0xFFF));

  // The counter is set from a whole identifier, but just its serial counts: code 0x101 is dropped
  // and the next NewID continues with 58.
  b.SetIDCounter(Id(57, 0x101, 0xFFF));
  EXPECT_EQ(TBasicObject::GetIDNumber(b.NewID(kindNot)), 58);

  // After a reset LastID is 0 while the next serial is 1, so an identifier of 0 stays free to mean
  // no object.
  b.ResetIDCounter();
  EXPECT_EQ(b.LastID(), 0);
  EXPECT_EQ(TBasicObject::GetIDNumber(b.NewID(kindBus)), 1);
}

TEST(Identifiers, FieldAccessors) {
  const int64_t object = Id(9, 0x112, 0xFFF);
  const int64_t inputPin5 = Id(9, 0x112, 0x400 | 5);
  EXPECT_EQ(TBasicObject::ObjectIDOf(0), 0);
  EXPECT_EQ(TBasicObject::ObjectIDOf(inputPin5), object);
  // A net member identifier carries an extra pin number, which ObjectIDOf must strip together with
  // the pin field to get back to the bare object.
  EXPECT_EQ(TBasicObject::ObjectIDOf(TBasicObject::MakeNetMemberID(7, inputPin5)), object);
  // The marker FFFh comes back whole, while a real input pin loses its input bit: 405h gives 5.
  EXPECT_EQ(TBasicObject::GetPinOfID(object), 0xFFF);
  EXPECT_EQ(TBasicObject::GetPinOfID(inputPin5), 5);
  // The net member pin keeps eight bits, so 0x1AB is read back as 0xAB.
  EXPECT_EQ(TBasicObject::GetNetMemberPin(TBasicObject::MakeNetMemberID(0x1AB, object)), 0xAB);
  EXPECT_TRUE(TBasicObject::IsInputPinID(object));  // FFFh holds the input bit
  EXPECT_FALSE(TBasicObject::IsOutputPinID(object));
  EXPECT_FALSE(TBasicObject::IsInputPinID(0));
  EXPECT_FALSE(TBasicObject::IsOutputPinID(0));
  EXPECT_TRUE(TBasicObject::IsOutputPinID(Id(9, 0x112, 0)));
  EXPECT_TRUE(TBasicObject::IDHasKind(kindAnd2, object));
  EXPECT_FALSE(TBasicObject::IDHasKind(kindNot, object));
  int kind = -1;
  EXPECT_TRUE(TBasicObject::GetKindOfID(inputPin5, kind));
  EXPECT_EQ(kind, kindAnd2);
  // The code FFEh belongs to no kind, which the return value must report.
  EXPECT_FALSE(TBasicObject::GetKindOfID(Id(9, 0xFFE, 0xFFF), kind));
  EXPECT_EQ(TBasicObject::GetIDNumber(object), 9);
}

// The old layout holds the serial from bit 27, the kind code from bit 11 and an 11-bit pin field.
// The input bit 400h keeps its place, but the marker 7FFh has to be widened: copied as it is, it
// would no longer equal FFFh and the object would read as a pin.
TEST(Identifiers, ConvertOld64BitLayout) {
  struct TCaseType {
    int64_t old;
    int64_t expected;
  } cases[] = {
      {0, 0},
      // object of kind code 038h, serial 5: marker 7FFh becomes FFFh
      {(int64_t{5} << 27) | (0x038 << 11) | 0x7FF, Id(5, 0x038, 0xFFF)},
      // input pin 3 of an AND, serial 123456
      {(int64_t{123456} << 27) | (0x112 << 11) | 0x400 | 3, Id(123456, 0x112, 0x400 | 3)},
      // output pin 0
      {(int64_t{2} << 27) | (0x112 << 11), Id(2, 0x112, 0)},
      // highest serial of the old layout
      {(int64_t{0xFFFFFF} << 27) | (0x0F0 << 11) | 0x7FF, Id(0xFFFFFF, 0x0F0, 0xFFF)},
  };
  for (const TCaseType& c : cases) EXPECT_EQ(TBasicObject::ConvertOldID(c.old), c.expected) << std::hex << c.old;
}

// Here the serial starts at bit 14, the kind code at bit 8, and the pin is one byte whose input
// bit is 80h. That bit moves to 400h, so 83h becomes 403h, FFh becomes the marker FFFh, and 7Fh
// stays a pin without the input bit.
TEST(Identifiers, ConvertOld32BitLayout) {
  struct TCaseType {
    int64_t old;
    int64_t expected;
  } cases[] = {
      {0, 0},
      {(7 << 14) | (0x02 << 8) | 0xFF, Id(7, 0x02, 0xFFF)},
      {(7 << 14) | (0x02 << 8) | 0x80 | 3, Id(7, 0x02, 0x400 | 3)},
      {(0x1FFFF << 14) | (0x3F << 8) | 0x7F, Id(0x1FFFF, 0x3F, 0x7F)},
  };
  for (const TCaseType& c : cases) EXPECT_EQ(TBasicObject::ConvertOld32BitID(c.old), c.expected) << std::hex << c.old;
}

TEST(Identifiers, PinIdentifiersCarryTheInputBitOnlyOnComponentInputs) {
  TCircuitDatabase db;
  TDigitComp* gate = AddComponent(db, kindAnd2, {10, 20});
  TDigitComp* wire = AddSegment(db, kindWire, {0, 0}, {10, 0});
  TDigitComp* node = AddNode(db, kindWireNode, {0, 0});
  // An object's own identifier has the marker in its pin field; it must be cleared before a pin
  // number can be joined in.
  const int64_t base = gate->ID & ~kObjectMarker;
  struct TCaseType {
    const TDigitComp* object;
    int pin;
    int64_t expected;
  } cases[] = {
      {gate, 0, base | 0},          // output
      {gate, 1, base | 0x400 | 1},  // placeholder slot: not an output
      {gate, 2, base | 0x400 | 2},  // input
      {gate, 3, base | 0x400 | 3},  // input
      {gate, 50, base | 50},        // beyond the table
      {wire, 1, (wire->ID & ~kObjectMarker) | 1},
      {wire, 2, (wire->ID & ~kObjectMarker) | 2},
      {node, 4, (node->ID & ~kObjectMarker) | 4},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << int(c.object->Kind) << " pin " << c.pin);
    EXPECT_EQ(db.MakePinID(*c.object, c.pin), c.expected) << "pin " << c.pin;
    // The same identifier must come out when just the kind and ID are known, without the object
    // record.
    EXPECT_EQ(db.PinTables().MakePinIDOfKind(c.object->Kind, c.pin, c.object->ID), c.expected) << "pin " << c.pin;
  }
  EXPECT_TRUE(db.PinTables().IsOutputPin(-1, kindAnd2));
  EXPECT_FALSE(db.PinTables().IsOutputPin(2, kindAnd2));
  EXPECT_TRUE(db.PinTables().IsOutputPin(2, kindBus));
  EXPECT_EQ(db.PinTables().GetKindNameOfID(0), "Unknown Comp");
  EXPECT_EQ(db.PinTables().GetKindNameOfID(gate->ID), "AND (2 Inputs)");
  EXPECT_EQ(db.PinTables().GetKindNameOfID(Id(3, 0xEEE, 0xFFF)), "Unknown Comp");
}

TEST(Geometry, PointsOnTheBorderAreInside) {
  const TGridRect r{2, 3, 8, 9};
  EXPECT_TRUE(TBasicObject::PointInRect(2, 3, r));
  EXPECT_TRUE(TBasicObject::PointInRect(8, 9, r));
  EXPECT_FALSE(TBasicObject::PointInRect(9, 9, r));
  EXPECT_TRUE(TBasicObject::PointInRect(5, 5, {8, 9, 2, 3}));  // normalised copy
}

// The two crossing cases have no corner of either rectangle inside the other, so a test of corners
// alone would miss them. The last two queries start at 21, one step past the edge at 20.
TEST(Geometry, RectsOverlapTable) {
  const TGridRect object{10, 10, 20, 20};
  struct TCaseType {
    TGridRect query;
    bool expected;
  } cases[] = {
      {{0, 0, 5, 5}, false},    {{20, 12, 30, 14}, true},  // touches the right edge
      {{0, 0, 10, 10}, true},                              // touches a corner
      {{12, 12, 14, 14}, true},                            // inside
      {{0, 0, 30, 30}, true},                              // encloses
      {{12, 0, 14, 30}, true},                             // crosses vertically, no corner inside
      {{0, 12, 30, 14}, true},                             // crosses horizontally
      {{21, 0, 30, 30}, false}, {{12, 21, 14, 30}, false},
  };
  for (const TCaseType& c : cases)
    EXPECT_EQ(TBasicObject::RectsOverlap(c.query, object), c.expected)
        << c.query.Left << "," << c.query.Top << "," << c.query.Right << "," << c.query.Bottom;
}

TEST(Geometry, SmallHelpers) {
  EXPECT_EQ(TBasicObject::DirectionStep(0), (TGridPoint{1, 0}));
  EXPECT_EQ(TBasicObject::DirectionStep(1), (TGridPoint{0, 1}));
  EXPECT_EQ(TBasicObject::DirectionStep(2), (TGridPoint{-1, 0}));
  EXPECT_EQ(TBasicObject::DirectionStep(3), (TGridPoint{0, -1}));
  // Values 4 to 6 are also what SegmentDirection returns; passed on to DirectionStep they give no
  // movement.
  for (uint8_t o = 4; o <= 7; ++o) EXPECT_EQ(TBasicObject::DirectionStep(o), (TGridPoint{0, 0}));

  // The points change places whole: X comes out ascending, but the first point now has Y 9 and the
  // second Y 5, so a caller cannot count on ordered Y values.
  TGridPoint a{5, 5}, b{1, 9};
  TBasicObject::NormalizeRect(a, b);
  EXPECT_EQ(a, (TGridPoint{1, 9}));
  EXPECT_EQ(b, (TGridPoint{5, 5}));

  EXPECT_EQ(TBasicObject::XorColor(0x00FFFFFF, 0x000000FF), 0x00FFFF00u);
  // A system colour has to be resolved before the XOR. White with white gives 0, whereas the raw
  // value would give 0x80FFFFFA.
  EXPECT_EQ(TBasicObject::XorColor(0x80000005, 0x00FFFFFF), 0u);  // the window colour is white
}

TEST(Geometry, SegmentsOrderedByLengthKeepTheGivenOrderOnTies) {
  TCircuitDatabase db;
  TDigitComp* a = AddSegment(db, kindBus, {0, 0}, {10, 0});
  TDigitComp* b = AddSegment(db, kindBus, {20, 0}, {30, 0});
  TDigitComp* c = AddSegment(db, kindBus, {40, 0}, {44, 0});
  TDigitComp *shorter = nullptr, *longer = nullptr;
  TBasicObject::OrderSegmentsByLength(a, b, shorter, longer);
  EXPECT_EQ(shorter, a);
  EXPECT_EQ(longer, b);
  TBasicObject::OrderSegmentsByLength(b, a, shorter, longer);
  EXPECT_EQ(shorter, b);
  TBasicObject::OrderSegmentsByLength(a, c, shorter, longer);
  EXPECT_EQ(shorter, c);
  EXPECT_EQ(longer, a);

  // The merged format has width 8 and lowest index 4, both from the longer segment a. The label
  // position is reset to 0, and the flags keep the bits both share: 0F0Fh and 00FFh leave 000Fh.
  a->BusFormat = {8, 4, 100, 0x0F0F};
  c->BusFormat = {16, 0, -5, 0x00FF};
  EXPECT_EQ(TBasicObject::MergeBusFormat(*a, *c), (TBusFormat{8, 4, 0, 0x000F}));
}

TEST(Geometry, SegmentDirectionOrdersTheEndsOfStraightSegments) {
  struct TCase {
    TGridPoint a, b;
    uint8_t direction;
    TGridPoint low, high;
  };
  const TCase cases[] = {
      {{1, 3}, {5, 3}, 4, {1, 3}, {5, 3}},     {{5, 3}, {1, 3}, 4, {1, 3}, {5, 3}}, {{2, 1}, {2, 9}, 5, {2, 1}, {2, 9}},
      {{2, 9}, {2, 1}, 5, {2, 1}, {2, 9}},     {{7, 7}, {7, 7}, 4, {7, 7}, {7, 7}},  // one point counts as horizontal
      {{3, 4}, {0, 0}, 6, {3, 4}, {0, 0}},                                           // slanted: the ends as given
      {{-4, 0}, {0, -4}, 6, {-4, 0}, {0, -4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.X << "," << c.a.Y << " - " << c.b.X << "," << c.b.Y);
    // Both ends start at a point no case uses, so a branch that left them unwritten, such as the
    // slanted one, would show up.
    TGridPoint low{99, 99}, high{99, 99};
    EXPECT_EQ(SegmentDirection(c.a, c.b, low, high), c.direction);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
}

TEST(Geometry, RotateRectTurnsByQuarterTurnsAroundTheOrigin) {
  const TGridRect outline{-2, -7, 10, -1};
  const TGridPoint origin{100, 50};
  // One turn takes (x, y) to (y, -x), then the origin is added. For orientation 1, Y from -7 to -1
  // becomes X 93 to 99, and X from -2 to 10 becomes Y 40 to 52, with the edges put back in
  // ascending order.
  const TGridRect expected[] = {
      {98, 43, 110, 49},
      {93, 40, 99, 52},
      {90, 51, 102, 57},
      {101, 48, 107, 60},
  };
  TGridRect turned{};
  for (uint8_t orientation = 0; orientation < 4; ++orientation) {
    RotateRect(outline, origin, turned, orientation);
    EXPECT_EQ(turned, expected[orientation]) << int(orientation);
    // As many single quarter turns about (0, 0) give the same rectangle.
    TGridRect stepped = outline;
    // The source is a temporary copy because stepped also receives the result. Orientation 0 skips
    // the loop.
    for (int i = 0; i < orientation; ++i) RotateRect(TGridRect(stepped), {0, 0}, stepped, 1);
    // Orientation 0 does no turning, so this call just moves the stepped rectangle to the origin.
    RotateRect(stepped, origin, turned, 0);
    EXPECT_EQ(turned, expected[orientation]) << int(orientation);
  }
}

TEST(Geometry, PointInBusLabelOnlyOnTheShownLabelOfABus) {
  TDigitComp bus;
  bus.Kind = kindBus;
  bus.LabelRect = {10, 20, 30, 26};
  EXPECT_TRUE(PointInBusLabel(10, 20, bus));
  EXPECT_TRUE(PointInBusLabel(30, 26, bus));
  EXPECT_FALSE(PointInBusLabel(31, 26, bus));
  EXPECT_FALSE(PointInBusLabel(20, 19, bus));
  TDigitComp wire;
  wire.Kind = kindWire;
  // The wire gets the same rectangle and a point inside it, so the kind alone decides the answer.
  wire.LabelRect = bus.LabelRect;
  EXPECT_FALSE(PointInBusLabel(20, 22, wire));
  // The point (20, 22) still lies within these edges; it is the negative Left that marks the label
  // as hidden.
  bus.LabelRect = {-1, 20, 30, 26};  // no label shown
  EXPECT_FALSE(PointInBusLabel(20, 22, bus));
}

}  // namespace
