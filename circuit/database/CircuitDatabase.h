#pragma once
// The in-memory circuit: one TDigitComp (ObjectRecord.h) per object in the
// ordered item list, threaded into five categories, and the state of the
// circuit as a whole.  What it owns are parts of their own: the undo journal
// and its payloads (UndoJournal.h, UndoPayloads.h), filled by UndoPushes.h and
// played back by UndoPlayer.h; the selection (Selection.h); the events to its
// owner (CircuitEvents.h); the kinds' pin tables (PinTables.h); the netlist
// (NetList.h); the state-machine library and the file of the next block
// (StateMachineLibrary.h, PendingFSMFile.h); the tap counter (BusTaps.h); and
// the codec of the circuit file and clipboard stream (CircuitFileCodec.h).
// Edits that need only the public interface are free functions beside them
// (BusTaps.h, AuxData.h, Firmware.h, ErrorCheck.h).
//
// Lookups by identifier, point and rectangle answer what a walk of the item
// list in ascending identifier order would find first, but go through
// indexes kept beside the list: the categories are sorted vectors and every
// object of the list sits in a grid of cells.  Code that changes the bounds,
// points or pin coordinates of an object that is in the list calls
// UpdateBoundingRect, OffsetObject or ReindexObject afterwards.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/BusTaps.h"
#include "circuit/database/CircuitEvents.h"
#include "circuit/database/CircuitHost.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/database/DatabaseRecords.h"
#include "circuit/records/InputVectors.h"
#include "circuit/database/DocumentBase.h"
#include "circuit/database/NetList.h"
#include "circuit/database/ObjectIteration.h"
#include "circuit/database/ModesAndResults.h"
#include "circuit/database/ObjectRecord.h"
#include "circuit/database/PendingFSMFile.h"
#include "circuit/database/PinTables.h"
#include "circuit/database/PlacementResult.h"
#include "circuit/database/SegmentSets.h"
#include "circuit/database/Selection.h"
#include "circuit/database/StateMachineLibrary.h"
#include "circuit/database/UndoJournal.h"
#include "circuit/database/UndoPayloads.h"
#include "circuit/database/UndoPushes.h"
#include "circuit/values/BusAliases.h"
#include "circuit/values/TraceSites.h"

namespace zelk {

class TCircuitFileCodec;
class TLookupIndex;

class TCircuitDatabase : public TDocumentBase {
 public:
  explicit TCircuitDatabase(TCircuitHost& host = NullCircuitHost());
  ~TCircuitDatabase() override;

  TCircuitHost& CircuitHost() const { return circuitHost_; }

  // --- Item list -----------------------------------------------------------
  void Clear() override;
  bool CompareItems(const TDigitComp& a, const TDigitComp& b) const override;
  bool ReadData(const std::string& fullFileName) override;
  bool WriteData(const std::string& fullFileName) override;
  std::unique_ptr<TDigitComp> CopyItem(const TDigitComp* source) override;
  void DisposeItem(std::unique_ptr<TDigitComp>& item) override;
  void DisposePasteItem(std::unique_ptr<TDigitComp>& item) override;
  void RebuildChains() override;
  void ClearChains();
  // Clear, with the nets, sets and labels dropped before the objects go.
  void ClearCircuitAndNetlist();

  // --- Pin tables and identifiers (PinTables.h) -------------------------------
  const TPinTables& PinTables() const { return pinTables_; }
  int64_t MakePinID(const TDigitComp& object, int32_t pin) const;

  // --- Records ---------------------------------------------------------------
  int32_t GetPinCount(const TDigitComp& object) const;
  void ComputePinCoords(TDigitComp& object, const TFSMPinCounts* fsm = nullptr);
  void ClearLinks(TDigitComp& object);
  void DisposeAuxData(TDigitComp& object, bool releaseLibraryEntry);
  void FreeInputVectors(TDigitComp& object);

