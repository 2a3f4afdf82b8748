/*
 * Builds circuits for the database tests, prints them as text and checks their connections. The
 * Add helpers insert factory records directly and leave joining pins to Link, while the Place and
 * Draw helpers go through the database's editing operations and can be refused. Dump turns a
 * circuit into text for comparison, and ReferenceRebuild derives nets and sets a second way, so
 * that dumps taken after each rebuild can be compared. UnpairedLinks and BadNodes return one line
 * per offender, so a failed expectation shows where the damage is. TEditingTest ties these
 * together with a database and a recording host.
 */
#pragma once
// Small circuits built by hand for the database tests: records made by the
// database's own factory, added straight to the item list.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "fsm/StateMachineInterpreter.h"

namespace dbtest {

using namespace zelk;

// A host that records what the database asked of the application.
class TRecordingCircuitHost : public TCircuitHost {
 public:
  void Beep() override { ++beeps; }
  void ShowException(const std::string& message) override { exceptions.push_back(message); }
  // Switching on and off are counted apart, so a test can see whether each on was followed by an
  // off.
  void SetBusyCursor(bool busy) override { busy ? ++busyOn : ++busyOff; }
  TDatabaseSettings& MutableOptions() { return options_; }

  int beeps = 0;
  int busyOn = 0;
  int busyOff = 0;
  std::vector<std::string> exceptions;
};

// An auxiliary record that counts how many are alive.
class TCountedAux : public TAuxRecord {
 public:
  // Only a reference to the counter is kept, so the counter must outlive every record made with
  // it.
  explicit TCountedAux(int& alive) : alive_(alive) { ++alive_; }
  ~TCountedAux() override { --alive_; }

 private:
  int& alive_;
};

inline TDigitComp* AddComponent(TCircuitDatabase& db, int kind, TGridPoint p1, uint8_t orientation = 0) {
  return db.AddItem(db.NewObject(kind, p1, orientation));
}

// The ends may be given in either order, because the factory sorts them.
inline TDigitComp* AddSegment(TCircuitDatabase& db, int kind, TGridPoint a, TGridPoint b) {
  return db.AddItem(db.NewObject(kind, a, b));
}

inline TDigitComp* AddNode(TCircuitDatabase& db, int kind, TGridPoint p) { return db.AddItem(db.NewObject(kind, p)); }

// Links pin a of X and pin b of Y both ways.
inline void Link(TCircuitDatabase& db, TDigitComp& x, int a, TDigitComp& y, int b) {
  // Each slot receives the identifier of the partner's pin. A partner linked earlier is not told,
  // so both slots should be free before the call.
  x.Links[static_cast<size_t>(a)] = db.MakePinID(y, b);
  y.Links[static_cast<size_t>(b)] = db.MakePinID(x, a);
}

// --- Whole-circuit views -------------------------------------------------------------

inline std::string Hex(int64_t v) {
  // The largest value takes 16 hex digits and the terminator. Negative numbers print as their
  // unsigned bits, so -1 becomes sixteen f's.
  char b[24];
  std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(v));
  return b;
}

inline std::string PointText(TGridPoint p) { return "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")"; }

inline std::string RectText(const TGridRect& r) {
  return "[" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom) + "]";
}

