/*
 * Owns the chart's objects and decides whether the drawing forms a usable machine. Selection,
 * FaultObject and the analysis lists hold raw pointers into objects_, so whatever frees an object
 * must also drop it there. An object counts as selected when its stamp equals SelectionNumber,
 * which means the stamps and the Selection list have to change together. CheckChart reads the
 * lists of the last analysis, so AnalyzeChart has to run after an edit and before a check. The
 * check stops at the first failure and leaves the object at fault in FaultObject and as the sole
 * selection.
 */
#include "fsm/ChartModel.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <set>
#include <unordered_set>

namespace gant {

std::string ChartErrorMessage(TChartCheck check) {
  switch (check) {
    case TChartCheck::LineConnection:
      return "Line Connection Error";
    case TChartCheck::ObjectConnection:
      return "Object Connection Error";
    case TChartCheck::LogicPath:
      return "Error On Logic path";
    case TChartCheck::InputName:
      return "Input Name Missing";
    case TChartCheck::SeparatedLoop:
      return "The algorithm includes a separated loop";
    case TChartCheck::StateNameMissing:
      return "State Name Missing";
    case TChartCheck::StateNameDuplicated:
      return "State Name Duplicated";
    case TChartCheck::StateCodeDuplicated:
      return "State Code Duplicated";
    case TChartCheck::Ok:
    case TChartCheck::ResetAssigned:
      break;
  }
  return std::string();
}

// ---------------------------------------------------------------------------
// Objects

TObjRecord& TChartModel::AppendObject(std::unique_ptr<TObjRecord> obj) {
  // The returned reference points at the heap object, not into the vector, so it survives later
  // appends and ends only when the object is removed. The ID is kept as given and IDCounter does
  // not move; UpdateIDCounter brings it past the appended IDs.
  objects_.push_back(std::move(obj));
  return *objects_.back();
}

TObjRecord& TChartModel::NewObject(uint8_t kind) {
  auto obj = std::make_unique<TObjRecord>();
  // The ID is taken before the append; otherwise the new record's default ID 0 would count as used
  // when TakeNewID searches for a gap.
  obj->ID = TakeNewID();
  obj->Kind = kind;
  return AppendObject(std::move(obj));
}

void TChartModel::RemoveObject(TObjRecord* obj) {
  // Goes first because the analysis lists hold pointers to the object about to be freed.
  ClearAnalysis();
  Selection.erase(std::remove(Selection.begin(), Selection.end(), obj), Selection.end());
  if (FaultObject == obj) FaultObject = nullptr;
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == obj; }),
                 objects_.end());
}

void TChartModel::ClearChart() {
  ClearAnalysis();
  Selection.clear();
  FaultObject = nullptr;
  objects_.clear();
  IDCounter = 0;
}

TObjRecord* TChartModel::FindObjectByID(int32_t id) const {
  for (const auto& o : objects_)
    if (o->ID == id) return o.get();
  return nullptr;
}

TObjRecord* TChartModel::FindStateByCode(int32_t code) const {
  // Ovals are boxes too but are passed over. While codes are still duplicated, the first state in
  // object order wins.
  for (const auto& o : objects_)
    if (o->IsState() && o->Code == code) return o.get();
  return nullptr;
}

int TChartModel::StateCount() const {
  return static_cast<int>(std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->IsState(); }));
}

bool TChartModel::IsInputTested(const std::string& name) const {
  // Sees only the decisions of the last analysis, and ignores case, unlike the exact lookup in
  // CheckChart.
  for (const TObjRecord* o : connections_)
    if (o->IsDecision() && SameTextIgnoreCase(o->InputName, name)) return true;
  return false;
}

bool TChartModel::PrepareFreeStateCode() {
  const int s = static_cast<int>(signals_->StateVars.size());
  // 1 << 30 is the largest power of two an int32_t holds, so more than 30 state variables cannot
  // be counted here.
  if (s < 0 || s > 30) return false;
  std::unordered_set<int32_t> used;
  for (const auto& o : objects_)
    if (o->IsState()) used.insert(o->Code);
  // Takes the smallest free code: with two state variables and codes 0, 1 and 3 in use it gives 2.
  // When all codes are taken, FreeStateCode keeps its old value.
  for (int32_t code = 0; code < (int32_t{1} << s); ++code)
    if (!used.count(code)) {
      FreeStateCode = code;
      return true;
    }
  return false;
}

