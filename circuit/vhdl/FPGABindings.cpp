/*
 * Edits which board device each bit of a circuit input or output is bound to, and builds the two
 * cross-linked lists of the summary. Select sets the shared selection sel_, which the query
 * methods and Change then read. Change tidies the options, asks IsFree, alters the pin list of the
 * selected item and pushes a record. Undo and Redo move that record between the two stacks and
 * replay it through Apply, which selects as Expert so that replaying records nothing new. The
 * bindings live in the netlist's items, so the netlist must outlive the editor.
 */
#include "circuit/vhdl/FPGABindings.h"

#include <algorithm>

#include "circuit/database/ComponentCatalogue.h"

namespace zelk {

// The board may be null: the board index is then 0, IsFree and Change refuse, and the report lists
// stay empty.
TFPGABindingEditor::TFPGABindingEditor(TVHDLNetlist& net, const TBoardTables* board) : net_(net), board_(board) {}

bool TFPGABindingEditor::IsHexOutput(const TInOutInfoItem& item) {
  const int kind = item.Component ? item.Component->Kind : -1;
  return IsOneDigitHexKind(kind) || IsTwoDigitHexKind(kind);
}

// Returns null when no item is selected (-1) or the index lies past the tab's list.
TInOutInfoItem* TFPGABindingEditor::CurrentItem() {
  auto& items = Items(sel_.Tab);
  if (sel_.Item < 0 || sel_.Item >= static_cast<int32_t>(items.size())) return nullptr;
  return items[static_cast<size_t>(sel_.Item)].get();
}

// The pin list is created on first request, so even looking up a binding gives the item an empty
// list. IsFree and the report test PinItems themselves and create nothing.
TBoardPinList* TFPGABindingEditor::PinList(const TIoSelection& s) {
  auto& items = Items(s.Tab);
  if (s.Item < 0 || s.Item >= static_cast<int32_t>(items.size())) return nullptr;
  auto& item = *items[static_cast<size_t>(s.Item)];
  if (!item.PinItems) item.PinItems.emplace();
  return &*item.PinItems;
}

void TFPGABindingEditor::Select(TIoSide tab, int32_t item, int32_t requestedBit, TSelectionOrigin origin) {
  const TIoSelection old = sel_;
  // -1 lies above kRemembered (-2), so it deselects, and the tab's remembered item stays as it
  // was.
  if (item <= kRemembered) item = remembered_[static_cast<size_t>(tab)];
  const int32_t count = static_cast<int32_t>(Items(tab).size());
  if (item >= count) item = -1;
  TIoSelection s{tab, item, -1};
  if (item >= 0) {
    remembered_[static_cast<size_t>(tab)] = item;
    TInOutInfoItem& it = *Items(tab)[static_cast<size_t>(item)];
    if (it.Width >= 2) {
      // Whole doubles as the remembered bit of a wide item. With Width 8 and Whole 3, a request of
      // -2 or 8 keeps bit 3, 5 moves to bit 5 and -1 binds the item as a whole. A hex output
      // ignores the request, since it goes to a decoder as one value.
      if (requestedBit > kRemembered && requestedBit < it.Width && !(IsHexOutput(it) && tab == TIoSide::Outputs))
        it.Whole = requestedBit;
      s.Bit = it.Whole;
    } else {
      s.Bit = 0;  // a one-bit item binds its bit 0
    }
  }
  sel_ = s;
  // Selecting what is already selected leaves no record and so keeps the redo stack.
  if (origin == TSelectionOrigin::User && !(sel_ == old)) Push({TRecordKind::SelChange, old, sel_, {}, -1, {}, {}});
}

// Returns a copy, so later edits of the list don't change it. Without a stored binding it is a
// blank of group None and index 0, and storedIndex gets -1.
TBoardPinItem TFPGABindingEditor::CurrentBinding(int32_t* storedIndex) {
  if (storedIndex) *storedIndex = -1;
  TBoardPinItem b{BoardIndex(), sel_.Bit, sel_.Tab == TIoSide::Inputs, TDeviceGroup::None, 0, 0};
  TBoardPinList* list = CurrentItem() ? PinList(sel_) : nullptr;
  if (!list) return b;
  // An item's list can hold bindings for several boards, so both board and bit must match; the
  // first match counts.
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].Board == BoardIndex() && (*list)[i].Bit == sel_.Bit) {
      if (storedIndex) *storedIndex = static_cast<int32_t>(i);
      return (*list)[i];
    }
  return b;
}

