/*
 * Pins the sizes of the codec tables and the answers of the lookups, including case handling,
 * shared keys and ids that several records carry. The expected numbers and names repeat what the
 * tables hold, so a change to a table record or count may need the same change here.
 */
#include <gtest/gtest.h>

#include <QString>
#include <set>
#include "codecs/table/CodecTable.h"

namespace {

QString nameOf(const TCodecInfo* r) { return r ? QString::fromUtf16(r->name) : QStringLiteral("(none)"); }

TEST(CodecTable, SizesAndUniqueVideoKeys) {
  int video = 0, audio = 0;
  const TVideoCodecInfo* v = VideoCodecTable(video);
  AudioCodecTable(audio);
  EXPECT_EQ(video, 362);  // 251 records, our VP90 and the later codecs' FourCCs
  EXPECT_EQ(audio, 141);
  std::set<std::uint32_t> keys;
  // A repeated key makes insert report false, and the record is then named. Only video keys are
  // checked, as the audio table has duplicates such as 0x1261.
  for (int i = 0; i < video; ++i) EXPECT_TRUE(keys.insert(v[i].key).second) << nameOf(&v[i]).toStdString();
}

TEST(CodecTable, Lookups) {
  struct Case {
    const char* what;
    const TCodecInfo* found;
    const char16_t* name;
    std::uint32_t codecId;
  };
  // The lookups run while this array is being filled, so a failed one is stored as null and caught
  // in the loop below.
  const Case cases[] = {
      {"avc1 is upper-cased", FindVideoCodecByFourCC(FourCCKey("avc1")), u"AVC1", 28},
      {"WMV3 named WMV9", FindVideoCodecByFourCC(FourCCKey("wmv3")), u"WMV9", 73},
      {"id 28: smallest key", FindVideoCodecByID(28), u"AVC1", 28},
      {"VP90", FindVideoCodecByFourCC(FourCCKey("vp90")), u"VP9", kCodecIdVP9},
      {"audio MP4A", FindAudioCodecByTag(FourCCKey("MP4A")), u"AAC 3", 0x15002},
      {"audio mp4a: no case change", FindAudioCodecByTag(FourCCKey("mp4a")), u"AAC 5", 0x15002},
      {"0x2000 duplicate", FindAudioCodecByTag(0x2000), u"AC3(Dolby Digital)", 0x15003},
      {"0x1261 duplicate", FindAudioCodecByTag(0x1261), u"QT ALAC", 0x250007},
      {"id 0x15003", FindAudioCodecByID(0x15003), u"AC3(Dolby Digital)", 0x15003},
      {"unsigned order", FindAudioCodecByTag(0xCDDCA2D5), u"VORBIS", 0x15005},
      {"PCM32 pseudo tag", FindAudioCodecByTag(0x9A120032), u"PCM32", 0x250005},
  };
  for (const Case& c : cases) {
    // Must be a fatal check, because the lines after it read through the pointer.
    ASSERT_NE(c.found, nullptr) << c.what;
    EXPECT_EQ(nameOf(c.found), QString::fromUtf16(c.name)) << c.what;
    EXPECT_EQ(c.found->codecId, c.codecId) << c.what;
  }
  EXPECT_EQ(GetVideoCodecID(FourCCKey("ZZZZ")), 0u);
  EXPECT_EQ(GetVideoCodecID(0), 0u);
  // None of this key's four bytes is a letter a-z, so upper-casing leaves it as it is.
  EXPECT_EQ(GetVideoCodecID(0x10000004), 13u);
  // Neither MP4A nor mp4a: the tag is not folded to either of them.
  EXPECT_EQ(FindAudioCodecByTag(FourCCKey("Mp4a")), nullptr);
  // Compared as signed numbers, 0xCDDCA2D5 would be negative, sort first and be returned here
  // instead.
  EXPECT_EQ(FindAudioCodecByID(0x15005)->key, 0x566Fu);  // 0xCDDCA2D5 sorts last
}

TEST(CodecTable, SwitchesOfRecords) {
  const TVideoCodecInfo* mpeg2 = FindVideoCodecByFourCC(FourCCKey("MPG2"));
  EXPECT_EQ(mpeg2->enable, 3u);
  EXPECT_EQ(mpeg2->dedicated, 62u);
  EXPECT_EQ(mpeg2->dedicated2, 68u);
  const TVideoCodecInfo* prores = FindVideoCodecByFourCC(FourCCKey("apch"));
  EXPECT_EQ(prores->always, 1u);
  EXPECT_EQ(FindVideoCodecByFourCC(FourCCKey("I420"))->enable, 57u);
  EXPECT_EQ(nameOf(FindVideoCodecByFourCC(0x10000004)), QStringLiteral("400\u0010"));
}

}  // namespace
