#pragma once
// What the skinned tool windows (the playlist and the control box) share: their frame drawn
// from a skin bitmap of pieces, the rounded window shape, keeping a window reachable on the
// screen, and the transparency submenu of their window menu.
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <functional>

class QWidget;
#include "foundation/graphics/FastDIB.h"

class TMenuItem;

// The pieces of the bitmap tiled and placed on a back bitmap of w × h: edges from (0, 42) and
// (153, 42), the title row from y 0 (active) or 21 (inactive), the bottom row from y 73.
// titleOnly draws the title row alone (an activation change).
void DrawSkinFrame(TFastDIB& back, const TFastDIB& skin, bool active, bool titleOnly, int bottomLeftHeight);
// The window shape for a corner size; empty (no mask) for 0.
QRegion RoundWindowRegion(int width, int height, int corner);
// Where a window goes so that at least 60 pixels of it stay inside the work area.
QPoint KeptOnScreen(const QRect& frame, const QRect& workArea);
// Moves the window there, within the work area of its screen.
void KeepWindowOnScreen(QWidget* window);
// A stored place; with none (both -1) beside the main window, with one coordinate of -1 the
// middle of the screen that way.
void PlaceStoredOrBesideOwner(QWidget* window, int left, int top);
// Where a window of the size goes next to the owner's frame without covering it: on its right or
// left (as BesideOwner), else below it, else above it, level with its left edge; over its middle
// only when none of them has room. Inside the work area.
QPoint NextToOwner(const QRect& ownerFrame, const QSize& size, const QRect& workArea);
// The "투명도" submenu: filled once with 100% .. 10% (tags 255 .. 25), the current alpha
// checked on every opening; choosing one sets the alpha.
void FillTransparencyMenu(TMenuItem& menu, int currentAlpha, const std::function<void(int)>& setAlpha);
