#pragma once
// The Qt side of a program's suite endpoint: what the endpoint hands to the
// main thread (received commands, remote message boxes, hide and show while
// the listener waits) arrives there as posted events that carry the work.

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "suite/Channel.h"

namespace suite {

// The posted event that carries the endpoint's work.
inline const QEvent::Type kMainThreadWorkEvent = static_cast<QEvent::Type>(QEvent::User + 1527);

// The primary screen's size becomes the suite's screen size.
void InstallQtScreenSize();

class TChannelHost : public QObject, public TIPCWindowHost {
 public:
  // MainWindow is the program's main window (hidden while a remote box of
  // this program is shown); it may be set later.
  explicit TChannelHost(QWidget* mainWindow = nullptr, QObject* parent = nullptr);
  ~TChannelHost() override;

  void SetMainWindow(QWidget* mainWindow);
  QWidget* MainWindow() const { return mainWindow_; }

  void Post(std::function<void()> work) override;
  void RunAndWait(std::function<void()> work, const std::atomic<bool>& abandon) override;
  void SetActivationWork(std::function<void()> work) override;
  void SetToolVisible(bool visible) override;
  void HideApplicationWindow() override;
  void ShowApplicationWindow() override;
  int32_t ShowMessageDialog(const TRemoteMessageBox& box) override;
  void SetHeldMessageBoxes(int32_t count) override;
  bool ActivateWindow(int32_t wnd) override;
  int32_t CaptionHeight() override;
  TFrontState FrontState() override;
  // Boxes that arrived while one was shown (counted in it, not shown).
  int32_t BoxesHeld() const { return boxesHeld_; }
  // True once the main window was closed (the program is ending): nothing
  // the suite asks brings it back.
  bool MainWindowClosed() const { return mainWindowClosed_; }

 protected:
  void customEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> mainWindow_;
  bool mainWindowClosed_ = false;
  std::function<void()> activationWork_;  // main thread only
  QList<QPointer<QWidget>> hiddenWindows_;
  int32_t boxesHeld_ = 0;
  QTimer activateWhenExposed_;
  QElapsedTimer exposeWaitStarted_;
  void ActivateOnceExposed();
  void RaiseOwnWindow();
};

// Where the program of a suite tool is: beside the running program.
std::string ToolProgramPath(const TToolInfo& tool);
// Starts Program with Args, detached, without any shell; Pid receives its
// process id (the id it will register under).  False when it cannot start.
bool StartSuiteProgram(const std::string& program, const std::vector<std::string>& args, int64_t* pid = nullptr);

// Every program calls this first, once its QApplication exists: when the
// suite's runtime folder is refused (another user made it, others may write
// in it), the user is told in a message box what is wrong and what to do,
// and the result is false (the program then ends).
bool RuntimeFolderUsable();
// The box's text for the refusal Reason (the folder check's message).
QString RuntimeFolderProblemText(const QString& program, const QString& reason);

// The message box of a remote request as Qt shows it; returns the modal
// result (mrYes, mrNo, ...).  The box comes up in front of every window,
// inside the screen (over Parent when the user can see it), and hiding the
// program for another program's box leaves it where it is.
int32_t ShowSuiteMessageBox(QWidget* parent, const TRemoteMessageBox& box);
// The suite box ShowSuiteMessageBox shows at the moment, if any.
QMessageBox* CurrentSuiteMessageBox();

}  // namespace suite
