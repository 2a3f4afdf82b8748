#pragma once
// The Qt side of a program's suite endpoint: received commands and remote
// message boxes arrive on the main thread as posted events that carry their
// own data; hide and show run there while the listener waits.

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

// Posted events of the endpoint (the window messages 1525 and 1526).
inline const QEvent::Type kRunCommandEvent = static_cast<QEvent::Type>(QEvent::User + 1525);
inline const QEvent::Type kMessageBoxEvent = static_cast<QEvent::Type>(QEvent::User + 1526);
inline const QEvent::Type kMainThreadWorkEvent = static_cast<QEvent::Type>(QEvent::User + 1527);

// The primary screen's size becomes the suite's screen size.
void InstallQtScreenSize();

class TQtIPCHost : public QObject, public TIPCWindowHost {
 public:
  // MainWindow is the program's main window (hidden while a remote box of
  // this program is shown); it may be set later.
  explicit TQtIPCHost(QWidget* mainWindow = nullptr, QObject* parent = nullptr);
  ~TQtIPCHost() override;

  void SetMainWindow(QWidget* mainWindow);
  QWidget* MainWindow() const { return mainWindow_; }

  void Attach(TIPCThread* thread) override;
  void Detach(TIPCThread* thread) override;
  void PostCommand(std::string command) override;
  void PostMessageBox(std::string boxText, int32_t wnd, bool flag) override;
  void RunOnMainThread(const std::function<void()>& work, const std::atomic<bool>& abandon) override;
  void SetToolVisible(bool visible) override;
  void HideApplicationWindow() override;
  void ShowApplicationWindow() override;
  int32_t ShowMessageDialog(const TRemoteMessageBox& box) override;
  void ActivateWindow(int32_t wnd) override;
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
  TIPCThread* thread_ = nullptr;  // main thread only
  QList<QPointer<QWidget>> hiddenWindows_;
  bool boxShown_ = false;
  int32_t boxesHeld_ = 0;
  QTimer activateWhenExposed_;
  QElapsedTimer exposeWaitStarted_;
  void ActivateOnceExposed();
  void RaiseOwnWindow();
};

// Asks the suite program Wnd, through the suite's channels, to raise and
// activate its own window; false when the request could not be posted.
bool RequestActivation(TIPCThread& thread, int32_t wnd);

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
