// The plain audio files' demuxers (ADTS AAC; MPEG audio, WAV and FLAC) against ffprobe's view of
// files the ffmpeg tool made: one packet per frame with its size and start time.
#include <QFile>
#include <memory>
#include "IntegrationSupport.h"
#include "demux/aac/AacDemuxer.h"
#include "demux/common/AudioFrameHeaders.h"
#include "demux/mpegaudio/MpegAudioDemuxer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "platform/vcl/HandleStream.h"
#include "demux/splitter/MultiSplitter.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/RangeHttpServer.h"

namespace {


struct TPacket {
  int size;
  std::int64_t time;  // 100 ns
  QByteArray bytes;
};

std::vector<TPacket> drain(Tdemux_stream* ds) {
  std::vector<TPacket> out;
  while (FillStreamBuffer(ds)) {
    const Tdemux_packet* p = ds->current;
    out.push_back({p->len, std::llround((p->pts != 0 ? p->pts : ds->pts) * 1e7),
                   QByteArray(reinterpret_cast<const char*>(p->buffer), p->len)});
  }
  return out;
}

// Packets against ffprobe's: sizes less `headerBytes`, times within `slack` 100 ns units.
void expectFfprobePackets(const std::vector<TPacket>& got, const TProbeResult& probe, int headerBytes, std::int64_t slack) {
  const TProbeStream* s = probe.FirstOfType(QStringLiteral("audio"));
  ASSERT_NE(s, nullptr);
  const std::vector<TProbePacket> want = probe.PacketsOf(s->index);
  ASSERT_EQ(got.size(), want.size());
  const std::int64_t base = ProbeTicksToHns(want.front().pts.value_or(0), *s);
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].size, want[i].size - headerBytes);
    EXPECT_NEAR(double(got[i].time), double(ProbeTicksToHns(want[i].pts.value_or(0), *s) - base), double(slack));
  }
}

}  // namespace

TEST(AudioFileDemux, AdtsFramesAreCutAsFfprobeReadsThem) {
  INTEGRATION_FIXTURE("adts.aac", path, probe);
  TDemuxerPtr d = OpenDemuxer(path, OpenAacDemuxer);
  ASSERT_TRUE(d);
  const Tdemux_audio_header* sh = d->a_streams[0];
  ASSERT_TRUE(sh && sh->wf);
  EXPECT_EQ(sh->wf->nSamplesPerSec, 44100u);
  EXPECT_EQ(sh->wf->nChannels, 2);
  // Low complexity, 44.1 kHz, stereo.
  ASSERT_EQ(sh->wf->cbSize, 2);
  const auto* config = reinterpret_cast<const std::uint8_t*>(sh->wf) + sizeof(WAVEFORMATEX);
  EXPECT_EQ(config[0], 0x12);
  EXPECT_EQ(config[1], 0x10);
  // Each frame less its 7-byte header, stamped with its start.
  expectFfprobePackets(drain(d->audio), *probe, 7, 1);
  // A seek answers the time reached: the start of the frame it stands at.
  const double reached = SeekDemuxer(d.get(), SeekAbsolute, 0, 1.0);
  EXPECT_NEAR(reached, 1.0, 1024.0 / 44100);
  const auto after = drain(d->audio);
  ASSERT_FALSE(after.empty());
  EXPECT_NEAR(double(after.front().time), reached * 1e7, 1.0);
}