// The auxiliary record and the firmware of an object ("" for none).
inline std::string AuxText(const TDigitComp& o) {
  std::ostringstream out;
  // The cast gives null both for a missing record and for one of another type, so no separate null
  // check is needed.
  if (const auto* slots = dynamic_cast<const TSlotRecord*>(o.AuxData.get())) {
    out << " slots" << slots->Slots.size() << ':';
    for (int32_t v : slots->Slots) out << v << ',';
  }
  // Flags are printed as 0 or 1. The arrow target is an identifier and is shown in hex; the stream
  // keeps that mode, so it is set back to decimal at once.
  if (const TTextBoxData* t = TextBoxDataOf(o))
    out << " text '" << t->Text << "' " << t->Bordered << t->Opaque << t->Shadowed << ' ' << t->BackgroundColor << ' '
        << t->BorderColor << ' ' << t->ShadowColor << ' ' << t->FontNameIndex << ' ' << t->FontHeightIndex << ' '
        << t->FontColor << t->Bold << t->Italic << ' ' << t->TextMargin << ' ' << t->TextAlign << " arrow " << std::hex
        << t->ArrowTarget << std::dec << ' ' << t->ArrowProperties;
  // A block without an interpreter prints nothing here. Otherwise the machine appears by file
  // name, pin counts and number of rows.
  if (const TFSMBlockData* f = FSMBlockDataOf(o); f && f->Interpreter)
    out << " fsm " << f->Interpreter->FileName << ' ' << f->Interpreter->InputCount << '/'
        << f->Interpreter->OutputCount << " rows " << f->Interpreter->Rows().size();
  // Only the presence of a window is printed, since its address would differ between two equal
  // circuits.
  if (const TBoardData* b = BoardDataOf(o)) out << " window " << (b->Window != nullptr);
  if (o.Firmware)
    out << " firmware '" << o.Firmware->FileName << "' " << o.Firmware->FileDate << ' ' << o.Firmware->Size << ' '
        << std::string(o.Firmware->Contents.begin(), o.Firmware->Contents.end());
  return out.str();
}

// Every object with every field, link, net, auxiliary record and firmware,
// then the nets, segment sets, super-sets, bus labels, the selection and the
// state-machine library: two circuits with equal dumps are the same circuit.
// Record addresses and the identifier counter are left out.
inline std::string Dump(TCircuitDatabase& db) {
  std::string out;
  // Sets are shown by number and a missing one as "-", because pointers could not be compared
  // across databases.
  auto setNumber = [](const TSegmentSet* s) { return s ? std::to_string(s->Number()) : std::string("-"); };
  for (int i = 0; i < db.ItemCount(); ++i) {
    const TDigitComp& o = *db.ItemAt(i);
    out += "obj " + Hex(o.ID) + " kind " + std::to_string(o.Kind) + " or " + std::to_string(o.Orientation) + " p1 " +
           PointText(o.P1) + " p2 " + PointText(o.P2) + " b " + RectText(o.Bounds) + " lbl " + RectText(o.LabelRect) +
           " name '" + o.Name + "' pins " + std::to_string(o.PinCount) + " deg " + std::to_string(o.NodeDegree) +
           " fmt " + std::to_string(o.BusFormat.Width) + "/" + std::to_string(o.BusFormat.LowestIndex) + "/" +
           std::to_string(o.BusFormat.LabelPosition) + "/" + std::to_string(o.BusFormat.LabelFlags) + " set " +
           setNumber(o.SegmentSet) + " busno " + std::to_string(o.BusNumber) + " sel " + std::to_string(o.Selected) +
           " mark " + std::to_string(o.Marked) + " scan " + std::to_string(o.ScanStamps[0]) + "/" +
           std::to_string(o.ScanStamps[1]) + " obs " + std::to_string(o.ObservedIndex) + " chg " +
           std::to_string(o.Changed) + " clk " + std::to_string(o.ClockRateIndex) + " init " +
           std::to_string(o.InitialValue) + " exp " + std::to_string(o.ExportIndexes[0]) + "/" +
           std::to_string(o.ExportIndexes[1]) + "/" + std::to_string(o.ExportIndexes[2]) + " aux " +
           std::to_string(o.AuxData != nullptr) + " fw " + std::to_string(o.Firmware != nullptr) + " vec " +
           std::to_string(o.InputVectors.size()) + " fpga " + std::to_string(o.PinAssignments.size()) + "\n";
    out += "  coords";
    for (const TGridPoint& p : o.PinCoords) out += " " + PointText(p);
    out += "\n  links";
    // Empty slots print as 0, so the position in the line still tells the slot.
    for (int64_t l : o.Links) out += " " + Hex(l);
    out += "\n  nets";
    // Only segments list their nets. The pins of other objects show up below, as members of the
    // nets.
    if (o.IsSegment())
      for (const TNetRecord* n : o.Nets) out += " " + (n ? std::to_string(n->Number) : std::string("?"));
    out += "\n  aux" + AuxText(o) + "\n";
  }
  for (const auto& n : db.Netlist().Nets()) {
    out += "net " + std::to_string(n->Number) + " k" + std::to_string(n->KernelNodeIndex) + ":";
    // The member's identifier is printed beside that of the object it points to, so a pointer to
    // the wrong object shows in the text.
    for (const TNetMember& m : n->Members) out += " " + Hex(m.MemberID) + "@" + (m.Object ? Hex(m.Object->ID) : "-");
    out += "\n";
  }
  for (const auto& s : db.Netlist().SegmentSets()) {
    out += "set " + std::to_string(s->Number()) + " kind " + std::to_string(s->Kind()) + " super " +
           (s->SuperSet() ? std::to_string(s->SuperSet()->Number()) : std::string("-")) + " at " +
           std::to_string(s->IndexInSuperSet()) + ":";
    // Members keep their stored order, so two sets with the same segments in another order give
    // different dumps.
    for (const TDigitComp* m : s->Members) out += " " + Hex(m->ID);
    out += "\n";
  }
  for (const auto& s : db.Netlist().SuperSets()) {
    out += "super " + std::to_string(s->Number()) + " kind " + std::to_string(s->Kind()) + " naming " +
           (s->NamingSegment() ? Hex(s->NamingSegment()->ID) : std::string("-")) + " '" + s->BusName() + "' '" +
           s->ShortName() + "' aliases " + std::to_string(s->Aliases().size()) + " sets:";
    for (const TSegmentSet* m : s->Sets) out += " " + std::to_string(m->Number());
    out += "\n";
  }
  for (const TSegmentLabel& l : db.Netlist().Labels())
    out += "label " + std::to_string(l.Number) + " '" + l.NameText + "'\n";
  out += "selection";
  for (const TDigitComp* o : db.SelectionList()) out += " " + Hex(o->ID);
  out += "\nlibrary";
  for (int i = 0; i < db.FSMLibrary().Count(); ++i) {
    const TFSMstream* e = db.FSMLibrary().Get(i);
    // The contents of a state machine are represented by their size only, not by their bytes.
    out += " " + e->Name + ":" + std::to_string(e->RefCount) + ":" + std::to_string(e->Size) + ":" +
           std::to_string(e->Contents ? e->Contents->size() : 0);
  }
  return out + "\n";
}

