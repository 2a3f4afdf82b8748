/*
 * Builds observed-signal lists without a full circuit, copies the entries of a TSignalList into
 * plain vectors, and makes random edits that can be undone and redone. A list under test is
 * constructed with the address of the fixture's List and an index returned by Add. Snapshots own
 * their data, so one taken before an edit can be compared with one taken after it. RandomEdit
 * appends a record for each successful edit; the records hold positions in the list, so a history
 * has to be undone from its newest record back.
 */
#pragma once
// Observed components and track snapshots for the timing model's tests.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk::testing_timing {

// An observed-signal list with its component records, made by a database
// of their own and never listed in it.
struct TObservedFixture {
  // Members are destroyed in reverse order: first the entries, which hold plain pointers to
  // components, then the components, and last the database that made them.
  TCircuitDatabase Maker;
  std::vector<std::unique_ptr<TDigitComp>> Components;
  TObservedList List;

  // Returns the index of the new entry, which is also the component's place in Components, since
  // both vectors grow together. The serial in the ID is that index plus one, so the first
  // component gets 1 << 36 combined with kObjectMarker.
  int Add(uint8_t kind, const std::string& name, int32_t initialValue = 0, int32_t rateIndex = 0) {
    auto component = Maker.NewObject(kind, {0, 0});
    // Identifiers of the serial alone, without the kind's code: the listing
    // tests read them.
    component->ID = (int64_t{static_cast<int64_t>(Components.size()) + 1} << 36) | kObjectMarker;
    component->Name = name;
    component->InitialValue = initialValue;
    component->ClockRateIndex = rateIndex;
    auto entry = std::make_unique<TObservedSignal>();
    // The pointer stays valid after the component is moved into Components, because moving a
    // unique_ptr does not move the object it owns.
    entry->Component = component.get();
    entry->InitialValue = initialValue;
    entry->ClockRateIndex = rateIndex;
    entry->IsInput = kind >= 100 && kind <= 108;
    // This must be read before the entry is pushed; at this point the size equals the index the
    // entry is about to get.
    component->ObservedIndex = static_cast<int32_t>(List.size());
    Components.push_back(std::move(component));
    List.push_back(std::move(entry));
    return static_cast<int>(List.size()) - 1;
  }
  TObservedSignal& Entry(int i) { return *List[static_cast<size_t>(i)]; }
};

// Everything a wave list holds, for comparing lists before and after edits.
struct TClusterImage {
  int64_t Time;
  int Code;
  std::vector<std::tuple<int64_t, uint32_t, int16_t, int16_t>> Items;
  // Compares time, code and all items. Capacity is not part of the image, so trimming or growing a
  // cluster does not make two images differ.
  bool operator==(const TClusterImage&) const = default;
};

inline std::vector<TClusterImage> WaveImage(const TSignalList& list) {
  std::vector<TClusterImage> image;
  for (int64_t i = 0; i < list.Count(); ++i) {
    const TTransitionCluster* cluster = list.Cluster(i);
    TClusterImage entry{cluster->Time, static_cast<int>(cluster->Code), {}};
    // The loop stops at Count, not Capacity, so slots reserved but not yet filled are not read.
    for (int32_t k = 0; k < cluster->Count; ++k) {
      const TTransitionItem& item = cluster->Item(k);
      entry.Items.emplace_back(item.Time, item.Value, item.LevelA, item.LevelB);
    }
    image.push_back(entry);
  }
  return image;
}

// The same as the readers see it, without handing any block out (compact
// entries decoded on the fly).
inline std::vector<TClusterImage> ReadWaveImage(const TSignalList& list) {
  std::vector<TClusterImage> image;
  for (int64_t i = 0; i < list.Count(); ++i) {
    // The returned pointer may refer to this local copy, so the fields are taken over into the
    // entry before the copy goes out of scope.
    TSignalList::TClusterCopy copy;
    const TTransitionCluster* c = list.ReadCluster(i, copy);
    TClusterImage entry{c->Time, static_cast<int>(c->Code), {}};
    for (int32_t k = 0; k < c->Count; ++k)
      entry.Items.emplace_back(c->Item(k).Time, c->Item(k).Value, c->Item(k).LevelA, c->Item(k).LevelB);
    image.push_back(entry);
  }
  return image;
}

using TEdgeList = std::vector<std::pair<int64_t, int>>;
using TValueList = std::vector<std::pair<int64_t, int32_t>>;

// The pin counts of a state-machine block whose machine is not loaded.
class TMachineRecord : public TAuxRecord {
 public:
  TMachineRecord(int inputs, int outputs) : counts_{inputs, outputs} {}
  bool FSMPinCounts(TFSMPinCounts& counts) const override {
    counts = counts_;
    return true;
  }

 private:
  TFSMPinCounts counts_;
};

// (time, code) of every entry.
inline TEdgeList Edges(const TSignalList& list) {
  TEdgeList edges;
  for (int64_t i = 0; i < list.Count(); ++i)
    edges.emplace_back(list.Cluster(i)->Time, static_cast<int>(list.Cluster(i)->Code));
  return edges;
}

