#pragma once
// Small circuits built by hand for the database tests: records made the way
// the editing operations make them, added straight to the item list.

#include <memory>
#include <string>
#include <vector>

#include "UComponenti.h"

namespace dbtest {

using namespace zelk;

// A host that records what the database asked of the application.
class RecordingCircuitHost : public TCircuitHost {
 public:
  void Beep() override { ++beeps; }
  void ShowException(const std::string& message) override { exceptions.push_back(message); }
  void SetBusyCursor(bool busy) override { busy ? ++busyOn : ++busyOff; }
  TOpzioniDelProgramma& MutableOptions() { return options_; }

  int beeps = 0;
  int busyOn = 0;
  int busyOff = 0;
  std::vector<std::string> exceptions;
};

// An auxiliary record that counts how many are alive.
class CountedAux : public TAuxRecord {
 public:
  explicit CountedAux(int& alive) : alive_(alive) { ++alive_; }
  ~CountedAux() override { --alive_; }

 private:
  int& alive_;
};

inline std::unique_ptr<TDigitComp> NewRecord(TOComponenti& db, int kind, TGridPoint p1, uint8_t orientation = 0) {
  auto o = std::make_unique<TDigitComp>();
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

inline TDigitComp* AddComponent(TOComponenti& db, int kind, TGridPoint p1, uint8_t orientation = 0) {
  return db.AddItem(NewRecord(db, kind, p1, orientation));
}

inline std::unique_ptr<TDigitComp> NewSegmentRecord(TOComponenti& db, int kind, TGridPoint a, TGridPoint b) {
  auto o = NewRecord(db, kind, a);
  TGridPoint low, high;
  o->Orientation = TOComponenti::SegmentDirection(a, b, low, high);
  o->P1 = low;
  o->P2 = high;
  o->BusFormat = kind == kindWire ? TBusFormat{1, 0, 0, -1} : TBusFormat{8, 0, 0, static_cast<int16_t>(0xFFFD)};
  db.ComputePinCoords(*o);
  db.UpdateBoundingRect(*o);
  return o;
}

inline TDigitComp* AddSegment(TOComponenti& db, int kind, TGridPoint a, TGridPoint b) {
  return db.AddItem(NewSegmentRecord(db, kind, a, b));
}

inline TDigitComp* AddNode(TOComponenti& db, int kind, TGridPoint p) {
  auto o = NewRecord(db, kind, p, 7);
  o->NodeDegree = 3;
  return db.AddItem(std::move(o));
}

// Links pin a of X and pin b of Y both ways.
inline void Link(TOComponenti& db, TDigitComp& x, int a, TDigitComp& y, int b) {
  x.Links[static_cast<size_t>(a)] = db.MakePinID(y, b);
  y.Links[static_cast<size_t>(b)] = db.MakePinID(x, a);
}

}  // namespace dbtest
