#pragma once
// Observed components and track snapshots for the timing model's tests.

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "UComponenti.h"
#include "UTransizioni.h"

namespace zelk::testing_timing {

// An observed-signal list with its component records.
struct TObservedFixture {
  std::vector<std::unique_ptr<TDigitComp>> Components;
  TObservedList List;

  int Add(uint8_t kind, const std::string& name, int32_t initialValue = 0, int32_t rateIndex = 0) {
    auto component = std::make_unique<TDigitComp>();
    component->Kind = kind;
    component->Name = name;
    component->ID = (int64_t{static_cast<int64_t>(Components.size()) + 1} << 36) | 0xFFF;
    component->InitialValue = initialValue;
    component->ClockRateIndex = rateIndex;
    auto entry = std::make_unique<TObservedSignal>();
    entry->Component = component.get();
    entry->InitialValue = initialValue;
    entry->ClockRateIndex = rateIndex;
    entry->IsInput = kind >= 100 && kind <= 108;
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
  bool operator==(const TClusterImage&) const = default;
};

inline std::vector<TClusterImage> WaveImage(const TSignalList& list) {
  std::vector<TClusterImage> image;
  for (int64_t i = 0; i < list.Count(); ++i) {
    const TTransitionCluster* cluster = list.Cluster(i);
    TClusterImage entry{cluster->Time, static_cast<int>(cluster->Code), {}};
    for (int32_t k = 0; k < cluster->Count; ++k) {
      const TTransitionItem& item = cluster->Item(k);
      entry.Items.emplace_back(item.Time, item.Value, item.LevelA, item.LevelB);
    }
    image.push_back(entry);
  }
  return image;
}

using EdgeList = std::vector<std::pair<int64_t, int>>;
using ValueList = std::vector<std::pair<int64_t, int32_t>>;

// The pin counts of a state-machine block whose machine is not loaded.
class MachineRecord : public TAuxRecord {
 public:
  MachineRecord(int inputs, int outputs) : counts_{inputs, outputs} {}
  bool FSMPinCounts(TFSMPinCounts& counts) const override {
    counts = counts_;
    return true;
  }

 private:
  TFSMPinCounts counts_;
};

// (time, code) of every entry.
inline EdgeList Edges(const TSignalList& list) {
  EdgeList edges;
  for (int64_t i = 0; i < list.Count(); ++i) edges.emplace_back(list.Cluster(i)->Time, static_cast<int>(list.Cluster(i)->Code));
  return edges;
}

// (time, value) of every integer item; also checks the odd flags.
inline ValueList Values(const TSignalList& list) {
  ValueList values;
  for (int64_t i = 0; i < list.Count(); ++i) {
    const TIntegerItem* item = list.IntegerItem(i);
    if (item->Odd != static_cast<int32_t>(i & 1)) values.emplace_back(-999, -999);
    values.emplace_back(item->Time, item->Value);
  }
  return values;
}

}  // namespace zelk::testing_timing
