// The document commands of the main window: it answers the documents
// part's questions (CircuitDocuments.h) and shows what a command did, in
// one place: the caption, the recent files, the view of a fresh document,
// the status and the boxes.

#include <QListWidget>
#include <QMenu>

#include <algorithm>
#include <stdexcept>

#include "suite/ui/Download.h"
#include "suite/Channel.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/timing/ui/TimingWindow.h"

namespace zelk::ui {

namespace {

// The text after the last separator of a path or URL.
std::string NamePartOf(const std::string& entry) {
  // Searching from the end for either slash or a colon covers Windows paths, URLs and drive
  // prefixes alike: "C:\work\adder" gives "adder", and so does "C:adder". An entry ending in a
  // separator gives an empty name.
  const size_t cut = entry.find_last_of("\\/:");
  return cut == std::string::npos ? entry : entry.substr(cut + 1);
}

}  // namespace

// Forwards the questions TCircuitDocuments asks during a command to the window. Being nested, it
// may use the window's members whatever their access. It holds only a reference, so the window
// must outlive it.
class TMainWindow::TDocumentAnswers final : public TDocumentQuestions {
 public:
  explicit TDocumentAnswers(TMainWindow& form) : form_(form) {}

  bool CloseTimingWindow() override { return form_.CloseTimingWindow(); }
  // The run ends before the editor state is reset, the same order as in NewCircuit.
  void EndRunForSave() override {
    form_.ShowRunView(form_.simulation_->EndRun());
    form_.ResetEditorState();
  }
  bool AskFileName(std::string& name, const std::string& folder, const std::string& filter,
                   TFileDialogKind kind) override {
    return form_.RunFileDialog(name, folder, filter, kind);
  }
  int Ask(const std::string& text, const std::string& caption, unsigned flags) override {
    return form_.Box(text, caption, flags);
  }
  void NotifyDialogPending() override { form_.NotifyDialogPending(); }
  bool FetchFile(const std::string& name, std::string& localPath, bool& downloaded, bool& isTemporary) override {
    return suite::OpenOrDownloadFile(name, localPath, &form_, downloaded, isTemporary, &form_.host_);
  }
  suite::TChangedFileAnswer AskAboutChangedFile(const std::string& fileName) override {
    return suite::AskAboutChangedFile(&form_, fileName, form_.programTitle_, form_.options_.MessageBox);
  }