  // --- Geometry ---------------------------------------------------------------
  void UpdateBoundingRect(TDigitComp& object);
  void OffsetObject(TDigitComp& object, TGridPoint offset);
  // Tells the lookup indexes that the geometry of an object changed.
  void ReindexObject(TDigitComp& object);

  // --- Paper format, zoom, board, track order ---------------------------------
  void SetPaperFormat(int index);
  int GetPaperFormat() const;
  int32_t PaperFormatCode() const { return paperFormat_; }
  void SetPaperFormatCode(int32_t code) { paperFormat_ = code; }
  void ChangePaperFormat(int index);
  void SetPaperFormatNoUndo(int index);
  int32_t Zoom = 5;
  uint8_t FPGABoard = 0;
  TBusFormat NewBusFormat{8, 0, 0, -3};
  int32_t PlacementCounter = 0;
  TDigitComp& PlacementRecord() { return *placementRecord_; }
  void GetVerticalList(TVerticalList& target) const;
  TVerticalList& TrackOrder() { return trackOrder_; }
  void StoreVerticalList(const TVerticalList& newOrder, const std::vector<TObservedValueChange>& changes);

  // --- Embedded state-machine files -----------------------------------------------
  TStateMachineLibrary& FSMLibrary() { return fsmLibrary_; }
  const TStateMachineLibrary& FSMLibrary() const { return fsmLibrary_; }

  // --- Auxiliary data, text boxes and timers (AuxData.cpp) ---------------------
  // The zero-filled record of the object's kind (an empty TTextBoxData for a
  // text box), stored in the object; none for kinds without one.
  TAuxRecord* NewAuxRecord(TDigitComp& object);
  void FreeAuxRecord(TDigitComp& object);
  // Set-up of the record when an object is placed, brought back by the undo
  // of its deletion or pasted as a copy of Source: Done, FSMUnreadable
  // (the state machine cannot be read) or Failed (nothing left behind); the
  // set-ups of each kind are in AuxData.h.
  TPlacementCode AttachAuxData(TDigitComp& object, TAuxSetup how, const TDigitComp* source, TFSMstream* fsmFile);
  // The first offender is the object that blocks the new rectangle.
  TPlacementResult CheckTextBoxResize(const TDigitComp* textBox, const TGridRect& rect, const TGridRect& area) const;
  TPlacementResult ResizeTextBox(TDigitComp* textBox, const TGridRect& rect, const TGridRect& area);
  bool SetTextBoxArrow(TGridPoint p, TDigitComp* textBox);
  bool ClearTextBoxArrow(TDigitComp* textBox);
  void UpdateTextBox(TDigitComp* textBox, const TTextBoxData& data);
  // Only the period of Data is used; true when something changed.  The label
  // is compared exactly (a change of case is a change); a period outside
  // kMinIntTimerPeriod..kMaxIntTimerPeriod is refused (false).
  bool UpdateIntTimer(TDigitComp* timer, const std::string& name, const TSlotRecord& data);

  // --- State-machine file of the next block (PendingFSMFile.h); firmware is in Firmware.h
  // Prepares the pending file against the library; a conflict goes to OnFSMConflict.
  TFSMFileCode PrepareFSMFile(const std::string& path);
  TPendingFSMFile& PendingFSM() { return pendingFSM_; }
  const TPendingFSMFile& PendingFSM() const { return pendingFSM_; }

  // --- Bus taps, splits and bus labels (BusTaps.h: the tap edits and their reverts)
  TTapCounter& TapCounter() { return tapCounter_; }
  const TTapCounter& TapCounter() const { return tapCounter_; }

  // --- Iteration and lookups ----------------------------------------------------------
  void FirstObject(TObjectIterator& it, TIterCategory category, TIterFilter filter) const;
  bool NextObject(TObjectIterator& it, TDigitComp*& object) const;
  // The objects of a category in list order (categories 1..5 of the iterator).
  const std::vector<TDigitComp*>& CategoryObjects(TIterCategory category) const;

