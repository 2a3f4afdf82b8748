#pragma once
// The kernel's event queue and clock.  One time step delivers every event due
// at the earliest pending time (events due at the same time newest first),
// then lets the activated wired nodes settle, then evaluates the activated
// devices, and repeats while anything more falls due at that time.
//
// Pending events are kept per time: a binary heap of the pending times, each
// with its events in posting order, and a stack for the events posted for
// the current time while a net settles.  Events are plain records held by
// value, so a step allocates nothing once the containers have grown.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "circuit/simulation/InlineVector.h"
#include "circuit/simulation/KernelLists.h"
#include "circuit/simulation/KernelTypes.h"

namespace zelk {

class TKernelComponent;
class TLogicGate;
class TKernelNode;

// A kernel event as callers outside the queue see it.
class TEventKind : public TComparableObject {
 public:
  TEventKind(TMessageKind kind, TLogicState value, int32_t pin, TKernelComponent* target, TKernelTime time)
      : Time(time), Target(target), Kind(kind), Pin(pin), Value(value) {}

  TMessageKind GetKind() const { return Kind; }
  int32_t GetPin() const { return Pin; }
  TLogicState GetValue() const { return Value; }
  TKernelComponent* GetTarget() const { return Target; }
  TKernelTime GetTime() const { return Time; }

  // Events compare by time only.
  bool IsEqual(const TObjectWithEquality* other) const override;
  bool IsGreater(const TObjectWithEquality* other) const override;
  bool IsLess(const TObjectWithEquality* other) const override;
  // Low 32 bits of the time; a time beyond them is a range error.
  int32_t Key() const override;
  void DumpTrace(TTraceStyle style, std::ostream& out) const override;

 private:
  TKernelTime Time;
  TKernelComponent* Target;
  TMessageKind Kind;
  int32_t Pin;
  TLogicState Value;
};

class TEventManager {
 public:
  TEventManager();
  ~TEventManager();
  TEventManager(const TEventManager&) = delete;
  TEventManager& operator=(const TEventManager&) = delete;

  // Now := 0 (the queue is left as it is).
  void ResetTimes();
  // Drops every pending event and any half-done evaluation, then ResetTimes.
  void Clear();

  // Queues Event in front of every queued event with the same time; the
  // manager owns it from now on.  Always true.
  bool PostEvent(std::unique_ptr<TEventKind> event);
  // The same without an event object: what components use.
  void Post(TKernelTime time, TKernelComponent* target, TMessageKind kind, int32_t pin, TLogicState value) {
    if (NowStack.empty() ? time == Now : time == StackTime) {
      StackTime = time;
      NowStack.push_back(TEventRec{target, pin, kind, value});
    } else if (time == LastPostTime && LastPostSeq != 0 && Buckets[LastPostBucket].Seq == LastPostSeq) {
      // Devices switching together post to the same time one after another.
      Buckets[LastPostBucket].Events.push_back(TEventRec{target, pin, kind, value});
    } else {
      PostLater(time, target, pin, kind, value);
    }
  }

  TKernelTime NextEventTime() const {
    if (NowStack.empty() || HeapTopTime < StackTime) return HeapTopTime;
    return StackTime;
  }
  // Removes the first queued event and hands it over; nullptr when empty.
  std::unique_ptr<TEventKind> PopEvent();
  bool IsQueueEmpty() const { return NowStack.empty() && TimeHeap.empty(); }
  size_t QueueSize() const;
  TKernelTime GetNow() const { return Now; }

  // One time step; always true.  Not re-entrant: components must not call it.
  bool Step();

  // A net of two pins, a gate driving it and a gate reading it, settles as
  // its driver's change arrives instead of in the settling phase, where
  // nothing can tell the difference (see SettleOnArrival).  Tests switch it
  // off to compare both ways.
  bool SettleNetsOnArrival = true;

  // The kernel-wide current manager, used by components that belong to no
  // kernel circuit.  A null manager is ignored.
  static void SetCurrentManager(TEventManager* manager);
  static TEventManager* CurrentManager();
  // Forgets Manager if it is the current one (it is going away).
  static void ForgetManager(const TEventManager* manager);

 private:
  struct TEventRec {
    TKernelComponent* Target;
    int32_t Pin;
    TMessageKind Kind;
    TLogicState Value;
  };
  // The events of one time in posting order: the newest comes out first.
  struct TBucket {
    TKernelTime Time = 0;
    uint64_t Seq = 0;  // 0 while the bucket is free
    std::vector<TEventRec> Events;
  };
  struct TCacheSlot {
    TKernelTime Time = 0;
    uint64_t Seq = 0;
    uint32_t Bucket = 0;
  };
  static constexpr size_t kCacheSlots = 64;

