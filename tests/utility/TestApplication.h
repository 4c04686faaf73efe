#pragma once
// The application object the utility library's windows, clipboard and
// event routines need: made once for the test program, never destroyed, so
// that the library's own objects outlive no application.

#include <QApplication>

namespace velto::testing {

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "utility-tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace velto::testing
