#pragma once
// Walking the objects of the circuit.  A category picks the objects walked
// (the whole item list, one kind of object or the paste group), a filter
// keeps those with a given selection state or kind.  The walk follows
// ascending identifiers; an iterator is invalid after any change of the
// item list.

#include <cstdint>

namespace zelk {

struct TDigitComp;

enum class TIterCategory : uint8_t {
  All = 0,
  Components = 1,
  WireSegments = 2,
  BusSegments = 3,
  WireNodes = 4,
  BusNodes = 5,
  PasteGroup = 6,
};

enum class TIterFilter : uint8_t {
  All = 0,
  Selected = 1,
  NotSelected = 2,
  SelectedNotMarked = 3,
  NeitherSelectedNorMarked = 4,
  NotSegment = 5,
  WireSegments = 6,
  BusSegments = 7,
  Segments = 8,
};

// Walks one category with a filter in ascending identifier order.
struct TObjectIterator {
  int Position = 0;
  TDigitComp* Previous = nullptr;
  TIterCategory Category = TIterCategory::All;
  TIterFilter Filter = TIterFilter::All;
};

}  // namespace zelk
