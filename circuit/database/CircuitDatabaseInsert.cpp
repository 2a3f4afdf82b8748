// Component insertion: the new-object template, the record factories, and
// the connection of every pin to what lies under it (splitting a wire, a
// node at a linked corner, a free place of a node).  The connection steps
// are shared with segment insertion, the move and the paste; each records
// what it did so that the revert puts back the very same objects.

#include <stdexcept>
#include <string>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/UndoPlayer.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

namespace {

// This value also marks the hidden label of the shorter half when a bus is split.
constexpr int16_t kAllLabelFlags = -1;  // FFFFh: every part of the label hidden
// As a 16-bit pattern this is FFFFh with the bit of value 2 cleared, so one part of a bus label is
// not hidden.
constexpr int16_t kBusLabelFlags = static_cast<int16_t>(0xFFFD);

// A link is a pin identifier. Its pin part indexes the Links vector of the object it names, and
// ObjectIDOf gives the object part.
size_t SlotOf(int64_t link) { return static_cast<size_t>(TBasicObject::GetPinOfID(link)); }

// kMaxInt in either coordinate marks a pin that has no place on the grid; such pins are never
// connected.
bool HasPosition(TGridPoint p) { return p.X != kMaxInt && p.Y != kMaxInt; }

// A missing table or a slot beyond it counts as width 1, which makes ConnectComponentPins choose a
// wire node rather than a bus node.
int PinWidth(const TDigitComp& o, size_t slot) {
  if (!o.PinTable || slot >= o.PinTable->size()) return 1;
  return (*o.PinTable)[slot].Width;
}

// Case tells the connect and disconnect steps how to read the other fields. Everything is reset,
// so an end that touches nothing keeps Case 0 and both steps pass over it.
void ClearInfo(TInfoPinIns& info) {
  info.Case = 0;
  info.Target = 0;
  info.TargetSegment.reset();
  info.TargetRef = nullptr;
  info.EndIndex = 0;
  info.Extra1 = info.Extra2 = info.Extra3 = 0;
}

}  // namespace

// --- Helpers shared by the editing units --------------------------------------------

TDigitComp* TCircuitDatabase::ObjectOfLink(int64_t link, TDigitComp* outside) const {
  // During an insertion the new component is linked before it is listed, so FindObjectByID cannot
  // find it. Callers pass it as outside, and its identifier is compared first.
  if (link == 0) return nullptr;
  if (outside && ObjectIDOf(link) == outside->ID) return outside;
  return FindObjectByID(link);
}

// Changes one side of a link only; the caller must set the opposite side itself. A link whose
// object is not found, or whose slot is out of range, is passed over silently.
void TCircuitDatabase::Repoint(int64_t link, int64_t target, TDigitComp* outside) {
  TDigitComp* o = ObjectOfLink(link, outside);
  const size_t slot = SlotOf(link);
  if (o && slot < o->Links.size()) o->Links[slot] = target;
}

// Takes ownership and keeps selection_ in step with the Selected flag. An object restored by a
// revert therefore returns to the selection if it was selected when it was taken out.
TDigitComp* TCircuitDatabase::ListObject(std::unique_ptr<TDigitComp> object) {
  TDigitComp* o = AddItem(std::move(object));
  if (o && o->Selected) selection_.Add(o);
  return o;
}

// The object leaves the lists but stays alive, and the caller now owns it. SplitSegmentAt depends
// on this to keep the original segment for the revert.
std::unique_ptr<TDigitComp> TCircuitDatabase::UnlistObject(TDigitComp* object) {
  if (!object) return nullptr;
  selection_.Remove(object);
  return ExtractItem(object);
}

// The selection holds plain pointers, so the object is removed from it before it is destroyed. An
// empty pointer is accepted, which lets callers dispose of the result of a failed lookup.
void TCircuitDatabase::DisposeObject(std::unique_ptr<TDigitComp>& object) {
  if (!object) return;
  selection_.Remove(object.get());
  DisposeItem(object);
}

// --- Template -------------------------------------------------------------------------

