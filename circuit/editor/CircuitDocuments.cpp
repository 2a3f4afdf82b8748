// The circuit file's life in the main window: new, open, load, the save
// question, save and save as, and the recent files, each returning what
// happened for the window to show.

#include "circuit/editor/CircuitDocuments.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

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

suite::TChangedFileAnswer TDocumentQuestions::AskAboutChangedFile(const std::string& fileName) {
  switch (Ask(suite::ChangedFileQuestion(fileName), "Digital Circuit Simulator",
              platform::MB_YESNOCANCEL | platform::MB_ICONWARNING)) {
    case platform::IDYES:
      return suite::TChangedFileAnswer::Overwrite;
    case platform::IDNO:
      return suite::TChangedFileAnswer::SaveAs;
    default:
      return suite::TChangedFileAnswer::Cancel;
  }
}

TCircuitDocuments::TCircuitDocuments(TCircuitDocument& document, TSettings& settings, TDocumentQuestions& questions)
    : document_(document), settings_(settings), questions_(questions) {}

TCircuitDatabase& TCircuitDocuments::Database() const { return document_.Database(); }

void TCircuitDocuments::ClearToDefaults() {
  downloaded_ = false;
  Database().SetPaperFormat(PaperIndexOfSetting(settings_.PaperFormat));
  document_.SetZoom(settings_.DefaultZoomLevel);
}

bool TCircuitDocuments::MayDiscard(TDocumentOutcome& outcome) {
  TDocumentOutcome asked = AskSaveModified();
  const bool may = asked.Done;
  // What the save did (or why it failed) is shown before the rest.
  outcome.SavedFirst.push_back(std::move(asked));
  return may;
}

TDocumentOutcome TCircuitDocuments::New() {
  TDocumentOutcome outcome;
  if (!questions_.CloseTimingWindow() || !MayDiscard(outcome)) return outcome;
  document_.Clear();
  knownFile_.Forget();
  outcome.Circuit = TDocumentOutcome::TCircuit::Fresh;
  outcome.Caption = {{}, TTitleNotice::TellBrowser};
  ClearToDefaults();
  Database().FPGABoard = 0;
  outcome.Status = "New circuit";
  outcome.Done = true;
  return outcome;
}

TDocumentOutcome TCircuitDocuments::Open(const std::string& nameIn, suite::TOpenRequest request) {
  TDocumentOutcome outcome;
  std::string localPath;
  bool isTemporary = false;
  // An address fetched to a temporary copy is a download, whatever was asked:
  // saving it must ask for a name, never write into the copy.
  bool downloaded = request.Downloaded;
  try {
    std::string name = nameIn;
    if (request.AskName) {
      if (!questions_.AskFileName(name, OpenDialogFolder(Database().FullFileName(), settings_.LastPathUsed),
                                  kCircuitFilter, TFileDialogKind::Open))
        return outcome;
    }
    if (name.empty()) return outcome;
    if (!questions_.FetchFile(name, localPath, downloaded, isTemporary) || localPath.empty()) {
      if (isTemporary && !localPath.empty()) suite::RemoveTemporaryDownload(localPath);
      return outcome;
    }
    LoadInto(localPath, suite::LoadRequestOf(request, downloaded), outcome);
    if (outcome.Done) outcome.RecentFilesChanged = AddRecentFile(suite::RecentFileEntry(name, localPath), downloaded);
  } catch (const std::exception& e) {
    outcome.FailedOperation = "OpenDownLoadFile";
    outcome.FailureText = e.what();
  }
  if (isTemporary && !localPath.empty()) suite::RemoveTemporaryDownload(localPath);
  return outcome;
}

TDocumentOutcome TCircuitDocuments::Load(const std::string& localPath, suite::TLoadRequest request) {
  TDocumentOutcome outcome;
  LoadInto(localPath, request, outcome);
  return outcome;
}

void TCircuitDocuments::LoadInto(const std::string& localPath, suite::TLoadRequest request, TDocumentOutcome& outcome) {
  if (!questions_.CloseTimingWindow() || !MayDiscard(outcome)) return;
  document_.Clear();
  // Empty until it loaded: the window treats it as a new circuit to compile.
  outcome.Circuit = TDocumentOutcome::TCircuit::Emptied;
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
      outcome.FailedOperation = "LoadCircuitFile";
      outcome.FailureText = e.what();
      loaded = false;
    }
  }
  if (loaded) {
    outcome.Circuit = TDocumentOutcome::TCircuit::Loaded;
    outcome.Status = "Circuit \"" + Database().FileName() + "\" loaded";
    outcome.Caption = {Database().FileName(), request.Notice};
    downloaded_ = request.Downloaded;
    // A download's copy is never saved to: its save asks for a name.
    if (request.Downloaded) {
      knownFile_.Forget();
    } else {
      knownFile_.Record(localPath, stamp);
      settings_.LastPathUsed = FolderOf(localPath);
    }
    outcome.Done = true;
    return;
  }
  document_.Clear();
  knownFile_.Forget();
  outcome.Caption = {Database().FileName(), TTitleNotice::TellBrowser};
  ClearToDefaults();
  outcome.Message = "Error loading the circuit file: \r\n\"" + NamePartOf(localPath) + "\"";
  if (!readFailure.empty()) outcome.Message += "\r\n\r\nThe file could not be read: " + readFailure + ".";
  outcome.MessageFlags = platform::MB_OK | platform::MB_ICONERROR;
}

