#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <QString>
#include "codecs/table/CodecTable.h"
#include "outside/libcodec/CodecIds.h"

// Every codec id of the video table translates to a codec this FFmpeg decodes.
TEST(CodecIds, EveryVideoRecordHasADecoder) {
  int count = 0;
  const TVideoCodecInfo* table = VideoCodecTable(count);
  for (int i = 0; i < count; ++i) {
    const AVCodecID id = VideoCodecIdToAV(table[i].codecId, table[i].key);
    EXPECT_NE(id, AV_CODEC_ID_NONE) << QString::fromUtf16(table[i].name).toStdString();
    EXPECT_NE(avcodec_find_decoder(id), nullptr) << QString::fromUtf16(table[i].name).toStdString();
  }
}

TEST(CodecIds, NumberingIsTranslatedNotCast) {
  EXPECT_EQ(VideoCodecIdToAV(28, FourCCKey("AVC1")), AV_CODEC_ID_H264);
  EXPECT_EQ(VideoCodecIdToAV(28 | kVideoDedicatedBit, FourCCKey("H264")), AV_CODEC_ID_H264);
  EXPECT_EQ(VideoCodecIdToAV(13, FourCCKey("XVID")), AV_CODEC_ID_MPEG4);
  EXPECT_EQ(VideoCodecIdToAV(12, FourCCKey("MJPG")), AV_CODEC_ID_MJPEG);  // filed under JPEG-LS
  EXPECT_EQ(VideoCodecIdToAV(12, FourCCKey("MJLS")), AV_CODEC_ID_JPEGLS);
  EXPECT_EQ(VideoCodecIdToAV(72, FourCCKey("MSS2")), AV_CODEC_ID_MSS2);
  EXPECT_EQ(VideoCodecIdToAV(kCodecIdVP9, FourCCKey("VP90")), AV_CODEC_ID_VP9);
  EXPECT_EQ(VideoCodecIdToAV(9999, 0), AV_CODEC_ID_NONE);
}

// Every audio record the library is asked for translates to a codec this FFmpeg decodes; the
// raw PCM family and LPCM are converted by the decoder filter itself.
TEST(CodecIds, EveryAudioRecordHasADecoder) {
  int count = 0;
  const TAudioCodecInfo* table = AudioCodecTable(count);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t id = table[i].codecId;
    if ((id >= 0x250001 && id <= 0x250006) || id == 0x25000C || id == 0x240003) continue;
    const AVCodecID av = AudioCodecIdToAV(id, table[i].key);
    EXPECT_NE(av, AV_CODEC_ID_NONE) << QString::fromUtf16(table[i].name).toStdString() << std::hex << " 0x" << id;
    EXPECT_NE(avcodec_find_decoder(av), nullptr) << QString::fromUtf16(table[i].name).toStdString();
  }
  EXPECT_EQ(AudioCodecIdToAV(0x15029, 0), AV_CODEC_ID_EAC3);  // 0x15029 is SIPR in this FFmpeg's numbering
  EXPECT_EQ(AudioCodecIdToAV(0x1502D, 0), AV_CODEC_ID_TRUEHD);
  EXPECT_EQ(AudioCodecIdToAV(0x15003 | kAudioDedicatedBit, 0), AV_CODEC_ID_AC3);
  EXPECT_TRUE(IsAudioCodecId(0x15002));
  EXPECT_FALSE(IsAudioCodecId(28));
  EXPECT_FALSE(IsAudioCodecId(kCodecIdVP9));
}

extern "C" {
#include <libavformat/avformat.h>
}

namespace {
// What FFmpeg's own AVI and QuickTime readers take a FourCC for (as written, then lower-case).
AVCodecID formatTagCodec(std::uint32_t key, bool audio) {
  const AVCodecTag* riff[] = {audio ? avformat_get_riff_audio_tags() : avformat_get_riff_video_tags(), nullptr};
  const AVCodecTag* mov[] = {audio ? avformat_get_mov_audio_tags() : avformat_get_mov_video_tags(), nullptr};
  std::uint32_t lower = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t c = (key >> shift) & 0xFF;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    lower |= c << shift;
  }
  for (const AVCodecTag* const* list : {riff, mov})
    for (std::uint32_t k : {key, lower})
      if (const AVCodecID id = av_codec_get_id(list, k); id != AV_CODEC_ID_NONE) return id;
  return AV_CODEC_ID_NONE;
}
}  // namespace

// One decoder family under several ids: MPEG-1 and MPEG-2, the H.263 variants, Avid's MJPEG.
std::string family(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_MPEG1VIDEO: return "mpeg2video";
    case AV_CODEC_ID_H263P: case AV_CODEC_ID_H263I: return "h263";
    case AV_CODEC_ID_AVRN: return "mjpeg";
    default: return avcodec_get_name(id);
  }
}