void TCircuitDatabase::SetupNewObject(int kind, int width, int lowestIndex, const std::string& name) {
  // The template is one record reused for each new kind, so every field left from the previous
  // kind has to be overwritten here.
  TDigitComp& t = *placementRecord_;
  t.ID = 0;
  t.Kind = static_cast<uint8_t>(kind);
  t.Orientation = 0;
  t.P1 = t.P2 = {-1, -1};
  t.Bounds = t.LabelRect = {};
  t.Name = name;
  t.PinTable = pinTables_.GetPinTable(kind);
  // The pin count is taken once Kind and PinTable are set, and it comes before the coordinates and
  // links are worked out.
  t.PinCount = GetPinCount(t);
  t.NodeDegree = -1;
  t.SegmentSet = nullptr;
  t.BusNumber = 0;
  t.Nets.clear();
  t.Selected = t.Marked = false;
  t.ScanStamps = {0, 0};
  t.ObservedIndex = 0;
  t.Changed = false;
  t.ClockRateIndex = 0;
  t.InitialValue = 0;
  t.InputVectors.clear();
  t.PinAssignments.clear();
  t.ExportIndexes = {-1, -1, -1};
  t.AuxData.reset();
  t.KernelIndex = 0;
  t.Firmware.reset();
  t.BusFormat = DefaultBusFormat(kind, width, lowestIndex);
  ComputePinCoords(t);
  ClearLinks(t);
  // InsertActiveComponent raises this counter on each success and returns it as Count, so the
  // numbering starts again with each new template.
  PlacementCounter = 0;
}

// The fields are width, lowest index, label position and label flags. Only a bus uses the two
// arguments: width 8 and lowest index 0 give {8, 0, 0, kBusLabelFlags}. A tap takes its index from
// tapCounter_, and a wire is fixed at width 1.
TBusFormat TCircuitDatabase::DefaultBusFormat(int kind, int width, int lowestIndex) const {
  switch (kind) {
    case kindWire:
      return {1, 0, 0, kAllLabelFlags};
    case kindBus:
      return {static_cast<int16_t>(width), static_cast<int16_t>(lowestIndex), 0, kBusLabelFlags};
    case kindBusTap:
      return {-1, static_cast<int16_t>(tapCounter_.NextIndex), 0, kAllLabelFlags};
    default:
      return {-1, -1, 0, kAllLabelFlags};
  }
}

void TCircuitDatabase::SetupNewObjectWidth(int kind, int width, int lowestIndex) {
  SetupNewObject(kind, width, lowestIndex, std::string());
}

void TCircuitDatabase::SetupNewObjectDefault(int kind) { SetupNewObject(kind, -1, -1, std::string()); }

// The format is stored after the general setup, because SetupNewObject would otherwise replace it
// with the default for the kind.
void TCircuitDatabase::SetupNewBus(int kind, const TBusFormat& format, const std::string& name) {
  SetupNewObject(kind, -1, -1, name);
  placementRecord_->BusFormat = format;
}

void TCircuitDatabase::ResetNewBusFormat() {
  placementRecord_->BusFormat.Width = -1;
  placementRecord_->BusFormat.LowestIndex = -1;
}

// --- Factories --------------------------------------------------------------------------

int32_t TCircuitDatabase::DefaultInitialValue(const TDigitComp& comp) const {
  // For clocks, switches and push buttons the name decides: "!CLK" starts at 1, while "CLK" or an
  // empty name starts at 0. The name must therefore be set before this is called. Kinds without a
  // starting value get -1.
  switch (comp.Kind) {
    case kindHighLevel:
      return 1;
    case kindLowLevel:
      return 0;
    case kindClock:
    case kindSwitch:
    case kindPushButton:
      return !comp.Name.empty() && comp.Name[0] == '!' ? 1 : 0;
    case kindDip4:
    case kindDip4Bus:
    case kindDip8:
    case kindDip8Bus:
      return 0;
    case kindVEX8:
      return 0;
    default:
      return -1;
  }
}

