// Every program of the suite ignores the file-size signal from its start, so
// that a file-size limit makes a save fail with a message instead of
// killing the program with the user's unsaved work.  Each real program is
// started with the signal at its default (as a shell would leave it) and
// its ignored signals are read from the system while it runs.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/common/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The signals a running process ignores (its "SigIgn" mask); false when it
// has ended or the mask cannot be read.
bool IgnoredSignals(qint64 pid, unsigned long long& mask) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigIgn:", 0) != 0) continue;
    std::istringstream(line.substr(7)) >> std::hex >> mask;
    return true;
  }
  return false;
}

TEST(ProgramStart, EveryProgramIgnoresTheFileSizeSignal) {
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "file_saving_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
  }
  const fs::path bin = testing_support::BinaryDir();
  const std::vector<fs::path> programs = {bin / "circuit/editor/zelk", bin / "micro/vorp/vorp", bin / "fsm/gant",
                                          bin / "browsers/molvo", bin / "browsers/weno"};
  const unsigned long long bit = 1ull << (SIGXFSZ - 1);
  for (const fs::path& program : programs) {
    if (!fs::exists(program)) {
      ADD_FAILURE() << program << " is not built";
      continue;
    }
    testing_support::TTempDir home;
    fs::create_directories(home.path() / "run");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(home.path().string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.path().string()));
    env.insert(QStringLiteral("MOLVO_RUNTIME_DIR"), QString::fromStdString((home.path() / "run").string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QString::fromStdString(program.string()));
    // The signal at its default in the program, whatever this test has set.
    p.setChildProcessModifier([] { ::signal(SIGXFSZ, SIG_DFL); });
    p.start();
    ASSERT_TRUE(p.waitForStarted(10000)) << program;
    unsigned long long mask = 0;
    bool ignored = false;
    for (int waited = 0; waited < 30000 && !ignored; waited += 20) {
      if (!IgnoredSignals(p.processId(), mask)) break;
      ignored = (mask & bit) != 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ignored) << program << " does not ignore SIGXFSZ (mask " << std::hex << mask << ")";
    p.kill();
    p.waitForFinished(10000);
  }
}

}  // namespace
