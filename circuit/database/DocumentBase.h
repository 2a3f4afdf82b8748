#pragma once
// The document underneath the circuit database: the items in one list sorted
// by a key the derived class defines, a second unsorted list of items waiting
// to be pasted (the paste group), the file the document belongs to, and the
// modified flag with its change event.  Loading and saving are template
// operations around the derived class's reader and writer.
//
// Items are TDigitComp records owned by the lists.  The list is a sorted
// vector (binary insertion, same order as a walk-and-link list would give);
// the derived class is told of every item entering or leaving the list so it
// can keep its own indexes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/HostServices.h"
#include "circuit/database/BasicObject.h"

namespace zelk {

// Categories of the item list, in the order of the category counts.
enum TItemCategory : int {
  catComponents = 0,
  catWireNodes = 1,
  catBusNodes = 2,
  catWireSegments = 3,
  catBusSegments = 4,
};
constexpr int kCategoryCount = 5;

class TDocumentBase : public TBasicObject {
 public:
  using TOnChange = std::function<void(TDocumentBase& sender, bool modified)>;

  explicit TDocumentBase(platform::THostServices& host);
  virtual ~TDocumentBase();

  // Inserts the item in order (before the first item of an equal key), sets
  // modified and returns the item.
  TDigitComp* AddItem(std::unique_ptr<TDigitComp> item);
  // Position is 1-based.  False for a position outside 1..count; else the
  // item is disposed through DisposeItem.
  bool DeleteItem(int position);
  // The same without disposing: the caller takes the item (none when the
  // position is invalid).
  std::unique_ptr<TDigitComp> ExtractItemAt(int position);
  // By identity: false (none) for no item or an item not in the list.
  bool RemoveItem(TDigitComp* item);
  std::unique_ptr<TDigitComp> ExtractItem(TDigitComp* item);
  virtual void Clear();
  bool LoadFromFile(const std::string& fullFileName);
  bool SaveToFile(const std::string& fullFileName);

  // True when A comes before B.
  virtual bool CompareItems(const TDigitComp& a, const TDigitComp& b) const = 0;
  virtual bool ReadData(const std::string& fullFileName) = 0;
  virtual bool WriteData(const std::string& fullFileName) = 0;
  virtual std::unique_ptr<TDigitComp> CopyItem(const TDigitComp* source) = 0;
  virtual void DisposeItem(std::unique_ptr<TDigitComp>& item) = 0;
  virtual void DisposePasteItem(std::unique_ptr<TDigitComp>& item) = 0;
  virtual void RebuildChains() = 0;

  bool IsEmpty() const { return items_.empty(); }
  bool IsPasteGroupEmpty() const { return paste_.empty(); }
  // Pushes the item at the head of the paste group.
  TDigitComp* AddPasteItem(std::unique_ptr<TDigitComp> item);
  void ClearPasteGroup();
  void SetModified(bool flag);
  void DoChange(bool flag);

  int ItemCount() const { return static_cast<int>(items_.size()); }
  int PasteCount() const { return static_cast<int>(paste_.size()); }
  // Item by 0-based list position; none outside the list.
  TDigitComp* ItemAt(int index) const;
  // Paste-group item by 0-based position counted from the head (the item
  // pushed last); none outside the group.
  TDigitComp* PasteItemAt(int index) const;
  // 1-based position of an item of the list, 0 when it is not there.
  int PositionOf(const TDigitComp* item) const;
  bool Modified() const { return modified_; }
  // Set while a simulation runs on the document (also while a timing run
  // yields to the message loop): the editing operations refuse to change it.
  bool EditLocked() const { return editLocked_; }
  void SetEditLocked(bool locked) { editLocked_ = locked; }
  bool Loading() const { return loading_; }
  const std::string& FullFileName() const { return fullFileName_; }
  const std::string& FileName() const { return fileName_; }
  int CategoryCount(int category) const { return categoryCounts_[category]; }

  TOnChange OnChange;

 protected:
  platform::THostServices& Host() const { return host_; }
  // Called after an item entered the list and before an item leaves it.
  virtual void ItemEntered(TDigitComp& item) { (void)item; }
  virtual void ItemLeaving(TDigitComp& item) { (void)item; }
  // Called once before Clear disposes of every item; by default each item
  // is told it is leaving, from the last to the first.
  virtual void ItemsLeaving();

  int categoryCounts_[kCategoryCount] = {};

 private:
  size_t InsertPosition(const TDigitComp& item) const;
  // Index of the item in items_, or items_.size().
  size_t IndexOf(const TDigitComp* item) const;
  std::unique_ptr<TDigitComp> TakeAt(size_t index);

  platform::THostServices& host_;
  std::vector<std::unique_ptr<TDigitComp>> items_;
  std::vector<std::unique_ptr<TDigitComp>> paste_;  // oldest first; the head is the back
  bool modified_ = false;
  bool loading_ = false;
  bool editLocked_ = false;
  std::string fullFileName_;
  std::string fileName_;
  uint64_t nextStamp_ = 0;
};

}  // namespace zelk
