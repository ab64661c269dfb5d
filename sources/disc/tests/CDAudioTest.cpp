// The audio CD reader over CD images mapped to drive letters: track names, the WAVE header,
// track bytes as the image holds them, data tracks passed, CD-Text from a cdrdao table of
// contents, and the track list.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "platform/cdrom/CdTextPacks.h"
#include "platform/win32/CodePage.h"
#include "sources/disc/CDDAReader.h"
#include "sources/disc/CDText.h"
#include "tests/support/EnvGuard.h"
#include "DiscTestSupport.h"

using namespace disctest;

namespace {
constexpr int kSector = 2352;

// Sectors whose samples tell the track and their place.
QByteArray trackBytes(int track, int sectors) {
  QByteArray b(sectors * kSector, '\0');
  // i * 7 alone repeats every 256 bytes, which would make sectors 16 apart identical. The i / 4099
  // term shifts the pattern slowly, so a read from the wrong place shows.
  for (int i = 0; i < b.size(); ++i) b[i] = char((track * 53 + i * 7 + i / 4099) & 0xFF);
  return b;
}

// The image files go away with dir, so a TDisc is declared before the streams that read from it.
struct TDisc {
  QTemporaryDir dir;
  QByteArray bin;
  QString image;
};

// Three audio tracks of 150, 300 and 75 sectors, as a .cue/.bin pair.
void makeCue(TDisc& d, const char* firstMode = "AUDIO") {
  d.bin = trackBytes(1, 150) + trackBytes(2, 300) + trackBytes(3, 75);
  ASSERT_TRUE(WriteFile(d.dir.filePath(QStringLiteral("disc.bin")), d.bin));
  d.image = d.dir.filePath(QStringLiteral("disc.cue"));
  // Index times are minutes:seconds:frames with 75 frames to the second: 00:02:00 is sector 150
  // and 00:06:00 is sector 450.
  ASSERT_TRUE(WriteFile(d.image, QByteArray("FILE \"disc.bin\" BINARY\n  TRACK 01 ") + firstMode +
                                    "\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n"
                                    "  TRACK 03 AUDIO\n    INDEX 01 00:06:00\n"));
}

QByteArray wholeStream(TCDDAStream& s) {
  // Size covers the whole WAVE file, so the samples start at byte 44 of the result.
  std::int64_t available = 0;
  return ReadAt(s, 0, DWORD(s.Size(available)));
}
}  // namespace

TEST(CDAudio, PlaysATrackAsAWaveFileOfTheImagesBytes) {
  TDisc d;
  makeCue(d);
  EnvGuard drive("ZUV_DRIVE_D", d.image.toLocal8Bit());
  for (const char* name : {"D:\\Track02.cda", "d:\\track02.CDA", "CDA://D:02", "cda://d,2"}) {
    TCDDAStream s;
    ASSERT_TRUE(s.Load(QString::fromLatin1(name), false)) << name;
    const QByteArray all = wholeStream(s);
    ASSERT_EQ(all.size(), 44 + 300 * kSector) << name;
    EXPECT_EQ(all.left(4), QByteArray("RIFF"));
    EXPECT_EQ(all.mid(8, 8), QByteArray("WAVEfmt "));
    // Track 2 covers sectors 150 to 449 of the image, and its samples must follow the header
    // unchanged.
    EXPECT_TRUE(all.mid(44) == d.bin.mid(150 * kSector, 300 * kSector)) << name;
  }
  TCDDAStream s;
  ASSERT_TRUE(s.Load(QStringLiteral("D:\\Track03.cda"), false));
  // 10 bytes at 40: the header's last four, then the first six sample bytes.
  const std::uint32_t length = 75 * kSector;
  const QByteArray straddle = ReadAt(s, 40, 10);
  EXPECT_EQ(straddle.left(4), QByteArray(reinterpret_cast<const char*>(&length), 4));
  // Track 3 starts behind the 150 + 300 sectors of the first two tracks.
  EXPECT_EQ(straddle.mid(4), d.bin.mid(450 * kSector, 6));
  std::int64_t available = 0;
  // The end is a valid position that yields no bytes; one byte further is refused.
  EXPECT_EQ(s.SetPointer(s.Size(available)), S_OK);
  EXPECT_EQ(s.SetPointer(s.Size(available) + 1), S_FALSE);
  EXPECT_EQ(ReadAt(s, s.Size(available), 10).size(), 0);
}

