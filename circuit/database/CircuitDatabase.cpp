/*
 * Keeps the circuit's objects filed in one sorted vector per category and in a lookup index, next
 * to the list of the base document. ItemEntered, ItemLeaving and ItemsLeaving keep vectors, counts
 * and index in step with that list, and the geometry methods finish with ReindexObject so that the
 * index follows moved objects. The vectors hold plain pointers ordered by identifier, and binary
 * search relies on that order. The rest copies and disposes of objects, works out pin coordinates
 * and bounds, and handles paper format, track order and the freeing of nets. Nets refer to objects
 * and objects to nets, so the order of clearing matters throughout.
 */
#include "circuit/database/CircuitDatabase.h"

#include <algorithm>

#include "platform/TracedError.h"
#include "circuit/database/CircuitFileCodec.h"
#include "circuit/database/LookupIndex.h"
#include "circuit/database/UndoPlayer.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk {

TDigitComp::~TDigitComp() = default;

// One shared host, built on the first call and kept until the program ends, so the reference stays
// valid for every caller.
TCircuitHost& NullCircuitHost() {
  static TCircuitHost host;
  return host;
}

// Position and code are different numbers: callers and undo entries use the position, paperFormat_
// holds the code. Position 2 is A4 with code 0, and GetPaperFormat falls back to that position, so
// the order of rows must stay.
const std::array<TPaperFormatRow, 6> PaperFormats{{
    {"A5", 14},
    {"A5-L", 4},
    {"A4", 0},
    {"A4-L", 1},
    {"A3", 12},
    {"A3-L", 2},
}};