// The rate of a clock comes from the host options at the moment of creation, so a later change of
// that option does not reach components already made. -1 means the kind has no rate.
int32_t TCircuitDatabase::DefaultClockRateIndex(const TDigitComp& comp) const {
  if (comp.Kind == kindClock) return circuitHost_.Options().DefaultClockTableIndex;
  if (comp.Kind == kindVEX8) return 60;
  return -1;
}

namespace {

// The shared start of every factory. The -1 values mean "does not apply", and each factory then
// overwrites the fields its kind uses, such as NodeDegree for nodes.
std::unique_ptr<TDigitComp> BlankRecord(int64_t id, int kind) {
  auto o = std::make_unique<TDigitComp>();
  o->ID = id;
  o->Kind = static_cast<uint8_t>(kind);
  o->NodeDegree = -1;
  o->LabelRect = {-1, 0, 0, 0};
  o->ObservedIndex = -1;
  o->ClockRateIndex = -1;
  o->InitialValue = -1;
  o->ExportIndexes = {-1, -1, -1};
  return o;
}

}  // namespace

// Builds a complete but unlisted and unlinked component, which the caller owns. For a state
// machine, fsm supplies the input and output counts used to place the pins; other kinds pass null.
std::unique_ptr<TDigitComp> TCircuitDatabase::NewComponent(const TComponentRecipe& recipe, const TFSMPinCounts* fsm) {
  const int kind = recipe.Kind;
  auto o = BlankRecord(NewID(kind), kind);
  o->PinTable = pinTables_.GetPinTable(kind);
  o->PinCount = GetPinCount(*o);
  o->BusFormat = recipe.BusFormat;
  o->Name = recipe.Name;
  o->Orientation = recipe.Orientation;
  o->P1 = recipe.P1;
  o->P2 = kind == kindTextBox ? recipe.P2 : TGridPoint{-1, -1};
  // Both defaults read the record itself, so they have to follow the assignment of Kind and Name.
  o->ClockRateIndex = DefaultClockRateIndex(*o);
  o->InitialValue = DefaultInitialValue(*o);
  ComputePinCoords(*o, fsm);
  UpdateBoundingRect(*o);
  ClearLinks(*o);
  return o;
}

// The two points may be handed over in either order as far as the caller is concerned:
// SegmentDirection writes the stored P1 and P2 and returns the orientation. Slot 1 of Links
// belongs to P1 and slot 2 to P2.
std::unique_ptr<TDigitComp> TCircuitDatabase::NewSegment(TGridPoint p1, TGridPoint p2, const std::string& name,
                                                         const TBusFormat& format, int kind) {
  auto o = BlankRecord(NewID(kind), kind);
  o->PinCount = GetPinCount(*o);
  o->BusFormat = format;
  o->Name = name;
  o->Orientation = SegmentDirection(p1, p2, o->P1, o->P2);
  ComputePinCoords(*o);
  UpdateBoundingRect(*o);
  ClearLinks(*o);
  return o;
}

// Unlike the other factories, this lists the node at once. The returned pointer is owned by the
// database, and the caller still has to fill the node's links.
TDigitComp* TCircuitDatabase::NewNode(TGridPoint p, int kind) {
  TDigitComp* node = AddItem(NewObject(kind, p, kNodeOrientation));
  RebuildChains();
  return node;
}

namespace {

bool KnownKind(int kind) { return kind >= 0 && kind < kKindCount; }

}  // namespace

std::unique_ptr<TDigitComp> TCircuitDatabase::NewObject(int kind, TGridPoint place, uint8_t orientation) {
  if (!KnownKind(kind)) throw std::invalid_argument("No object has kind " + std::to_string(kind));
  if (kind == kindWire || kind == kindBus) throw std::invalid_argument("A wire or bus needs both of its ends");
  if (kind == kindWireNode || kind == kindBusNode) {
    auto o = BlankRecord(NewID(kind), kind);
    o->PinCount = GetPinCount(*o);
    // A new node joins three ends. The value rises to 4 when AttachToNode fills the remaining
    // place, and DetachFromNode sets it back to 3.
    o->NodeDegree = 3;
    o->BusFormat = DefaultBusFormat(kind);
    o->Orientation = kNodeOrientation;
    o->P1 = place;
    o->P2 = {-1, -1};
    ComputePinCoords(*o);
    UpdateBoundingRect(*o);
    ClearLinks(*o);
    return o;
  }
  // A text box placed by the editor takes the size of its outline.
  TGridPoint size{-1, -1};
  if (kind == kindTextBox) {
    const TGridRect& row = ComponentOutlines[static_cast<size_t>(kind)];
    size = {row.Right - row.Left, row.Bottom - row.Top};
  }
  return NewComponent({kind, place, size, orientation, std::string(), DefaultBusFormat(kind)});
}

