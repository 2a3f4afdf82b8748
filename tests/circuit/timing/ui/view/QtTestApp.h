#pragma once
// The one QApplication of the view test program, made by whichever test
// asks first and kept to the end.

#include <QApplication>

namespace diagramtest {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "timing_view_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace diagramtest
