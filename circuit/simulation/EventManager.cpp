#include "circuit/simulation/EventManager.h"

#include <ostream>

#include "circuit/simulation/BaseComp.h"
#include "circuit/simulation/KernelCircuit.h"
#include "circuit/simulation/Gates.h"

namespace zelk {

namespace {

TEventManager* gCurrentManager = nullptr;

const TEventKind* AsEvent(const TObjectWithEquality* other) { return dynamic_cast<const TEventKind*>(other); }

const char* ValueWord(TLogicState v) {
  switch (v) {
    case TLogicState::Low:
      return "Low";
    case TLogicState::High:
      return "High";
    case TLogicState::HighZ:
      return "HiZ";
    default:
      return "Unknown";
  }
}

}  // namespace

bool TEventKind::IsEqual(const TObjectWithEquality* other) const {
  const TEventKind* e = AsEvent(other);
  return e != nullptr && e->Time == Time;
}

bool TEventKind::IsGreater(const TObjectWithEquality* other) const {
  const TEventKind* e = AsEvent(other);
  return e != nullptr && e->Time < Time;
}

bool TEventKind::IsLess(const TObjectWithEquality* other) const {
  const TEventKind* e = AsEvent(other);
  return e != nullptr && Time < e->Time;
}

int32_t TEventKind::Key() const {
  if ((static_cast<uint64_t>(Time) >> 32) != 0)
    throw ERangeError("Event time " + std::to_string(Time) + " out of the key range");
  return static_cast<int32_t>(static_cast<uint32_t>(Time));
}

void TEventKind::DumpTrace(TTraceStyle, std::ostream& out) const {
  const int32_t id = Target ? Target->GetId() : 0;
  out << Time;
  switch (Kind) {
    case TMessageKind::InputChanged:
      out << " - Input Changed of #" << id << " -> " << Pin << " to " << ValueWord(Value);
      break;
    case TMessageKind::ChangeOutput:
      out << " - Change Output of #" << id << " -> " << Pin << " to " << ValueWord(Value);
      break;
    case TMessageKind::Evaluate:
      out << " - EVAL of #" << id << " -> " << Pin;
      break;
    default:
      out << "Messagio sconosciuto";
      break;
  }
  out << "\n";
}

TEventManager::TEventManager() { ResetTimes(); }

TEventManager::~TEventManager() {
  DropEvaluations();
  ForgetManager(this);
}

void TEventManager::ResetTimes() { Now = 0; }

void TEventManager::Clear() {
  NowStack.clear();
  ClearGateInputs();
  for (const TGateInput& g : Settled) g.Gate->LaneHits = 0;
  Settled.clear();
  for (uint32_t b : TimeHeap) {
    Buckets[b].Seq = 0;
    Buckets[b].Events.clear();
    FreeBuckets.push_back(b);
  }
  TimeHeap.clear();
  Cache.fill(TCacheSlot{});
  HeapTopTime = NoEventTime;
  DropEvaluations();
  ResetTimes();
}

size_t TEventManager::QueueSize() const {
  size_t n = NowStack.size();
  for (uint32_t b : TimeHeap) n += Buckets[b].Events.size();
  return n;
}

void TEventManager::PostLater(TKernelTime time, TKernelComponent* target, int32_t pin, TMessageKind kind,
                              TLogicState value) {
  const TEventRec rec{target, pin, kind, value};
  if (TimeHeap.empty() && !FreeBuckets.empty()) {
    // Nothing else pending (one edge running round a ring): no bucket of
    // this time can exist, and a free one is the whole heap.
    const uint32_t b = FreeBuckets.back();
    FreeBuckets.pop_back();
    TBucket& bucket = Buckets[b];
    const uint64_t seq = ++BucketSeq;
    bucket.Time = time;
    bucket.Seq = seq;
    bucket.Events.push_back(rec);
    TimeHeap.push_back(b);
    HeapTopTime = time;
    CacheSlot(time) = TCacheSlot{time, seq, b};
    LastPostTime = time;
    LastPostSeq = seq;
    LastPostBucket = b;
    return;
  }
  const uint32_t b = BucketFor(time);
  Buckets[b].Events.push_back(rec);
  LastPostTime = time;
  LastPostSeq = Buckets[b].Seq;
  LastPostBucket = b;
}

bool TEventManager::PostEvent(std::unique_ptr<TEventKind> event) {
  if (event) {
    NoteOutsideEvent(event->GetTarget(), event->GetKind(), event->GetPin());
    Post(event->GetTime(), event->GetTarget(), event->GetKind(), event->GetPin(), event->GetValue());
  }
  return true;
}

uint32_t TEventManager::NewBucket(TKernelTime time) {
  uint32_t b;
  if (FreeBuckets.empty()) {
    b = static_cast<uint32_t>(Buckets.size());
    Buckets.emplace_back();
  } else {
    b = FreeBuckets.back();
    FreeBuckets.pop_back();
  }
  Buckets[b].Time = time;
  Buckets[b].Seq = ++BucketSeq;
  // Sift the new bucket up.
  size_t i = TimeHeap.size();
  TimeHeap.push_back(b);
  while (i > 0) {
    const size_t parent = (i - 1) / 2;
    if (!Later(TimeHeap[parent], b)) break;
    TimeHeap[i] = TimeHeap[parent];
    i = parent;
  }
  TimeHeap[i] = b;
  HeapTopTime = Buckets[TimeHeap.front()].Time;
  return b;
}

// The top bucket ran empty: free it and restore the heap.
void TEventManager::PopTopBucket() {
  const uint32_t top = TimeHeap.front();
  Buckets[top].Seq = 0;
  FreeBuckets.push_back(top);
  const uint32_t last = TimeHeap.back();
  TimeHeap.pop_back();
  const size_t n = TimeHeap.size();
  if (n == 0) {
    HeapTopTime = NoEventTime;
    return;
  }
  size_t i = 0;
  for (;;) {
    size_t child = 2 * i + 1;
    if (child >= n) break;
    if (child + 1 < n && Later(TimeHeap[child], TimeHeap[child + 1])) ++child;
    if (!Later(last, TimeHeap[child])) break;
    TimeHeap[i] = TimeHeap[child];
    i = child;
  }
  TimeHeap[i] = last;
  HeapTopTime = Buckets[TimeHeap.front()].Time;
}

inline void TEventManager::PopFirst(TEventRec& rec, TKernelTime& time) {
  if (!NowStack.empty() && HeapTopTime >= StackTime) {
    rec = NowStack.back();
    NowStack.pop_back();
    time = StackTime;
    return;
  }
  TBucket& bucket = Buckets[TimeHeap.front()];
  rec = bucket.Events.back();
  bucket.Events.pop_back();
  time = bucket.Time;
  if (bucket.Events.empty()) PopTopBucket();
}

inline bool TEventManager::PopDue(TEventRec& rec) {
  if (!NowStack.empty() && HeapTopTime >= StackTime) {
    if (StackTime != Now) return false;
    rec = NowStack.back();
    NowStack.pop_back();
    return true;
  }
  if (HeapTopTime != Now || TimeHeap.empty()) return false;
  const uint32_t top = TimeHeap.front();
  TBucket& bucket = Buckets[top];
  rec = bucket.Events.back();
  bucket.Events.pop_back();
  if (bucket.Events.empty()) {
    if (TimeHeap.size() == 1) {
      // The last pending time: nothing to restore.
      bucket.Seq = 0;
      FreeBuckets.push_back(top);
      TimeHeap.clear();
      HeapTopTime = NoEventTime;
    } else {
      PopTopBucket();
    }
  }
  return true;
}

std::unique_ptr<TEventKind> TEventManager::PopEvent() {
  if (IsQueueEmpty()) return nullptr;
  TEventRec rec;
  TKernelTime time;
  PopFirst(rec, time);
  return std::make_unique<TEventKind>(rec.Kind, rec.Value, rec.Pin, rec.Target, time);
}

inline void TEventManager::NodeInputChanged(TKernelNode* node, int32_t pin, TLogicState value) {
  node->StoreInputAt(pin, value, Now);
  if (!node->EvalQueued) {
    node->EvalQueued = true;
    Nodes.push_back(node);
  }
}

void TEventManager::NoteOutsideEvent(TKernelComponent* target, TMessageKind kind, int32_t pin) {
  if (target == nullptr) return;
  if (target->FastKind == TFastKind::Node) {
    static_cast<TKernelNode*>(target)->NoteOtherSender();
    return;
  }
  // A change put on a pin goes on to the net linked there, unless it is a
  // gate's output, which changes once per step whoever asks.
  if (kind != TMessageKind::ChangeOutput || pin < 1 || pin > target->PinCount ||
      (target->FastKind == TFastKind::Gate && pin == 1))
    return;
  TKernelComponent* to = target->Pins[static_cast<size_t>(pin)].LinkedComponent;
  if (to != nullptr && to->FastKind == TFastKind::Node) static_cast<TKernelNode*>(to)->NoteOtherSender();
}

// A change arriving on the driver pin of a node of two pins whose other pin
// feeds a gate, each pin linked back, to which nothing else can send (see
// TKernelNode::OnlyLinksSend): no other change reaches the node at this time
// (its driver's pin changes once per step), nothing looks at it before the
// settling phase (no handlers), and it settles here exactly as it would
// there.  Its change for the reading gate waits in Settled with its place
// among the queued nodes.  Whether a node qualifies is learnt once; relinks,
// direction changes and attaching forget it.
[[gnu::noinline]] uint8_t TEventManager::LearnArrival(TKernelNode* node) {
  uint8_t verdict = TKernelNode::kArrivalNever;
  TPinType* pins = node->Pins.data();
  if (node->PinCount == 2 && node->LinkedOnly && node->Manager == this && node->Owner != nullptr &&
      &node->Owner->Manager() == this && node->Events == node->Owner) {
    for (int32_t pin = 1; pin <= 2; ++pin) {
      const TPinType& in = pins[pin];
      const TPinType& out = pins[3 - pin];
      const TKernelComponent* from = in.LinkedComponent;
      const TKernelComponent* to = out.LinkedComponent;
      if (in.Direction != TKernelPinDirection::Input || out.Direction != TKernelPinDirection::Output ||
          from == nullptr || to == nullptr || from->FastKind != TFastKind::Gate || to->FastKind != TFastKind::Gate ||
          from->Manager != this || to->Manager != this || to->Events != node->Events || in.LinkedPin != 1 ||
          out.LinkedPin < 2 || out.LinkedPin > to->PinCount)
        continue;
      const TPinType& forth = from->Pins[1];
      const TPinType& back = to->Pins[static_cast<size_t>(out.LinkedPin)];
      if (forth.LinkedComponent != node || forth.LinkedPin != in.Number || back.LinkedComponent != node ||
          back.LinkedPin != out.Number)
        continue;
      verdict = static_cast<uint8_t>(pin);
      if (!TLogicGate::OnlyInput(out.LinkedPin, to->PinCount)) verdict |= TKernelNode::kArrivalCounted;
      break;
    }
  }
  node->Arrival = verdict;
  return verdict;
}

[[gnu::always_inline]] inline bool TEventManager::SettleOnArrival(TKernelNode* node, int32_t pin, TLogicState value) {
  uint8_t arrival = node->Arrival;
  if (arrival == 0) arrival = LearnArrival(node);
  if ((arrival & 3) != pin || node->EvalQueued || node->PendingChanges != 0) return false;
  TPinType* pins = node->Pins.data();
  TPinType& in = pins[pin];
  if (in.Value != value) {
    in.Value = value;
    in.LastChange = Now;
  }
  const uint8_t s =
      TKernelNode::kResolveTable[2][LogicStateCode(value > TLogicState::Error ? TLogicState::Unknown : value)];
  if (s == node->State) return true;
  node->State = s;
  TPinType& out = pins[3 - pin];
  if (out.LastChange != Now) {
    out.Value = static_cast<TLogicState>(s);
    out.LastChange = Now;
    auto* gate = static_cast<TLogicGate*>(out.LinkedComponent);
    if (Settled.empty() && Nodes.empty() && NowStack.empty() && HeapTopTime > Now) {
      // The last change due now, nothing queued to settle: the lane would
      // hold this change alone and run next, so it runs here.
      gate->StoreLinkedInput(out.LinkedPin, static_cast<TLogicState>(s), Now);
      if (!gate->EvalQueued) EvaluateArrived(gate);
      return true;
    }
    const bool counted = (arrival & TKernelNode::kArrivalCounted) != 0;
    if (counted) ++gate->LaneHits;
    Settled.push_back(
        TGateInput{gate, out.LinkedPin, static_cast<TLogicState>(s), counted, static_cast<uint16_t>(Nodes.size())});
  }
  return true;
}

// Out of line: inline, the gate's evaluation would cost every delivery in
// Step more registers than the call costs here.
[[gnu::noinline]] void TEventManager::EvaluateArrived(TLogicGate* gate) { gate->EvaluateAt(this, Now); }

// A gate's scheduled output change fell due.  The change it sends to the
// node of its net would go on top of the stack and come out next; unless a
// switching handler can run in between, it is delivered at once.
[[gnu::always_inline]] inline void TEventManager::DeliverGateOutput(TLogicGate* gate, int32_t pin, TLogicState value) {
  if (!gate->TakeOutputChange(pin, Now)) {
    gate->CountPending(TPendingCount::Down);
    return;
  }
  TPinType& p = gate->PinAt(pin);
  if (p.LastChange != Now) {
    p.Value = value;
    p.LastChange = Now;
    TKernelComponent* to = p.LinkedComponent;
    if (to != nullptr && to->FastKind == TFastKind::Node && p.LinkedPin != 0 && to->Manager == this &&
        (NowStack.empty() || StackTime == Now) && HeapTopTime >= Now) {
      if (gate->PendingChanges == 1) {
        gate->PendingChanges = 0;
        if (gate->Events != nullptr && gate->Events->OnEndSwitching) {
          // The handler's posts for now must come out before the change.
          Post(Now, to, TMessageKind::InputChanged, p.LinkedPin, value);
          gate->Events->OnEndSwitching(*gate->Owner, gate->Id);
          return;
        }
      } else if (gate->PendingChanges > 0) {
        --gate->PendingChanges;
      }
      auto* node = static_cast<TKernelNode*>(to);
      if (Unwatched && SettleOnArrival(node, p.LinkedPin, value)) return;
      NodeInputChanged(node, p.LinkedPin, value);
      return;
    }
    Post(Now, to, TMessageKind::InputChanged, p.LinkedPin, value);
  }
  gate->CountPending(TPendingCount::Down);
}

// Gates and nodes, the bulk of every network, are served here without a
// virtual call and with the manager's own time when they are timed by it.
[[gnu::always_inline]] inline void TEventManager::Deliver(const TEventRec& rec) {
  TKernelComponent* target = rec.Target;
  if (target == nullptr || rec.Pin == 0) return;
  if (target->Manager == this) {
    if (target->FastKind == TFastKind::Gate) {
      auto* gate = static_cast<TLogicGate*>(target);
      if (rec.Kind == TMessageKind::InputChanged) {
        gate->StoreInputAt(rec.Pin, rec.Value, Now);
        if (!gate->EvalQueued) {
          gate->EvalQueued = true;
          Devices.push_back(gate);
        }
        return;
      }
      if (rec.Kind == TMessageKind::ChangeOutput) {
        DeliverGateOutput(gate, rec.Pin, rec.Value);
        return;
      }
    } else if (target->FastKind == TFastKind::Node) {
      auto* node = static_cast<TKernelNode*>(target);
      if (rec.Kind == TMessageKind::InputChanged) {
        NodeInputChanged(node, rec.Pin, rec.Value);
        return;
      }
      if (rec.Kind == TMessageKind::ChangeOutput) {
        node->SetOutputAt(this, Now, rec.Pin, rec.Value, TOutputCount::Down);
        return;
      }
    }
  }
  if (target->HandleMessage(rec.Kind, rec.Pin, rec.Value) && !target->EvalQueued) {
    target->EvalQueued = true;
    (target->IsWiredNode() ? Nodes : Devices).push_back(target);
  }
}

inline void TEventManager::Evaluate(TKernelComponent* target) {
  if (target->Manager == this) {
    if (target->FastKind == TFastKind::Gate) {
      static_cast<TLogicGate*>(target)->EvaluateAt(this, Now);
      return;
    }
    if (target->FastKind == TFastKind::Node) {
      static_cast<TKernelNode*>(target)->EvaluateAt(this, Now);
      return;
    }
  }
  target->HandleMessage(TMessageKind::Evaluate, 0, TLogicState::Unknown);
}

// A function of its own rather than inline in Step: the loops of both
// phases in one function run short of registers, which costs more than the
// call.
[[gnu::noinline]] bool TEventManager::EvaluateAll(std::vector<TKernelComponent*>& list) {
  if (list.empty()) return false;
  do {
    TKernelComponent* c = list.back();
    list.pop_back();
    c->EvalQueued = false;
    Evaluate(c);
  } while (!list.empty());
  return NextEventTime() == Now;
}

inline void TEventManager::PostSettled(const TGateInput& net) {
  if (NowStack.empty()) {
    GateInputs.push_back(net);
  } else {
    if (net.Counted) --net.Gate->LaneHits;
    Post(Now, net.Gate, TMessageKind::InputChanged, net.Pin, net.Value);
  }
}

void TEventManager::SpillSettled() {
  for (const TGateInput& g : Settled) g.Gate->LaneHits = 0;
  for (size_t i = Settled.size(); i-- > 0;) {
    const TGateInput& net = Settled[i];
    Post(Now, net.Gate, TMessageKind::InputChanged, net.Pin, net.Value);
  }
  Settled.clear();
}

// Takes the last queued node off Nodes and settles it.
[[gnu::always_inline]] inline void TEventManager::SettleNode(TKernelComponent* c) {
  Nodes.pop_back();
  c->EvalQueued = false;
  if (c->Manager == this && c->FastKind == TFastKind::Node)
    static_cast<TKernelNode*>(c)->SettleIn(this);
  else
    c->HandleMessage(TMessageKind::Evaluate, 0, TLogicState::Unknown);
}

[[gnu::noinline]] bool TEventManager::SettleAll() {
  if (Nodes.empty()) {
    if (NowStack.empty() && GateInputs.empty()) {
      // Only nets settled on arrival, nothing else queued for now: their
      // changes, the last settled first, are the lane.
      TGateInput* first = Settled.data();
      TGateInput* end = first + Settled.size();
      try {
        RunLane<-1>(first, end);
      } catch (...) {
        Settled.clear();
        throw;
      }
      Settled.clear();
      return NextEventTime() == Now;
    }
    for (size_t i = Settled.size(); i-- > 0;) PostSettled(Settled[i]);
    Settled.clear();
  }
  try {
    if (Settled.empty()) {
      while (!Nodes.empty()) SettleNode(Nodes.back());
    } else {
      while (!Nodes.empty()) {
        // The nets settled on arrival after the last queued node come first.
        if (Settled.empty() || Settled.back().Before < Nodes.size()) {
          SettleNode(Nodes.back());
        } else {
          PostSettled(Settled.back());
          Settled.pop_back();
        }
      }
      while (!Settled.empty()) {
        PostSettled(Settled.back());
        Settled.pop_back();
      }
    }
  } catch (...) {
    // What the nodes sent before the failure stays queued.
    SpillGateInputs();
    throw;
  }
  if (!GateInputs.empty()) {
    // Delivered now, they come out exactly as from the stack: nothing newer
    // is queued for now and nothing older is due before them.
    if (NowStack.empty())
      DeliverGateInputs();
    else
      SpillGateInputs();
  }
  return NextEventTime() == Now;
}

// From the stack the changes would be delivered newest first, each gate
// queued at its first delivery, and the gates evaluated last queued first,
// before every device queued earlier: in the order of each gate's last
// change here.  So each gate is evaluated right after its last change; a
// gate already queued keeps its place.  On a failure the changes not
// reached still arrive and the gates' counts are cleared.
template <int Dir>
[[gnu::always_inline]] inline void TEventManager::RunLane(TGateInput* first, TGateInput* end) {
  const size_t n = static_cast<size_t>(end - first);
  size_t i = 0;
  auto at = [first, end](size_t k) { return Dir > 0 ? first + k : end - 1 - k; };
  try {
    for (; i < n; ++i) {
      const TGateInput* g = at(i);
      TLogicGate* gate = g->Gate;
      gate->StoreLinkedInput(g->Pin, g->Value, Now);
      if (g->Counted && --gate->LaneHits != 0) continue;
      if (!gate->EvalQueued) gate->EvaluateAt(this, Now);
    }
  } catch (...) {
    for (TGateInput* k = first; k != end; ++k) k->Gate->LaneHits = 0;
    while (++i < n) at(i)->Gate->StoreLinkedInput(at(i)->Pin, at(i)->Value, Now);
    throw;
  }
}

void TEventManager::DeliverGateInputs() {
  TGateInput* first = GateInputs.data();
  TGateInput* end = first + GateInputs.size();
  if (LanePlain == 0) {
    try {
      RunLane<1>(first, end);
    } catch (...) {
      ClearGateInputs();
      throw;
    }
    GateInputs.clear();
    return;
  }
  for (const TGateInput* g = end; g-- != first;) {
    TLogicGate* gate = g->Gate;
    gate->StoreLinkedInput(g->Pin, g->Value, Now);
    if (!gate->EvalQueued) {
      gate->EvalQueued = true;
      Devices.push_back(gate);
    }
  }
  ClearGateInputs();
}

void TEventManager::ClearGateInputs() {
  for (const TGateInput& g : GateInputs) g.Gate->LaneHits = 0;
  GateInputs.clear();
  LanePlain = 0;
}

void TEventManager::SpillGateInputs() {
  if (GateInputs.empty()) return;
  std::vector<TEventRec> older;
  older.reserve(GateInputs.size());
  for (const TGateInput& g : GateInputs) older.push_back(TEventRec{g.Gate, g.Pin, TMessageKind::InputChanged, g.Value});
  if (NowStack.empty()) StackTime = Now;
  NowStack.insert(NowStack.begin(), older.begin(), older.end());
  ClearGateInputs();
}

void TEventManager::DropEvaluations() {
  for (auto* list : {&Nodes, &Devices}) {
    for (TKernelComponent* c : *list) c->EvalQueued = false;
    list->clear();
  }
}

bool TEventManager::Step() {
  if (IsQueueEmpty()) return true;
  Now = NextEventTime();
  try {
    TEventRec rec;
    for (;;) {
      while (PopDue(rec)) Deliver(rec);
      // Nothing is due now any more, so only an evaluation can post for now.
      if ((!Nodes.empty() || !Settled.empty()) && SettleAll()) continue;
      if (EvaluateAll(Devices)) continue;
      break;
    }
  } catch (...) {
    // A failing handler must not leave components marked as queued; what
    // the nets settled on arrival sent stays queued.
    SpillSettled();
    DropEvaluations();
    Unwatched = false;
    throw;
  }
  Unwatched = false;
  return true;
}

void TEventManager::SetCurrentManager(TEventManager* manager) {
  if (manager != nullptr) gCurrentManager = manager;
}

TEventManager* TEventManager::CurrentManager() { return gCurrentManager; }

void TEventManager::ForgetManager(const TEventManager* manager) {
  if (gCurrentManager == manager) gCurrentManager = nullptr;
}

}  // namespace zelk
