// The source documents of the emulator window: new, open, save, close,
// print, recent files, drops and the file named on the command line.

#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "suite/ui/ChangedFileQuestion.h"
#include "suite/ui/Download.h"
#include "suite/Channel.h"
#include "suite/Services.h"
#include "micro/vorp/MainWindow.h"
#include "micro/SourceFile.h"
#include "platform/TracedError.h"
#include "platform/qt/PrintFile.h"

namespace vex8::vorp {

namespace fs = std::filesystem;
using platform::MB_ICONWARNING;
using platform::MB_OK;
using platform::MB_YESNOCANCEL;

namespace {
std::string BaseName(const std::string& name) { return fs::path(name).filename().string(); }
std::string FolderOf(const std::string& name) { return fs::path(name).parent_path().string(); }

// Asks the file system whether both names lead to one file, so two spellings of the same path
// match. An empty name, a missing file or a failed lookup counts as different.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}
}  // namespace

// Name proposes a file on entry and receives the choice; it stays as it was when the system dialog
// is cancelled. A FileDialog handler in the start options replaces the dialog and everything below
// it, including the added extension.
bool TMainWindow::ChooseFile(std::string& name, bool save) {
  if (start_.FileDialog) return start_.FileDialog(name, options_.LastPathUsed, save);
  const QString filter = QStringLiteral("VEX8 Micro-Computer Emulator File (*.vx8);;All Files (*)");
  const QString start = QString::fromStdString(options_.LastPathUsed + "/" + name);
  const QString chosen = save ? QFileDialog::getSaveFileName(this, QString(), start, filter)
                              : QFileDialog::getOpenFileName(this, QString(), start, filter);
  if (chosen.isEmpty()) return false;
  name = chosen.toStdString();
  // Only a name without extension is completed: "blink" becomes "blink.vx8", while "blink.asm"
  // stays.
  if (save && fs::path(name).extension().empty()) name += ".vx8";
  return true;
}

// True means the caller may discard the text. Cancel stops it, and so does Yes when the save fails
// or its file dialog is cancelled.
bool TMainWindow::AskSaveIfModified() {
  if (!editor_->document()->isModified()) return true;
  const std::string shown = fileName_.empty() ? std::string("Unnamed") : BaseName(fileName_);
  const int answer =
      Box("File \"" + shown + "\" has been modified. Do you want to save changes?", MB_YESNOCANCEL | MB_ICONWARNING);
  if (answer == platform::IDCANCEL) return false;
  if (answer == platform::IDYES) return SaveVX8File(TSaveKind::Save);
  // After No the document keeps its modified flag; OpenAssemblerFileByName relies on that for its
  // second question.
  return true;
}

// Both questions come before anything is cleared, so a refused page change or a cancelled save
// leaves the document and the machine as they were. The save also still needs fileName_, which is
// emptied further down.
void TMainWindow::New() {
  if (!SetPage(kEditorPage)) return;
  if (!AskSaveIfModified()) return;
  // loading_ is held only while the program itself replaces the editor's contents, to tell this
  // from the user's typing.
  loading_ = true;
  gutterLines_.clear();
  editor_->SetGutterMarks({});
  editor_->SetBreakpointLines({});
  editor_->clear();
  editor_->SetTabStops();
  loading_ = false;
  fileName_.clear();
  // The record belongs to the file of the previous document; the new one has no file yet.
  knownFile_.Forget();
  downloaded_ = false;
  SetCaptionFile({}, suite::TTitleNotice::TellBrowser);
  messages_->clear();
  editor_->document()->setModified(false);
  SetModified(false);
  emulator_->ClearProgram();
  emulator_->ResetDebugger();
  // Read after ResetDebugger, so the board shows the addresses the emulator holds now.
  SetSwitchesFromRecords(emulator_->GetPorts());
  emulator_->ClearMachine();
  RefreshSymbolTable();
  if (isVisible() && currentPage_ == kEditorPage) editor_->setFocus();
}

// New may return early after a cancelled question; the editor gets the focus in either case.
void TMainWindow::CloseDocument() {
  New();
  editor_->setFocus();
}

// Picks the target, checks it for foreign changes, then writes. The name, the downloaded mark and
// the modified flag change only after the write succeeded, so a failed or cancelled save leaves
// the document still marked as unsaved.
bool TMainWindow::SaveVX8File(TSaveKind kind) {
  if (kind == TSaveKind::SaveAs && !SetPage(kEditorPage)) return true;
  std::string target = fileName_;
  if (downloaded_ || kind == TSaveKind::SaveAs || fileName_.empty()) {
    std::string name = fileName_.empty() ? std::string("Unnamed") : BaseName(fileName_);
    if (!ChooseFile(name, true)) return false;
    target = name;
  }
  // Another window or program saved this file since it was read or written
  // here: replacing it silently would lose their work.
  if (knownFile_.ChangedOnDisk(target)) {
    switch (suite::AskAboutChangedFile(this, target, kProgramTitle, start_.MessageBox)) {
      case suite::TChangedFileAnswer::Overwrite:
        break;
      case suite::TChangedFileAnswer::SaveAs:
        // Starts over with a forced file dialog; the newly chosen target goes through the same
        // check for changes on disk.
        return SaveVX8File(TSaveKind::SaveAs);
      case suite::TChangedFileAnswer::Cancel:
        return false;
    }
  }
  try {
    // An empty editor writes a file without source lines, so that the old
    // text does not stay on disk.
    std::vector<std::string> lines;
    if (!editor_->document()->isEmpty()) lines = editor_->Lines();
    // Works on the local copy of the lines, so the text in the editor is not touched by saving.
    emulator_->WriteIOSettingBlock(lines);
    std::string error;
    if (!WriteSourceFile(target, lines, &error))
      throw std::runtime_error("The file could not be written (" + error + ").");
    // Recorded after the write; otherwise the next save would take this program's own change for
    // somebody else's.
    knownFile_.Record(target);
    editor_->document()->setModified(false);
    fileName_ = target;
    // A downloaded document becomes an ordinary one here: its next Save goes to this target
    // without asking for a name.
    downloaded_ = false;
    SetCaptionFile(fileName_, suite::TTitleNotice::TellBrowser);
    AddRecentFile(fileName_, false);
    options_.LastPathUsed = FolderOf(fileName_);
    return true;
  } catch (const std::exception& e) {
    host_.ShowException(
        "TVORPMainForm.SaveVX8File\r\nFile system error, or insufficient autorization to save the file \"" + target +
        "\" at this location!\r\n\r\n" + e.what());
    return false;
  }
}

void TMainWindow::PrintSource() {
  QPrinter printer(QPrinter::HighResolution);
  // The lambda is called on the spot, so the system dialog is built only when the start options
  // bring no handler.
  const bool ok = start_.PrintDialog ? start_.PrintDialog(printer) : [&] {
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted;
  }();
  if (!ok) return;
  editor_->repaint();
  // Margins of 120/254 inch on every side.
  printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  printer.setDocName(QString::fromStdString(fileName_.empty() ? std::string("Unnamed") : BaseName(fileName_)));
  // A file printed to replaces the old one only once the pages are in it
  // whole; the editor tells nothing of how its painting ended.
  platform::TPrintout printout(printer);
  // Painting goes to the printout's device, not straight to the printer, so that Finish can
  // complete the output or report its failure.
  editor_->print(&printout.Device());
  if (!printout.Finish(true)) host_.ShowException(platform::WithTrace("TVORPMainForm.PrintSource", printout.Failure()));
}

// Resolves the name to a local file, fetching it if needed, loads it through
// OpenAssemblerFileByName and lists it as recent only when that succeeded.
void TMainWindow::OpenDownLoadFile(const std::string& name, suite::TOpenRequest request) {
  // Declared outside the try block because the cleanup at the end also runs after an exception.
  std::string local;
  bool temporary = false;
  try {
    if (!SetPage(kEditorPage)) return;
    std::string chosen = name;
    if (request.AskName && !ChooseFile(chosen, false)) return;
    bool fetched = false;
    if (!suite::OpenOrDownloadFile(chosen, local, this, fetched, temporary, &host_)) {
      // This return skips the cleanup at the end, so a partly made copy is removed here.
      if (temporary && !local.empty()) suite::RemoveTemporaryDownload(local);
      return;
    }
    // Either source sets the mark. A local file handed over by the suite is downloaded without
    // being temporary: Save asks for a name, yet the file is not deleted.
    const bool downloaded = request.Downloaded || fetched;
    if (OpenAssemblerFileByName(chosen, local, request.NotifyTitle, downloaded))
      AddRecentFile(suite::RecentFileEntry(chosen, local), downloaded);
  } catch (const std::exception& e) {
    host_.ShowException(std::string("TVORPMainForm.OpenDownLoadFile\r\n") + e.what());
  }
  // Only a copy this program downloaded is ever deleted.
  if (temporary && !local.empty()) suite::RemoveTemporaryDownload(local);
}

// Returns true only when the text was loaded; a refused page, a cancelled question, a missing file
// or a read error gives false. The machine is paused first, before any question is shown.
bool TMainWindow::OpenAssemblerFileByName(const std::string& name, const std::string& localFile, bool notifyTitle,
                                          bool downloaded) {
  (void)name;
  if (!emulator_->IsStopped()) emulator_->Pause();
  if (!SetPage(kEditorPage)) return false;
  if (!AskSaveIfModified()) return false;
  std::error_code ec;
  if (!fs::exists(localFile, ec)) {
    Box("File \"" + localFile + "\" does not exist or has been moved.", MB_OK | MB_ICONWARNING);
    return false;
  }
  // Compared after AskSaveIfModified, because that save may have given the document a new name,
  // even that of the file being opened.
  if (SameFile(localFile, fileName_)) {
    if (Box("File \"" + BaseName(localFile) + "\" is already in the editor.\r\nDo you want to reload it?",
            MB_YESNOCANCEL | MB_ICONWARNING) != platform::IDYES)
      return false;
    // Still modified here means the user answered No to saving above; reloading would now drop
    // those changes.
    if (editor_->document()->isModified()) {
      const int answer = Box("The file \"" + localFile +
                                 "\" currently loaded in the editor has been modified.\r\nDo you want to save it with "
                                 "another name, before reverting it to the previously saved version?",
                             MB_YESNOCANCEL | MB_ICONWARNING);
      if (answer == platform::IDCANCEL) return false;
      if (answer == platform::IDYES) SaveVX8File(TSaveKind::SaveAs);
    }
  }
  bool loaded = false;
  try {
    std::vector<std::string> lines;
    std::string error;
    platform::TFileStamp stamp;
    // Reading comes before any change to the editor, so an unreadable file leaves the current
    // document in place.
    if (!ReadSourceFile(localFile, lines, &error, &stamp))
      throw std::runtime_error("The file could not be read: " + error + ".");
    // Starts from the current addresses; a file without a setting block leaves the ports alone.
    TVEX8Ports ports = emulator_->GetPorts();
    if (StartsWithIOSettingBlock(lines)) {
      ReadIOSettingBlock(kIOSettingMarker, lines, ports);  // throws on a bad block, changing nothing
      emulator_->ApplyPortAddresses(ports);
      SetSwitchesFromRecords(emulator_->GetPorts());
    }
    gutterLines_.clear();
    editor_->SetGutterMarks({});
    editor_->SetBreakpointLines({});
    SetEditorText(lines);
    // For a download this is the path of the local copy; its base name is what the save dialog
    // proposes.
    fileName_ = localFile;
    // A download's copy is never saved to: its save asks for a name.
    if (downloaded) {
      knownFile_.Forget();
    } else {
      // Uses the stamp obtained with the reading, not one taken now, so a change made by another
      // program in between is still noticed.
      knownFile_.Record(localFile, stamp);
    }
    messages_->clear();
    editor_->document()->setModified(false);
    SetModified(false);
    emulator_->ClearProgram();
    emulator_->ClearMachine();
    RefreshSymbolTable();
    SetCaptionFile(localFile, notifyTitle ? suite::TTitleNotice::TellBrowser : suite::TTitleNotice::Quiet);
    downloaded_ = downloaded;
    // Downloads are left out, so the file dialogs do not start in the folder of a temporary copy.
    if (!downloaded) options_.LastPathUsed = FolderOf(localFile);
    loaded = true;
  } catch (const std::exception& e) {
    host_.ShowException("Error during reading of file \"" + localFile +
                        "\"\r\n\r\nTVORPMainForm.OpenAssemblerFileByName\r\n" + e.what());
  }
  editor_->setFocus();
  return loaded;
}

void TMainWindow::AddRecentFile(const std::string& name, bool downloaded) {
  platform::AddRecentFile(recent_, name, downloaded);
  UpdateRecentMenu();
}

// The actions FileRecent1 to FileRecent8 must exist before this runs, since they are used without
// a check. Slots without a name are hidden.
void TMainWindow::UpdateRecentMenu() {
  setUpdatesEnabled(false);
  for (int n = 1; n <= 8; ++n) {
    QAction* a = Action("FileRecent" + std::to_string(n));
    bool marked = false;
    std::string name;
    platform::GetRecentFile(recent_, n, marked, name);
    a->setVisible(!name.empty());
    // Slot 3 holding "/src/blink.vx8" shows as "3  blink.vx8", with 3 as its shortcut key; the
    // full path goes to the status tip.
    a->setText(QStringLiteral("&%1  %2").arg(n).arg(QString::fromStdString(BaseName(name))));
    a->setStatusTip(QStringLiteral("Open:  \"%1\"").arg(QString::fromStdString(name)));
    a->setToolTip(a->statusTip());
    // An unmarked entry gets 43, a marked one 45 when its name is a URL and 44 otherwise.
    a->setData(!marked ? 43 : (suite::IsURL(name) ? 45 : 44));
  }
  setUpdatesEnabled(true);
}

// BeginBusy returns true when other work is running, and then EndBusy must not be called. An empty
// slot does nothing; the stored mark is passed on, so a reopened download is again treated as one.
void TMainWindow::OpenRecentFile(int n) {
  if (BeginBusy()) return;
  bool marked = false;
  std::string name;
  platform::GetRecentFile(recent_, n, marked, name);
  if (!name.empty()) OpenDownLoadFile(name, {.Downloaded = marked, .NotifyTitle = true});
  EndBusy();
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// URLs that are not local files are left out, which can leave the list empty.
void TMainWindow::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  event->acceptProposedAction();
  OpenDroppedFiles(files);
}

// Only the first file is looked at: dropping "a.txt" and "b.vx8" in that order opens nothing. The
// extension may be in any case, such as ".VX8".
void TMainWindow::OpenDroppedFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  // The whole path of the first file counts.
  const std::string file = files.first().toStdString();
  if (QString::fromStdString(fs::path(file).extension().string())
          .compare(QStringLiteral(".vx8"), Qt::CaseInsensitive) != 0)
    return;
  OpenDownLoadFile(file, {.NotifyTitle = true});
  EndBusy();
}

// The name comes from the suite's tool when there is one, otherwise from the start arguments;
// without a name nothing is opened.
void TMainWindow::OpenCommandLineFile() {
  if (BeginBusy()) return;
  std::string name;
  bool runsAlone = true;
  if (ipcTool_) {
    ipcTool_->GetFileParam("vx8", name);
    runsAlone = ipcTool_->RunsAlone();
  } else {
    name = suite::CommandLineFile(start_.Arguments, "vx8");
  }
  // When the program does not run alone, the file is marked downloaded, so Save asks for a name
  // instead of writing over it.
  if (!name.empty()) OpenDownLoadFile(name, {.Downloaded = !runsAlone});
  EndBusy();
}

}  // namespace vex8::vorp
