#pragma once
// The application object the disc-tool tests draw, print and show windows
// with; made once per test program and kept until it ends.

#include <QApplication>

namespace velto::testing {

inline void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tools_test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace velto::testing
