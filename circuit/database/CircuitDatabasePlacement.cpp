// Placement rules: whether a component or a wire or bus segment may go where
// the user puts it, with the rule it breaks and up to three offenders, and
// the rectangles that place new objects and animated areas.  The checks
// look only at the objects near the new one, through the lookup index.

#include <algorithm>
#include <stdexcept>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/LookupIndex.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

namespace {

// Answers placement questions without changing the circuit: each check walks its rules in a fixed
// order and returns at the first one broken, so a result names one rule even when several are
// broken. Candidates come from the lookup index, then pass the caller's filter and an exact
// geometry test, because the index may decline and hand back a whole category. Offsets are added
// with an overflow check that throws, so callers must expect exceptions as well as refusal codes.
// The bus format passed to a segment check is also an output when only the start is checked. The
// remaining code fills the placement record and computes animated rectangles at twice the grid
// scale.
int32_t Add(int32_t a, int32_t b) {
  int32_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) throw std::overflow_error("Integer overflow");
  return r;
}

TGridPoint Moved(TGridPoint p, TGridPoint d) { return {Add(p.X, d.X), Add(p.Y, d.Y)}; }

TGridRect Moved(const TGridRect& r, TGridPoint d) {
  return {Add(r.Left, d.X), Add(r.Top, d.Y), Add(r.Right, d.X), Add(r.Bottom, d.Y)};
}

// Takes one unit off each side, so that a segment running along a component's outline does not
// count as covering it: {0, 0, 10, 8} becomes {1, 1, 9, 7}, and a wire at Y = 0 stays outside.
TGridRect Shrunk(const TGridRect& r) { return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}; }

bool Contains(const TDigitComp& o, TGridPoint p) { return TBasicObject::PointInRect(p.X, p.Y, o.Bounds); }

// A pin without a place holds kMaxInt in X or Y. Callers test this before moving or comparing the
// pin, since an offset added to such a value would give a meaningless point or overflow.
bool HasPosition(TGridPoint p) { return p.X != kMaxInt && p.Y != kMaxInt; }

// Width of a pin as a bus width: 1 a single wire, -1 any bus, else that width.
int PinWidth(const TDigitComp& o, size_t slot) {
  // An object without a pin table, or a slot beyond its end, counts as a single wire.
  if (!o.PinTable || slot >= o.PinTable->size()) return 1;
  return (*o.PinTable)[slot].Width;
}

const TDigitComp* NamingOf(const TDigitComp& o) {
  const TDigitComp* n = o.SegmentSet ? o.SegmentSet->GetNamingSegment() : nullptr;
  // A set whose naming segment has an empty name counts as unnamed, so callers need only test for
  // null.
  return n && !n->Name.empty() ? n : nullptr;
}

// The rule that keeps differently named buses apart, for the buses and
// splits that one new bus reaches.
class TNameRule {
 public:
  // Keeps a reference to the name, so the string must outlive the rule; CheckSegmentPlacement
  // passes the one inside its query.
  explicit TNameRule(const std::string& name) : name_(name) {}

  // False when the object breaks the rule; the offenders are then set.
  bool Passes(TDigitComp* o, TDigitComp*& obj1, TDigitComp*& obj2) {
    const TDigitComp* naming = NamingOf(*o);
    if (!naming) return true;
    // With a name of its own the new bus is compared with each object, and only that object is the
    // offender.
    if (!name_.empty()) {
      if (SameTextIgnoringCase(naming->Name, name_)) return true;
      obj1 = o;
      return false;
    }
    // Without a name, the first named object becomes the measure for the later ones. If the bus
    // reaches DATA, then data, then ADDR, the second passes because case is ignored, and the third
    // fails with the DATA and ADDR objects as offenders.
    if (!first_) {
      first_ = o;
      return true;
    }
    if (SameTextIgnoringCase(NamingOf(*first_)->Name, naming->Name)) return true;
    obj1 = first_;
    obj2 = o;
    return false;
  }

