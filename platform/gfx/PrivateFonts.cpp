/*
 * Loads fonts from memory into Qt's application font database and hands out Qt's id plus one as
 * the handle; removal takes the one off again.
 */
#include "platform/gfx/PrivateFonts.h"
#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include "platform/win32/Library.h"

namespace {
// Font ids count from 0; a handle must not be nil.
HANDLE handleOf(int id) { return reinterpret_cast<HANDLE>(std::intptr_t(id) + 1); }
int idOf(HANDLE h) { return int(reinterpret_cast<std::intptr_t>(h) - 1); }

// The cast also fails for a plain QCoreApplication, so a process without a GUI gets a refusal
// instead of a call into the font database.
bool textDrawingRuns() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
}  // namespace

HANDLE AddFontMemResourceEx(void* data, DWORD size, void*, DWORD* count) {
  // Zeroed first, so each failing return leaves a count of 0.
  if (count) *count = 0;
  if (!data || size == 0 || !textDrawingRuns()) return nullptr;
  const int id = QFontDatabase::addApplicationFontFromData(QByteArray(static_cast<const char*>(data), qsizetype(size)));
  if (id < 0) return nullptr;
  if (count) *count = DWORD(QFontDatabase::applicationFontFamilies(id).size());
  return handleOf(id);
}

BOOL RemoveFontMemResourceEx(HANDLE font) {
  if (!font || !textDrawingRuns()) return FALSE;
  return QFontDatabase::removeApplicationFont(idOf(font)) ? TRUE : FALSE;
}

void RegisterPrivateFontModule() {
  RegisterVirtualModule(QStringLiteral("gdi32.dll"),
                        {{"AddFontMemResourceEx", ExportAddress(&AddFontMemResourceEx)},
                         {"RemoveFontMemResourceEx", ExportAddress(&RemoveFontMemResourceEx)}});
}
