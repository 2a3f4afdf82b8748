// Simulation control of the main window: the kind, compile, start and stop
// of the interactive animation, its 20 ms clock with the speed bar and the
// multiplier, the controls that follow the run state; and the two message
// lists below the schematic with the error check and the stop reports.
//
// Every path that ends a run goes through StopSimulation: it stops the
// clock, resets boards and state machines, clears the network and sets the
// compile-needed flag, so the next start never runs a stale network.

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/ToolIcons.h"
#include "circuit/timing/ui/TimingWindow.h"

namespace zelk::ui {

namespace {

int32_t ClampSpeed(int32_t speed) { return std::clamp(speed, 1, 50); }

int32_t ValidMultiplier(int32_t multiplier) {
  return multiplier == 1 || multiplier == 10 || multiplier == 100 ? multiplier : 1;
}

const char* const kErrorsFound = "Errors found! Please, check the circuit, it can't be simulated!";

}  // namespace

int32_t ClockSpeedFactor(int32_t speed, int32_t multiplier) {
  const int64_t s = ClampSpeed(speed);
  const int64_t m = ValidMultiplier(multiplier);
  return static_cast<int32_t>((49 * s * s + 2450) * m / 2499);
}

std::string ClockFrequencyText(int32_t speed, int32_t multiplier) {
  const double hz = ClockSpeedFactor(speed, multiplier) * 1000.0 / 2000.0;
  QString number = QString::number(hz, 'f', 2);
  while (number.endsWith(QLatin1Char('0'))) number.chop(1);
  if (number.endsWith(QLatin1Char('.'))) number.chop(1);
  return "Actual (highest) animation clock frequency: " + number.toStdString() + " Hz";
}

void ClampClockSettings(TProgramOptions& options) {
  options.ClockAnimationSpeed = ClampSpeed(options.ClockAnimationSpeed);
  options.ClockSpeedMultiplier = ValidMultiplier(options.ClockSpeedMultiplier);
}

// --- The speed bar and the message lists ----------------------------------------------------------

void TZELKMainForm::BuildSimulationControls() {
  // The speed bar in its panel, for the standard tool bar.
  panelClockSpeed_ = new QWidget(this);
  panelClockSpeed_->setObjectName(QStringLiteral("PanelClockSpeed"));
  auto* layout = new QHBoxLayout(panelClockSpeed_);
  layout->setContentsMargins(2, 0, 2, 0);
  clockAnimBar_ = new QSlider(Qt::Horizontal, panelClockSpeed_);
  clockAnimBar_->setObjectName(QStringLiteral("ClockAnimBar"));
  clockAnimBar_->setRange(1, 50);
  clockAnimBar_->setFixedWidth(110);
  // Esc and the page keys belong to the window, not to the bar.
  clockAnimBar_->installEventFilter(this);
  layout->addWidget(clockAnimBar_);
  connect(clockAnimBar_, &QSlider::valueChanged, this, [this] { OnClockSpeedChanged(); });
  connect(timerClock_, &QTimer::timeout, this, [this] { ClockTick(); });

  connect(checkMessages_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { CheckMessagesClick(checkMessages_->row(item)); });
  connect(animationMessages_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { AnimationMessagesClick(animationMessages_->row(item)); });
  // The popup of the check list.
  checkMessages_->setContextMenuPolicy(Qt::ActionsContextMenu);
  checkMessages_->addAction(Action("CircuitErrorCheckClose"));
}

// --- Kind, compile, start, stop ----------------------------------------------------------------

uint8_t TZELKMainForm::GetSimulationKind() const { return circuitDocument_->GetRunMode(); }

void TZELKMainForm::SetuUpSimulationKind(uint8_t kind) {
  try {
    if (Database().IsEmpty()) {
      ShowStatusMessage("Circuit database is void!");
      return;
    }
    ResetEditorState();
    if (kind != GetSimulationKind()) StopSimulation();
    if (kind == 1) {
      if (!TimingWindow() && Database().Modified() && !AskSaveModified()) {
        SetSimulationKind(GetSimulationKind());
        return;
      }
      if (!TimingWindow()) {
        HideCheckList();
        if (ExecuteErrorCheck(true) != 0) {
          Box(kErrorsFound, programTitle_, platform::MB_OK | platform::MB_ICONERROR);
          SetSimulationKind(GetSimulationKind());
          return;
        }
      }
      // The kind comes first: the window's first run reads it.
      SetSimulationKind(1);
      if (!OpenTimingWindow()) SetSimulationKind(0);
      return;
    }
    SetSimulationKind(CloseTimingWindow() ? 0 : 1);
  } catch (const std::exception& e) {
    ReportFailure("SetuUpSimulationKind", e);
  }
}

void TZELKMainForm::SetSimulationKind(uint8_t kind) {
  if (kind != GetSimulationKind()) {
    StopSimulation();
    circuitDocument_->SetRunMode(kind);
    UpdateSimulationControls(0);
    if (auto* editor = TZELKEditor::Of(*this)) editor->ClearSelectionFrame();
  }
  if (QAction* a = Action("SimAnimationMode")) a->setChecked(kind == 0);
  if (QAction* a = Action("SimTimingMode")) a->setChecked(kind == 1);
}

// The flag is kept apart from the hidden action that shows it: Qt never
// enables an action while it is hidden.
bool TZELKMainForm::CompileNeeded() const { return compileNeeded_; }

void TZELKMainForm::SetCompileNeeded(bool needed) {
  compileNeeded_ = needed;
  if (QAction* a = Action("CircuitCompile")) a->setEnabled(needed);
}

void TZELKMainForm::CompileCircuit() {
  try {
    ClearAnimationMessages();
    Simulator().CompileNetwork();
    SetCompileNeeded(false);
    ShowStatusMessage("Circuit successfully compiled");
  } catch (const std::exception& e) {
    ReportFailure("CompilaCircuito", e);
  }
}

void TZELKMainForm::StartSimulation() {
  if (Database().IsEmpty()) {
    ShowStatusMessage("Circuit database is void!");
    return;
  }
  // The timing kind runs from its window.
  if (GetSimulationKind() != 0) {
    if (TimingWindow()) TimingWindow()->Start_Simulation();
    return;
  }
  try {
    ResetEditorState();
    if (auto* editor = TZELKEditor::Of(*this)) editor->ClearSelectionFrame();
    if (Database().Modified() && !AskSaveModified()) return;
    HideCheckList();
    const int errors = ExecuteErrorCheck(true);
    // A failed check (-1) has been reported already; it is no licence to run.
    if (errors != 0) {
      if (errors > 0) Box(kErrorsFound, programTitle_, platform::MB_OK | platform::MB_ICONERROR);
      return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TCursorBack {
      ~TCursorBack() { QApplication::restoreOverrideCursor(); }
    } back;
    circuitDocument_->SetRunState(1);
    if (CompileNeeded()) {
      SetCompileNeeded(false);
      Simulator().CompileNetwork();
      RepaintCanvas();
      ClearAnimationMessages();
    }
    ShowStatusMessage("Simulation Running");
    const uint8_t code = Simulator().StartInteractive();
    if (code != 0) {
      ReportSimulationStop(code);
      StopSimulation();
      return;
    }
    StartClockTimer();
    if (auto* editor = TZELKEditor::Of(*this)) editor->InvalidateChangedDevices();
  } catch (const std::exception& e) {
    ReportFailure("AvviaSimulazione", e);
    StopClockTimer();
    circuitDocument_->SetRunState(0);
    running_ = false;
    SetCompileNeeded(true);
    ClearAnimationMessages();
    try {
      Simulator().EndSimulation();
    } catch (const std::exception&) {
    }
    UpdateSimulationControls(0);
    RepaintCanvas();
    ReportSimulationStop(6);
  }
}

void TZELKMainForm::StopSimulation() {
  try {
    StopClockTimer();
    circuitDocument_->SetRunState(0);
    running_ = false;
    SetCompileNeeded(true);
    ShowStatusMessage("Simulation Stopped");
    ClearAnimationMessages();
    Simulator().EndSimulation();
    UpdateSimulationControls(0);
    if (auto* editor = TZELKEditor::Of(*this)) editor->ClearSelectionAndRepaint();
    RepaintCanvas();
  } catch (const std::exception& e) {
    ReportFailure("StopSimulazione", e);
  }
}

void TZELKMainForm::OnSimulationStateChanged(uint8_t state) {
  UpdateSimulationControls(state);
  if (auto* editor = TZELKEditor::Of(*this)) editor->SetEditorMode(TEditorMode::Select);
  running_ = state != 0;
}

void TZELKMainForm::UpdateSimulationControls(uint8_t state) {
  if (!circuitDocument_) return;
  const bool timing = GetSimulationKind() == 1;
  const bool editable = circuitDocument_->GetRunState() == 0 && !timing;
  UpdateComponentActions(editable);
  for (const char* name : {"ToolPointer", "ToolRubberDelete", "ToolPropertiesSel", "CircuitErrorCheck"})
    if (QAction* a = Action(name)) a->setEnabled(editable);
  if (QAction* a = Action("ToolRotater")) a->setEnabled(editable && editor_->Mode() == TEditorMode::Insert);
  if (QAction* a = Action("ToolRotateToggle")) a->setEnabled(Action("ToolRotater")->isEnabled());
  if (editor_) {
    editor_->SelectionChanged(Database().SelectionCount());
    editor_->UpdateUndoAction();
  }
  if (QAction* a = Action("SimStartAnimation")) {
    a->setEnabled(!(state == 1 || timing));
    a->setChecked(state == 1);
  }
  if (QAction* a = Action("SimStopAnimation")) {
    a->setEnabled(!(state == 0 || timing));
    a->setChecked(state == 0);
  }
  if (QAction* a = Action("SimAnimationMode")) a->setEnabled(state == 0);
  const bool clocks = !timing && !(state == 1 && Database().CountClockSources() == 0);
  if (QAction* a = Action("SimClockMultiplier")) a->setEnabled(clocks);
  {
    const QSignalBlocker quiet(clockAnimBar_);
    clockAnimBar_->setRange(1, 50);
    clockAnimBar_->setValue(ClampSpeed(settings_.ClockAnimationSpeed));
  }
  clockAnimBar_->setEnabled(clocks);
  panelClockSpeed_->setToolTip(
      clocks ? QString::fromStdString(ClockFrequencyText(settings_.ClockAnimationSpeed, settings_.ClockSpeedMultiplier))
             : QString());
  if (QAction* a = Action("Sim_AnimateClocks")) {
    a->setEnabled(clocks);
    a->setChecked(settings_.ClockAnimated);
    a->setToolTip(clocks ? QStringLiteral("Enable/Disable Clock Animation") : QString());
    a->setStatusTip(clocks ? QStringLiteral("Enable/Disable clock animation") : QString());
  }
  if (QAction* a = Action("SimClockMultiplier"))
    a->setText(QStringLiteral("Clock Multiplier x%1").arg(ValidMultiplier(settings_.ClockSpeedMultiplier)));
  UpdateClockMultiplierPicture(*this);
}

// --- Clock -------------------------------------------------------------------------------------------

void TZELKMainForm::ToggleClockAnimation() {
  settings_.ClockAnimated = !settings_.ClockAnimated;
  if (QAction* a = Action("Sim_AnimateClocks")) a->setChecked(settings_.ClockAnimated);
}

void TZELKMainForm::CycleClockMultiplier() {
  switch (settings_.ClockSpeedMultiplier) {
    case 1: settings_.ClockSpeedMultiplier = 10; break;
    case 10: settings_.ClockSpeedMultiplier = 100; break;
    default: settings_.ClockSpeedMultiplier = 1; break;
  }
  if (QAction* a = Action("SimClockMultiplier"))
    a->setText(QStringLiteral("Clock Multiplier x%1").arg(settings_.ClockSpeedMultiplier));
  UpdateClockMultiplierPicture(*this);
  OnClockSpeedChanged();
}

void TZELKMainForm::OnClockSpeedChanged() {
  settings_.ClockAnimationSpeed = ClampSpeed(clockAnimBar_->value());
  const std::string text = ClockFrequencyText(settings_.ClockAnimationSpeed, settings_.ClockSpeedMultiplier);
  panelClockSpeed_->setToolTip(QString::fromStdString(text));
  ShowStatusMessage(text);
}

void TZELKMainForm::StartClockTimer() { timerClock_->start(20); }

void TZELKMainForm::StopClockTimer() { timerClock_->stop(); }

void TZELKMainForm::ClockTick() {
  if (!timerClock_->isActive() || GetSimulationKind() != 0 || circuitDocument_->GetRunState() != 1) return;
  try {
    const int32_t factor = ClockSpeedFactor(settings_.ClockAnimationSpeed, settings_.ClockSpeedMultiplier);
    uint8_t clockOn = settings_.ClockAnimated ? 1 : 0;
    uint8_t boardStopped = 0;
    const uint8_t code = Simulator().AdvanceClocks(clockOn, factor, boardStopped);
    if (boardStopped) {
      settings_.ClockAnimated = false;
      if (QAction* a = Action("Sim_AnimateClocks")) a->setChecked(false);
    }
    if (code != 0) {
      ReportSimulationStop(code);
      StopSimulation();
      return;
    }
    if (auto* editor = TZELKEditor::Of(*this)) editor->InvalidateChangedDevices();
  } catch (const std::exception& e) {
    ReportFailure("ClockTick", e);
    StopSimulation();
  }
}

// --- Messages ------------------------------------------------------------------------------------------

void TZELKMainForm::OnSimulatorMessage(const std::string& text, int64_t objectID, int32_t node, int32_t& count,
                                       bool& stop, int64_t time) {
  // The timing kind sends its messages to the timing window; the animation
  // lists them here.
  if (GetSimulationKind() == 0) AddAnimationMessage(text, node, objectID);
  else if (TimingWindow()) TimingWindow()->AddWarningMessage(node, text, objectID, time);
  ++count;
  stop = count >= settings_.MaxAnimationMessages;
}

void TZELKMainForm::AddAnimationMessage(const std::string& text, int32_t node, int64_t objectID) {
  addingMessage_ = true;
  if (!messageListShown_) ShowMessageList(true);
  ++messageCount_;
  messageTargets_.push_back({objectID, node});
  animationMessages_->addItem(QStringLiteral("(%1) -> %2").arg(messageCount_).arg(QString::fromStdString(text)));
  animationMessages_->setCurrentRow(animationMessages_->count() - 1);
  addingMessage_ = false;
  AnimationMessagesClick(animationMessages_->currentRow());
  ShowStatusMessage(std::to_string(animationMessages_->count()) + " warning(s) reported");
}

void TZELKMainForm::ClearAnimationMessages() {
  if (messageListShown_) ShowMessageList(false);
  messageTargets_.clear();
  animationMessages_->clear();
  messageCount_ = 0;
}

void TZELKMainForm::AnimationMessagesClick(int row) {
  if (!messageListShown_ || addingMessage_ || row < 0 || row >= static_cast<int>(messageTargets_.size())) return;
  const TMessageTarget& t = messageTargets_[static_cast<size_t>(row)];
  HighlightMessageObject(t.Node, t.ObjectID);
}

void TZELKMainForm::HighlightMessageObject(int32_t node, int64_t objectID) {
  auto* editor = TZELKEditor::Of(*this);
  if (editor) editor->ClearSelectionFrame();
  if (circuitDocument_->SelectObjectByID(node, objectID) && editor) {
    editor->FrameSelection();
    editor->ShowFrame(true);
    editor->InvalidateHighlight();
  }
}

void TZELKMainForm::OnCheckMessage(const std::string& text, int32_t number) {
  checkCount_ = number;
  if (number < 1) return;
  const QString line = QStringLiteral("(%1) :> %2").arg(number).arg(QString::fromStdString(text));
  // Findings come in order: during a check they are gathered and listed
  // at once at its end.
  if (collectingChecks_ && collectingChecks_->size() == number - 1) {
    collectingChecks_->push_back(line);
    return;
  }
  if (checkMessages_->count() == number - 1) {
    checkMessages_->addItem(line);
    return;
  }
  while (checkMessages_->count() < number) checkMessages_->addItem(QString());
  while (checkMessages_->count() > number) delete checkMessages_->takeItem(checkMessages_->count() - 1);
  checkMessages_->item(number - 1)->setText(line);
}

int TZELKMainForm::ExecuteErrorCheck(bool onlyIfErrors) {
  try {
    checkMessages_->clear();
    checkCount_ = 0;
    int32_t errors = 0, warnings = 0;
    QStringList lines;
    collectingChecks_ = &lines;
    struct TCollectBack {
      QStringList*& Target;
      ~TCollectBack() { Target = nullptr; }
    } back{collectingChecks_};
    Database().GlobalErrorCheck(errors, warnings, -1);
    collectingChecks_ = nullptr;
    checkMessages_->addItems(lines);
    if (checkCount_ > 0) checkMessages_->setCurrentRow(checkCount_ - 1);
    if (!onlyIfErrors || errors > 0) {
      if (checkCount_ <= 0) {
        ShowStatusMessage("Circuit is OK");
        ShowCheckList(false);
      } else {
        ShowCheckList(true);
        checkMessages_->setCurrentRow(0);
        CheckMessagesClick(0);
        checkMessages_->setFocus();
        ShowStatusMessage("There are " + std::to_string(errors) + " errors and " + std::to_string(warnings) +
                          " warning");
      }
    }
    return errors;
  } catch (const std::exception& e) {
    ReportFailure("ExecuteErrorCheck", e);
    return -1;
  }
}

void TZELKMainForm::DoCircuitErrorCheck() {
  try {
    // A check ends a run the proper way.
    if (circuitDocument_->GetRunState() != 0) StopSimulation();
    running_ = false;
    UpdateSimulationControls(0);
    ResetEditorState();
    if (checkListShown_) {
      HideCheckList();
    } else {
      ExecuteErrorCheck(false);
    }
    if (QAction* a = Action("CircuitErrorCheck")) a->setChecked(checkListShown_);
  } catch (const std::exception& e) {
    ReportFailure("DoCircuitErrorCheck", e);
  }
}

void TZELKMainForm::CheckMessagesClick(int row) {
  if (!checkListShown_ || row < 0) return;
  auto* editor = TZELKEditor::Of(*this);
  if (editor) editor->ClearSelectionFrame();
  int32_t errors = 0, warnings = 0;
  Database().GlobalErrorCheck(errors, warnings, row);
  if (Database().SelectionCount() > 0 && editor) {
    editor->FrameSelection();
    editor->ShowFrame(true);
    editor->InvalidateHighlight();
  }
  if (editor_) editor_->UpdateUndoAction();
}

void TZELKMainForm::ShowCheckList(bool visible) {
  checkListShown_ = visible;
  if (QAction* a = Action("CircuitErrorCheck")) a->setChecked(visible);
  checkMessages_->setVisible(visible);
  if (visible) {
    LayoutMessageGrids();
  } else {
    checkMessages_->clear();
  }
  panelMessages_->setVisible(checkListShown_ || messageListShown_);
}

void TZELKMainForm::ShowMessageList(bool visible) {
  messageListShown_ = visible;
  animationMessages_->setVisible(visible);
  if (visible) LayoutMessageGrids();
  panelMessages_->setVisible(checkListShown_ || messageListShown_);
}

void TZELKMainForm::LayoutMessageGrids() {
  for (QListWidget* grid : {checkMessages_, animationMessages_}) {
    const int row = std::abs(grid->fontMetrics().height()) * 15 / 10;
    grid->setFixedHeight(3 * row + 4);
  }
}

void TZELKMainForm::ReportSimulationStop(uint8_t code) {
  const unsigned warn = platform::MB_OK | platform::MB_ICONWARNING;
  switch (code) {
    case 1: Box("Simulation aborted by user!", programTitle_, warn); break;
    case 2: Box("The simulator entered an infinite loop! Simulation Aborted.", programTitle_, warn); break;
    case 3:
      Box("VEX8 board emulator error report: Simulation Aborted.\r\rMessage:\r" + Simulator().MessageText,
          programTitle_, warn);
      break;
    case 4: Box("Max number of messages reached! Simulation Aborted!", programTitle_, warn); break;
    case 6: Box("Internal Exception. Simulation Aborted!", programTitle_, platform::MB_OK | platform::MB_ICONERROR); break;
    default: break;
  }
}

}  // namespace zelk::ui
