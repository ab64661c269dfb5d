#pragma once
// The program's windows belong to its main window, as forms belong to the main form of the
// application: the window manager keeps an owned window above its owner (also while the owner
// stays on top of all others), minimises it with the owner, and a window the program has not
// placed opens beside the owner instead of wherever the window manager finds room.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <functional>

class QWidget;

// From now on every top-level window that is shown without an owner of its own gets this one;
// nullptr ends it.
void SetWindowsOwner(QWidget* owner);
// The program's own step for each of its windows, once, as the window first shows (before it is
// placed beside the owner); the windows named in leftAlone (object names) get neither the step
// nor an owner, as menus, tips and splash screens do not.
void SetFirstShowStep(std::function<void(QWidget*)> step, QStringList leftAlone);

// Where a window of the size goes beside the owner's frame: on its right, else on its left, both
// level with its top, else over its middle; always inside the work area.
QPoint BesideOwner(const QRect& ownerFrame, const QSize& size, const QRect& workArea);
// Moves the window there while the owner shows; otherwise leaves it to its first showing, which
// does the same.
void PlaceBesideOwner(QWidget* window);