// A bus takes the current NewBusFormat here instead of the default of its kind, so its width and
// lowest index follow that setting.
std::unique_ptr<TDigitComp> TCircuitDatabase::NewObject(int kind, TGridPoint a, TGridPoint b) {
  if (kind == kindWire) return NewSegment(a, b, std::string(), DefaultBusFormat(kind), kind);
  if (kind == kindBus) return NewSegment(a, b, std::string(), NewBusFormat, kind);
  if (kind == kindTextBox) return NewComponent({kind, a, b, 0, std::string(), DefaultBusFormat(kind)});
  throw std::invalid_argument("Only wires, buses and text boxes take two points");
}

// Fills in only kind, pin table and position. It draws no identifier and computes no pin
// coordinates or links, so the result must not be listed as a real object.
std::unique_ptr<TDigitComp> TCircuitDatabase::CreatePreviewComponent(TGridPoint p, int kind) const {
  auto o = std::make_unique<TDigitComp>();
  o->Kind = static_cast<uint8_t>(kind);
  o->PinTable = pinTables_.GetPinTable(kind);
  o->P1 = p;
  return o;
}

// --- Insertion ----------------------------------------------------------------------------

TPlacementResult TCircuitDatabase::InsertActiveComponent(const TGridRect& margins) {
  using enum TPlacementCode;
  TPlacementResult r;
  if (EditLocked()) return r.With(NothingToDo);  // a simulation runs on the circuit
  std::unique_ptr<TDigitComp> comp;
  std::unique_ptr<TInsertedCompInfo> info;
  bool connected = false;
  // A refusal after the pins were linked takes the links back first, so the
  // circuit ends as it was.
  auto rollBack = [&] {
    if (!connected || !comp) return;
    connected = false;
    // The component is not listed yet, so this undoes the pin links and returns no object; comp
    // keeps its ownership until it is disposed of.
    DisconnectComponentPins(*comp, info->Pins);
    RebuildNetsAndRenumber();
  };
  try {
    TDigitComp& t = *placementRecord_;
    TFSMPinCounts counts;
    const TFSMPinCounts* fsm = nullptr;
    // The number of pins of a state machine depends on the machine waiting to be placed, so its
    // counts are handed to the factory. Without an interpreter the component is built with no
    // counts.
    if (t.Kind == kindFSM && pendingFSM_.Interpreter()) {
      counts = {pendingFSM_.Interpreter()->InputCount, pendingFSM_.Interpreter()->OutputCount};
      fsm = &counts;
    }
    comp = NewComponent({t.Kind, t.P1, t.P2, t.Orientation, t.Name, t.BusFormat}, fsm);
    if (!comp) return r.With(Failed);
    // The placement is checked before any pin is connected, so a refusal at this point has no
    // links or split wires to undo.
    r = CheckComponentPlacement(*comp, {0, 0}, TIterFilter::All, false, margins);
    if (r.Done()) {
      info = std::make_unique<TInsertedCompInfo>();
      info->ID = comp->ID;
      // Set before the call, not after it: if connecting throws halfway, rollBack still undoes the
      // pins already recorded in info.
      connected = true;
      ConnectComponentPins(*comp, TConnectMode::Insert, info->Pins);
      r.Code = AttachAuxData(*comp, TAuxSetup::Place, nullptr, comp->Kind == kindFSM ? &pendingFSM_.Record() : nullptr);
    }
    // Catches both a refused placement and a failed AttachAuxData. In the first case connected is
    // still false and rollBack does nothing.
    if (!r.Done()) {
      rollBack();
      DisposeObject(comp);
      return r;
    }
    // The component already holds its own copy of the format, so this changes only the template
    // and gives the next tap the next index.
    if (comp->Kind == kindBusTap) t.BusFormat.LowestIndex = static_cast<int16_t>(tapCounter_.Next());
    // The database owns the component from here on and comp is empty, so the cleanup in the
    // handler no longer touches it.
    TDigitComp* listed = ListObject(std::move(comp));
    connected = false;
    RebuildChains();
    PushUndoComponentInsertion(undo_, std::move(info));
    r.Count = ++PlacementCounter;
    r.Made = listed;
    RebuildNetsAndRenumber();
    return r;
  } catch (const std::exception& e) {
    ReportException(TTraceSite::CircuitDatabaseInsertActiveComponent, e);
    try {
      rollBack();
    } catch (const std::exception&) {
      // Reported once above; the circuit is left as the failure left it.
    }
    DisposeObject(comp);
    r.Made = nullptr;
    return r.With(Failed);
  }
}