namespace {

// One rectangle shared by the kinds first to last, both included, given relative to the object's
// P1 before rotation.
struct TOutlineRow {
  int first;
  int last;
  TGridRect rect;
};

// The rows run upward from kind 0 to 188 without gaps or overlaps. A new kind needs a row here, or
// its outline stays empty.
constexpr TOutlineRow kOutlineRows[] = {
    {0, 1, {-2, -7, 10, -1}},     {2, 5, {-2, -9, 14, 1}},      {6, 6, {-2, -11, 14, 3}},
    {7, 7, {-2, -13, 14, 5}},     {8, 11, {-2, -9, 14, 1}},     {12, 12, {-2, -11, 14, 3}},
    {13, 13, {-2, -13, 14, 5}},   {14, 17, {-2, -9, 14, 1}},    {18, 18, {-2, -11, 14, 3}},
    {19, 19, {-2, -13, 14, 5}},   {20, 23, {-2, -9, 14, 1}},    {24, 24, {-2, -11, 14, 3}},
    {25, 25, {-2, -13, 14, 5}},   {26, 29, {-2, -9, 14, 1}},    {30, 30, {-2, -11, 14, 3}},
    {31, 31, {-2, -13, 14, 5}},   {32, 32, {-2, -15, 14, 2}},   {33, 33, {-2, -17, 14, 2}},
    {34, 34, {-2, -25, 14, 2}},   {35, 35, {-2, -41, 16, 2}},   {36, 36, {-2, -15, 14, 2}},
    {37, 37, {-2, -17, 14, 2}},   {38, 38, {-2, -25, 14, 2}},   {39, 39, {-2, -41, 16, 2}},
    {40, 40, {-2, -17, 14, 2}},   {41, 41, {-2, -25, 14, 2}},   {42, 42, {-2, -41, 16, 2}},
    {43, 43, {-2, -25, 14, 2}},   {44, 44, {-2, -23, 14, -1}},  {45, 53, {-2, -14, 14, 2}},
    {54, 54, {-2, -16, 24, 2}},   {55, 55, {-2, -16, 32, 2}},   {56, 56, {-2, -16, 48, 2}},
    {57, 57, {-2, -16, 80, 2}},   {58, 58, {-2, -16, 24, 2}},   {59, 59, {-2, -16, 28, 2}},
    {60, 60, {-2, -16, 32, 2}},   {61, 61, {-2, -16, 36, 2}},   {62, 62, {-2, -14, 18, 2}},
    {63, 63, {-2, -14, 26, 2}},   {64, 64, {-2, -14, 42, 2}},   {65, 65, {-2, -14, 74, 2}},
    {66, 66, {-2, -14, 16, 2}},   {67, 67, {-2, -14, 20, 2}},   {68, 68, {-2, -14, 24, 2}},
    {69, 69, {-2, -14, 28, 2}},   {70, 70, {-2, -14, 20, 2}},   {71, 71, {-2, -14, 28, 2}},
    {72, 72, {-2, -14, 44, 2}},   {73, 73, {-2, -14, 76, 2}},   {74, 74, {-2, -14, 18, 2}},
    {75, 75, {-2, -14, 22, 2}},   {76, 76, {-2, -14, 26, 2}},   {77, 77, {-2, -14, 30, 2}},
    {78, 78, {-2, -11, 20, 2}},   {79, 79, {-2, -11, 28, 2}},   {80, 80, {-2, -11, 44, 2}},
    {81, 81, {-2, -11, 76, 2}},   {82, 82, {-2, -11, 18, 2}},   {83, 83, {-2, -11, 22, 2}},
    {84, 84, {-2, -11, 26, 2}},   {85, 85, {-2, -11, 30, 2}},   {86, 86, {-2, -16, 22, 2}},
    {87, 87, {-2, -16, 30, 2}},   {88, 88, {-2, -16, 46, 2}},   {89, 89, {-2, -16, 78, 2}},
    {90, 90, {-2, -16, 20, 2}},   {91, 91, {-2, -16, 24, 2}},   {92, 92, {-2, -16, 28, 2}},
    {93, 93, {-2, -16, 32, 2}},   {94, 97, {0, 0, 0, 0}},       {98, 98, {0, -1, 8, 0}},
    {99, 99, {0, -5, 4, 1}},      {100, 100, {1, -4, 8, 0}},    {101, 101, {1, -6, 7, 1}},
    {102, 104, {1, -9, 14, 1}},   {105, 106, {-1, -11, 12, 1}}, {107, 108, {-1, -19, 12, 1}},
    {109, 109, {-6, -9, 6, 1}},   {110, 110, {-2, -1, 5, 1}},   {111, 112, {-2, -11, 10, 1}},
    {113, 114, {-2, -19, 10, 1}}, {115, 116, {-2, -11, 10, 1}}, {117, 118, {-2, -19, 10, 1}},
    {119, 119, {-6, -33, 18, 6}}, {120, 120, {-2, -74, 66, 2}}, {121, 121, {-2, -15, 14, 2}},
    {122, 122, {0, -10, 40, 0}},  {123, 123, {-6, -9, 14, 1}},  {124, 127, {-6, -9, 18, 1}},
    {128, 128, {-6, -11, 18, 3}}, {129, 129, {-6, -13, 18, 5}}, {130, 133, {-6, -9, 18, 1}},
    {134, 134, {-6, -11, 18, 3}}, {135, 135, {-6, -13, 18, 5}}, {136, 139, {-6, -9, 18, 1}},
    {140, 140, {-6, -11, 18, 3}}, {141, 141, {-6, -13, 18, 5}}, {142, 145, {-6, -9, 18, 1}},
    {146, 146, {-6, -11, 18, 3}}, {147, 147, {-6, -13, 18, 5}}, {148, 151, {-6, -9, 18, 1}},
    {152, 152, {-6, -11, 18, 3}}, {153, 153, {-6, -13, 18, 5}}, {154, 158, {-6, -20, 18, 8}},
    {159, 166, {-6, -17, 18, 6}}, {167, 167, {-6, -21, 18, 6}}, {168, 168, {-6, -21, 18, 1}},
    {169, 169, {-6, -11, 26, 1}}, {170, 170, {-6, -16, 26, 1}}, {171, 171, {-6, -11, 21, 6}},
    {172, 172, {-6, -11, 26, 1}}, {173, 173, {-6, -16, 26, 1}}, {174, 174, {-6, -11, 21, 6}},
    {175, 175, {-6, -11, 26, 1}}, {176, 176, {-6, -16, 26, 1}}, {177, 177, {-6, -11, 21, 6}},
    {178, 180, {-6, -20, 26, 6}}, {181, 183, {-2, -14, 25, 2}}, {184, 186, {-6, -20, 26, 6}},
    {187, 187, {-6, -9, 9, 1}},   {188, 188, {-2, -14, 28, 2}},
};

// The table starts zeroed and each row fills its range: {2, 5, ...} sets entries 2, 3, 4 and 5.
// The index is not checked, so kKindCount must be greater than the last kind in the rows.
constexpr std::array<TGridRect, kKindCount> BuildOutlines() {
  std::array<TGridRect, kKindCount> table{};
  for (const TOutlineRow& row : kOutlineRows)
    for (int k = row.first; k <= row.last; ++k) table[static_cast<size_t>(k)] = row.rect;
  return table;
}

}  // namespace

