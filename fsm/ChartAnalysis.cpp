// Chart analysis: tidies the lines, computes the connection points and
// follows the lines from every exit to the entry it reaches.
//
// The walks search the line list in list order; point indexes keep each
// search to the few lines that end at a point.  The bounds of 1000 steps per
// walk and per look-ahead keep damaged drawings (circles, overlaps) finite.

#include <algorithm>
#include <unordered_set>

#include "fsm/ChartModel.h"

namespace gant {

namespace {

constexpr int kStepLimit = 1000;

// X fills the upper half and Y the lower. The casts through uint32_t keep a negative Y from
// spreading its sign into X: (1, -1) gives 0x00000001FFFFFFFF.
uint64_t PointKey(TPoint p) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(p.X)) << 32) | static_cast<uint32_t>(p.Y);
}

// Puts the ends in ascending order. The strict between-tests of the first pass and the P2-meets-P1
// tests of the second rely on it.
void OrderLinePoints(TObjRecord& line) {
  TPoint a = line.P1(), b = line.P2();
  NormalizePoints(a, b);
  line.X1 = a.X;
  line.Y1 = a.Y;
  line.X2 = b.X;
  line.Y2 = b.Y;
}

// Lines with ordered points run rightwards or downwards.
void SetOrderedDirection(TObjRecord& line, bool horizontal) { line.Direction = horizontal ? LineRight : LineDown; }

}  // namespace

// ---------------------------------------------------------------------------
// Line tidying