 private:
  TMainWindow& form_;
};

// The answers object comes first because the documents object is built with a reference to it. The
// recent list must be in place before UpdateRecentMenu reads it back through GetRecentFile.
void TMainWindow::CreateDocuments(const TRecentFileList& recent) {
  documentAnswers_ = std::make_unique<TDocumentAnswers>(*this);
  documents_ = std::make_unique<TCircuitDocuments>(*circuitDocument_, settings_, *documentAnswers_);
  documents_->RecentFiles() = recent;
  UpdateRecentMenu();
}

void TMainWindow::ResetViewForDocument() {
  // The clamped zoom is written back, so the document and the scroll area agree even if a file
  // carries a zoom outside kMinZoom to kMaxZoom.
  const int32_t zoom = std::clamp(circuitDocument_->GetZoom(), kMinZoom, kMaxZoom);
  circuitDocument_->SetZoom(zoom);
  SetupScrollArea(zoom);
  ScrollToOrigin();
  UpdateZoomActions();
  if (QAction* a = Action("ToolPointer")) a->setChecked(true);
  // Orientation 0 belongs with the ToolOrientRight action checked below; the two must change
  // together.
  Database().PlacementRecord().Orientation = 0;
  Database().TapCounter().Reset();
  for (const char* name : {"ToolOrientRight", "ToolOrientLeft", "ToolOrientUp", "ToolOrientDown"})
    if (QAction* a = Action(name)) a->setChecked(std::string_view(name) == "ToolOrientRight");
  if (editor_) editor_->UpdateUndoAction();
  RepaintCanvas();
}

// The run is ended before New() is called, so it stays ended even when the outcome leaves the
// circuit as Kept.
void TMainWindow::NewCircuit() {
  ShowRunView(simulation_->EndRun());
  ClearAnimationMessages();
  ResetEditorState();
  HideCheckList();
  ShowDocumentOutcome(documents_->New());
}

// An exception while the run is wound down is reported and the open is abandoned. Open() stands
// outside the try: the failures it reports arrive in the outcome. The editor state is not reset
// here but in ShowDocumentOutcome, once a circuit was Loaded or Emptied.
void TMainWindow::OpenDownLoadFile(const std::string& name, suite::TOpenRequest request) {
  try {
    ShowRunView(simulation_->EndRun());
    ClearAnimationMessages();
    HideCheckList();
  } catch (const std::exception& e) {
    ReportFailure("OpenDownLoadFile", e);
    return;
  }
  ShowDocumentOutcome(documents_->Open(name, request));
}

bool TMainWindow::ShowDocumentOutcome(const TDocumentOutcome& outcome) {
  using TCircuit = TDocumentOutcome::TCircuit;
  // Saves made on the way to this command are shown first, by recursion, so the caption and status
  // of the main outcome end up on top. Their results are dropped: the return value is the outer
  // Done alone.
  for (const TDocumentOutcome& first : outcome.SavedFirst) ShowDocumentOutcome(first);
  // Any value but Kept means the network is a different one, so it is marked for compiling before
  // anything else is shown.
  const bool replaced = outcome.Circuit != TCircuit::Kept;
  if (replaced) ShowRunView(simulation_->SetCompileNeeded(true));
  if (!outcome.FailedOperation.empty())
    ReportFailure(outcome.FailedOperation.c_str(), std::runtime_error(outcome.FailureText));
  if (outcome.Circuit == TCircuit::Loaded || outcome.Circuit == TCircuit::Emptied) ResetEditorState();
  auto showCaption = [&] {
    if (outcome.Caption) UpdateCaption(outcome.Caption->Name, outcome.Caption->Notice);
  };
  auto showStatus = [&] {
    if (!outcome.Status.empty()) ShowStatusMessage(outcome.Status);
  };
  if (outcome.Circuit == TCircuit::Loaded) {
    // A loaded circuit is on the page before its name is in the caption.
    ResetViewForDocument();
    showStatus();
    showCaption();
    ShowRunView(simulation_->UpdateControls(TRunState::Stopped));
    if (outcome.RecentFilesChanged) UpdateRecentMenu();
  } else {
    showCaption();
    if (outcome.RecentFilesChanged) UpdateRecentMenu();
    if (replaced) ResetViewForDocument();
    showStatus();
    // For a Kept circuit ResetViewForDocument did not run, so a cleared undo list must be shown
    // here.
    if (outcome.UndoListCleared && editor_) editor_->UpdateUndoAction();
    if (outcome.Circuit == TCircuit::Fresh) ShowRunView(simulation_->UpdateControls(TRunState::Stopped));
  }
  // The boxes come last, so the window behind them already shows the result while the user reads.
  if (!outcome.Exception.empty()) host_.ShowException(outcome.Exception);
  if (!outcome.Message.empty()) Box(outcome.Message, "Digital Circuit Simulator", outcome.MessageFlags);
  return outcome.Done;
}

// An empty name is shown as "Unnamed", giving "<title> - [Unnamed]". The window title is set
// before the optional ipcTool_ is told, so a failure there is reported but leaves the new title
// standing.
void TMainWindow::UpdateCaption(const std::string& name, suite::TTitleNotice notice) {
  const std::string caption = programTitle_ + " - [" + (name.empty() ? std::string("Unnamed") : name) + "]";
  setWindowTitle(QString::fromStdString(caption));
  if (ipcTool_) {
    try {
      ipcTool_->SetTitle(caption, notice);
    } catch (const std::exception& e) {
      ReportFailure("UpdateCaption", e);
    }
  }
}

void TMainWindow::UpdateRecentMenu() {
  bool any = false;
  for (int n = 1; n <= 8; ++n) {
    QAction* a = Action("FileMostRecent" + std::to_string(n));
    if (!a) continue;
    bool marked = false;
    std::string name;
    documents_->GetRecentFile(n, marked, name);
    // An empty name marks an unused slot: its action is hidden and its old texts are cleared.
    if (name.empty()) {
      a->setVisible(false);
      a->setText(QString());
      a->setToolTip(QString());
      continue;
    }
    any = true;
    a->setVisible(true);
    // The ampersand makes the digit the menu shortcut: slot 3 with "C:\work\adder" reads "3
    // adder". The name is filled in last, so a percent sign in it is not taken for a placeholder.
    // The full path goes in the tooltip.
    a->setText(QStringLiteral("&%1  %2").arg(n).arg(QString::fromStdString(NamePartOf(name))));
    a->setToolTip(QStringLiteral("Open:  \"%1\"").arg(QString::fromStdString(name)));
  }
  if (QAction* none = Action("NoRecentFile")) none->setVisible(!any);
}

// True means no timing window is left, also when there was none. False means FormCloseQuery
// refused and the window stays, so the caller must not go on.
bool TMainWindow::CloseTimingWindow() {
  TTimingWindow* form = TimingWindow();
  if (!form) return true;
  if (!form->FormCloseQuery()) return false;
  // Closed for good before the caller goes on (its save question, a new
  // document): nothing is left on the old network.
  form->FormClose();
  delete form;
  return true;
}

}  // namespace zelk::ui
