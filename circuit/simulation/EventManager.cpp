#include "EventManager.h"

#include <ostream>

#include "BaseComp.h"

namespace zelk {

namespace {

TAeventManager* gCurrentManager = nullptr;

const TAeventType* AsEvent(const ObjectWithEquality* other) { return dynamic_cast<const TAeventType*>(other); }

const char* ValueWord(AlogicState v) {
  switch (v) {
    case lsLOW:
      return "Low";
    case lsHIGH:
      return "High";
    case lsHIZ:
      return "HiZ";
    default:
      return "Unknown";
  }
}

}  // namespace

bool TAeventType::IsEqual(const ObjectWithEquality* other) const {
  const TAeventType* e = AsEvent(other);
  return e != nullptr && e->Time == Time;
}

bool TAeventType::IsGreater(const ObjectWithEquality* other) const {
  const TAeventType* e = AsEvent(other);
  return e != nullptr && e->Time < Time;
}

bool TAeventType::IsLess(const ObjectWithEquality* other) const {
  const TAeventType* e = AsEvent(other);
  return e != nullptr && Time < e->Time;
}

int32_t TAeventType::Key() const {
  if ((static_cast<uint64_t>(Time) >> 32) != 0)
    throw ERangeError("Event time " + std::to_string(Time) + " out of the key range");
  return static_cast<int32_t>(static_cast<uint32_t>(Time));
}

void TAeventType::DumpTrace(bool, std::ostream& out) const {
  const int32_t id = Target ? Target->GetId() : 0;
  out << Time;
  switch (Kind) {
    case mkInputChanged:
      out << " - Input Changed of #" << id << " -> " << Pin << " to " << ValueWord(Value);
      break;
    case mkChangeOutput:
      out << " - Change Output of #" << id << " -> " << Pin << " to " << ValueWord(Value);
      break;
    case mkEvaluate:
      out << " - EVAL of #" << id << " -> " << Pin;
      break;
    default:
      out << "Messagio sconosciuto";
      break;
  }
  out << "\n";
}

TAeventManager::TAeventManager() { ResetTimes(); }

TAeventManager::~TAeventManager() {
  DropEvaluations();
  ForgetManager(this);
}

void TAeventManager::ResetTimes() { Now = 0; }

void TAeventManager::Clear() {
  Heap.clear();
  NowStack.clear();
  DropEvaluations();
  ResetTimes();
}

bool TAeventManager::PostEvent(std::unique_ptr<TAeventType> event) {
  if (event) Post(event->GetTime(), event->GetTarget(), event->GetKind(), event->GetPin(), event->GetValue());
  return true;
}

TAeventManager::TEventRec TAeventManager::HeapPop() {
  const TEventRec top = Heap.front();
  const TEventRec last = Heap.back();
  Heap.pop_back();
  const size_t n = Heap.size();
  if (n > 0) {
    size_t i = 0;
    for (;;) {
      size_t child = 2 * i + 1;
      if (child >= n) break;
      if (child + 1 < n && Later(Heap[child], Heap[child + 1])) ++child;
      if (!Later(last, Heap[child])) break;
      Heap[i] = Heap[child];
      i = child;
    }
    Heap[i] = last;
  }
  return top;
}

TAeventManager::TEventRec TAeventManager::PopRec() {
  if (NowStack.empty()) return HeapPop();
  if (Heap.empty() || Later(Heap.front(), NowStack.back())) {
    const TEventRec rec = NowStack.back();
    NowStack.pop_back();
    return rec;
  }
  return HeapPop();
}

std::unique_ptr<TAeventType> TAeventManager::PopEvent() {
  if (IsQueueEmpty()) return nullptr;
  const TEventRec rec = PopRec();
  return std::make_unique<TAeventType>(rec.Kind, rec.Value, rec.Pin, rec.Target, rec.Time);
}

inline void TAeventManager::Deliver(const TEventRec& rec) {
  TAcomponentBase* target = rec.Target;
  if (target == nullptr || rec.Pin == 0) return;
  if (target->HandleMessage(rec.Kind, rec.Pin, rec.Value) && !target->EvalQueued) {
    target->EvalQueued = true;
    (target->IsWiredNode() ? Nodes : Devices).push_back(target);
  }
}

void TAeventManager::DropEvaluations() {
  for (TAcomponentBase* c : Nodes) c->EvalQueued = false;
  for (TAcomponentBase* c : Devices) c->EvalQueued = false;
  Nodes.clear();
  Devices.clear();
}

bool TAeventManager::Step() {
  if (IsQueueEmpty()) return true;
  Now = NextEventTime();
  try {
    for (;;) {
      while (!IsQueueEmpty() && NextEventTime() == Now) Deliver(PopRec());
      while (!Nodes.empty()) {
        TAcomponentBase* node = Nodes.back();
        Nodes.pop_back();
        node->EvalQueued = false;
        node->HandleMessage(mkEvaluate, 0, lsUNKNOWN);
      }
      if (NextEventTime() == Now) continue;
      while (!Devices.empty()) {
        TAcomponentBase* device = Devices.back();
        Devices.pop_back();
        device->EvalQueued = false;
        device->HandleMessage(mkEvaluate, 0, lsUNKNOWN);
      }
      if (NextEventTime() == Now) continue;
      break;
    }
  } catch (...) {
    // A failing handler must not leave components marked as queued.
    DropEvaluations();
    throw;
  }
  return true;
}

void TAeventManager::SetCurrentManager(TAeventManager* manager) {
  if (manager != nullptr) gCurrentManager = manager;
}

TAeventManager* TAeventManager::CurrentManager() { return gCurrentManager; }

void TAeventManager::ForgetManager(const TAeventManager* manager) {
  if (gCurrentManager == manager) gCurrentManager = nullptr;
}

}  // namespace zelk
