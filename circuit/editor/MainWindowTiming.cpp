// The main window as the timing window's owner and host: what the window
// asks of the program goes through TTimingWindowHost, answered here.

#include <QDialog>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/PropertiesDialog.h"
#include "circuit/settings/Settings.h"
#include "circuit/timing/ui/TimingWindow.h"
#include "circuit/timing/ui/TimingWindowHost.h"

namespace zelk::ui {

namespace {

// Ties the timing window to the main window from both sides. OpenTimingWindow shows a standing
// window again or builds a new one, handing it a TMainTimingHost that it owns from then on. That
// host keeps a reference to the main window and answers each request by forwarding it; requests
// that change the run state pass the simulation's answer on to ShowRunView. For properties it
// makes a TTimingPropertiesDialog, a thin adapter around the editor's own TPropertiesDialog. When
// the window reports its closing, the host runs the callback given by OpenTimingWindow, which lets
// go of the pointer without deleting.
class TTimingPropertiesDialog final : public TTrackPropertiesDialog {
 public:
  explicit TTimingPropertiesDialog(QWidget* parent) : dialog_(parent) {}

  QDialog& Dialog() override { return dialog_; }
  void SetupClock(const std::string& label, int32_t periodIndex, bool readOnly, int32_t value) override {
    dialog_.SetupClock(label, periodIndex, readOnly, value);
  }
  void SetupSwitchInput(const std::string& label, int32_t value, bool readOnly) override {
    dialog_.SetupSwitchInput(label, value, readOnly);
  }
  void SetupPushButton(const std::string& label, int32_t value, bool readOnly) override {
    dialog_.SetupPushButton(label, value, readOnly);
  }
  void SetupDipSwitch(const std::string& label, int kind, bool readOnly, int32_t value) override {
    dialog_.SetupDipSwitch(label, kind, readOnly, value);
  }
  void SetupVEX8Board(const std::string& label, bool readOnly, uint64_t traced) override {
    dialog_.SetupVEX8Board(label, readOnly, traced);
  }
  void SetupFSM(const TFSMTraceSetup& setup) override { dialog_.SetupFSM(setup); }
  bool ClockChanged(int32_t& periodIndex, int32_t& value, int32_t oldPeriodIndex, int32_t oldValue) const override {
    return dialog_.ClockChanged(periodIndex, value, oldPeriodIndex, oldValue);
  }
  bool InitialValueChanged(int32_t& value, int32_t oldValue) const override {
    return dialog_.InitialValueChanged(value, oldValue);
  }
  bool PressedValueChanged(int32_t& value, int32_t oldValue) const override {
    return dialog_.PressedValueChanged(value, oldValue);
  }
  bool GetVEX8TracedSignals(uint64_t& traced, uint64_t oldTraced) const override {
    return dialog_.GetVEX8TracedSignals(traced, oldTraced);
  }
  bool GetFSMTracedSignals(uint64_t& traced, uint64_t oldTraced) const override {
    return dialog_.GetFSMTracedSignals(traced, oldTraced);
  }

 private:
  // Held by value, so the reference handed out by Dialog() is good only while this adapter lives.
  TPropertiesDialog dialog_;
};

class TMainTimingHost final : public TTimingWindowHost {
 public:
  // The main window is kept by reference and must outlive the host; the callback is moved in and
  // kept for TimingWindowClosed.
  TMainTimingHost(TMainWindow& main, std::function<void(TTimingWindow&)> closed)
      : main_(main), closed_(std::move(closed)) {}

  TCircuitDocument& CircuitDocument() override { return main_.CircuitDocument(); }
  TSimulator& Simulator() override { return main_.Simulator(); }
  QWidget& MainWindow() override { return main_; }
  platform::THostServices& Services() override { return main_.Host(); }
  // True means the caller must give up and not call EndBusy, as the netlist debug action does.
  bool BeginBusy() override { return main_.BeginBusy(); }
  void EndBusy() override { main_.EndBusy(); }
  void NotifyDialogPending() override { main_.NotifyDialogPending(); }
  bool CompileNeeded() const override { return main_.Simulation().CompileNeeded(); }
  void SetCompileNeeded(bool needed) override { main_.ShowRunView(main_.Simulation().SetCompileNeeded(needed)); }
  void RepaintCanvas() override { main_.RepaintCanvas(); }
  void ReportSimulationStop(TStopState code) override { main_.ShowRunView(main_.Simulation().ReportStop(code)); }
  void HighlightMessageObject(int32_t node, int64_t objectID) override { main_.HighlightMessageObject(node, objectID); }
  void MarkCircuitModified() override { main_.Database().SetModified(true); }
  void ShowBoardWindow(vex8::TBoardWindowKind kind, TDigitComp* component) override {
    main_.ShowVEX8BoardWindow(kind, component);
  }
  void StopSimulation() override { main_.ShowRunView(main_.Simulation().Stop()); }
  void SetSimulationKind(TRunMode kind) override { main_.ShowRunView(main_.Simulation().SetKind(kind)); }
  std::unique_ptr<TTrackPropertiesDialog> NewPropertiesDialog(QWidget* parent) override {
    return std::make_unique<TTimingPropertiesDialog>(parent);
  }
  void TimingWindowClosed(TTimingWindow& window) override { closed_(window); }

 private:
  TMainWindow& main_;
  std::function<void(TTimingWindow&)> closed_;
};

}  // namespace

// Returns true when a usable window stands on the screen, false when its creation failed now or
// earlier.
bool TMainWindow::OpenTimingWindow() {
  if (TTimingWindow* open = TimingWindow()) {
    if (open->CreationFailed()) return false;
    open->showNormal();
    open->raise();
    open->AdjustLayout();
    return true;
  }
  // A closed window is deleted by whoever closed it; the main window only
  // lets go of it.
  auto host = std::make_unique<TMainTimingHost>(*this, [this](TTimingWindow& window) {
    // release() and not reset(): the closer deletes the window, so deleting it here too would free
    // it twice. The pointer check keeps one window's closing from dropping another that has since
    // taken its place.
    if (timingWindow_.get() == &window) (void)timingWindow_.release();
  });
  auto* form = new TTimingWindow(std::move(host), settings_);
  // Stored before FormShow, so the main window already holds the window while it is being shown.
  timingWindow_.reset(form);
  try {
    form->FormShow();
  } catch (const std::exception& e) {
    // The box first, while the window still stands; then the window goes
    // before the network it showed.
    Host().ShowException(e.what());
    // FormClose has to come before the delete: the close callback is what empties timingWindow_,
    // and a pointer still held there would be deleted a second time.
    form->FormClose();
    delete form;
    return false;
  }
  form->AdjustLayout();
  return true;
}

}  // namespace zelk::ui
