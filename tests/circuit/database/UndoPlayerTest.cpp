// The undo player: each kind of entry, recorded by the real edit, is taken
// back through the player alone and leaves the circuit as it was before the
// edit, with its entry gone; what must not revert leaves everything.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "circuit/database/CircuitFileCodec.h"
#include "circuit/database/UndoPlayer.h"
#include "tests/circuit/database/DatabaseTestKit.h"

namespace {

using namespace zelk;
using namespace dbtest;

// The whole circuit with what the dump leaves out but an undo restores.
std::string State(TCircuitDatabase& db) {
  return Dump(db) + "paper " + std::to_string(db.GetPaperFormat()) + " order '" + db.TrackOrder().Name + "' " +
         std::to_string(db.TrackOrder().Records().size()) + "\n";
}

// An inverter driving a wire, and a named bus apart from them.
struct TBase {
  TDigitComp* inv = nullptr;
  TDigitComp* wire = nullptr;
  TDigitComp* bus = nullptr;
};

TBase BuildBase(TCircuitDatabase& db) {
  TBase b;
  b.inv = PlaceComponent(db, kindNot, {100, 100}).Made;
  const TGridPoint out = b.inv->PinCoords[0];
  b.wire = DrawWire(db, out, {out.X + 40, out.Y}).Made;
  b.bus = DrawBus(db, {0, 300}, {200, 300}, 8, 0, "DATA").Made;
  db.ClearUndoList();
  db.ClearSelection();
  return b;
}

class UndoPlayer : public TEditingTest {};

TEST_F(UndoPlayer, EachKindRevertsToTheCircuitBeforeTheEdit) {
  struct TCaseType {
    const char* name;
    TUndoKind kind;
    std::function<void(TCircuitDatabase&, TBase&)> edit;
  } cases[] = {
      {"wire", TUndoKind::WireBusInsertion,
       [](TCircuitDatabase& d, TBase& b) {
         // From the inverter's input to the wire's far end: both ends link.
         ASSERT_TRUE(DrawWire(d, b.inv->PinCoords[1], {b.inv->PinCoords[1].X, b.wire->P2.Y + 60}).Done());
       }},
      {"component on a wire", TUndoKind::ComponentInsertion,
       [](TCircuitDatabase& d, TBase& b) {
         const TGridPoint onWire{b.wire->P2.X, b.wire->P2.Y};
         ASSERT_TRUE(PlaceComponent(d, kindNot, AnchorForPin(d, kindNot, 1, onWire)).Done());
       }},
      {"segment delete", TUndoKind::SegmentDelete, [](TCircuitDatabase& d, TBase& b) { d.DeleteOneSegment(b.wire); }},
      {"component delete", TUndoKind::ComponentDelete,
       [](TCircuitDatabase& d, TBase& b) { d.DeleteOneComponent(b.inv); }},
      {"selection delete", TUndoKind::SelectionDelete,
       [](TCircuitDatabase& d, TBase& b) {
         d.SelectObject(b.inv);
         d.SelectObject(b.bus);
         d.DeleteSelectedObjectsGroup();
       }},
      {"move", TUndoKind::Move,
       [](TCircuitDatabase& d, TBase& b) {
         d.SelectObject(b.inv);
         ASSERT_TRUE(d.MoveSelectedObjects({0, 60}, kWideMargins).Done());
       }},
      {"paste", TUndoKind::Paste,
       [](TCircuitDatabase& d, TBase& b) {
         d.SelectObject(b.inv);
         d.SelectObject(b.wire);
         TGridRect rect;
         int count = 0;
         ASSERT_TRUE(d.FileCodec().DuplicatePasteSelection(rect, count));
         d.ClearSelection();
         ASSERT_TRUE(d.PasteObjectGroup({0, 100}, kWideMargins).Done());
       }},
      {"properties", TUndoKind::Properties,
       [](TCircuitDatabase& d, TBase& b) { ASSERT_TRUE(ChangeCompProperties(d, b.inv, "U7", 3, 1)); }},
      {"label flags", TUndoKind::BusLabelFlags,
       [](TCircuitDatabase& d, TBase& b) {
         ASSERT_TRUE(ChangeBusLabelFlags(d, b.bus, {8, 0, 40, 0}));
       }},
      {"label position", TUndoKind::BusLabelPosition,
       [](TCircuitDatabase& d, TBase& b) { ChangeBusLabelPosition(d, b.bus, 120); }},
      {"paper", TUndoKind::PaperFormat, [](TCircuitDatabase& d, TBase&) { d.ChangePaperFormat(3); }},
      {"timing", TUndoKind::TimingGroup,
       [](TCircuitDatabase& d, TBase& b) {
         TVerticalList order;
         order.Name = "run";
         d.StoreVerticalList(order, {{b.inv, 5, 1}});
       }},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.name);
    TCircuitDatabase d(host);
    TBase base = BuildBase(d);
    const std::string before = State(d);
    c.edit(d, base);
    ASSERT_EQ(d.UndoJournal().LastKind(), c.kind);
    ASSERT_NE(State(d), before);
    const size_t entries = d.UndoJournal().size();

    TUndoPlayer(d).UndoOneStep(d.UndoJournal());
    EXPECT_EQ(d.UndoJournal().size(), entries - 1);
    d.ClearSelection();  // some reverts show what they took back selected
    EXPECT_EQ(State(d), before);
    EXPECT_EQ(UnpairedLinks(d), std::vector<std::string>{});
    EXPECT_EQ(BadNodes(d), std::vector<std::string>{});
    EXPECT_TRUE(d.LookupIndexConsistent());
  }
  EXPECT_EQ(host.exceptions, std::vector<std::string>{});
}