void TChartModel::TidyLines() {
  // First pass: split lines at T joints.  Endpoints of the lines of each
  // orientation are indexed by the row (vertical lines) or column
  // (horizontal lines) they lie on; the index follows every cut.
  std::unordered_map<int32_t, std::vector<TObjRecord*>> verticalEndsByRow, horizontalEndsByColumn;
  // List index of each record. The end indexes lose list order once cuts append to them, so
  // candidates are sorted by this.
  std::unordered_map<const TObjRecord*, size_t> position;
  // A line with both ends on the same row or column is entered once.
  auto addEnd = [](std::unordered_map<int32_t, std::vector<TObjRecord*>>& index, int32_t key, TObjRecord* line) {
    auto& v = index[key];
    if (std::find(v.begin(), v.end(), line) == v.end()) v.push_back(line);
  };
  auto removeEnd = [](std::unordered_map<int32_t, std::vector<TObjRecord*>>& index, int32_t key, TObjRecord* line) {
    auto it = index.find(key);
    if (it == index.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), line), v.end());
  };
  for (size_t i = 0; i < objects_.size(); ++i) {
    TObjRecord* obj = objects_[i].get();
    position[obj] = i;
    if (!obj->IsLine()) continue;
    if (obj->IsHorizontalLine()) {
      addEnd(horizontalEndsByColumn, obj->X1, obj);
      addEnd(horizontalEndsByColumn, obj->X2, obj);
    } else {
      addEnd(verticalEndsByRow, obj->Y1, obj);
      addEnd(verticalEndsByRow, obj->Y2, obj);
    }
  }

  // The size is read afresh each round, so pieces appended by a cut are visited too and can be cut
  // again.
  for (size_t i = 0; i < objects_.size(); ++i) {
    TObjRecord* L = objects_[i].get();
    if (!L->IsLine()) continue;
    L->FlowMark = 0;
    OrderLinePoints(*L);
    const bool horizontal = L->IsHorizontalLine();
    // A direction above LineDown survives here, but a cut or a merge further down replaces it.
    if (L->Direction <= LineDown) SetOrderedDirection(*L, horizontal);

    // Perpendicular lines with an end on L's row (column), in list order.
    auto& index = horizontal ? verticalEndsByRow : horizontalEndsByColumn;
    auto found = index.find(horizontal ? L->Y1 : L->X1);
    if (found == index.end()) continue;
    // Sorted as a copy, which leaves the index itself untouched. The cuts below change only the
    // index of the other orientation.
    std::vector<TObjRecord*> candidates = found->second;
    std::sort(candidates.begin(), candidates.end(),
              [&](const TObjRecord* a, const TObjRecord* b) { return position[a] < position[b]; });
    for (TObjRecord* M : candidates) {
      if (M == L) continue;
      for (const TPoint J : {M->P1(), M->P2()}) {
        // Strictly inside: an end that meets L's own end needs no cut, and no piece of zero length
        // can arise. With L from (0,0) to (100,0) and ends at x = 40 and x = 70, L shrinks to
        // 0..40 and the new piece is 40..100. The end at 70 is then outside L and cuts the piece
        // when the outer loop reaches it.
        const bool inside =
            horizontal ? (J.Y == L->Y1 && L->X1 < J.X && J.X < L->X2) : (J.X == L->X1 && L->Y1 < J.Y && J.Y < L->Y2);
        if (!inside) continue;
        auto piece = std::make_unique<TObjRecord>();
        piece->ID = TakeNewID();
        piece->Kind = LineKind;
        piece->X1 = J.X;
        piece->Y1 = J.Y;
        piece->X2 = L->X2;
        piece->Y2 = L->Y2;
        SetOrderedDirection(*piece, horizontal);
        SetOrderedDirection(*L, horizontal);
        TObjRecord* raw = piece.get();
        auto& ends = horizontal ? horizontalEndsByColumn : verticalEndsByRow;
        const int32_t oldEnd = horizontal ? L->X2 : L->Y2;
        const int32_t start = horizontal ? L->X1 : L->Y1;
        const int32_t cut = horizontal ? J.X : J.Y;
        // The end index must follow the cut, or perpendicular lines visited later would look up an
        // end that L no longer has.
        if (oldEnd != start) removeEnd(ends, oldEnd, L);
        addEnd(ends, cut, L);
        addEnd(ends, cut, raw);
        addEnd(ends, oldEnd, raw);
        L->X2 = J.X;
        L->Y2 = J.Y;
        position[raw] = objects_.size();
        objects_.push_back(std::move(piece));
        break;  // M's other end lies on L's row only when M has no length
      }
    }
  }

  // Second pass: merge collinear lines that meet end to end where no
  // perpendicular line touches the joint.
  std::unordered_map<uint64_t, std::vector<TObjRecord*>> endsAt;
  // Erasing and moving shift list indexes, so list order is kept as a growing counter instead. A
  // line moved to the end takes the next number.
  int64_t nextPosition = 0;
  std::unordered_map<const TObjRecord*, int64_t> order;
  auto indexLine = [&](TObjRecord* line) {
    for (const TPoint p : {line->P1(), line->P2()}) {
      auto& v = endsAt[PointKey(p)];
      if (std::find(v.begin(), v.end(), line) == v.end()) v.push_back(line);
    }
  };
  // Finds the entries through the line's present ends, so it must run before those ends are
  // changed.
  auto unindexLine = [&](TObjRecord* line) {
    for (const TPoint p : {line->P1(), line->P2()}) {
      auto it = endsAt.find(PointKey(p));
      if (it == endsAt.end()) continue;
      auto& v = it->second;
      v.erase(std::remove(v.begin(), v.end(), line), v.end());
    }
  };
  for (auto& obj : objects_) {
    if (!obj->IsLine()) continue;
    OrderLinePoints(*obj);
    order[obj.get()] = nextPosition++;
    indexLine(obj.get());
  }

  size_t i = 0;
  while (i < objects_.size()) {
    TObjRecord* L = objects_[i].get();
    if (!L->IsLine()) {
      ++i;
      continue;
    }
    const bool horizontal = L->IsHorizontalLine();
    TObjRecord* front = nullptr;
    TObjRecord* back = nullptr;
    bool perpendicularAtFirst = false, perpendicularAtSecond = false;
    // Collects what meets L at one point: the earliest collinear line that ends where L starts
    // (front), the earliest that starts where L ends (back), and whether a perpendicular line
    // touches either end. Such a touch blocks the merge, which is why the cuts of the first pass
    // are not undone here.
    auto consider = [&](TPoint at) {
      auto it = endsAt.find(PointKey(at));
      if (it == endsAt.end()) return;
      for (TObjRecord* M : it->second) {
        if (M == L) continue;
        if (M->IsHorizontalLine() == horizontal) {
          if (M->P2() == L->P1() && (!front || order[M] < order[front])) front = M;
          if (M->P1() == L->P2() && (!back || order[M] < order[back])) back = M;
        } else {
          if (M->P1() == L->P1() || M->P2() == L->P1()) perpendicularAtFirst = true;
          if (M->P1() == L->P2() || M->P2() == L->P2()) perpendicularAtSecond = true;
        }
      }
    };
    consider(L->P1());
    if (L->P2() != L->P1()) consider(L->P2());

    TObjRecord* merged = nullptr;
    // One merge per visit, front before back. L goes to the end of the list and is visited again,
    // so chains close step by step. With A 0..40, B 40..70 and C 70..100 on one row, A takes in B
    // and becomes 0..70, then C takes in A and becomes 0..100. Each merge deletes a record, so the
    // loop ends.
    if (front && !perpendicularAtFirst) {
      merged = front;
      unindexLine(L);
      L->X1 = front->X1;
      L->Y1 = front->Y1;
    } else if (back && !perpendicularAtSecond) {
      merged = back;
      unindexLine(L);
      L->X2 = back->X2;
      L->Y2 = back->Y2;
    }
    if (!merged) {
      ++i;
      continue;
    }
    SetOrderedDirection(*L, horizontal);
    unindexLine(merged);
    indexLine(L);
    order.erase(merged);
    order[L] = nextPosition++;
    // Delete the merged line, then move L to the end of the list; the pass
    // goes on with the object that followed L.
    size_t mergedIndex = 0;
    for (size_t k = 0; k < objects_.size(); ++k)
      if (objects_[k].get() == merged) mergedIndex = k;
    // Selection and FaultObject hold plain pointers, so they must let go of the record before the
    // erase below frees it.
    Selection.erase(std::remove(Selection.begin(), Selection.end(), merged), Selection.end());
    if (FaultObject == merged) FaultObject = nullptr;
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(mergedIndex));
    // Removing an earlier record moved L down by one; without this the wrong object would go to
    // the end.
    if (mergedIndex < i) --i;
    auto moved = std::move(objects_[i]);
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
    objects_.push_back(std::move(moved));
  }
}