TDocumentOutcome TCircuitDocuments::AskSaveModified() {
  TDocumentOutcome outcome;
  if (!Database().Modified()) {
    outcome.Done = true;
    return outcome;
  }
  questions_.NotifyDialogPending();
  const std::string name = Database().FileName().empty() ? std::string("Unnamed") : Database().FileName();
  const int answer =
      questions_.Ask("Current file \"" + name + "\" has been modified!\rWould you save it, before to continue?",
                     "Digital Circuit Simulator", platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
  if (answer == platform::IDYES) return Save(TSaveKind::Save);
  outcome.Done = answer == platform::IDNO;
  return outcome;
}

TDocumentOutcome TCircuitDocuments::Save(TSaveKind kind) {
  TDocumentOutcome outcome;
  questions_.EndRunForSave();
  TCircuitDatabase& db = Database();
  // A new empty circuit has nothing to write; one that was emptied after it
  // was saved is written, or its file would keep the old circuit.
  if (db.IsEmpty() && (db.FileName().empty() || !db.Modified())) {
    outcome.Done = true;
    return outcome;
  }
  std::string target = db.FullFileName();
  if (downloaded_ || kind == TSaveKind::SaveAs || db.FileName().empty()) {
    std::string proposed = db.FileName().empty() ? std::string("Unnamed") : db.FileName();
    if (!questions_.AskFileName(proposed, settings_.LastPathUsed, kCircuitFilter, TFileDialogKind::Save))
      return outcome;
    target = proposed;
    if (std::filesystem::path(target).extension().empty()) target += ".pbs";
  }
  // A read-only file is the user's to protect: it is never replaced (the
  // save writes a new file and renames it over the old one, which the
  // folder's rights alone would allow).
  if (platform::IsReadOnlyFile(target)) {
    outcome.Message = "The file \"" + target +
                      "\" is read-only: it has not been replaced.\rUse \"Save As...\" to save the circuit "
                      "under another name.";
    outcome.MessageFlags = platform::MB_OK | platform::MB_ICONWARNING;
    return outcome;
  }
  // Another window or program saved this file since it was read or written
  // here: replacing it silently would lose their work.
  if (knownFile_.ChangedOnDisk(target)) {
    questions_.NotifyDialogPending();
    switch (questions_.AskAboutChangedFile(target)) {
      case suite::TChangedFileAnswer::Overwrite:
        break;
      case suite::TChangedFileAnswer::SaveAs:
        return Save(TSaveKind::SaveAs);
      case suite::TChangedFileAnswer::Cancel:
        return outcome;
    }
  }
  // A file that cannot be written leaves the circuit as it was: still
  // modified, nothing discarded.
  bool saved = false;
  try {
    saved = db.SaveToFile(target);
  } catch (const std::exception& e) {
    outcome.FailedOperation = "SaveCircuit";
    outcome.FailureText = e.what();
    return outcome;
  }
  if (!saved) {
    outcome.Exception = platform::WithTrace(TraceText(TTraceSite::ZELKMainFormSaveCircuit),
                                            "The circuit file \"" + target + "\" could not be written.");
    return outcome;
  }
  downloaded_ = false;
  knownFile_.Record(target);
  outcome.Done = true;
  outcome.Written = true;
  outcome.Caption = {db.FileName(), TTitleNotice::TellBrowser};
  outcome.RecentFilesChanged = AddRecentFile(db.FullFileName(), false);
  settings_.LastPathUsed = FolderOf(db.FullFileName());
  outcome.Status = "Circuit \"" + db.FileName() + "\" saved";
  if (!settings_.UndoAfterSave) {
    db.ClearUndoList();
    outcome.UndoListCleared = true;
  }
  return outcome;
}

bool TCircuitDocuments::AddRecentFile(const std::string& name, bool marked) {
  return platform::AddRecentFile(recentFiles_, name, marked);
}

void TCircuitDocuments::GetRecentFile(int index, bool& marked, std::string& name) const {
  platform::GetRecentFile(recentFiles_, index, marked, name);
}

}  // namespace zelk::ui
