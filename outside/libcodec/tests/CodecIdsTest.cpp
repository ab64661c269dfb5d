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
