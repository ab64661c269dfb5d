/*
 * Checks the functions that classify a media type or name its format, mostly with tables whose
 * rows hold a label, a media type and the expected answers. The block builders lay out video and
 * audio format bytes at fixed offsets, and Type joins such a block to its GUIDs. Each loop hands a
 * row to the functions under test and prints its label or code on failure. Many rows differ from a
 * valid one in a single point, such as the major type, the format type or the block length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/dshow/MediaGuids.h"

namespace {

// A media type that owns its format block.
struct Type {
  AM_MEDIA_TYPE mt{};
  std::vector<BYTE> block;
  Type(const GUID& major, const GUID& sub, const GUID& format, std::vector<BYTE> bytes = {})
      : block(std::move(bytes)) {
    mt.majortype = major;
    mt.subtype = sub;
    mt.formattype = format;
    mt.cbFormat = ULONG(block.size());
    // Points into this object's own vector. The loops take rows by reference, because a copied
    // Type would still point to the block of the object it came from.
    mt.pbFormat = block.empty() ? nullptr : block.data();
  }
  // Lets a test write &type and pass the result straight to functions that take an AM_MEDIA_TYPE
  // pointer.
  const AM_MEDIA_TYPE* operator&() const { return &mt; }
};

// Bytes before headerAt stay zero. The bitmap header sits at 48 in VideoInfo and at 72 in
// VideoInfo2, so the blocks come to 88 and 112 bytes.
std::vector<BYTE> VideoBlock(size_t headerAt, DWORD compression) {
  std::vector<BYTE> b(headerAt + sizeof(BITMAPINFOHEADER), 0);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 320;
  h.biCompression = compression;
  std::memcpy(b.data() + headerAt, &h, sizeof(h));
  return b;
}

// The size must be at least sizeof(WAVEFORMATEX), as the whole structure is copied in. Extra bytes
// stay zero for the caller to fill.
std::vector<BYTE> WaveBlock(WORD tag, WORD bits, size_t size = sizeof(WAVEFORMATEX)) {
  std::vector<BYTE> b(size, 0);
  WAVEFORMATEX w{};
  w.wFormatTag = tag;
  w.nChannels = 2;
  w.wBitsPerSample = bits;
  std::memcpy(b.data(), &w, sizeof(w));
  return b;
}

std::vector<BYTE> ExtensibleBlock(const GUID& subFormat) {
  std::vector<BYTE> b = WaveBlock(WAVE_FORMAT_EXTENSIBLE, 16, sizeof(WAVEFORMATEXTENSIBLE));
  // Replaces the zeros after the basic wave header, so that the real format is named by SubFormat
  // and not by the tag.
  std::memcpy(b.data() + offsetof(WAVEFORMATEXTENSIBLE, SubFormat), &subFormat, sizeof(GUID));
  return b;
}

TEST(MediaTypePredicates, FourCCVideoNeedsVideoInfoFormats) {
  const DWORD yv12 = MAKEFOURCC('Y', 'V', '1', '2');
  const DWORD yv12Lower = MAKEFOURCC('y', 'v', '1', '2');
  // The bitmap header decides for YV12, so a null subtype passes and case is ignored. The 60-byte
  // block fails because a header at 48 needs 88 bytes. The MPEG-2 format is refused although its
  // header could be read at 72. The RGB and DXVA rows count as uncompressed without being YUV, and
  // the DXVA row has no block at all, so its subtype must suffice.
  struct Case {
    const char* what;
    Type type;
    bool yv12, yuv, uncompressed;
  } cases[] = {
      {"VideoInfo", Type(MEDIATYPE_Video, MEDIASUBTYPE_YV12, FORMAT_VideoInfo, VideoBlock(48, yv12)), true, true, true},
      {"VideoInfo2", Type(MEDIATYPE_Video, MEDIASUBTYPE_YV12, FORMAT_VideoInfo2, VideoBlock(72, yv12)), true, true,
       true},
      {"lower case", Type(MEDIATYPE_Video, GUID_NULL, FORMAT_VideoInfo, VideoBlock(48, yv12Lower)), true, true, true},
      {"MPEG-2 format", Type(MEDIATYPE_Video, MEDIASUBTYPE_YV12, FORMAT_MPEG2Video, VideoBlock(72, yv12)), false, false,
       false},
      {"no block", Type(MEDIATYPE_Video, MEDIASUBTYPE_YV12, FORMAT_VideoInfo), false, false, false},
      {"short block", Type(MEDIATYPE_Video, MEDIASUBTYPE_YV12, FORMAT_VideoInfo, std::vector<BYTE>(60)), false, false,
       false},
      {"audio major", Type(MEDIATYPE_Audio, MEDIASUBTYPE_YV12, FORMAT_VideoInfo, VideoBlock(48, yv12)), false, false,
       false},
      {"DONT is no YUV", Type(MEDIATYPE_Video, GUID_NULL, FORMAT_VideoInfo, VideoBlock(48, MAKEFOURCC('D', 'O', 'N', 'T'))),
       false, false, false},
      {"RGB subtype", Type(MEDIATYPE_Video, MEDIASUBTYPE_RGB32, FORMAT_VideoInfo, VideoBlock(48, 0)), false, false, true},
      {"DXVA mode", Type(MEDIATYPE_Video, "{1B81BE68-A0C7-11D3-B984-00C04F2E73C5}"_guid, FORMAT_None), false, false,
       true},
      {"compressed", Type(MEDIATYPE_Video, FourCCGuid("XVID"), FORMAT_VideoInfo, VideoBlock(48, MAKEFOURCC('X', 'V', 'I', 'D'))),
       false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsYV12Video(&c.type), c.yv12) << c.what;
    EXPECT_EQ(IsYUVVideo(&c.type), c.yuv) << c.what;
    EXPECT_EQ(IsUncompressedVideo(&c.type), c.uncompressed) << c.what;
  }
  Type dont(MEDIATYPE_Video, GUID_NULL, FORMAT_VideoInfo, VideoBlock(48, MAKEFOURCC('D', 'O', 'N', 'T')));
  // The code that the table refuses as YUV has a predicate of its own.
  EXPECT_TRUE(IsDONTVideo(&dont));
  EXPECT_FALSE(IsYV12Video(nullptr));
}

TEST(MediaTypePredicates, RgbBySubtype) {
  Type argb(MEDIATYPE_Video, MEDIASUBTYPE_ARGB32, FORMAT_None);
  // An RGB subtype under the audio major type, to show that the subtype alone is not enough.
  Type rgb8Audio(MEDIATYPE_Audio, MEDIASUBTYPE_RGB8, FORMAT_None);
  EXPECT_TRUE(IsARGB32Video(&argb));
  EXPECT_TRUE(IsRGBVideo(&argb));
  // ARGB32 belongs to the RGB family but is kept apart from plain RGB32.
  EXPECT_FALSE(IsRGB32Video(&argb));
  EXPECT_FALSE(IsRGB8Video(&rgb8Audio));
  EXPECT_FALSE(IsRGBVideo(&rgb8Audio));
}

TEST(MediaTypePredicates, PcmAudio) {
  const GUID ksPcm = MEDIASUBTYPE_PCM;
  const GUID ambisonic = "{6DBA3190-67BD-11CF-A0F7-0020AFD156E4}"_guid;
  // The three answers look at different things. The first needs the audio major type and the wave
  // format type but no block. The second needs a block and a fitting sample size, so 12 bits
  // fails, yet it accepts the video major type. The third follows the tag: 0x55 fails under a PCM
  // subtype, and an extensible tag needs its SubFormat, which an 18-byte block cannot hold. DVD
  // LPCM fails it despite tag 1.
  struct Case {
    const char* what;
    Type type;
    bool pcm, bits, uncompressed;
  } cases[] = {
      {"PCM 16", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, WaveBlock(1, 16)), true, true, true},
      {"float 32", Type(MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT, FORMAT_WaveFormatEx, WaveBlock(3, 32)), true, true,
       true},
      {"PCM 12 bits", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, WaveBlock(1, 12)), true, false, true},
      {"S/PDIF AC-3", Type(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3_SPDIF, FORMAT_WaveFormatEx, WaveBlock(0x92, 16)),
       true, true, true},
      {"DVD LPCM", Type(MEDIATYPE_Audio, MEDIASUBTYPE_DVD_LPCM_AUDIO, FORMAT_WaveFormatEx, WaveBlock(1, 16)), true, true,
       false},
      {"extensible PCM", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, ExtensibleBlock(ksPcm)), true,
       true, true},
      {"extensible ambisonic", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, ExtensibleBlock(ambisonic)),
       true, true, true},
      {"extensible AC-3", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, ExtensibleBlock(FourCCGuid(0x2000))),
       true, true, false},
      {"extensible cut short", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, WaveBlock(0xFFFE, 16)), true,
       true, false},
      {"tag MP3 under PCM subtype", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, WaveBlock(0x55, 16)),
       true, true, false},
      {"no block", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx), true, false, false},
      {"other format type", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_None, WaveBlock(1, 16)), false, false, false},
      {"video major", Type(MEDIATYPE_Video, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, WaveBlock(1, 16)), false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPCMAudio(&c.type), c.pcm) << c.what;
    EXPECT_EQ(IsPCMAudioBits(&c.type), c.bits) << c.what;
    EXPECT_EQ(IsUncompressedAudio(&c.type), c.uncompressed) << c.what;
  }
}

TEST(MediaTypePredicates, SameFourCCFoldsOnlyLetters) {
  EXPECT_TRUE(SameFourCC(MAKEFOURCC('x', 'v', 'i', 'd'), MAKEFOURCC('X', 'V', 'I', 'D')));
  // The digit and the space have no case and must match exactly, as the 3 and 4 below show.
  EXPECT_TRUE(SameFourCC(MAKEFOURCC('v', 'c', '1', ' '), MAKEFOURCC('V', 'C', '1', ' ')));
  EXPECT_FALSE(SameFourCC(MAKEFOURCC('D', 'I', 'V', '3'), MAKEFOURCC('D', 'I', 'V', '4')));
  // 0xE0 and 0xC0 differ only in bit 5 but are no letters.
  EXPECT_FALSE(SameFourCC(0xE0, 0xC0));
}

TEST(MediaTypePredicates, BitmapHeaderOffsetsByFormatType) {
  struct Case {
    GUID format;
    size_t at;
  } cases[] = {{FORMAT_VideoInfo, 48}, {FORMAT_MPEGVideo, 48}, {FORMAT_VideoInfo2, 72}, {FORMAT_MPEG2Video, 72}};
  for (const Case& c : cases) {
    // The header is written exactly at the expected offset, so reading from another place would
    // give a wrong code or width.
    Type t(MEDIATYPE_Video, GUID_NULL, c.format, VideoBlock(c.at, MAKEFOURCC('H', '2', '6', '4')));
    BITMAPINFOHEADER h{};
    ASSERT_TRUE(GetBitmapInfoHeader(&t, h)) << c.at;
    EXPECT_EQ(h.biCompression, MAKEFOURCC('H', '2', '6', '4'));
    EXPECT_EQ(h.biWidth, 320);
  }
  BITMAPINFOHEADER h{};
  // At 200 bytes the block is long enough for a header at either offset (72 + 40 = 112), so the
  // refusal comes from the format type.
  Type wave(MEDIATYPE_Audio, GUID_NULL, FORMAT_WaveFormatEx, WaveBlock(1, 16, 200));
  EXPECT_FALSE(GetBitmapInfoHeader(&wave, h));
  Type empty(MEDIATYPE_Video, GUID_NULL, FORMAT_VideoInfo);
  EXPECT_FALSE(GetBitmapInfoHeader(&empty, h));
  EXPECT_FALSE(GetBitmapInfoHeader(nullptr, h));
}

TEST(MediaTypePredicates, CompressionNames) {
  // Codes 0 to 3 have fixed names, and 0x1B81BE00 to 0x1B81BED0 give DXVA with both ends included.
  // One past the end, 0x1B81BED1 falls back to its four bytes as characters, lowest byte first: D1
  // BE 81 1B.
  struct Case {
    DWORD code;
    const char* name;
  } cases[] = {{0, "RGB"},          {1, "RLE8"},       {2, "RLE4"},
               {3, "BITFIELDS"},    {0x1B81BE00, "DXVA"}, {0x1B81BED0, "DXVA"},
               {0x1B81BED1, "\xD1\xBE\x81\x1B"}, {MAKEFOURCC('D', 'X', '5', '0'), "DX50"}};
  for (const Case& c : cases) EXPECT_EQ(GetCompressionName(c.code), QString::fromLatin1(c.name)) << c.code;
}

TEST(MediaTypePredicates, AudioFormatNames) {
  std::vector<BYTE> mpeg1Layer3 = WaveBlock(0x50, 0, sizeof(MPEG1WAVEFORMAT));
  // Byte 18 is the first one after the WAVEFORMATEX and holds the low byte of the layer field. The
  // value 4 marks layer 3, named mp3, and 2 marks layer 2, named mp2.
  mpeg1Layer3[18] = 4;
  std::vector<BYTE> mpeg1Layer2 = WaveBlock(0x50, 0, sizeof(MPEG1WAVEFORMAT));
  mpeg1Layer2[18] = 2;
  std::vector<BYTE> vorbisInside = WaveBlock(0x1234, 0, 40);
  // The tag 0x1234 has no name of its own, so just these bytes behind the wave header can identify
  // the format.
  std::memcpy(vorbisInside.data() + 20, "vorbis", 6);
  std::vector<BYTE> vorbisAtEnd = WaveBlock(0x1234, 0, 30);
  // Bytes 24 to 29 are the last six of 30, so a search that stopped one offset early would miss
  // them.
  std::memcpy(vorbisAtEnd.data() + 24, "vorbis", 6);

  // The code is often the format tag in hex, but not always: DTS gives 8 for tag 0x2001, and DVD
  // LPCM gives the first part of its subtype. An unknown tag keeps its code with kind 0 and no
  // extension, whereas a wrong major or format type leaves both strings empty.
  struct Case {
    const char* what;
    Type type;
    int kind;
    const char* code;
    const char* ext;
  } cases[] = {
      {"DTS tag subtype", Type(MEDIATYPE_Audio, FourCCGuid(0x2001), FORMAT_WaveFormatEx, WaveBlock(0x2001, 0)), 4, "8",
       "dts"},
      {"DTS in PES", Type(MEDIATYPE_MPEG2_PES, MEDIASUBTYPE_DTS, FORMAT_WaveFormatEx), 4, "8", "dts"},
      {"unknown tag", Type(MEDIATYPE_Audio, FourCCGuid(0x1234), FORMAT_WaveFormatEx, WaveBlock(0x1234, 0)), 0, "1234",
       ""},
      {"AC-3", Type(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3, FORMAT_WaveFormatEx, WaveBlock(0x2000, 0)), 3, "2000", "ac3"},
      {"AC-3 in DVD pack", Type(MEDIATYPE_DVD_ENCRYPTED_PACK, MEDIASUBTYPE_DOLBY_AC3, FORMAT_WaveFormatEx), 3, "2000",
       "ac3"},
      {"MPEG-1 layer 3", Type(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1AudioPayload, FORMAT_WaveFormatEx, mpeg1Layer3), 1,
       "55", "mp3"},
      {"MPEG-1 layer 2", Type(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1AudioPayload, FORMAT_WaveFormatEx, mpeg1Layer2), 2,
       "50", "mp2"},
      {"MPEG-2 audio", Type(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO, FORMAT_WaveFormatEx, WaveBlock(0x50, 0)), 2, "50",
       "mp2"},
      {"MP3 tag", Type(MEDIATYPE_Audio, FourCCGuid(0x55), FORMAT_WaveFormatEx, WaveBlock(0x55, 0)), 1, "55", "mp3"},
      {"MP4A", Type(MEDIATYPE_Audio, FourCCGuid("MP4A"), FORMAT_WaveFormatEx, WaveBlock(0xFF, 0)), 8, "aac0", "aac"},
      {"AAC tag", Type(MEDIATYPE_Audio, FourCCGuid(0xFF), FORMAT_WaveFormatEx, WaveBlock(0xFF, 0)), 8, "ff", "aac"},
      {"AAC by subtype, no block", Type(MEDIATYPE_Audio, FourCCGuid(0x706D), FORMAT_WaveFormatEx), 8, "706d", "aac"},
      {"WMA", Type(MEDIATYPE_Audio, FourCCGuid(0x161), FORMAT_WaveFormatEx, WaveBlock(0x161, 16)), 5, "161", "wma"},
      {"DVD LPCM", Type(MEDIATYPE_Audio, MEDIASUBTYPE_DVD_LPCM_AUDIO, FORMAT_WaveFormatEx, WaveBlock(1, 16)), 7,
       "e06d8032", "lpcm"},
      {"Vorbis format", Type(MEDIATYPE_Audio, GUID_NULL, FORMAT_VorbisFormat), 6, "674f", "ogg"},
      {"Vorbis format 2", Type(MEDIATYPE_Audio, GUID_NULL, FORMAT_VorbisFormat2), 6, "674f", "ogg"},
      {"Vorbis tag", Type(MEDIATYPE_Audio, GUID_NULL, FORMAT_WaveFormatEx, WaveBlock(0x6750, 0)), 6, "674f", "ogg"},
      {"vorbis bytes", Type(MEDIATYPE_Audio, GUID_NULL, FORMAT_WaveFormatEx, vorbisInside), 6, "674f", "ogg"},
      {"vorbis bytes at the end", Type(MEDIATYPE_Audio, GUID_NULL, FORMAT_WaveFormatEx, vorbisAtEnd), 6, "674f", "ogg"},
      {"PCM", Type(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, WaveBlock(1, 16)), 0, "1", ""},
      {"video major", Type(MEDIATYPE_Video, MEDIASUBTYPE_DOLBY_AC3, FORMAT_WaveFormatEx), 0, "", ""},
      {"PES with PCM", Type(MEDIATYPE_MPEG2_PES, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx), 0, "", ""},
      {"other format type", Type(MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3, FORMAT_None), 0, "", ""},
  };
  for (const Case& c : cases) {
    // The outputs start with values that no row expects, so rows with 0 and empty strings prove
    // that the function really writes them.
    int kind = -1;
    QString code = QStringLiteral("x"), ext = QStringLiteral("x");
    GetAudioFormatName(&c.type, kind, code, ext);
    EXPECT_EQ(kind, c.kind) << c.what;
    EXPECT_EQ(code, QString::fromLatin1(c.code)) << c.what;
    EXPECT_EQ(ext, QString::fromLatin1(c.ext)) << c.what;
  }
}

TEST(MediaTypePredicates, FindBytesTriesEveryOffset) {
  const BYTE data[] = {'a', 'b', 'c', 'd'};
  const BYTE cd[] = {'c', 'd'}, ab[] = {'a', 'b'}, abcd[] = {'a', 'b', 'c', 'd'}, x[] = {'x'};
  EXPECT_EQ(FindBytes(data, 4, ab, 2), 0);
  // Offset 2 is the last at which two bytes fit into four, so the search has to include it.
  EXPECT_EQ(FindBytes(data, 4, cd, 2), 2);
  EXPECT_EQ(FindBytes(data, 4, abcd, 4), 0);
  EXPECT_EQ(FindBytes(data, 4, x, 1), -1);
  // The pattern is longer than the data, which gives -1 although the first byte matches.
  EXPECT_EQ(FindBytes(data, 1, ab, 2), -1);
  EXPECT_EQ(FindBytes(nullptr, 4, ab, 2), -1);
}

}  // namespace
