#pragma once
// TMainWindow, GANT's main window: a multiple-document frame holding at most one
// chart window, the block property window, the settings and recent files,
// the file commands (open, load, save with the ".~fsm" backup, New), the
// checks before VHDL, printing, the clipboard picture and the suite tool.

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fsm/ui/ChartView.h"
#include "fsm/ui/VHDLCodeWindow.h"
#include "fsm/ui/DebugWindow.h"
#include "fsm/MachineModel.h"
#include "fsm/ui/Properties.h"
#include "fsm/ui/Settings.h"
#include "suite/Channel.h"
#include "suite/SaveKind.h"
#include "suite/ui/Download.h"
#include "platform/FileStamp.h"
#include "platform/HostServices.h"

class QMdiArea;
class QLabel;
class QPrinter;
class QScrollArea;

namespace suite {
struct TActionRow;
class TAboutBox;
class TIPCTool;
class TChannelHost;
class TFormRef;
}  // namespace suite

namespace gant::ui {

class TInOutDialog;
class TTimingSimulationWindow;
class TTickSource;

// What the window asks of the outside; tests answer these themselves.
struct TMainWindowHooks {
  // A message box: the answer (IDOK, IDYES, ...).
  std::function<int(const std::string& text, const std::string& caption, unsigned flags)> MessageBox;
  // A file dialog: the chosen name, empty when cancelled.
  std::function<std::string(bool save, const std::string& filter, const std::string& folder, const std::string& name)>
      FileDialog;
  // The print dialog: false when cancelled.
  std::function<bool(QPrinter&)> PrintDialog;
  // The date and time written into generated VHDL.
  std::function<std::string()> DateTimeText;
  // True while Ctrl and Shift are held (a forced close).
  std::function<bool()> ForceCloseKeys;
  // The automatic clock of the timing window (default: a Qt timer).
  std::function<std::unique_ptr<TTickSource>()> TickSource;
};

struct TStartOptions {
  std::vector<std::string> Arguments;  // after the program name
  bool UseSuite = true;                // create the suite endpoint
  bool ShowSplash = true;              // the splash when no other instance is open
  TMainWindowHooks Hooks;
};

class TMainWindow : public QMainWindow {
 public:
  // The class name this window is known by to the other programs (start
  // placement); it keeps the text older releases used.
  static constexpr char kClassName[] = "TSimMSF";
  explicit TMainWindow(TStartOptions options);
  ~TMainWindow() override;

  QAction* Action(const std::string& name) const;
  TMachineModel& Model() { return model_; }
  TChartView* ChartView() const { return view_; }
  QMdiSubWindow* ChartWindow() const { return chartWindow_; }
  TPropertiesWindow* Properties() const { return properties_; }
  TSettings& Options() { return options_; }
  const TRecentFiles& RecentFiles() const { return recent_; }
  bool Modified() const { return modified_; }
  bool NoOwnName() const { return noOwnName_; }
  const std::string& CurrentFileName() const { return fileName_; }
  QString StatusText(int panel) const;
  QMdiArea* MdiArea() const { return mdi_; }

  void OpenDownLoadFile(const std::string& name, suite::TOpenRequest request);
  bool LoadWithMessages(const std::string& fileName, suite::TLoadRequest request);
  // Save under the file's own name, or under a name the user gives (always
  // for a file without a name of its own).
  using TSaveKind = suite::TSaveKind;
  bool Save(TSaveKind kind);
  bool WriteFile(const std::string& fileName);
  bool CloseChart();
  bool AskToSave();
  void SetTitle(const std::string& fileName, suite::TTitleNotice notice);
  void SetModified(bool modified);
  void SelectTool(TTool tool);
  void ShowPropertyWindow(bool show);
  void DropFile(const std::string& fileName);

  // The suite command handler (26 keywords).
  void OnMolvoExecCommand(const std::string& text, suite::TCommandResult& result);

  // The checks before simulation and VHDL: true when the chart may go on.
  bool CheckBeforeUse(const std::string& prefix);
  bool PrintChart();
  bool CopyImage();

  // The timing simulation: started after the checks, closed with its question.
  bool StartSimulation();
  bool CloseSimulation();
  TTimingSimulationWindow* Simulation() const;
  QMdiSubWindow* SimulationWindow() const { return simWindow_; }
  void SetSimulationState();
  // The VHDL code window of the current chart (modal); Show false builds it only.
  TVHDLCodeWindow* VHDLWindow() const { return vhdlWindow_; }
  TDebugWindow* DebugWindow() const { return debugWindow_; }
  // The start-up splash while it is shown.
  QWidget* Splash() const;

  bool BeginBusy();
  void EndBusy();

  int Box(const std::string& text, unsigned flags, const std::string& caption = std::string());

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  class THost;

  // The action of Row; unless the row is unguarded, its work runs in the
  // busy bracket.
  QAction* MakeAction(const suite::TActionRow& row);
  std::vector<suite::TActionRow> MenuTable();
  // The menus from the table, then the tool bars.
  void BuildMenus();
  void SetPictures();
  enum class TArrange { Vertical, Horizontal, Cascade, Icons };
  void ArrangeChildren(TArrange how);
  void CascadeChildren(const QRect& area);
  QRect PropertiesPlace() const;
  QRect FitChildPlace(QRect r) const;
  void CreateChartWindow();
  void DestroyChartWindow();
  void UpdateChartActions(bool chart);
  void RebuildRecentActions();
  void FileNew();
  void EditInOut();
  void ExportVHDL();
  void ShowDebugWindow();
  void PaperSetup();
  void CreateActivateMolvoIPC();
  std::string FileDialog(bool save, const std::string& name);
  void ReportException(const std::string& trace, const std::exception& e);

  TStartOptions start_;
  TSettings options_;
  TRecentFiles recent_{};
  std::string userKey_ = "DefaultUser";
  std::unique_ptr<THost> host_;
  TMachineModel model_;
  std::map<std::string, QAction*> actions_;
  QMdiArea* mdi_ = nullptr;
  QPointer<QMdiSubWindow> chartWindow_;
  TChartView* view_ = nullptr;
  QPointer<TPropertiesWindow> properties_;
  QPointer<QMdiSubWindow> simWindow_;
  QPointer<TVHDLCodeWindow> vhdlWindow_;
  QPointer<TDebugWindow> debugWindow_;
  QPointer<QWidget> splash_;
  QLabel* status_[3] = {nullptr, nullptr, nullptr};
  std::string baseTitle_ = "Finite State Machine Simulator";
  std::string fileName_;
  // The chart's file as it was read or last written.
  platform::TKnownFile knownFile_;
  bool noOwnName_ = false;
  bool modified_ = false;
  bool chartClosing_ = false;
  std::unique_ptr<suite::TChannelHost> ipcHost_;
  std::unique_ptr<suite::TIPCTool> ipcTool_;
  std::unique_ptr<suite::TFormRef> placeForm_;
  std::atomic<bool> localBusy_{false};
};

// The program: the main window and the event loop.
int RunGantWindows(int argc, char** argv);

}  // namespace gant::ui
