// The document commands of the main window: it answers the documents
// part's questions (CircuitDocuments.h) and shows the caption, the recent
// files and the view of a fresh document.

#include <QListWidget>
#include <QMenu>

#include <algorithm>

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
  const size_t cut = entry.find_last_of("\\/:");
  return cut == std::string::npos ? entry : entry.substr(cut + 1);
}

}  // namespace

class TMainWindow::TDocumentsHost final : public TCircuitDocuments::THost {
 public:
  explicit TDocumentsHost(TMainWindow& form) : form_(form) {}

  void EndRun() override { form_.ShowRunView(form_.simulation_->EndRun()); }
  void ShowStoppedControls() override { form_.ShowRunView(form_.simulation_->UpdateControls(TRunState::Stopped)); }
  void ClearRunMessages() override { form_.ClearAnimationMessages(); }
  void HideCheckList() override { form_.HideCheckList(); }
  void ResetEditor() override { form_.ResetEditorState(); }
  bool CloseTimingWindow() override { return form_.CloseTimingWindow(); }
  bool AskFileName(std::string& name, const std::string& folder, const std::string& filter,
                   TFileDialogKind kind) override {
    return form_.RunFileDialog(name, folder, filter, kind);
  }
  int Box(const std::string& text, const std::string& caption, unsigned flags) override {
    return form_.Box(text, caption, flags);
  }
  void NotifyDialogPending() override { form_.NotifyDialogPending(); }
  void ShowStatus(const std::string& text) override { form_.ShowStatusMessage(text); }
  void ReportFailure(const char* operation, const std::exception& e) override { form_.ReportFailure(operation, e); }
  void ShowException(const std::string& message) override { form_.host_.ShowException(message); }
  void ResetView() override { form_.ResetViewForDocument(); }
  void SetCompileNeeded(bool needed) override { form_.ShowRunView(form_.simulation_->SetCompileNeeded(needed)); }
  void ShowCaption(const std::string& name, suite::TTitleNotice notice) override { form_.UpdateCaption(name, notice); }
  void RecentFilesChanged() override { form_.UpdateRecentMenu(); }
  void UndoListChanged() override {
    if (form_.editor_) form_.editor_->UpdateUndoAction();
  }
  bool FetchFile(const std::string& name, std::string& localPath, bool& downloaded, bool& isTemporary) override {
    return suite::OpenOrDownloadFile(name, localPath, &form_, downloaded, isTemporary, &form_.host_);
  }
  suite::TChangedFileAnswer AskAboutChangedFile(const std::string& fileName) override {
    return suite::AskAboutChangedFile(&form_, fileName, form_.programTitle_, form_.options_.MessageBox);
  }

 private:
  TMainWindow& form_;
};

void TMainWindow::CreateDocuments(const TRecentFileList& recent) {
  documentsHost_ = std::make_unique<TDocumentsHost>(*this);
  documents_ = std::make_unique<TCircuitDocuments>(*circuitDocument_, settings_, *documentsHost_);
  documents_->RecentFiles() = recent;
  UpdateRecentMenu();
}

void TMainWindow::ResetViewForDocument() {
  const int32_t zoom = std::clamp(circuitDocument_->GetZoom(), kMinZoom, kMaxZoom);
  circuitDocument_->SetZoom(zoom);
  SetupScrollArea(zoom);
  ScrollToOrigin();
  UpdateZoomActions();
  if (QAction* a = Action("ToolPointer")) a->setChecked(true);
  Database().PlacementRecord().Orientation = 0;
  Database().TapCounter().Reset();
  for (const char* name : {"ToolOrientRight", "ToolOrientLeft", "ToolOrientUp", "ToolOrientDown"})
    if (QAction* a = Action(name)) a->setChecked(std::string_view(name) == "ToolOrientRight");
  if (editor_) editor_->UpdateUndoAction();
  RepaintCanvas();
}

void TMainWindow::NewCircuit() { documents_->New(); }

void TMainWindow::OpenDownLoadFile(const std::string& name, suite::TOpenRequest request) {
  documents_->Open(name, request);
}

bool TMainWindow::LoadCircuitFile(const std::string& localPath, suite::TLoadRequest request) {
  return documents_->Load(localPath, request);
}

bool TMainWindow::AskSaveModified() { return documents_->AskSaveModified(); }

bool TMainWindow::SaveCircuit(TSaveKind kind) { return documents_->Save(kind); }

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

void TMainWindow::AddRecentFile(const std::string& name, bool marked) { documents_->AddRecentFile(name, marked); }

void TMainWindow::GetRecentFile(int index, bool& marked, std::string& name) const {
  documents_->GetRecentFile(index, marked, name);
}

void TMainWindow::UpdateRecentMenu() {
  bool any = false;
  for (int n = 1; n <= 8; ++n) {
    QAction* a = Action("FileMostRecent" + std::to_string(n));
    if (!a) continue;
    bool marked = false;
    std::string name;
    GetRecentFile(n, marked, name);
    if (name.empty()) {
      a->setVisible(false);
      a->setText(QString());
      a->setToolTip(QString());
      continue;
    }
    any = true;
    a->setVisible(true);
    a->setText(QStringLiteral("&%1  %2").arg(n).arg(QString::fromStdString(NamePartOf(name))));
    a->setToolTip(QStringLiteral("Open:  \"%1\"").arg(QString::fromStdString(name)));
  }
  if (QAction* none = Action("NoRecentFile")) none->setVisible(!any);
}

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