// Where FFmpeg's readers know a record's FourCC, the table sends it to the same decoder.
TEST(CodecIds, RecordsAgreeWithFfmpegsFormatTags) {
  int count = 0;
  const TVideoCodecInfo* table = VideoCodecTable(count);
  for (int i = 0; i < count; ++i) {
    const AVCodecID theirs = formatTagCodec(table[i].key, false);
    if (theirs == AV_CODEC_ID_NONE || !avcodec_find_decoder(theirs)) continue;
    EXPECT_EQ(family(VideoCodecIdToAV(table[i].codecId, table[i].key)), family(theirs))
        << QString::fromUtf16(table[i].name).toStdString() << " " << std::string(reinterpret_cast<const char*>(&table[i].key), 4);
  }
}

// The codecs later files carry in MP4, Matroska, WebM, Ogg and transport streams have records,
// under the FourCCs those splitters give them.
TEST(CodecIds, LaterCodecsHaveRecords) {
  struct TWant {
    const char* fourcc;
    AVCodecID av;
  };
  for (const TWant& w : {TWant{"AV01", AV_CODEC_ID_AV1}, TWant{"VP09", AV_CODEC_ID_VP9}, TWant{"VP90", AV_CODEC_ID_VP9},
                         TWant{"HEV1", AV_CODEC_ID_HEVC}, TWant{"HVC1", AV_CODEC_ID_HEVC}, TWant{"HEVC", AV_CODEC_ID_HEVC},
                         TWant{"AVDH", AV_CODEC_ID_DNXHD}, TWant{"AVDN", AV_CODEC_ID_DNXHD}, TWant{"APCO", AV_CODEC_ID_PRORES},
                         TWant{"VP08", AV_CODEC_ID_VP8}}) {
    const TVideoCodecInfo* r = FindVideoCodecByFourCC(FourCCKey(reinterpret_cast<const char(&)[5]>(*w.fourcc)));
    ASSERT_NE(r, nullptr) << w.fourcc;
    EXPECT_EQ(VideoCodecIdToAV(r->codecId, r->key), w.av) << w.fourcc;
    EXPECT_NE(avcodec_find_decoder(w.av), nullptr) << w.fourcc;
  }
  for (const std::uint32_t tag : {0x704Fu, FourCCKey("Opus")}) {
    const TAudioCodecInfo* r = FindAudioCodecByTag(tag);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(AudioCodecIdToAV(r->codecId, 0), AV_CODEC_ID_OPUS);
  }
}

// Every video codec this FFmpeg decodes and its AVI or QuickTime reader can name has a record
// under that name, which leads to it.
TEST(CodecIds, EveryTaggedVideoCodecHasARecord) {
  const AVCodecTag* riff[] = {avformat_get_riff_video_tags(), nullptr};
  const AVCodecTag* mov[] = {avformat_get_mov_video_tags(), nullptr};
  const AVCodec* c = nullptr;
  void* it = nullptr;
  while ((c = av_codec_iterate(&it))) {
    if (!av_codec_is_decoder(c) || c->type != AVMEDIA_TYPE_VIDEO || (c->capabilities & AV_CODEC_CAP_EXPERIMENTAL)) continue;
    if (avcodec_find_decoder(c->id) != c) continue;  // one check per codec
    for (const AVCodecTag* const* list : {riff, mov}) {
      unsigned tag = 0;
      if (!av_codec_get_tag2(list, c->id, &tag) || tag == 0) continue;
      const TVideoCodecInfo* r = FindVideoCodecByFourCC(tag);
      const std::string fourcc(reinterpret_cast<const char*>(&tag), 4);
      EXPECT_NE(r, nullptr) << c->name << " " << fourcc;
      if (r) EXPECT_EQ(family(VideoCodecIdToAV(r->codecId, tag)), family(c->id)) << c->name << " " << fourcc;
    }
  }
}

// The same for sound: AVI format tags and QuickTime FourCCs, as the splitters hand them on.
TEST(CodecIds, EveryTaggedAudioCodecHasARecord) {
  const AVCodecTag* riff[] = {avformat_get_riff_audio_tags(), nullptr};
  const AVCodecTag* mov[] = {avformat_get_mov_audio_tags(), nullptr};
  const AVCodec* c = nullptr;
  void* it = nullptr;
  while ((c = av_codec_iterate(&it))) {
    if (!av_codec_is_decoder(c) || c->type != AVMEDIA_TYPE_AUDIO || (c->capabilities & AV_CODEC_CAP_EXPERIMENTAL)) continue;
    if (avcodec_find_decoder(c->id) != c) continue;
    // Raw PCM is the decoder filter's own work (its records name widths, not codecs).
    if (c->id >= AV_CODEC_ID_PCM_S16LE && c->id < AV_CODEC_ID_ADPCM_IMA_QT && c->id != AV_CODEC_ID_PCM_MULAW &&
        c->id != AV_CODEC_ID_PCM_ALAW)
      continue;
    for (const AVCodecTag* const* list : {riff, mov}) {
      unsigned tag = 0;
      if (!av_codec_get_tag2(list, c->id, &tag) || tag == 0) continue;
      if (av_codec_get_id(list, tag) != c->id) continue;  // the tag belongs to another codec first
      const TAudioCodecInfo* r = FindAudioCodecByTag(tag);
      EXPECT_NE(r, nullptr) << c->name << " " << std::hex << tag;
      if (r) EXPECT_EQ(AudioCodecIdToAV(r->codecId, tag), c->id) << c->name << " " << std::hex << tag;
    }
  }
}
