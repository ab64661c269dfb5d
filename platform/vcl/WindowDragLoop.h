#pragma once
// The move and size loop of a window without a frame: while the left button that started it is
// held, the window follows the pointer, moving, or sizing by the edges the system command names
// (0xF001 left ... 0xF008 bottom right, 0xF009 and 0xF012 move). A starting system move does
// nothing without a window manager and skips the magnetic edges, so the loop is our own. The
// hooks stand for the loop's window messages: entering, each proposed rectangle (which they may
// change in place) and leaving.
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

struct TDragLoopHooks {
  std::function<void(int code)> Enter;
  // WM_MOVING: the rectangle (frame, screen coordinates) the window is about to take.
  std::function<void(QRect& proposed)> Moving;
  // WM_SIZING: edge is the sizing edge (1 left, 2 right, 3 top, 4 top left, 5 top right,
  // 6 bottom, 7 bottom left, 8 bottom right).
  std::function<void(QRect& proposed, int edge)> Sizing;
  std::function<void(int code)> Exit;
};

// Starts the loop; false (and nothing happens) when the code is no move or size command or the
// left button is not held.
bool StartWindowDragLoop(QWidget* window, int code, QSize minimum, TDragLoopHooks hooks);
// The window is inside a loop now.
bool InWindowDragLoop(const QWidget* window);