void TChartModel::UpdateIDCounter() {
  if (objects_.empty()) {
    IDCounter = 0;
    return;
  }
  int32_t highest = INT32_MIN;
  for (const auto& o : objects_) highest = std::max(highest, o->ID);
  // Stays at the maximum instead of overflowing; TakeNewID treats that value as the sign to search
  // for gaps.
  IDCounter = highest == INT32_MAX ? INT32_MAX : highest + 1;
}

int32_t TChartModel::TakeNewID() {
  if (IDCounter < INT32_MAX) return IDCounter++;
  std::vector<int32_t> ids;
  ids.reserve(objects_.size());
  for (const auto& o : objects_) ids.push_back(o->ID);
  std::sort(ids.begin(), ids.end());
  int32_t unused = 0;
  // The sorted walk raises unused past each match and stops at the first gap; negative and
  // repeated IDs change nothing. IDs -3, 0, 1, 1, 4 give 2.
  for (const int32_t id : ids)
    if (id == unused)
      ++unused;
    else if (id > unused)
      break;
  return unused;
}

void TChartModel::MaskStateCodes() {
  // Capped at 30 so that the mask stays a positive int32_t. Three variables give mask 7, which
  // turns code 9 into 1, so masking can make two codes equal.
  const size_t s = std::min<size_t>(signals_->StateVars.size(), 30);
  const int32_t mask = static_cast<int32_t>((1u << s) - 1);
  for (auto& o : objects_)
    if (o->IsState()) o->Code &= mask;
}

void TChartModel::ClearSelection() {
  Selection.clear();
  // Raising the number makes every older stamp stale at once, without visiting the objects.
  ++SelectionNumber;
}

void TChartModel::AddToSelection(TObjRecord* obj) {
  // The stamp test keeps an object from entering the list twice.
  if (!obj || IsSelected(*obj)) return;
  Selection.push_back(obj);
  obj->SelectionStamp = SelectionNumber;
}

void TChartModel::SelectAll() {
  ClearSelection();
  for (auto& o : objects_) AddToSelection(o.get());
}

void TChartModel::DeleteSelection() {
  if (Selection.empty()) return;
  const int32_t stamp = SelectionNumber;
  ClearAnalysis();
  // Must come before the erase, since it reads the stamp of an object that may be about to go.
  if (FaultObject && FaultObject->SelectionStamp == stamp) FaultObject = nullptr;
  objects_.erase(
      std::remove_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o->SelectionStamp == stamp; }),
      objects_.end());
  // Selection still holds pointers to the freed objects until this call, and AnalyzeChart then
  // rebuilds the lists emptied above.
  ClearSelection();
  AnalyzeChart();
}

// ---------------------------------------------------------------------------
// Checks

