// Bus taps, splits and bus labels: the wire index proposed for new taps, the
// tap and bus-index dialogs' changes, what a tap or split sits on, and the
// bus label flags and position, each change with its undo entry.

#include "circuit/database/BusTaps.h"

#include <algorithm>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/AuxData.h"

namespace zelk {

// Moves one step from the last index by the sign of Mode: from 5, a positive sign gives 6, a
// negative one 4, and a zero sign gives 0 whatever came before.
int32_t TTapCounter::Next() {
  const int sign = TapNumberingSign(Mode);
  if (sign == 0)
    NextIndex = 0;
  else if (sign > 0)
    ++NextIndex;
  else
    --NextIndex;
  // The ends hold instead of wrapping: counting up from 63 makes 64 and is brought back to 63, and
  // counting down from 0 stays at 0. UpdateBusTap narrows the result to int16_t, which this range
  // always fits.
  NextIndex = std::clamp(NextIndex, 0, kLastTapWireIndex);
  return NextIndex;
}

namespace {

// The bus segment a bus-side link names: the segment itself, or the first bus
// segment linked to the bus node it names.
TDigitComp* BusOfLink(const TCircuitDatabase& db, int64_t link) {
  // Zero stands for an unlinked pin. Other links are reduced to their object ID first, since the
  // kind tests and the lookups work on object IDs.
  if (link == 0) return nullptr;
  const int64_t id = TBasicObject::ObjectIDOf(link);
  if (TBasicObject::IDHasKind(kindBus, id)) return db.FindBusByID(id);
  if (!TBasicObject::IDHasKind(kindBusNode, id)) return nullptr;
  const TDigitComp* node = db.FindBusNodeByID(id);
  if (!node) return nullptr;
  // Slot 0 is passed over; a node's links sit in slots 1 to 4. The size test covers a node whose
  // Links are shorter than that.
  for (size_t k = 1; k <= 4 && k < node->Links.size(); ++k) {
    const int64_t m = node->Links[k];
    // A bus link that the lookup cannot resolve does not end the search; the next slot is tried.
    if (m != 0 && TBasicObject::IDHasKind(kindBus, TBasicObject::ObjectIDOf(m)))
      if (TDigitComp* bus = db.FindBusByID(TBasicObject::ObjectIDOf(m))) return bus;
  }
  return nullptr;
}

// A slot past the end reads as 0, the same as an unlinked pin, so callers need not know whether
// Links has been sized yet.
int64_t LinkAt(const TDigitComp& o, size_t slot) { return slot < o.Links.size() ? o.Links[slot] : 0; }

}  // namespace

TDigitComp* FindTapOrSplitBus(const TCircuitDatabase& db, const TDigitComp* o) {
  if (!o) return nullptr;
  if (o->Kind == kindBusTap) return BusOfLink(db, LinkAt(*o, 0));
  if (o->Kind != kindBusSplit) return nullptr;
  // The first nonzero link decides, whatever BusOfLink answers for it. With links {0, L, M} the
  // result is the bus of L, and M is not looked at.
  for (size_t pin = 0; pin < 3; ++pin)
    if (const int64_t link = LinkAt(*o, pin); link != 0) return BusOfLink(db, link);
  return nullptr;
}

TBusTapInfo GetBusTapInfo(const TCircuitDatabase& db, const TDigitComp& tap) {
  TBusTapInfo info;
  info.WireIndex = tap.BusFormat.LowestIndex;
  info.Numbering = db.TapCounter().Mode;
  // The bus's own set, never the tap's reference: that may be older than the
  // last rebuild when the tap's bus went away.
  const TDigitComp* bus = FindTapOrSplitBus(db, &tap);
  // Without a bus only the wire index and the numbering are filled in; the other fields keep their
  // defaults.
  if (!bus) return info;
  info.Width = bus->BusFormat.Width;
  info.LowestIndex = bus->BusFormat.LowestIndex;
  // The set can be null, because ClearNetlist resets it. Width and lowest index come from the
  // segment itself and are filled in regardless.
  if (bus->SegmentSet) {
    info.ShortName = bus->SegmentSet->GetBusShortName();
    info.Aliases = bus->SegmentSet->GetBusAliases();
  }
  return info;
}

TSplitWiringInfo GetSplitWiringInfo(const TCircuitDatabase& db, const TDigitComp& split) {
  try {
    TSplitWiringInfo info;
    if (split.Kind != kindBusSplit) return info;
    std::array<const TDigitComp*, 3> buses{};
    size_t found = 0;
    // Buses are packed in pin order, so a place in Widths or LowestIndexes is not a pin number:
    // with pin 0 unlinked and buses on pins 1 and 2, they land in entries 0 and 1.
    for (size_t pin = 0; pin < 3; ++pin)
      if (const TDigitComp* bus = BusOfLink(db, LinkAt(split, pin))) buses[found++] = bus;
    info.Orientation = split.Orientation;
    if (found == 0) return info;
    // The names are taken from the first bus found, while widths and lowest indexes are given for
    // each bus.
    if (const TSegmentSet* set = buses[0]->SegmentSet) {
      info.BusName = set->GetBusName();
      info.ShortName = set->GetBusShortName();
      info.Aliases = set->GetBusAliases();
    }
    for (size_t i = 0; i < found; ++i) {
      info.Widths[i] = buses[i]->BusFormat.Width;
      info.LowestIndexes[i] = buses[i]->BusFormat.LowestIndex;
    }
    return info;
  } catch (const std::exception&) {
    // Throws on with this site's text added, so the caller has to handle it; the changes below
    // report to the host instead.
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseGetSplitWiringInfo));
  }
}