const std::array<TGridRect, kKindCount> ComponentOutlines = BuildOutlines();

// ---------------------------------------------------------------------------

TCircuitDatabase::TCircuitDatabase(TCircuitHost& host)
    : TDocumentBase(host),
      circuitHost_(host),
      index_(std::make_unique<TLookupIndex>()),
      fileCodec_(std::make_unique<TCircuitFileCodec>(*this)) {
  placementRecord_ = std::make_unique<TDigitComp>();
}

TCircuitDatabase::~TCircuitDatabase() {
  placementRecord_.reset();
  // The nets go while the categories still list live objects, because ClearNetlist walks them to
  // reset each SegmentSet.
  ClearNetlist(true);
  undo_.Clear();
  selection_.Clear();
  trackOrder_.Clear();
  fsmLibrary_.Clear();
  // Objects still listed are released with the list; the indexes go first.
  index_->Clear();
  for (auto& c : categories_) c.clear();
  ClearPasteGroup();
}

void TCircuitDatabase::Clear() {
  // The list is emptied first, since ClearChains below does nothing while objects are still
  // listed.
  TDocumentBase::Clear();
  trackOrder_.Clear();
  pendingFSM_.Free();
  tapCounter_.Reset();
  ClearChains();
  ResetIDCounter();
  fsmLibrary_.Clear();
  undo_.Clear();
  selection_.Clear();
  Events().SelectionCount(0);
}

bool TCircuitDatabase::CompareItems(const TDigitComp& a, const TDigitComp& b) const { return a.ID < b.ID; }

// A null source gives a blank record, not null. The copy's List state is not taken over, so it
// starts outside the document's list.
std::unique_ptr<TDigitComp> TCircuitDatabase::CopyItem(const TDigitComp* s) {
  auto d = std::make_unique<TDigitComp>();
  if (!s) return d;
  d->ID = s->ID;
  d->Kind = s->Kind;
  d->Orientation = s->Orientation;
  d->P1 = s->P1;
  d->P2 = s->P2;
  d->Bounds = s->Bounds;
  d->LabelRect = s->LabelRect;
  d->Name = s->Name;
  d->PinTable = s->PinTable;
  d->PinCount = s->PinCount;
  d->NodeDegree = s->NodeDegree;
  d->PinCoords = s->PinCoords;
  d->Links = s->Links;
  d->BusFormat = s->BusFormat;
  // The copy refers to the same set and does not own it. ClearNetlist resets only listed objects,
  // so this reference must not be followed on an unlisted copy once the nets are cleared.
  d->SegmentSet = s->SegmentSet;
  d->BusNumber = s->BusNumber;
  d->Nets = s->Nets;
  d->Selected = s->Selected;
  d->Marked = s->Marked;
  d->ScanStamps = s->ScanStamps;
  d->ObservedIndex = s->ObservedIndex;
  d->Changed = s->Changed;
  d->ClockRateIndex = s->ClockRateIndex;
  d->InitialValue = s->InitialValue;
  // Each vector is duplicated, so copy and source can change apart. Null entries are dropped,
  // which moves later vectors forward.
  for (const auto& v : s->InputVectors)
    if (v) d->InputVectors.push_back(std::make_unique<TInputVector>(*v));
  d->PinAssignments = s->PinAssignments;
  d->ExportIndexes = s->ExportIndexes;
  // Auxiliary records and firmware belong to one object only; the copy has none.
  d->KernelIndex = s->KernelIndex;
  d->InputPortNumber = s->InputPortNumber;
  d->LogicLevel = s->LogicLevel;
  return d;
}

