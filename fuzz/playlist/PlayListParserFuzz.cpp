// The playlist parser over arbitrary files: the first byte picks the format, the rest is the
// file, parsed as opening it in the player does.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include "foundation/options/OptionVariables.h"
#include "player/playback/PlayListParser.h"
#include "playlist/PlayListForm.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);
  InitializeOptionVariables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kinds[] = {"pls", "vuv", "m3u", "m3u8", "ram", "cue", "asx", "wax", "url", "zip", "lnk"};
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("list.%1").arg(kinds[data[0] % 11]));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  }
  THeadlessPlayListHost host;
  host.FPlayNextMode = data[0] & 0x80 ? 2 : 0;
  TPlayListForm form(&host);
  TPlayListParser parser(&form);
  host.Parser = [&parser](int& index, QString& s, QString& old, const QString& ext) {
    return parser.ParserPlayList(index, s, old, ext);
  };
  QString s = path, old = path;
  int index = -1;
  parser.ParserPlayList(index, s, old, u'.' + QString::fromLatin1(kinds[data[0] % 11]).toUpper());
  return 0;
}
