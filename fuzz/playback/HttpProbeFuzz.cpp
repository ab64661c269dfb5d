// The bytes of an http answer no engine played, as the playlist probe reads them: the first
// bytes name the kind, and a list is parsed whole as the remote list it is. Every entry must be
// a network address.
#include <QApplication>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "foundation/options/OptionVariables.h"
#include "foundation/utils/ZuvUtils.h"
#include "player/ui/playback/HttpPlaylistProbe.h"
#include "player/ui/playback/PlayListParser.h"
#include "playlist/PlayListForm.h"

// Qt's font set-up keeps what fontconfig gives it for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);
  InitializeOptionVariables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(std::min<std::size_t>(size, kHttpProbeMaxBody)));
  ParseHttpProbeAddress(QString::fromUtf8(body.left(300)));
  const QString ext = HttpProbeListExtension(ClassifyHttpProbe(body.left(kHttpProbeHeadBytes)));
  if (ext.isEmpty()) return 0;
  const QString saved = WriteTempFileInProgramFolder(body, ext);
  if (saved.isEmpty()) return 0;
  THeadlessPlayListHost host;
  TPlayListForm form(&host);
  TPlayListParser parser(&form);
  parser.ListOrigin = QStringLiteral("http://example.invalid/lists/probe");
  QString s = saved, old = saved;
  int index = -1;
  parser.ParserPlayList(index, s, old, ext);
  QFile::remove(saved);
  for (int i = 0; i < form.FPlayList->GetCount(); ++i)
    if (!form.GetListFileName(i).contains(QStringLiteral("://"))) std::abort();
  return 0;
}