void TCircuitDatabase::DisposeItem(std::unique_ptr<TDigitComp>& item) {
  if (!item) return;
  // Runs while the object still has its kind and auxiliary record, since both are needed to give
  // back a state machine's library reference.
  DisposeAuxData(*item, true);
  item->Firmware.reset();
  FreeInputVectors(*item);
  item.reset();
}

void TCircuitDatabase::DisposePasteItem(std::unique_ptr<TDigitComp>& item) {
  // A paste-group record owns its interpreter, file copy, firmware and
  // auxiliary record; no library entry is touched.
  item.reset();
}

int TCircuitDatabase::ItemCategoryOfKind(int kind) {
  switch (kind) {
    case kindWire:
      return catWireSegments;
    case kindBus:
      return catBusSegments;
    case kindWireNode:
      return catWireNodes;
    case kindBusNode:
      return catBusNodes;
    // Every kind but the four wire and bus kinds is filed as a component, text boxes included.
    default:
      return catComponents;
  }
}

std::vector<TDigitComp*>& TCircuitDatabase::CategoryVector(int itemCategory) {
  return categories_[static_cast<size_t>(itemCategory)];
}

// Orders by ID, and among equal IDs puts the higher stamp first: stamps 7 and 3 under one ID come
// out as 7, 3. The binary searches below need this to be the same order the vectors were filled
// in.
bool TCircuitDatabase::ListOrderLess(const TDigitComp* a, const TDigitComp* b) const {
  if (CompareItems(*a, *b)) return true;
  if (CompareItems(*b, *a)) return false;
  return a->List.Stamp > b->List.Stamp;
}

void TCircuitDatabase::ItemEntered(TDigitComp& item) {
  const int cat = ItemCategoryOfKind(item.Kind);
  auto& v = CategoryVector(cat);
  // A file lists its objects in order: the end is tried first.
  if (v.empty() || ListOrderLess(v.back(), &item)) {
    v.push_back(&item);
  } else {
    // Finds the first entry that does not sort before the item, so inserting there keeps the
    // vector sorted.
    auto pos =
        std::partition_point(v.begin(), v.end(), [&](const TDigitComp* cur) { return ListOrderLess(cur, &item); });
    v.insert(pos, &item);
  }
  categoryCounts_[cat] = static_cast<int>(v.size());
  index_->Insert(item, cat);
  int idKind = 0;
  // Marks an object whose ID encodes a kind of another category than its Kind. An ID that yields
  // no kind is not marked. The flag lets ItemLeaving lower misfiled_ exactly once.
  item.List.Misfiled = GetKindOfID(item.ID, idKind) && ItemCategoryOfKind(idKind) != cat;
  if (item.List.Misfiled) ++misfiled_;
}

void TCircuitDatabase::ItemLeaving(TDigitComp& item) {
  if (item.List.Misfiled) {
    item.List.Misfiled = false;
    --misfiled_;
  }
  const int cat = ItemCategoryOfKind(item.Kind);
  auto& v = CategoryVector(cat);
  // The search uses the item's present Kind and ID. If either changed since it was filed, the
  // place found is wrong, so the pointer itself is compared before erasing.
  auto pos = std::partition_point(v.begin(), v.end(), [&](const TDigitComp* cur) { return ListOrderLess(cur, &item); });
  if (pos != v.end() && *pos == &item) {
    v.erase(pos);
    categoryCounts_[cat] = static_cast<int>(v.size());
    index_->Remove(item, cat);
    return;
  }
  // The kind or identifier changed while listed: search by identity.
  for (int c = 0; c < kCategoryCount; ++c) {
    auto& w = CategoryVector(c);
    auto it = std::find(w.begin(), w.end(), &item);
    // The count and the index must use category c, where the object was really filed, not the one
    // its present Kind gives.
    if (it == w.end()) continue;
    w.erase(it);
    categoryCounts_[c] = static_cast<int>(w.size());
    index_->Remove(item, c);
    return;
  }
}

