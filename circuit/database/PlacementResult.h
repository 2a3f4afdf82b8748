#pragma once
// What placing an object comes to: the rule a placement check or a placing
// operation (insert, move, paste, text-box resize) ran into, the objects
// that break it, and what the operation made.  The numbers of the codes are
// fixed: the editor's refusal texts are indexed by them and traces show them.
// A check that passes leaves every offender empty.

#include <array>
#include <cstdint>
#include <string>

#include "circuit/database/BasicObject.h"
#include "circuit/database/ObjectIteration.h"

namespace zelk {

struct TDigitComp;

enum class TPlacementCode : uint8_t {
  Done = 0,
  NothingToDo = 1,  // a segment whose two points coincide, or no object to act on
  OutsideMargins = 2,
  TextBoxTooSmall = 3,
  WireOverComponent = 4,
  BusOverComponent = 5,
  ComponentOverlap = 6,
  WireAcrossPin = 7,
  BusAcrossPin = 8,
  WireAcrossEnd = 9,
  BusAcrossEnd = 10,
  WireOnBusPin = 11,
  BusOnWirePin = 12,
  BusOnOtherWidthPin = 13,
  WireOnBus = 14,
  BusOnWire = 15,
  BusOnOtherWidthBus = 16,
  BusOnOtherIndexBus = 17,
  BusNamesDiffer = 18,
  SplitNamesDiffer = 19,
  UnsizedBus = 20,
  PinOnPin = 21,
  WirePinOnBus = 22,
  BusPinOnWire = 23,
  BusPinOtherWidth = 24,
  WireAlongWire = 25,
  BusAlongWire = 26,
  WireAlongBus = 27,
  BusAlongBus = 28,
  ComponentOverWire = 29,
  ComponentOverBus = 30,
  FSMUnreadable = 36,
  Failed = 37,  // an exception, or the object was not made
};

// The number a code is shown and indexed by.
constexpr uint8_t PlacementCodeNumber(TPlacementCode code) { return static_cast<uint8_t>(code); }

struct TPlacementResult {
  TPlacementCode Code = TPlacementCode::Done;
  // The objects in the way, in the order the rule names them (two buses of
  // different names, up to three around a split); the rest stay empty.
  std::array<TDigitComp*, 3> Offenders{};
  // A component's bounds at the place it was checked for (the last one
  // checked when an operation checks several).
  TGridRect Bounds{};
  // The component or segment an insertion listed.
  TDigitComp* Made = nullptr;
  // The placement counter after a component insertion.
  int32_t Count = 0;
  // A paste: the bounds of the paste group before the offset.
  TGridRect GroupRect{};

  bool Done() const { return Code == TPlacementCode::Done; }
  // Sets the code and hands the result back as it stands.
  TPlacementResult& With(TPlacementCode code) {
    Code = code;
    return *this;
  }
};

// What a segment check looks at.  The segment runs from P1 to P2 shifted by
// Offset; StartOnly checks only P1 (the start of a segment being drawn) and
// NamesOnly only the rules of bus names.  Name is the name the bus would
// carry; Filter selects the objects it is checked against (an item filter).
struct TSegmentQuery {
  TGridPoint P1;
  TGridPoint P2;
  TGridPoint Offset{0, 0};
  bool StartOnly = false;
  bool NamesOnly = false;
  const std::string& Name;
  int Kind;
  TIterFilter Filter;
  TGridRect Margins;
};

}  // namespace zelk
