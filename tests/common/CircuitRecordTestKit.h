#pragma once
// Circuit records made the way the editing operations make them, for the
// tests that build circuits by hand (header only; its users link
// circuit_database).

#include <memory>

#include "circuit/database/CircuitDatabase.h"

namespace testing_support {

// A component of Kind at P1 with its pins, bounds and empty links.
inline std::unique_ptr<zelk::TDigitComp> NewRecord(zelk::TCircuitDatabase& db, int kind, zelk::TGridPoint p1,
                                                   uint8_t orientation = 0) {
  auto o = std::make_unique<zelk::TDigitComp>();
  o->ID = db.NewID(kind);
  o->Kind = static_cast<uint8_t>(kind);
  o->Orientation = orientation;
  o->P1 = p1;
  o->P2 = {-1, -1};
  o->PinTable = db.GetPinTable(kind);
  o->PinCount = db.GetPinCount(*o);
  o->NodeDegree = -1;
  o->BusFormat = {-1, -1, 0, -1};
  o->ClockRateIndex = -1;
  o->InitialValue = -1;
  o->ObservedIndex = -1;
  o->ExportIndexes = {-1, -1, -1};
  o->LabelRect = {-1, 0, 0, 0};
  db.ComputePinCoords(*o);
  db.UpdateBoundingRect(*o);
  db.ClearLinks(*o);
  return o;
}

// A wire or an 8-bit bus from A to B, its ends in the database's order.
inline std::unique_ptr<zelk::TDigitComp> NewSegmentRecord(zelk::TCircuitDatabase& db, int kind, zelk::TGridPoint a,
                                                          zelk::TGridPoint b) {
  auto o = NewRecord(db, kind, a);
  zelk::TGridPoint low, high;
  o->Orientation = zelk::TCircuitDatabase::SegmentDirection(a, b, low, high);
  o->P1 = low;
  o->P2 = high;
  o->BusFormat = kind == zelk::kindWire ? zelk::TBusFormat{1, 0, 0, -1}
                                        : zelk::TBusFormat{8, 0, 0, static_cast<int16_t>(0xFFFD)};
  db.ComputePinCoords(*o);
  db.UpdateBoundingRect(*o);
  return o;
}

// A wire or bus node of three links at P.
inline std::unique_ptr<zelk::TDigitComp> NewNodeRecord(zelk::TCircuitDatabase& db, int kind, zelk::TGridPoint p) {
  auto o = NewRecord(db, kind, p, 7);
  o->NodeDegree = 3;
  return o;
}

}  // namespace testing_support
