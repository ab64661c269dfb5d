// Media types offered for the stream headers a parser fills.
#include <gtest/gtest.h>
#include <QFile>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include "demux/splitter/SplitterFormats.h"
#include "demux/splitter/SplitterMediaTypes.h"
#include "platform/dshow/MediaGuids.h"

namespace {
// The first letter lands in the lowest byte, so "avc1" gives 0x31637661. The array parameter
// accepts only literals of exactly four characters.
constexpr std::uint32_t FCC(const char (&s)[5]) { return MAKEFOURCC(s[0], s[1], s[2], s[3]); }

// Owns one demuxer and the headers hung on it for the length of a test. A Type is built from h.d,
// so the holder has to be declared first and must not be copied.
struct DemuxerHolder {
  Tdemuxer* d = NewDemuxer(nullptr, 0, -1, -1, -1);
  ~DemuxerHolder() { FreeDemuxer(d); }

  Tdemux_video_header* Video(int id, std::uint32_t compression, const QByteArray& extra = {}, double frametime = 0.04) {
    Tdemux_video_header* sh = NewVideoHeader(d, id);
    sh->bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, 40 + extra.size()));
    // biSize counts the extra bytes too, which is how their length travels with the header: 40
    // bytes of avcC give 80.
    sh->bih->biSize = DWORD(40 + extra.size());
    sh->bih->biWidth = 640;
    sh->bih->biHeight = 360;
    sh->bih->biCompression = compression;
    std::memcpy(reinterpret_cast<char*>(sh->bih) + 40, extra.constData(), std::size_t(extra.size()));
    sh->frametime = frametime;
    // Marks the sequence information as absent; the MPEG test later sets it to 0 to have the other
    // fields used.
    sh->seq_info.mpeg1 = TVideoSequenceInfo::NoSequenceHeader;
    return sh;
  }
  // Format and tag are separate because a header's format can be a four-character code or a number
  // wider than the 16-bit tag. Two channels at 44100 are what the buffer sizes below are worked
  // out from.
  Tdemux_audio_header* Audio(int id, std::uint32_t format, WORD tag, const QByteArray& extra = {}) {
    Tdemux_audio_header* sh = NewAudioHeader(d, id);
    sh->format = format;
    sh->wf = static_cast<WAVEFORMATEX*>(std::calloc(1, 18 + extra.size()));
    sh->wf_len = 18 + extra.size();
    sh->wf->wFormatTag = tag;
    sh->wf->nChannels = 2;
    sh->wf->nSamplesPerSec = 44100;
    sh->wf->cbSize = WORD(extra.size());
    std::memcpy(reinterpret_cast<char*>(sh->wf) + 18, extra.constData(), std::size_t(extra.size()));
    return sh;
  }
};

// Asks for one media type on construction and keeps the answer, the result code and the flag
// beside it. The class id defaults to MOV since the offered type can depend on it, as the AVI test
// shows.
struct Type {
  TBCMediaType mt;
  HRESULT hr;
  bool real = false;
  Type(const Tdemuxer* d, int pinType, int index, int position, REFCLSID clsid = CLSID_SplitterMOV) {
    hr = SplitterGetMediaType(d, pinType, index, clsid, position, &mt, &real);
  }
  template <class T>
  const T& As() const {
    // Looks straight into the format block, so the reference lasts only as long as this Type, and
    // the caller must ask for the structure that matches formattype.
    return *reinterpret_cast<const T*>(mt.pbFormat);
  }
};

// avcC: version, profile, compatibility, level, 0xFF (4-byte lengths), one SPS, one PPS.
QByteArray avcC(int spsLen, int ppsLen) {
  QByteArray b;
  b.append(char(1)).append(char(0x64)).append(char(0)).append(char(0x1F)).append(char(0xFF));
  // The low five bits of 0xE1 are the SPS count, here 1, below three set reserved bits. Each set
  // follows a big-endian 16-bit length, so avcC(25, 4) is 40 bytes: 5 + 1 + 2 + 25 + 1 + 2 + 4.
  b.append(char(0xE1)).append(char(spsLen >> 8)).append(char(spsLen & 0xFF)).append(QByteArray(spsLen, 'S'));
  b.append(char(1)).append(char(ppsLen >> 8)).append(char(ppsLen & 0xFF)).append(QByteArray(ppsLen, 'P'));
  return b;
}
}  // namespace

