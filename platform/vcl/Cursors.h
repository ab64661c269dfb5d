#pragma once
// The screen's cursor table: numbered cursors that skins register (from ".cur" files) and
// controls show by number.
#include <QByteArray>
#include <QCursor>
#include <optional>

void SetScreenCursor(int index, const QCursor& cursor);
void RemoveScreenCursor(int index);
std::optional<QCursor> ScreenCursor(int index);
// A cursor file's first picture with its hot spot; nothing for bytes that are no cursor.
std::optional<QCursor> CursorFromCurFile(const QByteArray& bytes);
