// VobSub sets in the model: classes named from the index, the default class, entries with
// their packet keys, a second part appended later and shifted, pictures decoded only when shown,
// and embedded streams growing sample by sample.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include "SubtitleTestSupport.h"

namespace {

const char* kIndex =
    "# VobSub index file, v7 (do not modify this line!)\n"
    "size: 720x480\n"
    "palette: 000000, ffffff, 808080, ff0000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
    "langidx: 1\n"
    "id: de, index: 0\n"
    "timestamp: 00:00:05:000, filepos: 000000800\n"
    "timestamp: 00:00:01:000, filepos: 000000000\n"
    "id: en, index: 1\n"
    "timestamp: 00:01:02:500, filepos: 00000a800\n";

QString writeSet(const QTemporaryDir& dir, const QString& base, const QByteArray& index, const QByteArray& sub) {
  const QString idx = dir.filePath(base + QStringLiteral(".idx"));
  QFile f(idx);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(index);
  f.close();
  QFile s(dir.filePath(base + QStringLiteral(".sub")));
  EXPECT_TRUE(s.open(QIODevice::WriteOnly));
  s.write(sub);
  return idx;
}

TEST(VobSubSets, IndexLinesBecomeClassesAndEntries) {
  QTemporaryDir dir;
  const QString idx = writeSet(dir, QStringLiteral("movie"), kIndex, QByteArray(4096, 0));
  TModelFixture f;
  f.Model->SetDefaultClass(QStringLiteral("XX"));
  ASSERT_TRUE(f.Model->LoadVobSub(idx, 0));
  EXPECT_EQ(f.Model->FCaptionMode, 1);
  ASSERT_EQ(f.Model->ClassCount(), 2);
  EXPECT_EQ(f.Model->GetClassNames(0), QStringLiteral(" DE1(GERMAN)"));
  EXPECT_EQ(f.Model->GetClassNames(1), QStringLiteral(" EN2(ENGLISH)"));
  EXPECT_EQ(f.Model->FDefaultIndex, 1) << "no preferred class: langidx";
  EXPECT_EQ(f.Model->FSizeWidth, 720);
  EXPECT_EQ(f.Model->FOrgColor[3] & 0xFFFFFF, 0xFF0000u);
  // Sorted by start, the first entry clearing the screen.
  const std::vector<TEntry> de = f.Entries(0);
  ASSERT_EQ(de.size(), 3u);
  EXPECT_EQ(de[0].Text, QStringLiteral("$ffffffff"));
  EXPECT_EQ(de[1], (TEntry{1000, 0, QStringLiteral("$000000000")}));
  EXPECT_EQ(de[2], (TEntry{5000, 0, QStringLiteral("$000000800")}));
  EXPECT_EQ(f.Entries(1)[1], (TEntry{62500, 0, QStringLiteral("$00000A800")}));

  f.Model->SetDefaultClass(QStringLiteral("EN"));
  ASSERT_TRUE(f.Model->LoadVobSub(idx, 0));
  EXPECT_EQ(f.Model->FDefaultIndex, 1) << "a preferred class matches the start of the trimmed name";

  // A second part 600 s later follows the first part's bytes.
  ASSERT_TRUE(f.Model->LoadVobSub(idx, 600000));
  const std::vector<TEntry> both = f.Entries(0);
  ASSERT_EQ(both.size(), 5u);
  EXPECT_EQ(both[3], (TEntry{601000, 0, QStringLiteral("$1000")}));
  EXPECT_EQ(both[4], (TEntry{605000, 0, QStringLiteral("$1800")}));
  // Only the units the index names are held, and these sectors hold none.
  EXPECT_EQ(f.Model->FStream->size(), 0u);
}

TEST(VobSubSets, MissingOrEmptyPartsFail) {
  QTemporaryDir dir;
  TModelFixture f;
  EXPECT_FALSE(f.Model->LoadVobSub(dir.filePath(QStringLiteral("none.sub")), 0));
  const QString noId = writeSet(dir, QStringLiteral("a"), "size: 720x480\ntimestamp: 00:00:01:000, filepos: 0\n", "x");
  EXPECT_FALSE(f.Model->LoadVobSub(noId, 0));
  const QString idx = writeSet(dir, QStringLiteral("b"), kIndex, "");
  QFile::remove(dir.filePath(QStringLiteral("b.sub")));
  EXPECT_FALSE(f.Model->LoadVobSub(idx, 0)) << "no packet data anywhere";
}

// One sector holding a 20 x 2 unit at (10, 20), its display ending after 1024 ms.
QByteArray spuSector() {
  QByteArray s(2048, char(0xFF));
  const unsigned char head[] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8, 0, 0, 1, 0xBD, 0x07, 0xEC,
                                0x81, 0x80, 0x05, 0x21, 0, 1, 0, 1, 0x20};
  // Line 0: four pixels of code 1, then code 2 to its end; line 1: code 2.
  const unsigned char unit[] = {0, 39, 0, 9, 0x11, 0x00, 0x02, 0x00, 0x02, 0, 0, 0, 33, 0x01, 0x03, 0x02, 0x10,
                                0x04, 0x0F, 0xB0, 0x05, 0x00, 0xA0, 0x1D, 0x01, 0x40, 0x15, 0x06, 0, 4, 0, 7, 0xFF,
                                0, 90, 0, 33, 0x02, 0xFF};
  std::copy(std::begin(head), std::end(head), s.begin());
  std::copy(std::begin(unit), std::end(unit), s.begin() + 29);
  return s;
}

