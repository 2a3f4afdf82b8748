// The document commands of the main window: new, open, the save question,
// save, the caption and the recent files.

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "circuit/values/TraceSites.h"
#include "suite/ui/Download.h"
#include "suite/Channel.h"
#include "suite/Services.h"
#include "platform/SafeFile.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/timing/ui/TimingWindow.h"

namespace zelk::ui {

namespace {

const char* const kCircuitFilter = "Digital Circuit Simulator File (*.pbs);;All Files (*)";

std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

// Where File > Open starts: beside the open circuit (a lesson's file too);
// else in the folder used last; else in the documents folder.  The
// temporary folder itself (the suite's stand-in for a missing documents
// folder, and a started program's working folder) holds no circuits.
std::string OpenDialogFolder(const std::string& circuitFile, const std::string& lastUsed) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto usable = [&](const fs::path& folder) { return folder.is_absolute() && fs::is_directory(folder, ec); };
  if (!circuitFile.empty()) {
    const fs::path folder = fs::path(circuitFile).parent_path();
    if (usable(folder)) return folder.string();
  }
  std::string temp;
  suite::GetTempFolder(temp);
  if (!lastUsed.empty() && usable(lastUsed) && !fs::equivalent(lastUsed, temp, ec)) return lastUsed;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && usable(documents.toStdString())) return documents.toStdString();
  return QDir::homePath().toStdString();
}

// The text after the last separator of a path or URL.
std::string NamePartOf(const std::string& entry) {
  const size_t cut = entry.find_last_of("\\/:");
  return cut == std::string::npos ? entry : entry.substr(cut + 1);
}

}  // namespace

void TZELKMainForm::ResetViewForDocument() {
  const int32_t zoom = std::clamp(circuitDocument_->GetZoom(), kMinZoom, kMaxZoom);
  circuitDocument_->SetZoom(zoom);
  SetupScrollArea(zoom, false);
  ScrollToOrigin();
  UpdateZoomActions();
  if (QAction* a = Action("ToolPointer")) a->setChecked(true);
  Database().PlacementRecord().Orientation = 0;
  Database().ResetTapAutoIncrement();
  for (const char* name : {"ToolOrientRight", "ToolOrientLeft", "ToolOrientUp", "ToolOrientDown"})
    if (QAction* a = Action(name)) a->setChecked(std::string_view(name) == "ToolOrientRight");
  if (editor_) editor_->UpdateUndoAction();
  RepaintCanvas();
}

void TZELKMainForm::NewCircuit() {
  if (circuitDocument_->GetRunState() != 0) StopSimulation();
  running_ = false;
  ClearAnimationMessages();
  UpdateSimulationControls(0);
  ResetEditorState();
  HideCheckList();
  if (!CloseTimingWindow() || !AskSaveModified()) return;
  circuitDocument_->Clear();
  SetCompileNeeded(true);
  UpdateCaption("", true);
  downloadedFile_ = false;
  Database().SetPaperFormat(PaperIndexOfSetting(settings_.PaperFormat));
  circuitDocument_->SetZoom(settings_.DefaultZoomLevel);
  Database().FPGABoard = 0;
  ResetViewForDocument();
  ShowStatusMessage("New circuit");
  UpdateSimulationControls(0);
}

void TZELKMainForm::OpenDownLoadFile(const std::string& nameIn, bool downloaded, bool askName, bool notifyTitle) {
  std::string localPath;
  bool isTemporary = false;
  try {
    if (circuitDocument_->GetRunState() != 0) StopSimulation();
    running_ = false;
    ClearAnimationMessages();
    UpdateSimulationControls(0);
    HideCheckList();
    std::string name = nameIn;
    if (askName) {
      if (!RunFileDialog(name, OpenDialogFolder(Database().FullFileName(), settings_.LastPathUsed), kCircuitFilter,
                         false))
        return;
    }
    if (name.empty()) return;
    if (!suite::OpenOrDownloadFile(name, localPath, this, downloaded, isTemporary, &host_) || localPath.empty()) {
      if (isTemporary && !localPath.empty()) suite::RemoveTemporaryDownload(localPath);
      return;
    }
    std::string listed = name;
    if (!suite::IsURL(listed)) listed = localPath;
    if (LoadCircuitFile(localPath, downloaded, notifyTitle)) AddRecentFile(listed, downloaded);
  } catch (const std::exception& e) {
    ReportFailure("OpenDownLoadFile", e);
  }
  if (isTemporary && !localPath.empty()) suite::RemoveTemporaryDownload(localPath);
}