  // (The record's fields go separately: a record built by the caller and
  // read back whole at once would wait for its stores to drain.)
  void PostLater(TKernelTime time, TKernelComponent* target, int32_t pin, TMessageKind kind, TLogicState value);
  // Heap order: the bucket that must come out first is the "largest".
  bool Later(uint32_t a, uint32_t b) const {
    const TBucket& x = Buckets[a];
    const TBucket& y = Buckets[b];
    return x.Time > y.Time || (x.Time == y.Time && x.Seq < y.Seq);
  }
  // The newest bucket of Time, made when the cache does not know it.
  TCacheSlot& CacheSlot(TKernelTime time) { return Cache[(static_cast<uint64_t>(time) * 0x9E3779B97F4A7C15ull) >> 58]; }
  uint32_t BucketFor(TKernelTime time) {
    TCacheSlot& slot = CacheSlot(time);
    if (slot.Time == time && slot.Seq != 0 && Buckets[slot.Bucket].Seq == slot.Seq) return slot.Bucket;
    const uint32_t b = NewBucket(time);
    slot = TCacheSlot{time, Buckets[b].Seq, b};
    return b;
  }
  uint32_t NewBucket(TKernelTime time);
  void PopTopBucket();
  // The first queued event; the caller knows the queue is not empty.
  void PopFirst(TEventRec& rec, TKernelTime& time);
  // The first queued event when it is due at Now.
  bool PopDue(TEventRec& rec);
  void Deliver(const TEventRec& rec);
  void DeliverGateOutput(TLogicGate* gate, int32_t pin, TLogicState value);
  void NodeInputChanged(TKernelNode* node, int32_t pin, TLogicState value);
  void Evaluate(TKernelComponent* target);
  // Evaluates every component of List, the last added first; true when
  // that posted something for now.
  bool EvaluateAll(std::vector<TKernelComponent*>& list);
  // The same for the wired nodes, whose changes for gates take the lane
  // below, with the nets settled on arrival; called when there are any.
  bool SettleAll();
  void SettleNode(TKernelComponent* c);
  void DropEvaluations();

  // A change for an input of a gate waiting in the lane (or in Settled).
  struct TGateInput {
    TLogicGate* Gate;
    int32_t Pin;
    TLogicState Value;
    bool Counted;     // the gate has other inputs: the change counts in its LaneHits
    uint16_t Before;  // in Settled: the number of nodes queued in Nodes by then
  };

  // A settling node's change for an input of one of this manager's gates.
  // While nothing else is queued for now, it waits in GateInputs instead of
  // the stack: the lane is the bottom of the stack, emptied newest first
  // once the nodes have settled, without the queue's general delivery.
  friend class TKernelNode;
  friend class TKernelCircuit;
  void PostNodeChange(TKernelNode* node, const TPinType& p, TLogicState value);
  void DeliverGateInputs();
  // Evaluates the gates of a lane without plain changes, taken from First
  // to End (Dir -1: from End - 1 back to First).
  template <int Dir>
  void RunLane(TGateInput* first, TGateInput* end);
  // Forgets the lane (after its changes went elsewhere).
  void ClearGateInputs();
  // Settles Node at once when Gate's change arrives on its driver pin and
  // the node is a plain link from one gate to another; false leaves it to
  // the settling phase.
  bool SettleOnArrival(TKernelNode* node, int32_t pin, TLogicState value);
  uint8_t LearnArrival(TKernelNode* node);
  // Evaluates the reading gate of a net settled on arrival when its change
  // was the last one due now and nothing waits to settle.
  void EvaluateArrived(TLogicGate* gate);
  // The settling phase's share of the nets settled on arrival: their change
  // goes where the node's would have gone, in the place it would have had.
  void PostSettled(const TGateInput& net);
  // Queues the changes of nets settled on arrival (a step that failed).
  void SpillSettled();
  // An event posted from outside the network (PostEvent) for Pin of
  // Target: the node it reaches can no longer settle on arrival.
  static void NoteOutsideEvent(TKernelComponent* target, TMessageKind kind, int32_t pin);
  // Moves the lane under the stack's events (something else was posted for now).
  void SpillGateInputs();

  // Events posted for the time of the stack while it holds events, or for
  // Now while it is empty, go on the stack; all others into the bucket of
  // their time.  Buckets of one time come out newest first, so every bucket
  // event due at StackTime is older than every stack event, and the stack
  // comes first unless a bucket holds an earlier time.  A time can have
  // several buckets (when the cache forgot the newest), never a post into an
  // older one.
  std::vector<TEventRec> NowStack;  // all at StackTime, newest on top
  TKernelTime StackTime = 0;
  std::vector<TBucket> Buckets;
  std::vector<uint32_t> FreeBuckets;
  std::vector<uint32_t> TimeHeap;  // buckets holding events, first out on top
  std::array<TCacheSlot, kCacheSlots> Cache{};
  uint64_t BucketSeq = 0;
  // The newest bucket of the time posted to last (the bucket is gone once its Seq changed).
  TKernelTime LastPostTime = 0;
  uint64_t LastPostSeq = 0;
  uint32_t LastPostBucket = 0;
  TKernelTime HeapTopTime = NoEventTime;  // time of the top bucket, NoEventTime without one
  // Components waiting for evaluation at Now: the last one added comes out
  // first.  Kept as arrays rather than chained through the components, so
  // that the next component is known before the current one is read.
  std::vector<TKernelComponent*> Devices;
  std::vector<TKernelComponent*> Nodes;
  // Only used while the nodes settle; empty at any other time.
  TInlineVector<TGateInput, 1> GateInputs;
  // Changes for gates of the nets settled on arrival, in the order the
  // nets settled: the settling phase takes Nodes and these last activated
  // first.  A settled net's change for a gate with other inputs counts in
  // the gate's LaneHits from the start (so the lane can run on Settled
  // itself).
  TInlineVector<TGateInput, 1> Settled;
  // Set by the circuit for one step (Step clears it) when it has no handler
  // assigned: then nothing can look at a net between its driver's change
  // and the settling phase, and nets may settle on arrival.
  bool Unwatched = false;
  // Changes in GateInputs that must come out in the plain order: for gates
  // whose evaluation runs a handler, or for a pin not linked back.
  uint32_t LanePlain = 0;
  TKernelTime Now = 0;
};

}  // namespace zelk
