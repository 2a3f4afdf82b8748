#pragma once
// The diagram model of the view benchmarks over a simulator whose observed
// list is filled by hand, on a host without user interface.

#include <memory>
#include <string>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk::bench {

class TNullHost : public TCircuitHost {
 public:
  void Beep() override {}
  void ShowException(const std::string&) override {}
  void ProcessMessages() override {}
  uint32_t TickCount() override { return 0; }
};

// Width is the drawing width the model is told.
template <int32_t Width>
struct TDiagramBenchBase {
  struct TView : TDiagramView {
    int32_t DiagramWidth() const override { return Width; }
  };
  TNullHost host;
  TCircuitDatabase db{host};
  TTransitions store;
  TSimulator sim{db, store};
  TView view;
  std::unique_ptr<TTimingDiagram> model;
  std::vector<std::unique_ptr<TDigitComp>> components;

  TDiagramBenchBase() {
    model = std::make_unique<TTimingDiagram>(sim, store);
    model->AttachView(&view);
  }
  ~TDiagramBenchBase() {
    model.reset();
    sim.ObservedList.clear();
  }
  void Add(uint8_t kind, int i, int32_t initial = 0, int32_t rate = 0) {
    auto c = db.NewObject(kind, {0, 0});  // observed only, never listed
    c->Name = "N" + std::to_string(i);
    c->InitialValue = initial;
    c->ClockRateIndex = rate;
    auto entry = std::make_unique<TObservedSignal>();
    entry->Component = c.get();
    entry->InitialValue = initial;
    entry->ClockRateIndex = rate;
    entry->IsInput = kind >= 100 && kind <= 108;
    components.push_back(std::move(c));
    sim.ObservedList.push_back(std::move(entry));
  }
};

}  // namespace zelk::bench