// ---------------------------------------------------------------------------
// Walks

class TChartModel::TAnalyzer {
 public:
  explicit TAnalyzer(TChartModel& d) : d_(d) {}

  // Expects lines_ and connections_ to be filled and the connection points computed. Results are
  // appended to the model's lists, so these must be empty beforehand, and an instance serves for
  // one run.
  void Run();

 private:
  // First target found for a line in each record list, with the list numbers of AddRecord. First()
  // returns the one in the lowest list, which need not be the one found earliest.
  struct TLineLinks {
    TObjRecord* Target[4] = {nullptr, nullptr, nullptr, nullptr};
    TObjRecord* First() const {
      for (auto* t : Target)
        if (t) return t;
      return nullptr;
    }
  };

  // A set of lines by index with O(1) clearing.
  struct TLineSet {
    std::vector<uint32_t> stamp;
    uint32_t current = 1;
    void Reset(size_t n) {
      if (stamp.size() != n) stamp.assign(n, 0);
      if (++current == 0) {
        std::fill(stamp.begin(), stamp.end(), 0);
        current = 1;
      }
    }
    bool Has(int i) const { return stamp[static_cast<size_t>(i)] == current; }
    void Add(int i) { stamp[static_cast<size_t>(i)] = current; }
  };

  TPoint P1(int li) const { return d_.lines_[static_cast<size_t>(li)]->P1(); }
  TPoint P2(int li) const { return d_.lines_[static_cast<size_t>(li)]->P2(); }
  // Line indexes come in ascending order, as Run fills them; Walk depends on that.
  const std::vector<int>* LinesAt(TPoint p) const {
    auto it = linesAt_.find(PointKey(p));
    return it == linesAt_.end() ? nullptr : &it->second;
  }
  bool Touches(int li, TPoint p) const { return P1(li) == p || P2(li) == p; }
  // The first box or decision of the connection list whose entry an end of
  // the line touches.
  TObjRecord* EntryTouchedBy(int li) const;
  // True once some walk has recorded a target for the line.
  bool IsLinked(int li) const { return links_[static_cast<size_t>(li)].First() != nullptr; }
  bool IsDeadEnd(int li, const TLineSet& dead) const;
  bool EndIsFree(TPoint p, int li) const;  // for loose lines

