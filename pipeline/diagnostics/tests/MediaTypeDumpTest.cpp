#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <cstring>
#include "pipeline/diagnostics/GraphResult.h"
#include "pipeline/diagnostics/MediaTypeDump.h"
#include "platform/dshow/MediaGuids.h"

namespace {

QStringList dump(const AM_MEDIA_TYPE& mt, int* kind = nullptr, QString* video = nullptr, QString* audio = nullptr) {
  QStringList lines;
  int k = 0;
  QString v, a;
  GUID sub = GUID_NULL;
  DescribeMediaType(lines, mt, k, v, a, sub);
  if (kind) *kind = k;
  if (video) *video = v;
  if (audio) *audio = a;
  return lines;
}

AM_MEDIA_TYPE typeOf(REFGUID major, REFGUID sub, REFGUID format, std::vector<BYTE>& block) {
  AM_MEDIA_TYPE mt{};
  mt.majortype = major;
  mt.subtype = sub;
  mt.formattype = format;
  mt.cbFormat = ULONG(block.size());
  mt.pbFormat = block.empty() ? nullptr : block.data();
  return mt;
}

template <class T>
void put(std::vector<BYTE>& b, std::size_t at, T v) {
  if (b.size() < at + sizeof v) b.resize(at + sizeof v);
  std::memcpy(b.data() + at, &v, sizeof v);
}

TEST(MediaTypeGuidName, NamesByGroup) {
  const std::pair<GUID, const char*> cases[] = {
      {FORMAT_VideoInfo, "FORMAT_VideoInfo"},
      {MEDIATYPE_AnalogVideo, "MEDIATYPE_Analogvideo"},
      {FourCCGuid("dvsd"), "MEDIASUBTYPE_dvsd_"},
      {FourCCGuid("DVSD"), "MEDIASUBTYPE_DVSD"},
      {FourCCGuid("MP42"), "MEDIASUBTYPE_MS-MPEG4"},
      {FourCCGuid(0x75), "MEDIASUBTYPE_VOXWARE_MetaSound"},
      {"{6BDDFA7E-9F22-46A9-AB5E-884EFF294D9F}"_guid, "FORMAT_VorbisFormat"},
      {"{01234567-89AB-CDEF-0123-456789ABCDEF}"_guid, "Unknown"}};
  for (const auto& [guid, name] : cases) EXPECT_EQ(MediaTypeGuidName(guid), QLatin1String(name));
}

TEST(DescribeMediaType, WaveFormats) {
  // PCM with a cbSize of 2: no cbSize line.
  std::vector<BYTE> pcm;
  put<WORD>(pcm, 0, 1);
  put<WORD>(pcm, 2, 2);
  put<DWORD>(pcm, 4, 44100);
  put<DWORD>(pcm, 8, 176400);
  put<WORD>(pcm, 12, 4);
  put<WORD>(pcm, 14, 16);
  put<WORD>(pcm, 16, 2);
  put<WORD>(pcm, 18, 0);
  int kind = 0;
  QString audio;
  QStringList lines = dump(typeOf(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, pcm), &kind, nullptr, &audio);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(audio, QStringLiteral("0x00000001"));
  EXPECT_TRUE(lines.contains(QStringLiteral("nBlockAlign: 4")));
  EXPECT_FALSE(lines.filter(QStringLiteral("cbSize")).size());
  EXPECT_TRUE(lines.contains(QStringLiteral("formattype: FORMAT_WaveFormatEx({05589F81-C356-11CE-BF01-00AA0055595A})")));

  // Dolby's five bytes after the header.
  std::vector<BYTE> ac3(pcm.begin(), pcm.begin() + 16);
  put<WORD>(ac3, 0, 0x2000);
  put<WORD>(ac3, 16, 5);
  for (BYTE b : {BYTE(0), BYTE(8), BYTE(1), BYTE(0), BYTE(3)}) ac3.push_back(b);
  lines = dump(typeOf(MEDIATYPE_Audio, FourCCGuid(0x2000), FORMAT_WaveFormatEx, ac3));
  const qsizetype at = lines.indexOf(QStringLiteral("DOLBYAC3WAVEFORMAT:"));
  ASSERT_GT(at, 0);
  EXPECT_EQ(lines.mid(at + 1, 5), QStringList({QStringLiteral("bBigEndian: 0"), QStringLiteral("bsid: 8"),
                                               QStringLiteral("lfeon: 1"), QStringLiteral("copyrightb: 0"),
                                               QStringLiteral("nAuxBitsCode: 3")}));
  EXPECT_TRUE(lines.contains(QStringLiteral("extra bytes: $00 08 01 00 03 ")));

  // A cbSize larger than the block: the extra bytes stop at its end, no extensible part is read.
  std::vector<BYTE> cut(pcm.begin(), pcm.begin() + 16);
  put<WORD>(cut, 0, 0xFFFE);
  put<WORD>(cut, 16, 22);
  cut.push_back(0x18);
  lines = dump(typeOf(MEDIATYPE_Audio, FourCCGuid(0xFFFE), FORMAT_WaveFormatEx, cut));
  EXPECT_TRUE(lines.contains(QStringLiteral("extra bytes: $18 ")));
  EXPECT_FALSE(lines.contains(QStringLiteral("WAVEFORMATEXTENSIBLE:")));
}

TEST(DescribeMediaType, VideoHeadersReadOnlyWhatTheBlockHolds) {
  // A VideoInfo2 block of the right size: the bitmap header at 72.
  std::vector<BYTE> v2(72 + 40);
  put<int32_t>(v2, 8, 640);
  put<int64_t>(v2, 40, 400000);
  put<DWORD>(v2, 56, 16);
  put<DWORD>(v2, 60, 9);
  put<DWORD>(v2, 72, 40);
  put<int32_t>(v2, 76, 640);
  put<int32_t>(v2, 80, 360);
  put<DWORD>(v2, 88, MAKEFOURCC('x', 'v', 'i', 'd'));
  int kind = 0;
  QString video;
  QStringList lines = dump(typeOf(MEDIATYPE_Video, FourCCGuid("xvid"), FORMAT_VideoInfo2, v2), &kind, &video);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(video, QStringLiteral("xvid"));
  for (const char* line : {"rcSource: (0,0)-(640,0)", "AvgTimePerFrame: 400000", "dwPictAspectRatioX: 16", "biWidth: 640",
                           "biHeight: 360", "biCompression: xvid"})
    EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;

  // Cut inside the rectangles: the block's bytes and no field past them.
  std::vector<BYTE> cut(v2.begin(), v2.begin() + 20);
  lines = dump(typeOf(MEDIATYPE_Video, FourCCGuid("xvid"), FORMAT_VideoInfo, cut));
  EXPECT_TRUE(lines.contains(QStringLiteral("rcSource: (0,0)-(640,0)")));
  EXPECT_FALSE(lines.filter(QStringLiteral("rcTarget")).size());
  EXPECT_FALSE(lines.contains(QStringLiteral("BITMAPINFOHEADER:")));

  // An MPEG-2 sequence header longer than the block: cut at its end.
  std::vector<BYTE> m2(132 + 2);
  put<DWORD>(m2, 116, 1000);
  m2[132] = 0x00;
  m2[133] = 0xB3;
  lines = dump(typeOf(MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO, FORMAT_MPEG2Video, m2));
  EXPECT_TRUE(lines.contains(QStringLiteral("cbSequenceHeader: 1000")));
  EXPECT_TRUE(lines.contains(QStringLiteral("bSequenceHeader: $00 B3 ")));

  // Compression names of the reserved values.
  for (const auto& [code, text] : {std::pair{DWORD(0), "RGB"}, {DWORD(3), "BITFIELDS"}, {DWORD(0x1B81BE10), "DXVA"}}) {
    std::vector<BYTE> rgb(88);
    put<DWORD>(rgb, 64, code);
    QString v;
    dump(typeOf(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, rgb), nullptr, &v);
    EXPECT_EQ(v, QLatin1String(text));
  }
}

TEST(GraphResult, BinaryInfoShowsSixteenBytesALine) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("ten.bin"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("AB\x01\x90\x20xyz\x13Q", 10);
  f.close();
  QStringList lines;
  ASSERT_TRUE(BinaryInfo(lines, file));
  ASSERT_EQ(lines.size(), 5 + 64);
  EXPECT_EQ(lines[3], QStringLiteral("FileName : ten.bin"));
  EXPECT_EQ(lines[5], QStringLiteral(" 41 42 01 90 20 78 79 7A 13 51 00 00 00 00 00 00      AB   xyz Q      "));
  for (int i = 6; i < lines.size(); ++i) EXPECT_EQ(lines[i], QString(" 00").repeated(16) + QString(22, u' '));
  lines.clear();
  EXPECT_FALSE(BinaryInfo(lines, dir.filePath(QStringLiteral("missing"))));
  EXPECT_EQ(lines.last(), QStringLiteral("File does not exist!"));
}

TEST(GraphResult, CodecSearchAddress) {
  QTemporaryDir dir;
  const QString vgm = dir.filePath(QStringLiteral("a.vgm"));
  QFile f(vgm);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("VGM2....");
  f.close();
  struct TCase {
    int kind;
    GUID sub;
    QString file;
    const char* key;
    GUID sent;
  } cases[] = {{1, FourCCGuid("xvid"), QString(), "img_codec", FourCCGuid("XVID")},
               {1, FourCCGuid("h264"), QString(), "img_codec", FourCCGuid("H264")},
               {2, FourCCGuid(0x55), QString(), "voi_codec", FourCCGuid(0x55)},
               {0, FourCCGuid("1234"), QString(), "gen_codec", FourCCGuid("1234")},
               {1, FourCCGuid("xvid"), vgm, "img_codec", "{8F85C35B-FFCC-4B5A-A0C8-A84D7D379D54}"_guid}};
  for (const TCase& c : cases) {
    TDumpState s;
    s.Ftype = c.kind;
    s.FSubType = c.sub;
    const QString url = CodecSearchAddress(s, c.file);
    EXPECT_TRUE(url.contains(QStringLiteral("/korea/codec.php?p=view&lang=ko&key=") + QLatin1String(c.key) +
                             QStringLiteral("&guid=") + GuidToString(c.sent)))
        << url.toStdString();
  }
}

}  // namespace
