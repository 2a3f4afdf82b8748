// The main window's side of the run: it shows what the simulation control
// (SimulationControl.h) decides on its actions, the speed bar and the two
// message lists below the schematic, and runs the error check.

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <stdexcept>
#include <variant>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ErrorCheck.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/ToolIcons.h"
#include "circuit/timing/ui/TimingWindow.h"

namespace zelk::ui {

class TMainWindow::TSimulationHost final : public TSimulationControl::THost {
 public:
  explicit TSimulationHost(TMainWindow& form) : form_(form) {}

  void ShowBeforeAsking(const TRunView& view) override { form_.ShowRunView(view); }
  bool AskSaveModified() override { return form_.ShowDocumentOutcome(form_.documents_->AskSaveModified()); }
  int CheckBeforeRun() override {
    form_.HideCheckList();
    return form_.ExecuteErrorCheck(TCheckReport::OnlyErrors);
  }
  bool HasTimingWindow() override { return form_.TimingWindow() != nullptr; }
  bool OpenTimingWindow() override { return form_.OpenTimingWindow(); }
  bool CloseTimingWindow() override { return form_.CloseTimingWindow(); }
  void StartTimingRun() override { form_.TimingWindow()->Start_Simulation(); }

 private:
  TMainWindow& form_;
};

void TMainWindow::CreateSimulationControl() {
  simulationHost_ = std::make_unique<TSimulationHost>(*this);
  simulation_ = std::make_unique<TSimulationControl>(*circuitDocument_, settings_, programTitle_, *simulationHost_);
  connect(&simulation_->Clock(), &QTimer::timeout, this, [this] { ShowRunView(simulation_->Tick()); });
}

namespace {

template <typename... TShow>
struct TShowSteps : TShow... {
  using TShow::operator()...;
};

}  // namespace

void TMainWindow::ShowRunView(const TRunView& view) {
  using namespace run_view;
  for (const TRunStep& step : view.Steps) {
    std::visit(TShowSteps{
                   [this](const TControls& s) { ShowSimulationControls(s.States); },
                   [this](const TKindMarks& s) {
                     if (QAction* a = Action("SimAnimationMode")) a->setChecked(s.Kind == TRunMode::Animation);
                     if (QAction* a = Action("SimTimingMode")) a->setChecked(s.Kind == TRunMode::Timing);
                   },
                   [this](const TCompileNeeded& s) {
                     if (QAction* a = Action("CircuitCompile")) a->setEnabled(s.Needed);
                   },
                   [this](const TClockAnimated& s) {
                     if (QAction* a = Action("Sim_AnimateClocks")) a->setChecked(s.Animated);
                   },
                   [this](const TClockMultiplier& s) {
                     if (QAction* a = Action("SimClockMultiplier"))
                       a->setText(QStringLiteral("Clock Multiplier x%1").arg(s.Multiplier));
                     UpdateClockMultiplierPicture(*this);
                   },
                   [this](const TClockFrequency& s) { panelClockSpeed_->setToolTip(QString::fromStdString(s.Text)); },
                   [this](const TStatus& s) { ShowStatusMessage(s.Text); },
                   [this](const TClearRunMessages&) { ClearAnimationMessages(); },
                   [this](const TRunMessage& s) { AddAnimationMessage(s.Text, s.Node, s.ObjectID); },
                   [this](const TTimingMessage& s) {
                     if (TTimingWindow* timing = TimingWindow())
                       timing->AddWarningMessage(s.Node, s.Text, s.ObjectID, s.Time);
                   },
                   [this](TEditorStep s) { ShowEditorStep(s); },
                   [this](const TBox& s) { Box(s.Text, s.Caption, s.Flags); },
                   [this](const TFailure& s) { ReportFailure(s.Operation.c_str(), std::runtime_error(s.Message)); },
               },
               step);
  }
}

void TMainWindow::ShowEditorStep(run_view::TEditorStep step) {
  using run_view::TEditorStep;
  if (step == TEditorStep::Reset) {
    ResetEditorState();
    return;
  }
  if (step == TEditorStep::Repaint) {
    RepaintCanvas();
    return;
  }
  auto* editor = TEditor::Of(*this);
  if (!editor) return;
  switch (step) {
    case TEditorStep::ClearSelectionFrame:
      editor->ClearSelectionFrame();
      break;
    case TEditorStep::ClearSelectionAndRepaint:
      editor->ClearSelectionAndRepaint();
      break;
    case TEditorStep::SelectMode:
      editor->SetEditorMode(TEditorMode::Select);
      break;
    case TEditorStep::ChangedDevices:
      editor->InvalidateChangedDevices();
      break;
    default:
      break;
  }
}

// --- The speed bar and the message lists ----------------------------------------------------------

void TMainWindow::BuildSimulationControls() {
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
  connect(clockAnimBar_, &QSlider::valueChanged, this,
          [this] { ShowRunView(simulation_->SpeedChanged(clockAnimBar_->value())); });

  connect(checkMessages_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { CheckMessagesClick(checkMessages_->row(item)); });
  connect(animationMessages_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { AnimationMessagesClick(animationMessages_->row(item)); });
  // The popup of the check list.
  checkMessages_->setContextMenuPolicy(Qt::ActionsContextMenu);
  checkMessages_->addAction(Action("CircuitErrorCheckClose"));
}

// --- The run's events and controls ------------------------------------------------------------

// The document may still report while the window is being freed.
void TMainWindow::OnSimulationStateChanged(TRunState state) {
  if (simulation_) ShowRunView(simulation_->OnStateChanged(state));
}

void TMainWindow::ShowSimulationControls(const TSimulationControlStates& states) {
  UpdateComponentActions(states.Editable);
  for (const char* name : {"ToolPointer", "ToolRubberDelete", "ToolPropertiesSel", "CircuitErrorCheck"})
    if (QAction* a = Action(name)) a->setEnabled(states.Editable);
  if (QAction* a = Action("ToolRotater")) a->setEnabled(states.Editable && editor_->Mode() == TEditorMode::Insert);
  if (QAction* a = Action("ToolRotateToggle")) a->setEnabled(Action("ToolRotater")->isEnabled());
  if (editor_) {
    editor_->SelectionChanged(Database().SelectionCount());
    editor_->UpdateUndoAction();
  }
  if (QAction* a = Action("SimStartAnimation")) {
    a->setEnabled(states.StartEnabled);
    a->setChecked(states.StartChecked);
  }
  if (QAction* a = Action("SimStopAnimation")) {
    a->setEnabled(states.StopEnabled);
    a->setChecked(states.StopChecked);
  }
  if (QAction* a = Action("SimAnimationMode")) a->setEnabled(states.KindEnabled);
  const bool clocks = states.ClockControls;
  if (QAction* a = Action("SimClockMultiplier")) a->setEnabled(clocks);
  {
    const QSignalBlocker quiet(clockAnimBar_);
    clockAnimBar_->setRange(1, 50);
    clockAnimBar_->setValue(std::clamp(settings_.ClockAnimationSpeed, 1, 50));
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
    a->setText(QStringLiteral("Clock Multiplier x%1").arg(ValidClockMultiplier(settings_.ClockSpeedMultiplier)));
  UpdateClockMultiplierPicture(*this);
}

// --- Messages ------------------------------------------------------------------------------------------

void TMainWindow::OnSimulatorMessage(const TSimMessage& message, TMessageTally& tally) {
  ShowRunView(simulation_->OnMessage(message, tally));
}

void TMainWindow::AddAnimationMessage(const std::string& text, int32_t node, int64_t objectID) {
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

void TMainWindow::ClearAnimationMessages() {
  if (messageListShown_) ShowMessageList(false);
  messageTargets_.clear();
  animationMessages_->clear();
  messageCount_ = 0;
}

void TMainWindow::AnimationMessagesClick(int row) {
  if (!messageListShown_ || addingMessage_ || row < 0 || row >= static_cast<int>(messageTargets_.size())) return;
  const TMessageTarget& t = messageTargets_[static_cast<size_t>(row)];
  HighlightMessageObject(t.Node, t.ObjectID);
}

void TMainWindow::HighlightMessageObject(int32_t node, int64_t objectID) {
  auto* editor = TEditor::Of(*this);
  if (editor) editor->ClearSelectionFrame();
  if (circuitDocument_->SelectObjectByID(node, objectID) && editor) {
    editor->FrameSelection();
    editor->ShowFrame(true);
    editor->InvalidateHighlight();
  }
}

void TMainWindow::OnCheckMessage(const std::string& text, int32_t number) {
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

int TMainWindow::ExecuteErrorCheck(TCheckReport report) {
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
    GlobalErrorCheck(Database(), errors, warnings, -1);
    collectingChecks_ = nullptr;
    checkMessages_->addItems(lines);
    if (checkCount_ > 0) checkMessages_->setCurrentRow(checkCount_ - 1);
    if (report == TCheckReport::Always || errors > 0) {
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

void TMainWindow::DoCircuitErrorCheck() {
  try {
    // A check ends a run the proper way.
    ShowRunView(simulation_->EndRun());
    ResetEditorState();
    if (checkListShown_) {
      HideCheckList();
    } else {
      ExecuteErrorCheck(TCheckReport::Always);
    }
    if (QAction* a = Action("CircuitErrorCheck")) a->setChecked(checkListShown_);
  } catch (const std::exception& e) {
    ReportFailure("DoCircuitErrorCheck", e);
  }
}

void TMainWindow::CheckMessagesClick(int row) {
  if (!checkListShown_ || row < 0) return;
  auto* editor = TEditor::Of(*this);
  if (editor) editor->ClearSelectionFrame();
  int32_t errors = 0, warnings = 0;
  GlobalErrorCheck(Database(), errors, warnings, row);
  if (Database().SelectionCount() > 0 && editor) {
    editor->FrameSelection();
    editor->ShowFrame(true);
    editor->InvalidateHighlight();
  }
  if (editor_) editor_->UpdateUndoAction();
}

void TMainWindow::ShowCheckList(bool visible) {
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

void TMainWindow::ShowMessageList(bool visible) {
  messageListShown_ = visible;
  animationMessages_->setVisible(visible);
  if (visible) LayoutMessageGrids();
  panelMessages_->setVisible(checkListShown_ || messageListShown_);
}

void TMainWindow::LayoutMessageGrids() {
  for (QListWidget* grid : {checkMessages_, animationMessages_}) {
    const int row = std::abs(grid->fontMetrics().height()) * 15 / 10;
    grid->setFixedHeight(3 * row + 4);
  }
}

}  // namespace zelk::ui