// Decides how an end at p would be connected, without changing the circuit. Case 1 is the inside
// of a segment, 2 a free end or pin, 3 a free segment end in the same direction, 4 an end that is
// already linked, 5 a node. Case 0 means there is nothing to connect.
void TCircuitDatabase::ClassifyEndPoint(TGridPoint p, int kind, uint8_t direction, TInfoPinIns& info) const {
  ClearInfo(info);
  if (p.X == kMaxInt) return;
  int32_t slot = -1;
  TDigitComp* hit = FindConnectionAt(p, kind, slot);
  if (!hit) return;
  if (hit->IsNode()) {
    info.Case = 5;
    info.Target = hit->ID;
    return;
  }
  // FindConnectionAt gives slot -1 for a point between the two ends, so this branch is the one
  // that leads to a split.
  if (hit->IsSegment() && slot != 1 && slot != 2) {
    info.Case = 1;
    info.Target = hit->ID;
    info.TargetRef = hit;
    return;
  }
  if (slot < 0 || static_cast<size_t>(slot) >= hit->Links.size()) return;
  const int64_t link = hit->Links[static_cast<size_t>(slot)];
  const bool segmentKind = kind == kindWire || kind == kindBus;
  if (link != 0) {
    info.Case = 4;
    info.Target = MakePinID(*hit, slot);
    // Both sides of the existing link are kept, the pin found here and its partner, because
    // JoinAtNode puts a node between them.
    info.Extra1 = link;
  } else if (segmentKind && hit->IsSegment() && hit->Orientation == direction) {
    info.Case = 3;
    info.Target = hit->ID;
    info.TargetRef = hit;
    info.EndIndex = slot;
  } else {
    info.Case = 2;
    info.Target = MakePinID(*hit, slot);
  }
}

