#pragma once
// What the debugger's tests and VORP's tests share: the application, the
// recorded message boxes, waiting for a run to stop, and the report of the
// command-line runner vex8run to compare the windows with.

#include <QApplication>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "micro/ui/EmulatorWindow.h"
#include "tests/common/TestPaths.h"

namespace vex8test {

// The one application of a test executable, named Name.
inline QApplication& TestApplication(const char* name) {
  static int argc = 1;
  static std::string kept = name;
  static char* argv[] = {kept.data(), nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A message box the window asked for.
struct TBox {
  std::string Text;
  unsigned Flags;
};

// Waits until the debugger's run stops (timers firing), at most Millis.
inline bool WaitStopped(vex8::ui::TEmulatorWindow& debugger, int millis = 5000) {
  for (int waited = 0; waited < millis; waited += 5) {
    if (debugger.IsStopped() && !debugger.StepTimer()->isActive()) return true;
    QTest::qWait(5);
  }
  return debugger.IsStopped() && !debugger.StepTimer()->isActive();
}

// Value in Digits upper-case hexadecimal digits, as vex8run writes it.
inline std::string Hex(int value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper().toStdString();
}

// vex8run's report on File after N instructions (Options after them), as
// name=value pairs: the registers, CYCLES and INSTRUCTIONS.
inline std::map<std::string, std::string> RunnerReport(const std::string& file, int instructions,
                                                       const std::string& options = {}) {
  int status = -1;
  const std::string out =
      testing_support::RunCommand((testing_support::ToolsDir() / "vex8run").string() + " " + file + " --instructions " +
                                      std::to_string(instructions) + (options.empty() ? std::string() : " " + options),
                                  &status);
  EXPECT_EQ(status, 0) << out;
  std::map<std::string, std::string> values;
  // The register lines only (the FLAGS line names H and C again).
  std::istringstream in(out.substr(0, out.find("FLAGS")));
  for (std::string word; in >> word;) {
    if (const size_t eq = word.find('='); eq != std::string::npos) values[word.substr(0, eq)] = word.substr(eq + 1);
  }
  if (const size_t c = out.find("CYCLES "); c != std::string::npos) {
    values["CYCLES"] = out.substr(c + 7, out.find('\n', c) - c - 7);
  }
  if (const size_t c = out.find("INSTRUCTIONS "); c != std::string::npos) {
    values["INSTRUCTIONS"] = out.substr(c + 13, out.find('\n', c) - c - 13);
  }
  return values;
}

}  // namespace vex8test