TEST(SplitterMediaTypes, AvcGetsMpeg2VideoInfoWithParameterSets) {
  DemuxerHolder h;
  h.Video(0, FCC("avc1"), avcC(25, 4), 1.0 / 30);
  Type t(h.d, PinTypeVideo, 0, 0);
  ASSERT_EQ(t.hr, S_OK);
  EXPECT_EQ(t.mt.subtype, FourCCGuid("AVC1"));
  EXPECT_EQ(t.mt.formattype, FORMAT_MPEG2Video);
  // 136 bytes of fixed part plus the 33 of parameter sets, which are 2 + 25 for the SPS and 2 + 4
  // for the PPS.
  EXPECT_EQ(t.mt.cbFormat, 169u);
  const auto& vi = t.As<MPEG2VIDEOINFO>();
  EXPECT_EQ(vi.cbSequenceHeader, 33u);
  EXPECT_EQ(vi.dwProfile, 0x64u);
  EXPECT_EQ(vi.dwLevel, 0x1Fu);
  // The size of the length field before each unit, taken from the low two bits of 0xFF plus one.
  EXPECT_EQ(vi.dwFlags, 4u);
  EXPECT_EQ(vi.hdr.bmiHeader.biSize, 40u);
  EXPECT_EQ(vi.hdr.AvgTimePerFrame, 333333);  // truncated, not rounded
  // With no display size set, the aspect falls back to the picture size.
  EXPECT_EQ(vi.hdr.dwPictAspectRatioX, 640u);
  EXPECT_EQ(vi.hdr.dwPictAspectRatioY, 360u);
  // The SPS length fills bytes 0 and 1 and its data bytes 2 to 26, so the PPS length is at 27 and
  // its data starts at 29.
  const BYTE* seq = reinterpret_cast<const BYTE*>(vi.dwSequenceHeader);
  EXPECT_EQ(seq[0], 0);
  EXPECT_EQ(seq[1], 25);
  EXPECT_EQ(seq[2], 'S');
  EXPECT_EQ(seq[27], 0);
  EXPECT_EQ(seq[28], 4);
  EXPECT_EQ(seq[29], 'P');
}

TEST(SplitterMediaTypes, AvcParameterSetRunningPastTheDataIsDropped) {
  DemuxerHolder h;
  QByteArray cut = avcC(25, 4);
  cut.chop(2);  // the picture set claims 4 bytes, 2 remain
  h.Video(0, FCC("AVC1"), cut);
  Type t(h.d, PinTypeVideo, 0, 0);
  ASSERT_EQ(t.hr, S_OK);
  // Only the SPS with its length remains, 2 + 25; the length field of the dropped set goes with
  // it.
  EXPECT_EQ(t.As<MPEG2VIDEOINFO>().cbSequenceHeader, 27u);
  EXPECT_EQ(t.mt.cbFormat, 27u + 136);
}

TEST(SplitterMediaTypes, AvcUnderTheAviClassIdIsPlainVideoInfo) {
  DemuxerHolder h;
  h.Video(0, FCC("avc1"), avcC(25, 4));
  Type t(h.d, PinTypeVideo, 0, 0, CLSID_SplitterAVI);
  ASSERT_EQ(t.hr, S_OK);
  // The code keeps its lower case here, while the MOV class id turns it into AVC1.
  EXPECT_EQ(t.mt.subtype, FourCCGuid("avc1"));
  EXPECT_EQ(t.mt.formattype, FORMAT_VideoInfo);
  // biSize is 80 here, so the block is 128 bytes: 48 before the bitmap header, then that header
  // with its 40 extra bytes. The copy inside the block still says 40, as the next check shows.
  EXPECT_EQ(t.mt.cbFormat, h.d->v_streams[0]->bih->biSize + 48);
  EXPECT_EQ(t.As<VIDEOINFOHEADER>().bmiHeader.biSize, 40u);
}