TPerDeviceGroup<bool> TFPGABindingEditor::EnabledGroups() {
  TPerDeviceGroup<bool> g;
  TInOutInfoItem* item = CurrentItem();
  if (!item || !board_) return g;
  const bool input = sel_.Tab == TIoSide::Inputs;
  const int kind = item->Component ? item->Component->Kind : -1;
  // A hex output takes just the decoded digits: the header, LED and segment groups below are
  // closed to it. For inputs this is false, which leaves the headers open to them.
  const bool hexOut = !input && IsHexOutput(*item);
  g[TDeviceGroup::SlideSwitch] = g[TDeviceGroup::PushButton] = g[TDeviceGroup::Clock] = input;
  g[TDeviceGroup::Header0] = !hexOut;
  g[TDeviceGroup::Header1] = !hexOut && board_->HasHeader1;
  g[TDeviceGroup::RedLed] = g[TDeviceGroup::GreenLed] = g[TDeviceGroup::Segment] = !input && !hexOut;
  g[TDeviceGroup::HexDecoded] = !input && IsOneDigitHexKind(kind);
  g[TDeviceGroup::DualHexDecoded] = !input && IsTwoDigitHexKind(kind);
  return g;
}

bool TFPGABindingEditor::IsFree(const TResourceQuery& query, bool* isCurrent) {
  const TBoardPinItem current = CurrentBinding();
  // Filled in before the search, so the caller learns it even when the answer is false. Just
  // IsCurrent is read here, hence the empty stored item.
  if (isCurrent) *isCurrent = board_ && ResourceConflict(*board_, query, {}, current).IsCurrent;
  if (!board_) return false;
  // Both sides are searched, because a header pin can be taken by an input as well as by an
  // output.
  for (TIoSide tab : {TIoSide::Inputs, TIoSide::Outputs})
    for (const auto& item : Items(tab)) {
      if (!item->PinItems) continue;
      for (const TBoardPinItem& stored : *item->PinItems)
        if (stored.Board == BoardIndex() && ResourceConflict(*board_, query, stored, current).Conflict) return false;
    }
  return true;
}

// An index of 0 or less removes the binding. The options are normalised before the query and the
// comparison with the current binding, so both see the values that would be stored.
bool TFPGABindingEditor::Change(TBoardControl control, int32_t extra, int32_t index, TDeviceGroup group) {
  if (!board_ || !CurrentItem() || !IsDeviceGroup(group)) return false;
  if (!EnabledGroups()[group]) return false;
  // The dependent options follow their device as the lists do.
  if (group == TDeviceGroup::Clock) {
    // Options exist for scaled clocks alone, and each depends on the one before: no switch means
    // no slow clock, and no slow clock means no LED. Switch 3, LED 2 and slow clock 0 thus end as
    // switch 3 with the rest 0. The index is tested for 0 or less before the cast, which would
    // turn a negative one into a huge position.
    int32_t sw = ClockSwitchOf(extra), led = ClockLedOf(extra), slow = SlowClockOf(extra);
    if (extra < 0 || index <= 0 || static_cast<size_t>(index) >= board_->ClockTypes.size() ||
        board_->ClockTypes[static_cast<size_t>(index)].Kind != TClockKind::Scaled)
      sw = led = slow = 0;
    if (sw == 0) led = slow = 0;
    if (slow == 0) led = 0;
    extra = PackClockOptions(sw, led, slow);
  } else if (group == TDeviceGroup::PushButton) {
    // A bound key needs a level, so 0 becomes 1 (low if pressed) and anything above 2 becomes 2.
    extra = index <= 0 ? 0 : std::clamp(extra, 1, 2);
  } else if (group == TDeviceGroup::Segment) {
    // Picking another digit drops the segment chosen on the old one; the segment control keeps its
    // extra.
    if (control == TBoardControl::Device) extra = 0;
  } else {
    extra = 0;
  }
  // Just the upper end is checked, because 0 and below mean removal.
  if (index > board_->DeviceCount(group)) return false;
  // A clock option is queried by its own unpacked value, the other controls by the whole extra.
  const int32_t option = control == TBoardControl::ClockSwitch ? ClockSwitchOf(extra)
                         : control == TBoardControl::SlowClock ? SlowClockOf(extra)
                         : control == TBoardControl::ClockLed  ? ClockLedOf(extra)
                                                               : extra;
  bool isCurrent = false;
  // A device the binding already holds counts as no change, so no empty undo step arises.
  if (!IsFree({control, group, index, option}, &isCurrent) || isCurrent) return false;
  int32_t stored = -1;
  const TBoardPinItem current = CurrentBinding(&stored);
  TBoardPinList& list = *PinList(sel_);
  if (stored >= 0) {
    if (index <= 0) {
      list.erase(list.begin() + stored);
      // The copy in current was taken before the erase and lets Undo put the binding back.
      Push({TRecordKind::DeleteLink, sel_, sel_, current, stored, {}, {}});
    } else {
      TBoardPinItem& item = list[static_cast<size_t>(stored)];
      // Pushed before the assignment below, so that the record holds the old values.
      Push({TRecordKind::EditLink, sel_, sel_, item, stored, TDeviceChoice{item.Group, item.Index, item.Extra},
            TDeviceChoice{group, index, extra}});
      item.Group = group, item.Index = index, item.Extra = extra;
    }
  } else if (index > 0) {
    list.push_back({BoardIndex(), sel_.Bit, sel_.Tab == TIoSide::Inputs, group, index, extra});
    Push({TRecordKind::AddLink, sel_, sel_, list.back(), static_cast<int32_t>(list.size()) - 1, {}, {}});
  } else {
    // Nothing is stored and nothing was chosen, so there is nothing to remove.
    return false;
  }
  modified_ = true;
  return true;
}

