// The information-file check over discs dvdauthor made (a plain title with chapters, and one with
// manager and title-set menus whose commands jump between them), and over copies of them damaged
// where libdvdnav and libdvdread crash or abort: each damage is refused, the whole discs pass.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include "platform/dvdcheck/DvdIfoCheck.h"
#include "tests/support/TestChildProcess.h"

namespace {

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

unsigned u16(const QByteArray& b, qsizetype at) { return unsigned(std::uint8_t(b[at])) << 8 | std::uint8_t(b[at + 1]); }
qsizetype u32(const QByteArray& b, qsizetype at) { return qsizetype(u16(b, at)) << 16 | u16(b, at + 2); }

class DvdIfoCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FDir = new QTemporaryDir;
    const QString title = FDir->filePath(QStringLiteral("title.mpg")), menu = FDir->filePath(QStringLiteral("menu.mpg"));
    QByteArray log;
    auto ffmpeg = [&](const QString& out, int seconds) {
      return RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", QStringLiteral("testsrc=size=720x576:rate=25:duration=%1").arg(seconds),
                                                       "-f", "lavfi", "-i", QStringLiteral("sine=duration=%1").arg(seconds), "-target", "pal-dvd", "-ac", "2", out},
                            &log, 60000, &log) == 0;
    };
    qputenv("VIDEO_FORMAT", "PAL");
    FMade = ffmpeg(title, 8) && ffmpeg(menu, 1);
    FMade = FMade && RunTestProgram(QStringLiteral("dvdauthor"), {"-o", Plain(), "-t", "-c", "0,2,4,6", title}, &log, 60000, &log) == 0 &&
            RunTestProgram(QStringLiteral("dvdauthor"), {"-o", Plain(), "-T"}, &log, 60000, &log) == 0;
    const QString xml = FDir->filePath(QStringLiteral("menus.xml"));
    QFile x(xml);
    x.open(QIODevice::WriteOnly);
    x.write(QStringLiteral(R"(<dvdauthor dest="%1">
  <vmgm><menus><pgc entry="title"><vob file="%2"/><post>jump titleset 1 menu;</post></pgc></menus></vmgm>
  <titleset>
    <menus><pgc entry="root"><vob file="%2"/><post>jump title 1;</post></pgc></menus>
    <titles>
      <pgc><vob file="%3" chapters="0,2,4,6"/><post>call vmgm menu 1;</post></pgc>
      <pgc><vob file="%2"/><post>jump title 1 chapter 2;</post></pgc>
    </titles>
  </titleset>
</dvdauthor>)")
                .arg(Menus(), menu, title)
                .toUtf8());
    x.close();
    FMade = FMade && RunTestProgram(QStringLiteral("dvdauthor"), {"-x", xml}, &log, 60000, &log) == 0;
  }
  static void TearDownTestSuite() {
    delete FDir;
    FDir = nullptr;
  }
  void SetUp() override {
    if (!FMade) GTEST_SKIP() << "no ffmpeg or dvdauthor";
  }
  static QString Plain() { return FDir->filePath(QStringLiteral("plain")); }
  static QString Menus() { return FDir->filePath(QStringLiteral("menus")); }
  static QByteArray Vmg(const QString& disc) { return readFile(disc + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")); }
  static QByteArray Vts(const QString& disc) { return readFile(disc + QStringLiteral("/VIDEO_TS/VTS_01_0.IFO")); }

  static inline QTemporaryDir* FDir = nullptr;
  static inline bool FMade = false;
};

// Where the first chain of a chain table starts, the table at the sector a pointer names.
qsizetype firstChain(const QByteArray& ifo, qsizetype pointer) {
  const qsizetype table = u32(ifo, pointer) * 2048;
  return table + u32(ifo, table + 12);
}

// The first command of a chain's table whose first two bytes are these.
qsizetype commandOf(const QByteArray& ifo, qsizetype pgc, unsigned head) {
  const qsizetype table = pgc + u16(ifo, pgc + 0xE4);
  const unsigned count = u16(ifo, table) + u16(ifo, table + 2) + u16(ifo, table + 4);
  for (unsigned i = 0; i < count; ++i)
    if (u16(ifo, table + 8 + 8 * i) == head) return table + 8 + 8 * i;
  return -1;
}

}  // namespace

