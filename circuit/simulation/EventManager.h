#pragma once
// The kernel's event queue and clock.  One time step delivers every event due
// at the earliest pending time (events due at the same time newest first),
// then lets the activated wired nodes settle, then evaluates the activated
// devices, and repeats while anything more falls due at that time.
//
// The queue is a binary heap ordered by time ascending and, at equal times,
// by posting order descending; events posted for the current time go on a
// stack beside it (the common case while a net settles).  Events are plain
// records held by value, so a step allocates nothing once the containers have
// grown.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "KernelLists.h"
#include "KernelTypes.h"

namespace zelk {

class TAcomponentBase;

// A kernel event as callers outside the queue see it.
class TAeventType : public ConfrontableObject {
 public:
  TAeventType(uint8_t kind, AlogicState value, int32_t pin, TAcomponentBase* target, TKernelTime time)
      : Time(time), Target(target), Kind(kind), Pin(pin), Value(value) {}

  uint8_t GetKind() const { return Kind; }
  int32_t GetPin() const { return Pin; }
  AlogicState GetValue() const { return Value; }
  TAcomponentBase* GetTarget() const { return Target; }
  TKernelTime GetTime() const { return Time; }

  // Events compare by time only.
  bool IsEqual(const ObjectWithEquality* other) const override;
  bool IsGreater(const ObjectWithEquality* other) const override;
  bool IsLess(const ObjectWithEquality* other) const override;
  // Low 32 bits of the time; a time beyond them is a range error.
  int32_t Key() const override;
  void DumpTrace(bool compact, std::ostream& out) const override;

 private:
  TKernelTime Time;
  TAcomponentBase* Target;
  uint8_t Kind;
  int32_t Pin;
  AlogicState Value;
};

class TAeventManager {
 public:
  TAeventManager();
  ~TAeventManager();
  TAeventManager(const TAeventManager&) = delete;
  TAeventManager& operator=(const TAeventManager&) = delete;

  // Now := 0 (the queue is left as it is).
  void ResetTimes();
  // Drops every pending event and any half-done evaluation, then ResetTimes.
  void Clear();

  // Queues Event in front of every queued event with the same time; the
  // manager owns it from now on.  Always true.
  bool PostEvent(std::unique_ptr<TAeventType> event);
  // The same without an event object: what components use.
  void Post(TKernelTime time, TAcomponentBase* target, uint8_t kind, int32_t pin, AlogicState value);

  TKernelTime NextEventTime() const {
    if (NowStack.empty()) return Heap.empty() ? NoEventTime : Heap.front().Time;
    if (Heap.empty()) return StackTime;
    return Heap.front().Time < StackTime ? Heap.front().Time : StackTime;
  }
  // Removes the first queued event and hands it over; nullptr when empty.
  std::unique_ptr<TAeventType> PopEvent();
  bool IsQueueEmpty() const { return Heap.empty() && NowStack.empty(); }
  size_t QueueSize() const { return Heap.size() + NowStack.size(); }
  TKernelTime GetNow() const { return Now; }

  // One time step; always true.  Not re-entrant: components must not call it.
  bool Step();

  // The kernel-wide current manager, used by components that belong to no
  // kernel circuit.  A null manager is ignored.
  static void SetCurrentManager(TAeventManager* manager);
  static TAeventManager* CurrentManager();
  // Forgets Manager if it is the current one (it is going away).
  static void ForgetManager(const TAeventManager* manager);

 private:
  struct TEventRec {
    TKernelTime Time;
    uint64_t Seq;
    TAcomponentBase* Target;
    int32_t Pin;
    uint8_t Kind;
    AlogicState Value;
  };
  // Heap order: the record that must come out first is the "largest".
  static bool Later(const TEventRec& a, const TEventRec& b) {
    return a.Time > b.Time || (a.Time == b.Time && a.Seq < b.Seq);
  }
  void HeapPush(const TEventRec& rec);
  TEventRec HeapPop();
  TEventRec PopRec();
  void Deliver(const TEventRec& rec);
  void DropEvaluations();

  std::vector<TEventRec> Heap;
  std::vector<TEventRec> NowStack;  // all at StackTime, newest on top
  TKernelTime StackTime = 0;
  uint64_t SeqCounter = 0;
  std::vector<TAcomponentBase*> Devices;  // popped from the back: last added first
  std::vector<TAcomponentBase*> Nodes;
  TKernelTime Now = 0;
};

inline void TAeventManager::Post(TKernelTime time, TAcomponentBase* target, uint8_t kind, int32_t pin,
                                 AlogicState value) {
  const TEventRec rec{time, ++SeqCounter, target, pin, kind, value};
  if (NowStack.empty() ? time == Now : time == StackTime) {
    StackTime = time;
    NowStack.push_back(rec);
  } else {
    HeapPush(rec);
  }
}

inline void TAeventManager::HeapPush(const TEventRec& rec) {
  size_t i = Heap.size();
  Heap.push_back(rec);
  while (i > 0) {
    const size_t parent = (i - 1) / 2;
    if (!Later(Heap[parent], rec)) break;
    Heap[i] = Heap[parent];
    i = parent;
  }
  Heap[i] = rec;
}

}  // namespace zelk