  TPoint ContinuingEnd(int M, int Y, int depth);
  bool LookAhead(int X, TPoint from, TLineSet& dead, int depth);
  void Walk(TObjRecord* source, TPoint exit, uint8_t branch);
  void AddRecord(TObjRecord* source, uint8_t branch, int li, TObjRecord* target);
  void RemoveDuplicates();
  void MarkFlow();

  TChartModel& d_;
  std::unordered_map<uint64_t, std::vector<int>> linesAt_;
  struct TEntryRef {
    TObjRecord* object;
    size_t position;
  };
  std::unordered_map<uint64_t, TEntryRef> entryAt_;
  std::unordered_set<uint64_t> connectionPoints_;
  std::vector<TLineLinks> links_;
  std::vector<uint8_t> loose_;
  // Lines of the walk in progress. LookAhead avoids them too, so Walk has to clear its marks
  // before it returns.
  std::vector<uint8_t> onPath_;
  // Dead ends learned during one walk, shared with its look-aheads so that a repeated scan takes
  // another line.
  TLineSet walkDead_;
  // One set per nesting depth, because a nested look-ahead would otherwise clear the set of the
  // outer one.
  TLineSet visited_[2];
  // Kept apart from walkDead_, so that trying out a direction does not rule out lines for the walk
  // itself.
  TLineSet nestedDead_;
};

TObjRecord* TChartModel::TAnalyzer::EntryTouchedBy(int li) const {
  // entryAt_ holds the first object with each entry and its position.
  const TEntryRef* best = nullptr;
  for (const TPoint p : {P1(li), P2(li)}) {
    auto it = entryAt_.find(PointKey(p));
    if (it != entryAt_.end() && (!best || it->second.position < best->position)) best = &it->second;
  }
  return best ? best->object : nullptr;
}

// A line is dead when one of its ends has neither an entry nor another line that is still alive.
// Exits do not count as a way on. Marking a line dead can thus make its neighbour dead at the next
// test.
bool TChartModel::TAnalyzer::IsDeadEnd(int li, const TLineSet& dead) const {
  for (const TPoint p : {P1(li), P2(li)}) {
    if (entryAt_.count(PointKey(p))) continue;
    bool joined = false;
    if (const auto* at = LinesAt(p))
      for (int other : *at)
        if (other != li && !dead.Has(other)) {
          joined = true;
          break;
        }
    if (!joined) return true;
  }
  return false;
}

// Unlike IsDeadEnd, an exit counts as a connection here and dead lines still count as neighbours,
// so the answer does not change during the walks.
bool TChartModel::TAnalyzer::EndIsFree(TPoint p, int li) const {
  if (connectionPoints_.count(PointKey(p))) return false;
  if (const auto* at = LinesAt(p))
    for (int other : *at)
      if (other != li) return false;
  return true;
}

// Gives the end of M at which to go on when coming from line Y: the one that does not touch Y. A
// line of no length touches with both ends or with neither, so it takes the look-ahead route
// below.
TPoint TChartModel::TAnalyzer::ContinuingEnd(int M, int Y, int depth) {
  const bool firstTouches = Touches(Y, P1(M));
  const bool secondTouches = Touches(Y, P2(M));
  if (firstTouches && !secondTouches) return P2(M);
  if (secondTouches && !firstTouches) return P1(M);
  // M touches neither end of Y (or both): the end from which a look-ahead of
  // its own succeeds, the start tried first; failing both, the second end.
  if (depth == 0) {
    nestedDead_.Reset(d_.lines_.size());
    if (LookAhead(M, P1(M), nestedDead_, depth + 1)) return P1(M);
    nestedDead_.Reset(d_.lines_.size());
    if (LookAhead(M, P2(M), nestedDead_, depth + 1)) return P2(M);
  }
  return P2(M);
}

