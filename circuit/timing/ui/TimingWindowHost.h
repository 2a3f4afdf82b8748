#pragma once
// What the timing window needs of the program that owns it: the document and
// its simulator, the busy bracket, message boxes, the schematic's repaint and
// messages, the board windows and the component properties dialog.  ZELK's
// main window implements it; the window never names the main window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circuit/simulation/RunStates.h"
#include "circuit/timing/ui/FSMTraceSetup.h"
#include "micro/BoardWindowKinds.h"

class QDialog;
class QWidget;

namespace platform {
class THostServices;
}

namespace zelk {
class TCircuitDocument;
class TSimulator;
struct TDigitComp;
}  // namespace zelk

namespace zelk::ui {

class TTimingWindow;

// The component properties dialog, as the window fills it for one track and
// reads back what the user changed.
class TTrackPropertiesDialog {
 public:
  virtual ~TTrackPropertiesDialog() = default;
  // The dialog itself (placed and run by the window).
  virtual QDialog& Dialog() = 0;
  virtual void SetupClock(const std::string& label, int32_t periodIndex, bool readOnly, int32_t value) = 0;
  virtual void SetupSwitchInput(const std::string& label, int32_t value, bool readOnly) = 0;
  virtual void SetupPushButton(const std::string& label, int32_t value, bool readOnly) = 0;
  virtual void SetupDipSwitch(const std::string& label, int kind, bool readOnly, int32_t value) = 0;
  virtual void SetupVEX8Board(const std::string& label, bool readOnly, uint64_t traced) = 0;
  virtual void SetupFSM(const TFSMTraceSetup& setup) = 0;
  virtual bool ClockChanged(int32_t& periodIndex, int32_t& value, int32_t oldPeriodIndex, int32_t oldValue) const = 0;
  virtual bool InitialValueChanged(int32_t& value, int32_t oldValue) const = 0;
  virtual bool PressedValueChanged(int32_t& value, int32_t oldValue) const = 0;
  virtual bool GetVEX8TracedSignals(uint64_t& traced, uint64_t oldTraced) const = 0;
  virtual bool GetFSMTracedSignals(uint64_t& traced, uint64_t oldTraced) const = 0;
};

class TTimingWindowHost {
 public:
  virtual ~TTimingWindowHost() = default;
  virtual TCircuitDocument& CircuitDocument() = 0;
  virtual TSimulator& Simulator() = 0;
  // The program's main window: the timing window's parent and neighbour.
  virtual QWidget& MainWindow() = 0;
  // Message boxes and the exception dialog.
  virtual platform::THostServices& Services() = 0;
  // The program's busy bracket: true from BeginBusy when a command is
  // already running (then nothing is to be done and no EndBusy follows).
  virtual bool BeginBusy() = 0;
  virtual void EndBusy() = 0;
  // A modal question is coming (the main window ends what it was doing).
  virtual void NotifyDialogPending() = 0;
  virtual bool CompileNeeded() const = 0;
  virtual void SetCompileNeeded(bool needed) = 0;
  virtual void RepaintCanvas() = 0;
  virtual void ReportSimulationStop(TStopState code) = 0;
  virtual void HighlightMessageObject(int32_t node, int64_t objectID) = 0;
  // The circuit changed (its stored sequences or track order).
  virtual void MarkCircuitModified() = 0;
  // One of a board's debugger windows.
  virtual void ShowBoardWindow(vex8::TBoardWindowKind kind, TDigitComp* component) = 0;
  virtual void StopSimulation() = 0;
  virtual void SetSimulationKind(TRunMode kind) = 0;
  virtual std::unique_ptr<TTrackPropertiesDialog> NewPropertiesDialog(QWidget* parent) = 0;
  // The window closed for good: its owner lets go of it without deleting it
  // (whoever closed it deletes it).
  virtual void TimingWindowClosed(TTimingWindow& window) = 0;
};

}  // namespace zelk::ui
