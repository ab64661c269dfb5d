#pragma once
// Writes a language file as UTF-16LE with its mark and CR LF lines, as the shipped files are,
// and opens it the way the main window does.
#include "platform/vcl/IniFiles.h"
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline std::unique_ptr<TMemIniFile> WriteLanguageFile(const QTemporaryDir& dir, const QString& name,
                                                      const QStringList& lines) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return nullptr;
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  f.write(bytes);
  f.close();
  return std::make_unique<TMemIniFile>(path);
}
