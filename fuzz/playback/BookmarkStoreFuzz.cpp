// The bookmark store ("BookMark.ini", UTF-16) over arbitrary bytes: every section and entry is
// read and captioned as the bookmark menu does.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include "foundation/misc/ZuvMisc.h"
#include "foundation/settings/ZuvRegistry.h"
#include "platform/vcl/Encoding.h"
#include "player/MainForm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("BookMark.ini"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  try {
    TZuvMemIniFile ini(path, TEncoding::Unicode());
    QStringList sections;
    ini.ReadSections(sections);
    for (const QString& section : sections) {
      NameOfIniEntry(section);
      QStringList keys;
      ini.ReadSection(section, keys);
      for (int i = 0; i < keys.size(); ++i) {
        int seconds = 0;
        BookmarkCaption(i, keys[i], ini.ReadString(section, keys[i], QString()), &seconds);
      }
    }
  } catch (...) {
    // An unreadable store is refused as a whole, as the player does.
  }
  return 0;
}