bool TZELKMainForm::LoadCircuitFile(const std::string& localPath, bool downloaded, bool notifyTitle) {
  if (!CloseTimingWindow() || !AskSaveModified()) return false;
  circuitDocument_->Clear();
  SetCompileNeeded(true);
  bool loaded = false;
  try {
    loaded = Database().LoadFromFile(localPath);
  } catch (const std::exception& e) {
    ReportFailure("LoadCircuitFile", e);
    loaded = false;
  }
  ResetEditorState();
  if (loaded) {
    ResetViewForDocument();
    ShowStatusMessage("Circuit \"" + Database().FileName() + "\" loaded");
    UpdateCaption(Database().FileName(), notifyTitle);
    downloadedFile_ = downloaded;
    if (!downloaded) settings_.LastPathUsed = FolderOf(localPath);
    UpdateSimulationControls(0);
    return true;
  }
  circuitDocument_->Clear();
  UpdateCaption(Database().FileName(), true);
  downloadedFile_ = false;
  Database().SetPaperFormat(PaperIndexOfSetting(settings_.PaperFormat));
  circuitDocument_->SetZoom(settings_.DefaultZoomLevel);
  ResetViewForDocument();
  Box("Error loading the circuit file: \r\n\"" + NamePartOf(localPath) + "\"", "Digital Circuit Simulator",
      platform::MB_OK | platform::MB_ICONERROR);
  return false;
}

bool TZELKMainForm::AskSaveModified() {
  if (!Database().Modified()) return true;
  NotifyDialogPending();
  const std::string name = Database().FileName().empty() ? std::string("Unnamed") : Database().FileName();
  const int answer = Box("Current file \"" + name + "\" has been modified!\rWould you save it, before to continue?",
                         "Digital Circuit Simulator", platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
  if (answer == platform::IDYES) return SaveCircuit(TSaveKind::Save);
  return answer == platform::IDNO;
}

bool TZELKMainForm::SaveCircuit(TSaveKind kind) {
  if (circuitDocument_->GetRunState() != 0) StopSimulation();
  running_ = false;
  UpdateSimulationControls(0);
  ResetEditorState();
  TCircuitDatabase& db = Database();
  // A new empty circuit has nothing to write; one that was emptied after it
  // was saved is written, or its file would keep the old circuit.
  if (db.IsEmpty() && (db.FileName().empty() || !db.Modified())) return true;
  std::string target = db.FullFileName();
  if (downloadedFile_ || kind == TSaveKind::SaveAs || db.FileName().empty()) {
    std::string proposed = db.FileName().empty() ? std::string("Unnamed") : db.FileName();
    if (!RunFileDialog(proposed, settings_.LastPathUsed, kCircuitFilter, true)) return false;
    target = proposed;
    if (std::filesystem::path(target).extension().empty()) target += ".pbs";
  }
  // A read-only file is the user's to protect: it is never replaced (the
  // save writes a new file and renames it over the old one, which the
  // folder's rights alone would allow).
  if (platform::IsReadOnlyFile(target)) {
    Box("The file \"" + target + "\" is read-only: it has not been replaced.\rUse \"Save As...\" to save the circuit "
        "under another name.",
        "Digital Circuit Simulator", platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  // A file that cannot be written leaves the circuit as it was: still
  // modified, nothing discarded.
  bool saved = false;
  try {
    saved = db.SaveToFile(target);
  } catch (const std::exception& e) {
    ReportFailure("SaveCircuit", e);
    return false;
  }
  if (!saved) {
    host_.ShowException(platform::WithTrace(TraceText(TTraceSite::ZELKMainFormSaveCircuit),
                                            "The circuit file \"" + target + "\" could not be written."));
    return false;
  }
  downloadedFile_ = false;
  UpdateCaption(db.FileName(), true);
  AddRecentFile(db.FullFileName(), false);
  settings_.LastPathUsed = FolderOf(db.FullFileName());
  ShowStatusMessage("Circuit \"" + db.FileName() + "\" saved");
  if (!settings_.UndoAfterSave) {
    db.ClearUndoList();
    if (editor_) editor_->UpdateUndoAction();
  }
  return true;
}

void TZELKMainForm::UpdateCaption(const std::string& name, bool notifyTitle) {
  const std::string caption = programTitle_ + " - [" + (name.empty() ? std::string("Unnamed") : name) + "]";
  setWindowTitle(QString::fromStdString(caption));
  if (ipcTool_) {
    try {
      ipcTool_->SetTitle(caption, notifyTitle ? 1 : 0);
    } catch (const std::exception& e) {
      ReportFailure("UpdateCaption", e);
    }
  }
}

void TZELKMainForm::AddRecentFile(const std::string& name, bool marked) {
  if (platform::AddRecentFile(recentFiles_, name, marked)) UpdateRecentMenu();
}

void TZELKMainForm::GetRecentFile(int index, bool& marked, std::string& name) const {
  platform::GetRecentFile(recentFiles_, index, marked, name);
}

void TZELKMainForm::UpdateRecentMenu() {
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

bool TZELKMainForm::CloseTimingWindow() {
  TTimingDiagramForm* form = TimingWindow();
  if (!form) return true;
  if (!form->FormCloseQuery()) return false;
  // Closed for good before the caller goes on (its save question, a new
  // document): nothing is left on the old network.
  form->FormClose();
  delete form;
  return true;
}

}  // namespace zelk::ui
