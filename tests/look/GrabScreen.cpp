// Saves what the X display shows as a PNG: the screenshots script's camera.
// Usage: grabscreen FILE.png (DISPLAY names the display).

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grabscreen FILE.png\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "grabscreen: no screen\n");
    return 1;
  }
  // Window 0 is the whole screen.
  if (!screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "grabscreen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