  TDigitComp* FindObjectByID(int64_t id) const;
  TDigitComp* FindComponentByID(int64_t id) const;
  TDigitComp* FindWireByID(int64_t id) const;
  TDigitComp* FindBusByID(int64_t id) const;
  TDigitComp* FindSegmentByID(int64_t id) const;
  TDigitComp* FindWireNodeByID(int64_t id) const;
  TDigitComp* FindBusNodeByID(int64_t id) const;
  TDigitComp* FindNodeByID(int64_t id) const;

  int64_t ComponentIDAtPoint(TGridPoint p) const;
  TDigitComp* ComponentAtPoint(TGridPoint p) const;
  TDigitComp* ComponentOrBusAtPoint(TGridPoint p) const;
  TDigitComp* NodeAtPoint(TGridPoint p) const;
  TDigitComp* SegmentInteriorAt(TGridPoint p) const;
  // The first wire segment holding the point, else the first bus segment.
  TDigitComp* SegmentAtPoint(TGridPoint p) const;
  int64_t HitTest(TGridPoint p, TDigitComp*& object) const;
  TDigitComp* ComponentWithPinAt(TGridPoint p, TIterFilter filter) const;
  TDigitComp* FindConnectionAt(TGridPoint p, int kind, int32_t& pinSlot) const;
  TDigitComp* ComponentOverlapping(const TGridRect& rect, TIterFilter filter) const;
  TDigitComp* OtherComponentOverlapping(const TGridRect& rect, const TDigitComp& object) const;
  TDigitComp* WireOverlapping(const TGridRect& rect, TIterFilter filter) const;
  TDigitComp* BusOverlapping(const TGridRect& rect, TIterFilter filter) const;
  bool GetBoundingRect(TObjectScope scope, TGridRect& rect) const;
  // The first selected object of those kinds in list order.
  bool FirstSelected(TSelectedKinds kinds, TDigitComp*& object) const;
  int CountClockSources() const;
  void GetObjectInfoAtPoint(TGridPoint p, TDigitComp*& object, std::string& text) const;
  // Moves Source's items into Target; the circuit is modified.
  void StorePinAssignList(TPinAssignList& source, TPinAssignList& target);

  // --- Nets, sets and super-sets ---------------------------------------------------------
  TCircuitNetlist& Netlist() { return netlist_; }
  const TCircuitNetlist& Netlist() const { return netlist_; }
  // Also resets every listed object's set reference.
  void ClearNetlist(bool labelsToo);
  void SelectNetSegments(TNetRecord& net);
  void SelectNetDrivers(TNetRecord& net);
  // Rebuild entry points of the netlist (built with the editing operations).
  void RebuildNetsAndRenumber();
  void RebuildNetsWithNameRecovery(TNamedSegmentList& named);
  // Gives the noted names back to the listed bus segments.
  void RestoreErasedNames(std::vector<TErasedBusName>& names);
  void RebuildNetListSuperSet();
  void RebuildSuperSetIDs();
  // Names the parts of buses an edit cut off their naming segment; the named
  // segments are appended to Named.
  void RecoverSuperSetBusNames(TNamedSegmentList& named);
  // Joins the wire's net with the bus wire of the tap's index.
  void MergeTapNets(TDigitComp& wire, TDigitComp& bus, int32_t tapIndex);
  // Joins the bus wires of equal absolute index.
  void MergeSplitNets(TDigitComp& a, TDigitComp& b);

  // --- Editing: placement, insertion, segments, deletion ------------------------------
  // The checks change nothing but the bus format a start-only segment check
  // adopts (the width and lowest index of what its start meets).  A
  // component check gives the component's bounds at the new place.
  TPlacementResult CheckComponentPlacement(const TDigitComp& comp, TGridPoint offset, TIterFilter filter,
                                           bool skipConflicts, const TGridRect& margins) const;
  TPlacementResult CheckSegmentPlacement(const TSegmentQuery& query, TBusFormat& busFormat) const;
  void PlaceNewObjectAt(TGridPoint p);
  // Areas of an animated device in half-grid units.
  void GetActiveAreas(const TDigitComp& object, TGridRect& area, TGridRect& area2, TGridRect& area3) const;

