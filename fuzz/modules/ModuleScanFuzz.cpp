// A package (or any module) must open or be refused, scan, seek and play a little, always ending:
// the scan stops when its orders are all visited, when decoding ends, or when a jump never lands.
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include "platform/win32/Program.h"
#include "sources/bass/MODDecoder.h"

namespace {
QString programFolder() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? QFileInfo(QString::fromLocal8Bit(path, int(n))).absolutePath() + u'/' : QString();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QString folder = programFolder();
  static QTemporaryDir dir;
  SetProgramFolder(folder);
  // The first byte picks the name the decoder sees.
  const char* const names[] = {"f.umx", "f.xm", "f.it", "f.mod"};
  if (size < 1) return 0;
  const QString file = dir.filePath(QLatin1String(names[data[0] % 4]));
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 0;
    out.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  }
  HRESULT hr = E_FAIL;
  TMODDecoder decoder(file, hr);
  if (hr == S_OK) {
    char block[5000];
    for (std::int64_t at : {std::int64_t(0), decoder.Duration() / 2, decoder.Duration(), std::int64_t(5000000)}) {
      decoder.SetPosition(at);
      for (int i = 0; i < 4 && decoder.GetBuffer(block, sizeof block) > 0; ++i) {
      }
    }
  }
  QFile::remove(file);
  return 0;
}