bool IsBusJunctionVisible(const TDigitComp* node) {
  if (!node) return true;
  int buses = 0;
  bool tap = false;
  for (size_t k = 1; k <= 4; ++k) {
    const int64_t id = TBasicObject::ObjectIDOf(LinkAt(*node, k));
    if (id == 0) continue;
    if (TBasicObject::IDHasKind(kindBus, id)) ++buses;
    if (TBasicObject::IDHasKind(kindBusTap, id)) tap = true;
  }
  // A tap with two buses hides the dot and a tap with three shows it. Without a tap the dot is
  // drawn for any number of buses.
  return !(tap && buses <= 2);
}

// --- One tap ------------------------------------------------------------------------------

bool UpdateBusTap(TCircuitDatabase& db, TDigitComp* tap, TTapSequence sequence, int32_t index,
                  TTapNumbering numbering) {
  // Refused before anything is recorded. The range 0 to 63 also makes the int16_t cast below
  // lossless.
  if (!tap || index < 0 || index > kLastTapWireIndex) return false;
  if (db.EditLocked()) return false;  // a simulation runs on the nets this rebuilds
  bool written = false;
  try {
    // Pushed before the write, because the entry takes the tap's present format as the one to
    // return to.
    PushUndoTapIndex(db.UndoJournal(), tap, tap->BusFormat, sequence);
    tap->BusFormat.LowestIndex = static_cast<int16_t>(index);
    db.SetModified(true);
    // From here on the index is changed and has its undo entry, so a failure in the rebuild is
    // reported but still answered with true.
    written = true;
    db.RebuildNetsAndRenumber();
    // The counter is set to the index just given and then stepped: index 5 counting up leaves 6 in
    // both the counter and the tap template.
    if (sequence == TTapSequence::Continue) {
      TTapCounter& counter = db.TapCounter();
      counter.Mode = numbering;
      counter.NextIndex = index;
      const int32_t next = counter.Next();
      // The next tap placed from the template continues from this one.
      if (db.PlacementRecord().Kind == kindBusTap)
        db.PlacementRecord().BusFormat.LowestIndex = static_cast<int16_t>(next);
    }
    return true;
  } catch (const std::exception& e) {
    db.ReportException(TTraceSite::CircuitDatabaseUpdateBusTap, e);
    return written;
  }
}

void UndoUpdateBusTap(TCircuitDatabase& db, TTapIndexInfo& info) {
  if (!info.Tap) return;
  info.Tap->BusFormat = info.OldFormat;
  db.RebuildNetsAndRenumber();
  // The tap is selected again only when the change was not part of an automatic sequence.
  if (!info.AutoIncrementRequest) {
    info.Tap->Selected = true;
    db.RebuildSelectionList();
  }
  db.SetModified(true);
}

// --- A group of taps ----------------------------------------------------------------------

bool UpdateSelectedTapIndexes(TCircuitDatabase& db, int direction, bool& upAllowed, bool& downAllowed) {
  // Both flags are set before any refusal, so the caller's variables hold a value on every return.
  upAllowed = true;
  downAllowed = true;
  if (db.EditLocked()) return false;  // a simulation runs on the nets this rebuilds
  try {
    if (db.SelectionList().empty()) return false;
    // A copy keeps both loops independent of the live selection list while the nets are rebuilt.
    const std::vector<TDigitComp*> selected = db.SelectionList();
    bool anyTap = false;
    for (const TDigitComp* o : selected) {
      if (o->Kind != kindBusTap) {
        // The first selected object must be a tap; objects of other kinds after it are skipped.
        if (!anyTap) return false;
        continue;
      }
      anyTap = true;
      const int32_t d = o->BusFormat.LowestIndex;
      // The flags describe the state after the step. Going up from 62 gives candidate 63, which
      // passes, but upAllowed turns false since 64 would not.
      const int32_t candidate = direction > 0 ? d + 1 : direction < 0 ? d - 1 : d;
      if (candidate >= kLastTapWireIndex) upAllowed = false;
      if (candidate <= 0) downAllowed = false;
      const bool passes = direction > 0   ? candidate <= kLastTapWireIndex
                          : direction < 0 ? candidate >= 0
                                          : upAllowed && downAllowed;
      // Nothing has been written yet, so one tap at its limit keeps the whole group unchanged.
      if (!passes) return false;
    }
    if (direction != 0) {
      // Only the sign of direction counts; a direction of 3 still steps by one. No undo entry is
      // made here: SaveUndoSelectedTapIndexes makes it from the old indexes it is handed.
      const int step = direction > 0 ? 1 : -1;
      for (TDigitComp* o : selected) {
        if (o->Kind != kindBusTap) continue;
        o->BusFormat.LowestIndex = static_cast<int16_t>(o->BusFormat.LowestIndex + step);
        db.RebuildNetsAndRenumber();
      }
    }
    return true;
  } catch (const std::exception& e) {
    db.ReportException(TTraceSite::CircuitDatabaseUpdateSelectedTapIndexes, e);
    return false;
  }
}