// Scouts from one end of X and tells whether the route reaches an entry or a linked line. It takes
// the first usable line at each point and does not backtrack. A failure puts one more line into
// dead, and Walk then scans again with that line left out, so repeated calls make progress.
bool TChartModel::TAnalyzer::LookAhead(int X, TPoint from, TLineSet& dead, int depth) {
  if (EntryTouchedBy(X)) return true;
  TLineSet& visited = visited_[depth > 0 ? 1 : 0];
  visited.Reset(d_.lines_.size());
  TPoint current = from;
  int previous = X;
  for (int round = 0; round < kStepLimit; ++round) {
    int M = -1;
    if (const auto* at = LinesAt(current))
      for (int li : *at)
        if (li != X && !onPath_[static_cast<size_t>(li)] && !visited.Has(li) && !dead.Has(li)) {
          M = li;
          break;
        }
    // Nothing goes on from here; scanning again would find the same.
    if (M < 0) break;
    // An earlier walk already followed M to a target, so reaching M is enough.
    if (IsLinked(M)) return true;
    if (IsDeadEnd(M, dead)) {
      dead.Add(M);
      return false;
    }
    const TPoint next = ContinuingEnd(M, previous, depth);
    // A visited line at the next point means the route has closed a circle. That line is marked
    // dead to open the circle for the next try. The test comes before the entry test, so a circle
    // counts as a failure even where M touches an entry.
    if (const auto* at = LinesAt(next))
      for (int li : *at)
        if (li != M && visited.Has(li)) {
          dead.Add(li);
          return false;
        }
    if (EntryTouchedBy(M)) return true;
    visited.Add(M);
    current = next;
    previous = M;
  }
  // The route ran out of lines or of steps, so X itself is ruled out.
  dead.Add(X);
  return false;
}

// Files one record under source and target kind: 0 box to box, 1 box to decision, 2 decision to
// box, 3 decision to decision. The second exit of a decision leading to a box thus goes to list 2
// with Branch 2. The branch is not stored for a box. The line also remembers its first target per
// list, which makes it linked for later walks.
void TChartModel::TAnalyzer::AddRecord(TObjRecord* source, uint8_t branch, int li, TObjRecord* target) {
  TLinkRecord r;
  r.Line = d_.lines_[static_cast<size_t>(li)];
  r.Source = source;
  r.Target = target;
  r.SourceIsCond = source->IsCondBox();
  r.TargetIsCond = target->IsCondBox();
  int list;
  if (source->IsBox()) {
    list = target->IsBox() ? 0 : 1;
  } else {
    r.Branch = branch;
    list = target->IsBox() ? 2 : 3;
  }
  std::vector<TLinkRecord>* lists[4] = {&d_.boxToBox_, &d_.boxToDecision_, &d_.decisionToBox_, &d_.decisionToDecision_};
  lists[list]->push_back(r);
  auto& info = links_[static_cast<size_t>(li)];
  if (!info.Target[list]) info.Target[list] = target;
}

// Follows the lines from one exit and, if a target is found, records it for the lines on the path.
// A first line that is already linked or touches an entry settles the matter with a single record.
// A walk without a target records nothing.
void TChartModel::TAnalyzer::Walk(TObjRecord* source, TPoint exit, uint8_t branch) {
  const auto* atExit = LinesAt(exit);
  if (!atExit || atExit->empty()) return;
  const int first = atExit->front();
  if (IsLinked(first)) {
    AddRecord(source, branch, first, links_[static_cast<size_t>(first)].First());
    return;
  }
  if (TObjRecord* target = EntryTouchedBy(first)) {
    AddRecord(source, branch, first, target);
    return;
  }

  std::vector<int> path{first};
  onPath_[static_cast<size_t>(first)] = 1;
  walkDead_.Reset(d_.lines_.size());
  bool lookAheadDone = false;
  int steps = 0;
  TObjRecord* target = nullptr;
  std::vector<int> candidates;
  while (true) {
    const int last = path.back();
    int M = -1;
    // Takes the lowest-numbered usable line at either end of the last one, which keeps the search
    // in list order even when both ends offer a line.
    for (const TPoint p : {P1(last), P2(last)})
      if (const auto* at = LinesAt(p))
        for (int li : *at)
          if (!onPath_[static_cast<size_t>(li)] && !walkDead_.Has(li) && (M < 0 || li < M)) {
            M = li;
            break;  // the lists are in line order
          }
    if (M < 0) break;
    // The scan that exceeds the limit still handles the line it found, so a target there counts.
    const bool lastScan = ++steps > kStepLimit;
    if (loose_[static_cast<size_t>(M)]) break;
    const bool linked = IsLinked(M);
    if (!lookAheadDone && !linked) {
      // A failed look-ahead added a line to walkDead_, so scanning again from the same last line
      // can give a different M. After the first success no further look-ahead is made.
      if (!LookAhead(M, ContinuingEnd(M, last, 0), walkDead_, 0)) {
        if (lastScan) break;
        continue;
      }
      lookAheadDone = true;
    }
    bool appended = false;
    // A linked line gives its target but does not join the path, so it gets no record for this
    // source.
    if (!linked && !IsDeadEnd(M, walkDead_)) {
      path.push_back(M);
      onPath_[static_cast<size_t>(M)] = 1;
      appended = true;
    }
    target = linked ? links_[static_cast<size_t>(M)].First() : EntryTouchedBy(M);
    if (target) break;
    // A dead end that leads nowhere: leave it out of the next scans.
    if (!appended) walkDead_.Add(M);
    if (lastScan) break;
  }
  for (int li : path) onPath_[static_cast<size_t>(li)] = 0;
  if (!target) return;
  for (int li : path) AddRecord(source, branch, li, target);
}

