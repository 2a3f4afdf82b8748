#pragma once
// The modes the database's operations are asked in and the codes some of
// them answer, as named types.  Every value keeps the number it has always
// had: where one is stored, shown or handed to another program, the code
// converts it explicitly at that place.  A value outside the names (a cast
// from a stray number) is refused or treated as the operations document.

#include <cstdint>

namespace gant {
enum class TLoadResult : uint8_t;  // fsm/StateMachineInterpreter.h
}  // namespace gant

namespace zelk {

// Why an object gets its auxiliary record: it is placed new, brought back
// by the undo of its deletion (keeping the record it still holds) or pasted
// as a copy of another object.
enum class TAuxSetup : uint8_t {
  Place = 0,
  Restore = 1,
  Paste = 2,
};

constexpr bool IsAuxSetup(TAuxSetup how) { return static_cast<uint8_t>(how) <= static_cast<uint8_t>(TAuxSetup::Paste); }

// Which edit connects an object: an insertion, a move or a paste.  Only a
// move and a paste join segment sets and super-sets.
enum class TConnectMode : uint8_t {
  Insert = 0,
  Move = 1,
  Paste = 2,
};

// How a selection by rectangle or point treats the selection before it:
// Replace starts afresh; Extend adds what the rectangle holds, or toggles
// the object at the point.
enum class TSelectMode : uint8_t {
  Extend = 0,
  Replace = 1,
};

// The objects a bounding rectangle is taken over.
enum class TObjectScope : uint8_t {
  All = 0,
  Selection = 1,
  PasteGroup = 2,
};

// The selected objects FirstSelected looks at: any but nodes, components
// only, or wire and bus segments only.
enum class TSelectedKinds : uint8_t {
  AnyButNodes = 0,
  Components = 1,
  Segments = 2,
};

// How new bus taps are numbered: each one index lower, always index 0, or
// each one index higher.  The sign of a stray value decides.
enum class TTapNumbering : int32_t {
  Down = -1,
  Zero = 0,
  Up = 1,
};

// Whether a tap's new index also sets the numbering that the tap counter
// and the next tap placed continue from (right after an insertion).
enum class TTapSequence : uint8_t { Single, Continue };

constexpr int TapNumberingSign(TTapNumbering numbering) {
  const auto value = static_cast<int32_t>(numbering);
  return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// What became of a state-machine file asked for a block or named by a
// circuit.  1..4 and 9 are the codes of the machine interpreter's load,
// carried through unchanged.
enum class TFSMFileCode : uint8_t {
  Ready = 0,
  NoValidTable = 1,
  CodesCut = 2,
  NotFSM = 3,
  NoName = 4,
  NotFound = 5,
  NotInCircuit = 6,  // the circuit names a machine its library lacks
  Conflict = 7,      // an embedded file of that name differs
  Failed = 9,
};

// The code of an interpreter's load as a file code (the numbers agree).
constexpr TFSMFileCode FSMFileCodeOfLoad(gant::TLoadResult load) { return static_cast<TFSMFileCode>(load); }

}  // namespace zelk
