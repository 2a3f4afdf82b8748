/*
 * Builds the parts of one open circuit, connects them and takes them apart again. The simulator
 * works on the database and the transition store, the diagram on the simulator and the same store,
 * so creation and release follow that dependency. Changes in the database and run-state changes in
 * the simulator pass through DoChange and DoRunStateChange to the owner's callbacks. The remaining
 * methods hand their work to the database or the simulator.
 */
#include "circuit/document/CircuitDocument.h"

#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk {

TCircuitDocument::TCircuitDocument(TCircuitHost& host) {
  database_ = std::make_unique<TCircuitDatabase>(host);
  database_->OnChange = [this](TDocumentBase& sender, bool modified) { DoChange(sender, modified); };
  engine_ = std::make_unique<TDrawingEngine>();
  transitions_ = std::make_unique<TTransitions>();
  simulator_ = std::make_unique<TSimulator>(*database_, *transitions_);
  diagram_ = std::make_unique<TTimingDiagram>(*simulator_, *transitions_);
  // The diagram reaches the simulator's operations through these.
  TSimulator* simulator = simulator_.get();
  // The set is fetched, four entries are replaced and the whole is stored back, so entries that
  // were already there survive. The lambdas hold a plain simulator pointer, which is why the
  // diagram must be freed before the simulator.
  TDiagramSimulatorCalls calls = diagram_->GetSimulatorCalls();
  calls.SetInitialValue = [simulator](TDigitComp& c, int32_t value) { simulator->SetInitialValue(c, value); };
  calls.SyncMicroComputerTime = [simulator](TDigitComp& c) { return simulator->SyncMicroComputerTime(c); };
  calls.GetVerticalList = [simulator](TVerticalList& list) { simulator->GetVerticalList(list); };
  calls.StoreVerticalList = [simulator](const TVerticalList& list) { simulator->StoreVerticalList(list); };
  diagram_->SetSimulatorCalls(std::move(calls));
  simulator_->SetOnRunState([this](TSimulator& sender, TRunState state) { DoRunStateChange(sender, state); });
}

TCircuitDocument::~TCircuitDocument() {
  // Each part leaves its field before it goes, so that events raised while
  // it is freed find no part that is already gone.
  auto release = [](auto& field) {
    auto part = std::move(field);
    part.reset();
  };
  // Both callbacks capture this and are cut first, so teardown raises no events to the owner.
  if (simulator_) simulator_->SetOnRunState(nullptr);
  if (database_) database_->OnChange = nullptr;
  release(diagram_);
  release(simulator_);
  release(transitions_);
  release(engine_);
  release(database_);
}

void TCircuitDocument::Clear() {
  // The network goes first because its kernel entries lead to components that the database then
  // drops.
  simulator_->ClearNetwork();
  database_->ClearNetlist(true);
  database_->Clear();
}

int32_t TCircuitDocument::GetZoom() const { return database_->Zoom; }

void TCircuitDocument::SetZoom(int32_t pitch) { database_->Zoom = pitch; }

TRunMode TCircuitDocument::GetRunMode() const { return simulator_->GetRunMode(); }

void TCircuitDocument::SetRunMode(TRunMode mode) { simulator_->SetRunMode(mode); }

TRunState TCircuitDocument::GetRunState() const { return simulator_->GetRunState(); }

void TCircuitDocument::SetRunState(TRunState state) { simulator_->SetRunState(state); }

bool TCircuitDocument::SelectObjectByID(int32_t node, int64_t id) {
  if (!database_->ObjectSelectByID(node, id)) {
    TDigitComp* object = simulator_->FindKernelEntry(node);
    if (object) database_->SelectObject(object);
  }
  // The answer comes from the selection itself, so a failed lookup still gives true if something
  // is selected.
  return database_->SelectionCount() > 0;
}

void TCircuitDocument::DoChange(TDocumentBase& sender, bool modified) {
  // Calling an empty std::function throws, so an owner may leave the callback unset.
  if (OnChange) OnChange(sender, modified);
}

void TCircuitDocument::DoRunStateChange(TSimulator& sender, TRunState state) {
  if (OnRunStateChange) OnRunStateChange(sender, state);
}

}  // namespace zelk