TEST(VobSubSets, PicturesDecodeWhenShownAndRaiseTheirDuration) {
  QTemporaryDir dir;
  const QString idx = writeSet(dir, QStringLiteral("m"),
                               "size: 720x480\nid: en, index: 0\ntimestamp: 00:00:01:000, filepos: 000000000\n",
                               spuSector());
  TModelFixture f;
  ASSERT_TRUE(f.Model->LoadVobSub(idx, 0));
  EXPECT_EQ(f.Caption(500), QStringLiteral("$ffffffff")) << "the clearing entry";
  EXPECT_EQ(f.Caption(1500), QStringLiteral("$000000000"));
  ASSERT_TRUE(f.Model->DecodeSub(QStringLiteral("$000000000")));
  EXPECT_EQ(f.Model->FSubDelay, 1024);
  EXPECT_EQ(f.Entries(0)[1].Duration, 1024);
  EXPECT_EQ(f.Model->FOrgRect.left, 9);
  EXPECT_EQ(f.Model->FImfRect.left, 0);
  EXPECT_EQ(f.Model->FImfRect.right, 22) << "trimmed with a transparent border";
  // A picture of 10 pixels or less counts as none, as does a key past the data.
  EXPECT_FALSE(f.Model->DecodeSub(QStringLiteral("$ffffffff")));
  EXPECT_EQ(f.Model->FImfRect.right, 10);
  EXPECT_FALSE(f.Model->DecodeSub(QStringLiteral("$00100000")));
}

// A ".sub" file far larger than its units (a sparse file beside a valid index): only the units
// the index names are read.
TEST(VobSubSets, OnlyTheUnitsTheIndexNamesAreRead) {
  QTemporaryDir dir;
  const QString idx = writeSet(dir, QStringLiteral("sparse"),
                               "size: 720x480\nid: en, index: 0\ntimestamp: 00:00:01:000, filepos: 000001000\n"
                               "timestamp: 00:00:03:000, filepos: 000002000\n",
                               QByteArray(4096, 0) + spuSector());
  ASSERT_TRUE(QFile::resize(dir.filePath(QStringLiteral("sparse.sub")), qint64(1536) << 20));
  TModelFixture f;
  ASSERT_TRUE(f.Model->LoadVobSub(idx, 0));
  EXPECT_EQ(f.Model->FStream->size(), 2048u);
  EXPECT_TRUE(f.Model->DecodeSub(QStringLiteral("$000001000")));
  EXPECT_EQ(f.Model->FImfRect.right, 22);
  EXPECT_FALSE(f.Model->DecodeSub(QStringLiteral("$000002000"))) << "zeros name no unit";
}

// An index of tens of thousands of "id:" lines reads in time linear in its lines.
TEST(VobSubSets, ManyIdLinesReadInLinearTime) {
  QTemporaryDir dir;
  auto seconds = [&](int ids) {
    QByteArray index = "size: 720x480\n";
    for (int i = 0; i < ids; ++i) index += "id: en, index: " + QByteArray::number(i) + "\ntimestamp: 00:00:01:000, filepos: 000000000\n";
    const QString file = writeSet(dir, QStringLiteral("many%1").arg(ids), index, spuSector());
    TModelFixture f;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(f.Model->LoadVobSub(file, 0));
    const double s = clock.nsecsElapsed() / 1e9;
    EXPECT_EQ(f.Model->ClassCount(), ids);
    return s;
  };
  // Eight times the lines may take eight times as long, with room for a busy machine; not the
  // sixty-four times a walk over the classes at each line would take.
  const double small = std::max(seconds(5000), 0.01);
  const double large = seconds(40000);
  EXPECT_LT(large / small, 16.0) << small << " s, then " << large << " s";
}

TEST(EmbeddedPictureStreams, SamplesGrowOneStreamInStartOrder) {
  TModelFixture f;
  f.Model->OpenCustomVobStream(QStringLiteral("eng"), QStringLiteral("size: 720x576\npalette: 0, ffffff"));
  EXPECT_TRUE(f.Model->FIsCustomVob);
  EXPECT_EQ(f.Model->FCaptionMode, 1);
  EXPECT_EQ(f.Model->FSizeHeight, 576);
  ASSERT_EQ(f.Model->ClassCount(), 1);
  const QByteArray a(100, 'a'), b(50, 'b');
  f.Model->AddVobStream(a.constData(), int(a.size()), 3000, 5500);
  f.Model->AddVobStream(b.constData(), int(b.size()), 1000, 2000);
  f.Model->AddVobStream(nullptr, 0, 6000, 6000);
  const std::vector<TEntry> e = f.Entries(0);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0], (TEntry{1000, 1000, QStringLiteral("$00000064")}));
  EXPECT_EQ(e[1], (TEntry{3000, 2500, QStringLiteral("$00000000")}));
  EXPECT_EQ(e[2], (TEntry{6000, 0, QStringLiteral("$ffffffff")}));
  EXPECT_EQ(f.Model->FStream->size(), 150u);
  f.Model->OpenCustomXSubStream(QStringLiteral("x"), QString());
  EXPECT_TRUE(f.Model->FIsXSub);
  EXPECT_FALSE(f.Model->FIsCustomVob);
  EXPECT_EQ(f.Model->FStream->size(), 0u);
}

}  // namespace

