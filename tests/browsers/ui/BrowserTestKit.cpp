/*
 * Runs real Qt widgets and the web engine inside one test process: a single QApplication is built
 * on first use, and waiting means processing its events until a predicate holds. Page loads,
 * scripts and file checks are built on that wait, so App() has to run before a test touches
 * widgets. The recorder's hooks replace dialogs, tool starts and desktop calls with entries in its
 * vectors, which tests compare afterwards. The window fixture joins these pieces: it shows a
 * window, lets its start page load and empties the command queue before the test body begins.
 */
#include "tests/browsers/ui/BrowserTestKit.h"

#include <QFile>
#include <QTcpSocket>
#include <QWebEnginePage>
#include <csignal>
#include <cstdlib>

#include "browsers/ui/LessonScheme.h"

namespace browsertest {

// QApplication keeps references to argc and argv, so they are static and live as long as the
// application, which is never deleted.
QApplication& App() {
  static int argc = 1;
  static char name[] = "browsers_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  static QApplication* app = [] {
    // The shared OpenGL attribute takes effect only when set before the QApplication is
    // constructed, hence the order inside this initializer.
    browsers::PrepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The condition is tested before the clock, so one that already holds returns true without running
// an event, even with a timeout of 0.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents() called outside a running event loop leaves deleteLater() objects alive;
    // sending these events lets windows that delete themselves on close really go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  WaitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

std::filesystem::path DemoDir() { return testing_support::SourceDir() / "resources" / "lessons" / "demo"; }

std::string DemoUrl(const std::string& file) { return "file://" + (DemoDir() / file).string(); }

std::filesystem::path StubTool() { return testing_support::ToolsDir() / "stubtool"; }

// Returns false for a failed load and for one still unfinished after 30 seconds. The signal is
// connected before the load starts, so a quick finish is not missed.
bool Load(QWebEngineView* view, const std::string& url) {
  bool finished = false;
  bool ok = false;
  auto connection = QObject::connect(view, &QWebEngineView::loadFinished, [&](bool result) {
    finished = true;
    ok = result;
  });
  // As the browsers show an address: a local page at its lesson address,
  // never as a "file:" load the page first refuses.
  const QUrl address(QString::fromStdString(url));
  if (auto* page = dynamic_cast<browsers::TWebPage*>(view->page())) {
    page->Show(address);
  } else {
    view->load(address);
  }
  const bool done = WaitUntil([&] { return finished; }, 30000);
  // The lambda writes to locals of this function, so the connection must end before they do.
  QObject::disconnect(connection);
  // The capture script connects its channel right after the load.
  Pump(300);
  return done && ok;
}

void RunScript(QWebEngineView* view, const std::string& script, int settleMs) {
  bool ran = false;
  auto* page = dynamic_cast<browsers::TWebPage*>(view->page());
  if (page) {
    page->RunAsUser(QString::fromStdString(script), [&](const QVariant&) { ran = true; });
  } else {
    view->page()->runJavaScript(QString::fromStdString(script), [&](const QVariant&) { ran = true; });
  }
  WaitUntil([&] { return ran; }, 10000);
  Pump(settleMs);
}

std::string CurrentUrl(QWebEngineView* view) { return browsers::LocalAddress(view->url()).toString().toStdString(); }

std::filesystem::path ProgramDir() { return testing_support::BinaryDir() / "browsers"; }

// Only the listed hooks are replaced; the others still write to the recorder, which must outlive
// the window.
browsers::TBrowserHooks RealProgramHooks(TRecorderType& recorder) {
  browsers::TBrowserHooks hooks = recorder.Hooks();
  hooks.ManualTick = false;
  hooks.ToolProgram = [](const suite::TToolInfo& tool) {
    return (ProgramDir() / suite::ProgramFileName(tool)).string();
  };
  hooks.Ask = [](QWidget*, const QString&, QMessageBox::Icon) { return QMessageBox::Yes; };
  return hooks;
}

// The tool list is read on destruction, so the endpoint must still exist then: declare this after
// the window.
TKillTools::~TKillTools() {
  for (const auto& tool : ipc->GetToolList(browsers::TAloneTools::Include)) ::kill(tool.ID, SIGKILL);
}

// The lambdas capture this recorder, so it must neither move nor die before the window. With
// answers {Yes}, the first question gets Yes and the second Cancel.
browsers::TBrowserHooks TRecorderType::Hooks() {
  browsers::TBrowserHooks hooks;
  hooks.ManualTick = true;
  hooks.ShowSplash = false;
  hooks.Ask = [this](QWidget*, const QString& text, QMessageBox::Icon) {
    questions.push_back(text.toStdString());
    if (answers.empty()) return QMessageBox::Cancel;
    const auto answer = answers.front();
    answers.pop_front();
    return answer;
  };
  hooks.ShowBox = [this](const suite::TRemoteMessageBox& box) {
    boxes.push_back(std::to_string(box.Type) + " " + box.Text);
    return static_cast<int32_t>(suite::mrOk);
  };
  hooks.ToolProgram = [](const suite::TToolInfo&) { return StubTool().string(); };
  hooks.OpenDesktop = [this](const std::string& target) {
    desktop.push_back(target);
    return true;
  };
  hooks.CtrlShiftHeld = [] { return false; };
  hooks.ReportException = [this](const std::string& text) { exceptions.push_back(text); };
  return hooks;
}

TPrivateSuite::TPrivateSuite() : oldFolder_(std::filesystem::current_path()) {
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
  if (const char* old = std::getenv("HOME")) oldHome_ = old;
  setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
  setenv("HOME", config_.path().c_str(), 1);
}

// A variable that was unset or empty before ends up unset. The folder is changed back in the body,
// before the members delete the temporary folders.
TPrivateSuite::~TPrivateSuite() {
  auto restore = [](const char* name, const std::string& old) {
    if (old.empty()) {
      unsetenv(name);
    } else {
      setenv(name, old.c_str(), 1);
    }
  };
  restore("XDG_CONFIG_HOME", oldConfig_);
  restore("HOME", oldHome_);
  std::error_code ignored;
  std::filesystem::current_path(oldFolder_, ignored);
}

TLessonServer::TLessonServer() {
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        const QByteArray request = socket->readAll();
        // For "GET /demo/a.htm?x=1 HTTP/1.1" this gives "/demo/a.htm"; value() yields an empty
        // array when a part is absent.
        const QByteArray path = request.split(' ').value(1).split('?').value(0);
        QByteArray body;
        QByteArray status = "404 Not Found";
        QByteArray type = "text/plain";
        const std::filesystem::path root = testing_support::SourceDir() / "resources" / "lessons";
        const QString name =
            QString::fromStdString((root / QUrl::fromPercentEncoding(path.mid(1)).toStdString()).string());
        QFile file(name);
        if (!path.contains("..") && file.open(QIODevice::ReadOnly)) {
          body = file.readAll();
          status = "200 OK";
          if (name.endsWith(QStringLiteral(".htm"))) type = "text/html; charset=utf-8";
          if (name.endsWith(QStringLiteral(".css"))) type = "text/css";
        }
        socket->write("HTTP/1.0 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

std::string TLessonServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/" + path;
}

// The commands are copied before StopSequence, so the caller gets what was waiting.
std::vector<std::string> TakeQueue(browsers::TCommandQueue& queue) {
  std::vector<std::string> taken(queue.Queue().begin(), queue.Queue().end());
  queue.StopSequence();
  return taken;
}

// A file that does not exist yet gives no lines, which lets WaitForLine poll for a file a tool has
// still to write.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WaitForLine(const std::filesystem::path& path, const std::string& line, int timeoutMs) {
  return WaitUntil(
      [&] {
        const auto lines = ReadLines(path);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
      },
      timeoutMs);
}

void MolvoWindowTest::SetUp() {
  App();
  form = std::make_unique<browsers::TMolvoWindow>(std::vector<std::string>{}, recorder.Hooks());
  ASSERT_TRUE(form->Created()) << form->CreateError().toStdString();
  // The window loads its start page on its own; a test's first load must not
  // race it (the later one would abort the other).
  bool started = false;
  auto connection =
      QObject::connect(form->Browser(), &QWebEngineView::loadFinished, [&started](bool) { started = true; });
  form->resize(900, 700);
  form->show();
  WaitUntil([&] { return started; }, 30000);
  QObject::disconnect(connection);
  Pump(100);
  TakeQueue(form->Queue());
}

// Runs after a failed SetUp too, so the window may not be there.
void MolvoWindowTest::TearDown() {
  if (!form) return;
  form->Queue().StopSequence();
  form.reset();
}

}  // namespace browsertest
