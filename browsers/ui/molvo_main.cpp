// Molvo, the lesson browser and host of the suite.  One instance per user:
// a second start brings the first to the front and ends with exit code 0.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>

#include "browsers/ui/LessonScheme.h"
#include "browsers/ui/MolvoWindow.h"
#include "platform/SafeFile.h"
#include "platform/SyncObjects.h"

// Font configuration and the web engine keep caches for the life of the process.
// The web engine frees some of its objects with a size other than the one it
// allocated them with (inside Chromium, not here).
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libQt6WebEngineCore.so\n"; }

namespace {

// Held for the life of the process; a second start cannot take it.
int TakeInstanceLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool AskFirstToRaise(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(2000)) return false;
  socket.write("raise\n");
  socket.waitForBytesWritten(2000);
  socket.waitForReadyRead(2000);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  QElapsedTimer sinceStart;
  sinceStart.start();
  // The web engine learns of the lesson scheme and its switches before it starts.
  browsers::PrepareWebEngine();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Molvo"));
  if (!suite::RuntimeFolderUsable()) return 1;
  const std::string folder = platform::SuiteRuntimeFolder().string();
  const std::string program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
  // A folder of its own: the first program of a session sweeps the files
  // other programs left in the runtime folder, and the lock must survive that.
  const std::string instances = folder + "/.instances";
  if (mkdir(instances.c_str(), 0700) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "Molvo: cannot create %s\n", instances.c_str());
    return 1;
  }
  const QString serverName = QString::fromStdString(instances + "/" + program + ".raise");
  const int lock = TakeInstanceLock(instances + "/" + program + ".instance");
  if (lock < 0) {
    AskFirstToRaise(serverName);
    return 0;
  }

  std::vector<std::string> args(argv + 1, argv + argc);
  browsers::TMolvoWindow window(args);
  if (!window.Created()) {
    QMessageBox::critical(nullptr, QStringLiteral("Molvo"), window.CreateError());
    return 1;
  }
  QLocalServer::removeServer(serverName);
  QLocalServer server;
  server.setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(&server, &QLocalServer::newConnection, &window, [&] {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &window] {
        if (!socket->readAll().startsWith("raise")) return;
        window.BringToFront();
        std::fprintf(stderr, "Molvo: brought to the front by a second start\n");
        socket->write("ok\n");
        socket->flush();
        socket->disconnectFromServer();
      });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  server.listen(serverName);
  window.show();
  // The start-up measurement (bench/browsers): time to the start page shown.
  if (qEnvironmentVariableIsSet("MOLVO_REPORT_STARTUP")) {
    QObject::connect(window.Browser(), &QWebEngineView::loadFinished, &app, [&](bool ok) {
      std::printf("start page %s in %lld ms\n", ok ? "shown" : "failed", static_cast<long long>(sinceStart.elapsed()));
      std::fflush(stdout);
      if (qEnvironmentVariable("MOLVO_REPORT_STARTUP") == QStringLiteral("quit")) app.quit();
    });
  }
  const int rc = app.exec();
  server.close();
  close(lock);
  return rc;
}
