#include "suite/ui/ChannelHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QCursor>
#include <QWindow>

#ifdef SUITE_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>

#include "suite/ui/ScreenPlace.h"

namespace suite {

namespace {

// Marks the boxes ShowSuiteMessageBox shows.
constexpr char kSuiteBoxProperty[] = "suiteMessageBox";

// Work handed to the main thread; Done, when someone waits for it, is set
// once it ran (or broken when the event is dropped with the host).
class TWorkEvent : public QEvent {
 public:
  TWorkEvent(std::function<void()> work, std::shared_ptr<std::promise<void>> done)
      : QEvent(kMainThreadWorkEvent), work(std::move(work)), done(std::move(done)) {}
  std::function<void()> work;
  std::shared_ptr<std::promise<void>> done;
};

// The window manager may refuse a program's own request to come forward when
// another window saw the user more recently (focus stealing prevention); a
// request in a pager's name (source 2) is honoured.  The program still only
// activates its own window.
void RequestX11Activation(QWidget* window) {
#ifdef SUITE_HAVE_XCB
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection || !window) return;
  static const char kName[] = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
  if (!atom) return;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window->winId());
  event.type = atom->atom;
  event.data.data32[0] = 2;  // source: a pager
  event.data.data32[1] = XCB_CURRENT_TIME;
  std::free(atom);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return;
  xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
#else
  (void)window;
#endif
}

}  // namespace

void InstallQtScreenSize() {
  SetScreenSizeProvider([] {
    TScreenSize size;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      size.Width = screen->geometry().width();
      size.Height = screen->geometry().height();
    }
    return size;
  });
}

TChannelHost::TChannelHost(QWidget* mainWindow, QObject* parent) : QObject(parent) {
  SetMainWindow(mainWindow);
  InstallQtScreenSize();
  activateWhenExposed_.setInterval(40);
  connect(&activateWhenExposed_, &QTimer::timeout, this, [this] { ActivateOnceExposed(); });
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive && activationWork_) activationWork_();
    });
  }
}

TChannelHost::~TChannelHost() = default;

void TChannelHost::SetMainWindow(QWidget* mainWindow) {
  if (mainWindow_) mainWindow_->removeEventFilter(this);
  mainWindow_ = mainWindow;
  mainWindowClosed_ = false;
  if (mainWindow_) mainWindow_->installEventFilter(this);
}

bool TChannelHost::eventFilter(QObject* watched, QEvent* event) {
  // The window handles its close here, so that an accepted close is seen:
  // a closed window stays closed, whatever arrives after it (an activation
  // or the end of another program's box would show it again over a program
  // that has freed its models).
  if (watched == mainWindow_ && event->type() == QEvent::Close) {
    static_cast<QObject*>(mainWindow_.data())->event(event);
    if (event->isAccepted()) mainWindowClosed_ = true;
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void TChannelHost::Post(std::function<void()> work) {
  QCoreApplication::postEvent(this, new TWorkEvent(std::move(work), nullptr));
}

void TChannelHost::RunAndWait(std::function<void()> work, const std::atomic<bool>& abandon) {
  if (QThread::currentThread() == thread()) {
    work();
    return;
  }
  auto promise = std::make_shared<std::promise<void>>();
  std::future<void> done = promise->get_future();
  QCoreApplication::postEvent(this, new TWorkEvent(std::move(work), std::move(promise)));
  // A dropped event (the host went away) breaks the promise: ready too.
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    if (abandon.load()) return;
  }
}

void TChannelHost::SetActivationWork(std::function<void()> work) { activationWork_ = std::move(work); }

void TChannelHost::customEvent(QEvent* event) {
  if (event->type() != kMainThreadWorkEvent) return;
  auto* posted = static_cast<TWorkEvent*>(event);
  if (!posted->done) {
    posted->work();
    return;
  }
  // The listener waits for this one: it must hear back whatever happens.
  try {
    posted->work();
  } catch (...) {
  }
  posted->done->set_value();
}

void TChannelHost::SetHeldMessageBoxes(int32_t count) {
  boxesHeld_ = count;
  if (count == 0) return;
  if (QMessageBox* shown = CurrentSuiteMessageBox()) {
    shown->setInformativeText(
        QStringLiteral("%1 more message(s) arrived while this one was open; they are not shown.").arg(count));
  }
}

void TChannelHost::SetToolVisible(bool visible) {
  if (!visible) {
    // A second hide (two boxes in a row) adds to the list: it never forgets
    // the windows the first one hid.  A box of the suite this program shows
    // stays up and usable: hidden or disabled with its window, it would wait
    // for an answer no one can give.
    QList<QWidget*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible()) continue;
      if (widget->property(kSuiteBoxProperty).toBool()) {
        boxes.append(widget);
        continue;
      }
      if (!hiddenWindows_.contains(widget)) hiddenWindows_.append(widget);
      widget->setEnabled(false);
      widget->hide();
    }
    // A window of its own: enabled again even though its parent is not.
    for (QWidget* box : boxes) box->setEnabled(true);
    return;
  }
  for (const QPointer<QWidget>& widget : hiddenWindows_) {
    if (!widget || (widget == mainWindow_ && mainWindowClosed_)) continue;
    widget->setEnabled(true);
    widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget->show();
    widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
  hiddenWindows_.clear();
}

