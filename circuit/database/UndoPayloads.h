#pragma once
// The records an undo entry keeps, one payload type per kind (the comment
// beside each names it).  A payload owns whatever its edit took out of the
// circuit and only points at objects still in it, so dropping an entry frees
// exactly what the edit removed.  The object records are those of
// CircuitDatabase.h, which includes this header; code that makes or drops a
// payload includes that header.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/UndoJournal.h"
#include "circuit/records/InputVectors.h"

namespace zelk {

struct TDigitComp;
class TAuxRecord;
struct TFSMstream;
struct TVEX8FirmWare;

// What lay at a pin or segment end when it was connected.  Case 1: the
// interior of segment TargetSegment (split into Extra1 and Extra2 with node
// Extra3); 2: a free end or pin Target; 3: the in-line free end EndIndex of
// TargetSegment (absorbed); 4: a linked end Target linked to Extra1, joined
// by node Extra2; 5: node Target.  Segments taken out of the circuit are
// owned here until undo puts them back.
struct TInfoPinIns {
  uint8_t Case = 0;
  int64_t Target = 0;
  std::unique_ptr<TDigitComp> TargetSegment;
  TDigitComp* TargetRef = nullptr;  // the segment of cases 1 and 3, also while it is owned elsewhere
  int32_t EndIndex = 0;
  int64_t Extra1 = 0;
  int64_t Extra2 = 0;
  int64_t Extra3 = 0;
};
using TInfoPinInserts = std::vector<TInfoPinIns>;

// How one link slot was cut loose.  Case 1: a direct link; 2: a full node
// lost a place; 3: Node and the straight-through Segment1 and Segment2 were
// replaced by segment Merged; 4: Node was taken out and its two other links
// joined.  Objects taken out are owned here.
struct TInfoPinDel {
  uint8_t Case = 0;
  std::unique_ptr<TDigitComp> Node;
  std::unique_ptr<TDigitComp> Segment1;
  std::unique_ptr<TDigitComp> Segment2;
  int64_t Merged = 0;
};
using TInfoPinDeletes = std::vector<TInfoPinDel>;

// Segments whose names a bus-name recovery gave (not owned).
using TNamedSegmentList = std::vector<TDigitComp*>;

struct TInsertedSegmInfo : TUndoPayload {  // kind 1
  int64_t ID = 0;
  std::array<TInfoPinIns, 2> Ends;
};

struct TInsertedCompInfo : TUndoPayload {  // kind 2
  int64_t ID = 0;
  TInfoPinInserts Pins;
};

struct TDeletedSegmInfo : TUndoPayload {  // kind 3
  std::unique_ptr<TDigitComp> Segment;
  std::array<TInfoPinDel, 2> Ends;
  TNamedSegmentList NewlyNamed;
  bool RebuildAfterUndo = true;
};

struct TDeletedCompInfo : TUndoPayload {  // kind 4
  std::unique_ptr<TDigitComp> Component;
  TInfoPinDeletes Pins;
  std::unique_ptr<TFSMstream> FSMFile;
  TNamedSegmentList NewlyNamed;
  bool RebuildAfterUndo = true;
};

struct TSelectionDeleteInfo : TUndoPayload {  // kind 5
  TUndoJournal SubJournal;
  TNamedSegmentList NewlyNamed;
};

struct TMovedSegmInfo : TUndoPayload {  // kind 6
  TDigitComp* Segment = nullptr;
  std::unique_ptr<TDigitComp> Held;  // the segment while it is out of the item list
  std::array<TInfoPinDel, 2> Unlink;
  int64_t SavedLink1 = 0;
  int64_t SavedLink2 = 0;
  bool Connected = false;
  std::array<TInfoPinIns, 2> NewEnds;
};

struct TMovedCompInfo : TUndoPayload {  // kind 7
  TDigitComp* Component = nullptr;
  std::unique_ptr<TDigitComp> Held;  // the component while it is out of the item list
  TInfoPinDeletes Unlink;
  std::vector<int64_t> SavedLinks;
  TInfoPinInserts NewPins;
};

struct TMoveInfo : TUndoPayload {  // kind 8
  TGridPoint Offset{};
  TUndoJournal SubJournal;
};

struct TPasteInfo : TUndoPayload {  // kind 9
  TUndoJournal SubJournal;
};

struct TTextBoxResizeInfo : TUndoPayload {  // kind 10
  TDigitComp* TextBox = nullptr;
  TGridPoint OldP1{};
  TGridPoint OldP2{};
  TGridRect OldBounds{};
};

struct TTextBoxArrowInfo : TUndoPayload {  // kind 11
  TDigitComp* TextBox = nullptr;
  int64_t OldTarget = 0;
  int32_t OldProperties = 0;
};

struct TTextBoxUpdateInfo : TUndoPayload {  // kind 12
  TDigitComp* TextBox = nullptr;
  std::unique_ptr<TAuxRecord> OldData;
};

struct TIntTimerUpdateInfo : TUndoPayload {  // kind 13
  TDigitComp* Timer = nullptr;
  int32_t OldPeriod = 0;
  std::string OldName;
};

struct TTapIndexInfo : TUndoPayload {  // kind 14
  TDigitComp* Tap = nullptr;
  TBusFormat OldFormat;
  bool AutoIncrementRequest = false;
};

struct TTapGroupItem {
  TDigitComp* Tap = nullptr;
  int32_t WireIndex = 0;
};
using TTapGroupArray = std::vector<TTapGroupItem>;

struct TTapGroupOffsetInfo : TUndoPayload {  // kind 15
  TTapGroupArray Taps;
};

struct TFlashRomInfo : TUndoPayload {  // kind 16
  TDigitComp* Board = nullptr;
  std::unique_ptr<TVEX8FirmWare> OldFirmware;
};

struct TPropCompInfo : TUndoPayload {  // kind 17
  TDigitComp* Component = nullptr;
  int32_t OldClockRateIndex = 0;
  int32_t OldInitialValue = 0;
  std::string OldName;
};

struct TBusIndexesInfo : TUndoPayload {  // kind 19
  std::vector<std::pair<TDigitComp*, int16_t>> Pairs;
};

struct TBusFormatInfo : TUndoPayload {  // kinds 20 and 21
  TDigitComp* Bus = nullptr;
  TBusFormat OldFormat;
};

struct TInitialValueInfo : TUndoPayload {  // kind 22
  TDigitComp* Component = nullptr;
  int32_t OldClockRateIndex = 0;
  int32_t OldInitialValue = 0;
};

struct TTimingVerticalListInfo : TUndoPayload {  // kind 23
  std::vector<TTrackOrderRecord> Records;
  std::string Name;
};

struct TTimingGroupInfo : TUndoPayload {  // kind 24
  TUndoJournal SubJournal;
};

struct TPaperFormatInfo : TUndoPayload {  // kind 26
  uint8_t OldIndex = 0;
};

}  // namespace zelk
