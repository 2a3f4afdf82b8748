// The main window's commands for microcomputer boards: their debugger
// windows, loading a program into a board's Flash ROM and the board guide
// (offered on a board by the context menu).

#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QToolBar>
#include <filesystem>

#include "circuit/database/AuxData.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/database/VEX8Board.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/BoardGuide.h"
#include "circuit/editor/BoardWindow.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

namespace {

// Gives null when the controller is not a TEditor, so callers test the result before using it.
TEditor* BoardEditor(TEditorController& controller) { return dynamic_cast<TEditor*>(&controller); }

// Null is accepted, so the results of lookups such as FindObjectByID or GetSingleSelected can be
// passed straight in.
bool IsBoard(const TDigitComp* c) { return c && c->Kind == kindVEX8; }

// The rectangles to keep clear are all in screen coordinates, since they come from different
// widgets and are compared with each other.
QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Where a board's debugger windows do not go: the main window's title bar,
// menu and tool bars; and, where there is other room, the circuit as it is
// drawn in the visible part of the page.
TBoardWindow::TKeepClear KeepClearOf(const TMainWindow& form) {
  TBoardWindow::TKeepClear clear;
  // A hidden or minimized window covers nothing, so the result stays empty.
  if (!form.isVisible() || form.isMinimized()) return clear;
  const QRect frame = form.frameGeometry();
  // The title bar is the strip between the top of the frame and the top of the client area: with
  // the frame at 100 and the client area at 131 it is 31 pixels high.
  clear.Bars.emplace_back(frame.left(), frame.top(), frame.width(), form.geometry().top() - frame.top());
  if (form.menuBar()->isVisible()) clear.Bars.push_back(OnScreen(form.menuBar()));
  for (QToolBar* bar : form.findChildren<QToolBar*>())
    if (bar->isVisible() && !bar->isFloating()) clear.Bars.push_back(OnScreen(bar));
  TGridRect d;
  // Without a bounding rectangle there is nothing drawn, and both Circuit and Inputs stay empty.
  if (form.Database().GetBoundingRect(TObjectScope::All, d)) {
    const TPixelPoint a = form.GridToPixel({d.Left, d.Top}), b = form.GridToPixel({d.Right, d.Bottom});
    const QWidget* canvas = form.Canvas();
    const QRect drawn =
        QRect(canvas->mapToGlobal(QPoint(a.X, a.Y)), canvas->mapToGlobal(QPoint(b.X, b.Y))).normalized();
    // A little round it: the pins and labels at the edge.
    const QRect visible = OnScreen(form.ScrollBox()->viewport());
    // The margin is added first and then cut to the viewport, so parts scrolled out of sight claim
    // no room on the screen.
    clear.Circuit = drawn.adjusted(-8, -8, 8, 8).intersected(visible);
    // The devices the user clicks: clock inputs, switches, push-buttons and
    // DIP switches.
    for (int i = 0; i < form.Database().ItemCount(); ++i) {
      const TDigitComp* c = form.Database().ItemAt(i);
      // This test relies on the order of the kind constants: whatever lies from kindClock to
      // kindDip8Bus counts as an input. A kind added between them is included too.
      if (!c || c->Kind < kindClock || c->Kind > kindDip8Bus) continue;
      const TPixelPoint p = form.GridToPixel({c->Bounds.Left, c->Bounds.Top});
      const TPixelPoint q = form.GridToPixel({c->Bounds.Right, c->Bounds.Bottom});
      const QRect device =
          QRect(canvas->mapToGlobal(QPoint(p.X, p.Y)), canvas->mapToGlobal(QPoint(q.X, q.Y))).normalized();
      // Visibility is tested without the margin: a device lying just outside the viewport is not
      // listed merely because its 4 extra pixels reach in.
      if (device.intersects(visible)) clear.Inputs.push_back(device.adjusted(-4, -4, 4, 4).intersected(visible));
    }
  }
  return clear;
}

// The board symbol's texts from the board's window.
class TBoardTexts : public TBoardTextSource {
 public:
  bool IsProgramLoaded(const TDigitComp& board) const override {
    const TVEX8Computer* window = BoardWindowOf(board);
    return window && window->IsProgramLoaded();
  }
  // Returns false when the board has no window, and then leaves both texts as the caller passed
  // them.
  bool GetStateTexts(const TDigitComp& board, std::string& state, std::string& cycle) const override {
    const TVEX8Computer* window = BoardWindowOf(board);
    if (!window) return false;
    window->GetStateTexts(state, cycle);
    return true;
  }
};

}  // namespace

