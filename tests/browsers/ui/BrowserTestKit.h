#pragma once
// What the browser window tests share: one QApplication with the web engine,
// a private runtime folder and settings file per test, the demo lesson, the
// stub tool, and waiting while Qt runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QWebEngineView>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "browsers/ui/MolvoWindow.h"
#include "tests/platform/ProcessTestKit.h"
#include "tests/common/TestPaths.h"

namespace browsertest {

QApplication& App();

// Runs Qt until Done or TimeoutMs.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);
void Pump(int ms);

std::filesystem::path DemoDir();
std::string DemoUrl(const std::string& file);  // "file:///.../demo/<file>"
std::filesystem::path StubTool();

// Loads a page and waits for it (and for the page's scripts to connect).
bool Load(QWebEngineView* view, const std::string& url);
// Runs a script in the page as the user's own click would (what it clicks
// counts as clicked by the user) and lets the click's reports arrive.
void RunScript(QWebEngineView* view, const std::string& script, int settleMs = 400);
// The address of the page shown, a lesson page as its local file.
std::string CurrentUrl(QWebEngineView* view);

// The hooks of a test window: questions answered from a list, boxes
// recorded, tools started as the stub tool.
struct TRecorderType {
  std::deque<QMessageBox::StandardButton> answers;
  std::vector<std::string> questions;
  std::vector<std::string> boxes;
  std::vector<std::string> desktop;
  std::vector<std::string> exceptions;
  browsers::TBrowserHooks Hooks();
};

// Hooks that start the suite's real programs from the build and answer
// every question Yes; boxes are recorded.
browsers::TBrowserHooks RealProgramHooks(TRecorderType& recorder);
std::filesystem::path ProgramDir();  // where the build puts the programs

// Kills every tool the window's suite started, whatever way a test ends.
struct TKillTools {
  browsers::TBrowserEndpoint* ipc;
  ~TKillTools();
};

// A private suite per test: runtime folder and settings file.
class TPrivateSuite {
 public:
  TPrivateSuite();
  ~TPrivateSuite();
  const std::filesystem::path& path() const { return runtime_.path(); }

 private:
  testing_support::TPrivateRuntimeFolder runtime_;
  testing_support::TTempDir config_;
  std::string oldConfig_;
  std::string oldHome_;
  // Molvo works in the documents folder, which may be this home: the next
  // test (and the programs it starts) must not inherit a deleted folder.
  std::filesystem::path oldFolder_;
};

// Serves resources/lessons over http on a local port (pages of one origin).
class TLessonServer {
 public:
  TLessonServer();
  std::string Url(const std::string& path) const;  // "http://127.0.0.1:<port>/<path>"

 private:
  QTcpServer server_;
};

std::vector<std::string> TakeQueue(browsers::TCommandQueue& queue);
std::vector<std::string> ReadLines(const std::filesystem::path& path);
bool WaitForLine(const std::filesystem::path& path, const std::string& line, int timeoutMs = 20000);

// A Molvo window of a private suite, shown at 900 x 700, with what its
// start page queued taken away.
struct MolvoWindowTest : ::testing::Test {
  void SetUp() override;
  void TearDown() override;
  TPrivateSuite suite;
  TRecorderType recorder;
  std::unique_ptr<browsers::TMolvoWindow> form;
};

}  // namespace browsertest

using browsers::TBrowserHooks;