TEST(CDAudio, RefusesBadNamesMissingDrivesAndTracks) {
  TDisc d;
  makeCue(d);
  EnvGuard drive("ZUV_DRIVE_D", d.image.toLocal8Bit());
  EnvGuard none("ZUV_DRIVE_Q", QByteArray());
  // In turn: track numbers 0 and 101, a track the three-track disc does not have, a name that is
  // no track, an address without digits, and a drive other than the mapped one.
  for (const char* name : {"D:\\Track00.cda", "D:\\Track101.cda", "D:\\Track04.cda", "D:\\music.wav", "CDA://D:xx",
                           "Q:\\Track01.cda"}) {
    TReaderRef<TCDDAReader> reader;
    EXPECT_EQ(reader.Load(QString::fromLatin1(name)), E_FAIL) << name;
  }
}

TEST(CDAudio, ADataTrackPlaysTheNextAudioTrack) {
  TDisc d;
  makeCue(d, "MODE1/2352");
  EnvGuard drive("ZUV_DRIVE_E", d.image.toLocal8Bit());
  TCDDAStream s;
  ASSERT_TRUE(s.Load(QStringLiteral("E:\\Track01.cda"), false));
  // The number stays the one asked for, although the bytes come from track 2.
  EXPECT_EQ(s.TrackNumber(), 1);
  EXPECT_TRUE(wholeStream(s).mid(44) == d.bin.mid(150 * kSector, 300 * kSector));
  TMyWideStrings list;
  ListCDAudioTracks(QStringLiteral("E:\\"), list);
  // The data track is left out, and the others keep their numbers on the disc rather than being
  // counted from 1.
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Get(0), QStringLiteral("E:\\Track02.cda"));
  EXPECT_EQ(list.Get(1), QStringLiteral("E:\\Track03.cda"));
}

