/*
 * Keeps comparable objects in two singly linked lists, one ordered by the items' own comparisons
 * and one a stack that refuses equal items. Both allocate a node per insertion and hand the bare
 * item back on a pop, so items stay their owner's unless ClearAndFree deletes them. The sorted
 * list also carries a single scan cursor, which ScanFirst sets before ScanNext can move it.
 */
#include "circuit/simulation/KernelLists.h"

namespace zelk {

TSortedList::~TSortedList() { Clear(); }

bool TSortedList::Insert(TComparableObject* item) {
  TNode* prev = nullptr;
  TNode* cur = Head;
  while (cur != nullptr && cur->Item != nullptr && !item->IsLess(cur->Item)) {
    // Stopping at the first equal item puts the new one ahead of it: 5 into 3, 5, 8 leaves prev at
    // 3, so the new node follows 3.
    if (item->IsEqual(cur->Item)) break;
    prev = cur;
    cur = cur->Next;
  }
  if (cur != nullptr && cur->Item != nullptr && item->IsEqual(cur->Item) && !AllowDuplicates) return false;
  TNode* node = new TNode{cur, item};
  if (prev == nullptr)
    Head = node;
  else
    prev->Next = node;
  ++ItemCount;
  return true;
}

TComparableObject* TSortedList::First() const { return Head ? Head->Item : nullptr; }

TComparableObject* TSortedList::PopFirst() {
  if (Head == nullptr) return nullptr;
  TNode* node = Head;
  Head = node->Next;
  // ScanNext would otherwise read the deleted node; a null cursor ends the scan until ScanFirst.
  if (Cursor == node) Cursor = nullptr;
  TComparableObject* item = node->Item;
  delete node;
  --ItemCount;
  return item;
}

bool TSortedList::SetDuplicates(bool allow) {
  if (Head == nullptr) AllowDuplicates = allow;
  return AllowDuplicates;
}

bool TSortedList::Clear() {
  while (Head != nullptr) {
    TNode* node = Head;
    Head = node->Next;
    delete node;
  }
  Cursor = nullptr;
  ItemCount = 0;
  return true;
}

bool TSortedList::ClearAndFree() {
  for (TNode* node = Head; node != nullptr; node = node->Next) delete node->Item;
  return Clear();
}

TComparableObject* TSortedList::ScanFirst() {
  Cursor = Head;
  return Cursor ? Cursor->Item : nullptr;
}

TComparableObject* TSortedList::ScanNext() {
  if (Cursor == nullptr || Cursor->Next == nullptr) return nullptr;
  Cursor = Cursor->Next;
  return Cursor->Item;
}

TPointerList::~TPointerList() {
  while (Head != nullptr) {
    TNode* node = Head;
    Head = node->Next;
    delete node;
  }
}

bool TPointerList::Add(TComparableObject* item) {
  if (!AllowDuplicates) {
    for (TNode* n = Head; n != nullptr; n = n->Next)
      if (item->IsEqual(n->Item)) return false;
  }
  TNode* node = new TNode{nullptr, item};
  if (AppendAtTail && Tail != nullptr) {
    Tail->Next = node;
    Tail = node;
  } else {
    node->Next = Head;
    Head = node;
    if (Tail == nullptr) Tail = node;
  }
  ++ItemCount;
  return true;
}

TComparableObject* TPointerList::Pop() {
  if (Head == nullptr) return nullptr;
  TNode* node = Head;
  Head = node->Next;
  // Tail must not outlive its node, since Add tests it to tell whether the list was empty.
  if (Head == nullptr) Tail = nullptr;
  TComparableObject* item = node->Item;
  delete node;
  --ItemCount;
  return item;
}

}  // namespace zelk
