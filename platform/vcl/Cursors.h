#pragma once
// The screen's cursor table: numbered cursors that skins register (from ".cur" files) and
// controls show by number. A skin's arrow and sizing cursors take the numbers of crDefault and
// the four crSize cursors, in place of the system's.
#include <QByteArray>
#include <QCursor>
#include <optional>

void SetScreenCursor(int index, const QCursor& cursor);
void RemoveScreenCursor(int index);
std::optional<QCursor> ScreenCursor(int index);
// A cursor file's first picture with its hot spot; nothing for bytes that are no cursor.
std::optional<QCursor> CursorFromCurFile(const QByteArray& bytes);
// The program's own numbered cursors: -23 the drag-and-copy pointer that drops show, 14000 the
// hand over slider thumbs. Registered at start, removed at the end.
constexpr int crDragCopy = -23, crSliderHand = 14000;
void RegisterProgramCursors();
void UnregisterProgramCursors();