// Links without their partner: every link must name an object of the
// circuit whose slot names this pin back.
inline std::vector<std::string> UnpairedLinks(TCircuitDatabase& db) {
  // With Link(x, 1, y, 2), slot 1 of x names pin 2 of y. The walk finds y, looks into its slot 2
  // and expects pin 1 of x there. The same pair is checked again from y's side, so one broken link
  // can give two lines.
  std::vector<std::string> bad;
  for (int i = 0; i < db.ItemCount(); ++i) {
    TDigitComp& o = *db.ItemAt(i);
    for (size_t slot = 0; slot < o.Links.size(); ++slot) {
      const int64_t link = o.Links[slot];
      // Zero marks an unconnected slot.
      if (link == 0) continue;
      const std::string where = Hex(o.ID) + "[" + std::to_string(slot) + "] -> " + Hex(link);
      const TDigitComp* partner = db.FindObjectByID(link);
      // The pin number inside the link is also the slot index in the partner, and must be checked
      // against its size before use.
      const size_t back = static_cast<size_t>(TBasicObject::GetPinOfID(link));
      if (!partner) {
        bad.push_back(where + ": no such object");
      } else if (back >= partner->Links.size()) {
        bad.push_back(where + ": no such slot");
      } else if (partner->Links[back] != db.MakePinID(o, static_cast<int32_t>(slot))) {
        bad.push_back(where + ": partner holds " + Hex(partner->Links[back]));
      }
    }
  }
  return bad;
}

