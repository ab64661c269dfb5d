#pragma once
// The mouse cursor and synthetic clicks on the program's own windows.
#include <QObject>
#include "platform/win32/WinTypes.h"

// False when there is no screen to ask (headless runs).
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// When the widget is the active window: a left click at its centre (press, a move one pixel to
// the right, release) delivered to that widget only, the cursor put back afterwards. False when
// the object is not a widget or not the active window.
bool ClickWidgetCenter(QObject* widget);