// (time, value) of every integer item; also checks the odd flags.
inline TValueList Values(const TSignalList& list) {
  TValueList values;
  for (int64_t i = 0; i < list.Count(); ++i) {
    const TIntegerItem* item = list.IntegerItem(i);
    // A wrong flag adds an extra marker entry before the real one, so a comparison with the
    // expected values fails without an assertion in this helper.
    if (item->Odd != static_cast<int32_t>(i & 1)) values.emplace_back(-999, -999);
    values.emplace_back(item->Time, item->Value);
  }
  return values;
}

using TEditRecordType = std::variant<TInsertRecord, TDeleteRecord, TMoveRecord, TInitialValueRecord>;

// Takes back one recorded edit of any kind.
inline void UndoEdit(TSignalList& list, TEditRecordType& record) {
  std::visit(
      [&](auto& r) {
        using TVisited = std::decay_t<decltype(r)>;
        // The branch is chosen at compile time for each record type; with a plain if, every call
        // would have to compile for every type. The last else takes whatever type is left, here
        // TInitialValueRecord.
        if constexpr (std::is_same_v<TVisited, TInsertRecord>)
          list.UndoInsertInputTransition(r);
        else if constexpr (std::is_same_v<TVisited, TDeleteRecord>)
          list.UndoDeleteInputTransition(r);
        else if constexpr (std::is_same_v<TVisited, TMoveRecord>)
          list.UndoMoveInputTransition(r);
        else
          list.UndoChangeInitialBinaryTransition(r);
      },
      record);
}

// Applies one recorded edit of any kind again.
inline void RedoEdit(TSignalList& list, TEditRecordType& record) {
  // The visitor gets a reference to the record inside the variant, so whatever a call writes into
  // it is still there for the next undo.
  std::visit(
      [&](auto& r) {
        using TVisited = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<TVisited, TInsertRecord>)
          list.RedoInsertInputTransition(r);
        else if constexpr (std::is_same_v<TVisited, TDeleteRecord>)
          list.RedoDeleteInputTransition(r);
        else if constexpr (std::is_same_v<TVisited, TMoveRecord>)
          list.RedoMoveInputTransition(r);
        else
          list.RedoChangeInitialBinaryTransition(r);
      },
      record);
}

// One random edit drawn from Rng, the same on any list with the same entries.
inline bool RandomEdit(TSignalList& list, std::mt19937& rng, std::vector<TEditRecordType>& done) {
  // The list must not be empty, because the insert case takes a remainder by this count. A result
  // of false means that no record was added, though the generator has already advanced.
  const int64_t count = list.Count();
  switch (rng() % 4) {
    case 0: {
      TInsertRecord r;
      const int64_t after = static_cast<int64_t>(rng() % static_cast<unsigned>(count));
      const int64_t lo = std::max<int64_t>(list.EntryTime(after), 0);
      // After the last entry there is no next edge to bound the range, so a span of 10000 is used.
      const int64_t to = after + 1 < count ? list.EntryTime(after + 1) : lo + 10000;
      if (to - lo < 4) return false;
      // The new time falls between lo + 1 and to - 2, which leaves room for a closing edge before
      // the next entry. With lo 100 and to 110 the remainder is 0 to 7 and the time 101 to 108.
      r.NewTime = lo + 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(to - lo - 2));
      // About half of the inserts get a closing edge midway to the next entry, such as 109 for a
      // new edge at 108 with to 110. The others carry -1, meaning none.
      r.ClosingTime = rng() % 2 ? (r.NewTime + to) / 2 : -1;
      if (r.ClosingTime >= 0 && (r.ClosingTime <= r.NewTime || r.ClosingTime >= to)) r.ClosingTime = -1;
      // The new edge takes the inverse of the level that holds at the chosen entry, so it is a
      // real change there.
      if (!list.InsertInputTransition(r, TraceValueCode(NotTraceValue(TraceValueFromCode(list.EntryCode(after)))),
                                      after))
        return false;
      done.emplace_back(std::move(r));
      return true;
    }
    case 1: {
      if (count < 2) return false;
      TDeleteRecord r;
      // The draw starts at 1, so entry 0, the initial value, is not deleted. The edge after it
      // goes too, if there is one: with five entries, edge 2 pairs with 3, while edge 4 has no
      // partner and gets -1.
      r.EdgeIndex = 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(count - 1));
      r.ClosingIndex = r.EdgeIndex + 1 < count ? r.EdgeIndex + 1 : -1;
      if (!list.DeleteInputTransition(r)) return false;
      done.emplace_back(std::move(r));
      return true;
    }
    case 2: {
      if (count < 2) return false;
      TMoveRecord r;
      const int64_t i = 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(count - 1));
      const int64_t lo = std::max<int64_t>(list.EntryTime(i - 1), 0);
      const int64_t hi = i + 1 < count ? list.EntryTime(i + 1) : lo + 5000;
      if (hi - lo < 2) return false;
      // The target lies strictly between the neighbours, so the order of edges is kept. With lo
      // 100 and hi 103 it is 101 or 102.
      if (!list.MoveInputTransition(r, lo + 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(hi - lo - 1)), i))
        return false;
      done.emplace_back(std::move(r));
      return true;
    }
    default: {
      TInitialValueRecord r;
      // The drawn value may equal the present one; a change the list turns down is reported as
      // false and leaves no record.
      r.NewValue = static_cast<int32_t>(rng() % 2);
      if (!list.ChangeInitialBinaryTransition(r)) return false;
      done.emplace_back(std::move(r));
      return true;
    }
  }
}

}  // namespace zelk::testing_timing
