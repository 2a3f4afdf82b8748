#pragma once
// The circuit file's life in the main window: which file the circuit came
// from and whether it was downloaded, new, open and load, the save question,
// save and save as, and the recent files.  Each command returns what
// happened (TDocumentOutcome) and the window shows it; in the middle of a
// command the part asks the window only what needs an answer
// (TDocumentQuestions: the file dialog, the save question, a file changed
// on disk, fetching a file, whether the run and the timing window may go).
//
// Invariants: a circuit is discarded only after the save question allowed
// it; a circuit that was not written (cancelled, read-only, failed) stays
// modified and the user is told why; the file is written only by the
// database's save, which replaces it atomically; a file someone else
// changed since it was read or written here is replaced only when the user
// says so.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// What a document command did, for the window to show in one place; the
// window shows it in this order (MainWindowDocuments.cpp).
struct TDocumentOutcome {
  // What became of the circuit in the window.
  enum class TCircuit : uint8_t {
    Kept,
    // A new empty one.
    Fresh,
    Loaded,
    // The empty unnamed one a failed load leaves.
    Emptied,
  };
  struct TCaption {
    std::string Name;
    suite::TTitleNotice Notice = suite::TTitleNotice::Quiet;
  };

  // The command did what was asked: the circuit was made, loaded or saved,
  // or (the save question) it may be discarded.
  bool Done = false;
  TCircuit Circuit = TCircuit::Kept;
  // The circuit was written to its file.
  bool Written = false;
  // The window's new caption (none: it stays).
  std::optional<TCaption> Caption;
  bool RecentFilesChanged = false;
  // For the status bar (empty: nothing).
  std::string Status;
  // The undo list was emptied after the save.
  bool UndoListCleared = false;
  // An exception broke Operation: the window shows What with its trace in
  // front.
  std::string FailedOperation;
  std::string FailureText;
  // A failure already traced, for the exception box.
  std::string Exception;
  // A message for a box (OK only), with the box's icon flags.
  std::string Message;
  unsigned MessageFlags = 0;
  // The save the save question asked for, shown before the rest: at most
  // one.
  std::vector<TDocumentOutcome> SavedFirst;
};

// What the documents part must ask the window in the middle of a command.
class TDocumentQuestions {
 public:
  virtual ~TDocumentQuestions() = default;
  // True when there is no timing window or it agreed to close.
  virtual bool CloseTimingWindow() = 0;
  // Before a save: the run ends (with its stopped controls) and the editor
  // drops what it was doing.
  virtual void EndRunForSave() = 0;
  // Name holds the proposed name on entry and the chosen one on return;
  // false when cancelled.
  virtual bool AskFileName(std::string& name, const std::string& folder, const std::string& filter,
                           TFileDialogKind kind) = 0;
  // A question in a message box; the answer is the button (IDYES, ...).
  virtual int Ask(const std::string& text, const std::string& caption, unsigned flags) = 0;
  // Tells the suite a modal question is about to be shown.
  virtual void NotifyDialogPending() = 0;
  // A local copy of Name (a path or an address); false when there is none
  // (already reported).  Downloaded comes back true when the copy has no
  // name of its own; IsTemporary: the copy is removed after loading.
  virtual bool FetchFile(const std::string& name, std::string& localPath, bool& downloaded, bool& isTemporary) = 0;
  // A save would replace FileName, which someone changed on disk since
  // it was read or written here.  By default the question goes to Ask.
  virtual suite::TChangedFileAnswer AskAboutChangedFile(const std::string& fileName);
};

class TCircuitDocuments {
 public:
  TCircuitDocuments(TCircuitDocument& document, TSettings& settings, TDocumentQuestions& questions);

  // A fresh circuit once the timing window closed and the save question
  // allowed it.
  TDocumentOutcome New();
  // Asks a name when AskName, fetches the file and loads it; it goes into
  // the recent files when it loaded.
  TDocumentOutcome Open(const std::string& name, suite::TOpenRequest request);
  // Not done (after a message) when the file was not loaded or the current
  // circuit was kept; a failed load leaves an empty unnamed circuit.
  TDocumentOutcome Load(const std::string& localPath, suite::TLoadRequest request);
  // Done when the caller may discard the current circuit.
  TDocumentOutcome AskSaveModified();
  // Not done when the circuit was not saved; it then stays modified.
  TDocumentOutcome Save(TSaveKind kind);

  // The circuit came from a download: a save asks for a name.
  bool Downloaded() const { return downloaded_; }

  // True when the list changed.
  bool AddRecentFile(const std::string& name, bool marked);
  void GetRecentFile(int index, bool& marked, std::string& name) const;
  const platform::TRecentFileList& RecentFiles() const { return recentFiles_; }
  platform::TRecentFileList& RecentFiles() { return recentFiles_; }

 private:
  TCircuitDatabase& Database() const;
  // Empty circuit, unnamed, paper and zoom from the settings.
  void ClearToDefaults();
  // Load and Open fill Outcome as they go, so that an exception leaves what
  // was already done in it.
  void LoadInto(const std::string& localPath, suite::TLoadRequest request, TDocumentOutcome& outcome);
  // The save question; false when the circuit must stay.
  bool MayDiscard(TDocumentOutcome& outcome);

  TCircuitDocument& document_;
  TSettings& settings_;
  TDocumentQuestions& questions_;
  platform::TRecentFileList recentFiles_;
  bool downloaded_ = false;
  // The circuit's file as it was read or last written.
  platform::TKnownFile knownFile_;
};

}  // namespace zelk::ui