// Replaces one segment by two pieces and a node that also holds the joiner. A wire from (0,0) to
// (10,0) split at (4,0) becomes (0,0)-(4,0) and (4,0)-(10,0). The original stays alive in
// info.TargetSegment, and Extra1 to Extra3 keep the identifiers of both pieces and the node for
// UnsplitSegment.
void TCircuitDatabase::SplitSegmentAt(TInfoPinIns& info, TGridPoint p, TDigitComp& joiner, int slot, int nodeKind) {
  TDigitComp* s = info.TargetRef;
  if (!s) return;
  const bool wasNaming = s->Kind == kindBus && IsNamingSegment(*s);
  info.TargetSegment = UnlistObject(s);
  if (!info.TargetSegment) throw std::runtime_error("The segment to split is not in the circuit");

  auto a = NewSegment(s->P1, p, std::string(), s->BusFormat, s->Kind);
  a->Selected = s->Selected;
  a->Links[1] = s->Links[1];
  TDigitComp* pa = ListObject(std::move(a));
  info.Extra1 = pa->ID;
  // The neighbour at the outer end still points at the old segment and must be turned to the new
  // piece. The joiner is passed because that neighbour may be one of its own pins, connected a
  // moment earlier.
  if (pa->Links[1] != 0) Repoint(pa->Links[1], MakePinID(*pa, 1), &joiner);

  auto b = NewSegment(p, s->P2, std::string(), s->BusFormat, s->Kind);
  b->Selected = s->Selected;
  b->Links[2] = s->Links[2];
  TDigitComp* pb = ListObject(std::move(b));
  info.Extra2 = pb->ID;
  if (pb->Links[2] != 0) Repoint(pb->Links[2], MakePinID(*pb, 2), &joiner);

  // Only one label may remain, so the shorter piece has its label hidden. Both pieces were created
  // without a name; if the old bus named its set, the longer piece takes over the name and that
  // role.
  if (s->Kind == kindBus) {
    TDigitComp *shorter = nullptr, *longer = nullptr;
    OrderSegmentsByLength(pa, pb, shorter, longer);
    shorter->BusFormat.LabelPosition = 0;
    shorter->BusFormat.LabelFlags = kAllLabelFlags;
    if (TSegmentSet* set = s->SegmentSet) {
      for (TDigitComp* piece : {pa, pb}) {
        piece->SegmentSet = set;
        set->Add(piece);
      }
      if (wasNaming) {
        longer->Name = s->Name;
        set->AssignNamingSegment(longer);
      }
    }
  }

  TDigitComp* n = NewNode(p, nodeKind);
  if (s->Selected) SelectObject(n);
  info.Extra3 = n->ID;
  // Each connection is written on both sides. Node slots 1 and 2 take the inner ends of the pieces
  // and slot 3 takes the joiner, which leaves slot 4 free for a later AttachToNode.
  n->Links[1] = MakePinID(*pa, 2);
  pa->Links[2] = MakePinID(*n, 1);
  n->Links[2] = MakePinID(*pb, 1);
  pb->Links[1] = MakePinID(*n, 2);
  n->Links[3] = MakePinID(joiner, slot);
  joiner.Links[static_cast<size_t>(slot)] = MakePinID(*n, 3);
  RebuildChains();
}

// Does nothing unless a segment is held, and hands that segment back to the circuit, so a second
// call has no effect.
void TCircuitDatabase::UnsplitSegment(TInfoPinIns& info, TDigitComp* outside) {
  if (!info.TargetSegment) return;
  TDigitComp* a = FindSegmentByID(info.Extra1);
  TDigitComp* b = FindSegmentByID(info.Extra2);
  TDigitComp* n = FindNodeByID(info.Extra3);
  TDigitComp& s = *info.TargetSegment;
  // The links are read from the pieces rather than from the old segment, so the neighbours are
  // those the pieces have now. Repointing must happen before the pieces are disposed of.
  s.Links[1] = 0;
  if (a && a->Links[1] != 0) {
    s.Links[1] = a->Links[1];
    Repoint(a->Links[1], MakePinID(s, 1), outside);
  }
  s.Links[2] = 0;
  if (b && b->Links[2] != 0) {
    s.Links[2] = b->Links[2];
    Repoint(b->Links[2], MakePinID(s, 2), outside);
  }
  for (TDigitComp* o : {a, b, n}) {
    auto owned = UnlistObject(o);
    DisposeObject(owned);
  }
  // The same object is listed again under its old identifier, and TargetRef points at it again.
  info.TargetRef = ListObject(std::move(info.TargetSegment));
  RebuildChains();
}

// Puts a node between two ends that were linked directly. If pin A was linked to pin B, the node
// holds A in slot 1, B in slot 2 and the joiner in slot 3, and A and B now point at the node
// instead of at each other.
void TCircuitDatabase::JoinAtNode(TInfoPinIns& info, TGridPoint p, TDigitComp& joiner, int slot, int nodeKind) {
  const int64_t e = info.Target, f = info.Extra1;
  TDigitComp* n = NewNode(p, nodeKind);
  if (joiner.Selected) SelectObject(n);
  info.Extra2 = n->ID;
  n->Links[1] = e;
  n->Links[2] = f;
  n->Links[3] = MakePinID(joiner, slot);
  Repoint(e, MakePinID(*n, 1), &joiner);
  Repoint(f, MakePinID(*n, 2), &joiner);
  joiner.Links[static_cast<size_t>(slot)] = MakePinID(*n, 3);
  RebuildChains();
}