// Every item goes: the categories and the lookup grid are emptied whole
// instead of item by item.
void TCircuitDatabase::ItemsLeaving() {
  misfiled_ = 0;
  for (auto& c : categories_) c.clear();
  index_->Clear();
  for (int& n : categoryCounts_) n = 0;
}

void TCircuitDatabase::RebuildChains() {
  // The categories follow every change of the list; only the counts are
  // brought up to date here.
  for (int cat = 0; cat < kCategoryCount; ++cat) categoryCounts_[cat] = static_cast<int>(categories_[cat].size());
}

void TCircuitDatabase::ClearChains() {
  // Empties the categories of a list that is already empty; a listed object
  // always stays in its category.
  if (!IsEmpty()) return;
  misfiled_ = 0;
  for (auto& c : categories_) c.clear();
  index_->Clear();
  for (int& n : categoryCounts_) n = 0;
}

// Takes the object out and files it again after a change of geometry. Unlisted objects are left
// alone, as ItemEntered indexes them when they join the list. Kind must not have changed in
// between, since the category is derived from it.
void TCircuitDatabase::ReindexObject(TDigitComp& object) {
  if (!object.List.InList) return;
  const int cat = ItemCategoryOfKind(object.Kind);
  index_->Remove(object, cat);
  index_->Insert(object, cat);
}

bool TCircuitDatabase::LookupIndexConsistent() const {
  for (int cat = 0; cat < kCategoryCount; ++cat) {
    const auto& v = categories_[cat];
    for (size_t i = 0; i < v.size(); ++i) {
      if (ItemCategoryOfKind(v[i]->Kind) != cat || !v[i]->List.InList) return false;
      // Neighbours must be strictly ordered, which also rules out the same object appearing twice
      // in one category.
      if (i > 0 && !ListOrderLess(v[i - 1], v[i])) return false;
    }
  }
  size_t total = 0;
  for (const auto& v : categories_) total += v.size();
  // The categories cannot share objects after the checks above, so a total that differs from the
  // list's count means an object is missing or left over.
  return total == static_cast<size_t>(ItemCount()) && index_->Consistent(categories_);
}

// --- Pin tables and identifiers ------------------------------------------------

int64_t TCircuitDatabase::MakePinID(const TDigitComp& object, int32_t pin) const {
  // The pin number replaces the low bits that kObjectMarker covers, and the input bit is set for
  // every pin, then cleared for outputs. The result thus depends on the pin table and not on what
  // those bits held in the object's ID.
  int64_t id = (object.ID & ~kObjectMarker) | (static_cast<int64_t>(pin) & kObjectMarker) | kInputPinBit;
  if (pinTables_.IsOutputPin(pin, object.Kind)) id &= ~kInputPinBit;
  return id;
}

// --- Records ------------------------------------------------------------------------

int32_t TCircuitDatabase::GetPinCount(const TDigitComp& object) const {
  // Links and PinCoords are both sized by this count. Segments use slots 1 and 2 for their ends,
  // nodes slots 1 to 4 for their links, and slot 0 stays spare in both. Other kinds take the size
  // of their pin table, or 0 without one.
  if (SegmentKinds.Contains(object.Kind)) return 3;
  if (NodeKinds.Contains(object.Kind)) return 5;
  if (object.Kind == kindTextBox) return 0;
  return object.PinTable ? static_cast<int32_t>(object.PinTable->size()) : 0;
}

