#pragma once
// The online tests: a settings store with the board's host set to the test's own HTTPS server.
#include <QCoreApplication>
#include <gtest/gtest.h>
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "tests/support/HttpsStandIn.h"

class OnlineTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "online_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
  }
  static void SetOption(const char* name, const QString& value) {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteString(QString::fromLatin1(name), value);
  }
};

// A page of the board: posts (title, links), as the site lays them out.
inline QByteArray BoardPage(const std::vector<std::pair<QString, QStringList>>& posts) {
  QString page = QStringLiteral("<html><body>\n");
  for (const auto& [title, links] : posts) {
    page += QStringLiteral("<td><a href=\"view.php?id=1&sn=off&ss=on\"><b> %1</b></a></td>\n").arg(title);
    for (const QString& link : links) page += QStringLiteral("<a href=\"%1\">download</a>\n").arg(link);
    page += QStringLiteral("<br />\n");
  }
  return (page + QStringLiteral("</body></html>\n")).toUtf8();
}

// A ZIP archive of those members (names as given, deflated), made by Python's zipfile.
inline QByteArray BuildZip(const std::vector<std::pair<QString, QByteArray>>& members) {
  QTemporaryDir dir;
  QJsonArray list;
  for (const auto& [name, data] : members) list.append(QJsonArray{name, QString::fromLatin1(data.toBase64())});
  const QString out = dir.filePath(QStringLiteral("a.zip"));
  const QString script = QStringLiteral(
      "import base64,json,sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
      "[z.writestr(zipfile.ZipInfo(n),base64.b64decode(d)) for n,d in json.loads(sys.argv[2])]\n"
      "z.close()\n");
  if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, out,
                                                             QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))}) != 0)
    return QByteArray();
  QFile f(out);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