// Asking for another kind than the newest, an empty journal or a circuit a
// run holds: nothing is reverted and no entry goes.
TEST_F(UndoPlayer, WhatMustNotRevertLeavesEverything) {
  BuildBase(db);
  db.ChangePaperFormat(3);
  const std::string after = State(db);
  TUndoPlayer player(db);

  EXPECT_FALSE(player.UndoIfLastKind(TUndoKind::Selection, db.UndoJournal()));
  EXPECT_FALSE(player.UndoIfLastKind(TUndoKind::Properties, db.UndoJournal()));
  TUndoJournal empty;
  EXPECT_FALSE(player.UndoIfLastKind(TUndoKind::None, empty));
  player.UndoOneStep(empty);
  db.SetEditLocked(true);
  player.UndoOneStep(db.UndoJournal());
  db.SetEditLocked(false);
  EXPECT_EQ(db.UndoJournal().size(), 1u);
  EXPECT_EQ(State(db), after);

  EXPECT_TRUE(player.UndoIfLastKind(TUndoKind::PaperFormat, db.UndoJournal()));
  EXPECT_TRUE(db.UndoJournal().empty());
  EXPECT_NE(State(db), after);
}

// An editing revert whose object is gone refuses with its own trace and
// leaves the circuit as it is.
TEST_F(UndoPlayer, EditingRevertsWithoutTheirObjectThrowAndChangeNothing) {
  BuildBase(db);
  const std::string before = State(db);
  struct TCaseType {
    const char* trace;
    std::function<void(TUndoPlayer&)> revert;
  } cases[] = {
      {"TOComponenti.UndoInsertNewSegm",
       [](TUndoPlayer& p) {
         TInsertedSegmInfo info;
         info.ID = 0x7777;
         p.UndoInsertNewSegm(info);
       }},
      {"TOComponenti.UndoInsertActiveComponent",
       [](TUndoPlayer& p) {
         TInsertedCompInfo info;
         info.ID = 0x7777;
         p.UndoInsertActiveComponent(info);
       }},
      {"TOComponenti.UndoSegmentUnlink",
       [](TUndoPlayer& p) {
         TMovedSegmInfo info;
         p.UndoSegmentUnlink(info);
       }},
      {"TOComponenti.ReconnectComponent",
       [](TUndoPlayer& p) {
         TMovedCompInfo info;
         p.UndoComponentUnlink(info);
       }},
  };
  TUndoPlayer player(db);
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.trace);
    std::string message;
    try {
      c.revert(player);
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message.rfind(std::string(c.trace) + "\r\n", 0), 0u) << message;
    EXPECT_EQ(State(db), before);
  }
}

// A sub-journal is played on its own: the database's journal keeps its
// entries, and a grouped entry's parts go newest first.
TEST_F(UndoPlayer, SubJournalsArePlayedWithoutTouchingTheDatabasesJournal) {
  TBase b = BuildBase(db);
  db.ChangePaperFormat(2);
  b.inv->InitialValue = 0;
  TUndoJournal sub;
  SetInitialValueWithUndo(sub, b.inv, 1, 1);
  SetInitialValueWithUndo(sub, b.inv, 2, 0);
  TUndoPlayer player(db);
  player.UndoOneStep(sub);
  EXPECT_EQ(b.inv->ClockRateIndex, 1);
  EXPECT_EQ(b.inv->InitialValue, 1);
  player.UndoOneStep(sub);
  EXPECT_EQ(b.inv->InitialValue, 0);
  EXPECT_TRUE(sub.empty());
  EXPECT_EQ(db.UndoJournal().LastKind(), TUndoKind::PaperFormat);
  EXPECT_EQ(db.UndoJournal().size(), 1u);
}

// A failed revert leaves the database out of its revert state: the name a
// later join erases is noted again, so that join's undo gives it back.
TEST_F(UndoPlayer, AFailedRevertStillEndsTheRevert) {
  auto info = std::make_unique<TInsertedSegmInfo>();
  info->ID = 12345;  // nothing in the circuit: the revert throws
  PushUndoWireBusInsertion(db.UndoJournal(), std::move(info));
  db.Undo();
  ASSERT_EQ(host.exceptions.size(), 1u);
  EXPECT_TRUE(db.UndoListIsEmpty());

  // A bus moved onto a split beside a bus named alike but for case gives up
  // its name.  Split pins: 0 at (200,98), 1 at (204,100), 2 at (204,96).
  TDigitComp* a = DrawBus(db, {180, 98}, {200, 98}, 8, 0, "DATA").Made;
  ASSERT_TRUE(PlaceComponent(db, kindBusSplit, {200, 100}).Done());
  TDigitComp* b = DrawBus(db, {204, 140}, {224, 140}, 8, 0, "Data").Made;
  ASSERT_TRUE(a && b);
  db.ClearUndoList();
  db.ClearSelection();
  const std::string before = State(db);
  db.SelectObject(b);
  ASSERT_TRUE(db.MoveSelectedObjects({0, -40}, kWideMargins).Done());
  ASSERT_EQ(b->Name, "");
  db.Undo();
  db.ClearSelection();
  EXPECT_EQ(b->Name, "Data");
  EXPECT_EQ(State(db), before);
  EXPECT_EQ(host.exceptions.size(), 1u);
}

}  // namespace