TEST(AudioFileDemux, MpegAudioFramesAreCutAsFfprobeReadsThem) {
  struct TCase {
    const char* file;
    int rate, layer;
  } cases[] = {{"cbr.mp3", 44100, 3}, {"vbr.mp3", 44100, 3}, {"tagged.mp3", 44100, 3},
               {"layer2.mp2", 48000, 2}, {"mpeg2.mp3", 22050, 3}, {"mpeg25.mp3", 11025, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    INTEGRATION_FIXTURE(c.file, path, probe);
    TDemuxerPtr d = OpenDemuxer(path, OpenMpegAudioDemuxer);
    ASSERT_TRUE(d);
    EXPECT_EQ(MpegAudioDemuxerKind(d.get()), MpegAudioKindMpeg);
    const Tdemux_audio_header* sh = d->a_streams[0];
    ASSERT_TRUE(sh && sh->wf);
    EXPECT_EQ(sh->samplerate, c.rate);
    EXPECT_EQ(sh->format, c.layer == 3 ? 0x55u : 0x50u);
    std::vector<TPacket> got = drain(d->audio);
    ASSERT_FALSE(got.empty());
    // The Info frame of a variable-rate file is not sound; its LAME tag puts the first frame
    // before 0 by the encoder's delay (576) and the decoder's (529), and ends the sound before
    // the encoder's padding.
    if (QLatin1String(c.file) == QLatin1String("vbr.mp3")) {
      EXPECT_FALSE(got.front().bytes.contains("Info") || got.front().bytes.contains("Xing"));
      EXPECT_NEAR(double(got.front().time), -(576.0 + 529) / 44100 * 1e7, 1.0);
      const double frames = double(probe->packets.size());
      EXPECT_GT(sh->sound_end, (frames * 1152 - 576 - 1152) / 44100);
      EXPECT_LT(sh->sound_end, (frames * 1152 - 576) / 44100);
      const std::int64_t first = got.front().time;
      for (TPacket& p : got) p.time -= first;
    }
    // Whole frames, headers included, at times one frame apart (ffprobe's are rounded to its time base).
    expectFfprobePackets(got, *probe, 0, 2);
  }
}

// An address served without a size, loaded by one splitter that finds no format of its own
// and then by the one that reads it: the second reads the stream from its first byte, and the
// server was asked once.
TEST(AudioFileDemux, SplittersTriedInTurnShareOneTransfer) {
  INTEGRATION_FIXTURE("cbr.mp3", path, probe);
  RegisterIntegrationClasses();
  TRangeHttpServer http{FileBytes(path)};
  http.noLength = true;
  TLoopbackTcpServer server([&](int c) { http(c); });
  const std::u16string url = QStringLiteral("http://127.0.0.1:%1/cbr.mp3").arg(server.Port()).toStdU16String();
  const auto splitter = [](REFCLSID clsid) { return ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(new TMultiSplitter(clsid, HWND(0)))); };
  const auto load = [&](IBaseFilter* f) {
    return static_cast<TMultiSplitter*>(f)->Load(reinterpret_cast<LPCOLESTR>(url.c_str()), nullptr);
  };
  EXPECT_EQ(load(splitter(CLSID_SplitterMPEGTS).Get()), E_FAIL);
  const ComPtr<IBaseFilter> ref = splitter(CLSID_SplitterMPEGAudio);
  auto* mp3 = static_cast<TMultiSplitter*>(ref.Get());
  ASSERT_EQ(load(ref.Get()), S_OK);
  ASSERT_FALSE(mp3->FpOutputs.empty());
  Tdemux_stream* ds = mp3->FDemuxer->audio;
  ASSERT_TRUE(FillStreamBuffer(ds));
  EXPECT_EQ(ds->current->len, probe->packets.front().size);
  EXPECT_EQ(http.Requests().size(), 1u);
}

TEST(AudioFileDemux, WaveDataAndFlacBlocksAreTheFilesBytes) {
  {
    INTEGRATION_FIXTURE("tone.wav", path, probe);
    TDemuxerPtr d = OpenDemuxer(path, OpenMpegAudioDemuxer);
    ASSERT_TRUE(d);
    EXPECT_EQ(MpegAudioDemuxerKind(d.get()), MpegAudioKindWav);
    QByteArray joined;
    for (const TPacket& p : drain(d->audio)) joined += p.bytes;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    const qsizetype data = file.indexOf("data");
    ASSERT_GT(data, 0);
    EXPECT_EQ(joined, file.mid(data + 8));
  }
  {
    INTEGRATION_FIXTURE("tone.flac", path, probe);
    TDemuxerPtr d = OpenDemuxer(path, OpenMpegAudioDemuxer);
    ASSERT_TRUE(d);
    EXPECT_EQ(MpegAudioDemuxerKind(d.get()), MpegAudioKindFlac);
    QByteArray joined;
    for (const TPacket& p : drain(d->audio)) joined += p.bytes;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    EXPECT_EQ(joined, file.mid(file.indexOf("fLaC")));
  }
}

