/*
 * Checks how the edges of input tracks are packed into vectors, written to a byte block and read
 * back, and stored and loaded under a sequence name. The early tests use the free functions on
 * single vectors, where an entry is the distance from the edge before. The later ones use a whole
 * store, which turns each input track into a vector on its component and turns the vectors back
 * into edges. Storing needs a sequence name to be set first, and names are matched without regard
 * to case. Broken data has to throw before the target is changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"

namespace zelk {
namespace {

using testing_timing::Edges;
using testing_timing::TEdgeList;
using testing_timing::TObservedFixture;
using testing_timing::TValueList;
using testing_timing::Values;

TEST(InputVectors, PackingOfDeltas) {
  // A delta up to 0x7FFFFFFF takes one word. A larger one takes two: the high part with the top
  // bit set as a marker, then the low 32 bits. So 3000000000000, which is 0x2BA7DEF3000, becomes
  // 0x800002BA and 0x7DEF3000. The low word may have its own top bit set, as for 0x80000000, so it
  // is known by its place after a high word and not by its value.
  const struct {
    uint64_t delta;
    std::vector<uint32_t> entries;
  } cases[] = {
      {0, {0}},
      {100, {100}},
      {0x7FFFFFFF, {0x7FFFFFFF}},
      {0x80000000, {0x80000000, 0x80000000}},
      {3000000000000, {0x800002BA, 0x7DEF3000}},  // 3 s
      {kMaxInputVectorTime,
       {0x80000000u | static_cast<uint32_t>(kMaxInputVectorTime >> 32),
        static_cast<uint32_t>(kMaxInputVectorTime & 0xFFFFFFFF)}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> entries;
    PackInputDelta(c.delta, entries);
    EXPECT_EQ(entries, c.entries) << c.delta;
    TInputVector vector;
    vector.Entries = entries;
    // Unpacking returns running sums from 0, so with a single delta the time equals the delta. A
    // delta of 0 is fine here as the first entry.
    EXPECT_EQ(UnpackInputTimes(vector), (std::vector<int64_t>{static_cast<int64_t>(c.delta)})) << c.delta;
  }
  // Nanosecond entries of old files are scaled.
  TInputVector old;
  old.UnitsFlag = 1;
  old.Entries = {100, 50};
  // Each delta is multiplied by 1000 and then summed: 100 gives 100000, and 50 more gives 150000.
  EXPECT_EQ(UnpackInputTimes(old), (std::vector<int64_t>{100000, 150000}));
}

TEST(InputVectors, BrokenEntriesAreRefused) {
  // The limit itself is a legal time, so the third row fails only through the extra 1. In the
  // scaled row the delta times 1000 no longer fits in 64 bits, so the bound cannot be judged from
  // the product alone. The last row is refused because a later delta of 0 would put two edges at
  // one time.
  const struct {
    const char* what;
    std::vector<uint32_t> entries;
    int32_t units;
  } cases[] = {
      {"high word without low word", {10, 0x80000001}, 0},
      {"beyond 48 hours", {0x80000000u | static_cast<uint32_t>(kMaxInputVectorTime >> 32), 0xFFFFFFFF}, 0},
      {"sum beyond 48 hours",
       {0x80000000u | static_cast<uint32_t>(kMaxInputVectorTime >> 32),
        static_cast<uint32_t>(kMaxInputVectorTime & 0xFFFFFFFF), 1},
       0},
      {"scaled beyond 48 hours", {0x80000000u | 0x7FFFFFFF, 0xFFFFFFFF}, 1},
      {"two edges at one time", {10, 0}, 0},
  };
  for (const auto& c : cases) {
    TInputVector vector;
    vector.Name = "Seq";
    vector.Entries = c.entries;
    vector.UnitsFlag = c.units;
    EXPECT_THROW(UnpackInputTimes(vector), EInputVectorError) << c.what;
  }
  TInputVector vector;
  vector.Name = "Seq";
  // One field is wrong at a time and is put right before the next is tried, so each throw belongs
  // to one field.
  vector.ClockRateIndex = 271;
  EXPECT_THROW(CheckInputVector(vector), EInputVectorError);
  vector.ClockRateIndex = -1;
  vector.BitIndex = 9;
  EXPECT_THROW(CheckInputVector(vector), EInputVectorError);
  // The bit index is the track number, which runs from 1 to 8 on an 8-bit dip switch, with 0 for a
  // component that has a single track. That makes 8 the highest legal value.
  vector.BitIndex = 8;
  vector.UnitsFlag = 2;
  EXPECT_THROW(CheckInputVector(vector), EInputVectorError);
  vector.UnitsFlag = 0;
  EXPECT_NO_THROW(CheckInputVector(vector));
}

// Builds the start of a file block by hand. The name goes in after the first word, which is the
// vector count, as its length and then its characters: Block({1}, "Old") gives 4 + 4 + 3 = 11
// bytes. Without a name no length is written either, so callers can put a bad length there
// themselves.
std::vector<uint8_t> Block(std::initializer_list<int32_t> words, const std::string& name = "") {
  std::vector<uint8_t> out;
  bool first = true;
  for (int32_t word : words) {
    WriteInt32(out, word);
    if (first && !name.empty()) {
      WriteInt32(out, static_cast<int32_t>(name.size()));
      out.insert(out.end(), name.begin(), name.end());
    }
    first = false;
  }
  return out;
}

TEST(InputVectors, FileBlock) {
  TInputVectorList list;
  auto a = std::make_unique<TInputVector>();
  a->Name = "Run";
  a->BitIndex = 1;
  a->ClockRateIndex = 70;
  a->InitialValue = 5;
  a->Entries = {10, 0x800002BA, 0x7DEF3000};
  list.push_back(std::move(a));
  list.push_back(std::make_unique<TInputVector>());  // an empty name: the length alone
  std::vector<uint8_t> bytes;
  WriteInputVectorBlock(list, bytes);
  // Four bytes of vector count, then 39 for the first vector (name length, 3 characters, five
  // fixed words, three entries), then 4 for the nameless one: 47 in all.
  EXPECT_EQ(bytes.size(), 4u + (4 + 3 + 5 * 4 + 3 * 4) + 4);
  TByteReader reader(bytes.data(), bytes.size());
  TInputVectorList read;
  ReadInputVectorBlock(reader, 9, read);
  EXPECT_EQ(reader.Remaining(), 0u);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->Name, "Run");
  EXPECT_EQ(read[0]->BitIndex, 1);
  EXPECT_EQ(read[0]->ClockRateIndex, 70);
  EXPECT_EQ(read[0]->InitialValue, 5);
  EXPECT_EQ(read[0]->Entries, list[0]->Entries);
  EXPECT_EQ(read[1]->Name, "");
  // Of a nameless vector only the length is in the block, so its other fields come back with their
  // defaults.
  EXPECT_EQ(read[1]->BitIndex, -1);

  // Version 8: no units flag (nanoseconds), old clock-rate rows.
  std::vector<uint8_t> old = Block({1}, "Old");
  // The words are bit index, clock rate row, initial value and entry count, then the entries. The
  // reader translates row 2 to rate index 50 and sets the units flag itself, since this version
  // does not store one.
  for (int32_t w : {0, 2, 1, 2, 100, 50}) WriteInt32(old, w);
  TByteReader oldReader(old.data(), old.size());
  TInputVectorList oldList;
  ReadInputVectorBlock(oldReader, 8, oldList);
  ASSERT_EQ(oldList.size(), 1u);
  EXPECT_EQ(oldList[0]->ClockRateIndex, 50);
  EXPECT_EQ(oldList[0]->UnitsFlag, 1);
  EXPECT_EQ(UnpackInputTimes(*oldList[0]), (std::vector<int64_t>{100000, 150000}));

  // Counts that promise more than the block holds, truncated blocks and bad
  // rows are refused and append nothing.
  std::vector<std::vector<uint8_t>> broken;
  // These three blocks end right after a huge vector count, a negative one and a huge name length.
  // The reader has to compare such numbers with the bytes that remain before relying on them.
  broken.push_back(Block({1000000}));
  broken.push_back(Block({-1}));
  broken.push_back(Block({1, 0x7FFFFFFF}));
  {
    std::vector<uint8_t> b = Block({1}, "X");
    for (int32_t w : {0, -1, 0, 0, 100000}) WriteInt32(b, w);  // entry count beyond the block
    broken.push_back(b);
  }
  {
    std::vector<uint8_t> b = Block({1}, "X");
    for (int32_t w : {0, 300, 0, 0, 0}) WriteInt32(b, w);  // no such clock rate
    broken.push_back(b);
  }
  {
    std::vector<uint8_t> b = Block({1}, "X");
    for (int32_t w : {0, 73, 0, 0}) WriteInt32(b, w);  // no such old clock rate (version 8)
    broken.push_back(b);
  }
  {
    std::vector<uint8_t> b = Block({1}, "X");
    for (int32_t w : {0, -1, 0, 0, 1, static_cast<int32_t>(0x80000001)}) WriteInt32(b, w);  // dangling high word
    broken.push_back(b);
  }
  {
    // The first vector here is complete and valid, so the empty target below shows that nothing is
    // handed over until the whole block has been read.
    std::vector<uint8_t> b = Block({2}, "X");
    for (int32_t w : {0, -1, 0, 0, 0}) WriteInt32(b, w);  // the second vector is missing
    broken.push_back(b);
  }
  for (size_t i = 0; i < broken.size(); ++i) {
    TByteReader r(broken[i].data(), broken[i].size());
    TInputVectorList target;
    // Index 5 is the block with the old clock rate row, the one that must be read as version 8.
    // Adding a block ahead of it means changing this number.
    EXPECT_THROW(ReadInputVectorBlock(r, i == 5 ? 8 : 9, target), EInputVectorError) << i;
    EXPECT_TRUE(target.empty()) << i;
  }
}

TEST(InputVectors, TrackOrder) {
  // Accepted words stay as they are, flag 0x10000 included. A refused zoom such as 3, 0 or 32 is
  // replaced by 2, and the flag is dropped with it.
  const struct {
    uint32_t word;
    bool fixed;
    uint32_t after;
  } cases[] = {{1, false, 1}, {16 | 0x10000, false, 16 | 0x10000}, {3, true, 2}, {32 | 0x10000, true, 2}, {0, true, 2}};
  for (const auto& c : cases) {
    uint32_t word = c.word;
    EXPECT_EQ(FixTrackOrderZoom(word), c.fixed) << c.word;
    EXPECT_EQ(word, c.after) << c.word;
  }
  // Both widgets report the same mask and zoom, so their entries differ only in id and grid. The
  // position starts at -1 to make a missing callback visible.
  struct TWidget : TTrackOrderSource {
    int64_t id;
    bool grid;
    int32_t position = -1;
    TWidget(int64_t i, bool g) : id(i), grid(g) {}
    int64_t TrackObjectID() const override { return id; }
    uint64_t TrackObservedMask() const override { return 0x0000000500000003ull; }
    int32_t TrackVerticalZoom() const override { return 4; }
    bool TrackGridShown() const override { return grid; }
    void SetTrackPosition(int32_t p) override { position = p; }
  };
  TWidget a(10, true), b(20, false);
  TVerticalList order;
  order.BuildFromTracks({&a, &b});
  ASSERT_EQ(order.Count(), 2);
  // Building the order also tells each source its place in the list.
  EXPECT_EQ(b.position, 1);
  EXPECT_EQ(order.Item(1).ObjectID, 20u);
  // The 64-bit mask is kept in two halves: 0x0000000500000003 splits into 3 below and 5 above.
  EXPECT_EQ(order.Item(1).MaskLow, 3u);
  EXPECT_EQ(order.Item(1).MaskHigh, 5u);
  EXPECT_EQ(order.Item(0).ZoomAndFlags, 4u);
  // Flag 0x10000 stands for a hidden grid, so it is set for the widget whose grid is off.
  EXPECT_EQ(order.Item(1).ZoomAndFlags, 4u | 0x10000);
  order.Move(1, 0);
  EXPECT_EQ(order.Item(0).ObjectID, 20u);
  order.Name = "Start";
  TVerticalList copy;
  order.CopyTo(&copy);
  EXPECT_EQ(copy.Name, "Start");
  EXPECT_EQ(copy.Count(), 2);
}

// A store with a switch, a 4-bit dip switch and a clock.
struct TSequenceStore {
  TObservedFixture fx;
  TTransitions store;
  TSequenceStore() {
    fx.Add(kKindSwitch, "S", 0);
    fx.Add(kKindDip4, "D", 0);
    fx.Add(kKindClock, "Ck", 0, 70);
    fx.Add(kKindLed4, "L");
    store.CreateTracks(&fx.List, {});
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
  }
  // Looks on one component for the vector with this name and track number; the result is null when
  // there is none.
  TInputVector* Vector(int component, const std::string& name, int bit) {
    return FindInputVector(fx.Components[static_cast<size_t>(component)]->InputVectors, name, bit);
  }
  // What the diagram does before a load: empty the inputs, put first items back.
  void EmptyInputs() {
    for (int i = 0; i < store.GroupCount(); ++i) store.Group(i)->FreeInputItems();
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
  }
};

TEST(InputSequences, StoreAndLoadBack) {
  TSequenceStore s;
  TSignalList& sw = *s.store.Track(0, 0);
  sw.AddInputTransition(tvHigh, 100);
  sw.AddInputTransition(tvLow, 100 + 3000000000000);  // 3 s later
  s.store.Track(1, 2)->AddInputTransition(tvHigh, 500);
  // A clock has no edges to store; its vector carries only the initial value and the rate index.
  s.fx.Entry(2).InitialValue = 1;
  EXPECT_FALSE(s.store.StoreInputSequences());  // no name yet
  s.store.SetSequenceName("First");
  ASSERT_TRUE(s.store.StoreInputSequences());
  EXPECT_TRUE(s.store.HasInputSequences());
  ASSERT_NE(s.Vector(0, "first", 0), nullptr);
  // The entries are distances, so the second edge is stored as 3000000000000 and not as its time,
  // and takes two words.
  EXPECT_EQ(s.Vector(0, "First", 0)->Entries, (std::vector<uint32_t>{100, 0x800002BA, 0x7DEF3000}));
  EXPECT_EQ(s.Vector(1, "First", 2)->Entries, (std::vector<uint32_t>{500}));
  // A track without edges still gets a vector, with no entries. Loading depends on this, because a
  // component with a vector missing is skipped.
  EXPECT_TRUE(s.Vector(1, "First", 4)->Entries.empty());
  EXPECT_EQ(s.Vector(2, "First", 0)->ClockRateIndex, 70);
  EXPECT_EQ(s.Vector(2, "First", 0)->InitialValue, 1);
  EXPECT_TRUE(s.Vector(2, "First", 0)->Entries.empty());
  EXPECT_TRUE(s.fx.Components[3]->InputVectors.empty());  // outputs store nothing

  // Another name adds vectors; the same name replaces them.
  s.store.SetSequenceName("Second");
  s.store.StoreInputSequences();
  EXPECT_EQ(s.fx.Components[0]->InputVectors.size(), 2u);
  // The argument is the number of items kept: the first item and the edge at 100 stay, the later
  // edge goes.
  sw.TruncateAfter(2);
  s.store.SetSequenceName("first");
  s.store.StoreInputSequences();
  // "first" replaces the vectors of "First", so the count stays at 2 instead of growing to 3.
  EXPECT_EQ(s.fx.Components[0]->InputVectors.size(), 2u);
  EXPECT_EQ(s.Vector(0, "First", 0)->Entries, (std::vector<uint32_t>{100}));

  // Loading "Second" brings the 3 s edge back.
  s.EmptyInputs();
  // Changed on purpose, so that the value 1 found after loading can only come from the stored
  // vector.
  s.fx.Entry(2).InitialValue = 0;
  // The result is the time of the last edge loaded over all components.
  EXPECT_EQ(s.store.LoadInputSequences("SECOND"), 100 + 3000000000000);
  EXPECT_EQ(s.store.SequenceName(), "SECOND");
  EXPECT_EQ(Edges(sw), (TEdgeList{{kInitialItemTime, 0}, {100, 1}, {100 + 3000000000000, 0}}));
  // Only the bit tracks are stored; the combined track is rebuilt from them on loading. Track 2 is
  // the bit of weight 2, so its edge at 500 gives the value 2.
  EXPECT_EQ(Values(*s.store.Track(1, 0)), (TValueList{{kInitialItemTime, 0}, {500, 2}}));
  EXPECT_EQ(s.fx.Entry(2).InitialValue, 1);
  EXPECT_EQ(s.store.LoadInputSequences(""), 0);

  // Deleting a name removes its vectors of every bit of every component.
  s.store.DeleteInputSequences("second");
  EXPECT_EQ(s.fx.Components[0]->InputVectors.size(), 1u);
  // The four left are the vectors of "First", one for each bit track of the 4-bit switch.
  EXPECT_EQ(s.fx.Components[1]->InputVectors.size(), 4u);
  EXPECT_EQ(s.Vector(1, "Second", 3), nullptr);
}

TEST(InputSequences, LoadingInvertsFromTheInitialLevel) {
  TSequenceStore s;
  auto vector = std::make_unique<TInputVector>();
  vector->Name = "V";
  vector->BitIndex = 0;
  vector->InitialValue = 1;
  vector->ClockRateIndex = -1;
  // Vectors hold no levels. Starting from level 1, each entry inverts: 10 goes low, and 10 + 20 =
  // 30 goes high again.
  vector->Entries = {10, 20};
  s.fx.Components[0]->InputVectors.push_back(std::move(vector));
  EXPECT_EQ(s.store.LoadInputSequences("V"), 30);
  EXPECT_EQ(Edges(*s.store.Track(0, 0)), (TEdgeList{{kInitialItemTime, 1}, {10, 0}, {30, 1}}));
  EXPECT_EQ(s.fx.Entry(0).InitialValue, 1);
  // Loading again replaces the edges instead of adding to them.
  EXPECT_EQ(s.store.LoadInputSequences("V"), 30);
  EXPECT_EQ(s.store.Track(0, 0)->Count(), 3);
}

TEST(InputSequences, IncompleteOrBrokenSetsChangeNothing) {
  TSequenceStore s;
  s.store.Track(1, 1)->AddInputTransition(tvHigh, 70);
  s.store.SetSequenceName("Set");
  s.store.StoreInputSequences();
  // A dip switch with one bit missing is left alone while the others load.
  std::erase_if(s.fx.Components[1]->InputVectors, [](const auto& v) { return v->BitIndex == 3; });
  s.Vector(0, "Set", 0)->Entries = {5};
  // Cut back to its first item, so that a load reaching the dip switch would show up as the edge
  // at 70 coming back.
  s.store.Track(1, 1)->TruncateAfter(1);
  EXPECT_EQ(s.store.LoadInputSequences("Set"), 5);
  EXPECT_EQ(s.store.Track(0, 0)->Count(), 2);
  EXPECT_EQ(s.store.Track(1, 1)->Count(), 1);

  // A vector whose entries break the format raises with the trace lines and
  // leaves its component as it was.
  s.Vector(0, "Set", 0)->Entries = {5, 0x80000001};
  const auto before = Edges(*s.store.Track(0, 0));
  try {
    s.store.LoadInputSequences("Set");
    FAIL() << "no error";
  } catch (const std::exception& e) {
    const std::string text = e.what();
    // The outer method's trace line comes first, followed by that of the method it called.
    EXPECT_EQ(text.rfind("TTransitions.LoadInputSequences\r\nTItemManager.LoadPackedTransitions\r\n", 0), 0u) << text;
  }
  EXPECT_EQ(Edges(*s.store.Track(0, 0)), before);
}

TEST(InputSequences, NameLists) {
  TSequenceStore empty;
  std::vector<TSequenceNameItem> items;
  int selected = 0;
  EXPECT_FALSE(empty.store.HasInputSequences());
  // With no names stored, the list still gets one entry to show, but the returned count is 0.
  EXPECT_EQ(empty.store.FillSequenceNames(items, TNoneEntry::WhenEmpty, "", selected), 0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Text, "-- None --");
  EXPECT_EQ(items[0].Tag, 1);

  TSequenceStore s;
  // "BETA" stores over "beta", so four rounds leave three names, and the spelling used first stays
  // in the list.
  for (const char* name : {"beta", "Alpha", "BETA", "gamma"}) {
    s.store.SetSequenceName(name);
    s.store.StoreInputSequences();
  }
  EXPECT_EQ(s.store.FillSequenceNames(items, TNoneEntry::WhenEmpty, "", selected), 3);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Text, "Alpha");
  EXPECT_EQ(items[1].Text, "beta");
  EXPECT_EQ(items[2].Text, "gamma");
  // A leading none entry is counted in the result and shifts the names by one, which puts "gamma"
  // at index 3.
  EXPECT_EQ(s.store.FillSequenceNames(items, TNoneEntry::First, "GAMMA", selected), 4);
  EXPECT_EQ(items[0].Text, "------------------------ None ------------------------");
  EXPECT_EQ(selected, 3);
  s.store.FillSequenceNames(items, TNoneEntry::First, "delta", selected);
  // A name that is not in the list selects the entry at index 0, here the none entry.
  EXPECT_EQ(selected, 0);
}

}  // namespace
}  // namespace zelk
