/*
 * Plays short files written by ffmpeg through the BASS source filter and compares the PCM that
 * arrives at a recording sink with ffmpeg's own decoding. The tone is written to a temporary
 * folder, a run object loads it and builds the graph, and the recorded samples are joined once the
 * graph has run to its end. Open has to succeed before the pin or the sink of a run is used. The
 * checks of pin types and title parsing need no graph. The ffmpeg program must be reachable by its
 * bare name.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "sources/bass/MP3Filter.h"
#include "sources/bass/tests/BassTestFolder.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/integration/RecordingRenderer.h"

namespace {

// The count passed to -ac is the one the file was made with, so ffmpeg mixes nothing down and the
// samples can be compared one by one. Its exit code is not looked at: a run without output gives
// an empty array, which the length checks of the callers catch.
QByteArray ffmpegPcm(const QString& file, int channels) {
  QProcess p;
  p.start("ffmpeg", {"-loglevel", "error", "-i", file, "-map", "0:a", "-ac", QString::number(channels), "-f", "s16le", "-"});
  p.waitForFinished(120000);
  return p.readAllStandardOutput();
}

// Sums two sines of 0.4 and 0.2, so the peak stays at or below 0.6 and no sample clips. Counts
// other than 1 and 6 give stereo. The encoder arguments stand after the input and before the file
// name, where ffmpeg takes them as output options.
bool make(const QString& file, const QStringList& args, int channels = 2, double seconds = 3) {
  QProcess p;
  const QString source = QStringLiteral("aevalsrc=0.4*sin(2*PI*440*t)+0.2*sin(2*PI*1234*t):s=44100:d=%1:c=%2")
                             .arg(seconds)
                             .arg(channels == 1 ? "mono" : channels == 6 ? "5.1" : "stereo");
  p.start("ffmpeg", QStringList{"-loglevel", "error", "-y", "-f", "lavfi", "-i", source} + args + QStringList{file});
  p.waitForFinished(120000);
  return p.exitCode() == 0;
}

// Members are destroyed from last to first, so the folder stays set until the kept reference and
// the graph are gone.
struct TSourceRun {
  TBassFolder folder;
  TMP3Source* source = nullptr;
  TPlaybackGraph graph;
  HRESULT Open(const QString& file, REFCLSID clsid) {
    HRESULT hr = S_OK;
    source = new TMP3Source(QStringLiteral(" FLAC Source(BASS)"), clsid, &hr);
    // The reference is taken before hr is tested, so an early return still leaves the filter to be
    // released with the run.
    keep = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(source));
    if (FAILED(hr)) return hr;
    hr = source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr);
    if (FAILED(hr)) return hr;
    QString error;
    return graph.OpenSource(static_cast<IBaseFilter*>(source), &error) ? S_OK : E_FAIL;
  }
  QByteArray Pcm() { return JoinedBytes(graph.AudioSink()->Samples()); }
  ComPtr<IBaseFilter> keep;
};

// Largest gap between two 16-bit streams, over their common length only. A missing tail goes
// unnoticed here, which is why callers compare the sizes as well.
int maxDifference(const QByteArray& a, const QByteArray& b) {
  const auto* x = reinterpret_cast<const std::int16_t*>(a.constData());
  const auto* y = reinterpret_cast<const std::int16_t*>(b.constData());
  int worst = 0;
  for (qsizetype i = 0; i < std::min(a.size(), b.size()) / 2; ++i) worst = std::max(worst, std::abs(int(x[i]) - int(y[i])));
  return worst;
}
}  // namespace

TEST(BassSource, PlaysLosslessAndOtherFilesAsFfmpegDecodesThem) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QStringList args;
    int channels;
    GUID clsid;
  } cases[] = {{"s16.flac", {"-c:a", "flac"}, 2, CLSID_MP3SourceFLAC},
               {"s24.flac", {"-c:a", "flac", "-sample_fmt", "s32"}, 2, CLSID_MP3SourceFLAC},
               {"mono.flac", {"-c:a", "flac"}, 1, CLSID_MP3SourceFLAC},
               {"six.flac", {"-c:a", "flac"}, 6, CLSID_MP3SourceFLAC},
               {"a.tta", {"-c:a", "tta"}, 2, CLSID_MP3SourceTTA},
               {"a.wv", {"-c:a", "wavpack"}, 2, CLSID_MP3SourceWV},
               {"alac.m4a", {"-c:a", "alac"}, 2, CLSID_MP3SourceALAC},
               {"aac.m4a", {"-c:a", "aac"}, 2, CLSID_MP3SourceALAC},
               {"a.ogg", {"-c:a", "libvorbis"}, 2, CLSID_MP3SourceOGG}};
  for (const auto& c : cases) {
    const QString file = dir.filePath(c.name);
    ASSERT_TRUE(make(file, c.args, c.channels)) << c.name;
    TSourceRun run;
    ASSERT_EQ(run.Open(file, c.clsid), S_OK) << c.name;
    ASSERT_EQ(run.graph.RunToEnd(), S_OK) << c.name;
    const QByteArray got = run.Pcm(), want = ffmpegPcm(file, c.channels);
    // Bytes to seconds: 3 s of stereo are 3 * 176,400 = 529,200 bytes, and six channels need three
    // times as many.
    const double seconds = double(got.size()) / (2 * c.channels * 44100);
    EXPECT_NEAR(seconds, double(want.size()) / (2 * c.channels * 44100), 0.1) << c.name;
    // One step of 16-bit level is allowed for rounding, which matters for sources that are not
    // 16-bit themselves, such as s24.flac.
    EXPECT_LE(maxDifference(got, want), 1) << c.name;
    LONGLONG duration = 0;
    ComPtr<IMediaSeeking> seeking;
    static_cast<IPin*>(run.source->GetPin(0))->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(seeking.ReleaseAndGetAddressOf()));
    ASSERT_TRUE(seeking);
    seeking->GetDuration(&duration);
    // Durations count units of 100 ns, so 3 s are 30,000,000.
    EXPECT_NEAR(duration / 1e7, 3.0, 0.1) << c.name;
    if (c.channels == 6) {
      TBCMediaType mt;
      ASSERT_EQ(run.source->GetPin(0)->ConnectionMediaType(&mt), S_OK);
      // The size is asserted before the cast, because a plain WAVEFORMATEX block would be too
      // short for the channel mask read below.
      ASSERT_GE(mt.cbFormat, sizeof(WAVEFORMATEXTENSIBLE));
      const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mt.pbFormat);
      EXPECT_EQ(x->Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
      // The six lowest speaker bits: front left and right, centre, low frequency, back left and
      // right.
      EXPECT_EQ(x->dwChannelMask, 0x3Fu);
    }
  }
}

TEST(BassSource, TimesSeeksAndRates) {
  QTemporaryDir dir;
  const QString file = dir.filePath("long.flac");
  ASSERT_TRUE(make(file, {"-c:a", "flac"}, 2, 12));
  TSourceRun run;
  ASSERT_EQ(run.Open(file, CLSID_MP3SourceFLAC), S_OK);
  // The cast is unchecked and holds only after a successful Load; before one, pin 0 can be the
  // input pin.
  auto* pin = static_cast<TMP3SourceStream*>(run.source->GetPin(0));
  // 2048 / 176,400 s is 116,099.77 units of 100 ns, and the fraction is cut off, not rounded.
  EXPECT_EQ(pin->BytesToTime(2048), 116099);
  ComPtr<IMediaSeeking> seeking;
  static_cast<IPin*>(pin)->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(seeking.ReleaseAndGetAddressOf()));
  EXPECT_EQ(seeking->SetRate(0), E_FAIL);
  double rate = 0;
  seeking->GetRate(&rate);
  EXPECT_EQ(rate, 1.0);
  // Ten seconds in: the decoder goes to byte 1,764,000 and plays on from there.
  LONGLONG at = 100000000;
  ASSERT_EQ(seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_EQ(run.graph.RunToEnd(), S_OK);
  // 10 s * 176,400 bytes is a multiple of the 4-byte frame, so left and right stay in place. About
  // 2 s remain, and the equal size below asks for a seek exact to the byte.
  const QByteArray got = run.Pcm(), want = ffmpegPcm(file, 2).mid(1764000);
  EXPECT_EQ(got.size(), want.size());
  EXPECT_LE(maxDifference(got, want), 1);
  const std::vector<TRecordedSample> samples = run.graph.AudioSink()->Samples();
  ASSERT_FALSE(samples.empty());
  EXPECT_TRUE(samples.front().discontinuity);
  // Sample times count from the seek position, so the first one is 0 and not 10 s.
  EXPECT_EQ(samples.front().start, 0);
}

TEST(BassSource, PinsTypesAndTheFilterFace) {
  TBassFolder folder;
  HRESULT hr = S_OK;
  auto* mp3 = new TMP3Source(QStringLiteral("MP3"), CLSID_MP3SourceMP3, &hr);
  ComPtr<IBaseFilter> keep(static_cast<IBaseFilter*>(mp3));
  EXPECT_EQ(mp3->GetPinCount(), 1);  // the input pin alone until a name is loaded
  TBCBasePin* input = mp3->GetPin(0);
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Stream;
  mt.subtype = MEDIASUBTYPE_MPEG1Audio;
  EXPECT_EQ(input->CheckMediaType(&mt), S_OK);
  mt.subtype = MEDIASUBTYPE_PCM;
  EXPECT_EQ(input->CheckMediaType(&mt), E_FAIL);
  auto* aac = new TMP3Source(QStringLiteral("AAC"), CLSID_MP3SourceAAC, &hr);
  ComPtr<IBaseFilter> keepAac(static_cast<IBaseFilter*>(aac));
  // The type still carries the PCM subtype that the MP3 class id has just refused: what the input
  // accepts depends on the class id.
  EXPECT_EQ(aac->GetPin(0)->CheckMediaType(&mt), S_OK);
  EXPECT_EQ(mp3->Load(u"/no/such/file.mp3", nullptr), E_FAIL);
  ComPtr<IAMNetworkStatus> net;
  ASSERT_EQ(static_cast<IBaseFilter*>(mp3)->QueryInterface(IAMNetworkStatus::iid, reinterpret_cast<void**>(net.ReleaseAndGetAddressOf())), S_OK);
  VARIANT_BOOL broadcast = VARIANT_FALSE;
  LONG progress = 0;
  EXPECT_EQ(net->get_IsBroadcast(&broadcast), S_OK);
  EXPECT_EQ(broadcast, VARIANT_TRUE);
  EXPECT_EQ(net->get_BufferingProgress(&progress), S_OK);
  EXPECT_EQ(progress, 100);
  LPOLESTR name = nullptr;
  EXPECT_EQ(mp3->GetCurFile(&name, nullptr), E_FAIL);
  // Both start at 1 so that the zeros below prove that GetInfo wrote them without a loaded file.
  std::int32_t bitrate = 1, channels = 1;
  mp3->GetInfo(bitrate, channels);
  EXPECT_EQ(bitrate, 0);
  EXPECT_EQ(channels, 0);

  // With the StreamTitle key the title runs to the closing quote, or to the end of the text when
  // that quote is missing. Text without the key is taken whole.
  const struct {
    const char* meta;
    const char* title;
  } titles[] = {{"StreamTitle='Artist - Song';StreamUrl='';", "Artist - Song"},
                {"no title here", "no title here"},
                {"StreamTitle='open", "open"},
                {"", ""}};
  for (const auto& t : titles) EXPECT_EQ(BassTitleFromMetaText(t.meta), QString::fromLatin1(t.title)) << t.meta;
}

TEST(BassSource, DamagedFilesEndCleanly) {
  QTemporaryDir dir;
  const QString good = dir.filePath("good.flac");
  ASSERT_TRUE(make(good, {"-c:a", "flac"}, 2, 2));
  QFile in(good);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  QByteArray noise(40000, '\0');
  // The formula gives the same noise in each run, so a failure can be repeated. For i = 1 it is
  // 7919, of which the low byte 239 is kept.
  for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) ^ (i >> 3));
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"noise.flac", noise}, {"cut.flac", bytes.left(bytes.size() / 2)}, {"head.flac", bytes.left(60)}, {"empty.flac", {}}};
  for (const auto& c : cases) {
    const QString file = dir.filePath(c.name);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes);
    // Closing writes out what QFile still buffers, so the filter opens the complete file.
    out.close();
    TSourceRun run;
    if (run.Open(file, CLSID_MP3SourceFLAC) != S_OK) continue;  // refused: fine
    EXPECT_EQ(run.graph.RunToEnd(), S_OK) << c.name;
  }
}
