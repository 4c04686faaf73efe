// The main of every test program: windows are drawn offscreen, numbers
// are written with the Dutch separators whatever the machine's locale, and
// leak reports are off because the font and display libraries keep one-time
// allocations until exit.

#include <QLocale>
#include <cstdlib>
#include <gtest/gtest.h>

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "detect_leaks=0";
}

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
