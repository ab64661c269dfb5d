#include <gtest/gtest.h>
#include <QFile>
#include <cmath>
#include "TagFixtures.h"
#include "platform/vcl/HandleStream.h"
#include "platform/vcl/MemoryStream.h"
#include "playlist/tags/AacFile.h"
#include "playlist/tags/MpegAudio.h"
#include "playlist/tags/TagCursor.h"

namespace {
constexpr unsigned kCp = 949;

// An MPEG-1 Layer III stereo frame at 128 kbit/s and 44.1 kHz: 417 bytes.
QByteArray frame128(const QByteArray& sideAndData = {}) {
  QByteArray f("\xFF\xFB\x90\x00", 4);
  f += sideAndData;
  f.resize(417, '\0');
  return f;
}

template <class Reader>
Reader readBytes(const QByteArray& bytes, bool* ok = nullptr) {
  TPointerStream stream(bytes.constData(), bytes.size());
  Reader reader(kCp);
  const bool result = reader.ReadFromStream(stream);
  if (ok) *ok = result;
  return reader;
}
}  // namespace

TEST(MpegAudio, DurationsOfHandmadeStreams) {
  // A Xing header of 1000 frames: 1152 x 1000 / 44100 seconds.
  QByteArray xing(32, '\0');
  xing += "Xing" + BigEndianBytes(3, 4) + BigEndianBytes(1000, 4) + BigEndianBytes(417000, 4);
  QByteArray stream = frame128(xing) + frame128() + frame128() + QByteArray(5000, '\0');
  TMPEGaudio vbr = readBytes<TMPEGaudio>(stream);
  EXPECT_TRUE(vbr.VBR().Found);
  EXPECT_NEAR(vbr.Duration(), 1152.0 * 1000 / 44100, 1e-9);
  EXPECT_EQ(vbr.Frames(), 1000);

  // 1,280,000 bytes of constant 128 kbit/s audio before an ID3v1 record: 80 s.
  QByteArray cbr = frame128() + frame128();
  cbr.resize(1280000, '\0');
  cbr += "TAG" + QByteArray(125, '\0');
  TMPEGaudio c = readBytes<TMPEGaudio>(cbr);
  EXPECT_NEAR(c.Duration(), 80.0, 1e-9);
  EXPECT_EQ(c.BitRate(), 128);
  EXPECT_TRUE(c.Valid());
  EXPECT_EQ(c.MPEGEnd(), 1280000);

  // VBRI stands 32 bytes after the header of an MPEG-1 stereo frame.
  QByteArray vbri(32, '\0');
  vbri += "VBRI" + QByteArray(5, '\0') + char(80) + BigEndianBytes(500 * 300, 4) + BigEndianBytes(500, 4);
  TMPEGaudio v = readBytes<TMPEGaudio>(frame128(vbri) + frame128() + QByteArray(4000, '\0'));
  EXPECT_EQ(v.VBR().ID, "VBRI");
  EXPECT_EQ(v.EncoderID(), 2);
  EXPECT_EQ(v.Encoder(), "FhG");
  EXPECT_EQ(v.BitRate(), 92);  // (300 - 0) x 44100 / 144 / 1000

  // Free format (bit-rate index 0) is never found.
  QByteArray free("\xFF\xFB\x00\x00", 4);
  free.resize(417, '\0');
  EXPECT_FALSE(readBytes<TMPEGaudio>(free + free + free + QByteArray(4000, '\0')).Frame().Found);

  // MPEG-2 Layer I, 64 kbit/s at 22.05 kHz, mono: frames of 48 x 64000 / 22050 = 139 bytes.
  QByteArray layer1("\xFF\xF7\x40\xC0", 4);
  layer1.resize(139, '\0');
  QByteArray lsf;
  for (int i = 0; i < 40; ++i) lsf += layer1;
  TMPEGaudio l1 = readBytes<TMPEGaudio>(lsf);
  ASSERT_TRUE(l1.Frame().Found);
  EXPECT_EQ(l1.Frame().Size, 139);
  EXPECT_EQ(l1.Version(), "MPEG 2");
  EXPECT_EQ(l1.Layer(), "Layer I");
}

