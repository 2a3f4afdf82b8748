// The lookup index on its own: the rectangle an object is filed under,
// which cells a point or rectangle query reaches (negative coordinates and
// cell borders included), oversize objects, removal by the rectangle filed
// rather than the current one, the consistency check, and many objects
// filed and taken out at random against a plain list.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <random>
#include <set>
#include <vector>

#include "circuit/database/LookupIndex.h"
#include "circuit/database/ObjectRecord.h"

namespace {

using namespace zelk;

using TCategories = std::array<std::vector<TDigitComp*>, kCategoryCount>;

class LookupIndex : public ::testing::Test {
 protected:
  TDigitComp& Component(TGridRect bounds) {
    TDigitComp& o = records_.emplace_back();
    o.Kind = kindAnd2;
    o.Bounds = bounds;
    return o;
  }
  TDigitComp& Wire(TGridPoint a, TGridPoint b) {
    TDigitComp& o = records_.emplace_back();
    o.Kind = kindWire;
    o.P1 = a;
    o.P2 = b;
    o.Bounds = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    return o;
  }
  TDigitComp& Node(TGridPoint p) {
    TDigitComp& o = records_.emplace_back();
    o.Kind = kindWireNode;
    o.P1 = p;
    return o;
  }
  void File(TDigitComp& o, int category = catComponents) {
    index.Insert(o, category);
    categories[static_cast<size_t>(category)].push_back(&o);
  }
  void Unfile(TDigitComp& o, int category = catComponents) {
    index.Remove(o, category);
    auto& v = categories[static_cast<size_t>(category)];
    v.erase(std::find(v.begin(), v.end(), &o));
  }
  std::set<TDigitComp*> AtPoint(int32_t x, int32_t y, int category = catComponents) const {
    std::set<TDigitComp*> found;
    index.ForPoint(category, x, y, [&](TDigitComp* o) { found.insert(o); });
    return found;
  }
  std::set<TDigitComp*> InRect(const TGridRect& r, int category = catComponents) const {
    std::set<TDigitComp*> found;
    EXPECT_TRUE(index.ForRect(category, r, 1 << 20, [&](TDigitComp* o) { found.insert(o); }));
    return found;
  }

  TLookupIndex index;
  TCategories categories;

