// The AVI source filter on files written here: which streams get pins and their names, the
// media types, the time stamps of the pins (dropped frames, VBR MP3, extensible audio), the seek
// that starts far before its target, a seamless list, growing-file detection, and damaged files
// that must end cleanly.
#include <gtest/gtest.h>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <thread>
#include "foundation/strings/MyWideStrings.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "sources/avi/AviMediaPin.h"
#include "sources/avi/AviMediaSource.h"
#include "sources/avi/AviMediaType.h"
#include "sources/avi/AviThread.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/AviBuilder.h"

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  return f.fileName();
}

// The source over the files, in a graph with a recorder on each pin.
struct TRun {
  TPlaybackGraph graph;
  TAVIMediaSource* source = nullptr;
  ComPtr<IBaseFilter> ref;

  HRESULT Open(const QStringList& paths, bool multi = true) {
    source = new TAVIMediaSource(QStringLiteral("Zuv AVI Source Filter"));
    ref = static_cast<IBaseFilter*>(source);
    source->SetUseMultiThread(multi);
    TMyWideStrings files;
    for (const QString& p : paths) files.Add(p);
    return source->OpenAVIMedia(files, false);
  }
  bool Connect() {
    QString error;
    const bool ok = graph.OpenSource(ref.Get(), &error);
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
  }
  void WaitForIndex() {
    for (int i = 0; i < 500 && source->FIndexThread && !source->FIndexThread->FIsDone; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<TRecordedSample> Samples(int pin) { return graph.Sinks()[std::size_t(pin)]->Samples(); }
  ~TRun() { graph.Stop(); }
};

QByteArray waveFormat(int tag, int channels, int rate, int align, int bits) {
  QByteArray f(18, '\0');
  qToLittleEndian<quint16>(quint16(tag), f.data());
  qToLittleEndian<quint16>(quint16(channels), f.data() + 2);
  qToLittleEndian<quint32>(quint32(rate), f.data() + 4);
  qToLittleEndian<quint32>(quint32(rate * std::max(align, 1)), f.data() + 8);
  qToLittleEndian<quint16>(quint16(align), f.data() + 12);
  qToLittleEndian<quint16>(quint16(bits), f.data() + 14);
  return f;
}

TAviTestStream videoStream(const char* fourcc = "XVID", QByteArray name = {}) {
  return {true, 25, 1, AviVideoFormat(fourcc, 64, 48), name};
}

}  // namespace

TEST(AviMediaType, FromTheStreamHeaderAndFormat) {
  struct TCase {
    const char* fcc;
    int bits;
    std::uint32_t compression;
    GUID subtype;
  } cases[] = {{"vids", 16, 0, MEDIASUBTYPE_RGB565}, {"vids", 32, 0, MEDIASUBTYPE_ARGB32}, {"vids", 24, 3, MEDIASUBTYPE_RGB24},
               {"vids", 24, AviFourCC("XVID"), FourCCGuid("XVID")}};
  for (const TCase& c : cases) {
    TStreamHeader h;
    h.SHeader.fccType = AviFourCC("vids");
    h.SHeader.dwRate = 0;
    h.SHeader.dwSuggestedBufferSize = 1234;
    h.Format.assign(40, 0);
    h.Format[14] = std::uint8_t(c.bits);
    qToLittleEndian<quint32>(c.compression, h.Format.data() + 16);
    TMainAVIHeader main{};
    main.dwMicroSecPerFrame = 40000;
    TBCMediaType mt;
    BuildAviMediaType(h, main, {{0, 1008, true}, {0, 108, false}}, mt);
    EXPECT_EQ(mt.majortype, MEDIATYPE_Video);
    EXPECT_EQ(mt.subtype, c.subtype) << c.bits;
    ASSERT_EQ(mt.formattype, FORMAT_VideoInfo);
    const auto* vi = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
    // Without a rate the main header's frame time; the bit rate of the entries less their headers.
    EXPECT_EQ(vi->AvgTimePerFrame, 400000);
    EXPECT_EQ(vi->dwBitRate, 8u * 1100 / 2 * 25);
    EXPECT_EQ(mt.lSampleSize, 1234u);
  }
  // A VBR MP3 stream is timed a frame a chunk; PCM gets its true block alignment.
  TStreamHeader mp3;
  mp3.SHeader.fccType = AviFourCC("auds");
  mp3.SHeader.dwScale = 1;
  mp3.SHeader.dwRate = 16000;
  const QByteArray mp3Format = waveFormat(0x55, 2, 44100, 1152, 0);
  mp3.Format.assign(mp3Format.begin(), mp3Format.end());
  TBCMediaType mt;
  BuildAviMediaType(mp3, {}, {}, mt);
  EXPECT_EQ(mt.subtype, FourCCGuid(DWORD(0x55)));
  EXPECT_EQ(mp3.SHeader.dwScale, 1152u);
  EXPECT_EQ(mp3.SHeader.dwRate, 44100u);
  TStreamHeader pcm = mp3;
  const QByteArray pcmFormat = waveFormat(1, 2, 48000, 0, 16).left(16);
  pcm.Format.assign(pcmFormat.begin(), pcmFormat.end());
  BuildAviMediaType(pcm, {}, {}, mt);
  EXPECT_EQ(pcm.BlockAlign(), 4);
  EXPECT_EQ(mt.cbFormat, 18u);  // at least a whole WAVEFORMATEX
}

// Subtitles carried as video get no pin; the other pins keep their stream numbers and names.
TEST(AviMediaSource, PinsAndNames) {
  QTemporaryDir dir;
  TAviTestFile f;
  f.streams = {videoStream("XVID", "Picture"), videoStream("DXSB"), {false, 44100, 4, AviPcmFormat(2, 44100, 16), {}}};
  for (int i = 0; i < 10; ++i) {
    f.chunks.push_back({0, QByteArray(50, 'v'), true});
    f.chunks.push_back({1, QByteArray(30, 's'), true});
    f.chunks.push_back({2, QByteArray(400, 'a'), true});
  }
  TRun run;
  ASSERT_EQ(run.Open({writeFile(dir, QStringLiteral("a.avi"), AviTestFile(f))}), S_OK);
  ASSERT_EQ(run.source->FPinList.size(), 2u);
  EXPECT_EQ(run.source->FPinList[0]->Name(), QStringLiteral("Picture"));
  EXPECT_EQ(run.source->FPinList[1]->Name(), QStringLiteral("Stream 2"));
  EXPECT_EQ(run.source->FPinList[1]->FStreamIndex, 2);
  ASSERT_TRUE(run.Connect());
  ASSERT_EQ(run.graph.RunToEnd(), S_OK);
  EXPECT_EQ(run.Samples(0).size(), 10u);
  ASSERT_EQ(run.Samples(1).size(), 10u);
  EXPECT_EQ(run.Samples(1)[0].size, 400);
  EXPECT_EQ(run.source->FTotalDuration, 10 * 400000);
}

// An empty video chunk (a dropped frame) gives no sample, and the next one is a frame later;
// VBR MP3 is stamped 1152 samples a chunk; extensible audio goes without times.
TEST(AviMediaSource, TimeStamps) {
  QTemporaryDir dir;
  TAviTestFile f;
  QByteArray extensible = waveFormat(0xFFFE, 2, 48000, 4, 16);
  extensible.append(QByteArray(22, '\0'));
  f.streams = {videoStream(), {false, 16000, 1, waveFormat(0x55, 2, 44100, 1152, 0), {}},
               {false, 48000, 1, extensible, {}}};
  for (int i = 0; i < 6; ++i) {
    f.chunks.push_back({0, i == 2 ? QByteArray() : QByteArray(60, 'v'), true});
    f.chunks.push_back({1, QByteArray(417, 'm'), true});
    f.chunks.push_back({2, QByteArray(3840, 'e'), true});
  }
  TRun run;
  ASSERT_EQ(run.Open({writeFile(dir, QStringLiteral("t.avi"), AviTestFile(f))}), S_OK);
  ASSERT_TRUE(run.Connect());
  ASSERT_EQ(run.graph.RunToEnd(), S_OK);
  const std::vector<TRecordedSample> video = run.Samples(0), mp3 = run.Samples(1), ext = run.Samples(2);
  ASSERT_EQ(video.size(), 5u);
  std::vector<REFERENCE_TIME> starts;
  for (const TRecordedSample& s : video) starts.push_back(s.start);
  EXPECT_EQ(starts, (std::vector<REFERENCE_TIME>{0, 400000, 1200000, 1600000, 2000000}));
  ASSERT_EQ(mp3.size(), 6u);
  for (std::size_t i = 0; i < mp3.size(); ++i)
    EXPECT_EQ(mp3[i].start, (10000000ll * 1152 * std::int64_t(i) + 22050) / 44100) << i;
  ASSERT_EQ(ext.size(), 6u);
  for (const TRecordedSample& s : ext) EXPECT_FALSE(s.timed);
}

// Key frames 600 entries apart: a seek 500 entries past one starts reading 400 entries before
// its target, at a picture that is no key frame, and all between are preroll.
TEST(AviMediaSource, SeekLooksBackAtMost400Entries) {
  QTemporaryDir dir;
  TAviTestFile f;
  f.streams = {videoStream()};
  for (int i = 0; i < 1200; ++i) f.chunks.push_back({0, QByteArray(20 + i % 3, char(i)), i % 600 == 0});
  TRun run;
  ASSERT_EQ(run.Open({writeFile(dir, QStringLiteral("k.avi"), AviTestFile(f))}), S_OK);
  ASSERT_TRUE(run.Connect());
  ASSERT_EQ(run.graph.SeekToKeyFrame(1100 * 400000ll), S_OK);
  ASSERT_EQ(run.graph.RunToEnd(), S_OK);
  const std::vector<TRecordedSample> got = run.Samples(0);
  ASSERT_EQ(got.size(), 500u);
  EXPECT_EQ(got[0].size, 20 + 700 % 3);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].preroll, i < 400) << i;
    EXPECT_FALSE(got[i].sync) << i;
  }
  EXPECT_EQ(got[400].start, 0);
}

