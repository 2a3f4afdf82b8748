#pragma once
// Bus taps, splits and bus labels.  TTapCounter is the wire index proposed
// for new taps, which the database owns (TapCounter()); the functions below
// work through the database's public interface: what a tap or split sits
// on, the tap and bus-index changes of the dialogs and the bus label flags
// and position, each change with its undo entry and its revert.  The changes
// that rebuild the nets refuse (false, nothing recorded) while a run holds
// the circuit.

#include <cstdint>

#include "circuit/database/BasicObject.h"
#include "circuit/database/DatabaseRecords.h"
#include "circuit/database/ModesAndResults.h"
#include "circuit/database/UndoPayloads.h"

namespace zelk {

class TCircuitDatabase;
struct TDigitComp;

// The last wire index a tap can take; indexes run from 0.
constexpr int32_t kLastTapWireIndex = 63;

// The numbering of new taps: each new tap takes the index after the last
// one in the direction of Mode (or 0), held within 0..kLastTapWireIndex.
class TTapCounter {
 public:
  TTapNumbering Mode = TTapNumbering::Up;
  int32_t NextIndex = 0;  // the index the last tap took

  void Reset() {
    Mode = TTapNumbering::Up;
    NextIndex = 0;
  }
  // Steps NextIndex and answers it.
  int32_t Next();
};

// The bus a tap or split sits on (a split: its first linked pin); none for
// other objects.
TDigitComp* FindTapOrSplitBus(const TCircuitDatabase& db, const TDigitComp* object);
TBusTapInfo GetBusTapInfo(const TCircuitDatabase& db, const TDigitComp& tap);
TSplitWiringInfo GetSplitWiringInfo(const TCircuitDatabase& db, const TDigitComp& split);
// A bus node draws its dot unless a tap meets at most two buses there.
bool IsBusJunctionVisible(const TDigitComp* node);

// A new wire index for one tap; continuing a sequence, the tap counter takes
// Numbering and continues from it, and so does a tap template.
bool UpdateBusTap(TCircuitDatabase& db, TDigitComp* tap, TTapSequence sequence, int32_t index, TTapNumbering numbering);
// Steps every selected tap by Direction (0: checks only) when all can take
// it; UpAllowed and DownAllowed tell whether a further step could follow.
bool UpdateSelectedTapIndexes(TCircuitDatabase& db, int direction, bool& upAllowed, bool& downAllowed);
// Records the stepped group's old indexes as one entry; false and nothing
// recorded when no index differs.  Taps is emptied.
bool SaveUndoSelectedTapIndexes(TCircuitDatabase& db, TTapGroupArray& taps);
// The lowest index of every bus segment of the bus's set.
bool ChangeBusSegmentSetIndexes(TCircuitDatabase& db, TDigitComp* bus, const TBusFormat& format);
// False when the format is the bus's own or a run holds the circuit (then
// nothing is recorded).
bool ChangeBusLabelFlags(TCircuitDatabase& db, TDigitComp* bus, const TBusFormat& format);
void ChangeBusLabelPosition(TCircuitDatabase& db, TDigitComp* bus, int16_t position);

// Reverts of the entries above.
void UndoUpdateBusTap(TCircuitDatabase& db, TTapIndexInfo& info);
void UndoTapsGroupUpdate(TCircuitDatabase& db, TTapGroupArray& taps);
void UndoChangeBusSegmentSetIndexes(TCircuitDatabase& db, TBusIndexesInfo& info);

}  // namespace zelk