// A three-minute track from 00:02:00 to 03:02:00: 13,500 sectors.
TEST(CDAudio, SizesComeFromTheTableOfContents) {
  QTemporaryDir dir;
  // Track 2 starts at 3 * 60 * 75 = sector 13500, which is where track 1 has to stop; the 75
  // sectors behind it give track 2 a length.
  ASSERT_TRUE(SparseFile(dir.filePath(QStringLiteral("long.bin")), qint64(13500 + 75) * kSector));
  const QString cue = dir.filePath(QStringLiteral("long.cue"));
  ASSERT_TRUE(WriteFile(cue, "FILE \"long.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                             "  TRACK 02 AUDIO\n    INDEX 01 03:00:00\n"));
  EnvGuard drive("ZUV_DRIVE_F", cue.toLocal8Bit());
  TCDDAStream s;
  ASSERT_TRUE(s.Load(QStringLiteral("F:\\Track01.cda"), false));
  // Addresses in a table of contents begin at 00:02:00, 150 frames in, so the track runs from 150
  // - 150 = 0 to 13650 - 150 = 13500.
  EXPECT_EQ(s.StartSector(), 0u);
  EXPECT_EQ(s.StopSector(), 13500u);
  std::int64_t available = 0;
  // 13500 sectors of 2352 bytes make 31752000 sample bytes. The file adds the 44-byte header, and
  // the RIFF size leaves out the first eight bytes of the file: 31752000 + 36.
  EXPECT_EQ(s.Size(available), 31752044);
  const QByteArray head = ReadAt(s, 0, 44);
  std::uint32_t riff = 0, data = 0;
  std::memcpy(&riff, head.constData() + 4, 4);
  std::memcpy(&data, head.constData() + 40, 4);
  EXPECT_EQ(riff, 31752036u);
  EXPECT_EQ(data, 31752000u);
}

TEST(CDAudio, CDTextOfATocImageNamesTheTracks) {
  TDisc d;
  d.bin = trackBytes(1, 150) + trackBytes(2, 150);
  ASSERT_TRUE(WriteFile(d.dir.filePath(QStringLiteral("disc.bin")), d.bin));
  d.image = d.dir.filePath(QStringLiteral("disc.toc"));
  // cdrdao tables name their data files from the working folder: the full path.
  const QByteArray bin = d.dir.filePath(QStringLiteral("disc.bin")).toLocal8Bit();
  // The CD_TEXT block before the first TRACK describes the disc, the later ones their own track.
  // The two values after a file name are start and length, so track 2 takes the second 150 sectors
  // of the same file.
  ASSERT_TRUE(WriteFile(d.image, "CD_DA\nCD_TEXT {\n LANGUAGE 0 {\n  TITLE \"Tones\"\n"
                                 "  PERFORMER \"Generator\"\n }\n}\n"
                                 "TRACK AUDIO\nCD_TEXT {\n LANGUAGE 0 {\n  TITLE \"First tone\"\n  PERFORMER \"Alpha\"\n }\n}\n"
                                 "FILE \"" + bin + "\" 0 00:02:00\n"
                                 "TRACK AUDIO\nCD_TEXT {\n LANGUAGE 0 {\n  TITLE \"Second\"\n  PERFORMER \"Beta\"\n }\n}\n"
                                 "FILE \"" + bin + "\" 00:02:00 00:02:00\n"));
  EnvGuard drive("ZUV_DRIVE_G", d.image.toLocal8Bit());
  QString title, artist, number;
  // This call loads the track by itself and needs no stream opened beforehand.
  ASSERT_TRUE(GetCDTrackInfo(QStringLiteral("G:\\Track02.cda"), title, artist, number));
  EXPECT_EQ(title, QStringLiteral("Second"));
  EXPECT_EQ(artist, QStringLiteral("Beta"));
  EXPECT_EQ(number, QStringLiteral("2"));
  TCDDAStream s;
  // With true the load fills the disc's texts as well as the track's.
  ASSERT_TRUE(s.Load(QStringLiteral("G:\\Track01.cda"), true));
  EXPECT_EQ(s.FtrackTitle, QStringLiteral("First tone"));
  EXPECT_EQ(s.FdiscTitle, QStringLiteral("Tones"));
  EXPECT_EQ(s.FdiscArtist, QStringLiteral("Generator"));
  EXPECT_TRUE(wholeStream(s).mid(44) == d.bin.left(150 * kSector));
}

// Texts spread over packs, the last pack of the data too, double-byte packs, and packs of
// tracks beyond the last skipped.
TEST(CDText, TablesCollectEveryPack) {
  TCdTextFields fields;
  // Entry 0 is the disc, entries 1 and 2 are the tracks. The 28-character title cannot fit the
  // twelve text bytes of one pack, so it has to be put together from several. The texts are plain
  // ASCII and do not depend on the system code page.
  fields[0x80] = {QStringLiteral("Album"), QStringLiteral("A title longer than one pack"), QStringLiteral("End")};
  fields[0x81] = {QString(), QStringLiteral("Who"), QStringLiteral("Last")};
  const QByteArray packs = BuildCdTextPacks(fields, 2, 1252);
  const auto* p = reinterpret_cast<const std::uint8_t*>(packs.constData());
  TCDTextTables t = ReadCDTextTables(p, std::size_t(packs.size()), 2);
  EXPECT_EQ(t[0][0], QStringLiteral("Album"));
  EXPECT_EQ(t[0][1], QStringLiteral("A title longer than one pack"));
  EXPECT_EQ(t[0][2], QStringLiteral("End"));
  EXPECT_EQ(t[1][2], QStringLiteral("Last"));  // in the data's last pack
  // Track 2 is beyond a one-track disc: its texts are not kept.
  t = ReadCDTextTables(p, std::size_t(packs.size()), 1);
  // Two entries: the disc and track 1.
  EXPECT_EQ(t[0].size(), 2u);
  EXPECT_EQ(t[1][1], QStringLiteral("Who"));

  // A hand-made title pack for track 1 behind the 4-byte header; 0x80 in the pack's fourth byte
  // marks 16-bit characters.
  std::uint8_t wide[4 + 18] = {0, 20, 0, 0, 0x80, 1, 0, 0x80};
  const char16_t text[] = u"한글";
  // Offset 8 is the data header plus the pack's own four bytes. The two characters take four
  // bytes, low byte first, and the zeros left behind them end the text.
  std::memcpy(wide + 8, text, 4);
  t = ReadCDTextTables(wide, sizeof(wide), 1);
  EXPECT_EQ(t[0][1], QStringLiteral("한글"));
  // Short or empty data: empty tables, never a read outside.
  EXPECT_TRUE(ReadCDTextTables(wide, 10, 1)[0][1].isEmpty());
  // The tables are sized before the null check, so entry 3 exists and is empty.
  EXPECT_TRUE(ReadCDTextTables(nullptr, 0, 3)[0][3].isEmpty());
}