namespace {

// A DVD sub-picture stream shows one picture at a time: a later one replaces the one shown,
// whatever time that one had left (ffmpeg's dvdsub writes pictures without an end, whose units
// then give them minutes).
TEST(EmbeddedPictureStreams, ALaterPictureReplacesTheOneShown) {
  TModelFixture f;
  f.Model->OpenCustomVobStream(QStringLiteral("eng"), QStringLiteral("size: 720x480"));
  const QByteArray a(100, 'a'), b(50, 'b'), c(20, 'c');
  f.Model->AddVobStream(a.constData(), int(a.size()), 1000, 700000);
  f.Model->AddVobStream(b.constData(), int(b.size()), 3000, 700000);
  f.Model->AddVobStream(c.constData(), int(c.size()), 3000, 700000);
  const QString keyA = QStringLiteral("$00000000"), keyC = QStringLiteral("$00000096");
  const struct {
    int ms;
    QString shown;
  } cases[] = {{500, QString()}, {2000, keyA}, {3000, keyA}, {3001, keyC}, {8000, keyC}, {600000, keyC}};
  for (const auto& k : cases) EXPECT_EQ(f.Caption(k.ms), k.shown) << k.ms;
}

TEST(VobSubSets, AnIfoBesideTheSetGivesThePalette) {
  QTemporaryDir dir;
  const QString idx = writeSet(dir, QStringLiteral("p"),
                               "size: 720x480\nid: en, index: 0\ntimestamp: 00:00:01:000, filepos: 000000000\n", spuSector());
  QByteArray ifo(4096, 0);
  ifo[207] = 1;            // the sector of the table
  ifo[2048 + 15] = 0x10;   // the table's offset in it
  const unsigned char white[4] = {0, 235, 128, 128}, red[4] = {0, 81, 240, 90};
  std::copy(std::begin(white), std::end(white), ifo.begin() + 2048 + 0x10 + 164);
  std::copy(std::begin(red), std::end(red), ifo.begin() + 2048 + 0x10 + 164 + 4);
  QFile f(dir.filePath(QStringLiteral("p.ifo")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ifo);
  f.close();
  TModelFixture m;
  ASSERT_TRUE(m.Model->LoadVobSub(idx, 0));
  EXPECT_EQ(m.Model->FOrgColor[0] & 0xFFFFFF, 0xFFFFFFu);
  const std::uint32_t r = m.Model->FOrgColor[1];
  EXPECT_GT((r >> 16) & 0xFF, 230u);
  EXPECT_LT(r & 0xFF, 30u);
  // A table outside the file keeps the default palette.
  ifo[207] = 0x7F;
  f.open(QIODevice::WriteOnly);
  f.write(ifo.left(300));
  f.close();
  ASSERT_TRUE(m.Model->LoadVobSub(idx, 0));
  EXPECT_EQ(m.Model->FOrgColor[0], 0x80808080u);
}

TEST(VobSubSets, DamagedSetsEndCleanly) {
  QTemporaryDir dir;
  const QByteArray index = kIndex, sector = spuSector() + spuSector();
  std::vector<std::uint32_t> layer(320 * 240);
  auto tryAll = [&](const QByteArray& idxBytes, const QByteArray& subBytes) {
    const QString idx = writeSet(dir, QStringLiteral("d"), idxBytes, subBytes);
    TModelFixture m;
    if (!m.Model->LoadVobSub(idx, 0)) return;
    for (int c = 0; c < m.Model->ClassCount(); ++c) {
      const TMyWideStrings& list = *m.Model->FClassList[std::size_t(c)].SmiList;
      for (int k = 0; k < list.GetCount(); ++k)
        if (m.Model->DecodeSub(list.Get(k))) m.Model->BltSub(layer.data(), 320, RECT{0, 0, 320, 240}, 320 * 4, 240);
    }
  };
  for (int cut : {0, 30, 100, 1000, 2047, 2100}) tryAll(index, sector.left(cut));
  for (int cut = 0; cut < index.size(); cut += 17) tryAll(index.left(cut), sector);
  QByteArray flipped = sector;
  for (int i = 0; i < flipped.size(); i += 7) flipped[i] = char(flipped[i] ^ 0xA5);
  tryAll(index, flipped);
  // Lying positions and sizes in the index.
  tryAll("size: 99999x-5\nid: en, index: 0\ntimestamp: 00:00:01:000, filepos: fffffffff\n"
         "timestamp: 99:99:99:999, filepos: 00000000g\n", sector);
}

}  // namespace
