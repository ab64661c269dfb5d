// Prints what the player's subtitle loader makes of a file:
//   {"ok", "mode", "classes": [{"name", "entries": [{"start", "duration", "text"}]}]}
// with times in milliseconds and line breaks as "\n".
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include "platform/win32/CodePage.h"
#include "subtitles/SmiAnalysis.h"
#include "tools/common/JsonText.h"


int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: subdump FILE\n");
    return 2;
  }
  SetDefaultCodePage(949);
  TBCCritSec lock;
  auto* model = new TSmiAnalysis(&lock);  // left to the process end: a big model takes long to free
  const bool ok = model->LoadSmiFile(args[1], true, 0, true, false, false);

  QString out = QStringLiteral("{\"ok\":%1,\"mode\":%2,\"classes\":[").arg(ok ? "true" : "false").arg(model->FCaptionMode);
  for (std::size_t c = 0; c < model->FClassList.size(); ++c) {
    const TCaptionClassList& cls = model->FClassList[c];
    out += c ? QStringLiteral(",{\"name\":") : QStringLiteral("{\"name\":");
    AppendJsonString(out, cls.ClassName);
    out += QStringLiteral(",\"entries\":[");
    const TMyWideStrings& list = *cls.SmiList;
    for (int k = 0; k < list.GetCount(); ++k) {
      out += k ? QStringLiteral(",{\"start\":") : QStringLiteral("{\"start\":");
      out += QString::number(EntryStart(list, k)) + QStringLiteral(",\"duration\":") + QString::number(list.GetRunTime(k)) +
             QStringLiteral(",\"text\":");
      AppendJsonString(out, list.Get(k));
      out += u'}';
    }
    out += QStringLiteral("]}");
  }
  out += QStringLiteral("]}\n");
  const QByteArray bytes = out.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
  std::fflush(stdout);
  std::_Exit(ok ? 0 : 1);
}
