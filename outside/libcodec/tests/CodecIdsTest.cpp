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