// The engine is given the address of the texts object, which is static and so outlives this
// function; it has no state, so one serves all boards. KeepClear is shared by all board windows,
// and its QPointer turns null once this window is destroyed, after which the answer is an empty
// set.
void TMainWindow::WireBoardEvents() {
  static const TBoardTexts texts;
  Engine().SetBoardTextSource(&texts);
  TBoardWindow::KeepClear = [self = QPointer<TMainWindow>(this)] {
    return self ? KeepClearOf(*self) : TBoardWindow::TKeepClear{};
  };
  Database().Events().OnBoardStep = [this](TCircuitDatabase&, int64_t id) { OnVEX8BoardClick(id); };
  // Loading a board's program edits the circuit.
  if (QAction* a = Action("SimVEX8LoadFlashROM")) a->setEnabled(EditingAllowed());
}

// Steps a board by one click, but only in a running animation and for an ID that belongs to a
// board; other clicks are dropped without a message.
void TMainWindow::OnVEX8BoardClick(int64_t id) {
  if (simulation_->Kind() != TRunMode::Animation || !circuitDocument_->IsRunning() || id <= 0 ||
      !IsBoard(Database().FindObjectByID(id)))
    return;
  const int32_t factor = ClockSpeedFactor(settings_.ClockAnimationSpeed, settings_.ClockSpeedMultiplier);
  const TToggleResult r = Simulator().ToggleMicroClock(settings_.ClockAnimated, factor, id);
  switch (r.Outcome) {
    case TToggleOutcome::Settled:
      // The step may have changed other devices, so those are redrawn, and an older status message
      // is cleared.
      if (auto* editor = TEditor::Of(*this)) editor->InvalidateChangedDevices();
      ShowStatusMessage("");
      break;
    case TToggleOutcome::Stopped:
      ShowRunView(simulation_->StopFor(r.Stop));
      break;
    // The remaining outcome means the board's clock is already animated, so a click has nothing to
    // step and the user is told why.
    default:
      ShowStatusMessage("VEX8 board clock currently animated, instruction execution is automatic!");
      break;
  }
}

// Looks for a board in order: the target of the context menu, the device last pressed, then the
// single selected one. A candidate that is not a board falls through to the next, so a menu opened
// on a gate can still end at a selected board. Null means none was found.
TDigitComp* TMainWindow::ClickedBoard() const {
  TCircuitDatabase& db = Database();
  if (const TContextMenu* menu = TContextMenu::Of(*this); menu && menu->ActiveTarget() != 0) {
    TDigitComp* c = db.FindObjectByID(menu->ActiveTarget());
    if (IsBoard(c)) return c;
  }
  if (TEditor* editor = BoardEditor(*editor_)) {
    TDigitComp* c = editor->LastPressed();
    if (IsBoard(c)) return c;
  }
  TDigitComp* single = db.GetSingleSelected();
  return IsBoard(single) ? single : nullptr;
}

// Does nothing when the component is null, is not a board or has no window.
void TMainWindow::ShowVEX8BoardWindow(vex8::TBoardWindowKind kind, TDigitComp* component) {
  if (!IsBoard(component)) return;
  if (TVEX8Computer* window = BoardWindowOf(*component)) window->ShowWindow(kind);
}

void TMainWindow::ShowVEX8WindowAtClick(vex8::TBoardWindowKind kind) {
  TDigitComp* board = ClickedBoard();
  if (!board) {
    ShowStatusMessage("No VEX8 board selected!");
    return;
  }
  ResetEditorState();
  // The feedback is erased before the selection changes and drawn again at the end, so what is
  // drawn matches the new selection.
  editor_->EraseFeedback();
  if (TEditor* editor = BoardEditor(*editor_)) editor->SelectSingleObject(board);
  ShowVEX8BoardWindow(kind, board);
  editor_->DrawFeedback();
}

void TMainWindow::UpdateBoardActions() {
  TCircuitDatabase& db = Database();
  bool board = false;
  // The scan stops at the first board: one is enough to enable the actions. Loading the Flash ROM
  // is not in the list below, because it depends on EditingAllowed instead.
  for (int i = 0; i < db.ItemCount() && !board; ++i) board = IsBoard(db.ItemAt(i));
  for (const char* name : {"SimVEX8ShowRegisters", "SimVEX8ShowMemory", "SimVEX8ShowObjectCode", "SimVEX8ShowPorts",
                           "SimVEX8ShowSymTable", "SimVEX8SourceCode"})
    if (QAction* a = Action(name)) a->setEnabled(board);
}

