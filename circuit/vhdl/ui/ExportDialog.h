#pragma once
// The VHDL export of the circuit simulator: the frame that shows a running
// conversion (one tab per generated file, the message log, the progress
// bar) and drives it with its timer, the export dialog that hosts it, and
// the results dialog that tells where the files went and opens their
// folder.  The conversion itself is the model TVHDLExchangeExport.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "platform/HostServices.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace zelk {
class TCircuitDatabase;
class TVHDLExchangeExport;
}  // namespace zelk

namespace zelk::ui {

struct TSettings;

class TExportVHDLFrame : public QWidget {
 public:
  TExportVHDLFrame(platform::THostServices& host, QWidget* parent = nullptr);
  // A frame over a model of the caller's (the board export of the FPGA test).
  explicit TExportVHDLFrame(std::unique_ptr<TVHDLExchangeExport> model, QWidget* parent = nullptr);
  ~TExportVHDLFrame() override;

  TVHDLExchangeExport& Model() { return *model_; }
  // True once the conversion ended (saved, failed or aborted).
  bool Finished() const;
  QTabWidget* VHDLTabControl() const { return tabs_; }
  QPlainTextEdit* InfoLogger() const { return log_; }
  QProgressBar* ProgressBarMessages() const { return progress_; }
  QTimer* TxRxTimer() const { return timer_; }
  QSplitter* SplitterMessage() const { return splitter_; }
  QWidget* PanelMessages() const { return panel_; }

  // Starts the prepared conversion and its timer.
  void StartConversion();
  // One timer step of the conversion, then the view follows the model.
  void TxRxTimerStep();
  // Brings tabs, log and progress up to the model's state.
  void SyncView();
  // The text of tab Index (its memo).
  QString TabText(int index) const;

 private:
  std::unique_ptr<TVHDLExchangeExport> model_;
  QTabWidget* tabs_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* panel_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTimer* timer_ = nullptr;
  size_t shownLogLines_ = 0;
  bool stepping_ = false;
};

// "Vhdl Conversion Results".
class TOpenVHDLFolderDialog : public QDialog {
 public:
  // Opens a folder in the desktop's file manager; tests replace it.
  using TFolderOpener = std::function<bool(const QString& folder)>;
  static TFolderOpener& FolderOpener();

  // Settings: the program's, where the dialog's place is kept.
  explicit TOpenVHDLFolderDialog(TSettings& settings, QWidget* parent = nullptr);
  ~TOpenVHDLFolderDialog() override;

  void ShowResults(bool backupsMade, const std::string& circuitFileName, const std::string& vhdlFolder,
                   const std::string& topFileName, const std::string& projectFolder);
  void BitBtnOpenFolderClick();

  QLabel* LabelBackupMessage() const { return backupMessage_; }
  QLineEdit* EditMolvoProject() const { return project_; }
  QLineEdit* EditProjectPath() const { return projectPath_; }
  QLineEdit* EditVHDLTopFile() const { return topFile_; }
  QLineEdit* EditVHDLSubFolder() const { return subFolder_; }
  QPushButton* BitBtnOpenFolder() const { return openFolder_; }

 private:
  TSettings& settings_;
  QLabel* backupMessage_ = nullptr;
  QLineEdit* project_ = nullptr;
  QLineEdit* projectPath_ = nullptr;
  QLineEdit* topFile_ = nullptr;
  QLineEdit* subFolder_ = nullptr;
  QPushButton* openFolder_ = nullptr;
  QString folder_;
};

// The plain export dialog: caption "Export VHDL (from "x.pbs")".
class TExportDialog : public QDialog {
 public:
  TExportDialog(platform::THostServices& host, TSettings& settings, QWidget* parent = nullptr);
  ~TExportDialog() override;

  // Prepares and starts the export of the circuit saved as Path; false
  // (after the exception box) when it cannot start.  ConverterPath empty:
  // gant beside this program.
  bool InitializeConversion(TCircuitDatabase& db, const std::string& path, const std::string& converterPath = {});

  TExportVHDLFrame* ExportVHDLFrame() const { return frame_; }
  QLineEdit* EditProjectPath() const { return projectPath_; }
  QLineEdit* EditVHDLSubFolder() const { return subFolder_; }
  QPushButton* ButtonOpenFolder() const { return results_; }
  QPushButton* ButtonClose() const { return close_; }
  QStatusBar* StatusBar() const { return status_; }

  // Shows the results dialog for the last finished export.
  void ButtonOpenFolderClick();

 protected:
  bool event(QEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void ConversionEnded(bool backupsMade, const std::string& circuitFileName, const std::string& vhdlFolder,
                       const std::string& topFileName, const std::string& projectFolder);

  platform::THostServices& host_;
  TSettings& settings_;
  TExportVHDLFrame* frame_ = nullptr;
  QLineEdit* projectPath_ = nullptr;
  QLineEdit* subFolder_ = nullptr;
  QPushButton* results_ = nullptr;
  QPushButton* close_ = nullptr;
  QStatusBar* status_ = nullptr;
  struct TEnded {
    bool Backups = false;
    std::string CircuitFileName, VHDLFolder, TopFileName, ProjectFolder;
  } ended_;
};

// The dialogs' places and the message panel's height, kept in the settings
// (a unit of their own: the settings and the export model cannot share one).
void RestoreExportDialogBounds(TSettings& settings, QWidget* dialog, int& messageHeight);
void StoreExportDialogBounds(TSettings& settings, QWidget* dialog, int messageHeight);
void RestoreResultsDialogBounds(TSettings& settings, QWidget* dialog);
void StoreResultsDialogBounds(TSettings& settings, QWidget* dialog);

// The "Export VHDL" command after its checks: the export dialog, modal.
void RunVHDLExportDialog(QWidget* parent, TCircuitDatabase& db, platform::THostServices& host, TSettings& settings);

}  // namespace zelk::ui
