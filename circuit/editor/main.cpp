// ZELK, the circuit simulator of the suite.

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "suite/ui/ChannelHost.h"
#include "platform/SafeFile.h"
#include "circuit/drawing/DrawCanvas.h"
#include "circuit/editor/MainWindow.h"

int main(int argc, char* argv[]) {
  platform::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quessel"));
  QApplication::setApplicationName(QStringLiteral("m-Zlk"));
  // Leaves with exit code 1 before any window is built.
  if (!suite::RuntimeFolderUsable()) return 1;
  zelk::InstallFontSubstitutions();
  suite::InstallQtScreenSize();

  zelk::ui::TStartOptions options;
  options.Splash = true;
  // Starts at 1 because argv[0] is the program itself.
  for (int i = 1; i < argc; ++i) options.Arguments.emplace_back(argv[i]);
  auto form = std::make_unique<zelk::ui::TMainWindow>(std::move(options));
  form->show();
  const int code = QApplication::exec();
  // The window is destroyed while app still exists: Qt widgets must not outlive the QApplication.
  form.reset();
  return code;
}
