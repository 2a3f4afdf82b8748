#pragma once
// Comparable objects and the two singly linked lists of the kernel: the
// sorted list (ascending by the items' own comparisons, newest first among
// equal items) and the evaluation list (no duplicates, last added first out).
// The event manager and the kernel circuit keep the same orders with faster
// structures; these lists remain for any caller that wants the plain form.

#include <cstdint>
#include <iosfwd>

namespace zelk {

// The two forms of a debugging description: one block per object, or its
// compact line.
enum class TTraceStyle : uint8_t { Full, Compact };

class TObjectWithEquality {
 public:
  virtual ~TObjectWithEquality() = default;
  virtual bool IsEqual(const TObjectWithEquality* other) const = 0;
  // Debugging aid: a description on Out.
  virtual void DumpTrace(TTraceStyle style, std::ostream& out) const = 0;
};

class TComparableObject : public TObjectWithEquality {
 public:
  virtual bool IsGreater(const TObjectWithEquality* other) const = 0;
  virtual bool IsLess(const TObjectWithEquality* other) const = 0;
  virtual int32_t Key() const = 0;
};

// Sorted singly linked list.  The list owns its nodes; ClearAndFree frees its
// items too, Clear and the destructor leave them to their owner.
class TSortedList {
 public:
  TSortedList() = default;
  ~TSortedList();
  TSortedList(const TSortedList&) = delete;
  TSortedList& operator=(const TSortedList&) = delete;

  // Links Item in front of the first item it is less than or equal to; with
  // duplicates refused an equal item makes the result false.
  bool Insert(TComparableObject* item);
  TComparableObject* First() const;
  TComparableObject* PopFirst();
  bool IsEmpty() const { return Head == nullptr; }
  int32_t Count() const { return ItemCount; }
  // Stores the flag only while the list is empty; returns the flag.
  bool SetDuplicates(bool allow);
  bool Duplicates() const { return AllowDuplicates; }
  bool Clear();
  bool ClearAndFree();
  TComparableObject* ScanFirst();
  TComparableObject* ScanNext();

 private:
  struct TNode {
    TNode* Next;
    TComparableObject* Item;
  };
  TNode* Head = nullptr;
  TNode* Cursor = nullptr;
  int32_t ItemCount = 0;
  bool AllowDuplicates = false;
};

// Evaluation list: refuses an item equal to one already in it and pushes new
// items at the head.  It never owns its items.
class TPointerList {
 public:
  TPointerList() = default;
  ~TPointerList();
  TPointerList(const TPointerList&) = delete;
  TPointerList& operator=(const TPointerList&) = delete;

  bool Add(TComparableObject* item);
  TComparableObject* Pop();
  bool IsEmpty() const { return Head == nullptr; }
  int32_t Count() const { return ItemCount; }

 private:
  struct TNode {
    TNode* Next;
    TComparableObject* Item;
  };
  TNode* Head = nullptr;
  TNode* Tail = nullptr;
  int32_t ItemCount = 0;
  bool AllowDuplicates = false;
  bool AppendAtTail = false;
};

}  // namespace zelk
