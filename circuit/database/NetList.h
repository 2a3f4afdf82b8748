#pragma once
// The connectivity derived from the links: the electrical nets, the segment
// sets and super-sets, and the bus labels indexed by super-set number.  They
// live in one part because they are made by the same rebuild, dropped by the
// same clear, and the objects point into all of them (TDigitComp::Nets and
// TDigitComp::SegmentSet): one owner means one place where every such
// pointer loses its target at once.  The labels alone outlive a rebuild (a
// clear may keep them), so that a rebuild can give a bus cut off its naming
// segment its former name back.
//
// Invariants: the nets are numbered 1..n in list order, and each member
// identifier occurs at most once in a net.  The part knows nothing of the
// item list: the rebuild, the tap and split merges and the walks that
// select objects stay with the database, which also resets the objects'
// set references before a clear.  Not copyable or movable: the sets keep
// the address of the lists they belong to.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/database/ObjectRecord.h"
#include "circuit/database/SegmentSets.h"

namespace zelk {

// One electrical net.  Members are held by value: nobody keeps the address
// of a member beyond a walk of its net.
struct TNetMember {
  int64_t MemberID = 0;
  TDigitComp* Object = nullptr;
};

struct TNetRecord {
  int32_t Number = 0;
  std::vector<TNetMember> Members;
  int32_t KernelNodeIndex = 0;
};
using TNetList = std::vector<std::unique_ptr<TNetRecord>>;

// One entry of the bus label list, indexed by super-set number.
struct TSegmentLabel {
  std::string NameText;
  int32_t Number = 0;
};

class TCircuitNetlist {
 public:
  TCircuitNetlist() = default;
  TCircuitNetlist(const TCircuitNetlist&) = delete;
  TCircuitNetlist& operator=(const TCircuitNetlist&) = delete;

  TNetList& Nets() { return nets_; }
  const TNetList& Nets() const { return nets_; }
  TSegmentSetList& SegmentSets() { return segmentSets_; }
  TSuperSetList& SuperSets() { return superSets_; }
  std::vector<TSegmentLabel>& Labels() { return labels_; }
  const std::vector<TSegmentLabel>& Labels() const { return labels_; }

  // Drops the super-sets, sets and nets (and the labels when asked); the
  // caller has reset every object's set reference that may outlive this.
  void Clear(bool labelsToo);
  // Empties every set, keeping the sets themselves.
  void ClearSetMembers();
  void ClearLabels() { labels_.clear(); }
  // A new set of that kind at the end of the set list, alone in a new
  // super-set.
  TSegmentSet* NewSegmentSet(uint8_t kind) { return TSegmentSet::Create(segmentSets_, kind, &superSets_); }

  // Plain net operations (the rebuild has its own, with the same result).
  // A new empty net numbered last.
  TNetRecord* NewNet();
  // Nets := Count new nets (at least one).
  void NewNetArray(int count, TNetListArray& nets);
  // Adds the member unless the net holds its identifier already.
  static void AddMember(TDigitComp* object, TNetRecord* net, int64_t memberID);
  // Adds wire P of the object (net member identifier of P and Id) to Nets[P].
  static void AddPinToNets(TDigitComp* object, const TNetListArray& nets, int64_t id);
  // The place of the member in the net, -1 when absent.
  static int FindMember(const TNetRecord* net, int64_t memberID);
  // Joins two nets into one and answers the survivor: A, which keeps its
  // members first and gains those of B it lacks, unless A is empty and B is
  // not.  The other net leaves the list, later nets are renumbered, and the
  // segments among the survivor's members point at it.
  TNetRecord* Merge(TNetRecord* a, TNetRecord* b);
  // Merges A[i] with B[i] for every wire; nothing when the widths differ.
  void MergeArrays(const TNetListArray& a, const TNetListArray& b);
  // Points every segment member's entry of its wire at the net.
  static void RelinkMembers(TNetRecord& net);
  // Takes the net out of the list (it is freed) and renumbers the later ones.
  void Remove(TNetRecord* net);

 private:
  TNetList nets_;
  TSegmentSetList segmentSets_;
  TSuperSetList superSets_;
  std::vector<TSegmentLabel> labels_;
};

}  // namespace zelk
