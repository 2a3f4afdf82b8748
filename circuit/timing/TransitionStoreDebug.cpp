// The debug listing of the transition store: one row per drawn point of the
// recorded and input tracks, component by component or merged in time order.

#include <cstdio>
#include <cstdlib>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk {

namespace {

const char* LevelText(uint8_t code) {
  switch (code) {
    case tvLow:
      return "Low";
    case tvHigh:
      return "High";
    case tvHighZ:
      return "Hi-Z";
    default:
      return "Unknown";
  }
}

// Picoseconds shown as nanoseconds: "," before the last three digits, "'"
// before the last 6, 9 and 12, padded to 16 characters.
std::string DebugTimeText(int64_t ps) {
  // Adding 1 before negating keeps the smallest int64_t in range, because its plain negation would
  // overflow; the 1 is put back in unsigned arithmetic.
  const uint64_t magnitude = ps < 0 ? static_cast<uint64_t>(-(ps + 1)) + 1 : static_cast<uint64_t>(ps);
  const std::string digits = std::to_string(magnitude);
  std::string text;
  // A separator goes in before the digit that has 3, 6, 9 or 12 digits left, itself included, so
  // 1234567 ps becomes 1'234,567.
  for (size_t i = 0; i < digits.size(); ++i) {
    const size_t rest = digits.size() - i;
    if (i > 0 && rest == 3 && magnitude > 999) text += ',';
    if (i > 0 && rest == 6 && magnitude > 999999) text += '\'';
    if (i > 0 && rest == 9 && magnitude > 999999999) text += '\'';
    if (i > 0 && rest == 12 && magnitude > 999999999999) text += '\'';
    text += digits[i];
  }
  if (ps < 0) text.insert(text.begin(), '-');
  if (text.size() < 16) text.insert(0, 16 - text.size(), ' ');
  return text;
}

// Writes the low width bits, highest first: value 5 with width 4 gives 0101. A negative value
// gives X.
std::string BitString(int32_t value, int width) {
  if (value < 0) return "X";
  std::string text;
  for (int b = width - 1; b >= 0; --b) text += ((value >> b) & 1) ? '1' : '0';
  return text;
}

// The range test depends on the order of the kind constants: a kind added between kKindHigh and
// kKindPushButton would count as one-bit too.
bool IsOneBitKind(uint8_t kind) {
  return (kind >= kKindHigh && kind <= kKindPushButton) || kind == kKindBitDisplay || kind == kKindTestPoint;
}

// Points of the entry at the track's read position, 0 past its end.
int32_t PointsAtCursor(const TSignalList& track) {
  const int64_t index = track.WalkCursor();
  // A clock generator's track counts as having no points, so the listing passes over it.
  if (index < 0 || index >= track.Count() || track.IsClockGenerator()) return 0;
  if (track.ListKind() == TListKind::Integer) return 1;
  if (track.ListKind() == TListKind::Wave) {
    TSignalList::TClusterCopy copy;
    return track.ReadCluster(index, copy)->Count;
  }
  return 0;
}

}  // namespace

// Resets the listing state along with the tracks, so that the next GetDebugText call searches from
// component 0 again; a track of -1 means that no entry is open.
void TTransitions::ClearAllSignals() {
  for (auto& group : groups_) group->RewindTracks();
  debugComponent_ = 0;
  debugItem_ = 0;
  debugTrack_ = -1;
  debugClosed_ = false;
}