// Three files as one title: the first file's pins, as long as the three together; the list of
// start times; every chunk of every file in order.
TEST(AviMediaSource, SeamlessListPlaysBackToBack) {
  QTemporaryDir dir;
  QStringList paths;
  std::vector<int> sizes;
  for (int k = 0; k < 3; ++k) {
    TAviTestFile f;
    f.streams = {videoStream(), {false, 44100, 4, AviPcmFormat(2, 44100, 16), {}}};
    f.idx1 = true;
    f.superIndex = false;
    for (int i = 0; i < 10 + 5 * k; ++i) {
      f.chunks.push_back({0, QByteArray(30 + k, 'v'), true});
      f.chunks.push_back({1, QByteArray(1764, 'a'), true});
      sizes.push_back(30 + k);
    }
    paths << writeFile(dir, QStringLiteral("part%1.avi").arg(k), AviTestFile(f));
  }
  TRun run;
  ASSERT_EQ(run.Open(paths), S_OK);
  ASSERT_EQ(run.source->FPinList.size(), 2u);
  EXPECT_EQ(run.source->DurationList(), (std::vector<LONGLONG>{0, 4000000, 4000000 + 6000000}));
  EXPECT_EQ(run.source->FTotalDuration, 45 * 400000);
  ASSERT_TRUE(run.Connect());
  ASSERT_EQ(run.graph.RunToEnd(), S_OK);
  std::vector<int> got;
  for (const TRecordedSample& s : run.Samples(0)) got.push_back(s.size);
  EXPECT_EQ(got, sizes);
}