TEST(AudioFrameHeaders, AacConfigurationsAndAdtsHeaders) {
  std::uint8_t b[5] = {};
  EXPECT_EQ(MakeAACConfig(b, 1, 44100, 2), 2);
  EXPECT_EQ(b[0], 0x12);
  EXPECT_EQ(b[1], 0x10);
  EXPECT_EQ(MakeAACConfig(b, -1, 22050, 2), 5);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b), 5), QByteArray("\x13\x90\x56\xE5\xA0", 5));
  // Rates between table values take the lower index's threshold.
  MakeAACConfig(b, 1, 44099, 2);
  EXPECT_EQ(((b[0] & 7) << 1) | (b[1] >> 7), 4);
  MakeAACConfig(b, 1, 37565, 2);
  EXPECT_EQ(((b[0] & 7) << 1) | (b[1] >> 7), 5);
  std::uint8_t h[7] = {0xFF, 0xF1, 0x50, 0x80, 0x2E, 0x7F, 0xFC};  // LC, 44.1 kHz, stereo, 371 bytes
  std::int32_t rate = 0, blocks = 0;
  EXPECT_EQ(ParseADTSHeader(h, &rate, &blocks), 371);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(blocks, 1);
  h[6] |= 3;
  ParseADTSHeader(h, &rate, &blocks);
  EXPECT_EQ(blocks, 4);
  h[2] = 0x50 | (12 << 2);
  EXPECT_EQ(ParseADTSHeader(h, nullptr, nullptr), 0);
}

TEST(AudioFrameHeaders, MpegAudioHeaders) {
  struct TCase {
    std::uint8_t b[4];
    std::int32_t length, rate, samples, layer;
  } cases[] = {
      {{0xFF, 0xFB, 0x90, 0x64}, 417, 44100, 1152, 3},   // MPEG-1 layer 3, 128 kbit/s
      {{0xFF, 0xFB, 0x92, 0x64}, 418, 44100, 1152, 3},   // padded
      {{0xFF, 0xFB, 0x94, 0x64}, 384, 48000, 1152, 3},   // 48 kHz
      {{0xFF, 0xFD, 0xA4, 0x00}, 576, 48000, 1152, 2},   // layer 2, 192 kbit/s
      {{0xFF, 0xF3, 0x80, 0xC4}, 208, 22050, 576, 3},    // MPEG-2, 64 kbit/s
      {{0xFF, 0xE3, 0x40, 0xC4}, 208, 11025, 576, 3},    // MPEG-2.5, 32 kbit/s
      {{0xFF, 0xFF, 0x40, 0x44}, 136, 44100, 384, 1},    // layer 1, 128 kbit/s: (12000 × 128 / 44100) × 4
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.length);
    TMpaFrameHeader h;
    EXPECT_EQ(ParseMpegAudioHeader(c.b, 4, &h), c.length);
    EXPECT_EQ(h.samplerate, c.rate);
    EXPECT_EQ(h.samples_per_frame, c.samples);
    EXPECT_EQ(h.layer, c.layer);
  }
  const std::uint8_t freeFormat[4] = {0xFF, 0xFB, 0x00, 0x64};
  EXPECT_EQ(ParseMpegAudioHeader(freeFormat, 4, nullptr), -1);
  const std::uint8_t badRate[4] = {0xFF, 0xFB, 0x9C, 0x64};
  EXPECT_EQ(ParseMpegAudioHeader(badRate, 4, nullptr), -1);
}