  // Complete records of new objects, not yet in the circuit: a fresh
  // identifier, the kind's pins at their places, the bounds, empty links and
  // what the editor gives a placed object (no name, the kind's bus format,
  // initial value and clock rate).  The auxiliary record comes with placing
  // (AttachAuxData).  A component at Place turned by Orientation, or a node
  // there with three links; wires and buses need both ends.
  std::unique_ptr<TDigitComp> NewObject(int kind, TGridPoint place, uint8_t orientation = 0);
  // A wire or bus between A and B, its ends in the database's order and a bus
  // in NewBusFormat; or a text box at A of size B.  Other kinds take one place.
  std::unique_ptr<TDigitComp> NewObject(int kind, TGridPoint a, TGridPoint b);
  // The bus format the new-object template starts a kind with.
  TBusFormat DefaultBusFormat(int kind, int width = -1, int lowestIndex = -1) const;

  // The new-object template.
  void SetupNewObject(int kind, int width, int lowestIndex, const std::string& name);
  void SetupNewObjectWidth(int kind, int width, int lowestIndex);
  void SetupNewObjectDefault(int kind);
  void SetupNewBus(int kind, const TBusFormat& format, const std::string& name);
  void ResetNewBusFormat();
  // New records, not yet in the circuit (NewNode lists its node at once).
  std::unique_ptr<TDigitComp> NewComponent(const TComponentRecipe& recipe, const TFSMPinCounts* fsm = nullptr);
  std::unique_ptr<TDigitComp> NewSegment(TGridPoint p1, TGridPoint p2, const std::string& name,
                                         const TBusFormat& format, int kind);
  TDigitComp* NewNode(TGridPoint p, int kind);
  int32_t DefaultInitialValue(const TDigitComp& comp) const;
  int32_t DefaultClockRateIndex(const TDigitComp& comp) const;
  std::unique_ptr<TDigitComp> CreatePreviewComponent(TGridPoint p, int kind) const;
  // Places the new-object template's component: Made and Count when done,
  // else the offenders and the refused component's bounds.
  TPlacementResult InsertActiveComponent(const TGridRect& margins);
  void ClassifyEndPoint(TGridPoint p, int kind, uint8_t direction, TInfoPinIns& info) const;
  // The component is not in the item list.
  void ConnectComponentPins(TDigitComp& comp, TConnectMode mode, TInfoPinInserts& infos);
  // Reverts the connection; hands the component back when it was listed.
  std::unique_ptr<TDigitComp> DisconnectComponentPins(TDigitComp& comp, TInfoPinInserts& infos);
  void DisposeObject(std::unique_ptr<TDigitComp>& object);
  int GetBussesAroundSplit(const TDigitComp& split, TDigitComp*& bus1, TDigitComp*& bus2, TDigitComp*& bus3) const;
  void MergeSplitSuperSets(TDigitComp& split);

  // A segment of the template's kind from P1 to P2 (Made when done); a
  // start-only call checks P1 and lets the template adopt the bus format
  // there, placing nothing.
  TPlacementResult InsertNewSegm(TGridPoint p1, TGridPoint p2, const TGridRect& margins, bool startOnly);
  // Connects both ends by their end records and lists the segment.
  TDigitComp* ConnectSegmentEnds(std::unique_ptr<TDigitComp> seg, TConnectMode mode, std::array<TInfoPinIns, 2>& ends);
  std::unique_ptr<TDigitComp> DisconnectSegmentEnds(TDigitComp& seg, std::array<TInfoPinIns, 2>& ends);
  bool IsNamingSegment(const TDigitComp& seg) const;