// Nodes hold exactly as many links as their degree says.
inline std::vector<std::string> BadNodes(TCircuitDatabase& db) {
  std::vector<std::string> bad;
  for (int i = 0; i < db.ItemCount(); ++i) {
    const TDigitComp& o = *db.ItemAt(i);
    if (!o.IsNode()) continue;
    int links = 0;
    // Counting starts at slot 1, because the links of a node sit in slots 1 to 4.
    for (size_t k = 1; k < o.Links.size(); ++k) links += o.Links[k] != 0;
    // Agreement alone is not enough: degree 2 with two links is also bad, since a node must join
    // three or four ends.
    if (links != o.NodeDegree || (o.NodeDegree != 3 && o.NodeDegree != 4))
      bad.push_back(Hex(o.ID) + " degree " + std::to_string(o.NodeDegree) + " links " + std::to_string(links));
  }
  return bad;
}

// Wide enough that margins do not get in the way of ordinary test drawings; points below zero
// still lie outside.
constexpr TGridRect kWideMargins{0, 0, 100000, 100000};

// The netlist rebuild written out step by step with the plain net
// operations, as an oracle for the database's own rebuild.
inline void ReferenceRebuild(TCircuitDatabase& db) {
  // The steps build on one another: segments are merged into nets, nets give the segment sets,
  // splits join super-sets, and taps then connect wires to buses. Links are only read, so they
  // must be sound beforehand.
  db.ClearNetlist(false);
  const std::vector<TDigitComp*> wires = db.CategoryObjects(TIterCategory::WireSegments);
  const std::vector<TDigitComp*> buses = db.CategoryObjects(TIterCategory::BusSegments);
  const std::vector<TDigitComp*> components = db.CategoryObjects(TIterCategory::Components);
  for (const auto* list : {&wires, &buses})
    for (TDigitComp* s : *list) {
      s->SegmentSet = nullptr;
      // The stamps drive the rebuild: 0 means an end not yet followed, 1 an end that has been
      // followed, and 2 in the first stamp a segment already placed in a set.
      s->ScanStamps = {0, 0};
      // A bus starts with one net per line, so width 8 gives eight nets; a wire has one.
      db.Netlist().NewNetArray(s->Kind == kindBus ? s->BusFormat.Width : 1, s->Nets);
      // Each segment is a member of its own nets. The set-building step relies on this to find
      // segments through a net.
      TCircuitNetlist::AddPinToNets(s, s->Nets, s->ID);
    }
  for (TDigitComp* c : components)
    if (c->Kind == kindBusTap) c->SegmentSet = nullptr;
  // Wires and buses are merged in separate passes, each with its own kind of node; only taps
  // connect the two later.
  for (int pass = 0; pass < 2; ++pass) {
    const int segKind = pass == 0 ? kindWire : kindBus, nodeKind = pass == 0 ? kindWireNode : kindBusNode;
    for (TDigitComp* s : pass == 0 ? wires : buses)
      for (int e = 1; e <= 2; ++e) {
        if (s->ScanStamps[static_cast<size_t>(e - 1)] == 1) continue;
        s->ScanStamps[static_cast<size_t>(e - 1)] = 1;
        const int64_t l = s->Links[static_cast<size_t>(e)];
        if (l == 0) continue;
        if (TBasicObject::IDHasKind(segKind, l)) {
          TDigitComp* o = db.FindObjectByID(l);
          // Pins 1 and 2 use stamps 0 and 1. Marking the far end keeps the same joint from being
          // followed again from the other segment.
          o->ScanStamps[static_cast<size_t>(TBasicObject::GetPinOfID(l) - 1)] = 1;
          db.Netlist().MergeArrays(s->Nets, o->Nets);
        } else if (TBasicObject::IDHasKind(nodeKind, l)) {
          TDigitComp* n = db.FindObjectByID(l);
          for (int k = 1; k <= 4; ++k) {
            const int64_t m = n->Links[static_cast<size_t>(k)];
            // Empty slots are skipped, and so is the segment the walk came from.
            if (m == 0 || TBasicObject::ObjectIDOf(m) == s->ID) continue;
            TDigitComp* o = db.FindObjectByID(m);
            if (TBasicObject::IDHasKind(segKind, m)) {
              // Stamping every other segment end at the node means the node is walked once, so
              // component pins on it are not added again.
              o->ScanStamps[static_cast<size_t>(TBasicObject::GetPinOfID(m) - 1)] = 1;
              db.Netlist().MergeArrays(s->Nets, o->Nets);
            } else {
              // The whole link is stored as the member, so the net knows the pin as well as the
              // object.
              TCircuitNetlist::AddPinToNets(o, s->Nets, m);
            }
          }
        } else {
          TCircuitNetlist::AddPinToNets(db.FindObjectByID(l), s->Nets, l);
        }
      }
  }
  for (const auto* list : {&wires, &buses})
    for (TDigitComp* start : *list) {
      // This segment was already collected through the net of an earlier one.
      if (start->ScanStamps[0] == 2) continue;
      TSegmentSet* set = nullptr;
      // Connected segments share their nets after the merge, so the members of the first net cover
      // the whole group. Component pins are in there too and drop out by kind.
      for (const TNetMember& m : start->Nets[0]->Members) {
        TDigitComp* o = m.Object;
        if (o->Kind != start->Kind || o->ScanStamps[0] == 2) continue;
        if (!set) set = TSegmentSet::Create(db.Netlist().SegmentSets(), start->Kind, &db.Netlist().SuperSets());
        // Dump prints the stamps, so the final values, 2 for the first and 1 for the second, take
        // part in a comparison.
        o->ScanStamps[0] = 2;
        set->Add(o);
        o->SegmentSet = set;
        // The first named segment in member order names the set; later names do not replace it.
        if (!o->Name.empty() && !set->HasNamingSegment()) set->SetNamingSegment(o);
      }
    }
  // Splits come after the sets, because they join the set of a neighbouring bus.
  for (TDigitComp* c : components) {
    if (c->Kind != kindBusSplit) continue;
    TDigitComp *a, *b, *x;
    // Fills in up to three neighbouring buses; each may be null and is tested before use.
    db.GetBussesAroundSplit(*c, a, b, x);
    if (a && b) {
      db.MergeSplitNets(*a, *b);
      if (x) {
        db.MergeSplitNets(*a, *x);
        db.MergeSplitNets(*b, *x);
      }
    }
    if (!a) {
      // Without a first bus the split has no set to join, so it gets one of its own.
      TSegmentSet* own = TSegmentSet::Create(db.Netlist().SegmentSets(), kindBus, &db.Netlist().SuperSets());
      own->Add(c);
      c->SegmentSet = own;
      continue;
    }
    a->SegmentSet->Add(c);
    c->SegmentSet = a->SegmentSet;
    // The buses keep their separate segment sets and are tied together one level higher, in a
    // common super-set.
    if (b) MergeSuperSets(a->SegmentSet, b->SegmentSet);
    if (x) MergeSuperSets(a->SegmentSet, x->SegmentSet);
  }
  // Finds a segment at a link, either directly or through a node, and gives null when the link
  // leads to something else.
  auto segmentAt = [&](int64_t l, int segKind, int nodeKind) -> TDigitComp* {
    if (TBasicObject::IDHasKind(segKind, l)) return db.FindObjectByID(l);
    if (!TBasicObject::IDHasKind(nodeKind, l)) return nullptr;
    TDigitComp* n = db.FindObjectByID(l);
    // The first segment on the node is enough, since those of one kind meeting there already share
    // their nets.
    for (int k = 1; k <= 4; ++k)
      if (TBasicObject::IDHasKind(segKind, n->Links[static_cast<size_t>(k)]))
        return db.FindObjectByID(n->Links[static_cast<size_t>(k)]);
    return nullptr;
  };
  for (TDigitComp* c : components) {
    // Slot 0 is the bus side of a tap and slot 1 the wire side.
    if (c->Kind != kindBusTap || c->Links[0] == 0) continue;
    TDigitComp* bus = segmentAt(c->Links[0], kindBus, kindBusNode);
    if (!bus) continue;
    // The tap takes the set of its bus even when its wire side is open.
    c->SegmentSet = bus->SegmentSet;
    if (c->Links[1] == 0) continue;
    if (TDigitComp* wire = segmentAt(c->Links[1], kindWire, kindWireNode))
      db.MergeTapNets(*wire, *bus, c->BusFormat.LowestIndex);
  }
  // Runs last, once no more super-sets can be joined by the steps above.
  db.RebuildSuperSetIDs();
}