bool SaveUndoSelectedTapIndexes(TCircuitDatabase& db, TTapGroupArray& taps) {
  try {
    // Compares the kept indexes with the present ones, so a group stepped up and back down again
    // leaves no entry.
    const bool changed = std::any_of(taps.begin(), taps.end(), [](const TTapGroupItem& t) {
      return t.Tap && t.Tap->BusFormat.LowestIndex != t.WireIndex;
    });
    if (!changed) {
      taps.clear();
      return false;
    }
    PushUndoTapGroup(db.UndoJournal(), std::move(taps));
    taps.clear();
    db.SetModified(true);
    return true;
  } catch (const std::exception& e) {
    db.ReportException(TTraceSite::CircuitDatabaseSaveUndoSelectedTapIndexes, e);
    return false;
  }
}

void UndoTapsGroupUpdate(TCircuitDatabase& db, TTapGroupArray& taps) {
  try {
    for (const TTapGroupItem& t : taps) {
      // Taps already at their old index are skipped, which saves a net rebuild for each of them.
      if (!t.Tap || t.Tap->BusFormat.LowestIndex == t.WireIndex) continue;
      t.Tap->BusFormat.LowestIndex = static_cast<int16_t>(t.WireIndex);
      db.RebuildNetsAndRenumber();
      db.SetModified(true);
    }
    taps.clear();
  } catch (const std::exception& e) {
    db.ReportException(TTraceSite::CircuitDatabaseUndoTapsGroupUpdate, e);
  }
}

// --- Lowest index of a bus ----------------------------------------------------------------

bool ChangeBusSegmentSetIndexes(TCircuitDatabase& db, TDigitComp* bus, const TBusFormat& format) {
  if (db.EditLocked()) return false;  // a simulation runs on the nets this rebuilds
  try {
    // Wire indexes run from 0 to 63; a bus cannot start beyond its last wire.
    if (!bus || !bus->SegmentSet || bus->SegmentSet->Members.empty() || format.LowestIndex < 0 ||
        format.LowestIndex > kLastTapWireIndex)
      return false;
    std::vector<std::pair<TDigitComp*, int16_t>> pairs;
    for (TDigitComp* member : bus->SegmentSet->Members) {
      if (!member || member->Kind != bus->Kind) continue;
      // The old index is saved before the overwrite. Of the given format only LowestIndex is used;
      // each segment keeps its own width and label settings.
      pairs.emplace_back(member, member->BusFormat.LowestIndex);
      member->BusFormat.LowestIndex = format.LowestIndex;
    }
    PushUndoBusIndexes(db.UndoJournal(), std::move(pairs));
    db.RebuildNetsAndRenumber();
    db.SetModified(true);
    return true;
  } catch (const std::exception& e) {
    db.ReportException(TTraceSite::CircuitDatabaseChangeBusSegmentSetIndexes, e);
    return false;
  }
}

void UndoChangeBusSegmentSetIndexes(TCircuitDatabase& db, TBusIndexesInfo& info) {
  try {
    for (auto& [segment, oldIndex] : info.Pairs) {
      // An old index outside the wire range is not restored, and its segment is not selected
      // either.
      if (!segment || oldIndex >= 64) continue;
      segment->BusFormat.LowestIndex = oldIndex;
      segment->Selected = true;
    }
    db.RebuildSelectionList();
    db.RebuildNetsAndRenumber();
    db.SetModified(true);
  } catch (const std::exception&) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseUndoChangeBusSegmentSetIndexes));
  }
}

// --- Bus labels -------------------------------------------------------------------------------

bool ChangeBusLabelFlags(TCircuitDatabase& db, TDigitComp* bus, const TBusFormat& format) {
  try {
    // An equal format is refused so that no undo entry without effect is pushed. The whole format
    // is compared and replaced, not single flags.
    if (!bus || bus->BusFormat == format || db.EditLocked()) return false;
    PushUndoBusLabelFlags(db.UndoJournal(), bus, bus->BusFormat);
    bus->BusFormat = format;
    db.SetModified(true);
    return true;
  } catch (const std::exception& e) {
    db.ReportException(TTraceSite::CircuitDatabaseChangeBusLabelFlags, e);
    return false;
  }
}

void ChangeBusLabelPosition(TCircuitDatabase& db, TDigitComp* bus, int16_t position) {
  try {
    if (!bus) return;
    // The entry keeps the whole old format, though only LabelPosition changes.
    PushUndoBusLabelPosition(db.UndoJournal(), bus, bus->BusFormat);
    bus->BusFormat.LabelPosition = position;
    db.SetModified(true);
  } catch (const std::exception& e) {
    db.ReportException(TTraceSite::CircuitDatabaseChangeBusLabelPosition, e);
  }
}

}  // namespace zelk
