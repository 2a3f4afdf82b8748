// The pin tables a database builds: each kind's slot count and driving
// slots, the identifiers made from them, kinds outside the catalogue, and
// the one table every object of a kind shares.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "circuit/database/PinTables.h"
#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;

TEST(PinTables, SlotCountsAndDrivingSlotsOfSampleKinds) {
  const TPinTables tables;
  struct TCase {
    int kind;
    int slots;
    std::set<int> outputs;  // of 0..slots-1; a placeholder slot is no output
  };
  const TCase cases[] = {
      {kindNot, 2, {0}},    {kindAnd2, 4, {0}}, {25, 10, {0}},  // NOR, 8 inputs
      {32, 4, {0}},                                             // multiplexer 2 -> 1
      {45, 8, {6, 7}},                                          // flip-flop: Q and !Q after the inputs
      {kindTextBox, 0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind);
    const TCompPinTable& table = tables.GetPinTable(c.kind);
    ASSERT_TRUE(table);
    EXPECT_EQ(static_cast<int>(table->size()), c.slots);
    for (int pin = 0; pin < c.slots; ++pin)
      EXPECT_EQ(tables.IsOutputPin(pin, c.kind), c.outputs.count(pin) == 1) << pin;
    // Slots the table lacks drive, as a segment's or node's do.
    EXPECT_TRUE(tables.IsOutputPin(-1, c.kind));
    EXPECT_TRUE(tables.IsOutputPin(c.slots, c.kind));
  }
  for (int kind : {kindWire, kindBus, kindWireNode, kindBusNode})
    for (int pin = -1; pin <= 5; ++pin) EXPECT_TRUE(tables.IsOutputPin(pin, kind)) << kind << " " << pin;
}

TEST(PinTables, PinIdentifiersKeepSerialAndKindAndMarkInputs) {
  const TPinTables tables;
  const int64_t serial = int64_t{0x123456} << 36;
  // Kind code, pin and flags of the identifier given are replaced.
  const int64_t given = serial | static_cast<int64_t>(ComponentCodes[kindNot]) | 0xFFF;
  struct TCase {
    int kind;
    int32_t pin;
    int64_t pinField;
  };
  const TCase cases[] = {
      {kindAnd2, 0, 0},          // output
      {kindAnd2, 2, 0x400 | 2},  // input
      {kindAnd2, 1, 0x400 | 1},  // placeholder
      {kindAnd2, 9, 9},          // beyond the table
      {45, 7, 7},                // !Q
      {kindWire, 2, 2},          // segment ends drive
      {-1, 3, 3},                // no kind: no code, and a pin without table
      {kKindCount, 0x1005, 5},   // bits above the pin field are dropped
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " pin " << c.pin);
    const int64_t code = c.kind >= 0 && c.kind < kKindCount ? static_cast<int64_t>(ComponentCodes[c.kind]) : 0;
    EXPECT_EQ(tables.MakePinIDOfKind(c.kind, c.pin, given), serial | code | c.pinField);
  }
}

TEST(PinTables, KindsOutsideTheCatalogueHaveNoTableAndNoName) {
  const TPinTables tables;
  for (int kind : {-1, kKindCount}) {
    EXPECT_FALSE(tables.GetPinTable(kind)) << kind;
    EXPECT_EQ(TPinTables::GetKindName(kind), "") << kind;
  }
  EXPECT_EQ(TPinTables::GetKindName(kindAnd2), "AND (2 Inputs)");
  EXPECT_EQ(TPinTables::GetKindNameOfID(0), "Unknown Comp");
  EXPECT_EQ(TPinTables::GetKindNameOfID((int64_t{4} << 36) | (0xEEEll << 20) | 0xFFF), "Unknown Comp");
  EXPECT_EQ(TPinTables::GetKindNameOfID((int64_t{4} << 36) | static_cast<int64_t>(ComponentCodes[32]) | 0x401),
            "Multiplexer, 2 -> 1");
}

TEST(PinTables, ObjectsOfAKindShareTheirDatabasesTable) {
  TCircuitDatabase db;
  TCircuitDatabase other;
  const TDigitComp* a = dbtest::AddComponent(db, kindAnd2, {10, 20});
  const TDigitComp* b = dbtest::AddComponent(db, kindAnd2, {40, 20});
  EXPECT_EQ(a->PinTable, db.PinTables().GetPinTable(kindAnd2));
  EXPECT_EQ(b->PinTable, a->PinTable);
  // Each database builds its own copy of the records.
  ASSERT_TRUE(other.PinTables().GetPinTable(kindAnd2));
  EXPECT_NE(other.PinTables().GetPinTable(kindAnd2), a->PinTable);
  EXPECT_EQ(other.PinTables().GetPinTable(kindAnd2)->size(), a->PinTable->size());
}

}  // namespace