// A new step makes the undone ones unreachable. Undo and Redo therefore move records between the
// stacks directly, as a Push from Redo would clear the steps still to be redone.
void TFPGABindingEditor::Push(TRecord r) {
  redo_.clear();
  undo_.push_back(std::move(r));
}

void TFPGABindingEditor::Apply(const TRecord& r, TPlay play) {
  const bool undo = play == TPlay::Undo;
  const auto removeItem = [this, &r](const TBoardPinItem& value) {
    if (TBoardPinList* list = PinList(r.New)) {
      // A binding put back goes to the end of the list, so the recorded index may be stale and the
      // value is searched from the back. The base of a reverse iterator points one element further
      // on, hence the step before erasing.
      auto it = std::find(list->rbegin(), list->rend(), value);
      if (it != list->rend()) list->erase(std::next(it).base());
    }
  };
  switch (r.Kind) {
    case TRecordKind::SelChange: {
      const TIoSelection& s = undo ? r.Old : r.New;
      Select(s.Tab, s.Item, s.Bit, TSelectionOrigin::Expert);
      return;
    }
    case TRecordKind::AddLink:
    case TRecordKind::DeleteLink: {
      // Undoing an add gives true != true, a removal; undoing a delete gives false != true, an
      // add.
      const bool add = (r.Kind == TRecordKind::AddLink) != undo;
      if (add) {
        if (TBoardPinList* list = PinList(r.New)) list->push_back(r.Item);
      } else {
        removeItem(r.Item);
      }
      break;
    }
    case TRecordKind::EditLink:
      if (TBoardPinList* list = PinList(r.New)) {
        // The values to be replaced are part of the match, so the edit is applied just where the
        // list is in the expected state.
        const auto& from = undo ? r.NewValues : r.OldValues;
        const auto& to = undo ? r.OldValues : r.NewValues;
        for (TBoardPinItem& item : *list)
          if (item.Board == r.Item.Board && item.Bit == r.Item.Bit && item.Group == from.Group &&
              item.Index == from.Index && item.Extra == from.Extra) {
            item.Group = to.Group, item.Index = to.Index, item.Extra = to.Extra;
            break;
          }
      }
      break;
  }
  // Shows the bit that was changed, even if the user has since selected another one.
  Select(r.New.Tab, r.New.Item, r.New.Bit, TSelectionOrigin::Expert);
}

void TFPGABindingEditor::Undo() {
  if (undo_.empty()) return;
  TRecord r = std::move(undo_.back());
  undo_.pop_back();
  // The record is off the stack while it is played and goes to the other stack afterwards.
  Apply(r, TPlay::Undo);
  modified_ = true;
  redo_.push_back(std::move(r));
}

void TFPGABindingEditor::Redo() {
  if (redo_.empty()) return;
  TRecord r = std::move(redo_.back());
  redo_.pop_back();
  Apply(r, TPlay::Redo);
  modified_ = true;
  undo_.push_back(std::move(r));
}