TEST_F(DvdIfoCheckTest, WholeDiscsPassThroughTheirFilesAndTheirBackups) {
  for (const QString& disc : {Plain(), Menus()}) {
    QString why;
    EXPECT_TRUE(CheckDvdInformation(disc, &why)) << disc.toStdString() << ": " << why.toStdString();
    EXPECT_TRUE(CheckDvdInformationFiles(Vmg(disc), {Vts(disc)}, &why)) << why.toStdString();
  }
  // Without its information files the disc is read from the backups, as libdvdread does.
  QTemporaryDir copy;
  const QString videoTs = copy.filePath(QStringLiteral("VIDEO_TS"));
  QDir().mkpath(videoTs);
  for (const QString& name : QDir(Menus() + QStringLiteral("/VIDEO_TS")).entryList(QDir::Files))
    if (!name.endsWith(QLatin1String(".IFO"))) QFile::copy(Menus() + QStringLiteral("/VIDEO_TS/") + name, videoTs + u'/' + name);
  EXPECT_TRUE(CheckDvdInformation(copy.path()));
  QTemporaryDir empty;
  QString why;
  EXPECT_FALSE(CheckDvdInformation(empty.path(), &why));
  EXPECT_FALSE(why.isEmpty());
}

TEST_F(DvdIfoCheckTest, DamageTheNavigatorTrustsIsRefused) {
  struct TCase {
    const char* what;
    bool menus;
    std::function<void(QByteArray& vmg, QByteArray& vts)> damage;
  };
  const TCase cases[] = {
      // libdvdread frees the title table twice when it cannot read it.
      {"manager file cut to 2051 bytes", false, [](QByteArray& vmg, QByteArray&) { vmg.truncate(2051); }},
      {"title table claims 50 titles", false, [](QByteArray& vmg, QByteArray&) { vmg[u32(vmg, 0xC4) * 2048 + 1] = 50; }},
      // Chapter 3 then names program 255 of a chain of four: libdvdnav aborts in play_PG.
      {"chapter 3 names a program past the chain's", false,
       [](QByteArray&, QByteArray& vts) {
         const qsizetype ptt = u32(vts, 0xC8) * 2048;
         vts[ptt + u32(vts, ptt + 8) + 4 * 2 + 3] = char(0xFF);
       }},
      {"a program starts at cell 0", false, [](QByteArray&, QByteArray& vts) {
         const qsizetype pgc = firstChain(vts, 0xCC);
         vts[pgc + u16(vts, pgc + 0xE6)] = 0;
       }},
      {"a plain cell marked first of an angle block", false, [](QByteArray&, QByteArray& vts) {
         const qsizetype pgc = firstChain(vts, 0xCC);
         vts[pgc + u16(vts, pgc + 0xE8)] = char(0x40);
       }},
      {"chain table claims 255 chains", false, [](QByteArray&, QByteArray& vts) { vts[u32(vts, 0xCC) * 2048 + 1] = char(0xFF); }},
      {"a chain starts outside its table", false, [](QByteArray&, QByteArray& vts) { vts[u32(vts, 0xCC) * 2048 + 12] = 0x10; }},
      // The manager menu's "jump titleset 1 menu" made a jump to the current set's menu, which
      // only a title-set menu may make.
      {"manager menu jumps to the current set's menu", true,
       [](QByteArray& vmg, QByteArray&) {
         const qsizetype table = u32(vmg, 0xC8) * 2048;
         const qsizetype pgc = table + u32(vmg, table + 12) + u32(vmg, table + u32(vmg, table + 12) + 12);
         const qsizetype c = commandOf(vmg, pgc, 0x3006);
         ASSERT_GE(c, 0);
         vmg[c + 4] = 0;
       }},
      // The title's "call vmgm menu 1" then finds no title menu: libdvdnav asserts.
      {"the manager's title menu is no entry", true,
       [](QByteArray& vmg, QByteArray&) {
         const qsizetype table = u32(vmg, 0xC8) * 2048;
         vmg[table + u32(vmg, table + 12) + 8] = char(0x83);
       }},
      {"the manager's menus lose their only chain", true,
       [](QByteArray& vmg, QByteArray&) {
         const qsizetype table = u32(vmg, 0xC8) * 2048;
         vmg[table + u32(vmg, table + 12) + 1] = 0;
       }},
  };
  for (const TCase& c : cases) {
    const QString disc = c.menus ? Menus() : Plain();
    QByteArray vmg = Vmg(disc), vts = Vts(disc);
    c.damage(vmg, vts);
    QString why;
    EXPECT_FALSE(CheckDvdInformationFiles(vmg, {vts}, &why)) << c.what;
    EXPECT_FALSE(why.isEmpty()) << c.what;
  }
  // A title set that cannot be read, while a title plays from it.
  EXPECT_FALSE(CheckDvdInformationFiles(Vmg(Plain()), {QByteArray()}));
  EXPECT_FALSE(CheckDvdInformationFiles(Vmg(Plain()), {}));
}