// Fills one row per call and returns false when nothing is left. The position lives in the debug
// fields and in the tracks' own cursors, which the listing moves forward, so a new listing needs
// ClearAllSignals first.
bool TTransitions::GetDebugText(TDebugRow& row, bool merged) {
  for (std::string& text : row) text.clear();
  // The track whose next unread entry is earliest: over one component, or
  // over all of them.
  auto earliest = [&](int firstGroup, int lastGroup, int& group, int& track) {
    bool found = false;
    int64_t best = 0;
    for (int g = firstGroup; g <= lastGroup && g < GroupCount(); ++g) {
      const TItemManager& manager = *groups_[static_cast<size_t>(g)];
      for (int t = 0; t < manager.TrackCount(); ++t) {
        const TSignalList& list = *manager.Track(t);
        if (PointsAtCursor(list) == 0) continue;
        const int64_t time = list.EntryTime(list.WalkCursor());
        // On equal times the strict comparison keeps the track found first, that is the lower
        // component and then the lower track.
        if (!found || time < best) {
          found = true;
          best = time;
          group = g;
          track = t;
        }
      }
    }
    return found;
  };

  while (debugTrack_ < 0) {
    if (debugComponent_ >= GroupCount()) return false;
    int group = -1, track = -1;
    const bool found =
        merged ? earliest(0, GroupCount() - 1, group, track) : earliest(debugComponent_, debugComponent_, group, track);
    if (found) {
      debugComponent_ = group;
      debugTrack_ = track;
      debugItem_ = 0;
      break;
    }
    if (merged) return false;
    // One row of asterisks ends each component, even one without points; the flag makes the next
    // call move on instead of repeating it.
    if (!debugClosed_) {
      debugClosed_ = true;
      row.fill("************");
      row[4] = "************************";
      return true;
    }
    ++debugComponent_;
    debugClosed_ = false;
  }

  const TItemManager& group = *groups_[static_cast<size_t>(debugComponent_)];
  TSignalList& list = *group.Track(debugTrack_);
  const TDigitComp* component = group.Component();
  const int64_t index = list.WalkCursor();
  char hex[32];
  std::snprintf(hex, sizeof hex, "%08llX", static_cast<unsigned long long>(component ? component->ID : 0));
  row[0] = hex;
  row[1] = std::to_string(debugComponent_);
  if (component && IsOneBitKind(group.Kind())) {
    row[2] = std::to_string(component->KernelIndex);
    row[3] = std::to_string(component->InputPortNumber);
  }
  if (group.Kind() < kKindCount) row[4] = std::string(ComponentLabels[group.Kind()].DisplayName);
  row[5] = component ? component->Name : std::string();
  row[6] = list.Name();
  row[9] = std::to_string(debugItem_);
  row[14] = std::to_string(list.LastPen().A.Level);
  row[15] = std::to_string(list.LastPen().B.Level);
  if (list.ListKind() == TListKind::Integer) {
    const TIntegerItem& item = *list.IntegerItem(index);
    row[7] = DebugTimeText(item.Time);
    row[8] = item.Value < 0 ? "X" : std::to_string(item.Value);
    row[10] = BitString(item.Value, std::max(group.TrackCount() - 1, 1));
    // The width is the track count less one, so five tracks give four digits; a single track still
    // gives one.
    row[11] = DebugTimeText(item.Time);
  } else {
    TSignalList::TClusterCopy copy;
    const TTransitionCluster& cluster = *list.ReadCluster(index, copy);
    const TTransitionItem& item = cluster.Item(static_cast<int32_t>(debugItem_));
    // Columns 7 and 8 describe the whole cluster and repeat on each of its rows, while 10 to 13
    // belong to the single point.
    row[7] = DebugTimeText(cluster.Time);
    row[8] = LevelText(static_cast<uint8_t>(cluster.Code));
    row[10] = LevelText(TraceValueCode(WaveItemTraceValue(item.Value)));
    row[11] = DebugTimeText(item.Time);
    row[12] = std::to_string(item.LevelA);
    row[13] = std::to_string(item.LevelB);
  }
  // The cursor moves only after the last point: a cluster of three gives rows numbered 0, 1 and 2
  // before it steps on.
  if (++debugItem_ >= PointsAtCursor(list)) {
    list.StepCursor();
    debugTrack_ = -1;
    if (merged) debugComponent_ = 0;
  }
  return true;
}

}  // namespace zelk