// Keeps the first record for each pair of line and source within a list; target and branch are not
// compared. Small running ids let the pair fit into one 64-bit key. Record order is preserved, as
// MarkFlow and BuildExitIndex depend on it.
void TChartModel::TAnalyzer::RemoveDuplicates() {
  for (auto* list : {&d_.boxToBox_, &d_.boxToDecision_, &d_.decisionToBox_, &d_.decisionToDecision_}) {
    std::unordered_set<uint64_t> seen;
    std::unordered_map<const TObjRecord*, uint32_t> ids;
    auto idOf = [&](const TObjRecord* o) {
      auto [it, added] = ids.try_emplace(o, static_cast<uint32_t>(ids.size()));
      return static_cast<uint64_t>(it->second);
    };
    std::vector<TLinkRecord> kept;
    kept.reserve(list->size());
    for (const auto& r : *list)
      if (seen.insert((idOf(r.Line) << 32) | idOf(r.Source)).second) kept.push_back(r);
    *list = std::move(kept);
  }
}

// Sets the flow marks: 1 puts the arrow at P1, 2 at P2. A run is a stretch of records with equal
// source and target, which keeps the lines of a walk together in path order. The last line of a
// run gets its arrow at the end facing away from where the run came, and lines of other runs
// meeting that point are turned towards it. Later runs overwrite earlier marks.
void TChartModel::TAnalyzer::MarkFlow() {
  struct TRun {
    size_t begin, end;  // records [begin, end)
  };
  auto runsOf = [](const std::vector<TLinkRecord>& list) {
    std::vector<TRun> runs;
    for (size_t i = 0; i < list.size();) {
      size_t j = i + 1;
      while (j < list.size() && list[j].Source == list[i].Source && list[j].Target == list[i].Target) ++j;
      runs.push_back({i, j});
      i = j;
    }
    return runs;
  };
  // For each list: point -> (run, record) of the records whose line ends
  // there, in record order, so that an arrow point finds the first line of
  // each run that touches it.
  struct TEndRef {
    size_t run, record;
  };
  auto indexOf = [&](const std::vector<TLinkRecord>& list, const std::vector<TRun>& runs) {
    std::unordered_map<uint64_t, std::vector<TEndRef>> index;
    for (size_t r = 0; r < runs.size(); ++r)
      for (size_t k = runs[r].begin; k < runs[r].end; ++k) {
        const TObjRecord* line = list[k].Line;
        index[PointKey(line->P1())].push_back({r, k});
        if (line->P2() != line->P1()) index[PointKey(line->P2())].push_back({r, k});
      }
    return index;
  };

  // Ordered by target kind, unlike the lists in AddRecord: 0 and 1 lead to boxes, 2 and 3 to
  // decisions. The partner is therefore the list with the same kind of target.
  const std::vector<TLinkRecord>* lists[4] = {&d_.boxToBox_, &d_.decisionToBox_, &d_.boxToDecision_,
                                              &d_.decisionToDecision_};
  const int partner[4] = {1, 0, 3, 2};
  std::vector<TRun> runs[4];
  std::unordered_map<uint64_t, std::vector<TEndRef>> index[4];
  for (int l = 0; l < 4; ++l) {
    runs[l] = runsOf(*lists[l]);
    index[l] = indexOf(*lists[l], runs[l]);
  }

  for (int l = 0; l < 4; ++l) {
    const auto& list = *lists[l];
    for (const TRun& run : runs[l]) {
      const TLinkRecord& lastRecord = list[run.end - 1];
      TObjRecord* L = lastRecord.Line;
      uint8_t mark = 0;
      // A single line is oriented by the source's exit: the end on the exit is the start, so the
      // arrow goes to the other end.
      if (run.end - run.begin == 1) {
        const TObjRecord* src = lastRecord.Source;
        auto atExit = [&](TPoint p) { return p == src->Exit0 || (src->IsDecision() && p == src->Exit1); };
        if (atExit(L->P1()))
          mark = 2;
        else if (atExit(L->P2()))
          mark = 1;
      } else {
        // The end shared with the line before is the start. If that line ends at (0,0) and L runs
        // from (0,0) to (40,0), P1 is shared, the mark is 2 and the arrow sits at (40,0).
        const TObjRecord* before = list[run.end - 2].Line;
        if (L->P1() == before->P1() || L->P1() == before->P2())
          mark = 2;
        else if (L->P2() == before->P1() || L->P2() == before->P2())
          mark = 1;
      }
      if (!mark) continue;
      L->FlowMark = mark;
      const TPoint arrow = mark == 1 ? L->P1() : L->P2();
      for (int other : {l, partner[l]}) {
        auto it = index[other].find(PointKey(arrow));
        if (it == index[other].end()) continue;
        const auto& otherList = *lists[other];
        size_t doneRun = SIZE_MAX;
        for (const TEndRef& ref : it->second) {
          // References are in record order, so one remembered run is enough to mark only the first
          // touching line of each run.
          if (ref.run == doneRun) continue;
          if (other == l && ref.record == run.end - 1) continue;
          TObjRecord* line = otherList[ref.record].Line;
          if (line->P1() == arrow)
            line->FlowMark = 1;
          else
            line->FlowMark = 2;
          doneRun = ref.run;
        }
      }
    }
  }
}