TEST(SplitterMediaTypes, DisplayAspectOffersVideoInfo2ThenVideoInfo) {
  DemuxerHolder h;
  Tdemux_video_header* sh = h.Video(0, FCC("XVID"));
  sh->disp_w = 16;
  sh->disp_h = 9;
  EXPECT_EQ(SplitterMediaTypeCount(h.d, PinTypeVideo, 0), 2);
  Type first(h.d, PinTypeVideo, 0, 0);
  ASSERT_EQ(first.hr, S_OK);
  EXPECT_EQ(first.mt.formattype, FORMAT_VideoInfo2);
  EXPECT_EQ(first.mt.subtype, FourCCGuid("XVID"));
  EXPECT_EQ(first.mt.cbFormat, 40u + 72);
  const auto& vi2 = first.As<VIDEOINFOHEADER2>();
  EXPECT_EQ(vi2.dwPictAspectRatioX, 16u);
  EXPECT_EQ(vi2.dwPictAspectRatioY, 9u);
  // 0.04 seconds in units of 100 ns.
  EXPECT_EQ(vi2.AvgTimePerFrame, 400000);
  EXPECT_EQ(vi2.rcSource.right, 640);
  EXPECT_EQ(vi2.rcTarget.bottom, 360);
  Type second(h.d, PinTypeVideo, 0, 1);
  ASSERT_EQ(second.hr, S_OK);
  EXPECT_EQ(second.mt.formattype, FORMAT_VideoInfo);
  EXPECT_EQ(second.As<VIDEOINFOHEADER>().AvgTimePerFrame, 400000);
  EXPECT_EQ(Type(h.d, PinTypeVideo, 0, 2).hr, VFW_S_NO_MORE_ITEMS);
  // A negative position gets the same answer as one past the end.
  EXPECT_EQ(Type(h.d, PinTypeVideo, 0, -1).hr, VFW_S_NO_MORE_ITEMS);

  // Without a display size the VideoInfo2 entry goes away and VideoInfo moves up to position 0.
  sh->disp_w = sh->disp_h = 0;
  EXPECT_EQ(SplitterMediaTypeCount(h.d, PinTypeVideo, 0), 1);
  EXPECT_EQ(Type(h.d, PinTypeVideo, 0, 0).mt.formattype, FORMAT_VideoInfo);
}

TEST(SplitterMediaTypes, UncompressedVideoIsRgb24) {
  DemuxerHolder h;
  h.Video(0, 0);
  Type t(h.d, PinTypeVideo, 0, 0);
  EXPECT_EQ(t.mt.subtype, MEDIASUBTYPE_RGB24);
}

