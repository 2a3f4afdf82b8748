// Random edit sequences (insertions, wires, buses, deletions, moves, pastes
// and undo) on a small patch of paper, dense enough that new
// objects keep landing on pins, ends, nodes and segment interiors: after
// every step each link has its partner, nodes hold as many links as their
// degree, the lookup index agrees with the list, the rebuild agrees with the
// plain net operations, and undo brings back the circuit exactly as it was
// before the step.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "tests/circuit/database/DatabaseTestKit.h"
#include "circuit/database/CircuitFileCodec.h"

namespace {

using namespace zelk;
using namespace dbtest;

struct TDone {
  size_t journal;
  std::string dump;
};

class RandomEdits : public ::testing::TestWithParam<int> {
 protected:
  int Coordinate() { return 100 + 2 * static_cast<int>(rng() % 50); }
  // Half the time a point where something already is: a pin, a segment end,
  // a node or a point inside a segment.
  TGridPoint Point() {
    if (rng() % 2 == 0 || db.ItemCount() == 0) return {Coordinate(), Coordinate()};
    const TDigitComp& o = *db.ItemAt(static_cast<int>(rng() % static_cast<unsigned>(db.ItemCount())));
    if (o.IsSegment() && rng() % 2) {
      const int dx = o.P2.X - o.P1.X, dy = o.P2.Y - o.P1.Y;
      const int steps = std::max(std::abs(dx), std::abs(dy)) / 2;
      const int k = steps > 0 ? static_cast<int>(rng() % static_cast<unsigned>(steps + 1)) : 0;
      return {o.P1.X + (dx ? 2 * k * (dx > 0 ? 1 : -1) : 0), o.P1.Y + (dy ? 2 * k * (dy > 0 ? 1 : -1) : 0)};
    }
    std::vector<TGridPoint> pins;
    for (const TGridPoint& pc : o.PinCoords)
      if (pc.X != kMaxInt) pins.push_back(pc);
    if (o.IsNode() || pins.empty()) return o.P1;
    return pins[rng() % pins.size()];
  }
  // A component placed so that one of its pins lands on Point().
  TGridPoint AnchorFor(int kind, uint8_t orientation) {
    auto probe = db.NewObject(kind, {0, 0}, orientation);
    std::vector<TGridPoint> pins;
    for (const TGridPoint& pc : probe->PinCoords)
      if (pc.X != kMaxInt) pins.push_back(pc);
    const TGridPoint target = Point();
    if (pins.empty() || rng() % 4 == 0) return target;
    const TGridPoint pin = pins[rng() % pins.size()];
    return {target.X - pin.X, target.Y - pin.Y};
  }
  TGridPoint Along(TGridPoint p) {
    const int length = 2 * (1 + static_cast<int>(rng() % 20)) * (rng() % 2 ? 1 : -1);
    return rng() % 2 ? TGridPoint{p.X + length, p.Y} : TGridPoint{p.X, p.Y + length};
  }
  template <class T>
  T Pick(std::initializer_list<T> values) {
    return values.begin()[rng() % values.size()];
  }
  TDigitComp* AnyOf(TIterCategory category) {
    const auto& v = db.CategoryObjects(category);
    return v.empty() ? nullptr : v[rng() % v.size()];
  }

  void Check(const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(UnpairedLinks(db), std::vector<std::string>{});
    ASSERT_EQ(BadNodes(db), std::vector<std::string>{});
    ASSERT_TRUE(db.LookupIndexConsistent());
    ASSERT_EQ(host.exceptions, std::vector<std::string>{});
    for (size_t i = 0; i < db.Netlist().Nets().size(); ++i)
      ASSERT_EQ(db.Netlist().Nets()[i]->Number, static_cast<int32_t>(i) + 1);
    // The selection list holds exactly the listed objects whose flag is set.
    size_t flagged = 0;
    for (int i = 0; i < db.ItemCount(); ++i) flagged += db.ItemAt(i)->Selected;
    ASSERT_EQ(db.SelectionList().size(), flagged);
    for (const TDigitComp* o : db.SelectionList()) ASSERT_TRUE(o->List.InList && o->Selected);
    const std::string fast = Dump(db);
    ReferenceRebuild(db);
    ASSERT_EQ(Dump(db), fast);
  }

