// The menu dump of a fresh player: one JSON object per line, in tree order, with the table's
// shortcuts and the marks of the default settings.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

// Runs the real program as a child process and reads its standard output twice over: as a list of
// names in output order, and as a table from name to object. The settings and runtime folders
// point into a temporary directory, so the user's own settings cannot change the result.
TEST(MenuDump, PrintsEveryItemOfAFreshPlayer) {
  QTemporaryDir home;
  QProcess dump;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZUV_CONFIG_HOME"), home.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
  dump.setProcessEnvironment(env);
  dump.start(QStringLiteral(MENUDUMP), {});
  // False after 60 seconds, and also when the program could not be started.
  ASSERT_TRUE(dump.waitForFinished(60000));
  ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
  const QList<QByteArray> lines = dump.readAllStandardOutput().split('\n');
  QHash<QString, QJsonObject> byName;
  QStringList order;
  for (const QByteArray& line : lines) {
    // Each line ends in a newline, so the split leaves an empty piece after the last one.
    if (line.isEmpty()) continue;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    const QJsonArray path = doc.object().value(QStringLiteral("path")).toArray();
    const QString name = path.last().toString();
    order << name;
    // Items without a name count in the order only. Where a name occurs twice, the later object
    // replaces the earlier.
    if (!name.isEmpty()) byName.insert(name, doc.object());
  }
  EXPECT_GT(order.size(), 700);
  EXPECT_EQ(order.first(), QStringLiteral("RestoreMenu"));
  EXPECT_EQ(byName[QStringLiteral("N74")].value(QStringLiteral("shortcut")).toString(), QStringLiteral("Alt+Enter"));
  EXPECT_EQ(byName[QStringLiteral("N74")].value(QStringLiteral("tag")).toInt(), 7);
  EXPECT_TRUE(byName[QStringLiteral("N54")].value(QStringLiteral("checked")).toBool());  // "PersistScreen" 2 by default
  EXPECT_FALSE(byName[QStringLiteral("RestoreMenu")].value(QStringLiteral("visible")).toBool());
  EXPECT_TRUE(byName.contains(QStringLiteral("_PanScanMenu5")));
  EXPECT_LT(order.indexOf(QStringLiteral("ScreenControlMenu")), order.indexOf(QStringLiteral("N74")));
}
