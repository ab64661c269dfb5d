// Prints what the player's subtitle loader makes of a file:
//   {"ok", "mode", "classes": [{"name", "entries": [{"start", "duration", "text"}]}]}
// with times in milliseconds and line breaks as "\n".
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include "platform/win32/CodePage.h"
#include "subtitles/SmiAnalysis.h"

namespace {

void appendJsonString(QString& out, const QString& text) {
  out += u'"';
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'"': out += QStringLiteral("\\\""); break;
      case u'\\': out += QStringLiteral("\\\\"); break;
      case 13: out += QStringLiteral("\\n"); break;  // the model's line break
      case 10: out += QStringLiteral("\\n"); break;
      case 9: out += QStringLiteral("\\t"); break;
      default:
        if (c.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else out += c;
    }
  }
  out += u'"';
}

}  // namespace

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
    appendJsonString(out, cls.ClassName);
    out += QStringLiteral(",\"entries\":[");
    const TMyWideStrings& list = *cls.SmiList;
    for (int k = 0; k < list.GetCount(); ++k) {
      out += k ? QStringLiteral(",{\"start\":") : QStringLiteral("{\"start\":");
      out += QString::number(EntryStart(list, k)) + QStringLiteral(",\"duration\":") + QString::number(list.GetRunTime(k)) +
             QStringLiteral(",\"text\":");
      appendJsonString(out, list.Get(k));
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
