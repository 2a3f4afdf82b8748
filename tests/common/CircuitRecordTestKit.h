#pragma once
// Records of any kind for the tests that build circuits by hand, made by the
// database's own factory (header only; its users link circuit_database).

#include <memory>

#include "circuit/database/CircuitDatabase.h"

namespace testing_support {

// A record of Kind at P, not yet listed; a wire or bus runs Length to the
// right of P (down when Orientation is odd).
inline std::unique_ptr<zelk::TDigitComp> NewAnyRecord(zelk::TCircuitDatabase& db, int kind, zelk::TGridPoint p,
                                                      uint8_t orientation = 0, int32_t length = 8) {
  if (kind != zelk::kindWire && kind != zelk::kindBus) return db.NewObject(kind, p, orientation);
  const zelk::TGridPoint end =
      orientation % 2 == 0 ? zelk::TGridPoint{p.X + length, p.Y} : zelk::TGridPoint{p.X, p.Y + length};
  return db.NewObject(kind, p, end);
}

}  // namespace testing_support
