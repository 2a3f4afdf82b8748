#pragma once
// The record of one circuit object (TDigitComp) and the records it owns: the
// auxiliary record of the special kinds, the firmware of a board, the FPGA
// pin assignments.  The database makes and files them (NewObject); the
// record itself keeps no invariant beyond what its fields say.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/CircuitHost.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/records/InputVectors.h"

namespace zelk {

struct TNetRecord;
class TSegmentSet;

using TPinCoordinates = std::vector<TGridPoint>;
using TIDToPins = std::vector<int64_t>;
using TNetListArray = std::vector<TNetRecord*>;  // nets are owned by the database's net list

// One FPGA pin assignment of an object; the values belong to the export.
struct TPinAssignItem {
  uint8_t BoardIndex = 0;
  int32_t Value1 = 0;
  uint8_t Value2 = 0;
  int32_t Value3 = 0;
  int32_t Value4 = 0;
  int32_t Value5 = 0;
  friend bool operator==(const TPinAssignItem&, const TPinAssignItem&) = default;
};
using TPinAssignList = std::vector<TPinAssignItem>;
// The list behind Source, or an empty one.
inline TPinAssignList CopyPinAssignList(const TPinAssignList* source) { return source ? *source : TPinAssignList(); }
inline void FreePinAssignItems(TPinAssignList* list) {
  if (list) list->clear();
}
inline void FreePinAssignList(TPinAssignList* list) {
  if (list) list->clear();
}

// Input and output counts of the state machine of an FSM block.
struct TFSMPinCounts {
  int32_t Inputs = 8;
  int32_t Outputs = 8;
};

// The kind-specific auxiliary record of the special components.
class TAuxRecord {
 public:
  virtual ~TAuxRecord() = default;
  // FSM blocks: the counts of the attached machine; false for other records.
  virtual bool FSMPinCounts(TFSMPinCounts& counts) const {
    (void)counts;
    return false;
  }
  // FSM blocks: the name of the library entry of the attached machine.
  virtual std::string LibraryName() const { return {}; }
};

// Working slots of DIP switches, LED bars, displays, the adder and the timer.
class TSlotRecord : public TAuxRecord {
 public:
  explicit TSlotRecord(size_t count) : Slots(count, 0) {}
  std::vector<int32_t> Slots;
};

// Text and style of a text box.
class TTextBoxData : public TAuxRecord {
 public:
  std::string Text;
  bool Bordered = false;
  bool Opaque = false;
  bool Shadowed = false;
  uint32_t BackgroundColor = 0;
  uint32_t BorderColor = 0;
  uint32_t ShadowColor = 0;
  int32_t FontNameIndex = 0;
  int32_t FontHeightIndex = 0;
  uint32_t FontColor = 0;
  bool Bold = false;
  bool Italic = false;
  int32_t TextMargin = 0;
  int32_t TextAlign = 0;
  int64_t ArrowTarget = 0;
  int32_t ArrowProperties = 0;
};

// The program a microcomputer board runs.
struct TVEX8FirmWare {
  std::string FileName;
  double FileDate = 0;
  int32_t Size = 0;
  std::vector<uint8_t> Contents;
  TVEX8WindowsPlacement Placement;
};

// Kept by the item list for its indexes; not part of the object's data and
// never copied.
struct TListBookkeeping {
  uint64_t Stamp = 0;  // order of entry; the later of two equal identifiers comes first
  bool InList = false;
  bool Indexed = false;
  bool Misfiled = false;  // its identifier names a kind of another category
  TGridRect IndexedRect{};
};

// The orientation every wire and bus node carries.
inline constexpr uint8_t kNodeOrientation = 7;

// One object of a circuit.  A new record is zero-filled; the factories of the
// database (NewObject) give it its real values.
struct TDigitComp {
  TDigitComp() = default;
  TDigitComp(const TDigitComp&) = delete;
  TDigitComp& operator=(const TDigitComp&) = delete;
  ~TDigitComp();

  int64_t ID = 0;
  uint8_t Kind = 0;
  // 0..3 components, taps, splits, text boxes; 7 nodes; 4/5 horizontal and
  // vertical segments.
  uint8_t Orientation = 0;
  TGridPoint P1{};
  TGridPoint P2{};
  TGridRect Bounds{};
  TGridRect LabelRect{};  // bus segments; Left -1 when no label is shown
  std::string Name;
  TCompPinTable PinTable;
  int32_t PinCount = 0;
  int32_t NodeDegree = 0;
  TPinCoordinates PinCoords;
  TIDToPins Links;
  TBusFormat BusFormat{0, 0, 0, 0};
  TSegmentSet* SegmentSet = nullptr;
  int32_t BusNumber = 0;
  TNetListArray Nets;
  bool Selected = false;
  bool Marked = false;
  std::array<int32_t, 2> ScanStamps{};
  int32_t ObservedIndex = 0;
  bool Changed = false;
  int32_t ClockRateIndex = 0;
  int32_t InitialValue = 0;
  TInputVectorList InputVectors;
  TPinAssignList PinAssignments;
  std::array<int32_t, 3> ExportIndexes{};
  // The auxiliary record of the special kinds; for the other kinds the
  // simulator keeps the kernel element index in KernelIndex instead.
  std::unique_ptr<TAuxRecord> AuxData;
  int64_t KernelIndex = 0;
  // Boards: their firmware; one-bit inputs (100..104): the kernel input port.
  std::unique_ptr<TVEX8FirmWare> Firmware;
  int32_t InputPortNumber = 0;
  uint8_t LogicLevel = 0;

  TListBookkeeping List;

  bool IsSegment() const { return Kind == kindWire || Kind == kindBus; }
  bool IsNode() const { return Kind == kindWireNode || Kind == kindBusNode; }
};

// Whether the point is on the drawn label of a bus segment.
inline bool PointInBusLabel(int32_t x, int32_t y, const TDigitComp& object) {
  return object.Kind == kindBus && object.LabelRect.Left != -1 && TBasicObject::PointInRect(x, y, object.LabelRect);
}

}  // namespace zelk