void TFPGABindingEditor::BuildReportLists(std::vector<TInOutReportItem>& circuit, std::vector<TInOutReportItem>& rows) {
  circuit.clear();
  rows.clear();
  if (!board_) return;
  rows = BuildDeviceReport(*board_);
  const auto heading = [&circuit](TSummaryLineKind kind, const std::string& text) {
    TInOutReportItem h;
    h.Kind = kind;
    h.Text = text;
    circuit.push_back(h);
  };
  // Inserts a second line for a device already in use and returns its position. The insertion
  // moves later rows and ends references into rows, so callers go on with the returned index.
  const auto ditto = [&rows](size_t at) {
    TInOutReportItem copy;
    copy.Kind = rows[at].Kind;
    copy.HasOptions = rows[at].HasOptions;
    copy.Group = rows[at].Group;
    copy.Index = rows[at].Index;
    copy.SubIndex = rows[at].SubIndex;
    copy.Text = "    \"   \"";
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at) + 1, copy);
    return at + 1;
  };
  for (TIoSide tab : {TIoSide::Inputs, TIoSide::Outputs}) {
    if (tab == TIoSide::Inputs) {
      heading(TSummaryLineKind::InputsHeading, " Inputs: ");
    } else {
      heading(TSummaryLineKind::Blank, "");
      heading(TSummaryLineKind::OutputsHeading, " Outputs: ");
    }
    const auto& items = Items(tab);
    for (size_t p = 0; p < items.size(); ++p) {
      const TInOutInfoItem& item = *items[p];
      const bool whole = item.Width > 1 && item.Whole < 0;
      const int kind = item.Component ? item.Component->Kind : -1;
      // A whole item gives one line with bit -1; a four-bit item bound by bits gives lines for
      // bits 0 to 3.
      for (int32_t bit = whole ? -1 : 0; bit < (whole ? 0 : item.Width); ++bit) {
        TInOutReportItem e;
        e.Kind = tab == TIoSide::Inputs ? TSummaryLineKind::Input : TSummaryLineKind::Output;
        e.Info = &item;
        e.InfoIndex = static_cast<int32_t>(p);
        e.Bit = bit;
        if (kind == kindVEX8) {
          e.IoName = "Ck of (\"" + item.Name + "\")";
          e.IoPort = "----";
        } else if (bit >= 0 && item.Width > 1) {
          e.IoName = item.Name + "." + std::to_string(bit);
          e.IoPort = item.PortName + "(" + std::to_string(bit) + ")";
        } else {
          e.IoName = item.Name;
          e.IoPort = item.PortName;
        }
        // The position this entry will get, since it is appended after its pins are handled.
        const int32_t line = static_cast<int32_t>(circuit.size());
        if (item.PinItems)
          for (const TBoardPinItem& pin : *item.PinItems) {
            if (pin.Board != BoardIndex() || pin.Bit != bit) continue;
            if (!IsValidBinding(*board_, pin)) continue;
            e.Group = pin.Group, e.Index = pin.Index, e.SubIndex = pin.Extra;
            const TAssignmentInfo info =
                GetAssignmentInfo(*board_, {TAssignmentUse::Summary, kind, pin.Group, pin.Index, pin.Extra});
            e.Text = info.Device.Description;
            e.Detail = info.Device.Detail;
            size_t at = 0;
            for (; at < rows.size(); ++at)
              if (rows[at].Kind == TSummaryLineKind::Resource && rows[at].Group == e.Group &&
                  rows[at].Index == e.Index && (rows[at].HasOptions || rows[at].SubIndex == e.SubIndex))
                break;
            if (at == rows.size()) break;
            if (rows[at].InfoIndex >= 0) at = ditto(at);
            TInOutReportItem& row = rows[at];
            row.Info = &item;
            row.InfoIndex = e.InfoIndex;
            row.Bit = e.Bit;
            row.IoName = e.IoName;
            row.IoPort = e.IoPort;
            if (row.HasOptions) {
              row.SubIndex = e.SubIndex;
              row.Detail = e.Detail;
            }
            row.Line = line;
            // These connections occupy further devices besides the bound one. Their rows get the
            // line but no item.
            if (info.ConnectionKind == TConnectionKind::ScaledClock ||
                info.ConnectionKind == TConnectionKind::HexDecoder ||
                info.ConnectionKind == TConnectionKind::DualDecoder)
              for (const TDeviceAssignItem& a : info.Added) {
                if (a.Index <= 0) continue;
                for (size_t r = 0; r < rows.size(); ++r) {
                  if (rows[r].Kind != TSummaryLineKind::Resource || rows[r].Group != a.Group ||
                      rows[r].Index != a.Index || !(a.Extra == -1 || rows[r].SubIndex == a.Extra))
                    continue;
                  // Continuing from the copy keeps the loop from meeting it again.
                  if (!rows[r].Detail.empty()) r = ditto(r);
                  TInOutReportItem& used = rows[r];
                  used.Info = nullptr;
                  used.InfoIndex = -1;
                  used.Bit = 0;
                  used.IoName.clear();
                  used.IoPort.clear();
                  std::string detail = a.Description;
                  const size_t s = detail.find("%s");
                  if (s != std::string::npos) detail.replace(s, 2, e.IoName);
                  used.Detail = detail;
                  used.Line = line;
                }
              }
            break;
          }
        circuit.push_back(e);
      }
    }
  }
  // Linked back at the end, because each inserted line shifts the rows below it. Rows of helper
  // devices have InfoIndex -1 and are passed over.
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].InfoIndex >= 0 && rows[r].Line >= 0 && rows[r].Line < static_cast<int32_t>(circuit.size()))
      circuit[static_cast<size_t>(rows[r].Line)].Line = static_cast<int32_t>(r);
}

}  // namespace zelk
