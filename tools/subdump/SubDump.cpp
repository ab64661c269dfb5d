// Prints what the player's subtitle loader makes of a file:
//   {"ok", "mode", "classes": [{"name", "entries": [{"start", "duration", "text"}]}]}
// with times in milliseconds and line breaks as "\n".
//   subdump FILE --caption MS --size WxH --png OUT
// renders the caption at MS for a W x H area instead (see CaptionRender.h);
//   subdump FILE --picture MS --png OUT
// the picture subtitle at MS at its own frame size (see PictureRender.h).
//   subdump FILE [--fps SRC:DST] [--sami OUT [--sync MS]]
// re-times the model from frame rate SRC to DST before printing, and writes it as a SAMI
// document with MS as the global offset.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "platform/win32/CodePage.h"
#include "subtitles/FrameRateConversion.h"
#include "subtitles/SamiWriter.h"
#include "subtitles/SmiAnalysis.h"
#include "foundation/options/OptionVariables.h"
#include "tools/common/JsonText.h"
#include "tools/subdump/CaptionRender.h"
#include "tools/subdump/PictureRender.h"
#include "outside/pproc/PProcModules.h"
#include "outside/subutils/SubUtilsModule.h"
#include "subtitles/filters/SubtitleRouting.h"


namespace {
// As the player loads a subtitle file: kinds the outside library takes go there first.
bool loadSubtitle(TSmiAnalysis& model, const QString& file) {
  RegisterPProcModules();
  RegisterSubUtilsModule();
  return LoadRoutedSubtitleFile(model, file) || model.LoadSmiFile(file, CaptionAutoAddBR[0], 0, true, false, false);
}

int renderPicture(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  bool okMs = false;
  const qint64 ms = args[3].toLongLong(&okMs);
  if (!okMs || args[4] != QLatin1String("--png")) {
    std::fprintf(stderr, "usage: subdump FILE --picture MS --png OUT\n");
    return 2;
  }
  SetDefaultCodePage(949);
  InitializeOptionVariables();
  TBCCritSec lock;
  auto* model = new TSmiAnalysis(&lock);
  if (!loadSubtitle(*model, args[1])) {
    std::fprintf(stderr, "subdump: %s is no subtitle\n", qPrintable(args[1]));
    return 1;
  }
  return RenderPicturePng(*model, ms, args[5]);
}

int renderCaption(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  bool okMs = false;
  const qint64 ms = args[3].toLongLong(&okMs);
  const QStringList size = args[5].split(u'x');
  if (!okMs || size.size() != 2 || args[4] != QLatin1String("--size") || args[6] != QLatin1String("--png")) {
    std::fprintf(stderr, "usage: subdump FILE --caption MS --size WxH --png OUT\n");
    return 2;
  }
  SetDefaultCodePage(949);
  InitializeOptionVariables();
  TBCCritSec lock;
  auto* model = new TSmiAnalysis(&lock);
  if (!loadSubtitle(*model, args[1])) {
    std::fprintf(stderr, "subdump: %s is no subtitle\n", qPrintable(args[1]));
    return 1;
  }
  return RenderCaptionPng(*model, ms, size[0].toInt(), size[1].toInt(), args[7]);
}


void printModel(const TSmiAnalysis& model, bool ok) {
  TJsonStdout json;
  QString& out = json.Text();
  out = QStringLiteral("{\"ok\":%1,\"mode\":%2,\"classes\":[").arg(ok ? "true" : "false").arg(model.FCaptionMode);
  for (std::size_t c = 0; c < model.FClassList.size(); ++c) {
    const TCaptionClassList& cls = model.FClassList[c];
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
      json.Pass();
    }
    out += QStringLiteral("]}");
  }
  out += QStringLiteral("]}\n");
  json.Flush();
}

constexpr const char* kUsage =
    "usage: subdump FILE [--fps SRC:DST] [--sami OUT [--sync MS]]\n"
    "       subdump FILE --caption MS --size WxH --png OUT\n"
    "       subdump FILE --picture MS --png OUT\n";
}  // namespace

int main(int argc, char** argv) {
  if (argc == 8 && std::string(argv[2]) == "--caption") std::_Exit(renderCaption(argc, argv));
  if (argc == 6 && std::string(argv[2]) == "--picture") std::_Exit(renderPicture(argc, argv));
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString fps, sami;
  int sync = 0;
  bool syncOk = true;
  for (int i = 2; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) syncOk = false;
    else if (args[i] == u"--fps") fps = args[i + 1];
    else if (args[i] == u"--sami") sami = args[i + 1];
    else if (args[i] == u"--sync") sync = args[i + 1].toInt(&syncOk);
    else syncOk = false;
  }
  if (args.size() < 2 || !syncOk || (!fps.isEmpty() && !fps.contains(u':'))) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  SetDefaultCodePage(949);
  TBCCritSec lock;
  auto* model = new TSmiAnalysis(&lock);  // left to the process end: a big model takes long to free
  const bool ok = model->LoadSmiFile(args[1], true, 0, true, false, false);
  if (!fps.isEmpty()) {
    const QStringList rates = fps.split(u':');
    ConvertSubtitleFrameRate(*model, ReadFrameRateText(rates.value(1)), ReadFrameRateText(rates.value(0)));
  }
  printModel(*model, ok);
  if (!sami.isEmpty()) {
    if (model->FCaptionMode != 0) {
      std::fprintf(stderr, "subdump: picture subtitles have no SAMI text\n");
      std::_Exit(1);
    }
    if (!WriteUtf16Lines(sami, SamiDocumentLines(*model, sync))) {
      std::fprintf(stderr, "subdump: cannot write %s\n", qPrintable(sami));
      std::_Exit(1);
    }
  }
  std::_Exit(ok ? 0 : 1);
}
