#include "circuit/database/DocumentBase.h"

#include <algorithm>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"

namespace zelk {

TDocumentBase::TDocumentBase(platform::THostServices& host) : host_(host) {}

// The derived class disposes its items in its own Clear; whatever is left is
// released by the owning vectors.
TDocumentBase::~TDocumentBase() = default;

size_t TDocumentBase::InsertPosition(const TDigitComp& item) const {
  // The first position whose item does not come before the new one: the
  // new item goes ahead of every item with an equal key.  A file lists its
  // objects in order, so the end is tried first.
  if (items_.empty() || CompareItems(*items_.back(), item)) return items_.size();
  auto it = std::partition_point(items_.begin(), items_.end(),
                                 [&](const std::unique_ptr<TDigitComp>& cur) { return CompareItems(*cur, item); });
  return static_cast<size_t>(it - items_.begin());
}

size_t TDocumentBase::IndexOf(const TDigitComp* item) const {
  if (!item || items_.empty()) return items_.size();
  if (item->List.InList) {
    // Items of equal key sit together from the insertion position on.
    for (size_t i = InsertPosition(*item); i < items_.size(); ++i) {
      if (items_[i].get() == item) return i;
      if (CompareItems(*item, *items_[i])) break;
    }
  }
  // An item whose key changed while listed can only be found by a walk.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return i;
  return items_.size();
}

TDigitComp* TDocumentBase::AddItem(std::unique_ptr<TDigitComp> item) {
  try {
    if (!item) return nullptr;
    const size_t pos = InsertPosition(*item);
    TDigitComp* raw = item.get();
    raw->List.Stamp = ++nextStamp_;
    raw->List.InList = true;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
    ItemEntered(*raw);
    SetModified(true);
    return raw;
  } catch (...) {
    platform::RethrowWithTrace(TraceText(TTraceSite::DocumentBaseAddItem));
  }
}

std::unique_ptr<TDigitComp> TDocumentBase::TakeAt(size_t index) {
  TDigitComp& item = *items_[index];
  ItemLeaving(item);
  std::unique_ptr<TDigitComp> taken = std::move(items_[index]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  taken->List.InList = false;
  SetModified(true);
  return taken;
}

std::unique_ptr<TDigitComp> TDocumentBase::ExtractItemAt(int position) {
  if (position < 1 || position > ItemCount()) return nullptr;
  return TakeAt(static_cast<size_t>(position - 1));
}

bool TDocumentBase::DeleteItem(int position) {
  std::unique_ptr<TDigitComp> item = ExtractItemAt(position);
  if (!item) return false;
  DisposeItem(item);
  return true;
}

std::unique_ptr<TDigitComp> TDocumentBase::ExtractItem(TDigitComp* item) {
  const size_t i = IndexOf(item);
  if (i >= items_.size()) return nullptr;
  return TakeAt(i);
}

bool TDocumentBase::RemoveItem(TDigitComp* item) {
  std::unique_ptr<TDigitComp> taken = ExtractItem(item);
  if (!taken) return false;
  DisposeItem(taken);
  return true;
}

void TDocumentBase::ItemsLeaving() {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) ItemLeaving(**it);
}

void TDocumentBase::Clear() {
  ClearPasteGroup();
  // The derived class lets go of every item in one step; the items are then
  // disposed of from the last to the first, with the list already empty.
  ItemsLeaving();
  std::vector<std::unique_ptr<TDigitComp>> leaving = std::move(items_);
  items_.clear();
  while (!leaving.empty()) {
    std::unique_ptr<TDigitComp> item = std::move(leaving.back());
    leaving.pop_back();
    item->List.InList = item->List.Indexed = item->List.Misfiled = false;
    DisposeItem(item);
  }
  fullFileName_.clear();
  fileName_.clear();
  SetModified(false);
}

namespace {

std::string NamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the busy cursor up for the life of the guard.
class TBusyCursor {
 public:
  explicit TBusyCursor(platform::THostServices& host) : host_(host) { host_.SetBusyCursor(true); }
  ~TBusyCursor() { host_.SetBusyCursor(false); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  platform::THostServices& host_;
};

}  // namespace

bool TDocumentBase::LoadFromFile(const std::string& fullFileName) {
  TBusyCursor cursor(host_);
  bool result = false;
  loading_ = true;
  try {
    result = ReadData(fullFileName);
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
  if (result) {
    fileName_ = NamePart(fullFileName);
    fullFileName_ = fullFileName;
    SetModified(false);
  }
  return result;
}

bool TDocumentBase::SaveToFile(const std::string& fullFileName) {
  TBusyCursor cursor(host_);
  const bool result = WriteData(fullFileName);
  fileName_ = NamePart(fullFileName);
  fullFileName_ = fullFileName;
  if (result) SetModified(false);
  return result;
}

TDigitComp* TDocumentBase::AddPasteItem(std::unique_ptr<TDigitComp> item) {
  if (!item) return nullptr;
  TDigitComp* raw = item.get();
  paste_.push_back(std::move(item));
  return raw;
}

void TDocumentBase::ClearPasteGroup() {
  // From the head (the last pushed) on.
  while (!paste_.empty()) {
    std::unique_ptr<TDigitComp> item = std::move(paste_.back());
    paste_.pop_back();
    DisposePasteItem(item);
  }
}

void TDocumentBase::SetModified(bool flag) {
  modified_ = flag;
  if (!loading_) DoChange(flag);
}

void TDocumentBase::DoChange(bool flag) {
  if (OnChange) OnChange(*this, flag);
}

TDigitComp* TDocumentBase::ItemAt(int index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

TDigitComp* TDocumentBase::PasteItemAt(int index) const {
  if (index < 0 || index >= PasteCount()) return nullptr;
  return paste_[paste_.size() - 1 - static_cast<size_t>(index)].get();
}

int TDocumentBase::PositionOf(const TDigitComp* item) const {
  const size_t i = IndexOf(item);
  return i >= items_.size() ? 0 : static_cast<int>(i) + 1;
}

}  // namespace zelk