  void DeleteOneComponent(TDigitComp* comp);
  void DeleteOneSegment(TDigitComp* seg);
  // Fills the case of the unlink record of one slot.
  void ClassifyPinLink(int index, const TDigitComp& object, TInfoPinDel& info) const;
  TDigitComp* ReconnectComponent(std::unique_ptr<TDigitComp> comp, TInfoPinDeletes& pins);
  TDigitComp* ReconnectSegment(std::unique_ptr<TDigitComp> seg, std::array<TInfoPinDel, 2>& ends);
  void ClearRecoveredBusNames(TNamedSegmentList& list);

  // --- Selection ------------------------------------------------------------------------
  bool SelectionListAdd(TDigitComp* object);
  void SelectObject(TDigitComp* object);
  bool AddToSelection(TDigitComp* object);
  void RebuildSelectionList();
  int ClearSelection();
  int SelectionCount() const { return static_cast<int>(selection_.size()); }
  const std::vector<TDigitComp*>& SelectionList() const { return selection_.Items(); }
  int SelectionCountWithoutNodes() const;
  int SelectedTapCount() const;
  TDigitComp* GetSingleSelected() const;
  bool GetSingleSelectedOfKind(int kind, TDigitComp*& object) const;
  bool SelectInRect(const TGridRect& rect, TSelectMode mode);
  bool SelectAtPoint(TGridPoint p, TSelectMode mode, TDigitComp*& object);
  bool SelectSegmentSet(TGridPoint p, TDigitComp* object, bool wholeBus);
  bool ObjectSelectByID(int32_t kernelIndex, int64_t id);
  bool GetSelectedTaps(TTapGroupArray& taps);
  void DeleteSelectedObjectsGroup();

  // --- Undo journal ------------------------------------------------------------------------
  // The journal keeps the entries, the typed pushes (UndoPushes.h) fill it
  // and the player (UndoPlayer.h) reverts the newest entry.
  TUndoJournal& UndoJournal() { return undo_; }
  void Undo();
  bool UndoSelection();
  bool UndoListIsEmpty() const { return undo_.empty(); }
  void GetUndoCaption(std::string& text) const { text = UndoCaptionOfKind(undo_.LastKind()); }
  void ClearUndoList() { undo_.Clear(); }
  // While a revert runs, its joins restore an earlier state: the names they
  // erase are not noted.  Reverts nest; the outermost end drops the notes.
  void BeginRevert() { ++reverting_; }
  void EndRevert() {
    if (--reverting_ == 0) erasedNames_.clear();
  }

  // The revert of a timer's update; the undo player calls it.
  void UndoUpdateIntTimer(TIntTimerUpdateInfo& info);
  // Cut an object loose and take it out of the item list; the caller owns it.
  std::unique_ptr<TDigitComp> UnconnectSegment(TDigitComp& segment, std::array<TInfoPinDel, 2>& ends);
  std::unique_ptr<TDigitComp> UnconnectDeleteComponent(TDigitComp& component, TInfoPinDeletes& pins);
  void DetachComponentAuxData(TDigitComp& component, std::unique_ptr<TFSMstream>& fsmFile);

  // --- Circuit file and clipboard stream (CircuitFileCodec.h) ------------------------------
  // ReadData and WriteData above go through it too.
  TCircuitFileCodec& FileCodec() { return *fileCodec_; }
  const TCircuitFileCodec& FileCodec() const { return *fileCodec_; }

  // --- Global error check (ErrorCheck.h) ----------------------------------------------
  // Selects the objects of issue Index + 1 alone, as one selection entry.
  void SelectErrorItem(int32_t index);

  // --- Moving the selection and pasting (CircuitDatabaseMove.cpp, CircuitDatabasePaste.cpp) -------
  // The offenders and, for a refused component, its bounds at the new place;
  // a paste also gives the bounds of the paste group before the offset.
  TPlacementResult MoveSelectedObjects(TGridPoint offset, const TGridRect& margins);
  TPlacementResult PasteObjectGroup(TGridPoint offset, const TGridRect& margins);