void TChartModel::TAnalyzer::Run() {
  auto& lines = d_.lines_;
  const size_t n = lines.size();
  for (size_t li = 0; li < n; ++li) {
    TObjRecord* line = lines[li];
    for (const TPoint p : {line->P1(), line->P2()}) {
      auto& v = linesAt_[PointKey(p)];
      // Indexes rise, so looking at the last entry is enough to keep a line of no length from
      // being listed twice.
      if (v.empty() || v.back() != static_cast<int>(li)) v.push_back(static_cast<int>(li));
    }
  }
  for (size_t k = 0; k < d_.connections_.size(); ++k) {
    TObjRecord* obj = d_.connections_[k];
    // try_emplace keeps the first object when several share an entry point.
    entryAt_.try_emplace(PointKey(obj->Entry), TEntryRef{obj, k});
    connectionPoints_.insert(PointKey(obj->Entry));
    connectionPoints_.insert(PointKey(obj->Exit0));
    connectionPoints_.insert(PointKey(obj->Exit1));
  }

  // Unconnected objects.
  auto hasLineEnd = [&](TPoint p) { return LinesAt(p) != nullptr && !LinesAt(p)->empty(); };
  for (TObjRecord* obj : d_.connections_) {
    TUnconnectedObject u;
    u.Object = obj;
    u.ID = obj->ID;
    u.Entry = obj->Entry;
    bool missing;
    // A state may lack a line at its entry, whereas a conditional box needs one there too. A
    // decision needs its entry and both exits; Second and Number give exit 1 if that has no line,
    // otherwise exit 2.
    if (obj->IsState()) {
      missing = !hasLineEnd(obj->Exit0);
      u.Second = obj->Exit0;
      u.Number = 1;
    } else if (obj->IsCondBox()) {
      missing = !hasLineEnd(obj->Exit0) || !hasLineEnd(obj->Entry);
      u.Second = obj->Exit0;
      u.Number = 1;
    } else {
      const bool exit0 = hasLineEnd(obj->Exit0), exit1 = hasLineEnd(obj->Exit1);
      missing = !hasLineEnd(obj->Entry) || !exit0 || !exit1;
      if (!exit0) {
        u.Second = obj->Exit0;
        u.Number = 1;
      } else {
        u.Second = obj->Exit1;
        u.Number = 2;
      }
    }
    if (missing) d_.unconnected_.push_back(u);
  }

  // Loose lines depend on the geometry only, so one computation serves every
  // pass.
  loose_.assign(n, 0);
  for (size_t li = 0; li < n; ++li) {
    const int i = static_cast<int>(li);
    if (EndIsFree(P1(i), i) || EndIsFree(P2(i), i)) {
      loose_[li] = 1;
      d_.looseLines_.push_back({lines[li], lines[li]->ID, lines[li]->LineStart, lines[li]->LineEnd});
    }
  }

  links_.assign(n, TLineLinks{});
  onPath_.assign(n, 0);
  // The links stay from one pass to the next, so a walk that found no target can succeed later by
  // meeting a line linked since. Repeated walks over linked first lines produce the same records
  // again, hence the clean-up after each pass.
  for (int repetition = 0; repetition < 4; ++repetition) {
    for (TObjRecord* obj : d_.connections_)
      if (obj->IsBox()) Walk(obj, obj->Exit0, 0);
    for (TObjRecord* obj : d_.connections_)
      if (obj->IsDecision()) Walk(obj, obj->Exit0, 1);
    for (TObjRecord* obj : d_.connections_)
      if (obj->IsDecision()) Walk(obj, obj->Exit1, 2);
    RemoveDuplicates();
  }
  MarkFlow();
}

