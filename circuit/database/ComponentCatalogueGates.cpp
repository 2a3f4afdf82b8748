// Pin tables of the gates: buffer, inverter and the five gate functions with
// 2 to 8 inputs, modern and legacy.  Every table follows one rule.

#include "circuit/database/ComponentCatalogue.h"

namespace zelk::catalog {

namespace {

// Input rows from the centre outwards; -4 is the centre row.
constexpr int32_t kInputRows[] = {-4, -6, -2, -8, 0, -10, 2, -12, 4};
constexpr int kInputCounts[] = {2, 3, 4, 5, 6, 8};

struct TGateShape {
  int32_t OutputX;
  int32_t InputX;
  int32_t Extra;
};
constexpr TGateShape kModern{14, -2, 0};
constexpr TGateShape kLegacy{18, -6, 3};
// The legacy inverter is a plain triangle with its tip at x = 8, so its
// output sits four units closer than that of the other legacy gates.
constexpr TGateShape kLegacyNot{14, -6, 3};

// Slot 0 output, slot 1 empty when the input count is even, then the inputs.
TCompPinArray Gate(int inputs, bool inverted, const TGateShape& shape) {
  TCompPinArray t;
  t.push_back(Out(1, inputs + 1, inverted ? 3 : 2, shape.OutputX, -4).Extra(shape.Extra));
  const bool even = inputs % 2 == 0;
  if (even) t.push_back(Empty().Extra(shape.Extra));
  for (int i = 0; i < inputs; ++i)
    t.push_back(In(2 + i, 1 + i, 0, shape.InputX, kInputRows[i + (even ? 1 : 0)]).Extra(shape.Extra));
  return t;
}

// Functions in kind order, with the bubble of the inverting ones.
constexpr bool kInvertedFunction[] = {false, true, false, true, false};  // AND NAND OR NOR EXOR

void AddGateFamilies(TKindTables& tables, int firstKind, const TGateShape& shape) {
  int kind = firstKind;
  for (bool inverted : kInvertedFunction)
    for (int inputs : kInputCounts) tables[kind++] = Gate(inputs, inverted, shape);
}

}  // namespace

void AddGateTables(TKindTables& tables) {
  tables[kindBuffer] = {Out(1, 2, 2, 10, -4), In(2, 1, 0, -2, -4)};
  tables[kindNot] = {Out(1, 2, 3, 10, -4), In(2, 1, 0, -2, -4)};
  AddGateFamilies(tables, kindAnd2, kModern);
  tables[kindFirstLegacy] = Gate(1, true, kLegacyNot);
  AddGateFamilies(tables, kindFirstLegacy + 1, kLegacy);
}

}  // namespace zelk::catalog