// Held open for writing by someone: played as a growing file, unless named as a download part.
TEST(AviMediaSource, GrowingFileModeFromTheWriter) {
  QTemporaryDir dir;
  TAviTestFile f;
  f.streams = {videoStream()};
  for (int i = 0; i < 5; ++i) f.chunks.push_back({0, QByteArray(40, 'v'), true});
  const QByteArray bytes = AviTestFile(f);
  for (const char* name : {"w.avi", "w.avi.PART"}) {
    SCOPED_TRACE(name);
    const QString path = writeFile(dir, QString::fromLatin1(name), bytes);
    EXPECT_FALSE(FileOpenForWriting(path));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(FileOpenForWriting(path));
    {
      TRun run;
      ASSERT_EQ(run.Open({path}), S_OK);
      EXPECT_EQ(bool(run.source->FWaitBreakFrame), QString::fromLatin1(name).endsWith(QLatin1String(".avi")));
    }
    ::close(fd);
  }
}

// Cut short, with flipped bits, or random bytes after a good start: either refused or played to
// an end, never a crash or a hang.
TEST(AviMediaSource, DamagedFilesEndCleanly) {
  TAviTestFile f;
  f.streams = {videoStream(), {false, 44100, 4, AviPcmFormat(2, 44100, 16), {}}};
  f.idx1 = true;
  for (int i = 0; i < 40; ++i) {
    f.chunks.push_back({0, QByteArray(200 + i, char(i)), i % 10 == 0});
    f.chunks.push_back({1, QByteArray(1764, char(i)), true});
  }
  const QByteArray good = AviTestFile(f);
  QRandomGenerator random(7);
  std::vector<QByteArray> damaged;
  for (qsizetype cut : {qsizetype(100), good.size() / 3, good.size() - 5}) damaged.push_back(good.left(cut));
  for (int k = 0; k < 6; ++k) {
    QByteArray b = good;
    for (int n = 0; n < 40; ++n) b[qsizetype(random.bounded(int(b.size())))] ^= char(1 << random.bounded(8));
    damaged.push_back(b);
  }
  QByteArray noise = good.left(good.indexOf("movi") + 4);
  for (int i = 0; i < 60000; ++i) noise.append(char(random.bounded(256)));
  damaged.push_back(noise);
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    QTemporaryDir dir;
    TRun run;
    if (run.Open({writeFile(dir, QStringLiteral("d.avi"), damaged[i])}) != S_OK) continue;
    run.WaitForIndex();
    if (!run.Connect()) continue;
    const HRESULT hr = run.graph.RunToEnd();
    EXPECT_NE(hr, E_ABORT) << "no end";
  }
}
