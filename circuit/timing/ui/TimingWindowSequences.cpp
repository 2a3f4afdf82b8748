// The timing window's input sequences (new, load, store, store as, delete,
// with their questions), the component properties dialog of a track, undo
// and redo of edits, and the image copy.
#include "circuit/timing/ui/TimingWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "circuit/timing/ui/DiagramCanvas.h"
#include "circuit/values/TraceSites.h"
#include "platform/HostServices.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/Services.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "circuit/timing/ui/TimingOverlay.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "platform/TracedError.h"
#include "circuit/timing/ui/TrackWidget.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/document/CircuitDocument.h"
#include "fsm/StateMachineInterpreter.h"
#include "circuit/timing/ui/InputVectorDialog.h"
#include "circuit/timing/ui/TimingWindowHost.h"
#include "circuit/settings/Settings.h"
#include "circuit/timing/ui/TimingWindowCommon.h"

namespace zelk::ui {

using namespace timingwindow;

// --- Sequences --------------------------------------------------------------------------------------------

void TTimingWindow::ShowSequenceName() {
  // An empty name means the inputs were not stored or loaded under a name; the label is then
  // blank.
  const std::string& name = Simulator().TransitionStore().SequenceName();
  labelSequence_->setText(name.empty() ? QString() : Q(" Seq: \"" + name + "\""));
}

void TTimingWindow::MarkModified() { host_->MarkCircuitModified(); }

// Stores under the current name. False means there is no name yet or the store refused;
// sequencesModified_ then stays set, which AskSaveSequences relies on to see that nothing was
// saved.
bool TTimingWindow::StoreCurrentSequences() {
  TTransitions& store = Simulator().TransitionStore();
  if (store.SequenceName().empty()) return false;
  if (!store.StoreInputSequences()) return false;
  MarkModified();
  ShowSequenceName();
  // Cleared before UpdateActions, so the actions are updated from the new state.
  sequencesModified_ = false;
  UpdateActions();
  return true;
}

// True means the caller may go on, either because there are no results or because the user agreed
// to lose them. Nothing is cleared here; that is left to the caller.
bool TTimingWindow::AskClearResults(const std::string& text) {
  raise();
  host_->NotifyDialogPending();
  if (!HasSimulationResults()) return true;
  return Ask(text, kQuestion) == platform::IDYES;
}

// True means the caller may discard the current inputs: they are unmodified, were saved just now,
// or the user chose not to save them.
bool TTimingWindow::AskSaveSequences(const std::string& text) {
  if (!sequencesModified_) return true;
  raise();
  host_->NotifyDialogPending();
  switch (Ask(text, kQuestion)) {
    case platform::IDNO:
      return true;
    case platform::IDYES:
      // Without a usable name the Store As dialog takes over. That command asks no save question
      // of its own, so the two methods cannot call each other endlessly.
      if (!StoreCurrentSequences()) ExecuteInputSequenceDialog(TSequenceCommand::StoreAs);
      // The flag decides, not the answer: cancelling the Store As dialog leaves it set and so
      // stops the caller's command.
      return !sequencesModified_;
    default:
      return false;
  }
}

// Lets the user view or change the component behind a track. The kind selects both the setup call
// and, after OK, the matching read-back. True is returned only if the diagram took a change;
// repainting is left to the caller.
bool TTimingWindow::ExecutePropertiesDialog(int track) {
  const TTrackInfo* info = Diagram().Track(track);
  // Each link from track to component may be missing, for example for a track number out of use;
  // any gap ends in the test below without a dialog.
  TItemManager* group = info ? Simulator().TransitionStore().Group(info->EntryIndex) : nullptr;
  TObservedSignal* entry = group ? group->ObservedEntry() : nullptr;
  if (!entry || !entry->Component) return false;
  try {
    const std::unique_ptr<TTrackPropertiesDialog> properties = host_->NewPropertiesDialog(this);
    TTrackPropertiesDialog& dialog = *properties;
    // Places the dialog at the right edge of the track's control, level with its top.
    if (TTrackControl* widget = trackPanel_ ? trackPanel_->Control(track) : nullptr)
      dialog.Dialog().move(widget->mapToGlobal(QPoint(widget->width(), 0)));
    // Once results exist the inputs they came from must not change, so the dialog only displays,
    // and even an OK is ignored below.
    const bool readOnly = HasSimulationResults();
    const std::string& label = info->Caption;
    const uint8_t kind = info->Kind;
    const uint64_t traced = info->ObservedMask;
    switch (kind) {
      case kKindClock:
        dialog.SetupClock(label, entry->ClockRateIndex, readOnly, entry->InitialValue);
        break;
      case kKindSwitch:
        dialog.SetupSwitchInput(label, entry->InitialValue, readOnly);
        break;
      case kKindPushButton:
        dialog.SetupPushButton(label, entry->InitialValue, readOnly);
        break;
      case kKindDip4:
      case kKindDip4Bus:
      case kKindDip8:
      case kKindDip8Bus:
        dialog.SetupDipSwitch(label, kind, readOnly, entry->InitialValue);
        break;
      case kKindFSM: {
        // The state machine is reached through the group's first track. Without one the dialog
        // still opens, with empty name lists and zero counts.
        const TSignalList* list = group->TrackCount() > 0 ? group->Track(0) : nullptr;
        const gant::TStateMachineInterpreter* machine = list ? list->GetStateMachine() : nullptr;
        std::vector<std::string> inputs, outputs;
        int inputCount = 0, outputCount = 0;
        if (machine) {
          // Keeps the count between 0 and 8, because it sets how far the name lists are copied: 12
          // becomes 8 and -1 becomes 0.
          inputCount = std::clamp(machine->InputCount, 0, 8);
          outputCount = std::clamp(machine->OutputCount, 0, 8);
          inputs.assign(machine->InputNames.begin(), machine->InputNames.begin() + inputCount);
          outputs.assign(machine->OutputNames.begin(), machine->OutputNames.begin() + outputCount);
        }
        dialog.SetupFSM({.Label = label,
                         .InputNames = std::move(inputs),
                         .OutputNames = std::move(outputs),
                         .InputCount = inputCount,
                         .OutputCount = outputCount,
                         .ReadOnly = readOnly,
                         .Traced = traced});
        break;
      }
      case kKindMicro:
        dialog.SetupVEX8Board(label, readOnly, traced);
        break;
      // Other kinds have no properties to show, so the dialog is discarded without having been
      // run.
      default:
        return false;
    }
    if (dialog.Dialog().exec() != QDialog::Accepted || readOnly) return false;
    // inputChanged marks edits of input values or clock settings, as opposed to a new choice of
    // traced signals. An accepted dialog with equal values leaves both false.
    bool changed = false, inputChanged = false;
    int32_t value = 0, period = 0;
    uint64_t mask = 0;
    switch (kind) {
      case kKindClock:
        // period and value are filled by the dialog, and the diagram then decides whether the
        // change takes effect; its result, not the dialog's, sets the flags.
        if (dialog.ClockChanged(period, value, entry->ClockRateIndex, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeClockParams(period, value, track);
        break;
      case kKindSwitch:
        if (dialog.InitialValueChanged(value, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeInitialBinaryValue(value, track);
        break;
      case kKindPushButton:
        if (dialog.PressedValueChanged(value, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeInitialBinaryValue(value, track);
        break;
      case kKindDip4:
      case kKindDip4Bus:
        if (dialog.InitialValueChanged(value, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeInitialArray4Value(value, track);
        break;
      case kKindDip8:
      case kKindDip8Bus:
        if (dialog.InitialValueChanged(value, entry->InitialValue))
          changed = inputChanged = Diagram().ChangeInitialArray8Value(value, track);
        break;
      case kKindFSM:
        // The mask only selects which signals are traced. It is no input, so inputChanged stays
        // false, as for the micro board below.
        if (dialog.GetFSMTracedSignals(mask, traced)) changed = Diagram().ChangeInitMSFObservedTracks(track, mask);
        break;
      case kKindMicro:
        if (dialog.GetVEX8TracedSignals(mask, traced)) changed = Diagram().ChangeInitMicroObservedTracks(track, mask);
        break;
      default:
        break;
    }
    // Input edits count as unsaved sequences and lead to the save question later; a different set
    // of traced signals counts as a track order change and does not.
    if (changed) {
      if (inputChanged)
        sequencesModified_ = true;
      else
        trackOrderModified_ = true;
    }
    return changed;
  } catch (const std::exception& e) {
    host_->Services().ShowException(
        platform::WithTrace(TraceText(TTraceSite::TimingDiagramFormExecutePropertiesDialog), e.what()));
    return false;
  }
}

// Asks what must be asked, lets the user pick or enter a name, then carries out the command.
// Cancelling at any step leaves the sequences as they are, apart from a save the user has agreed
// to on the way.
void TTimingWindow::ExecuteInputSequenceDialog(TSequenceCommand command) {
  if (circuitDocument_.IsRunning()) return;
  if (command == TSequenceCommand::Load) {
    // Both questions come before the dialog, because loading replaces the diagram whichever name
    // is chosen.
    if (!AskClearResults(kResultsCleared)) return;
    if (!AskSaveSequences(
            "Current input sequences modified!\r\r     Would you save them, before you load other sequences?"))
      return;
  }
  if (command == TSequenceCommand::Delete) {
    // Deleting the loaded sequence clears the diagram: the questions of New come first.
    // (asked below, once the name is known)
  }
  TTransitions& store = Simulator().TransitionStore();
  std::string name;
  {
    // The inner block destroys the dialog before the command acts on the store it refers to; only
    // the chosen name is carried out of it.
    TInputVectorDialog dialog(
        store, [this](const std::string& text, unsigned flags) { return Ask(text, flags); }, this);
    dialog.setObjectName(QStringLiteral("InputVectorDlg"));
    dialog.move(vectorButton_->mapToGlobal(QPoint(vectorButton_->width(), 0)));
    dialog.Setup(command, std::string());
    if (dialog.exec() != QDialog::Accepted) return;
    name = dialog.SequenceName();
  }
  switch (command) {
    case TSequenceCommand::Load:
      LoadInputSequence(name);
      RepaintDiagram();
      break;
    case TSequenceCommand::StoreAs:
      // The name must be set first, since StoreCurrentSequences refuses to work without one.
      store.SetSequenceName(name);
      StoreCurrentSequences();
      // Repeated here because StoreCurrentSequences returns before its own updates when the store
      // refuses, and the name has changed even then.
      ShowSequenceName();
      UpdateActions();
      break;
    case TSequenceCommand::Delete: {
      // Names are compared without regard to case, so choosing "TEST" while "Test" is loaded
      // counts as deleting the loaded sequence.
      const bool current = QString::fromStdString(name).compare(Q(store.SequenceName()), Qt::CaseInsensitive) == 0;
      if (current) {
        if (!AskClearResults(kResultsCleared)) return;
        if (!AskSaveSequences(
                "Current input sequences modified!\r\r     Would you save them, before you clear the diagram?"))
          return;
      }
      // Reached only after the questions are settled. Deleting a sequence that is not loaded
      // leaves the diagram untouched and needs only the actions updated.
      store.DeleteInputSequences(name);
      MarkModified();
      if (current)
        ClearDiagram();
      else
        UpdateActions();
      break;
    }
  }
}

// Empties the diagram without asking; callers must have put the questions about results and
// unsaved sequences first.
void TTimingWindow::ClearDiagram() {
  HideValueWindow();
  InitTimingDiagram(TDiagramInit::NewInputs);
  Diagram().ScrollCountTrackList();
  ClearWarningMessages();
  RepaintDiagram();
  host_->RepaintCanvas();
}

// Replaces the diagram's inputs with a stored sequence. Like ClearDiagram it asks nothing, and it
// leaves repainting the diagram to the caller. A failed load is reported and the remaining steps
// still run, so the window shows whatever was loaded.
void TTimingWindow::LoadInputSequence(const std::string& name) {
  HideValueWindow();
  InitTimingDiagram(TDiagramInit::NewInputs);
  Diagram().ScrollCountTrackList();
  ClearWarningMessages();
  TTransitions& store = Simulator().TransitionStore();
  int64_t last = 0;
  bool failed = false;
  try {
    last = store.LoadInputSequences(name);
    // The tracks are refreshed only after the load, when the transitions they draw on are in the
    // store.
    for (const TTrackInfo& info : Diagram().GetTracks()) store.InitTracks(info.EntryIndex, TTrackInit::Refresh);
  } catch (const std::exception& e) {
    failed = true;
    host_->Services().ShowException(
        "Error On Loading Input Test Sequence!\r\n \r\nTTimingDiagramForm.LoadInputSequence\r\n" +
        std::string(e.what()));
    // The assignment from LoadInputSequences did not take place, so the end of what did arrive is
    // asked from the store.
    last = store.LastTime();
  }
  // A partial load differs from every stored sequence.
  sequencesModified_ = failed;
  // Brings the simulator's input values in line with the sequence just loaded.
  Simulator().ApplyInitialValues(TSimulator::TInitialValues::Inputs);
  // Must come before EndTime is set, because the conversions below depend on the scale chosen
  // here.
  Diagram().ViewAll(last);
  // Leaves a margin of 15 diagram units after the last transition: if it lies at x = 600, EndTime
  // is the time at x = 615.
  Simulator().EndTime = Diagram().DiagramXToTime(Diagram().TimeToDiagramX(last) + 15);
  ShowSequenceName();
  UpdateActions();
  host_->RepaintCanvas();
}

// Takes back or repeats one edit. An empty list returns before the flag is touched, so a step
// without effect does not mark the sequences as modified.
void TTimingWindow::EditUndoRedo(TEditStep step) {
  const bool undo = step == TEditStep::Undo;
  TTimingDiagram& d = Diagram();
  if (undo ? d.IsEditUndoListEmpty() : d.IsEditRedoListEmpty()) return;
  // Set for undo as well, since going back can also lead away from the stored state. Undoing all
  // edits therefore does not clear it.
  sequencesModified_ = true;
  if (undo)
    d.Undo();
  else
    d.Redo();
}

void TTimingWindow::CopyImage() {
  setUpdatesEnabled(false);
  // Turns updates on again on every way out, even if taking the picture or copying it throws;
  // otherwise the window would stop repainting.
  struct TUnlock {
    QWidget* W;
    ~TUnlock() { W->setUpdatesEnabled(true); }
  } unlock{this};
  // Only the client panel is pictured, without the window's frame.
  const QPixmap picture = panelClient_->grab();
  QApplication::clipboard()->setImage(picture.toImage());
}

}  // namespace zelk::ui