  // --- Events (CircuitEvents.h) -----------------------------------------------------------
  TCircuitEvents& Events() { return events_; }
  // A failed edit goes to the host with the trace text of its operation.
  void ReportException(TTraceSite site, const std::exception& e);

  // Checks that the lookup indexes agree with the item list (for tests).
  bool LookupIndexConsistent() const;

 protected:
  void ItemEntered(TDigitComp& item) override;
  void ItemLeaving(TDigitComp& item) override;
  void ItemsLeaving() override;

 private:
  std::vector<TDigitComp*>& CategoryVector(int itemCategory);
  static int ItemCategoryOfKind(int kind);
  bool ListOrderLess(const TDigitComp* a, const TDigitComp* b) const;
  TDigitComp* FindInCategory(int itemCategory, int64_t objectID) const;
  // The object of an item category that comes first in list order among
  // those filed at the point and passing Pred.
  template <class Pred>
  TDigitComp* FirstAtPoint(int itemCategory, TGridPoint p, Pred pred) const;
  // Likewise among those whose bounds overlap the inside of Rect.
  template <class Pred>
  TDigitComp* FirstOverlapping(int itemCategory, const TGridRect& rect, Pred pred) const;
  bool PassesFilter(const TDigitComp& object, TIterFilter filter) const;
  // Editing helpers.  Objects of a category filed near the rectangle, in
  // list order.
  void CandidatesInRect(int itemCategory, const TGridRect& rect, std::vector<TDigitComp*>& out) const;
  // The object a link names; Outside is an object not in the list that the
  // link may name.
  TDigitComp* ObjectOfLink(int64_t link, TDigitComp* outside) const;
  // The slot that Link names gets Target.
  void Repoint(int64_t link, int64_t target, TDigitComp* outside);
  // In and out of the item list, keeping the selection list to the listed
  // objects whose flag is set.
  TDigitComp* ListObject(std::unique_ptr<TDigitComp> object);
  std::unique_ptr<TDigitComp> UnlistObject(TDigitComp* object);
  void SplitSegmentAt(TInfoPinIns& info, TGridPoint p, TDigitComp& joiner, int slot, int nodeKind);
  void UnsplitSegment(TInfoPinIns& info, TDigitComp* outside);
  void JoinAtNode(TInfoPinIns& info, TGridPoint p, TDigitComp& joiner, int slot, int nodeKind);
  void UnjoinAtNode(TInfoPinIns& info, TDigitComp* outside);
  void AttachToNode(TInfoPinIns& info, TDigitComp& joiner, int slot);
  void DetachFromNode(TInfoPinIns& info, TDigitComp& joiner, int slot);
  void UnlinkSlot(TDigitComp& object, int slot, TInfoPinDel& info);
  void RelinkSlot(TDigitComp& object, int slot, TInfoPinDel& info);

  TCircuitHost& circuitHost_;
  TPinTables pinTables_;
  TCircuitEvents events_{*this};
  int32_t paperFormat_ = 0;
  std::array<std::vector<TDigitComp*>, kCategoryCount> categories_;
  std::unique_ptr<TDigitComp> placementRecord_;
  TVerticalList trackOrder_;
  TUndoJournal undo_;
  TSelectionList selection_;
  TStateMachineLibrary fsmLibrary_;
  TTapCounter tapCounter_;
  TPendingFSMFile pendingFSM_;
  TCircuitNetlist netlist_;
  std::unique_ptr<TLookupIndex> index_;
  // Names erased or replaced by joins since the last rebuild, and whether an
  // undo is reverting (its own joins restore an earlier state: not noted).
  std::vector<TErasedBusName> erasedNames_;
  int reverting_ = 0;
  void NoteErasedNames();
  int misfiled_ = 0;  // listed objects whose identifier names a kind of another category
  std::unique_ptr<TCircuitFileCodec> fileCodec_;
};

}  // namespace zelk
