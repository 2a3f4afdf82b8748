// The circuit file's life in the main window: new, open, load, the save
// question, save and save as, and the recent files.

#include "circuit/editor/CircuitDocuments.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

#include "suite/ui/Download.h"
#include "suite/Services.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "platform/TracedError.h"
#include "platform/HostServices.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/CircuitFile.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/settings/Settings.h"
#include "circuit/values/TraceSites.h"

namespace zelk::ui {

namespace {

using suite::TTitleNotice;

const char* const kCircuitFilter = "Digital Circuit Simulator File (*.pbs);;All Files (*)";

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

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

suite::TChangedFileAnswer TCircuitDocuments::THost::AskAboutChangedFile(const std::string& fileName) {
  switch (Box(suite::ChangedFileQuestion(fileName), "Digital Circuit Simulator",
              platform::MB_YESNOCANCEL | platform::MB_ICONWARNING)) {
    case platform::IDYES:
      return suite::TChangedFileAnswer::Overwrite;
    case platform::IDNO:
      return suite::TChangedFileAnswer::SaveAs;
    default:
      return suite::TChangedFileAnswer::Cancel;
  }
}

TCircuitDocuments::TCircuitDocuments(TCircuitDocument& document, TSettings& settings, THost& host)
    : document_(document), settings_(settings), host_(host) {}

TCircuitDatabase& TCircuitDocuments::Database() const { return document_.Database(); }

void TCircuitDocuments::ClearToDefaults() {
  downloaded_ = false;
  Database().SetPaperFormat(PaperIndexOfSetting(settings_.PaperFormat));
  document_.SetZoom(settings_.DefaultZoomLevel);
}

void TCircuitDocuments::New() {
  host_.EndRun();
  host_.ClearRunMessages();
  host_.ResetEditor();
  host_.HideCheckList();
  if (!host_.CloseTimingWindow() || !AskSaveModified()) return;
  document_.Clear();
  knownFile_.Forget();
  host_.SetCompileNeeded(true);
  host_.ShowCaption("", TTitleNotice::TellBrowser);
  ClearToDefaults();
  Database().FPGABoard = 0;
  host_.ResetView();
  host_.ShowStatus("New circuit");
  host_.ShowStoppedControls();
}

void TCircuitDocuments::Open(const std::string& nameIn, suite::TOpenRequest request) {
  std::string localPath;
  bool isTemporary = false;
  // An address fetched to a temporary copy is a download, whatever was asked:
  // saving it must ask for a name, never write into the copy.
  bool downloaded = request.Downloaded;
  try {
    host_.EndRun();
    host_.ClearRunMessages();
    host_.HideCheckList();
    std::string name = nameIn;
    if (request.AskName) {
      if (!host_.AskFileName(name, OpenDialogFolder(Database().FullFileName(), settings_.LastPathUsed), kCircuitFilter,
                             TFileDialogKind::Open))
        return;
    }
    if (name.empty()) return;
    if (!host_.FetchFile(name, localPath, downloaded, isTemporary) || localPath.empty()) {
      if (isTemporary && !localPath.empty()) suite::RemoveTemporaryDownload(localPath);
      return;
    }
    if (Load(localPath, suite::LoadRequestOf(request, downloaded)))
      AddRecentFile(suite::RecentFileEntry(name, localPath), downloaded);
  } catch (const std::exception& e) {
    host_.ReportFailure("OpenDownLoadFile", e);
  }
  if (isTemporary && !localPath.empty()) suite::RemoveTemporaryDownload(localPath);
}

bool TCircuitDocuments::Load(const std::string& localPath, suite::TLoadRequest request) {
  if (!host_.CloseTimingWindow() || !AskSaveModified()) return false;
  document_.Clear();
  host_.SetCompileNeeded(true);
  // What is no circuit file at all (a folder, a FIFO, a device, a file far
  // larger than any circuit) is refused at once, saying why; the stamp is
  // taken before the read, so a change during it is noticed at the save.
  std::string readFailure;
  platform::TFileStamp stamp;
  bool loaded = false;
  if (platform::CheckRegularFile(localPath, kMaxCircuitFileBytes, kCircuitFileKind, readFailure, &stamp)) {
    try {
      loaded = Database().LoadFromFile(localPath);
    } catch (const std::exception& e) {
      host_.ReportFailure("LoadCircuitFile", e);
      loaded = false;
    }
  }
  host_.ResetEditor();
  if (loaded) {
    host_.ResetView();
    host_.ShowStatus("Circuit \"" + Database().FileName() + "\" loaded");
    host_.ShowCaption(Database().FileName(), request.Notice);
    downloaded_ = request.Downloaded;
    // A download's copy is never saved to: its save asks for a name.
    if (request.Downloaded) {
      knownFile_.Forget();
    } else {
      knownFile_.Record(localPath, stamp);
      settings_.LastPathUsed = FolderOf(localPath);
    }
    host_.ShowStoppedControls();
    return true;
  }
  document_.Clear();
  knownFile_.Forget();
  host_.ShowCaption(Database().FileName(), TTitleNotice::TellBrowser);
  ClearToDefaults();
  host_.ResetView();
  std::string message = "Error loading the circuit file: \r\n\"" + NamePartOf(localPath) + "\"";
  if (!readFailure.empty()) message += "\r\n\r\nThe file could not be read: " + readFailure + ".";
  host_.Box(message, "Digital Circuit Simulator", platform::MB_OK | platform::MB_ICONERROR);
  return false;
}

bool TCircuitDocuments::AskSaveModified() {
  if (!Database().Modified()) return true;
  host_.NotifyDialogPending();
  const std::string name = Database().FileName().empty() ? std::string("Unnamed") : Database().FileName();
  const int answer =
      host_.Box("Current file \"" + name + "\" has been modified!\rWould you save it, before to continue?",
                "Digital Circuit Simulator", platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
  if (answer == platform::IDYES) return Save(TSaveKind::Save);
  return answer == platform::IDNO;
}

bool TCircuitDocuments::Save(TSaveKind kind) {
  host_.EndRun();
  host_.ResetEditor();
  TCircuitDatabase& db = Database();
  // A new empty circuit has nothing to write; one that was emptied after it
  // was saved is written, or its file would keep the old circuit.
  if (db.IsEmpty() && (db.FileName().empty() || !db.Modified())) return true;
  std::string target = db.FullFileName();
  if (downloaded_ || kind == TSaveKind::SaveAs || db.FileName().empty()) {
    std::string proposed = db.FileName().empty() ? std::string("Unnamed") : db.FileName();
    if (!host_.AskFileName(proposed, settings_.LastPathUsed, kCircuitFilter, TFileDialogKind::Save)) return false;
    target = proposed;
    if (std::filesystem::path(target).extension().empty()) target += ".pbs";
  }
  // A read-only file is the user's to protect: it is never replaced (the
  // save writes a new file and renames it over the old one, which the
  // folder's rights alone would allow).
  if (platform::IsReadOnlyFile(target)) {
    host_.Box("The file \"" + target +
                  "\" is read-only: it has not been replaced.\rUse \"Save As...\" to save the circuit "
                  "under another name.",
              "Digital Circuit Simulator", platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  // Another window or program saved this file since it was read or written
  // here: replacing it silently would lose their work.
  if (knownFile_.ChangedOnDisk(target)) {
    host_.NotifyDialogPending();
    switch (host_.AskAboutChangedFile(target)) {
      case suite::TChangedFileAnswer::Overwrite:
        break;
      case suite::TChangedFileAnswer::SaveAs:
        return Save(TSaveKind::SaveAs);
      case suite::TChangedFileAnswer::Cancel:
        return false;
    }
  }
  // A file that cannot be written leaves the circuit as it was: still
  // modified, nothing discarded.
  bool saved = false;
  try {
    saved = db.SaveToFile(target);
  } catch (const std::exception& e) {
    host_.ReportFailure("SaveCircuit", e);
    return false;
  }
  if (!saved) {
    host_.ShowException(platform::WithTrace(TraceText(TTraceSite::ZELKMainFormSaveCircuit),
                                            "The circuit file \"" + target + "\" could not be written."));
    return false;
  }
  downloaded_ = false;
  knownFile_.Record(target);
  host_.ShowCaption(db.FileName(), TTitleNotice::TellBrowser);
  AddRecentFile(db.FullFileName(), false);
  settings_.LastPathUsed = FolderOf(db.FullFileName());
  host_.ShowStatus("Circuit \"" + db.FileName() + "\" saved");
  if (!settings_.UndoAfterSave) {
    db.ClearUndoList();
    host_.UndoListChanged();
  }
  return true;
}

void TCircuitDocuments::AddRecentFile(const std::string& name, bool marked) {
  if (platform::AddRecentFile(recentFiles_, name, marked)) host_.RecentFilesChanged();
}

void TCircuitDocuments::GetRecentFile(int index, bool& marked, std::string& name) const {
  platform::GetRecentFile(recentFiles_, index, marked, name);
}

}  // namespace zelk::ui
