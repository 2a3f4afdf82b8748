#pragma once
// The selection of the circuit: the selected objects in the order they were
// selected, with a set beside them for quick membership tests.  The database
// keeps one invariant with it: an object of the item list is listed here
// exactly when its Selected flag is set.  Select, Deselect, Toggle and
// DeselectAll change flag and list together; Add, Remove and Clear touch the
// list alone, for objects that enter or leave the item list with their flag
// kept.  Objects are not owned.

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

namespace zelk {

struct TDigitComp;

class TSelectionList {
 public:
  bool Contains(const TDigitComp* o) const { return members_.count(o) != 0; }
  // Lists O last; false when it is listed already.
  bool Add(TDigitComp* o) {
    if (!members_.insert(o).second) return false;
    items_.push_back(o);
    return true;
  }
  void Remove(const TDigitComp* o) {
    if (members_.erase(o) == 0) return;
    items_.erase(std::find(items_.begin(), items_.end(), o));
  }
  void Clear() {
    items_.clear();
    members_.clear();
  }

  // Lists and flags O; false (and nothing changed) when it is listed already.
  bool Select(TDigitComp* o);
  void Deselect(TDigitComp* o);
  // Selects O when it is not listed, else deselects it; true when it now is.
  bool Toggle(TDigitComp* o);
  // Deselects every listed object; answers how many there were.
  int DeselectAll();

  const std::vector<TDigitComp*>& Items() const { return items_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  TDigitComp* front() const { return items_.front(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TDigitComp*> items_;
  std::unordered_set<const TDigitComp*> members_;
};

}  // namespace zelk
