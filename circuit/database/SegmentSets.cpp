/*
 * Groups segments into sets and sets into super-sets, and keeps a bus's name on the super-set. A
 * set forwards name questions to its super-set and gives empty answers without one. Merging moves
 * the sets of one super-set into another, settles which name survives and frees the emptied one.
 * Lists own the objects while sets and super-sets refer to each other by raw pointer, so both
 * sides of a link must change together.
 */
#include "circuit/database/SegmentSets.h"

#include <algorithm>

#include "circuit/database/CircuitHost.h"
#include "circuit/database/CircuitDatabase.h"

namespace zelk {

// Only ASCII letters are folded; other bytes must match exactly, independent of the locale.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// --- TSegmentSet ----------------------------------------------------------------

TSegmentSet* TSegmentSet::Create(TSegmentSetList& owner, uint8_t kind, TSuperSetList* superSets) {
  // The number is the list size before the append, so it equals the set's index: the first set
  // gets 0. Plain new is needed because the constructor is private, out of reach of make_unique.
  std::unique_ptr<TSegmentSet> set(new TSegmentSet(static_cast<int32_t>(owner.size()), kind, &owner, superSets));
  TSegmentSet* raw = set.get();
  owner.push_back(std::move(set));
  if (superSets) {
    auto super = std::make_unique<TSuperSet>(kind);
    super->Sets.push_back(raw);
    raw->SetSuperSet(super.get(), 0);
    superSets->push_back(std::move(super));
  }
  return raw;
}

bool TSegmentSet::HasNamingSegment() const { return superSet_ && superSet_->NamingSegment(); }

TDigitComp* TSegmentSet::GetNamingSegment() const { return superSet_ ? superSet_->NamingSegment() : nullptr; }

// Stores the pointer only. SetNamingSegment also decodes the segment's text into bus name, short
// name and aliases, so after this call those keep their former values.
void TSegmentSet::AssignNamingSegment(TDigitComp* segment) {
  if (superSet_) superSet_->AssignNamingSegment(segment);
}

bool TSegmentSet::SetNamingSegment(TDigitComp* segment) {
  return superSet_ ? superSet_->SetNamingSegment(segment) : false;
}

std::string TSegmentSet::GetBusName() const { return superSet_ ? superSet_->BusName() : std::string(); }

std::string TSegmentSet::GetBusShortName() const { return superSet_ ? superSet_->ShortName() : std::string(); }

TBusAliasesArray TSegmentSet::GetBusAliases() const { return superSet_ ? superSet_->Aliases() : TBusAliasesArray(); }

TBusFormat TSegmentSet::GetBusFormat() const {
  // Splits in a bus set are passed over, since only a member of kind kindBus supplies the format.
  for (const TDigitComp* m : Members)
    if (m && m->Kind == kindBus) return m->BusFormat;
  // The cast turns 0xFFFD into -3 (65533 - 65536).
  return TBusFormat{8, 0, 0, static_cast<int16_t>(0xFFFD)};
}

// The cursor lives in the set the scan is called on and is shared with StartScan and
// NextScanObject, so the two kinds of scan cannot be interleaved on one set. After the end,
// further calls keep answering false until a reset.
bool TSegmentSet::NextSibling(TSegmentSet*& set, int32_t& index) {
  if (superSet_ && setCursor_ >= 0 && setCursor_ < superSet_->Count()) {
    index = setCursor_;
    set = superSet_->Sets[static_cast<size_t>(setCursor_)];
    ++setCursor_;
    return true;
  }
  set = nullptr;
  index = -1;
  return false;
}

void TSegmentSet::StartScan(bool wholeBus) {
  setCursor_ = 0;
  memberCursor_ = 0;
  wholeBus_ = wholeBus;
}

// Needs StartScan first. For a whole bus the cursors of this set walk the members of its siblings
// too: with sets of 2, 0 and 1 members it yields two objects, skips the empty set, yields one more
// and then answers false.
bool TSegmentSet::NextScanObject(TDigitComp*& object) {
  object = nullptr;
  if (!wholeBus_) {
    if (memberCursor_ < Count()) {
      object = Members[static_cast<size_t>(memberCursor_++)];
      return true;
    }
    return false;
  }
  if (!superSet_) return false;
  while (setCursor_ < superSet_->Count()) {
    TSegmentSet* set = superSet_->Sets[static_cast<size_t>(setCursor_)];
    if (memberCursor_ < set->Count()) {
      object = set->Members[static_cast<size_t>(memberCursor_++)];
      return true;
    }
    ++setCursor_;
    memberCursor_ = 0;
  }
  return false;
}

// --- TSuperSet -------------------------------------------------------------------

void TSuperSet::SetNumber(int32_t n) {
  number_ = n;
  if (kind_ != kindBus) return;
  // The sign of BusNumber records whether the bus is named: with n = 3 the segments get 3 or -3.
  // Naming therefore has to be settled before numbering, as later name changes do not update the
  // segments.
  const bool named = namingSegment_ && !namingSegment_->Name.empty();
  for (TSegmentSet* set : Sets)
    for (TDigitComp* m : set->Members)
      if (m && m->Kind == kindBus) m->BusNumber = named ? n : -n;
}

// Looks only into the first set, and the member found may be a split, which is why callers here
// test its kind.
TDigitComp* TSuperSet::GetFirstSegment() const {
  if (Sets.empty() || !Sets.front() || Sets.front()->Members.empty()) return nullptr;
  return Sets.front()->Members.front();
}

bool TSuperSet::SetNamingSegment(TDigitComp* segment) {
  if (!segment) return false;
  if (!DecodeBusAliases(segment->Name, busName_, shortName_, aliases_)) return false;
  namingSegment_ = segment;
  return true;
}

bool TSuperSet::SetBusName(TDigitComp* segment, const std::string& text) {
  if (!segment) return false;
  // The text is decoded before the segment is touched, so a rejected text leaves both its Name and
  // the naming segment as they were.
  if (!DecodeBusAliases(text, busName_, shortName_, aliases_)) return false;
  namingSegment_ = segment;
  segment->Name = text;
  return true;
}

TDigitComp* TSuperSet::NameFirstSegment(const std::string& text) {
  TDigitComp* first = GetFirstSegment();
  if (first && first->Kind == kindBus && SetBusName(first, text)) return first;
  return nullptr;
}

int32_t TSuperSet::GetFirstBusNumber() const {
  const TDigitComp* first = GetFirstSegment();
  return first && first->Kind == kindBus ? first->BusNumber : 0;
}

// The naming segment pointer is kept; only the decoded texts go.
void TSuperSet::ClearNames() {
  busName_.clear();
  shortName_.clear();
  aliases_.clear();
}

// --- Free operations --------------------------------------------------------------

bool BusNamesDiffer(const TSegmentSet* a, const TSegmentSet* b) {
  if (!a || !b) return false;
  const TDigitComp* na = a->GetNamingSegment();
  const TDigitComp* nb = b->GetNamingSegment();
  // An unnamed bus never conflicts, so it can join a named one and take over its name.
  if (!na || !nb || na->Name.empty() || nb->Name.empty()) return false;
  return !SameTextIgnoringCase(na->Name, nb->Name);
}

void MergeSuperSets(TSegmentSet* x, TSegmentSet* y, std::vector<TErasedBusName>* erased) {
  if (!x || !y || x == y) return;
  TSuperSet* X = x->SuperSet();
  TSuperSet* Y = y->SuperSet();
  // Sets already in one super-set must stop here, or the bus would lose its own name below.
  if (!X || !Y || X == Y) return;
  TDigitComp* q = X->NamingSegment();
  TDigitComp* r = Y->NamingSegment();
  for (TSegmentSet* set : Y->Sets) {
    // The index is taken before the push: if X holds 2 sets, those of Y become 2, 3 and so on.
    set->SetSuperSet(X, X->Count());
    X->Sets.push_back(set);
  }
  Y->Sets.clear();
  if (!q && r) {
    X->SetNamingSegment(r);
  } else if (q && r) {
    // Exactly one name is given up, even if both texts are equal: r's when r is selected,
    // otherwise q's, also when neither is selected.
    TDigitComp* loser = r->Selected ? r : q;
    // The text must be noted before the clear below, or an undo would have nothing to restore.
    if (erased && !loser->Name.empty()) erased->push_back({loser->ID, loser->Name});
    loser->Name.clear();
    // If r lost, X already carries q's decoded name and needs no change.
    if (loser == q) X->SetNamingSegment(r);
  }
  // Y leaves the super-set list and is freed.
  if (TSuperSetList* list = x->SuperSetList()) {
    auto it =
        std::find_if(list->begin(), list->end(), [Y](const std::unique_ptr<TSuperSet>& s) { return s.get() == Y; });
    // Erasing the owning pointer destroys Y, so its sets had to be moved to X beforehand.
    if (it != list->end()) list->erase(it);
  }
}

void ErrorBeep(TCircuitHost& host) {
  if (host.Options().UseAcousticMessage) host.Beep();
}

}  // namespace zelk