TEST(SplitterMediaTypes, MpegVideoWithoutSequenceInformation) {
  DemuxerHolder h;
  h.Video(0, FCC("MPG1"));
  const std::uint8_t seq[] = {0, 0, 1, 0xB3, 0x28, 0x01, 0x68, 0x13};
  // The sequence header offered in the type comes from the demuxer's videobuffer, not from the
  // bytes behind the bitmap header.
  h.d->videobuffer = static_cast<std::uint8_t*>(std::malloc(sizeof(seq)));
  std::memcpy(h.d->videobuffer, seq, sizeof(seq));
  h.d->videobuf_len = sizeof(seq);
  Type m1(h.d, PinTypeVideo, 0, 0);
  ASSERT_EQ(m1.hr, S_OK);
  EXPECT_EQ(m1.mt.subtype, MEDIASUBTYPE_MPEG1Payload);
  EXPECT_EQ(m1.mt.formattype, FORMAT_MPEGVideo);
  // 104 + 8, so 112 bytes.
  EXPECT_EQ(m1.mt.cbFormat, sizeof(seq) + 104);
  const auto& vi1 = m1.As<MPEG1VIDEOINFO>();
  EXPECT_EQ(vi1.hdr.dwBitRate, 0u);
  EXPECT_EQ(vi1.hdr.AvgTimePerFrame, 400000);
  EXPECT_EQ(vi1.hdr.bmiHeader.biCompression, 0u);
  EXPECT_EQ(vi1.cbSequenceHeader, sizeof(seq));
  EXPECT_EQ(std::memcmp(vi1.bSequenceHeader, seq, sizeof(seq)), 0);

  // The same header is reused, still marked as having no sequence information. For MPEG-2 that
  // leaves frame time and aspect at 0 although frametime is 0.04, whereas the MPEG-1 type above
  // did take its frame time from it.
  h.d->v_streams[0]->bih->biCompression = FCC("MPG2");
  Type m2(h.d, PinTypeVideo, 0, 0);
  ASSERT_EQ(m2.hr, S_OK);
  EXPECT_EQ(m2.mt.subtype, MEDIASUBTYPE_MPEG2_VIDEO);
  EXPECT_EQ(m2.mt.cbFormat, sizeof(seq) + 136);
  const auto& vi2 = m2.As<MPEG2VIDEOINFO>();
  EXPECT_EQ(vi2.hdr.AvgTimePerFrame, 0);
  EXPECT_EQ(vi2.hdr.dwPictAspectRatioX, 0u);

  Tdemux_video_header* sh = h.d->v_streams[0];
  sh->seq_info.mpeg1 = 0;
  // Code 3 is 16:9 in MPEG-2. The bit rate, profile and level are expected to pass through
  // unchanged, and the frame time now appears.
  sh->seq_info.aspect_code = 3;
  sh->seq_info.bitrate = 8000000;
  sh->seq_info.profile = 4;
  sh->seq_info.level = 8;
  Type filled(h.d, PinTypeVideo, 0, 0);
  const auto& vf = filled.As<MPEG2VIDEOINFO>();
  EXPECT_EQ(vf.hdr.AvgTimePerFrame, 400000);
  EXPECT_EQ(vf.hdr.dwPictAspectRatioX, 16u);
  EXPECT_EQ(vf.hdr.dwPictAspectRatioY, 9u);
  EXPECT_EQ(vf.hdr.dwBitRate, 8000000u);
  EXPECT_EQ(vf.dwProfile, 4u);
  EXPECT_EQ(vf.dwLevel, 8u);
}

TEST(SplitterMediaTypes, AudioSubtypesFollowTheHeaderFormat) {
  // The subtype has to follow format, not tag. 0x10001 shows it: cut to 16 bits the tag is 1,
  // which would read as PCM. The lower-case codes come out in upper case.
  struct Case {
    std::uint32_t format;
    WORD tag;
    GUID subtype;
  } cases[] = {
      {FCC("MP4A"), 0xFF, FourCCGuid(DWORD(0xFF))},       {0xFF, 0xFF, FourCCGuid(DWORD(0xFF))},
      {0x55, 0x55, FourCCGuid(DWORD(0x55))},              {1, 1, MEDIASUBTYPE_PCM},
      {0x2000, 0x2000, FourCCGuid(DWORD(0x2000))},        {0x10001, 0x10001 & 0xFFFF, MEDIASUBTYPE_DVD_LPCM_AUDIO},
      {FCC("TRHD"), 0, MEDIASUBTYPE_TRUEHD},              {FCC("raac"), 0xFF, FourCCGuid("RAAC")},
      {FCC("sipr"), 0x130, FourCCGuid("SIPR")},           {FCC("dnet"), 0x2000, FourCCGuid("DNET")},
  };
  for (const Case& c : cases) {
    DemuxerHolder h;
    // The length is given so that the array holds exactly these two bytes; 18 + 2 makes the 20
    // expected below.
    const QByteArray asc("\x12\x10", 2);
    h.Audio(3, c.format, c.tag, asc);
    Type t(h.d, PinTypeAudio, 3, 0);
    ASSERT_EQ(t.hr, S_OK);
    EXPECT_EQ(t.mt.majortype, MEDIATYPE_Audio);
    EXPECT_EQ(t.mt.subtype, c.subtype) << std::hex << c.format;
    EXPECT_EQ(t.mt.formattype, FORMAT_WaveFormatEx);
    EXPECT_EQ(t.mt.lSampleSize, 8192u);
    EXPECT_FALSE(t.mt.bFixedSizeSamples);
    const bool real = c.format == FCC("sipr") || c.format == FCC("dnet");
    EXPECT_EQ(t.real, real);
    EXPECT_EQ(t.mt.cbFormat, 20u);
    // For the two formats that set real, cbSize reads 0 while the extra bytes stay in the block
    // behind it, so cbFormat is the only measure of them.
    EXPECT_EQ(t.As<WAVEFORMATEX>().cbSize, real ? 0 : 2);
    EXPECT_EQ(std::memcmp(t.mt.pbFormat + 18, asc.constData(), 2), 0);
  }
}

