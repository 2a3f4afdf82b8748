// VORP, the VEX8 microcomputer emulator of the suite.

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "suite/ui/ChannelHost.h"
#include "platform/SafeFile.h"
#include "micro/vorp/MainWindow.h"

int main(int argc, char* argv[]) {
  // Comes before any saving: a write past the file size limit then fails with an error instead of
  // the signal ending the program.
  platform::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quessel"));
  QApplication::setApplicationName(QStringLiteral("m-Vrp"));
  if (!suite::RuntimeFolderUsable()) return 1;
  suite::InstallQtScreenSize();
  vex8::vorp::TStartOptions options;
  // Read after QApplication is built, which has by then removed Qt's own options from argc and
  // argv.
  for (int i = 1; i < argc; ++i) options.Arguments.emplace_back(argv[i]);
  auto form = std::make_unique<vex8::vorp::TMainWindow>(std::move(options));
  form->show();
  const int code = QApplication::exec();
  form.reset();
  return code;
}
