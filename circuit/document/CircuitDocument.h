#pragma once
// The circuit simulator's document: the one object that owns the circuit
// database, the drawing engine, the transition store, the simulator and the
// timing-diagram model, wires them together and forwards two events to its
// owner.  Created once by the main window; a new or opened circuit reuses it
// (Clear, then build or read).
//
// It lives with the editor rather than with the database because it owns the
// drawing engine (Qt) and the simulator, which both link the database: kept
// in circuit_database it would make that model library depend on Qt and on
// its own users.

#include <cstdint>
#include <functional>
#include <memory>

#include "circuit/database/CircuitHost.h"
#include "circuit/simulation/RunStates.h"

namespace zelk {

class TDocumentBase;
class TCircuitDatabase;
class TDrawingEngine;
class TTransitions;
class TSimulator;
class TTimingDiagram;

class TCircuitDocument {
 public:
  using TOnChange = std::function<void(TDocumentBase& sender, bool modified)>;
  using TOnRunStateChange = std::function<void(TSimulator& sender, TRunState state)>;

  // The parts are created in this order: database, drawing engine,
  // transition store, simulator, timing-diagram model; freed in reverse.
  explicit TCircuitDocument(TCircuitHost& host);
  ~TCircuitDocument();
  TCircuitDocument(const TCircuitDocument&) = delete;
  TCircuitDocument& operator=(const TCircuitDocument&) = delete;

  // Clears the simulator's network, the nets and sets, then the database
  // (names empty, not modified).
  void Clear();
  int32_t GetZoom() const;
  // Stored as given; nothing is redrawn.
  void SetZoom(int32_t pitch);
  TRunMode GetRunMode() const;
  void SetRunMode(TRunMode mode);
  TRunState GetRunState() const;
  bool IsRunning() const { return GetRunState() == TRunState::Running; }
  void SetRunState(TRunState state);
  // Selects the object or pin with that identifier, else the object behind
  // kernel entry Node; true when the selection is not empty afterwards.
  bool SelectObjectByID(int32_t node, int64_t id);

  void DoChange(TDocumentBase& sender, bool modified);
  void DoRunStateChange(TSimulator& sender, TRunState state);

  TCircuitDatabase& Database() const { return *database_; }
  TDrawingEngine& Engine() const { return *engine_; }
  TTransitions& Transitions() const { return *transitions_; }
  TSimulator& Simulator() const { return *simulator_; }
  TTimingDiagram& Diagram() const { return *diagram_; }

  TOnChange OnChange;
  TOnRunStateChange OnRunStateChange;

 private:
  // Fields in the document's order; destruction order is explicit in ~TCircuitDocument.
  std::unique_ptr<TCircuitDatabase> database_;
  std::unique_ptr<TDrawingEngine> engine_;
  std::unique_ptr<TSimulator> simulator_;
  std::unique_ptr<TTimingDiagram> diagram_;
  std::unique_ptr<TTransitions> transitions_;
};

}  // namespace zelk
