/*
 * Checks that media format structures and GUIDs have fixed binary and text forms, because format
 * blocks are copied as raw bytes. Sizes and offsets come first, then a block is read from literal
 * bytes, and last GUIDs are compared as text. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"

TEST(DShowLayout, FormatBlocksHaveThePublishedOffsets) {
  EXPECT_EQ(sizeof(BITMAPINFOHEADER), 40u);
  EXPECT_EQ(offsetof(BITMAPINFOHEADER, biCompression), 16u);
  EXPECT_EQ(offsetof(BITMAPINFOHEADER, biSizeImage), 20u);
  // The 48 bytes before bmiHeader plus the 40-byte header give 88; the second version below works
  // the same way, 72 + 40 = 112.
  EXPECT_EQ(sizeof(VIDEOINFOHEADER), 88u);
  EXPECT_EQ(offsetof(VIDEOINFOHEADER, bmiHeader), 48u);
  // Includes tail padding: 88 + 12 bytes of masks + 1024 bytes of palette is 1124, rounded up to
  // 1128 by the 8-byte alignment.
  EXPECT_EQ(sizeof(VIDEOINFO), 1128u);
  EXPECT_EQ(sizeof(VIDEOINFOHEADER2), 112u);
  EXPECT_EQ(offsetof(VIDEOINFOHEADER2, dwCopyProtectFlags), 52u);
  EXPECT_EQ(offsetof(VIDEOINFOHEADER2, dwPictAspectRatioY), 60u);
  EXPECT_EQ(offsetof(VIDEOINFOHEADER2, bmiHeader), 72u);
  EXPECT_EQ(offsetof(MPEG1VIDEOINFO, bSequenceHeader), 96u);
  EXPECT_EQ(offsetof(MPEG2VIDEOINFO, dwSequenceHeader), 132u);
  // Natural alignment would round this to 20, so 18 holds only while the structure is byte-packed;
  // the extended audio formats below put their first own field at 18.
  EXPECT_EQ(sizeof(WAVEFORMATEX), 18u);
  EXPECT_EQ(sizeof(WAVEFORMATEXTENSIBLE), 40u);
  EXPECT_EQ(offsetof(WAVEFORMATEXTENSIBLE, Samples), 18u);
  EXPECT_EQ(sizeof(MPEG1WAVEFORMAT), 40u);
  EXPECT_EQ(offsetof(MPEG1WAVEFORMAT, fwHeadLayer), 18u);
  EXPECT_EQ(offsetof(MPEG1WAVEFORMAT, dwPTSHigh), 36u);
  EXPECT_EQ(sizeof(DOLBYAC3WAVEFORMAT), 23u);
}

TEST(DShowLayout, WaveFormatIsReadByteExactly) {
  // 44.1 kHz stereo 16-bit, as a file would carry it.
  const BYTE raw[18] = {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1,
                        0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00};
  WAVEFORMATEX wfx;
  // The copy fills the fields correctly only on a little-endian layout without padding: 44 AC
  // reads as 0xAC44 = 44100, and 10 B1 02 00 as 0x2B110 = 176400.
  std::memcpy(&wfx, raw, sizeof raw);
  EXPECT_EQ(wfx.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(wfx.nChannels, 2);
  EXPECT_EQ(wfx.nSamplesPerSec, 44100u);
  EXPECT_EQ(wfx.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(wfx.nBlockAlign, 4);
  EXPECT_EQ(wfx.wBitsPerSample, 16);
}

TEST(DShowLayout, GuidsHaveTheirRegistryText) {
  struct Row {
    GUID g;
    const char* text;
  } rows[] = {
      {MEDIASUBTYPE_YUY2, "{32595559-0000-0010-8000-00AA00389B71}"},
      {MEDIASUBTYPE_PCM, "{00000001-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_Video, "{73646976-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_Audio, "{73647561-0000-0010-8000-00AA00389B71}"},
      {MEDIASUBTYPE_MPEG1AudioPayload, "{00000050-0000-0010-8000-00AA00389B71}"},
      {MEDIASUBTYPE_DVD_LPCM_AUDIO, "{E06D8032-DB46-11CF-B4D1-00805F6CBBEA}"},
      {CLSID_FilterGraph, "{E436EBB3-524F-11CE-9F53-0020AF0BA770}"},
      {CLSID_AsyncReader, "{E436EBB5-524F-11CE-9F53-0020AF0BA770}"},
      {IBaseFilter::iid, "{56A86895-0AD4-11CE-B03A-0020AF0BA770}"},
      {IMediaSeeking::iid, "{36B73880-C2C8-11CF-8B46-00805F6CEF60}"},
  };
  // A FourCC sits in the first field in little-endian order, so 'Y' 'U' 'Y' '2' (59 55 59 32)
  // prints as 32595559.
  for (const Row& r : rows) EXPECT_EQ(GuidToString(r.g), QString::fromLatin1(r.text));
  EXPECT_TRUE(IsFourCCGuid(MEDIASUBTYPE_YV12));
  EXPECT_FALSE(IsFourCCGuid(MEDIASUBTYPE_RGB24));
}
