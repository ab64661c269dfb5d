#pragma once
// The widget application the controls' tests draw and lay out in.
#include <QApplication>

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "controls_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}
