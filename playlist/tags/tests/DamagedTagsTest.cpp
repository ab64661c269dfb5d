#include <gtest/gtest.h>
#include <QRandomGenerator>
#include "TagFixtures.h"
#include "platform/vcl/MemoryStream.h"
#include "playlist/tags/AudioInfo.h"
#include "playlist/tags/Id3v2.h"
#include "playlist/tags/TagCursor.h"

namespace {
TAudioInfo readChain(const QByteArray& bytes) {
  TPointerStream stream(bytes.constData(), bytes.size());
  return ReadAudioInfo(stream, 949);
}
}  // namespace

// Truncations, bit flips and random bytes of real files end cleanly (and under AddressSanitizer
// without a read outside the data).
TEST(DamagedTags, RealFilesCutAndFlipped) {
  TFixtureDir dir;
  const QString cover = dir.Cover();
  const QStringList files = {
      dir.Make("a.mp3", {"-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "copy", "-id3v2_version", "4",
                         "-metadata", "title=t", "-write_id3v1", "1"}, 1.0, {"-i", cover}),
      dir.Make("a.flac", {"-map", "0", "-map", "1", "-c:a", "flac", "-c:v", "copy", "-disposition:v", "attached_pic"}, 1.0,
               {"-i", cover}),
      dir.Make("a.ogg", {"-c:a", "libvorbis", "-metadata", "title=t"}, 1.0),
      dir.Make("a.wma", {"-c:a", "wmav2", "-metadata", "title=t"}, 1.0),
      dir.Make("a.aac", {"-c:a", "aac"}, 1.0)};
  QRandomGenerator random(7);
  for (const QString& file : files) {
    const QByteArray bytes = ReadWholeFile(file);
    ASSERT_GT(bytes.size(), 1000) << file.toStdString();
    EXPECT_FALSE(readChain(bytes).Reader.isEmpty()) << file.toStdString();
    for (qsizetype cut : {qsizetype(0), qsizetype(5), qsizetype(40), bytes.size() / 3, bytes.size() - 1}) readChain(bytes.left(cut));
    for (int round = 0; round < 200; ++round) {
      QByteArray flipped = bytes;
      for (int k = 0; k < 8; ++k) flipped[random.bounded(int(std::min<qsizetype>(flipped.size(), 4096)))] ^= char(1 << random.bounded(8));
      readChain(flipped);
    }
  }
  QByteArray noise(100000, '\0');
  for (char& c : noise) c = char(random.bounded(256));
  readChain(noise);
}

// A frame count or sample count that gives a length no int holds is damage: the length is not
// known, never negative.
TEST(DamagedTags, LengthsPastAnIntAreNotKnown) {
  TFixtureDir dir;
  QByteArray mp3 = ReadWholeFile(dir.Make("x.mp3", {"-c:a", "libmp3lame", "-q:a", "5"}, 1.0));
  qsizetype xing = mp3.indexOf("Xing");
  if (xing < 0) xing = mp3.indexOf("Info");
  ASSERT_GE(xing, 0);
  ASSERT_TRUE(mp3[xing + 7] & 1) << "the header holds a frame count";
  EXPECT_GT(readChain(mp3).DurationMs, 900);
  mp3.replace(xing + 8, 4, BigEndianBytes(0x7FFFFFFF, 4));
  EXPECT_EQ(readChain(mp3).DurationMs, 0);

  QByteArray flac = ReadWholeFile(dir.Make("x.flac", {"-c:a", "flac"}, 1.0));
  ASSERT_TRUE(flac.startsWith("fLaC"));
  EXPECT_GT(readChain(flac).DurationMs, 900);
  // Sample rate 1 Hz, 2^36 - 1 samples.
  flac[18] = 0, flac[19] = 0, flac[20] = char((flac[20] & 0x0F) | 0x10);
  flac[21] = char(flac[21] | 0x0F);
  for (int i = 22; i < 26; ++i) flac[i] = char(0xFF);
  const TAudioInfo vast = readChain(flac);
  EXPECT_EQ(vast.Reader, QStringLiteral("flac"));
  EXPECT_EQ(vast.DurationMs, 0);
  // One sample: the bitrate of the whole file over it stays within an int.
  for (int i = 21; i < 26; ++i) flac[i] = char(i == 25 ? 1 : (i == 21 ? flac[21] & 0xF0 : 0));
  EXPECT_GE(readChain(flac).BitRate, 0);
}

TEST(DamagedTags, StatedSizesBeyondTheFile) {
  // A picture frame claiming 2 GiB in a small file: the copy stops at the tag's end.
  QByteArray tag("ID3\3\0\0", 6);
  const QByteArray frame = "APIC" + BigEndianBytes(0x7FFFFFFF, 4) + QByteArray(2, '\0') + QByteArray("\0image/jpeg\0\3\0JPEG", 18);
  tag += SyncSafeBytes(std::uint32_t(frame.size())) + frame;
  TPointerStream stream(tag.constData(), tag.size());
  TID3v2 v2(949);
  ASSERT_TRUE(v2.ReadFromStream(stream));
  QString mime, description;
  std::uint8_t type = 0;
  TMemoryStream picture;
  ASSERT_TRUE(v2.GetPicture(mime, description, type, picture));
  EXPECT_EQ(picture.GetSize(), 4);
  // A tag size past the end of the stream reads as no tag size at all.
  QByteArray long_("ID3\4\0\0\x7F\x7F\x7F\x7F", 10);
  TPointerStream s2(long_.constData(), long_.size());
  TID3v2 t2(949);
  EXPECT_TRUE(t2.ReadFromStream(s2));
  EXPECT_EQ(t2.Size(), 0);
}