TEST(SplitterMediaTypes, SecondFormatBlockIsTheLastPosition) {
  DemuxerHolder h;
  Tdemux_audio_header* sh = h.Audio(0, FCC("cook"), 0x2004, QByteArray(8, 'x'));
  WAVEFORMATEX wf2{};
  wf2.wFormatTag = 0x2004;
  wf2.nChannels = 1;
  wf2.nSamplesPerSec = 22050;
  // A second complete format block, with a rate of its own so that the test can tell which block a
  // position was built from.
  sh->extra_format = static_cast<std::uint8_t*>(std::malloc(sizeof(wf2)));
  std::memcpy(sh->extra_format, &wf2, sizeof(wf2));
  sh->extra_format_len = sizeof(wf2);
  EXPECT_EQ(SplitterMediaTypeCount(h.d, PinTypeAudio, 0), 2);
  Type first(h.d, PinTypeAudio, 0, 0);
  EXPECT_EQ(first.mt.subtype, FourCCGuid("COOK"));
  EXPECT_EQ(first.As<WAVEFORMATEX>().cbSize, 0);
  // 18 + 8: the extra bytes are still there although cbSize is 0.
  EXPECT_EQ(first.mt.cbFormat, 26u);
  EXPECT_TRUE(first.real);
  Type second(h.d, PinTypeAudio, 0, 1);
  EXPECT_EQ(second.mt.subtype, FourCCGuid("COOK"));
  EXPECT_EQ(second.As<WAVEFORMATEX>().nSamplesPerSec, 22050u);
  EXPECT_EQ(Type(h.d, PinTypeAudio, 0, 2).hr, VFW_S_NO_MORE_ITEMS);
}

TEST(SplitterMediaTypes, VorbisOffersBothVorbisBlocks) {
  DemuxerHolder h;
  Tdemux_audio_header* sh = h.Audio(0, FCC("vrbs"), 0);
  // Here the extra block comes first, the reverse of the cook case above. Its 24 bytes match the
  // size of the first type, and the 18 of the last match an audio header with no extra bytes.
  sh->extra_format = static_cast<std::uint8_t*>(std::calloc(1, 24));
  sh->extra_format_len = 24;
  Type first(h.d, PinTypeAudio, 0, 0);
  EXPECT_EQ(first.mt.subtype, MEDIASUBTYPE_Vorbis2);
  EXPECT_EQ(first.mt.formattype, FORMAT_VorbisFormat2);
  EXPECT_EQ(first.mt.cbFormat, 24u);
  Type last(h.d, PinTypeAudio, 0, 1);
  EXPECT_EQ(last.mt.subtype, MEDIASUBTYPE_Vorbis);
  EXPECT_EQ(last.mt.formattype, FORMAT_VorbisFormat);
  EXPECT_EQ(last.mt.cbFormat, 18u);
}

