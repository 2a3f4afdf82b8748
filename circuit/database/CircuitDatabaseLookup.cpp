// Iteration by category and filter, lookups by identifier, point and
// rectangle.  Every answer is the first match in list order (ascending
// identifiers); the indexes only narrow down the candidates.

#include <algorithm>
#include <cstdio>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/LookupIndex.h"

namespace zelk {

namespace {

// Item-list category of an iteration category 1..5.
int ItemCategoryOfIter(TIterCategory category) {
  // The categories not listed here give -1. CategoryObjects answers those with an empty list,
  // while NextObject takes them as the paste group or the whole circuit.
  switch (category) {
    case TIterCategory::Components:
      return catComponents;
    case TIterCategory::WireSegments:
      return catWireSegments;
    case TIterCategory::BusSegments:
      return catBusSegments;
    case TIterCategory::WireNodes:
      return catWireNodes;
    case TIterCategory::BusNodes:
      return catBusNodes;
    default:
      return -1;
  }
}

}  // namespace

// --- Iteration ---------------------------------------------------------------

const std::vector<TDigitComp*>& TCircuitDatabase::CategoryObjects(TIterCategory category) const {
  // Static, because the function returns a reference that must outlive the call. For a real
  // category the reference is to the live list, so it changes as objects are added or removed.
  static const std::vector<TDigitComp*> kNone;
  const int cat = ItemCategoryOfIter(category);
  return cat < 0 ? kNone : categories_[static_cast<size_t>(cat)];
}

// Only rewinds the iterator and returns no object; the first call of NextObject delivers the first
// match.
void TCircuitDatabase::FirstObject(TObjectIterator& it, TIterCategory category, TIterFilter filter) const {
  it.Position = 0;
  it.Previous = nullptr;
  it.Category = category;
  it.Filter = filter;
}

// Marked matters only together with the selection state. A filter value without a case of its own
// lets nothing through.
bool TCircuitDatabase::PassesFilter(const TDigitComp& o, TIterFilter filter) const {
  switch (filter) {
    case TIterFilter::All:
      return true;
    case TIterFilter::Selected:
      return o.Selected;
    case TIterFilter::NotSelected:
      return !o.Selected;
    case TIterFilter::SelectedNotMarked:
      return o.Selected && !o.Marked;
    case TIterFilter::NeitherSelectedNorMarked:
      return !o.Selected && !o.Marked;
    case TIterFilter::NotSegment:
      return !SegmentKinds.Contains(o.Kind);
    case TIterFilter::WireSegments:
      return o.Kind == kindWire;
    case TIterFilter::BusSegments:
      return o.Kind == kindBus;
    case TIterFilter::Segments:
      return SegmentKinds.Contains(o.Kind);
    default:
      return false;
  }
}

// Position is a plain index that moves on before the filter is tested. Removing the object just
// returned shifts the next one into its place, and the following call would skip it, so callers
// must not shrink the list while iterating.
bool TCircuitDatabase::NextObject(TObjectIterator& it, TDigitComp*& object) const {
  const int cat = ItemCategoryOfIter(it.Category);
  for (;;) {
    TDigitComp* cur = nullptr;
    if (cat >= 0) {
      const auto& v = categories_[static_cast<size_t>(cat)];
      if (it.Position >= 0 && it.Position < static_cast<int>(v.size())) cur = v[static_cast<size_t>(it.Position)];
    } else if (it.Category == TIterCategory::PasteGroup) {
      cur = PasteItemAt(it.Position);
    } else {
      cur = ItemAt(it.Position);
    }
    // The end of the list is the only way out without a match. Position stays where it is, so
    // calling again after the end gives false again unless objects have been added.
    if (!cur) {
      object = nullptr;
      return false;
    }
    ++it.Position;
    it.Previous = cur;
    if (PassesFilter(*cur, it.Filter)) {
      object = cur;
      return true;
    }
  }
}

// --- By identifier --------------------------------------------------------------

TDigitComp* TCircuitDatabase::FindInCategory(int itemCategory, int64_t objectID) const {
  // The binary search needs the category sorted by ascending identifier. With identifiers 3, 7 and
  // 12, a search for 8 stops at 12, the comparison fails and the answer is null.
  const auto& v = categories_[static_cast<size_t>(itemCategory)];
  auto it = std::partition_point(v.begin(), v.end(), [objectID](const TDigitComp* o) { return o->ID < objectID; });
  return it != v.end() && (*it)->ID == objectID ? *it : nullptr;
}

TDigitComp* TCircuitDatabase::FindObjectByID(int64_t id) const {
  // A pin identifier is accepted as well, since it is first reduced to the object it belongs to.
  // ObjectOfLink relies on this to follow links directly.
  const int64_t oid = ObjectIDOf(id);
  // The kind in the identifier names the category; only an object filed
  // under another kind needs the other categories.
  int kind = 0;
  // The short way is valid only while no object is filed under another kind. Otherwise every
  // category is searched and the earliest match in list order wins.
  if (misfiled_ == 0 && GetKindOfID(oid, kind)) return FindInCategory(ItemCategoryOfKind(kind), oid);
  TDigitComp* best = nullptr;
  for (int cat = 0; cat < kCategoryCount; ++cat) {
    TDigitComp* o = FindInCategory(cat, oid);
    if (o && (!best || ListOrderLess(o, best))) best = o;
  }
  return best;
}

// The typed lookups search a single category, so an identifier of another category gives null and
// not an object of the wrong sort.
TDigitComp* TCircuitDatabase::FindComponentByID(int64_t id) const {
  return FindInCategory(catComponents, ObjectIDOf(id));
}
TDigitComp* TCircuitDatabase::FindWireByID(int64_t id) const { return FindInCategory(catWireSegments, ObjectIDOf(id)); }
TDigitComp* TCircuitDatabase::FindBusByID(int64_t id) const { return FindInCategory(catBusSegments, ObjectIDOf(id)); }
TDigitComp* TCircuitDatabase::FindWireNodeByID(int64_t id) const {
  return FindInCategory(catWireNodes, ObjectIDOf(id));
}
TDigitComp* TCircuitDatabase::FindBusNodeByID(int64_t id) const { return FindInCategory(catBusNodes, ObjectIDOf(id)); }

// Wires are tried before buses. Callers such as UnsplitSegment can thus look up a piece without
// knowing which of the two it is.
TDigitComp* TCircuitDatabase::FindSegmentByID(int64_t id) const {
  TDigitComp* o = FindWireByID(id);
  return o ? o : FindBusByID(id);
}

TDigitComp* TCircuitDatabase::FindNodeByID(int64_t id) const {
  TDigitComp* o = FindWireNodeByID(id);
  return o ? o : FindBusNodeByID(id);
}

// --- By point -------------------------------------------------------------------------

namespace {

// Tests the whole bounding rectangle, so for a component any point within its bounds counts, not
// just its pins.
bool Holds(const TDigitComp& o, TGridPoint p) { return TBasicObject::PointInRect(p.X, p.Y, o.Bounds); }

}  // namespace

// The predicate makes the exact test on each candidate. Candidates are not assumed to arrive in
// order, so the earliest by ListOrderLess is kept instead of the first one seen.
template <class Pred>
TDigitComp* TCircuitDatabase::FirstAtPoint(int itemCategory, TGridPoint p, Pred pred) const {
  TDigitComp* best = nullptr;
  index_->ForPoint(itemCategory, p.X, p.Y, [&](TDigitComp* o) {
    if (pred(o) && (!best || ListOrderLess(o, best))) best = o;
  });
  return best;
}

int64_t TCircuitDatabase::ComponentIDAtPoint(TGridPoint p) const {
  const TDigitComp* o = ComponentAtPoint(p);
  return o ? o->ID : 0;
}

TDigitComp* TCircuitDatabase::ComponentAtPoint(TGridPoint p) const {
  return FirstAtPoint(catComponents, p, [&](const TDigitComp* o) { return Holds(*o, p); });
}

// A component hides a bus at the same point; buses are searched only when no component is there.
TDigitComp* TCircuitDatabase::ComponentOrBusAtPoint(TGridPoint p) const {
  TDigitComp* o = ComponentAtPoint(p);
  return o ? o : FirstAtPoint(catBusSegments, p, [&](const TDigitComp* o) { return Holds(*o, p); });
}

TDigitComp* TCircuitDatabase::NodeAtPoint(TGridPoint p) const {
  TDigitComp* o = FirstAtPoint(catWireNodes, p, [&](const TDigitComp* o) { return Holds(*o, p); });
  return o ? o : FirstAtPoint(catBusNodes, p, [&](const TDigitComp* o) { return Holds(*o, p); });
}

TDigitComp* TCircuitDatabase::SegmentAtPoint(TGridPoint p) const {
  TDigitComp* s = FirstAtPoint(catWireSegments, p, [&](const TDigitComp* o) { return Holds(*o, p); });
  return s ? s : FirstAtPoint(catBusSegments, p, [&](const TDigitComp* o) { return Holds(*o, p); });
}

// Gives null at either end of the segment found. For a wire from (2,5) to (9,5), the point (4,5)
// returns the wire and (9,5) returns null.
TDigitComp* TCircuitDatabase::SegmentInteriorAt(TGridPoint p) const {
  TDigitComp* s = SegmentAtPoint(p);
  if (!s || s->P1 == p || s->P2 == p) return nullptr;
  return s;
}

// Segments are tested before components, wires first. At a segment end the result is a marker
// value, not an identifier, so callers must take the object from the second argument in that case.
// With no hit the result is 0 and object is null.
int64_t TCircuitDatabase::HitTest(TGridPoint p, TDigitComp*& object) const {
  object = nullptr;
  for (int cat : {catWireSegments, catBusSegments}) {
    TDigitComp* s = FirstAtPoint(cat, p, [&](const TDigitComp* o) { return Holds(*o, p); });
    if (!s) continue;
    object = s;
    if (s->P1 == p || s->P2 == p) return cat == catWireSegments ? kWireEndHit : kBusEndHit;
    return s->ID;
  }
  TDigitComp* c = ComponentAtPoint(p);
  if (!c) return 0;
  object = c;
  return c->ID;
}

namespace {

// Returns the lowest slot when several pins share the point, and -1 when none lies there.
int PinSlotAt(const TDigitComp& o, TGridPoint p) {
  for (size_t i = 0; i < o.PinCoords.size(); ++i)
    if (o.PinCoords[i] == p) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The pin must lie exactly on the point; being within the component's bounds is not enough.
TDigitComp* TCircuitDatabase::ComponentWithPinAt(TGridPoint p, TIterFilter filter) const {
  return FirstAtPoint(catComponents, p,
                      [&](const TDigitComp* o) { return PassesFilter(*o, filter) && PinSlotAt(*o, p) >= 0; });
}

// The order of the searches decides what a new end connects to: nodes, then component pins, then
// segments. Wires never meet bus nodes or buses, and buses never meet wire nodes or wires, while a
// component looks at both. pinSlot is written only when an object is returned.
TDigitComp* TCircuitDatabase::FindConnectionAt(TGridPoint p, int kind, int32_t& pinSlot) const {
  if (kind != kindWire) {
    if (TDigitComp* n = FirstAtPoint(catBusNodes, p, [&](const TDigitComp* o) { return o->P1 == p; })) {
      pinSlot = 1;
      return n;
    }
  }
  if (kind != kindBus) {
    if (TDigitComp* n = FirstAtPoint(catWireNodes, p, [&](const TDigitComp* o) { return o->P1 == p; })) {
      pinSlot = 1;
      return n;
    }
  }
  // Component pins are offered to wires and buses only, so two components whose pins touch are not
  // linked directly.
  if (kind == kindWire || kind == kindBus) {
    auto hasPin = [&](const TDigitComp* o) { return PinSlotAt(*o, p) >= 0; };
    if (TDigitComp* c = FirstAtPoint(catComponents, p, hasPin)) {
      pinSlot = PinSlotAt(*c, p);
      return c;
    }
  }
  auto segmentAnswer = [&](TDigitComp* s) {
    // Slot 1 or 2 names the end that lies on the point, and -1 means the point is between them.
    // ClassifyEndPoint takes -1 as the sign that the segment must be split.
    pinSlot = s->P1 == p ? 1 : (s->P2 == p ? 2 : -1);
    return s;
  };
  if (kind != kindBus) {
    if (TDigitComp* s = FirstAtPoint(catWireSegments, p, [&](const TDigitComp* o) { return Holds(*o, p); }))
      return segmentAnswer(s);
  }
  if (kind == kindWire) return nullptr;
  if (TDigitComp* s = FirstAtPoint(catBusSegments, p, [&](const TDigitComp* o) { return Holds(*o, p); }))
    return segmentAnswer(s);
  return nullptr;
}

// --- By rectangle ------------------------------------------------------------------------

namespace {

// Taking one unit off each side lets objects touch without counting as overlapping. {0,0,10,10}
// becomes {1,1,9,9}, which no longer reaches a neighbour whose left edge is at 10.
TGridRect Shrunk(const TGridRect& r) { return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}; }

}  // namespace

// Uses the index where it can and otherwise falls back to scanning the category. The bounds are
// tested in both cases, so the two ways apply the same rule.
template <class Pred>
TDigitComp* TCircuitDatabase::FirstOverlapping(int itemCategory, const TGridRect& rect, Pred pred) const {
  const TGridRect q = Shrunk(rect);
  auto overlaps = [&](const TDigitComp* o) { return pred(o) && RectsOverlap(q, o->Bounds); };
  const auto& v = categories_[static_cast<size_t>(itemCategory)];
  TDigitComp* best = nullptr;
  const bool indexed = index_->ForRect(itemCategory, q, static_cast<int64_t>(v.size()) + 16, [&](TDigitComp* o) {
    if (overlaps(o) && (!best || ListOrderLess(o, best))) best = o;
  });
  // When ForRect reports false, whatever best holds is ignored. The scan below may stop at its
  // first hit because the category is already in list order.
  if (indexed) return best;
  for (TDigitComp* o : v)
    if (overlaps(o)) return o;
  return nullptr;
}

TDigitComp* TCircuitDatabase::ComponentOverlapping(const TGridRect& rect, TIterFilter filter) const {
  return FirstOverlapping(catComponents, rect, [&](const TDigitComp* o) { return PassesFilter(*o, filter); });
}

// Compares identifiers, not addresses, so a component is not reported as overlapping itself even
// when self is a separate record with the same identifier.
TDigitComp* TCircuitDatabase::OtherComponentOverlapping(const TGridRect& rect, const TDigitComp& self) const {
  return FirstOverlapping(catComponents, rect, [&](const TDigitComp* o) { return o->ID != self.ID; });
}

TDigitComp* TCircuitDatabase::WireOverlapping(const TGridRect& rect, TIterFilter filter) const {
  return FirstOverlapping(catWireSegments, rect, [&](const TDigitComp* o) { return PassesFilter(*o, filter); });
}

TDigitComp* TCircuitDatabase::BusOverlapping(const TGridRect& rect, TIterFilter filter) const {
  return FirstOverlapping(catBusSegments, rect, [&](const TDigitComp* o) { return PassesFilter(*o, filter); });
}

// Returns false and a zero rectangle when the scope holds no objects. A scope other than the paste
// group or the selection covers the whole circuit.
bool TCircuitDatabase::GetBoundingRect(TObjectScope scope, TGridRect& rect) const {
  rect = {0, 0, 0, 0};
  if (scope == TObjectScope::PasteGroup ? IsPasteGroupEmpty() : IsEmpty()) return false;
  // Starts inside out, so the first object sets all four sides. Bounds {2,3,5,6} and {4,1,9,4}
  // then give {2,1,9,6}.
  TGridRect u{kMaxInt, kMaxInt, -kMaxInt, -kMaxInt};
  bool any = false;
  auto take = [&](const TDigitComp* o) {
    u.Left = std::min(u.Left, o->Bounds.Left);
    u.Top = std::min(u.Top, o->Bounds.Top);
    u.Right = std::max(u.Right, o->Bounds.Right);
    u.Bottom = std::max(u.Bottom, o->Bounds.Bottom);
    any = true;
  };
  if (scope == TObjectScope::PasteGroup) {
    for (int i = 0; i < PasteCount(); ++i) take(PasteItemAt(i));
  } else if (scope == TObjectScope::Selection) {
    for (const TDigitComp* o : selection_) take(o);
  } else {
    for (int i = 0; i < ItemCount(); ++i) take(ItemAt(i));
  }
  // The circuit can have objects while the selection has none; without this check the inside-out
  // start value would be returned.
  if (!any) return false;
  rect = u;
  return true;
}

bool TCircuitDatabase::FirstSelected(TSelectedKinds kinds, TDigitComp*& object) const {
  object = nullptr;
  // The first selected object in list order: the selection list is walked
  // instead of the whole circuit.
  for (TDigitComp* o : selection_) {
    // Entries that are no longer listed or no longer marked as selected are passed over, so the
    // selection list is not taken at its word.
    if (!o->List.InList || !o->Selected) continue;
    bool fits;
    if (kinds == TSelectedKinds::Components)
      fits = !SegmentAndNodeKinds.Contains(o->Kind);
    else if (kinds == TSelectedKinds::Segments)
      fits = SegmentKinds.Contains(o->Kind);
    else
      fits = !NodeKinds.Contains(o->Kind);
    // The order of the selection list is not relied on; each fitting object is compared, and the
    // earliest in list order stays.
    if (fits && (!object || ListOrderLess(o, object))) object = o;
  }
  return object != nullptr;
}

// A VEX8 counts as a clock source too, in line with the clock rate index it receives when it is
// created.
int TCircuitDatabase::CountClockSources() const {
  int n = 0;
  for (const TDigitComp* o : categories_[catComponents])
    if (o->Kind == kindClock || o->Kind == kindVEX8) ++n;
  return n;
}

namespace {

// Only the pattern is scanned, so a "%s" inside an inserted name is copied as it stands. A fourth
// placeholder would also be copied literally, and an omitted third argument is inserted as an
// empty string.
std::string Format(const char* pattern, const std::string& a, const std::string& b, const std::string& c = {}) {
  // Patterns hold "%s" placeholders only, filled in order.
  std::string out;
  const std::string* args[] = {&a, &b, &c};
  int next = 0;
  for (const char* s = pattern; *s; ++s) {
    if (s[0] == '%' && s[1] == 's' && next < 3) {
      out += *args[next++];
      ++s;
    } else {
      out += *s;
    }
  }
  return out;
}

}  // namespace

void TCircuitDatabase::GetObjectInfoAtPoint(TGridPoint p, TDigitComp*& object, std::string& text) const {
  // Nodes come first, then the inside of a segment, then components. Because segment ends are left
  // out, a point where a wire meets a component within its bounds describes the component.
  object = NodeAtPoint(p);
  if (!object) object = SegmentInteriorAt(p);
  if (!object) object = ComponentAtPoint(p);
  if (!object) {
    text.clear();
    return;
  }
  const std::string n = std::to_string(GetIDNumber(object->ID));
  const std::string k = TPinTables::GetKindName(object->Kind);
  if (object->Kind == kindWire) {
    if (!object->Nets.empty() && object->Nets[0])
      text = Format(">>  %s  [id=%s, net=%s]", k, n, std::to_string(object->Nets[0]->Number));
  } else if (object->Kind == kindBus) {
    if (object->Nets.empty()) return;
    std::string name = " (unnamed)";
    // The name belongs to the whole set of connected bus segments, not to this one segment, so it
    // is read from the set. The short name is added in brackets only if there is one.
    if (object->SegmentSet && object->SegmentSet->HasNamingSegment()) {
      name = "\"" + object->SegmentSet->GetBusName() + "\"";
      const std::string shortName = object->SegmentSet->GetBusShortName();
      if (!shortName.empty()) name += " (\"" + shortName + "\")";
    }
    std::string nets;
    for (size_t i = 0; i < object->Nets.size(); ++i) {
      if (i > 0) nets += ", ";
      nets += object->Nets[i] ? std::to_string(object->Nets[i]->Number) : "?";
      // The list is cut after eleven numbers to keep the text short on wide buses.
      if (i == 10) {
        nets += "...";
        break;
      }
    }
    // The wire range follows from the lowest index and the width: lowest index 4 and width 8 give
    // wires[4..11].
    const int lo = object->BusFormat.LowestIndex;
    const int width = object->BusFormat.Width;
    text = ">>  " + k + "  " + name + "  [id=" + n + ", size=" + std::to_string(width) + ", wires[" +
           std::to_string(lo) + ".." + std::to_string(lo + width - 1) + "], nets=" + nets + "]";
  } else if (object->Kind == kindBusTap) {
    text = "?????????";
  } else {
    text = Format(">>  %s  [id=%s]", k, n);
  }
}

// --- FPGA pin assignments --------------------------------------------------------------

void TCircuitDatabase::StorePinAssignList(TPinAssignList& source, TPinAssignList& target) {
  // The list is moved, not copied, and source ends up empty; the last clear makes that certain,
  // since a moved-from list has no guaranteed content. The two arguments must be different lists,
  // because passing the same one twice would empty it. The circuit is marked as modified even if
  // both lists were empty.
  target.clear();
  if (!source.empty()) target = std::move(source);
  source.clear();
  SetModified(true);
}

}  // namespace zelk
