#pragma once
// Circuits built through the database's own editing operations, as the
// editor builds them (for the tests and the benchmarks).  A refused
// operation throws std::runtime_error naming it and the refusal code.

#include <initializer_list>
#include <set>
#include <string>
#include <tuple>

#include "circuit/database/CircuitDatabase.h"

namespace zelktest {

using namespace zelk;

// --- Building circuits through the editing operations -----------------------------------------

// Inserts a component with its reference point at P.
TDigitComp* Insert(TCircuitDatabase& db, int kind, TGridPoint p, uint8_t orientation = 0, const std::string& name = "");
// A wire through the points (one segment per leg).
void Wire(TCircuitDatabase& db, std::initializer_list<TGridPoint> points);
TDigitComp* Bus(TCircuitDatabase& db, TGridPoint a, TGridPoint b, int width, const std::string& name);
// Grid point of pin Slot of an object.
TGridPoint PinAt(const TDigitComp& object, int slot);
// The segments of a kind as (x1, y1, x2, y2), each with its lower end first.
using TSegmentEnds = std::set<std::tuple<int, int, int, int>>;
TSegmentEnds SegmentsOfKind(TCircuitDatabase& db, int kind);

// Gates fed by switches, their outputs combined into an LED; right of them
// an 8-bit bus from a DIP switch with four taps to an LED bar and an LED
// bar on its end.  It spans units (19, 19) to about (264, 94).
void BuildDemoCircuit(TCircuitDatabase& db);
// The circuit of the demo lesson (resources/lessons/demo/ex1.pbs): switches
// A and B into an AND and an OR gate, B into a NOT gate, a lamp at each
// gate's output; small enough to show whole in a window of 640 x 480.
void BuildLessonCircuit(TCircuitDatabase& db);
// Gates in rows and columns, each with two input wires from the previous
// gate and its own output wire: Gates components, 2 x Gates wires.
void BuildGeneratedCircuit(TCircuitDatabase& db, int gates);

// The bounding rectangle of all objects.
TGridRect Extent(TCircuitDatabase& db);

}  // namespace zelktest