bool TChartModel::FindLogicLoop(TObjRecord*& fault) const {
  // Edges of the paths that need not pass a state.
  std::vector<std::pair<TObjRecord*, TObjRecord*>> edges;
  // A path drawn with several lines has one record per line, all with the same source and target;
  // one edge is enough.
  std::set<std::pair<const TObjRecord*, const TObjRecord*>> seen;
  auto add = [&](const TLinkRecord& r) {
    if (seen.insert({r.Source, r.Target}).second) edges.emplace_back(r.Source, r.Target);
  };
  // Links that start or end at a state are left out, so a loop through a state never shows up
  // here. The order of these lists also decides which fault is reported.
  for (const auto& r : decisionToDecision_) add(r);
  for (const auto& r : decisionToBox_)
    if (r.TargetIsCond) add(r);
  for (const auto& r : boxToBox_)
    if (r.SourceIsCond && r.TargetIsCond) add(r);
  for (const auto& r : boxToDecision_)
    if (r.SourceIsCond) add(r);
  if (edges.empty()) return false;

  // An edge lies on a loop exactly when both its ends are in one strongly
  // connected component; the first such edge in list order is reported.
  std::unordered_map<const TObjRecord*, int> node;
  std::vector<std::vector<int>> next;
  auto nodeOf = [&](const TObjRecord* o) {
    auto [it, added] = node.try_emplace(o, static_cast<int>(next.size()));
    if (added) next.emplace_back();
    return it->second;
  };
  for (const auto& [a, b] : edges) {
    const int ia = nodeOf(a);
    const int ib = nodeOf(b);
    next[static_cast<size_t>(ia)].push_back(ib);
  }
  const size_t n = next.size();
  std::vector<int> index(n, -1), low(n, 0), component(n, -1);
  std::vector<char> onStack(n, 0);
  std::vector<int> stack;
  int counter = 0, components = 0;
  // Iterative Tarjan.
  for (size_t start = 0; start < n; ++start) {
    // Already numbered from an earlier start, so its component is known.
    if (index[start] >= 0) continue;
    std::vector<std::pair<int, size_t>> frames{{static_cast<int>(start), 0}};
    index[start] = low[start] = counter++;
    stack.push_back(static_cast<int>(start));
    onStack[start] = 1;
    while (!frames.empty()) {
      // These are references into frames, so they must not be used after the emplace_back below;
      // the continue ensures that.
      auto& [v, child] = frames.back();
      const auto vs = static_cast<size_t>(v);
      if (child < next[vs].size()) {
        const int w = next[vs][child++];
        const auto ws = static_cast<size_t>(w);
        if (index[ws] < 0) {
          index[ws] = low[ws] = counter++;
          stack.push_back(w);
          onStack[ws] = 1;
          frames.emplace_back(w, 0);
        } else if (onStack[ws]) {
          // Only nodes still on the stack count. An edge into a finished component must not lower
          // the value, or separate components would merge.
          low[vs] = std::min(low[vs], index[ws]);
        }
        continue;
      }
      // No node below reaches further back, so v and everything above it on the stack form one
      // component. With links A to B, B to C and C to B, C takes low 1 from B, B closes the
      // component of B and C, and A ends up alone; the edge from B to C is then reported with B at
      // fault.
      if (low[vs] == index[vs]) {
        int w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[static_cast<size_t>(w)] = 0;
          component[static_cast<size_t>(w)] = components;
        } while (w != v);
        ++components;
      }
      // Copied because v refers to the frame that is popped next.
      const int finished = v;
      frames.pop_back();
      if (!frames.empty()) {
        const auto parent = static_cast<size_t>(frames.back().first);
        low[parent] = std::min(low[parent], low[static_cast<size_t>(finished)]);
      }
    }
  }
  // A link from an object to itself is caught as well, since both ends are trivially in the same
  // component.
  for (const auto& [a, b] : edges)
    if (component[static_cast<size_t>(node[a])] == component[static_cast<size_t>(node[b])]) {
      fault = a;
      return true;
    }
  return false;
}

bool TChartModel::FindSeparatedPart(TObjRecord* reset, TObjRecord*& fault) const {
  // Links followed in both directions from the reset state.
  std::unordered_map<const TObjRecord*, std::vector<const TObjRecord*>> neighbours;
  for (const auto* list : {&boxToBox_, &boxToDecision_, &decisionToBox_, &decisionToDecision_})
    for (const auto& r : *list) {
      // Direction is ignored on purpose: a state that leads into the main chart but is never
      // entered from it still counts as attached. Only a part with no link to the reset state's
      // part is a fault.
      neighbours[r.Source].push_back(r.Target);
      neighbours[r.Target].push_back(r.Source);
    }
  std::unordered_set<const TObjRecord*> reached{reset};
  std::deque<const TObjRecord*> queue{reset};
  while (!queue.empty()) {
    const TObjRecord* o = queue.front();
    queue.pop_front();
    auto it = neighbours.find(o);
    // An object without links has no entry here.
    if (it == neighbours.end()) continue;
    for (const TObjRecord* n : it->second)
      if (reached.insert(n).second) queue.push_back(n);
  }
  for (TObjRecord* o : connections_)
    if (!reached.count(o)) {
      fault = o;
      return true;
    }
  return false;
}