// Target and Extra1 are the two ends that were linked before, so pointing them at each other
// restores the link. This relies on info alone and not on the links of the node.
void TCircuitDatabase::UnjoinAtNode(TInfoPinIns& info, TDigitComp* outside) {
  Repoint(info.Target, info.Extra1, outside);
  Repoint(info.Extra1, info.Target, outside);
  auto node = UnlistObject(FindNodeByID(info.Extra2));
  DisposeObject(node);
  RebuildChains();
}

void TCircuitDatabase::AttachToNode(TInfoPinIns& info, TDigitComp& joiner, int slot) {
  TDigitComp* n = FindNodeByID(info.Target);
  // A full node leaves the end unlinked.
  if (!n || n->NodeDegree >= 4) return;
  // Node places are numbered from 1. The first free one is taken, which need not be the fourth,
  // since DetachFromNode can empty another.
  for (size_t k = 1; k <= 4 && k < n->Links.size(); ++k) {
    if (n->Links[k] != 0) continue;
    n->Links[k] = MakePinID(joiner, slot);
    joiner.Links[static_cast<size_t>(slot)] = MakePinID(*n, static_cast<int32_t>(k));
    n->NodeDegree = 4;
    return;
  }
}

void TCircuitDatabase::DetachFromNode(TInfoPinIns& info, TDigitComp& joiner, int slot) {
  TDigitComp* n = FindNodeByID(info.Target);
  // The joiner's own link shows which place it took, so it must still be set here;
  // DisconnectComponentPins clears it only afterwards.
  const int64_t link = joiner.Links[static_cast<size_t>(slot)];
  // Only a place this end really took is given back: a node that was full
  // stays as it is.
  if (!n || link == 0 || ObjectIDOf(link) != n->ID) return;
  const size_t place = SlotOf(link);
  if (place < n->Links.size()) n->Links[place] = 0;
  n->NodeDegree = 3;
}

// Handles the pins in slot order and leaves one record per pin. Each pin is classified after the
// earlier ones are connected: if two pins lie on the same wire, the second finds one of the pieces
// made by the first.
void TCircuitDatabase::ConnectComponentPins(TDigitComp& comp, TConnectMode mode, TInfoPinInserts& infos) {
  infos.clear();
  infos.resize(comp.Links.size());
  for (size_t i = 0; i < comp.Links.size(); ++i) {
    const TGridPoint p = i < comp.PinCoords.size() ? comp.PinCoords[i] : TGridPoint{kMaxInt, kMaxInt};
    TInfoPinIns& info = infos[i];
    ClassifyEndPoint(p, comp.Kind, comp.Orientation, info);
    if (!HasPosition(p)) continue;
    const int slot = static_cast<int>(i);
    switch (info.Case) {
      case 1:
        SplitSegmentAt(info, p, comp, slot, info.TargetRef->Kind == kindBus ? kindBusNode : kindWireNode);
        break;
      case 2:
        if (TDigitComp* o = ObjectOfLink(info.Target, &comp)) {
          // ClassifyEndPoint has already checked that this slot exists. The link is written on
          // both sides.
          o->Links[SlotOf(info.Target)] = MakePinID(comp, slot);
          comp.Links[i] = info.Target;
        }
        break;
      case 4:
        JoinAtNode(info, p, comp, slot, PinWidth(comp, i) != 1 ? kindBusNode : kindWireNode);
        break;
      case 5:
        AttachToNode(info, comp, slot);
        break;
      default:
        break;
    }
    RebuildChains();
  }
  // A split carries its buses into one superset. For a plain insertion this function leaves that
  // step out.
  if (comp.Kind == kindBusSplit && (mode == TConnectMode::Move || mode == TConnectMode::Paste))
    MergeSplitSuperSets(comp);
}