void TCircuitDatabase::ComputePinCoords(TDigitComp& o, const TFSMPinCounts* fsm) {
  const int32_t count = GetPinCount(o);
  // kMaxInt marks a pin without a place. Slots not filled below keep it, and OffsetObject tests
  // for it.
  o.PinCoords.assign(static_cast<size_t>(count), TGridPoint{kMaxInt, kMaxInt});
  const TGridPoint d = DirectionStep(o.Orientation);
  auto place = [&](int slot) {
    // A slot outside the count or the table is ignored, so the callers below may ask for more pins
    // than the object has.
    if (slot < 0 || slot >= count || !o.PinTable || slot >= static_cast<int>(o.PinTable->size())) return;
    const TCompPinRecord& pin = (*o.PinTable)[static_cast<size_t>(slot)];
    if (pin.X == kNoPosition) return;
    // Turns the pin's offset by the direction step. With P1 (10, 10) and pin (3, -2), step (1, 0)
    // gives (13, 8) and step (0, 1) gives (8, 7).
    o.PinCoords[static_cast<size_t>(slot)] = {o.P1.X + pin.X * d.X + pin.Y * d.Y, o.P1.Y + pin.Y * d.X - pin.X * d.Y};
  };
  if (SegmentKinds.Contains(o.Kind)) {
    if (count > 2) {
      o.PinCoords[1] = o.P1;
      o.PinCoords[2] = o.P2;
    }
  } else if (NodeKinds.Contains(o.Kind) || o.Kind == kindTextBox) {
    // no pins with coordinates
  } else if (o.Kind == kindFSM) {
    // Counts given by the caller win, then those of the auxiliary record. 8 and 8 apply when
    // neither is there, and are set again when the record answers false, as it may have written to
    // counts.
    TFSMPinCounts counts{8, 8};
    if (fsm)
      counts = *fsm;
    else if (o.AuxData && !o.AuxData->FSMPinCounts(counts))
      counts = {8, 8};
    // Pins are numbered in two blocks. Inputs, with two extra pins, take slots 1 to 6 and then 11
    // to 14; outputs take 7 to 10 and then 15 to 18. With 3 inputs and 5 outputs, slots 1 to 5, 7
    // to 10 and 15 are placed, and the others keep kMaxInt.
    for (int i = 1; i <= counts.Inputs + 2; ++i) place(i <= 6 ? i : i + 4);
    for (int j = 1; j <= counts.Outputs; ++j) place(j <= 4 ? j + 6 : j + 10);
  } else {
    for (int slot = 0; slot < count; ++slot) place(slot);
  }
  ReindexObject(o);
}

// Sizes Links as well as zeroing them, so for kinds with a pin table PinTable must be set first.
void TCircuitDatabase::ClearLinks(TDigitComp& o) { o.Links.assign(static_cast<size_t>(GetPinCount(o)), 0); }

void TCircuitDatabase::DisposeAuxData(TDigitComp& o, bool releaseLibraryEntry) {
  if (!o.AuxData) return;
  if (o.Kind == kindFSM && releaseLibraryEntry) {
    // The name is copied out, as the record holding it is freed at the end. With
    // releaseLibraryEntry false the library's reference stays counted.
    const std::string name = o.AuxData->LibraryName();
    if (!name.empty()) fsmLibrary_.Release(name);  // freed when it was the last reference
  }
  // A text box keeps its text unless the object itself goes; a board's
  // firmware goes with the object.
  if (o.Kind == kindTextBox && !releaseLibraryEntry) return;
  if (o.Kind == kindVEX8 && releaseLibraryEntry) o.Firmware.reset();
  o.AuxData.reset();
}

void TCircuitDatabase::FreeInputVectors(TDigitComp& o) { o.InputVectors.clear(); }

// --- Geometry ----------------------------------------------------------------------------

void TCircuitDatabase::UpdateBoundingRect(TDigitComp& o) {
  if (SegmentKinds.Contains(o.Kind)) {
    // The ends are taken as they are, so Left can exceed Right when P2 lies to the left of P1.
    o.Bounds = {o.P1.X, o.P1.Y, o.P2.X, o.P2.Y};
  } else if (NodeKinds.Contains(o.Kind)) {
    o.Bounds = {o.P1.X, o.P1.Y, o.P1.X, o.P1.Y};
  } else if (o.Kind == kindTextBox) {
    // For a text box P2 is a size and not a point: the box reaches P2.X to the right of P1 and
    // P2.Y above it before rotation.
    RotateRect({0, -o.P2.Y, o.P2.X, 0}, o.P1, o.Bounds, o.Orientation);
  } else if (o.Kind < kKindCount) {
    // Only kinds with a table entry get here; for a larger kind the old bounds stay.
    RotateRect(ComponentOutlines[o.Kind], o.P1, o.Bounds, o.Orientation);
  }
  ReindexObject(o);
}