TChartCheck TChartModel::CheckChart() {
  // Cleared first so that a passed check does not keep the fault of an earlier one.
  FaultObject = nullptr;
  TChartCheck code = TChartCheck::Ok;
  TObjRecord* fault = nullptr;

  if (!unconnected_.empty()) {
    code = TChartCheck::ObjectConnection;
    fault = unconnected_.front().Object;
  } else if (!looseLines_.empty()) {
    code = TChartCheck::LineConnection;
    fault = looseLines_.front().Line;
  } else {
    // With no loose line left, a line may still belong to no path from an exit to a target; it is
    // missing from all four link lists.
    for (TObjRecord* line : lines_)
      if (!LineIsLinked(line)) {
        code = TChartCheck::LineConnection;
        fault = line;
        break;
      }
  }

  if (code == TChartCheck::Ok && FindLogicLoop(fault)) code = TChartCheck::LogicPath;

  if (code == TChartCheck::Ok) {
    // Names and codes: for each state the first later state with the same
    // code or, failing that, the same name.
    std::vector<TObjRecord*> states;
    for (auto& o : objects_)
      if (o->IsState()) states.push_back(o.get());
    const size_t n = states.size();
    std::vector<size_t> nextSame(n, SIZE_MAX);
    std::unordered_map<int32_t, size_t> laterCode;
    std::unordered_map<std::string, size_t> laterName;
    // Going backwards, the maps always hold the nearest later state with a given code or name.
    // Names are compared in lower case.
    for (size_t k = n; k-- > 0;) {
      const std::string name = LowerName(states[k]->Name);
      auto c = laterCode.find(states[k]->Code);
      auto m = laterName.find(name);
      if (c != laterCode.end()) nextSame[k] = c->second;
      // The nearer match decides. If state 0 shares its name with state 1 and its code with state
      // 2, the result is 1 and the name is reported; if one state matches in both, the code is
      // reported.
      if (m != laterName.end()) nextSame[k] = std::min(nextSame[k], m->second);
      laterCode[states[k]->Code] = k;
      laterName[name] = k;
    }
    for (size_t k = 0; k < n && code == TChartCheck::Ok; ++k) {
      if (states[k]->Name.empty()) {
        code = TChartCheck::StateNameMissing;
      } else if (nextSame[k] != SIZE_MAX) {
        code = states[nextSame[k]]->Code == states[k]->Code ? TChartCheck::StateCodeDuplicated
                                                            : TChartCheck::StateNameDuplicated;
      }
      if (code != TChartCheck::Ok) fault = states[k];
    }
  }

  if (code == TChartCheck::Ok) {
    // Every decision tests one of the machine's inputs (the table looks the
    // name up exactly).
    for (auto& o : objects_)
      if (o->IsDecision() && (o->InputName.empty() || signals_->InputIndex(o->InputName) < 0)) {
        code = TChartCheck::InputName;
        fault = o.get();
        break;
      }
  }

  TObjRecord* reset = nullptr;
  // The first marked state in object order is the reset state; marks on further states are not
  // looked at.
  for (auto& o : objects_)
    if (o->IsState() && o->IsReset) {
      reset = o.get();
      break;
    }

  if (code == TChartCheck::Ok && reset && FindSeparatedPart(reset, fault)) code = TChartCheck::SeparatedLoop;

  if (code == TChartCheck::Ok) {
    if (reset) {
      if (OnSetResetCode) OnSetResetCode(reset->Code);
    } else {
      TObjRecord* lowest = nullptr;
      for (auto& o : objects_)
        if (o->IsState() && (!lowest || o->Code < lowest->Code)) lowest = o.get();
      if (lowest) {
        // This changes the chart itself: the state stays marked after the check. Codes are unique
        // by now, so the lowest is unambiguous.
        lowest->IsReset = 1;
        if (OnSetResetCode) OnSetResetCode(lowest->Code);
        code = TChartCheck::ResetAssigned;
        fault = lowest;
      }
    }
  }

  // ResetAssigned comes here too, so the newly marked state is selected although the chart passed.
  if (code != TChartCheck::Ok) {
    FaultObject = fault;
    ClearSelection();
    AddToSelection(fault);
  }
  return code;
}

}  // namespace gant