// Asks before replacing a program, lets the user choose a file, tries it on a scratch board if
// there is something to lose, and then loads it. From EraseFeedback on, each way out must call
// DrawFeedback again.
void TMainWindow::LoadVEX8FlashRom() {
  // A program is part of the circuit: never replaced under a running
  // simulation or while the timing diagram holds it.
  if (!EditingAllowed()) {
    ShowStatusMessage("Stop the simulation before loading the VEX8 Flash ROM!");
    return;
  }
  TDigitComp* board = ClickedBoard();
  if (!board) {
    ShowStatusMessage("No VEX8 board selected!");
    return;
  }
  TCircuitDatabase& db = Database();
  TEditor* editor = BoardEditor(*editor_);
  ResetEditorState();
  editor_->EraseFeedback();
  if (editor) editor->SelectSingleObject(board);

  std::string oldName;
  int32_t size = 0;
  double date = 0;
  // oldName is filled here and needed twice: in the question below and in the message that the old
  // program was kept.
  const bool hadProgram = GetVEX8FirmwareInfo(*board, oldName, size, date);
  if (hadProgram) {
    const QDateTime when = FromDateTimeDays(date);
    const QLocale locale;
    char text[1024];
    // snprintf cuts the text at the buffer size, so a very long file name shortens the question
    // instead of overrunning it.
    std::snprintf(text, sizeof text,
                  "The Flash ROM is not empty!\rIt is loaded with the file: \"%s\" [Size= %s, Date= %s, Time= %s]\rAre "
                  "you sure to reload the Flash ROM?",
                  oldName.c_str(), std::to_string(size).c_str(),
                  locale.toString(when.date(), QLocale::ShortFormat).toStdString().c_str(),
                  locale.toString(when.time(), QLocale::LongFormat).toStdString().c_str());
    NotifyDialogPending();
    // Only Yes goes on; No, Cancel or a closed box all leave the Flash ROM as it is.
    if (Box(text, "", platform::MB_YESNOCANCEL | platform::MB_ICONWARNING) != platform::IDYES) {
      editor_->DrawFeedback();
      return;
    }
  }
  // The path goes into the dialog as the suggestion, the board's current file if it has one, and
  // comes back as the user's choice.
  std::string path = board->Firmware ? board->Firmware->FileName : std::string();
  NotifyDialogPending();
  if (!RunFileDialog(path, settings_.LastPathUsed, "VEX8 Micro-Computer Emulator File (*.vx8);;All Files (*)",
                     TFileDialogKind::Open)) {
    editor_->DrawFeedback();
    return;
  }
  const std::string shortName = std::filesystem::path(path).filename().string();
  // A program that does not assemble must not replace one that does: it is
  // tried on a board of its own first, and the circuit keeps its program.
  bool keptPrevious = false;
  bool loaded = false;
  // A board without a program skips the trial, as there is nothing to protect; its file goes
  // straight to the real load.
  if (hadProgram) {
    TVEX8FirmWare trial;
    trial.FileName = shortName;
    trial.Contents = ReadWholeFile(path);
    TVEX8CircuitBoard scratch;
    keptPrevious = !scratch.LoadFirmware(trial);
  }
  // After a failed trial the real board is not touched and loaded stays false, which leads to the
  // failure messages below.
  if (!keptPrevious) loaded = zelk::LoadVEX8FlashRom(db, *board, path);
  if (editor) editor->InvalidateHighlight();
  RepaintCanvas();
  NotifyDialogPending();
  if (loaded) {
    ShowStatusMessage("VEX8 ROM loaded");
    Box("Program: \"" + shortName + "\" \rcorrectly assembled and loaded in the Flash ROM!", "",
        platform::MB_OK | platform::MB_ICONINFORMATION);
  } else {
    ShowStatusMessage("VEX8 ROM not loaded (due to errors in source code)!");
    // The ending depends on the path taken: after a failed trial the old file is named as kept,
    // after a failed load the ROM is reported as cleared.
    Box("Impossible to assembly the program:\r\"" + shortName + "\" !\rIt contains errors and does not compile: " +
            (keptPrevious ? "the Flash ROM keeps \"" + oldName + "\"!" : std::string("Flash ROM cleared!")),
        "", platform::MB_OK | platform::MB_ICONWARNING);
  }
  // The source window opens after success and failure alike.
  ShowVEX8BoardWindow(vex8::TBoardWindowKind::Source, board);
  // Loading edits the circuit, so the undo action is brought up to date.
  editor_->UpdateUndoAction();
  editor_->DrawFeedback();
}

// Null until ShowVEX8BoardGuide has created the guide.
QWidget* TMainWindow::VEX8BoardGuide() const { return boardGuide_.data(); }

void TMainWindow::ShowVEX8BoardGuide() {
  // The guide is created on first use and reused while it exists. Raising and activating it also
  // brings forward one that is already open behind other windows.
  if (!boardGuide_) boardGuide_ = new TBoardGuide(settings_, this);
  boardGuide_->show();
  boardGuide_->raise();
  boardGuide_->activateWindow();
}

}  // namespace zelk::ui