void TCircuitDatabase::OffsetObject(TDigitComp& o, TGridPoint d) {
  o.P1.X += d.X;
  o.P1.Y += d.Y;
  // P2 moves only where it is a point. Shifting it on a text box would change the box's size.
  if (SegmentKinds.Contains(o.Kind)) {
    o.P2.X += d.X;
    o.P2.Y += d.Y;
  }
  // Unplaced pins are skipped, since adding to kMaxInt would overflow or lose the mark.
  for (TGridPoint& p : o.PinCoords)
    if (p.X != kMaxInt && p.Y != kMaxInt) {
      p.X += d.X;
      p.Y += d.Y;
    }
  // The bounds are shifted and not worked out again, so they must have been up to date before the
  // move.
  o.Bounds = {o.Bounds.Left + d.X, o.Bounds.Top + d.Y, o.Bounds.Right + d.X, o.Bounds.Bottom + d.Y};
  ReindexObject(o);
}

// --- Paper format and track order ----------------------------------------------------

void TCircuitDatabase::SetPaperFormat(int index) {
  // An index outside the table is ignored and the present format stays.
  if (index < 0 || index >= static_cast<int>(PaperFormats.size())) return;
  paperFormat_ = PaperFormats[static_cast<size_t>(index)].Code;
}

int TCircuitDatabase::GetPaperFormat() const {
  for (size_t i = 0; i < PaperFormats.size(); ++i)
    if (PaperFormats[i].Code == paperFormat_) return static_cast<int>(i);
  // A code found in no row is shown as A4, which is at position 2.
  return 2;
}

void TCircuitDatabase::ChangePaperFormat(int index) {
  // The present format is recorded before it is replaced.
  PushUndoPaperFormat(undo_, static_cast<uint8_t>(GetPaperFormat()));
  SetPaperFormat(index);
  SetModified(true);
}

// Tells the host of the new paper, but neither records an undo entry nor marks the document as
// modified.
void TCircuitDatabase::SetPaperFormatNoUndo(int index) {
  SetPaperFormat(index);
  Events().PaperChange();
}

void TCircuitDatabase::GetVerticalList(TVerticalList& target) const { trackOrder_.CopyTo(&target); }

void TCircuitDatabase::StoreVerticalList(const TVerticalList& newOrder,
                                         const std::vector<TObservedValueChange>& changes) {
  // The value changes and the new track order are gathered in a journal of their own, which goes
  // into the main one as a single entry, so one undo takes back the whole dialog.
  TUndoJournal sub;
  for (const TObservedValueChange& c : changes)
    if (c.Object) SetInitialValueWithUndo(sub, c.Object, c.ClockRateIndex, c.InitialValue);
  ReplaceTrackOrderWithUndo(*this, sub, newOrder);
  PushUndoTimingGroup(undo_, std::move(sub));
  SetModified(true);
}

// Used where a failure ends in a return value: the site's text is joined to the message and the
// host shows it, and nothing is thrown on.
void TCircuitDatabase::ReportException(TTraceSite site, const std::exception& e) {
  circuitHost_.ShowException(platform::WithTrace(TraceText(site), e.what()));
}

// --- Nets -----------------------------------------------------------------------------------

void TCircuitDatabase::ClearNetlist(bool labelsToo) {
  // No object may keep a reference to a set freed here: a tap whose bus went
  // away is not reached by the next rebuild and would keep it.
  if (!netlist_.SegmentSets().empty())
    for (const auto& category : categories_)
      for (TDigitComp* o : category) o->SegmentSet = nullptr;
  netlist_.Clear(labelsToo);
}

void TCircuitDatabase::ClearCircuitAndNetlist() {
  // Every object goes with the clear, so none needs its set reference reset
  // first (a walk of the whole circuit).
  netlist_.Clear(true);
  // Must follow at once: until the objects are gone, their SegmentSet references name sets that
  // have just been freed.
  Clear();
}

}  // namespace zelk