// Editing through the database's own operations, as the editor does.
inline TPlacementResult PlaceComponent(TCircuitDatabase& db, int kind, TGridPoint p1, uint8_t orientation = 0,
                                       const std::string& name = {}) {
  // Setup comes first because it prepares the placement record; orientation and position are then
  // written into that record before the insertion reads it.
  db.SetupNewObject(kind, -1, -1, name);
  db.PlacementRecord().Orientation = orientation;
  db.PlacementRecord().P1 = p1;
  return db.InsertActiveComponent(kWideMargins);
}

inline TPlacementResult DrawWire(TCircuitDatabase& db, TGridPoint a, TGridPoint b) {
  db.SetupNewObjectDefault(kindWire);
  return db.InsertNewSegm(a, b, kWideMargins, false);
}

// A bus as the editor draws one: the start click fixes an unsized format,
// the second click inserts.
inline TPlacementResult DrawBus(TCircuitDatabase& db, TGridPoint a, TGridPoint b, int width = 8, int lowest = 0,
                                const std::string& name = {}) {
  db.SetupNewObject(kindBus, width, lowest, name);
  TPlacementResult r = db.InsertNewSegm(a, b, kWideMargins, true);
  // The second click happens only if the first was accepted; otherwise the caller gets the refusal
  // of the first.
  if (r.Done()) r = db.InsertNewSegm(a, b, kWideMargins, false);
  return r;
}

