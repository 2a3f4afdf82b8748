// WENO, the assistant browser the lessons open beside the tools.

#include <QApplication>

#include "browsers/ui/LessonScheme.h"
#include "suite/ui/ChannelHost.h"
#include "platform/SafeFile.h"
#include "browsers/ui/WenoWindow.h"

// The web engine frees some of its objects with a size other than the one it
// allocated them with (inside Chromium, not here).
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libQt6WebEngineCore.so\n"; }

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  // The web engine learns of the lesson scheme and its switches before it starts.
  browsers::PrepareWebEngine();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Assistant"));
  if (!suite::RuntimeFolderUsable()) return 1;
  std::vector<std::string> args(argv + 1, argv + argc);
  browsers::TWenoWindow window(args);
  window.show();
  return app.exec();
}