  std::mt19937 rng{static_cast<unsigned>(GetParam())};
  TRecordingCircuitHost host;
  TCircuitDatabase db{host};
};

std::string SeedName(const ::testing::TestParamInfo<int>& info) { return "Seed" + std::to_string(info.param); }

TEST_P(RandomEdits, LinksStayPairedAndUndoRestoresEveryStep) {
  // Odd seeds name buses, each differently, without splits; even seeds
  // place splits on unnamed buses; seeds above 100 place splits among buses
  // named alike but for case, whose joins erase names that undo gives back,
  // and move and paste selections as well.
  const bool mixed = GetParam() > 100;
  const bool names = mixed || GetParam() % 2 == 1;
  int nameCount = 0;
  db.RebuildNetsAndRenumber();
  std::vector<TDone> done;
  int accepted = 0;
  for (int step = 0; step < 400; ++step) {
    const std::string before = Dump(db);
    const size_t journal = db.UndoJournal().size();
    int op = static_cast<int>(rng() % 100);
    if (mixed && op >= 88) op = 95;  // more group edits: moves and pastes
    const char* what = "";
    if (op < 6) {
      what = "undo";
      if (done.empty()) continue;
      const TDone last = done.back();
      done.pop_back();
      while (db.UndoJournal().size() > last.journal) db.Undo();
      ASSERT_EQ(Dump(db), last.dump) << "step " << step;
      ASSERT_NO_FATAL_FAILURE(Check(what));
      continue;
    }
    if (op < 36) {
      what = "wire";
      const TGridPoint a = Point();
      DrawWire(db, a, Along(a));
    } else if (op < 48) {
      what = "bus";
      const TGridPoint a = Point();
      const bool named = names && rng() % 3 == 0;
      std::string name;
      if (named) name = mixed ? Pick<std::string>({"BUS", "Bus", "bus"}) : "N" + std::to_string(++nameCount);
      DrawBus(db, a, Along(a), Pick({4, 8}), Pick({0, 4, -1}), name);
    } else if (op < 82) {
      what = "component";
      int kind = Pick<int>({kindNot, kindAnd2, kindTestPoint, kindSwitch, kindBusTap, kindDip4Bus, kindLed4Bus});
      if ((!names || mixed) && rng() % 5 == 0) kind = kindBusSplit;
      const uint8_t orientation = static_cast<uint8_t>(rng() % 4);
      PlaceComponent(db, kind, AnchorFor(kind, orientation), orientation);
    } else if (op < 86) {
      what = "delete component";
      if (TDigitComp* c = AnyOf(TIterCategory::Components)) db.DeleteOneComponent(c);
    } else if (op < 95) {
      what = "delete segment";
      TDigitComp* s = rng() % 3 ? AnyOf(TIterCategory::WireSegments) : AnyOf(TIterCategory::BusSegments);
      if (s) db.DeleteOneSegment(s);
    } else {
      what = "delete selection";
      // The seeds of alike names also move and paste what they select.
      // Selection entries merge and a deselection records nothing, so these
      // seeds start from no selection and take a selection that led to
      // nothing back at once, leaving each step with its own entries.
      const int group = mixed ? static_cast<int>(rng() % 3) : 0;
      if (mixed && (db.SelectionCount() > 0 || db.UndoJournal().LastKind() == TUndoKind::Selection)) continue;
      const TGridPoint a = Point();
      db.SelectInRect(
          {a.X, a.Y, a.X + 2 + 2 * static_cast<int>(rng() % 20), a.Y + 2 + 2 * static_cast<int>(rng() % 20)},
          TSelectMode::Replace);
      const int dx = mixed ? 2 * (static_cast<int>(rng() % 21) - 10) : 0;
      const int dy = mixed ? 2 * (static_cast<int>(rng() % 21) - 10) : 0;
      const TGridPoint offset{dx, dy};
      TGridRect rect;
      int count = 0;
      if (group == 0) {
        db.DeleteSelectedObjectsGroup();
      } else if (group == 1) {
        what = "move selection";
        db.MoveSelectedObjects(offset, kWideMargins);
      } else {
        what = "paste";
        if (db.FileCodec().DuplicatePasteSelection(rect, count)) {
          db.ClearSelection();
          db.PasteObjectGroup(offset, kWideMargins);
        }
      }
      if (mixed) db.UndoSelection();
    }
    SCOPED_TRACE(std::string("step ") + std::to_string(step) + " " + what);
    if (db.UndoJournal().size() > journal) {
      done.push_back({journal, before});
      ++accepted;
    } else {
      ASSERT_EQ(Dump(db), before);  // a refusal changes nothing
    }
    ASSERT_NO_FATAL_FAILURE(Check(what));
  }
  EXPECT_GT(accepted, 100);
  EXPECT_GT(db.ItemCount(), 0);
  // Back to the empty paper, one step at a time.
  while (!done.empty()) {
    const TDone last = done.back();
    done.pop_back();
    while (db.UndoJournal().size() > last.journal) db.Undo();
    ASSERT_EQ(Dump(db), last.dump);
  }
  EXPECT_EQ(db.ItemCount(), 0);
  ASSERT_NO_FATAL_FAILURE(Check("all undone"));
}

// Rows named for their seed, so that a failure says which circuit to replay.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, ::testing::Range(1, 9), SeedName);
INSTANTIATE_TEST_SUITE_P(NamesAlikeWithSplits, RandomEdits, ::testing::Range(101, 105), SeedName);

}  // namespace