// The fixture of the editing tests: a database with a recording host, the
// checks every edit must leave true, and drawing shortcuts.
class TEditingTest : public ::testing::Test {
 protected:
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // offending links and nodes.
  void ExpectSound() {
    EXPECT_EQ(UnpairedLinks(db), std::vector<std::string>{});
    EXPECT_EQ(BadNodes(db), std::vector<std::string>{});
    EXPECT_TRUE(db.LookupIndexConsistent());
  }
  TDigitComp* Wire(TGridPoint a, TGridPoint b) {
    const TPlacementResult w = DrawWire(db, a, b);
    // An ASSERT cannot be used in a function that returns a value, so after a refusal the test
    // goes on with whatever Made holds.
    EXPECT_EQ(w.Code, TPlacementCode::Done);
    return w.Made;
  }
  size_t Count(TIterCategory category) { return db.CategoryObjects(category).size(); }

  // The host must be declared before the database: it is then built first and destroyed last, and
  // the database refers to it.
  TRecordingCircuitHost host;
  TCircuitDatabase db{host};
};

// Where to put a component so that pin Slot lands on Target.
inline TGridPoint AnchorForPin(TCircuitDatabase& db, int kind, int slot, TGridPoint target, uint8_t orientation = 0) {
  // With the probe at the origin, a pin coordinate is also the pin's offset. Slot 0 of an unturned
  // kindAnd2 is at (14, -4), so a target of (100, 50) gives the anchor (86, 54). The slot must
  // have a pin, since kMaxInt would make the result useless. The probe is never added to the
  // circuit.
  auto probe = db.NewObject(kind, {0, 0}, orientation);
  const TGridPoint pin = probe->PinCoords[static_cast<size_t>(slot)];
  return {target.X - pin.X, target.Y - pin.Y};
}

inline int CountKind(TCircuitDatabase& db, int kind) {
  int n = 0;
  for (int i = 0; i < db.ItemCount(); ++i) n += db.ItemAt(i)->Kind == kind;
  return n;
}

}  // namespace dbtest
