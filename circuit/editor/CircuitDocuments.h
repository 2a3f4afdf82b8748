#pragma once
// The circuit file's life in the main window: which file the circuit came
// from and whether it was downloaded, new, open and load, the save question,
// save and save as, and the recent files.  The window owns one and answers
// its questions through THost (dialogs, boxes, the view, the run).
//
// Invariants: a circuit is discarded only after the save question allowed
// it; a circuit that was not written (cancelled, read-only, failed) stays
// modified and the user is told why; the file is written only by the
// database's save, which replaces it atomically; a file someone else
// changed since it was read or written here is replaced only when the user
// says so.

#include <cstdint>
#include <exception>
#include <string>

#include "suite/SaveKind.h"
#include "suite/ui/ChangedFileQuestion.h"
#include "suite/ui/Download.h"
#include "platform/FileStamp.h"
#include "platform/qt/RecentFiles.h"

namespace zelk {
class TCircuitDocument;
class TCircuitDatabase;
}  // namespace zelk

namespace zelk::ui {

struct TSettings;

// What a file dialog asks for: an existing file to open, or a name to
// save under.
enum class TFileDialogKind : uint8_t { Open, Save };

// Save writes to the circuit's file (asking a name only when it has none or
// came from a download); Save As always asks.
using suite::TSaveKind;

class TCircuitDocuments {
 public:
  // What the window does for the documents.
  class THost {
   public:
    virtual ~THost() = default;
    // Ends a run (if any) and shows the stopped controls.
    virtual void EndRun() = 0;
    // The controls of a stopped run.
    virtual void ShowStoppedControls() = 0;
    virtual void ClearRunMessages() = 0;
    virtual void HideCheckList() = 0;
    virtual void ResetEditor() = 0;
    // True when there is no timing window or it agreed to close.
    virtual bool CloseTimingWindow() = 0;
    // Name holds the proposed name on entry and the chosen one on return;
    // false when cancelled.
    virtual bool AskFileName(std::string& name, const std::string& folder, const std::string& filter,
                             TFileDialogKind kind) = 0;
    virtual int Box(const std::string& text, const std::string& caption, unsigned flags) = 0;
    virtual void NotifyDialogPending() = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    // A failure of Operation, with the window's trace in front.
    virtual void ReportFailure(const char* operation, const std::exception& e) = 0;
    virtual void ShowException(const std::string& message) = 0;
    // The page, zoom and tools of a fresh document.
    virtual void ResetView() = 0;
    virtual void SetCompileNeeded(bool needed) = 0;
    virtual void ShowCaption(const std::string& name, suite::TTitleNotice notice) = 0;
    virtual void RecentFilesChanged() = 0;
    virtual void UndoListChanged() = 0;
    // A local copy of Name (a path or an address); false when there is none
    // (already reported).  Downloaded comes back true when the copy has no
    // name of its own; IsTemporary: the copy is removed after loading.
    virtual bool FetchFile(const std::string& name, std::string& localPath, bool& downloaded, bool& isTemporary) = 0;
    // A save would replace FileName, which someone changed on disk since
    // it was read or written here.  By default the question goes to Box.
    virtual suite::TChangedFileAnswer AskAboutChangedFile(const std::string& fileName);
  };

  TCircuitDocuments(TCircuitDocument& document, TSettings& settings, THost& host);

  void New();
  // Asks a name when AskName, fetches the file and loads it; it goes into
  // the recent files when it loaded.
  void Open(const std::string& name, suite::TOpenRequest request);
  // False (after a message) when the file was not loaded or the current
  // circuit was kept; a failed load leaves an empty unnamed circuit.
  bool Load(const std::string& localPath, suite::TLoadRequest request);
  // True when the caller may discard the current circuit.
  bool AskSaveModified();
  // False when the circuit was not saved; it then stays modified.
  bool Save(TSaveKind kind);

  // The circuit came from a download: a save asks for a name.
  bool Downloaded() const { return downloaded_; }

  void AddRecentFile(const std::string& name, bool marked);
  void GetRecentFile(int index, bool& marked, std::string& name) const;
  const platform::TRecentFileList& RecentFiles() const { return recentFiles_; }
  platform::TRecentFileList& RecentFiles() { return recentFiles_; }

 private:
  TCircuitDatabase& Database() const;
  // Empty circuit, unnamed, paper and zoom from the settings.
  void ClearToDefaults();

  TCircuitDocument& document_;
  TSettings& settings_;
  THost& host_;
  platform::TRecentFileList recentFiles_;
  bool downloaded_ = false;
  // The circuit's file as it was read or last written.
  platform::TKnownFile knownFile_;
};

}  // namespace zelk::ui