 private:
  std::deque<TDigitComp> records_;
};

TEST_F(LookupIndex, FiledRectangleTakesInPinsAndPointsButNotEmptySlots) {
  TDigitComp& gate = Component({20, 10, 4, 2});  // corners in any order
  gate.PinCoords = {TGridPoint{-3, 5}, TGridPoint{kMaxInt, kMaxInt}, TGridPoint{kMaxInt, 40}, TGridPoint{8, 30}};
  EXPECT_EQ(TLookupIndex::IndexRectOf(gate), (TGridRect{-3, 2, 20, 30}));

  // A segment's points count even where its bounds were not updated yet.
  TDigitComp& wire = Wire({0, 0}, {5, 0});
  wire.P2 = {50, -7};
  EXPECT_EQ(TLookupIndex::IndexRectOf(wire), (TGridRect{0, -7, 50, 0}));

  TDigitComp& node = Node({-20, 64});
  node.P2 = {999, 999};  // a node has one point
  EXPECT_EQ(TLookupIndex::IndexRectOf(node), (TGridRect{-20, 0, 0, 64}));

  File(gate);
  EXPECT_TRUE(gate.List.Indexed);
  EXPECT_EQ(gate.List.IndexedRect, (TGridRect{-3, 2, 20, 30}));
}

TEST_F(LookupIndex, PointQueriesReachTheCellOfThePointOnly) {
  TDigitComp& inner = Component({0, 0, 15, 15});        // cell (0,0) alone
  TDigitComp& across = Component({10, 10, 20, 20});     // cells (0..1, 0..1)
  TDigitComp& negative = Component({-16, -1, -1, -1});  // cell (-1,-1)
  File(inner);
  File(across);
  File(negative);
  // A cell answers for all its points; coordinates below zero round down.
  const struct {
    int32_t x, y;
    std::set<TDigitComp*> expected;
  } cases[] = {
      {0, 0, {&inner, &across}}, {15, 15, {&inner, &across}}, {16, 0, {&across}}, {31, 31, {&across}}, {32, 31, {}},
      {-1, -1, {&negative}},     {-16, -16, {&negative}},     {-17, -1, {}},      {-1, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(AtPoint(c.x, c.y), c.expected);
  }
  EXPECT_TRUE(AtPoint(0, 0, catWireSegments).empty());  // categories are apart
}

TEST_F(LookupIndex, RectangleQueriesAndTheirCellLimit) {
  TDigitComp& a = Component({0, 0, 4, 4});
  TDigitComp& b = Component({100, 100, 104, 104});
  File(a);
  File(b);
  EXPECT_EQ(InRect({0, 0, 100, 100}), (std::set<TDigitComp*>{&a, &b}));
  EXPECT_EQ(InRect({100, 100, 0, 0}), (std::set<TDigitComp*>{&a, &b}));  // corners swapped
  EXPECT_EQ(InRect({16, 16, 96, 96}), (std::set<TDigitComp*>{&b}));      // touches b's cell (6,6)
  EXPECT_EQ(InRect({16, 16, 95, 95}), (std::set<TDigitComp*>{}));

  int calls = 0;
  // 7 x 7 cells: more than the caller allows, so no call and false.
  EXPECT_FALSE(index.ForRect(catComponents, {0, 0, 100, 100}, 48, [&](TDigitComp*) { ++calls; }));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(index.ForRect(catComponents, {0, 0, 100, 100}, 49, [&](TDigitComp*) { ++calls; }));
  EXPECT_EQ(calls, 2);
}

TEST_F(LookupIndex, OversizeObjectsAnswerEveryQuery) {
  // 17 x 16 cells is more than kMaxObjectCells; 16 x 16 is not.
  TDigitComp& huge = Component({0, 0, 16 * 17 - 1, 16 * 16 - 1});
  TDigitComp& large = Component({0, 0, 16 * 16 - 1, 16 * 16 - 1});
  File(huge);
  File(large);
  EXPECT_EQ(AtPoint(5000, -5000), (std::set<TDigitComp*>{&huge}));
  EXPECT_EQ(AtPoint(255, 255), (std::set<TDigitComp*>{&huge, &large}));
  EXPECT_EQ(InRect({-900, -900, -800, -800}), (std::set<TDigitComp*>{&huge}));
  EXPECT_TRUE(index.Consistent(categories));
  Unfile(huge);
  EXPECT_TRUE(AtPoint(5000, -5000).empty());
  EXPECT_TRUE(index.Consistent(categories));
}

TEST_F(LookupIndex, RemovalUsesTheRectangleFiled) {
  TDigitComp& gate = Component({0, 0, 4, 4});
  File(gate);
  gate.Bounds = {200, 200, 204, 204};  // moved without being filed again
  EXPECT_FALSE(index.Consistent(categories));
  EXPECT_EQ(AtPoint(0, 0), (std::set<TDigitComp*>{&gate}));
  Unfile(gate);
  EXPECT_FALSE(gate.List.Indexed);
  EXPECT_TRUE(AtPoint(0, 0).empty());
  index.Remove(gate, catComponents);  // not filed: nothing happens
  File(gate);
  EXPECT_EQ(AtPoint(200, 200), (std::set<TDigitComp*>{&gate}));
  EXPECT_TRUE(index.Consistent(categories));
}

TEST_F(LookupIndex, ConsistencyCheckSeesObjectsFiledOrListedAlone) {
  TDigitComp& a = Component({0, 0, 4, 4});
  TDigitComp& b = Component({40, 0, 44, 4});
  File(a);
  EXPECT_TRUE(index.Consistent(categories));
  index.Insert(b, catComponents);  // filed but not in the category
  EXPECT_FALSE(index.Consistent(categories));
  index.Remove(b, catComponents);
  categories[catComponents].push_back(&b);  // in the category but not filed
  EXPECT_FALSE(index.Consistent(categories));
  categories[catComponents].pop_back();
  index.Insert(a, catComponents);  // filed twice
  EXPECT_FALSE(index.Consistent(categories));
  index.Clear();
  categories[catComponents].clear();
  EXPECT_TRUE(index.Consistent(categories));
  EXPECT_TRUE(AtPoint(0, 0).empty());
}

// Crowded cells (more objects than a cell holds in place) and a table that
// grows and shifts its runs back on removal, checked against a plain list.
TEST_F(LookupIndex, RandomFilingAgreesWithAPlainList) {
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int32_t> coord(-400, 400), size(0, 40);
  std::vector<TDigitComp*> live;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 300; ++i) {
      const int32_t x = coord(rng), y = coord(rng);
      TDigitComp& o = Component({x, y, x + size(rng), y + size(rng)});
      File(o);
      live.push_back(&o);
    }
    std::shuffle(live.begin(), live.end(), rng);
    for (int i = 0; i < 200; ++i) {
      Unfile(*live.back());
      live.pop_back();
    }
    ASSERT_TRUE(index.Consistent(categories));
    for (int q = 0; q < 300; ++q) {
      const int32_t x = coord(rng), y = coord(rng);
      std::set<TDigitComp*> expected;
      for (TDigitComp* o : live) {
        const TGridRect& r = o->List.IndexedRect;
        if ((r.Left >> 4) <= (x >> 4) && (x >> 4) <= (r.Right >> 4) && (r.Top >> 4) <= (y >> 4) &&
            (y >> 4) <= (r.Bottom >> 4))
          expected.insert(o);
      }
      ASSERT_EQ(AtPoint(x, y), expected) << x << "," << y;
    }
  }
  for (TDigitComp* o : live) Unfile(*o);
  EXPECT_TRUE(index.Consistent(categories));
  EXPECT_TRUE(InRect({-500, -500, 500, 500}).empty());
}

}  // namespace