void TChannelHost::HideApplicationWindow() {
  if (mainWindow_) mainWindow_->hide();
}

void TChannelHost::ShowApplicationWindow() {
  if (!mainWindow_ || mainWindowClosed_) return;
  mainWindow_->setAttribute(Qt::WA_ShowWithoutActivating, true);
  mainWindow_->show();
  mainWindow_->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

int32_t TChannelHost::ShowMessageDialog(const TRemoteMessageBox& box) { return ShowSuiteMessageBox(mainWindow_, box); }

bool TChannelHost::ActivateWindow(int32_t wnd) {
  if (wnd == 0) return true;
  // Window systems let a program activate only itself.
  if (wnd != platform::CurrentProcessId()) return false;
  if (!mainWindow_ || mainWindowClosed_) return true;
  if (mainWindow_->isMinimized()) mainWindow_->showNormal();
  mainWindow_->show();
  // A window the window manager has not mapped yet cannot be activated: a
  // program that was just started asks again once its window is there.
  QWindow* handle = mainWindow_->window()->windowHandle();
  if ((!handle || !handle->isExposed()) && !activateWhenExposed_.isActive()) {
    exposeWaitStarted_.start();
    activateWhenExposed_.start();
  }
  RaiseOwnWindow();
  return true;
}

void TChannelHost::RaiseOwnWindow() {
  if (!mainWindow_) return;
  mainWindow_->raise();
  mainWindow_->activateWindow();
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) RequestX11Activation(mainWindow_->window());
}

void TChannelHost::ActivateOnceExposed() {
  QWindow* handle = mainWindow_ && !mainWindowClosed_ ? mainWindow_->window()->windowHandle() : nullptr;
  if (handle && handle->isExposed()) {
    activateWhenExposed_.stop();
    RaiseOwnWindow();
  } else if (!mainWindow_ || mainWindowClosed_ || exposeWaitStarted_.elapsed() > 30000) {
    activateWhenExposed_.stop();
  }
}

TFrontState TChannelHost::FrontState() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return TFrontState::Unknown;
  return QGuiApplication::applicationState() == Qt::ApplicationActive ? TFrontState::InFront : TFrontState::Behind;
}

int32_t TChannelHost::CaptionHeight() {
  return QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
}

std::string ToolProgramPath(const TToolInfo& tool) {
  const std::string name = ProgramFileName(tool);
  if (name.empty()) return {};
  return (QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromStdString(name)).toStdString();
}

bool StartSuiteProgram(const std::string& program, const std::vector<std::string>& args, int64_t* pid) {
  QStringList list;
  for (const std::string& arg : args) list.append(QString::fromStdString(arg));
  qint64 started = 0;
  const bool ok = QProcess::startDetached(QString::fromStdString(program), list, QString(), &started);
  if (pid) *pid = ok ? started : 0;
  return ok;
}

QString RuntimeFolderProblemText(const QString& program, const QString& reason) {
  return program + QStringLiteral(
                       " cannot start: the folder where the suite's programs meet is refused.\n\n%1.\n\n"
                       "This happens when XDG_RUNTIME_DIR is not set and another user started a program of the suite "
                       "first. Log in again so that XDG_RUNTIME_DIR is set, or set MOLVO_RUNTIME_DIR to a folder only "
                       "you may write in, or ask the owner of that folder to remove it; then start %2 again.")
                       .arg(reason, program);
}

bool RuntimeFolderUsable() {
  try {
    platform::SuiteRuntimeFolder();
    return true;
  } catch (const std::exception& e) {
    const QString program = QCoreApplication::applicationName();
    QString reason = QString::fromLocal8Bit(e.what());
    if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), e.what());
    QMessageBox box(QMessageBox::Critical, program, RuntimeFolderProblemText(program, reason), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("RuntimeFolderRefused"));
    box.exec();
    return false;
  }
}

