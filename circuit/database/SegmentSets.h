#pragma once
// Segment sets and super-sets.  A segment set collects the wire or bus
// segments of one electrical piece (a bus set also holds the splits on it); a
// super-set collects the sets that bus splits join into one bus and carries
// the bus's name, short name and wire aliases.  Both are rebuilt from the
// links after every edit; the database's set list owns the sets and its
// super-set list owns the super-sets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/values/BusAliases.h"

namespace zelk {

struct TDigitComp;
struct TBusFormat;
class TSegmentSet;
class TSuperSet;
class TCircuitHost;

using TSegmentSetList = std::vector<std::unique_ptr<TSegmentSet>>;
using TSuperSetList = std::vector<std::unique_ptr<TSuperSet>>;

class TSegmentSet {
 public:
  // Appends itself to Owner (number := its position there); with a
  // super-set list, also a new super-set of the same kind holding only this
  // set.  Returns the new set (owned by Owner).
  static TSegmentSet* Create(TSegmentSetList& owner, uint8_t kind, TSuperSetList* superSets);

  int32_t Number() const { return number_; }
  uint8_t Kind() const { return kind_; }
  TSuperSet* SuperSet() const { return superSet_; }
  int32_t IndexInSuperSet() const { return indexInSuperSet_; }
  TSuperSetList* SuperSetList() const { return superSets_; }
  void SetSuperSet(TSuperSet* superSet, int32_t index) {
    superSet_ = superSet;
    indexInSuperSet_ = index;
  }

  // Members: segments (and splits in a bus set), in the order added.
  std::vector<TDigitComp*> Members;
  int Count() const { return static_cast<int>(Members.size()); }
  void Add(TDigitComp* member) { Members.push_back(member); }

  bool HasNamingSegment() const;
  TDigitComp* GetNamingSegment() const;
  void AssignNamingSegment(TDigitComp* segment);
  bool SetNamingSegment(TDigitComp* segment);
  std::string GetBusName() const;
  std::string GetBusShortName() const;
  TBusAliasesArray GetBusAliases() const;
  // The bus format of the first bus member; the default format without one.
  TBusFormat GetBusFormat() const;

  void ResetSiblingScan() { setCursor_ = 0; }
  bool NextSibling(TSegmentSet*& set, int32_t& index);
  void StartScan(bool wholeBus);
  bool NextScanObject(TDigitComp*& object);

 private:
  TSegmentSet(int32_t number, uint8_t kind, TSegmentSetList* owner, TSuperSetList* superSets)
      : number_(number), kind_(kind), owner_(owner), superSets_(superSets) {}

  int32_t number_;
  uint8_t kind_;
  TSegmentSetList* owner_;
  TSuperSetList* superSets_;
  TSuperSet* superSet_ = nullptr;
  int32_t indexInSuperSet_ = -1;
  int32_t setCursor_ = 0;
  int32_t memberCursor_ = 0;
  bool wholeBus_ = false;
};

class TSuperSet {
 public:
  explicit TSuperSet(uint8_t kind) : kind_(kind) {}
  ~TSuperSet() { ClearNames(); }

  int32_t Number() const { return number_; }
  uint8_t Kind() const { return kind_; }
  TDigitComp* NamingSegment() const { return namingSegment_; }
  void AssignNamingSegment(TDigitComp* segment) { namingSegment_ = segment; }
  const std::string& BusName() const { return busName_; }
  const std::string& ShortName() const { return shortName_; }
  const TBusAliasesArray& Aliases() const { return aliases_; }

  // The sets, in super-set order (not owned).
  std::vector<TSegmentSet*> Sets;
  int Count() const { return static_cast<int>(Sets.size()); }

  // Number := n; in a bus super-set every bus segment of every set gets bus
  // number n when the naming segment has a name text, else -n.
  void SetNumber(int32_t n);
  TDigitComp* GetFirstSegment() const;
  bool SetNamingSegment(TDigitComp* segment);
  bool SetBusName(TDigitComp* segment, const std::string& text);
  TDigitComp* NameFirstSegment(const std::string& text);
  int32_t GetFirstBusNumber() const;
  void ClearNames();

 private:
  int32_t number_ = 0;
  uint8_t kind_;
  TDigitComp* namingSegment_ = nullptr;
  std::string busName_;
  std::string shortName_;
  TBusAliasesArray aliases_;
};

// Both sets named (naming segments with non-empty texts) and the two texts
// differ without regard to case.
bool BusNamesDiffer(const TSegmentSet* a, const TSegmentSet* b);
// A bus segment's name text before an edit erased or replaced it where
// buses met, so that the undo of the edit can give it back.
struct TErasedBusName {
  int64_t ID = 0;
  std::string Name;
};
// Joins y's super-set into x's; the selected one of two named buses gives up
// its name (noted in Erased when given).
void MergeSuperSets(TSegmentSet* x, TSegmentSet* y, std::vector<TErasedBusName>* erased = nullptr);
// The warning beep, when the settings ask for it.
void ErrorBeep(TCircuitHost& host);

// Case-insensitive comparison of single-byte texts (ASCII letters only).
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

}  // namespace zelk