 private:
  const std::string& name_;
  TDigitComp* first_ = nullptr;
};

}  // namespace

// Fills out with the objects that may touch the rectangle. The result can hold objects far away
// from it, so every caller repeats the exact test. The old content of out is dropped.
void TCircuitDatabase::CandidatesInRect(int itemCategory, const TGridRect& rect, std::vector<TDigitComp*>& out) const {
  out.clear();
  const auto& all = categories_[static_cast<size_t>(itemCategory)];
  const bool indexed = index_->ForRect(itemCategory, rect, static_cast<int64_t>(all.size()) + 16,
                                       [&](TDigitComp* o) { out.push_back(o); });
  // The index may have pushed some objects before it declined; assigning the whole category
  // replaces them.
  if (!indexed) {
    out = all;
    return;
  }
  // Sorting puts repeated hits side by side, which unique needs, and makes the first offender
  // found depend on list order rather than on how the index is stored.
  std::sort(out.begin(), out.end(), [this](const TDigitComp* a, const TDigitComp* b) { return ListOrderLess(a, b); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Tests the margins and overlaps first, then each placed pin, then the names joined by a split.
// With skipConflicts only bus widths and split names are tested, which is how a paste checks a
// copy whose group has already passed the full test.
TPlacementResult TCircuitDatabase::CheckComponentPlacement(const TDigitComp& comp, TGridPoint offset,
                                                           TIterFilter filter, bool skipConflicts,
                                                           const TGridRect& margins) const {
  TPlacementResult r;
  // An alias into the result: the assignments inside the conditions below store the offender, and
  // a lookup that finds nothing sets it back to null.
  TDigitComp*& obj1 = r.Offenders[0];
  try {
    const TGridRect& bounds = r.Bounds = Moved(comp.Bounds, offset);
    if (!skipConflicts) {
      if (bounds.Left < margins.Left || bounds.Right > margins.Right || bounds.Top < margins.Top ||
          bounds.Bottom > margins.Bottom)
        return r.With(TPlacementCode::OutsideMargins);
      // Touching along the outline is allowed, covering is not.
      if ((obj1 = ComponentOverlapping(bounds, filter))) return r.With(TPlacementCode::ComponentOverlap);
      if ((obj1 = WireOverlapping(bounds, filter))) return r.With(TPlacementCode::ComponentOverWire);
      if ((obj1 = BusOverlapping(bounds, filter))) return r.With(TPlacementCode::ComponentOverBus);
    }
    std::array<TDigitComp*, 3> splitBuses{};
    std::vector<TDigitComp*> near;
    // Returns the first object in candidate order that passes the filter and whose bounds hold the
    // point. The near buffer is overwritten by each call, but the returned object does not depend
    // on it.
    auto first = [&](int category, TGridPoint p) -> TDigitComp* {
      CandidatesInRect(category, {p.X, p.Y, p.X, p.Y}, near);
      for (TDigitComp* o : near)
        if (PassesFilter(*o, filter) && Contains(*o, p)) return o;
      return nullptr;
    };
    for (size_t i = 0; i < comp.PinCoords.size(); ++i) {
      if (!HasPosition(comp.PinCoords[i])) continue;
      const TGridPoint p = Moved(comp.PinCoords[i], offset);
      if (!skipConflicts && (obj1 = ComponentWithPinAt(p, filter))) return r.With(TPlacementCode::PinOnPin);
      const int width = PinWidth(comp, i);
      if (width != 1) {
        if (!skipConflicts && (obj1 = first(catWireSegments, p))) return r.With(TPlacementCode::BusPinOnWire);
        // A tap takes a bus of any width, so neither width nor name is tested for it.
        if (comp.Kind == kindBusTap) continue;
        TDigitComp* bus = first(catBusSegments, p);
        if (!bus) continue;
        if (comp.Kind == kindBusSplit) {
          // Buses fill the slots in the order they are found, not by pin number. If only the first
          // and third pins of a split touch a bus, slots 0 and 1 are filled, so a filled slot 1
          // means at least two were found.
          auto slot = std::find(splitBuses.begin(), splitBuses.end(), nullptr);
          if (slot != splitBuses.end()) *slot = bus;
          continue;
        }
        // Other components need the exact width: a pin of width 8 on a bus of width 4 is refused.
        // This holds with skipConflicts too.
        if (bus->BusFormat.Width != width) {
          obj1 = bus;
          return r.With(TPlacementCode::BusPinOtherWidth);
        }
      } else if (!skipConflicts && (obj1 = first(catBusSegments, p))) {
        return r.With(TPlacementCode::WirePinOnBus);
      }
    }
    if (comp.Kind == kindBusSplit && splitBuses[1]) {
      std::array<TDigitComp*, 3> out{};
      bool differ = false;
      // Every pair is compared, so all the buses involved are reported. With names A, A and B,
      // pair 0-1 agrees while 0-2 and 1-2 differ, which makes all three offenders; a pair with an
      // empty slot is skipped.
      const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
      for (const auto& pr : pairs) {
        TDigitComp* a = splitBuses[static_cast<size_t>(pr[0])];
        TDigitComp* b = splitBuses[static_cast<size_t>(pr[1])];
        if (!a || !b || !BusNamesDiffer(a->SegmentSet, b->SegmentSet)) continue;
        out[static_cast<size_t>(pr[0])] = a;
        out[static_cast<size_t>(pr[1])] = b;
        differ = true;
      }
      if (differ) {
        r.Offenders = out;
        return r.With(TPlacementCode::SplitNamesDiffer);
      }
    }
    return r.With(TPlacementCode::Done);
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseCheckComponentPlacement));
  }
}

// Works in three modes. The full check tests geometry and ends, StartOnly tests just the first
// point and may fill in busFormat, and NamesOnly tests just the bus names at both ends. Outside
// StartOnly busFormat is only read. Values filled in before a later refusal stay in it.
TPlacementResult TCircuitDatabase::CheckSegmentPlacement(const TSegmentQuery& query, TBusFormat& busFormat) const {
  using enum TPlacementCode;
  TPlacementResult r;
  TDigitComp*& obj1 = r.Offenders[0];
  TDigitComp*& obj2 = r.Offenders[1];
  const bool startOnly = query.StartOnly;
  const bool namesOnly = query.NamesOnly;
  const TIterFilter filter = query.Filter;
  const bool full = !startOnly && !namesOnly;
  const bool wire = query.Kind == kindWire;
  if (full && query.P1 == query.P2) return r.With(NothingToDo);
  const TGridPoint p1 = Moved(query.P1, query.Offset);
  const TGridPoint p2 = Moved(query.P2, query.Offset);
  if (!namesOnly && !TBasicObject::PointInRect(p1.X, p1.Y, query.Margins)) return r.With(OutsideMargins);

  TGridPoint low = p1, high = p1;
  uint8_t direction = 0;
  if (full) direction = SegmentDirection(p1, p2, low, high);
  // SegmentDirection orders the two points for the full check. With StartOnly low and high both
  // remain p1, so the span is that single point.
  const TGridRect span{low.X, low.Y, high.X, high.Y};
  // The end rules look at the first point, and at the second unless only
  // the start is checked.
  const bool both = !startOnly;
  // A pin must lie exactly on an end, while a segment need only hold the end somewhere within its
  // bounds.
  auto atEnd = [&](TGridPoint p) { return p == p1 || (both && p == p2); };
  auto holdsEnd = [&](const TDigitComp& o) { return Contains(o, p1) || (both && Contains(o, p2)); };

  std::vector<TDigitComp*> near;
  // The returned reference is the shared near buffer, so its content must be used or copied before
  // the next call of this lambda or of endCandidates.
  auto candidates = [&](int category, const TGridRect& r) -> const std::vector<TDigitComp*>& {
    CandidatesInRect(category, r, near);
    return near;
  };
  std::vector<TDigitComp*> atSecond;
  auto endCandidates = [&](int category) -> const std::vector<TDigitComp*>& {
    CandidatesInRect(category, {p1.X, p1.Y, p1.X, p1.Y}, near);
    // The lists of both ends are merged into one in list order. An object near both ends would
    // otherwise be visited twice, and the order decides which bus TNameRule remembers first.
    if (both && p2 != p1) {
      CandidatesInRect(category, {p2.X, p2.Y, p2.X, p2.Y}, atSecond);
      near.insert(near.end(), atSecond.begin(), atSecond.end());
      std::sort(near.begin(), near.end(),
                [this](const TDigitComp* a, const TDigitComp* b) { return ListOrderLess(a, b); });
      near.erase(std::unique(near.begin(), near.end()), near.end());
    }
    return near;
  };

  if (!namesOnly) {
    for (TDigitComp* o : candidates(catComponents, span)) {
      if (!PassesFilter(*o, filter)) continue;
      const TGridRect inner = Shrunk(o->Bounds);
      const bool hit = startOnly ? TBasicObject::PointInRect(p1.X, p1.Y, inner) : RectsOverlap(span, inner);
      if (!hit) continue;
      obj1 = o;
      return r.With(wire ? WireOverComponent : BusOverComponent);
    }
    if (full) {
      for (int cat : {catWireSegments, catBusSegments}) {
        for (TDigitComp* o : candidates(cat, span)) {
          if (!PassesFilter(*o, filter) || o->Orientation != direction) continue;
          // Direction 4 is horizontal and 5 vertical; P1 is taken as the low end of the existing
          // segment. Against a wire from X = 10 to 20, a new one from 18 to 30 is refused, as 18 <
          // 20 and 10 < 30, but one from 20 to 30 only touches it and passes. Crossing segments
          // were skipped above by their orientation.
          const bool along = direction == 4   ? o->P1.Y == low.Y && low.X < o->P2.X && o->P1.X < high.X
                             : direction == 5 ? o->P1.X == low.X && low.Y < o->P2.Y && o->P1.Y < high.Y
                                              : false;
          if (!along) continue;
          obj1 = o;
          if (cat == catWireSegments) return r.With(wire ? WireAlongWire : BusAlongWire);
          return r.With(wire ? WireAlongBus : BusAlongBus);
        }
      }
      // Pins and segment ends strictly inside the new segment, in list order.
      std::vector<TDigitComp*> all;
      for (int cat : {catComponents, catWireSegments, catBusSegments}) {
        const auto& v = candidates(cat, span);
        all.insert(all.end(), v.begin(), v.end());
      }
      std::sort(all.begin(), all.end(),
                [this](const TDigitComp* a, const TDigitComp* b) { return ListOrderLess(a, b); });
      for (TDigitComp* o : all) {
        if (!PassesFilter(*o, filter) || o->Links.empty()) continue;
        for (const TGridPoint& pc : o->PinCoords) {
          if (!HasPosition(pc)) continue;
          // The limits are strict because points on the ends are legal joins, judged further down.
          // For a segment from X = 10 to 20, a pin at 14 is refused here and pins at 10 or 20 are
          // not.
          const bool inside = direction == 4   ? pc.Y == low.Y && low.X < pc.X && pc.X < high.X
                              : direction == 5 ? pc.X == low.X && low.Y < pc.Y && pc.Y < high.Y
                                               : false;
          if (!inside) continue;
          obj1 = o;
          if (o->IsSegment()) return r.With(wire ? WireAcrossEnd : BusAcrossEnd);
          return r.With(wire ? WireAcrossPin : BusAcrossPin);
        }
      }
    }
  }

  // One rule object serves both the splits and the bus segments below, so an unnamed bus that
  // would tie a split of one name to a bus of another is caught.
  TNameRule names(query.Name);
  // Ends on component pins.
  for (TDigitComp* o : endCandidates(catComponents)) {
    if (!PassesFilter(*o, filter) || o->Links.empty()) continue;
    if (namesOnly) {
      if (o->Kind != kindBusSplit) continue;
      bool reached = false;
      // The split is judged once, however many of its pins the bus reaches.
      for (const TGridPoint& pc : o->PinCoords) reached = reached || pc == p1 || pc == p2;
      if (reached && !names.Passes(o, obj1, obj2)) return r.With(BusNamesDiffer);
      continue;
    }
    for (size_t i = 0; i < o->PinCoords.size(); ++i) {
      if (!HasPosition(o->PinCoords[i]) || !atEnd(o->PinCoords[i])) continue;
      const int width = PinWidth(*o, i);
      // Set before the tests so that each refusal carries the object, and cleared again at the end
      // of the loop body when the pin is acceptable.
      obj1 = o;
      if (wire) {
        if (width != 1) return r.With(WireOnBusPin);
      } else {
        if (width == 1) return r.With(BusOnWirePin);
        // A bus not yet sized takes the width of the pin it starts on. A pin of width -1 leaves it
        // unsized, and a sized bus may start on such a pin.
        if (startOnly && busFormat.Width == -1)
          busFormat.Width = static_cast<int16_t>(width);
        else if (width != -1 && width != busFormat.Width)
          return r.With(BusOnOtherWidthPin);
        if (o->Kind == kindBusSplit && !names.Passes(o, obj1, obj2)) return r.With(BusNamesDiffer);
      }
      obj1 = nullptr;
    }
  }
  // Wires have no width or name to compare, so their check ends here once no bus holds an end.
  if (wire) {
    if (!namesOnly)
      for (TDigitComp* o : endCandidates(catBusSegments))
        if (PassesFilter(*o, filter) && holdsEnd(*o)) {
          obj1 = o;
          return r.With(WireOnBus);
        }
    return r.With(Done);
  }
  if (!namesOnly)
    for (TDigitComp* o : endCandidates(catWireSegments))
      if (PassesFilter(*o, filter) && holdsEnd(*o)) {
        obj1 = o;
        return r.With(BusOnWire);
      }
  for (TDigitComp* o : endCandidates(catBusSegments)) {
    if (!PassesFilter(*o, filter) || !holdsEnd(*o)) continue;
    if (!namesOnly) {
      if (startOnly) {
        // An unsized bus takes width and lowest index together from the bus it starts on. If a pin
        // gave the width already, only the missing index is taken, and the width must still match.
        if (busFormat.Width == -1) {
          busFormat.Width = o->BusFormat.Width;
          busFormat.LowestIndex = o->BusFormat.LowestIndex;
        }
        if (busFormat.LowestIndex == -1) busFormat.LowestIndex = o->BusFormat.LowestIndex;
      }
      if (busFormat.Width != o->BusFormat.Width) {
        obj1 = o;
        return r.With(BusOnOtherWidthBus);
      }
      // A lowest index of -1 means none has been chosen and matches any bus. Otherwise the
      // numbering must agree: a bus counted from 0 cannot join one counted from 8.
      if (busFormat.LowestIndex != -1 && busFormat.LowestIndex != o->BusFormat.LowestIndex) {
        obj1 = o;
        return r.With(BusOnOtherIndexBus);
      }
    }
    if (!names.Passes(o, obj1, obj2)) return r.With(BusNamesDiffer);
  }
  // When nothing at the start gave a width the bus cannot be drawn from there; a missing lowest
  // index becomes 0.
  if (startOnly) {
    if (busFormat.Width == -1) return r.With(UnsizedBus);
    if (busFormat.LowestIndex == -1) busFormat.LowestIndex = 0;
  }
  return r.With(Done);
}

// --- Rectangles of new objects and animated areas ------------------------------------

void TCircuitDatabase::PlaceNewObjectAt(TGridPoint p) {
  TDigitComp& t = *placementRecord_;
  // The kind is the index into ComponentOutlines, so a kind beyond the table leaves the record as
  // it was.
  if (t.Kind >= kKindCount) return;
  const TGridRect& row = ComponentOutlines[t.Kind];
  TGridRect r;
  // The outline is turned about the origin first, so the point ends up near the middle of the
  // rotated shape. With edges 0 and 14, 14 / 4 gives 3 and the offset is 6, not 7.
  RotateRect(row, {0, 0}, r, t.Orientation);
  // Division truncates toward zero; the offset stays even.
  t.P1 = {p.X - ((r.Right + r.Left) / 4) * 2, p.Y - ((r.Bottom + r.Top) / 4) * 2};
  // For a text box P2 holds the width and height, not a second point.
  if (t.Kind == kindTextBox) t.P2 = {row.Right - row.Left, row.Bottom - row.Top};
  // A state-machine block shows the pins of the machine chosen for it.
  TFSMPinCounts counts;
  const gant::TStateMachineInterpreter* machine = t.Kind == kindFSM ? pendingFSM_.Interpreter() : nullptr;
  if (machine) counts = {machine->InputCount, machine->OutputCount};
  ComputePinCoords(t, machine ? &counts : nullptr);
  UpdateBoundingRect(t);
}

namespace {

// A range of kinds, both ends included, with a rectangle relative to the object's P1 at twice the
// grid scale.
struct TActiveRow {
  int first;
  int last;
  TGridRect rect;
};

// The ranges do not overlap, so the order of the rows is free. A new row must keep to that, as the
// lookup takes the last match.
constexpr TActiveRow kActiveAreas[] = {
    {102, 104, {2, -16, 18, 0}},      {105, 106, {0, -18, 16, -2}}, {107, 108, {0, -34, 16, -2}},
    {109, 109, {-4, -14, 8, -2}},     {110, 110, {2, -2, 8, 2}},    {111, 112, {4, -18, 16, -2}},
    {113, 114, {4, -34, 16, -2}},     {115, 116, {4, -18, 16, -4}}, {117, 118, {4, -34, 16, -2}},
    {120, 120, {26, -110, 102, -34}}, {187, 187, {2, -14, 14, -2}},
};

// The three board rectangles are measured from the left and bottom edge of the rotated row
// rectangle, which is why their vertical values are negative.
constexpr TGridRect kBoardMainArea{42, -52, 54, -40};
constexpr TGridRect kBoardArea2{3, -64, 73, -57};
constexpr TGridRect kBoardArea3{56, -46, 71, -40};

TGridRect Translated(const TGridRect& r, int32_t dx, int32_t dy) {
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

}  // namespace

// Gives the areas in doubled grid coordinates. Unused areas stay all zero; only kindVEX8 fills the
// second and third.
void TCircuitDatabase::GetActiveAreas(const TDigitComp& object, TGridRect& area, TGridRect& area2,
                                      TGridRect& area3) const {
  area = area2 = area3 = {0, 0, 0, 0};
  const TActiveRow* row = nullptr;
  for (const TActiveRow& r : kActiveAreas)
    if (object.Kind >= r.first && object.Kind <= r.last) row = &r;
  if (!row) {
    // Kinds without a row animate their whole outline.
    const TGridRect& b = object.Bounds;
    area = {b.Left * 2, b.Top * 2, b.Right * 2, b.Bottom * 2};
    return;
  }
  RotateRect(row->rect, {object.P1.X * 2, object.P1.Y * 2}, area, object.Orientation);
  if (object.Kind != kindVEX8) return;
  // Rotation may swap the edges, so the outer ones are picked by value. With l = 100 and b = 200
  // the main area becomes {142, 148, 154, 160}, replacing the row's rectangle, which served only
  // as the anchor.
  const int32_t l = std::min(area.Left, area.Right), b = std::max(area.Top, area.Bottom);
  area2 = Translated(kBoardArea2, l, b);
  area3 = Translated(kBoardArea3, l, b);
  area = Translated(kBoardMainArea, l, b);
}

}  // namespace zelk
