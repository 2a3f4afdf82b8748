/*
 * Sets up the fixture on which timing diagram tests run without a real window. A test calls Add
 * for each component it wants observed, then Build, which turns the observed list into tracks and
 * panes. From then on the model reports to the fake view, and the test reads the recorded fields.
 * The probe reaches past the model's methods to set its state directly.
 */
#pragma once
// A diagram model over a simulator whose observed list the tests fill by
// hand, and a window stand-in that records what the model asks of it.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/circuit/timing/TimingTestSupport.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk {

// The few model states a test sets directly: a stored track order, a value
// row scrolled out of sight, a magnifier factor from a damaged history.
struct TTimingDiagramProbe {
  static TVerticalList& TrackOrder(TTimingDiagram& d) { return d.TrackOrder; }
  static TValueMarks& Marks(TTimingDiagram& d) { return d.Marks; }
  static void SetMagnifyFactor(TTimingDiagram& d, int64_t factor) { d.View.MagnifyFactor = factor; }
};

}  // namespace zelk

namespace diagramtest {

using namespace zelk;

class TNullHost : public TCircuitHost {
 public:
  void Beep() override {}
  void ShowException(const std::string& message) override { exceptions.push_back(message); }
  void ProcessMessages() override {}
  uint32_t TickCount() override { return 0; }
  std::vector<std::string> exceptions;
};

struct TFakeView : TDiagramView {
  int32_t DiagramWidth() const override { return width; }
  void ShowInformation(const std::string& text) override { infos.push_back(text); }
  void ShowException(const std::string& text) override { exceptions.push_back(text); }
  void ScrollBarMoved(int32_t p) override { position = p; }
  // Each call replaces the action's entry, so a test sees the latest state only, whereas infos and
  // exceptions keep their whole sequence.
  void SetViewAction(TViewAction action, bool visible, bool enabled, const std::string& hint) override {
    actions[action] = {visible, enabled, hint};
  }
  struct TAction {
    bool visible = false, enabled = false;
    std::string hint;
  };
  struct TActions {
    std::array<TAction, kViewActionCount> all{};
    // Unchecked index: the action's value must be below kViewActionCount.
    TAction& operator[](TViewAction a) { return all[static_cast<size_t>(a)]; }
    const TAction& operator[](TViewAction a) const { return all[static_cast<size_t>(a)]; }
    auto begin() const { return all.begin(); }
    auto end() const { return all.end(); }
  };
  TActions actions;
  void ValuePanelChanged(const std::string& c, int32_t row) override {
    caption = c;
    gridRow = row;
  }
  int32_t width = 1000;
  int32_t position = 0;
  int32_t gridRow = -1;
  std::string caption;
  std::vector<std::string> infos, exceptions;
};

struct TDiagram {
  TNullHost host;
  TCircuitDatabase db{host};
  TTransitions store;
  TSimulator sim{db, store};
  TFakeView view;
  std::unique_ptr<TTimingDiagram> model;
  std::vector<std::unique_ptr<TDigitComp>> components;

  TDiagram() {
    TTimingDiagram::SetDecimalSeparator(".");
    model = std::make_unique<TTimingDiagram>(sim, store);
    model->AttachView(&view);
    // Fetched, changed and handed back, so the other callbacks stay as the model had them.
    TDiagramSimulatorCalls calls = model->GetSimulatorCalls();
    calls.SetInitialValue = [this](TDigitComp& c, int32_t v) { sim.SetInitialValue(c, v); };
    model->SetSimulatorCalls(std::move(calls));
  }
  // Members die in reverse order, so components would go first while the model and the observed
  // entries still referred to them. Dropping the model and then the entries here prevents that.
  ~TDiagram() {
    model.reset();
    sim.ObservedList.clear();
  }

  // Returns the position in the observed list, which also indexes components. With two signals
  // present, ObservedIndex is taken as 2 before the push, and 3 - 1 = 2 is returned after it.
  int Add(uint8_t kind, const std::string& name, int32_t initialValue = 0, int32_t rate = 0) {
    auto c = db.NewObject(kind, {0, 0});  // observed only, never listed
    c->Name = name;
    c->InitialValue = initialValue;
    c->ClockRateIndex = rate;
    auto entry = std::make_unique<TObservedSignal>();
    // A raw pointer; the components vector keeps ownership.
    entry->Component = c.get();
    entry->InitialValue = initialValue;
    entry->ClockRateIndex = rate;
    // Both ends count: kinds 100 and 108 are inputs, 109 is not.
    entry->IsInput = kind >= 100 && kind <= 108;
    c->ObservedIndex = static_cast<int32_t>(sim.ObservedList.size());
    components.push_back(std::move(c));
    sim.ObservedList.push_back(std::move(entry));
    return static_cast<int>(sim.ObservedList.size()) - 1;
  }

  // Builds the track list and initialises every track as before a run.
  void Build() {
    store.SetPageShift(2);
    model->BuildTrackList();
    // Runs after BuildTrackList, so the group count matches the new list.
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
    model->ComputePanes();
  }
};

using testing_timing::Edges;

}  // namespace diagramtest
