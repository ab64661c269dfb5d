// Reads a playlist as the player's open does on an empty playlist and prints
//   {"ok", "play", "items": [{"name", "title", "runtime", "size"}]}.
// With --save FORMAT OUT the list is then written as the playlist window writes it (FORMAT 0 by
// the name's extension, 1 ASX, 2 M3U, 3 PLS, 4 VUV), and "saved" names the file written.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include "foundation/options/OptionVariables.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "player/ui/playback/PlayListParser.h"
#include "playlist/PlayListForm.h"
#include "tools/common/JsonText.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args = app.arguments();
  int saveFormat = -1;
  QString saveName;
  if (args.size() == 5 && args[1] == QStringLiteral("--save")) {
    saveFormat = args[2].toInt();
    saveName = QFileInfo(args[3]).absoluteFilePath();
    args = QStringList{args[0], args[4]};
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: listdump [--save FORMAT OUT] FILE\n");
    return 2;
  }
  SetDefaultCodePage(949);
  InitializeOptionVariables();
  THeadlessPlayListHost host;
  auto* form = new TPlayListForm(&host);  // left to the process end: a big list takes long to free
  TPlayListParser parser(form);
  host.Parser = [&parser](int& index, QString& s, QString& old, const QString& ext) {
    return parser.ParserPlayList(index, s, old, ext);
  };
  QString source = args[1].contains(QStringLiteral("://")) ? args[1] : QFileInfo(args[1]).absoluteFilePath();
  QString old = source;
  int index = -1;
  const bool ok = parser.ParserPlayList(index, source, old, ExtractFileExt(source).toUpper());
  TJsonStdout json;
  QString& out = json.Text();
  out = QStringLiteral("{\"ok\":%1,\"play\":").arg(ok ? "true" : "false");
  AppendJsonString(out, source);
  out += QStringLiteral(",\"items\":[");
  const TMyWideStrings& list = *form->FPlayList;
  for (int i = 0; i < list.GetCount(); ++i) {
    out += i ? QStringLiteral(",{\"name\":") : QStringLiteral("{\"name\":");
    AppendJsonString(out, list.Get(i));
    out += QStringLiteral(",\"title\":");
    AppendJsonString(out, list.Get2(i));
    out += QStringLiteral(",\"runtime\":") + QString::number(list.GetRunTime(i)) + QStringLiteral(",\"size\":") +
           QString::number(list.GetFileSize(i)) + u'}';
    json.Pass();
  }
  out += u']';
  if (saveFormat >= 0) {
    out += QStringLiteral(",\"saved\":");
    AppendJsonString(out, form->SaveToPlayList(saveFormat, saveName, false) ? form->FSavedPlayListName : QString());
  }
  out += QStringLiteral("}\n");
  json.Flush();
  std::_Exit(ok ? 0 : 1);
}
