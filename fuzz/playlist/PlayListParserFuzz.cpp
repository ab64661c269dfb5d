// The playlist parser over arbitrary files: the first byte picks the format, the rest is the
// file, parsed as opening it in the player does. Built with ZUV_FUZZ_LIST_KIND, one format only.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include "foundation/options/OptionVariables.h"
#include "player/ui/playback/PlayListParser.h"
#include "playlist/PlayListForm.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);
  InitializeOptionVariables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
#ifdef ZUV_FUZZ_LIST_KIND
  // One format only: the whole input is the file (the first byte still picks the play mode).
  static const char* const kinds[] = {ZUV_FUZZ_LIST_KIND};
  constexpr std::size_t kSkip = 0;
#else
  static const char* const kinds[] = {"pls", "vuv", "m3u", "m3u8", "ram", "cue", "asx", "wax", "url", "zip", "lnk"};
  constexpr std::size_t kSkip = 1;
#endif
  constexpr std::size_t kKinds = sizeof kinds / sizeof *kinds;
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("list.%1").arg(kinds[data[0] % kKinds]));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char*>(data + kSkip), qint64(size - kSkip));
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
  parser.ParserPlayList(index, s, old, u'.' + QString::fromLatin1(kinds[data[0] % kKinds]).toUpper());
  return 0;
}
