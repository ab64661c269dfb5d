#pragma once
// The album movie's update: downloads a new movie next to the old one and swaps it in when it is
// one; posts 10131 with the result call (a text the receiver takes) to the window.
#include <QString>
#include "platform/win32/WinTypes.h"

class TDownThread {
 public:
  // Starts at once; the thread ends by itself after posting.
  static void Create(const QString& url, HWND window, const QString& target);
  // The work itself, on the calling thread: the result call text.
  static QString Run(const QString& url, const QString& target);
};