namespace {

QPointer<QMessageBox> currentSuiteBox;

// The box in the middle of Parent's frame when the user can see Parent, else
// of the screen under the mouse; inside the screen; raised and activated (in
// a pager's name under X11: the window manager keeps a new window of a
// program that is not in front below the active one).
void PresentSuiteBox(QMessageBox& box, QWidget* parent) {
  QRect anchor;
  if (parent && parent->isVisible() && !parent->isMinimized()) {
    anchor = parent->frameGeometry();
  } else {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) anchor = screen->availableGeometry();
  }
  if (anchor.isValid()) {
    QRect inner(QPoint(0, 0), box.size());
    inner.moveCenter(anchor.center());
    PlaceOnScreen(&box, inner);
  }
  box.raise();
  box.activateWindow();
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) RequestX11Activation(&box);
}

}  // namespace

QMessageBox* CurrentSuiteMessageBox() { return currentSuiteBox; }

int32_t ShowSuiteMessageBox(QWidget* parent, const TRemoteMessageBox& box) {
  QMessageBox dialog(parent);
  const QPointer<QMessageBox> outer = currentSuiteBox;
  currentSuiteBox = &dialog;
  struct TRestoreSuiteBox {
    const QPointer<QMessageBox>& outer;
    ~TRestoreSuiteBox() { currentSuiteBox = outer; }
  } restore{outer};
  const QString appName = QCoreApplication::applicationName();
  switch (box.Type) {
    case mtWarning:
      dialog.setIcon(QMessageBox::Warning);
      dialog.setWindowTitle(QStringLiteral("Warning"));
      break;
    case mtInformation:
      dialog.setIcon(QMessageBox::Information);
      dialog.setWindowTitle(QStringLiteral("Information"));
      break;
    case mtConfirmation:
      dialog.setIcon(QMessageBox::Question);
      dialog.setWindowTitle(QStringLiteral("Confirm"));
      break;
    case mtCustom:
      dialog.setIcon(QMessageBox::NoIcon);
      dialog.setWindowTitle(appName);
      break;
    default:
      dialog.setIcon(QMessageBox::Critical);
      dialog.setWindowTitle(QStringLiteral("Error"));
      break;
  }
  dialog.setText(QString::fromStdString(box.Text));
  std::map<QAbstractButton*, int32_t> results;
  for (TMsgDlgBtn button : box.Buttons) {
    QAbstractButton* made = nullptr;
    int32_t result = mrNone;
    switch (button) {
      case mbYes:
        made = dialog.addButton(QMessageBox::Yes);
        result = mrYes;
        break;
      case mbNo:
        made = dialog.addButton(QMessageBox::No);
        result = mrNo;
        break;
      case mbOK:
        made = dialog.addButton(QMessageBox::Ok);
        result = mrOk;
        break;
      case mbCancel:
        made = dialog.addButton(QMessageBox::Cancel);
        result = mrCancel;
        break;
      case mbAbort:
        made = dialog.addButton(QMessageBox::Abort);
        result = mrAbort;
        break;
      case mbRetry:
        made = dialog.addButton(QMessageBox::Retry);
        result = mrRetry;
        break;
      case mbIgnore:
        made = dialog.addButton(QMessageBox::Ignore);
        result = mrIgnore;
        break;
      case mbAll:
        made = dialog.addButton(QStringLiteral("&All"), QMessageBox::AcceptRole);
        result = mrAll;
        break;
      case mbNoToAll:
        made = dialog.addButton(QMessageBox::NoToAll);
        result = mrNoToAll;
        break;
      case mbYesToAll:
        made = dialog.addButton(QMessageBox::YesToAll);
        result = mrYesToAll;
        break;
      case mbHelp:
        made = dialog.addButton(QMessageBox::Help);
        result = mrHelp;
        break;
    }
    if (made) results[made] = result;
  }
  if (results.empty()) results[dialog.addButton(QMessageBox::Ok)] = mrOk;
  dialog.setProperty(kSuiteBoxProperty, true);
  // Once the box is up (exec shows it before it waits).
  QTimer::singleShot(0, &dialog, [&dialog, owner = QPointer<QWidget>(parent)] { PresentSuiteBox(dialog, owner); });
  dialog.exec();
  const auto found = results.find(dialog.clickedButton());
  return found != results.end() ? found->second : mrCancel;
}

}  // namespace suite
