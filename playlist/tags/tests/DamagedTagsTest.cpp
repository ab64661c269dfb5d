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