// VFW_S_NO_MORE_ITEMS is a success code, so the exact value is compared; a SUCCEEDED test could
// not tell it from a real type.
TEST(SplitterMediaTypes, MissingHeadersOfferNothing) {
  DemuxerHolder h;
  NewVideoHeader(h.d, 0);  // no bitmap header
  EXPECT_EQ(SplitterMediaTypeCount(h.d, PinTypeVideo, 0), 0);
  EXPECT_EQ(Type(h.d, PinTypeVideo, 0, 0).hr, VFW_S_NO_MORE_ITEMS);
  EXPECT_EQ(Type(h.d, PinTypeAudio, 9000, 0).hr, VFW_S_NO_MORE_ITEMS);
}

TEST(SplitterMediaTypes, BufferRequests) {
  DemuxerHolder h;
  h.Audio(0, 0x55, 0x55);
  Type audio(h.d, PinTypeAudio, 0, 0);
  ALLOCATOR_PROPERTIES p{};
  SplitterBufferRequest(audio.mt, p);
  EXPECT_EQ(p.cBuffers, 10);
  EXPECT_EQ(p.cbAlign, 1);
  // One second of 16-bit sound: 2 channels times 2 bytes times 44100 is 176400, above the minimum
  // of 0x20000 (131072).
  EXPECT_EQ(p.cbBuffer, 2 * 2 * 44100);
  // The request depends on the media type alone, so editing the format block in place is enough to
  // try other streams. 2 * 2 * 8000 is 32000, which is raised to the minimum.
  reinterpret_cast<WAVEFORMATEX*>(audio.mt.pbFormat)->nSamplesPerSec = 8000;
  SplitterBufferRequest(audio.mt, p);
  EXPECT_EQ(p.cbBuffer, 0x20000);
  reinterpret_cast<WAVEFORMATEX*>(audio.mt.pbFormat)->nChannels = 8;
  reinterpret_cast<WAVEFORMATEX*>(audio.mt.pbFormat)->nSamplesPerSec = 96000;
  SplitterBufferRequest(audio.mt, p);
  EXPECT_EQ(p.cbBuffer, 6 * 2 * 96000);  // channels clamped to 6
  // A damaged rate or size asks for no more than real streams need.
  reinterpret_cast<WAVEFORMATEX*>(audio.mt.pbFormat)->nSamplesPerSec = 0xFFFFFFFF;
  SplitterBufferRequest(audio.mt, p);
  EXPECT_EQ(p.cbBuffer, 16 << 20);

  Tdemux_video_header* sh = h.Video(0, FCC("H264"));
  sh->bih->biWidth = 1920;
  sh->bih->biHeight = 1080;
  Type video(h.d, PinTypeVideo, 0, 0);
  SplitterBufferRequest(video.mt, p);
  EXPECT_EQ(p.cBuffers, 2);
  // Three bytes for each pixel, 6220800 in all, even though the stream is compressed.
  EXPECT_EQ(p.cbBuffer, 1920 * 1080 * 3);
  Tdemux_video_header* huge = h.Video(1, FCC("H264"));
  huge->bih->biWidth = 0x7FFFFFFF;
  // A negative height marks a top-down picture, so its magnitude is what counts. These sizes times
  // 3 come to about 1.38e19, more than a signed 64-bit integer holds, and the answer must still be
  // the 192 MiB limit.
  huge->bih->biHeight = -0x7FFFFFFF;
  Type hugeVideo(h.d, PinTypeVideo, 1, 0);
  SplitterBufferRequest(hugeVideo.mt, p);
  EXPECT_EQ(p.cbBuffer, 192 << 20);

  // With no format block there is nothing to compute from, and the minimum is used.
  TBCMediaType bare(MEDIATYPE_Video);
  SplitterBufferRequest(bare, p);
  EXPECT_EQ(p.cbBuffer, 0x20000);
}

