#pragma once
// What the Test-on-FPGA expert edits, without its window: the selection of
// a circuit input or output (and its bit), the binding of that bit to a
// device of the chosen board, the refusal of a device already taken, and
// undo and redo of every selection and binding change.  The bindings are
// the pin item copies of the export's input and output items; the expert
// writes them back into the circuit only when the user keeps them.  Also
// the two lists of the assignment summary.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "circuit/vhdl/FPGAAssign.h"
#include "circuit/vhdl/VHDLNetlist.h"

namespace zelk {

// Who makes a selection: the user's own is an undo step, the expert's
// (setting up, undoing, redoing) is not.
enum class TSelectionOrigin : uint8_t { User, Expert };

struct TIoSelection {
  TIoSide Tab = TIoSide::Inputs;
  int32_t Item = -1;  // index in the tab's list
  int32_t Bit = -1;   // -1: none or bound as a whole; a one-bit item has bit 0
  friend bool operator==(const TIoSelection&, const TIoSelection&) = default;
};

class TFPGABindingEditor {
 public:
  enum class TRecordKind : uint8_t { SelChange = 1, AddLink = 2, EditLink = 3, DeleteLink = 4 };

  TFPGABindingEditor(TVHDLNetlist& net, const TBoardTables* board);

  const TBoardTables* Board() const { return board_; }
  uint8_t BoardIndex() const { return board_ ? board_->BoardIndex : 0; }
  std::vector<std::unique_ptr<TInOutInfoItem>>& Items(TIoSide side) {
    return side == TIoSide::Inputs ? net_.Inputs : net_.Outputs;
  }

  // An item or bit index that picks the one remembered for the tab or item.
  static constexpr int32_t kRemembered = -2;
  // Selects (tab, item, bit); item kRemembered takes the tab's remembered
  // item, bit kRemembered keeps the item's remembered bit.  A user
  // selection that changes something is one undo step.
  void Select(TIoSide tab, int32_t item, int32_t requestedBit, TSelectionOrigin origin);
  const TIoSelection& Selection() const { return sel_; }
  TInOutInfoItem* CurrentItem();
  // The binding on show: the stored one of the current bit, or an empty one.
  TBoardPinItem CurrentBinding(int32_t* storedIndex = nullptr);
  // The groups the current item may take (index = group code).
  TPerDeviceGroup<bool> EnabledGroups();

  // Whether a device (or an option of the current clock) is free and
  // whether the current binding holds it.
  bool IsFree(const TResourceQuery& query, bool* isCurrent = nullptr);
  // The user's choice in a device list; false when refused or unchanged.
  bool Change(TBoardControl control, int32_t extra, int32_t index, TDeviceGroup group);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Undo();
  void Redo();
  bool Modified() const { return modified_; }

  // The summary's lists: circuit side and board side, cross-referenced.
  void BuildReportLists(std::vector<TInOutReportItem>& circuit, std::vector<TInOutReportItem>& board);

  // The bindings of the circuit that no longer fit (kept for the warning on closing).
  static bool IsHexOutput(const TInOutInfoItem& item);

 private:
  struct TRecord {
    TRecordKind Kind = TRecordKind::SelChange;
    TIoSelection Old, New;
    TBoardPinItem Item{};
    int32_t Index = -1;
    TDeviceChoice OldValues, NewValues;
  };
  TBoardPinList* PinList(const TIoSelection& s);
  void Push(TRecord r);
  // Which way a record is played.
  enum class TPlay : uint8_t { Undo, Redo };
  void Apply(const TRecord& r, TPlay play);

  TVHDLNetlist& net_;
  const TBoardTables* board_;
  TIoSelection sel_;
  std::array<int32_t, 2> remembered_{-1, -1};
  std::vector<TRecord> undo_, redo_;
  bool modified_ = false;
};

}  // namespace zelk
