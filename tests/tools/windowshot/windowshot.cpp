// windowshot: the pixels of one window of the X display (another program's
// too) as a PNG file, for tests that look at what a real program shows.
//   windowshot WINDOW-ID FILE.png
// WINDOW-ID is decimal or 0x-hexadecimal (as xdotool and xwininfo print it).
// Exit status 0; 1 the window could not be read or the file not written;
// 2 bad arguments.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: windowshot WINDOW-ID FILE.png\n");
    return 2;
  }
  bool ok = false;
  const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&ok, 0);
  if (!ok || window == 0) {
    std::fprintf(stderr, "windowshot: not a window id: %s\n", argv[1]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "windowshot: no screen\n");
    return 1;
  }
  const QPixmap shot = screen->grabWindow(window);
  if (shot.isNull()) {
    std::fprintf(stderr, "windowshot: window %s could not be read\n", argv[1]);
    return 1;
  }
  if (!shot.toImage().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "windowshot: %s could not be written\n", argv[2]);
    return 1;
  }
  return 0;
}
