#include "tests/circuit/editor/ZelkCircuits.h"

#include <stdexcept>
#include <utility>

#include "circuit/editor/PageGeometry.h"

namespace zelktest {

namespace {

// Where the helpers place objects: the paper's drawable area, or a larger
// field for the generated circuits.
const TGridRect* placementField = nullptr;

std::string Text(TGridPoint p) { return "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")"; }

TGridRect Field(TCircuitDatabase& db) {
  return placementField ? *placementField : ui::DrawableArea(db.GetPaperFormat());
}

}  // namespace

TDigitComp* Insert(TCircuitDatabase& db, int kind, TGridPoint p, uint8_t orientation, const std::string& name) {
  // A tap takes the next wire index of the bus from the template.
  if (kind == kindBusTap) {
    db.SetupNewObjectDefault(kind);
  } else {
    db.SetupNewObject(kind, -1, -1, name);
  }
  TDigitComp& t = db.PlacementRecord();
  t.Orientation = orientation;
  t.P1 = p;
  const TPlacementResult result = db.InsertActiveComponent(Field(db));
  if (!result.Done())
    throw std::runtime_error("component " + std::to_string(kind) + " at " + Text(p) +
                             " refused: " + std::to_string(PlacementCodeNumber(result.Code)));
  return result.Made;
}

void Wire(TCircuitDatabase& db, std::initializer_list<TGridPoint> points) {
  const TGridPoint* previous = nullptr;
  for (const TGridPoint& p : points) {
    if (previous) {
      db.SetupNewObject(kindWire, -1, -1, "");
      const TPlacementResult result = db.InsertNewSegm(*previous, p, Field(db), false);
      if (!result.Done())
        throw std::runtime_error("wire " + Text(*previous) + " - " + Text(p) +
                                 " refused: " + std::to_string(PlacementCodeNumber(result.Code)));
    }
    previous = &p;
  }
}

TDigitComp* Bus(TCircuitDatabase& db, TGridPoint a, TGridPoint b, int width, const std::string& name) {
  db.SetupNewObject(kindBus, width, 0, name);
  const TGridRect area = Field(db);
  TPlacementResult result = db.InsertNewSegm(a, b, area, true);
  if (result.Done()) result = db.InsertNewSegm(a, b, area, false);
  if (!result.Done())
    throw std::runtime_error("bus " + Text(a) + " - " + Text(b) +
                             " refused: " + std::to_string(PlacementCodeNumber(result.Code)));
  return result.Made;
}

TGridPoint PinAt(const TDigitComp& object, int slot) { return object.PinCoords.at(static_cast<size_t>(slot)); }

TSegmentEnds SegmentsOfKind(TCircuitDatabase& db, int kind) {
  TSegmentEnds out;
  for (int i = 0; i < db.ItemCount(); ++i) {
    const TDigitComp& o = *db.ItemAt(i);
    if (o.Kind != kind) continue;
    TGridPoint a = o.P1, b = o.P2;
    if (std::tie(b.X, b.Y) < std::tie(a.X, a.Y)) std::swap(a, b);
    out.insert({a.X, a.Y, b.X, b.Y});
  }
  return out;
}

void BuildDemoCircuit(TCircuitDatabase& db) {
  // Four switches into an AND and an OR, both into an EXOR that lights a
  // one-bit display.
  TDigitComp* a = Insert(db, kindSwitch, {20, 30}, 0, "A");
  TDigitComp* b = Insert(db, kindSwitch, {20, 44}, 0, "B");
  TDigitComp* c = Insert(db, kindSwitch, {20, 64}, 0, "C");
  TDigitComp* d = Insert(db, kindSwitch, {20, 78}, 0, "D");
  TDigitComp* andGate = Insert(db, kindAnd2, {50, 32});
  TDigitComp* orGate = Insert(db, 14, {50, 68});
  TDigitComp* xorGate = Insert(db, 26, {84, 50});
  TDigitComp* led = Insert(db, kindBitDisplay, {112, 50}, 0, "Y");
  Insert(db, kindTestPoint, {80, 30}, 0, "P");
  if (!a || !b || !c || !d || !andGate || !orGate || !xorGate || !led) return;
  Wire(db, {PinAt(*a, 0), PinAt(*andGate, 2)});
  Wire(db, {PinAt(*b, 0), {40, 40}, {40, 30}, PinAt(*andGate, 3)});
  Wire(db, {PinAt(*c, 0), {42, 60}, {42, 62}, PinAt(*orGate, 2)});
  Wire(db, {PinAt(*d, 0), {44, 74}, {44, 66}, PinAt(*orGate, 3)});
  Wire(db, {PinAt(*andGate, 0), {72, 28}, {72, 44}, PinAt(*xorGate, 2)});
  Wire(db, {PinAt(*orGate, 0), {74, 64}, {74, 48}, PinAt(*xorGate, 3)});
  Wire(db, {PinAt(*xorGate, 0), PinAt(*led, 1)});
  Wire(db, {{72, 28}, {78, 28}, {78, 30}});

  // Right of them an 8-bit bus from a DIP switch, four taps down to an LED
  // bar, and an LED bar on the bus's end.
  TDigitComp* dip = Insert(db, kindDip8Bus, {150, 50}, 0, "Data");
  if (!dip) return;
  const TGridPoint start = PinAt(*dip, 0);
  Bus(db, start, {start.X + 88, start.Y}, 8, "D");
  Insert(db, kindLed8Bus, {start.X + 90, start.Y + 10}, 0, "Bar");
  TDigitComp* bar = Insert(db, kindLed4, {start.X + 68, start.Y + 46}, 0, "Low");
  if (!bar) return;
  for (int k = 0; k < 4; ++k) {
    const int32_t x = start.X + 18 + 6 * k;
    // A tap pointing up: its bus pin (slot 0) 8 units above its wire end.
    TDigitComp* tap = Insert(db, kindBusTap, {x, start.Y + 8}, 1);
    if (!tap) continue;
    const TGridPoint end = PinAt(*tap, 1);
    const TGridPoint input = PinAt(*bar, 4 - k);
    Wire(db, {end, {end.X, input.Y}, input});
  }
}

void BuildLessonCircuit(TCircuitDatabase& db) {
  constexpr int kOr2 = 14;
  TDigitComp* a = Insert(db, kindSwitch, {6, 12}, 0, "A");
  TDigitComp* b = Insert(db, kindSwitch, {6, 38}, 0, "B");
  TDigitComp* andGate = Insert(db, kindAnd2, {40, 14});
  TDigitComp* orGate = Insert(db, kOr2, {40, 30});
  TDigitComp* notGate = Insert(db, kindNot, {40, 46});
  TDigitComp* yAnd = Insert(db, kindBitDisplay, {66, 14}, 0, "A_and_B");
  TDigitComp* yOr = Insert(db, kindBitDisplay, {66, 30}, 0, "A_or_B");
  TDigitComp* yNot = Insert(db, kindBitDisplay, {66, 46}, 0, "not_B");
  if (!a || !b || !andGate || !orGate || !notGate || !yAnd || !yOr || !yNot) throw std::runtime_error("lesson circuit");
  a->InitialValue = 1;
  b->InitialValue = 0;
  // A: straight into the AND gate, down a column into the OR gate.
  const TGridPoint pa = PinAt(*a, 0), aAnd = PinAt(*andGate, 2), aOr = PinAt(*orGate, 2);
  Wire(db, {pa, aAnd});
  Wire(db, {{30, pa.Y}, {30, aOr.Y}, aOr});
  // B: up a column into both gates, on down into the NOT gate (it crosses
  // A's column once, without a joint).
  const TGridPoint pb = PinAt(*b, 0), bAnd = PinAt(*andGate, 3), bOr = PinAt(*orGate, 3), bNot = PinAt(*notGate, 1);
  Wire(db, {pb, {26, pb.Y}, {26, bAnd.Y}, bAnd});
  Wire(db, {{26, bOr.Y}, bOr});
  Wire(db, {{26, pb.Y}, {26, bNot.Y}, bNot});
  // A lamp at each output.
  Wire(db, {PinAt(*andGate, 0), PinAt(*yAnd, 1)});
  Wire(db, {PinAt(*orGate, 0), PinAt(*yOr, 1)});
  Wire(db, {PinAt(*notGate, 0), PinAt(*yNot, 1)});
}

void BuildGeneratedCircuit(TCircuitDatabase& db, int gates) {
  // Rows of AND gates, each 2 units above or below the one before, so that
  // one output feeds an input of the next along a straight wire; the other
  // input gets a stub.
  constexpr int kPerRow = 50;
  constexpr int32_t kStepX = 24;
  constexpr int32_t kRowHeight = 20;
  static const TGridRect kField{0, 0, 100000, 100000};
  placementField = &kField;
  struct TRestore {
    ~TRestore() { placementField = nullptr; }
  } restore;
  for (int i = 0; i < gates; ++i) {
    const int row = i / kPerRow;
    const int col = i % kPerRow;
    const int32_t x = 20 + col * kStepX;
    const int32_t y = 20 + row * kRowHeight + (col % 2 == 0 ? 0 : 2);
    TDigitComp* gate = Insert(db, kindAnd2, {x, y});
    if (!gate) return;
  }
  for (int i = 0; i < gates; ++i) {
    const int row = i / kPerRow;
    const int col = i % kPerRow;
    const int32_t x = 20 + col * kStepX;
    const int32_t y = 20 + row * kRowHeight + (col % 2 == 0 ? 0 : 2);
    // Inputs at (x - 2, y - 6) and (x - 2, y - 2); the output at (x + 14, y - 4).
    const TGridPoint in1{x - 2, y - 6}, in2{x - 2, y - 2};
    const bool fedFromBelow = col % 2 == 0;  // previous gate 2 units lower: its output meets in2
    if (col == 0) {
      Wire(db, {{x - 8, in1.Y}, in1});
      Wire(db, {{x - 8, in2.Y}, in2});
    } else {
      const TGridPoint previousOut{x - kStepX + 14, (col % 2 == 0 ? y + 2 : y - 2) - 4};
      Wire(db, {previousOut, fedFromBelow ? in2 : in1});
      const TGridPoint other = fedFromBelow ? in1 : in2;
      Wire(db, {{other.X - 6, other.Y}, other});
    }
  }
}

TGridRect Extent(TCircuitDatabase& db) {
  TGridRect r;
  db.GetBoundingRect(TObjectScope::All, r);
  return r;
}

}  // namespace zelktest