// ---------------------------------------------------------------------------

void TChartModel::ClearAnalysis() {
  // The lists hold plain pointers to records, and exitLinks_ points into the lists, so everything
  // is dropped together and before TidyLines may delete lines.
  connections_.clear();
  lines_.clear();
  boxToBox_.clear();
  boxToDecision_.clear();
  decisionToBox_.clear();
  decisionToDecision_.clear();
  looseLines_.clear();
  unconnected_.clear();
  exitLinks_.clear();
  linkedLines_.clear();
}

// The order matters. Tidying deletes and adds lines, so pointers are collected only afterwards.
// The analyzer needs the connection points, and the exit index comes last because it points into
// the finished record lists.
void TChartModel::AnalyzeChart() {
  ClearAnalysis();
  TidyLines();
  for (auto& obj : objects_) {
    if (obj->IsLine()) {
      obj->LineStart = obj->P1();
      obj->LineEnd = obj->P2();
      lines_.push_back(obj.get());
    } else if (obj->IsBlock()) {
      ComputeConnectionPoints(*obj);
      connections_.push_back(obj.get());
    }
  }
  TAnalyzer(*this).Run();
  BuildExitIndex();
}

// Keeps the first record per source, and per branch for decisions. The stored addresses are those
// of vector elements, so the record lists must not grow afterwards.
void TChartModel::BuildExitIndex() {
  for (const auto& r : boxToBox_) {
    auto& e = exitLinks_[r.Source];
    if (!e.BoxToBox) e.BoxToBox = &r;
  }
  for (const auto& r : boxToDecision_) {
    auto& e = exitLinks_[r.Source];
    if (!e.BoxToDecision) e.BoxToDecision = &r;
  }
  for (const auto& r : decisionToBox_) {
    auto& e = exitLinks_[r.Source];
    if (r.Branch <= 2 && !e.DecisionToBox[r.Branch]) e.DecisionToBox[r.Branch] = &r;
  }
  for (const auto& r : decisionToDecision_) {
    auto& e = exitLinks_[r.Source];
    if (r.Branch <= 2 && !e.DecisionToDecision[r.Branch]) e.DecisionToDecision[r.Branch] = &r;
  }
  for (const auto* list : {&boxToBox_, &boxToDecision_, &decisionToBox_, &decisionToDecision_})
    for (const auto& r : *list) linkedLines_[r.Line] = true;
}

// Null when no record starts at this object. The pointer holds until the next analysis clears the
// index.
const TExitLinks* TChartModel::ExitLinksOf(const TObjRecord* source) const {
  auto it = exitLinks_.find(source);
  return it == exitLinks_.end() ? nullptr : &it->second;
}

bool TChartModel::LineIsLinked(const TObjRecord* line) const { return linkedLines_.count(line) != 0; }

}  // namespace gant