TEST(MpegAudio, TagsWithoutAudioStay) {
  QByteArray tag("ID3\3\0\0\0\0\0\x15", 10);
  tag += "TIT2" + BigEndianBytes(6, 4) + QByteArray(2, '\0') + QByteArray("\0title", 6) + QByteArray(5, '\0');
  bool ok = false;
  TMPEGaudio m = readBytes<TMPEGaudio>(tag + QByteArray(4000, 'z'), &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(m.Frame().Found);
  EXPECT_FALSE(m.Valid());
  EXPECT_EQ(m.ChannelMode(), "Unknown");
  EXPECT_EQ(m.Version(), "MPEG ?");
  EXPECT_TRUE(m.ID3v2().Exists());
  EXPECT_EQ(m.ID3v2().Title, "title");
}

TEST(MpegAudio, RealFilesAgainstFfprobeAndMediainfo) {
  TFixtureDir dir;
  struct Case {
    const char* name;
    QStringList args;
    double tolerance;  // of the duration
    bool vbr;
  };
  const Case cases[] = {
      {"cbr.mp3", {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3", "-metadata", "title=t"}, 0.02, false},
      {"vbr.mp3", {"-ac", "2", "-c:a", "libmp3lame", "-q:a", "2", "-metadata", "title=t"}, 0.01, true},
      {"v1.mp3", {"-c:a", "libmp3lame", "-b:a", "96k", "-write_id3v1", "1", "-id3v2_version", "0"}, 0.02, false},
      {"mp2.mp2", {"-c:a", "mp2", "-b:a", "192k"}, 0.02, false},
      {"lsf.mp3", {"-ar", "22050", "-c:a", "libmp3lame", "-b:a", "64k"}, 0.02, false},
      // MPEG-2.5 as VBR: a CBR stream this small starts with a larger "Info" frame, which is no Xing.
      {"lsf25.mp3", {"-ar", "8000", "-c:a", "libmp3lame", "-q:a", "5"}, 0.01, true}};
  for (const Case& c : cases) {
    const QString file = dir.Path(c.name);
    RunTool("ffmpeg", QStringList{"-loglevel", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=20:c=pink:a=0.3:r=44100"} +
                          c.args + QStringList{file});
    TMPEGaudio m(kCp);
    ASSERT_TRUE(m.ReadFromFile(file)) << c.name;
    ASSERT_TRUE(m.Valid()) << c.name;
    const double expected = FfprobePacketSeconds(file);
    EXPECT_NEAR(m.Duration(), expected, expected * c.tolerance) << c.name;
    EXPECT_EQ(m.VBR().Found, c.vbr) << c.name;
    EXPECT_NEAR(m.BitRate(), MediainfoKbps(file), c.vbr ? 2.0 : 1.0) << c.name;
    // The stream reader (three blocks at most) agrees with the file reader.
    TFileStream stream(file, fmOpenRead);
    TMPEGaudio s(kCp);
    ASSERT_TRUE(s.ReadFromStream(stream));
    EXPECT_EQ(s.MPEGStart(), m.MPEGStart()) << c.name;
    EXPECT_DOUBLE_EQ(s.Duration(), m.Duration()) << c.name;
  }
}

TEST(ApeTag, ItemsFromMutagenAndPlacement) {
  TFixtureDir dir;
  const QString file = dir.Make("ape.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "0"});
  ASSERT_EQ(RunMutagen(QStringLiteral(R"(
from mutagen.apev2 import APEv2
t = APEv2()
t['Title'] = '\ud55c\uae00 title'
t['ARTIST'] = 'Artist'
t['Track'] = '7/10'
t['COMMENT'] = 'upper key'
t['Year'] = '2001'
t.save('%1')
)").arg(file)), 0);
  TMPEGaudio m(kCp);
  TFileStream stream(file, fmOpenRead);
  ASSERT_TRUE(m.ReadFromStream(stream));
  const TAPEtag& ape = m.APEtag();
  ASSERT_TRUE(ape.Exists());
  EXPECT_EQ(ape.Version(), 2000);
  EXPECT_EQ(ape.Title(), QString::fromUtf8("한글 title"));
  EXPECT_EQ(ape.Artist(), "Artist");
  EXPECT_EQ(ape.Track(), 7);
  EXPECT_EQ(ape.Comment(), "upper key");
  const TTagLibView lib = ReadWithTagLib(file, "ape");
  EXPECT_EQ(ape.Title(), lib.Title);
  EXPECT_EQ(unsigned(ape.Track()), lib.Track);

  // Found through the 128-byte shift before an ID3v1 record, not before a Lyrics3 block.
  const QByteArray bytes = ReadWholeFile(file);
  const QByteArray record = "TAG" + QByteArray(125, '\0');
  EXPECT_TRUE(readBytes<TAPEtag>(bytes + record).Exists());
  EXPECT_FALSE(readBytes<TAPEtag>(bytes + "LYRICSBEGIN000011LYRICS200" + record).Exists());
  QByteArray nonNumeric = bytes;
  nonNumeric.replace("7/10", "x/10");
  EXPECT_EQ(readBytes<TAPEtag>(nonNumeric).Track(), 0);
}

TEST(AacFile, AdtsAndAdifHeaders) {
  TFixtureDir dir;
  const QString file = dir.Path("n.aac");
  RunTool("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=20:c=pink:a=0.3:r=44100", "-ac", "2",
                     "-c:a", "aac", "-b:a", "128k", file});
  QByteArray bytes = ReadWholeFile(file);
  TAACfile a = readBytes<TAACfile>(bytes);
  ASSERT_TRUE(a.Valid());
  EXPECT_EQ(a.HeaderType(), "ADTS");
  EXPECT_EQ(a.MPEGVersion(), "MPEG-4");
  EXPECT_EQ(a.Profile(), "AAC LC");
  EXPECT_EQ(a.Channels(), 2);
  EXPECT_EQ(a.SampleRate(), 44100);
  EXPECT_EQ(a.TotalFrames(), FfprobePacketCount(file));
  const double expected = FfprobePacketSeconds(file);
  EXPECT_NEAR(a.Duration(), expected, expected * 0.03);

  // The same frames with the MPEG-2 mark: the length still stands at bit 30.
  for (qsizetype at = 0; at + 7 <= bytes.size();) {
    bytes[at + 1] = char(std::uint8_t(bytes[at + 1]) | 0x08);
    const int length = (std::uint8_t(bytes[at + 3]) & 3) << 11 | std::uint8_t(bytes[at + 4]) << 3 | std::uint8_t(bytes[at + 5]) >> 5;
    if (length < 7) break;
    at += length;
  }
  TAACfile m2 = readBytes<TAACfile>(bytes);
  EXPECT_EQ(m2.MPEGVersion(), "MPEG-2");
  EXPECT_EQ(m2.BitRate(), a.BitRate());

  // One CBR frame of 372 bytes.
  QByteArray cbr("\xFF\xF1\x50\x80\x2E\x80\x00", 7);  // length 372, buffer fullness 0
  cbr.resize(372, '\0');
  TAACfile one = readBytes<TAACfile>(cbr + cbr);
  EXPECT_EQ(one.BitRateType(), "CBR");
  EXPECT_EQ(one.TotalFrames(), 1);
  EXPECT_EQ(one.BitRate(), std::lround(44100.0 * 372 * 8 / 1024));

  // ADIF: no copyright id, VBR, 96000 bit/s, LC at 48 kHz, one channel pair in front.
  auto bits = [](QByteArray& b, int& p, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i, ++p)
      if ((v >> i) & 1) b[p / 8] = char(std::uint8_t(b[p / 8]) | (0x80 >> (p % 8)));
  };
  QByteArray adif = "ADIF" + QByteArray(60, '\0');
  int p = 32;
  bits(adif, p, 0, 1);      // copyright id present
  bits(adif, p, 0, 2);      // original, home
  bits(adif, p, 1, 1);      // bitstream type: VBR
  bits(adif, p, 96000, 23); // bit rate
  p += 4 + 4;               // element count, element tag
  bits(adif, p, 1, 2);      // object type: LC
  bits(adif, p, 3, 4);      // 48 kHz
  bits(adif, p, 1, 4);      // front elements
  TAACfile f = readBytes<TAACfile>(adif + QByteArray(2000, '\0'));
  EXPECT_EQ(f.HeaderType(), "ADIF");
  EXPECT_EQ(f.BitRateType(), "VBR");
  EXPECT_EQ(f.BitRate(), 96000);
  EXPECT_EQ(f.Profile(), "AAC LC");
  EXPECT_EQ(f.SampleRate(), 48000);
  EXPECT_EQ(f.Channels(), 1);
}