std::unique_ptr<TDigitComp> TCircuitDatabase::DisconnectComponentPins(TDigitComp& comp, TInfoPinInserts& infos) {
  // Runs backwards because later pins may have changed what earlier pins made. If pin 0 split a
  // wire and pin 1 split one of its pieces, that piece must be restored first so that undoing pin
  // 0 can find it by its identifier.
  for (size_t i = infos.size(); i-- > 0;) {
    TInfoPinIns& info = infos[i];
    const int slot = static_cast<int>(i);
    switch (info.Case) {
      case 1:
        UnsplitSegment(info, &comp);
        break;
      case 2:
        if (info.Target != 0)
          if (TDigitComp* o = ObjectOfLink(info.Target, &comp)) o->Links[SlotOf(info.Target)] = 0;
        break;
      case 4:
        UnjoinAtNode(info, &comp);
        break;
      case 5:
        DetachFromNode(info, comp, slot);
        break;
      default:
        break;
    }
    if (i < comp.Links.size()) comp.Links[i] = 0;
  }
  // A listed component is taken out and handed to the caller. For one that was never listed the
  // result is null, and its owner keeps it.
  auto owned = comp.List.InList ? UnlistObject(&comp) : nullptr;
  RebuildChains();
  return owned;
}

void TUndoPlayer::UndoInsertActiveComponent(TInsertedCompInfo& info) {
  try {
    // The component is found by its identifier, because the undo record holds no pointer to it. It
    // is listed, so the disconnection returns ownership and it can be disposed of.
    TDigitComp* comp = db_.FindComponentByID(info.ID);
    if (!comp) throw std::runtime_error("The inserted component is no longer in the circuit");
    auto owned = db_.DisconnectComponentPins(*comp, info.Pins);
    db_.DisposeObject(owned);
    db_.RebuildNetsAndRenumber();
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseUndoInsertActiveComponent));
  }
}

// --- Splits -----------------------------------------------------------------------------

int TCircuitDatabase::GetBussesAroundSplit(const TDigitComp& split, TDigitComp*& bus1, TDigitComp*& bus2,
                                           TDigitComp*& bus3) const {
  bus1 = bus2 = bus3 = nullptr;
  try {
    TDigitComp** out[3] = {&bus1, &bus2, &bus3};
    int found = 0;
    for (size_t i = 0; i < 3 && i < split.Links.size(); ++i) {
      const int64_t link = split.Links[i];
      TDigitComp* bus = nullptr;
      if (IDHasKind(kindBus, link)) {
        bus = FindBusByID(link);
      } else if (IDHasKind(kindBusNode, link)) {
        if (const TDigitComp* node = FindBusNodeByID(link))
          for (size_t k = 1; k <= 4 && k < node->Links.size() && !bus; ++k)
            if (IDHasKind(kindBus, node->Links[k])) bus = FindBusByID(node->Links[k]);
      }
      if (bus) *out[found++] = bus;
    }
    return found;
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseGetBussesAroundSplit));
  }
}

void TCircuitDatabase::MergeSplitSuperSets(TDigitComp& split) {
  if (split.Kind != kindBusSplit) return;
  try {
    TDigitComp *a = nullptr, *b = nullptr, *c = nullptr;
    GetBussesAroundSplit(split, a, b, c);
    // Without a first bus that has a set there is nothing to merge with, so the split gets a set
    // of its own and SegmentSet is not left null.
    if (!a || !a->SegmentSet) {
      TSegmentSet* own = netlist_.NewSegmentSet(kindBus);
      own->Add(&split);
      split.SegmentSet = own;
      return;
    }
    split.SegmentSet = a->SegmentSet;
    a->SegmentSet->Add(&split);
    if (b) MergeSuperSets(a->SegmentSet, b->SegmentSet, &erasedNames_);
    if (c) MergeSuperSets(a->SegmentSet, c->SegmentSet, &erasedNames_);
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::CircuitDatabaseMergeSplitSuperSets));
  }
}

}  // namespace zelk
