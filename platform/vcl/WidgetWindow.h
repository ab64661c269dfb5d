#pragma once
// A window handle that stands for a widget, for objects (property pages, plug-ins) that are given
// a parent window and put their own widgets inside it.
#include <QWidget>
#include "platform/win32/WinTypes.h"

// Made on first use; destroyed with the widget.
HWND WidgetWindow(QWidget* widget);
// The widget a handle stands for; nil for other handles and for widgets that are gone.
QWidget* WindowWidget(HWND hwnd);