namespace {
// Answers an empty array when the file cannot be opened, which is why the test asserts on both
// results before using them.
QByteArray ReadFixture(const char* name) {
  QFile f(QStringLiteral(ZUV_SOURCE_DIR "/demux/splitter/tests/fixtures/") + QLatin1String(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "key=value" lines of an ffprobe report, and the hex dump that follows "extradata=".
QString ProbeValue(const QByteArray& probe, const char* key) {
  // Matching from the start of the line through the equals sign keeps "width" from picking up
  // "coded_width". The first matching line wins.
  for (const QByteArray& line : probe.split('\n'))
    if (line.startsWith(QByteArray(key) + '=')) return QString::fromLatin1(line.mid(int(std::strlen(key)) + 1));
  return {};
}
QByteArray ProbeExtradata(const QByteArray& probe) {
  QByteArray bytes;
  bool in = false;
  for (const QByteArray& line : probe.split('\n')) {
    if (line.startsWith("extradata=")) {
      in = true;
      continue;
    }
    // Dump lines have eight offset digits, a colon at index 8 and hex groups from index 10. The 40
    // columns taken stop short of the text column, whose characters could otherwise pass for hex
    // digits.
    if (!in || line.size() < 10 || line[8] != ':') continue;
    bytes += QByteArray::fromHex(line.mid(10, 40).replace(' ', ""));
  }
  return bytes;
}
}  // namespace

TEST(SplitterMediaTypes, EncoderMadeAvcRecordMatchesFfprobe) {
  const QByteArray mp4 = ReadFixture("h264-main.mp4");
  const QByteArray probe = ReadFixture("h264-main.probe.txt");
  ASSERT_FALSE(mp4.isEmpty());
  ASSERT_FALSE(probe.isEmpty());
  // The avcC box of the file, as a parser would put it behind the bitmap header.
  const int at = mp4.indexOf("avcC");
  // The box size is the four bytes before the tag, so the tag must not sit at the very start.
  ASSERT_GT(at, 4);
  const std::uint32_t boxSize = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(mp4.constData() + at - 4));
  // The big-endian size counts its own four bytes and the tag's four, hence the 8 taken off. A box
  // of 58 holds a record of 50.
  const QByteArray record = mp4.mid(at + 4, int(boxSize) - 8);
  // Confirms the cut against what ffprobe read from the same file before anything is built on it.
  ASSERT_EQ(record, ProbeExtradata(probe));

  DemuxerHolder h;
  Tdemux_video_header* sh = h.Video(0, FCC("avc1"), record, 0.04);
  sh->bih->biWidth = ProbeValue(probe, "width").toInt();
  sh->bih->biHeight = ProbeValue(probe, "height").toInt();
  Type t(h.d, PinTypeVideo, 0, 0);
  ASSERT_EQ(t.hr, S_OK);
  const auto& vi = t.As<MPEG2VIDEOINFO>();
  EXPECT_EQ(ProbeValue(probe, "profile"), QStringLiteral("Main"));
  EXPECT_EQ(vi.dwProfile, 77u);  // Main
  // ffprobe prints the level as the plain number stored in the record, so the two compare
  // directly.
  EXPECT_EQ(vi.dwLevel, DWORD(ProbeValue(probe, "level").toInt()));
  EXPECT_EQ(vi.dwFlags, 4u);
  EXPECT_EQ(vi.hdr.AvgTimePerFrame, 400000);
  // Sequence then picture parameter sets, each behind its 16-bit length, as in the record.
  const int spsLen = (uchar(record[6]) << 8) | uchar(record[7]);
  // The SPS length is at 6 and its data from 8, then comes one byte with the PPS count, then the
  // PPS length. For an SPS of 25 bytes the count is at 33 and the length at 34.
  const int ppsLen = (uchar(record[9 + spsLen]) << 8) | uchar(record[10 + spsLen]);
  ASSERT_EQ(vi.cbSequenceHeader, DWORD(spsLen + ppsLen + 4));
  const QByteArray seq(reinterpret_cast<const char*>(vi.dwSequenceHeader), int(vi.cbSequenceHeader));
  // Both pieces include their two length bytes, and the count byte between them is left out.
  EXPECT_EQ(seq, record.mid(6, spsLen + 2) + record.mid(9 + spsLen, ppsLen + 2));
  EXPECT_EQ(t.mt.cbFormat, vi.cbSequenceHeader + 136);
}
