/*
 * Builds small tracker modules whose notes reveal the playing position, then runs them through the
 * module source filter or straight through its decoder. Since ffmpeg decodes with libopenmpt, a
 * different mixer, results are compared by length, pitch and loudness and not sample by sample. A
 * run object loads a file and connects the graph; seeks are set on its pin before the graph runs
 * to the end. Further tests cover members of zip and rar archives, module packages with their
 * scanned order table, and damaged input.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/com/Bstr.h"
#include "foundation/zip/UnrarApi.h"
#include "sources/bass/MODFilter.h"
#include "sources/bass/tests/BassTestFolder.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/integration/RecordingRenderer.h"
#include "tests/support/ModuleBuilder.h"
#include "tests/support/RarBuilder.h"
#include "tests/support/SignalCompare.h"

namespace {
// A double, so that dividing a byte count by it keeps the fraction of a second.
constexpr double kBytesPerSecond = 44100.0 * 4;

// Needs an ffmpeg built with libopenmpt. The format and sample rate stand before -i because they
// configure the module reader, not the PCM output.
QByteArray ffmpegModule(const QString& file) {
  QProcess p;
  p.start("ffmpeg", {"-loglevel", "error", "-f", "libopenmpt", "-sample_rate", "44100", "-i", file, "-ac", "2", "-f", "s16le", "-"});
  p.waitForFinished(120000);
  return p.readAllStandardOutput();
}

// Returns void because ASSERT_TRUE requires it. A failed open ends only this function; the calling
// test goes on with the failure recorded. The file is flushed and closed when out goes out of
// scope, before the caller uses it.
void write(const QString& file, const QByteArray& bytes) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
}

// Left-channel rises through zero a second, over the first `seconds` of 16-bit stereo.
double tone(const QByteArray& pcm, double seconds) {
  const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
  const qsizetype frames = std::min<qsizetype>(pcm.size() / 4, qsizetype(seconds * 44100));
  int rises = 0;
  // Counts a step from below zero to zero or above, once per cycle. With 259 such steps in 44,100
  // frames the result is 259 Hz, and one step more or less shifts a one-second measurement by 1
  // Hz.
  for (qsizetype i = 1; i < frames; ++i) rises += s[2 * (i - 1)] < 0 && s[2 * i] >= 0;
  return frames > 0 ? rises * 44100.0 / double(frames) : 0;
}

// Four patterns of 4 s, each one note: periods 428, 388, 348, 308.
QByteArray fourNoteMod() {
  std::vector<TModulePattern> patterns;
  // At 3 ticks a row and tempo 120 a tick lasts 2.5 / 120 s = 20.83 ms, a row 62.5 ms and 64 rows
  // 4 s. The four orders make 16 s, the length the seek tests count on.
  for (int k = 0; k < 4; ++k) patterns.push_back({{0, 428 - 40 * k}});
  return ModModule(3, 120, patterns, {0, 1, 2, 3});
}
// Period 428 gives 7093789.2 / 856 = 8287 samples a second, or 259 Hz. Period 388 gives 286 Hz, so
// a tolerance of 2 percent keeps neighbouring notes apart.
double modTone(int period) { return 7093789.2 / (2.0 * period) / 32; }  // 32 samples a cycle

// 30 orders of 64 rows at 16 rows a second (5 ticks of 12.5 ms, whole samples at the scan's
// 8 kHz): 120 s. Order k plays note 37 + 2k at row 0 and the next note up at row 16.
QByteArray packagedXm() {
  std::vector<TModulePattern> patterns;
  std::vector<int> orders;
  for (int k = 0; k < 30; ++k) {
    // The 60 notes from 37 to 96 each occur once, so a measured pitch names both the order and the
    // half of its first two seconds or later rows.
    patterns.push_back({{0, 37 + 2 * k}, {16, 38 + 2 * k}});
    orders.push_back(k);
  }
  return XmModule(5, 200, patterns, orders);
}
// Twelve notes double the pitch: note 49 gives 261 Hz and note 37 gives 131 Hz. One note is a step
// of about 6 percent, well above the 2 percent the tests allow.
double xmTone(int note) { return 8363.0 * std::pow(2.0, (note - 49) / 12.0) / 32; }

// Reads from the decoder's present position until it returns zero or less. Only the n bytes
// delivered are appended, since the last block may be short. 5000 bytes are 1250 whole stereo
// frames.
QByteArray decodeAll(TMODDecoder& d) {
  QByteArray all, block(5000, '\0');
  for (int n; (n = d.GetBuffer(block.data(), block.size())) > 0;) all += block.left(n);
  return all;
}

// The graph is destroyed first, then the kept reference, and the folder setting last, so the
// library folder holds for the life of the filter.
struct TModRun {
  TBassFolder folder;
  TMODSource* source = nullptr;
  ComPtr<IBaseFilter> keep;
  TPlaybackGraph graph;
  HRESULT Open(const QString& file) {
    HRESULT hr = S_OK;
    source = new TMODSource(QStringLiteral(" Module Audio Source Filter"), &hr);
    keep = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(source));
    if (FAILED(hr)) return hr;
    hr = source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr);
    if (FAILED(hr)) return hr;
    QString error;
    return graph.OpenSource(static_cast<IBaseFilter*>(source), &error) ? S_OK : E_FAIL;
  }
  // Works only after a successful Load, as it asks pin 0 for the interface. The caller gets its
  // own reference.
  ComPtr<IMediaSeeking> Seeking() {
    ComPtr<IMediaSeeking> seeking;
    static_cast<IPin*>(source->GetPin(0))->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(seeking.ReleaseAndGetAddressOf()));
    return seeking;
  }
  QByteArray Pcm() { return JoinedBytes(graph.AudioSink()->Samples()); }
};
}  // namespace

TEST(ModSource, PlaysModulesAndArchivedModulesAsTheLibraryDecodesThem) {
  RegisterUnrarModule();
  QTemporaryDir dir;
  const QByteArray mod = fourNoteMod(), xm = packagedXm();
  write(dir.filePath("plain.mod"), mod);
  write(dir.filePath("plain.xm"), xm);
  // The first member plays; the second (another module) is ignored.
  write(dir.filePath("first.mod"), mod);
  write(dir.filePath("second.xm"), xm);
  QProcess zip;
  zip.setWorkingDirectory(dir.path());
  zip.start("zip", {"-q", "both.zip", "first.mod", "second.xm"});
  ASSERT_TRUE(zip.waitForFinished(30000));
  ASSERT_EQ(zip.exitCode(), 0);
  write(dir.filePath("both.rar"), RarStored({{"first.mod", mod}, {"second.xm", xm}}));
  // The oracle is the plain file that ffmpeg decodes for comparison. Archive cases name the
  // unpacked file with the same bytes, so the extraction is tested along with the playback.
  const struct {
    const char* file;
    const char* oracle;
    double tone;
  } cases[] = {{"plain.mod", "plain.mod", modTone(428)},
               {"plain.xm", "plain.xm", xmTone(37)},
               {"both.zip", "plain.mod", modTone(428)},
               {"both.rar", "plain.mod", modTone(428)},
               // Members as a playlist of the archive names them.
               {"zip://DIR/both.zip,1", "plain.xm", xmTone(37)},
               {"rar://DIR/both.rar,1", "plain.xm", xmTone(37)}};
  for (const auto& c : cases) {
    TModRun run;
    // Only names with a member number contain a comma. They hold a full address in which DIR is
    // replaced; the others are joined to the temporary folder.
    const QString name = QString::fromLatin1(c.file).contains(u',') ? QString::fromLatin1(c.file).replace("DIR", dir.path())
                                                                     : dir.filePath(c.file);
    ASSERT_EQ(run.Open(name), S_OK) << c.file;
    ASSERT_EQ(run.graph.RunToEnd(), S_OK) << c.file;
    const QByteArray got = run.Pcm(), want = ffmpegModule(dir.filePath(c.oracle));
    EXPECT_NEAR(got.size() / kBytesPerSecond, want.size() / kBytesPerSecond, 0.1) << c.file;
    EXPECT_NEAR(tone(got, 1), tone(want, 1), tone(want, 1) * 0.01) << c.file;
    // The computed pitch is a check independent of ffmpeg. It also tells the members apart: about
    // 259 Hz for the mod and 131 Hz for the xm.
    EXPECT_NEAR(tone(got, 1), c.tone, c.tone * 0.02) << c.file;
    EXPECT_NEAR(S16Rms(got), S16Rms(want), S16Rms(want) * 0.01) << c.file;
  }
}

TEST(ModSource, TimesSeeksStopsAndRates) {
  QTemporaryDir dir;
  const QString file = dir.filePath("four.mod");
  write(file, fourNoteMod());
  TModRun run;
  ASSERT_EQ(run.Open(file), S_OK);
  auto* pin = static_cast<TMODSourceStream*>(run.source->GetPin(0));
  // 5000 / 176,400 s is 283,446.7 units of 100 ns, cut to a whole number.
  EXPECT_EQ(pin->BytesToTime(5000), 283446);
  LONGLONG duration = 0;
  const ComPtr<IMediaSeeking> seeking = run.Seeking();
  seeking->GetDuration(&duration);
  EXPECT_EQ(duration, 160000000);  // 2,822,400 bytes of 44.1 kHz stereo
  EXPECT_EQ(seeking->SetRate(0), E_FAIL);
  double rate = 0;
  seeking->GetRate(&rate);
  EXPECT_EQ(rate, 1.0);
  // 12.7 s: the library goes to 12 s (order 3, row 0) while media times go on from 12.7 s.
  LONGLONG at = 127000000;
  // The null stop goes with NoPositioning, which leaves the stop where it was, at the end of the
  // module.
  ASSERT_EQ(seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_EQ(run.graph.RunToEnd(), S_OK);
  const QByteArray got = run.Pcm();
  const std::vector<TRecordedSample> samples = run.graph.AudioSink()->Samples();
  ASSERT_FALSE(samples.empty());
  EXPECT_TRUE(samples.front().discontinuity);
  EXPECT_EQ(samples.front().start, 0);
  EXPECT_EQ(samples.front().segmentStart, 127000000);
  // From media time 12.7 s to the 16-s stop: 3.3 s of the library's last 4 s.
  EXPECT_NEAR(got.size() / kBytesPerSecond, 3.3, 0.03);
  // The pitch of the fourth note, 360 Hz, shows that the library really moved to order 3 and did
  // not merely shift the times.
  EXPECT_NEAR(tone(got, 0.5), modTone(308), modTone(308) * 0.02);

  // Only the stop changes: delivery starts again from the start.
  TModRun stopped;
  ASSERT_EQ(stopped.Open(file), S_OK);
  LONGLONG stop = 50000000;
  ASSERT_EQ(stopped.Seeking()->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning), S_OK);
  ASSERT_EQ(stopped.graph.RunToEnd(), S_OK);
  const QByteArray first = stopped.Pcm();
  EXPECT_NEAR(first.size() / kBytesPerSecond, 5.0, 0.03);
  // Only the first second is measured, because the next note begins at 4 s, inside the 5 s
  // delivered.
  EXPECT_NEAR(tone(first, 1), modTone(428), modTone(428) * 0.02);

  // A seek past the whole seconds of the module goes to its start.
  TBassFolder folder;
  HRESULT hr = E_FAIL;
  TMODDecoder decoder(file, hr);
  ASSERT_EQ(hr, S_OK);
  // 20 s lies beyond the 16 s of the module, so the whole of it is decoded again.
  decoder.SetPosition(200000000);
  EXPECT_NEAR(decodeAll(decoder).size() / kBytesPerSecond, 16.0, 0.1);
  // The decoder has just been read to its end, so this also shows that a seek brings it back to
  // life: 16 - 12 leaves 4 s.
  decoder.SetPosition(120000000);
  EXPECT_NEAR(decodeAll(decoder).size() / kBytesPerSecond, 4.0, 0.05);
}

TEST(ModSource, PackagesAreScannedAndSeekByTheirVisitTable) {
  QTemporaryDir dir;
  const QString file = dir.filePath("song.umx");
  write(file, UmxPackage(packagedXm()));
  TBassFolder folder;
  HRESULT hr = E_FAIL;
  TMODDecoder decoder(file, hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(decoder.IsPackage());
  EXPECT_EQ(decoder.PackageOrders(), 30);
  EXPECT_EQ(decoder.PackageRows(), 64);
  EXPECT_EQ(decoder.PackageSeconds(), 120);
  EXPECT_NEAR(decoder.Duration() / 1e7, 120.0, 0.1);
  // The module plays its orders straight through, so the visit table must be 0 to 29 without gaps
  // or repeats.
  std::vector<int> inOrder(30);
  for (int k = 0; k < 30; ++k) inOrder[std::size_t(k)] = k;
  EXPECT_EQ(decoder.VisitOrder(), inOrder);
  EXPECT_EQ(decoder.Frequency(), 44100);

  QByteArray block(44100 * 4 / 2, '\0');  // half a second
  // An order lasts 4 s and a row 1/16 s. 60 s is therefore order 15, row 0, with note 37 + 30; 61
  // s is row 16 of the same order, where the next note starts. The final case goes back to the
  // start.
  const struct {
    std::int64_t at;
    int note;
  } seeks[] = {{600000000, 37 + 30}, {610000000, 38 + 30}, {0, 37}};
  for (const auto& s : seeks) {
    decoder.SetPosition(s.at);
    const int n = decoder.GetBuffer(block.data(), block.size());
    // A full block is required: the half second must lie inside one note for the pitch to be
    // valid, and the first note of an order lasts 1 s.
    ASSERT_EQ(n, block.size());
    EXPECT_NEAR(tone(block, 0.5), xmTone(s.note), xmTone(s.note) * 0.02) << s.at;
  }
}

TEST(ModSource, TheFilterFace) {
  QTemporaryDir dir;
  const QString file = dir.filePath("four.mod");
  write(file, fourNoteMod());
  TBassFolder folder;
  HRESULT hr = S_OK;
  auto* source = new TMODSource(QStringLiteral("mod"), &hr);
  ComPtr<IBaseFilter> keep(static_cast<IBaseFilter*>(source));
  CLSID id{};
  source->GetClassID(&id);
  EXPECT_EQ(id, CLSID_MODSource);
  LPOLESTR name = nullptr;
  EXPECT_EQ(source->GetCurFile(&name, nullptr), E_FAIL);
  EXPECT_EQ(source->Load(u"/no/such/file.mod", nullptr), E_FAIL);
  // The failed Load before has left its pin in place, so this filter refuses even a good file.
  // That is why a new filter is created below.
  EXPECT_EQ(source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr), VFW_E_ALREADY_CONNECTED);

  auto* good = new TMODSource(QStringLiteral("mod"), &hr);
  ComPtr<IBaseFilter> keepGood(static_cast<IBaseFilter*>(good));
  ASSERT_EQ(good->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr), S_OK);
  ASSERT_EQ(good->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(name)), file);
  // The string returned by GetCurFile belongs to the caller and comes from the COM task allocator.
  CoTaskMemFree(name);
  BSTR title = nullptr;
  EXPECT_EQ(good->get_Title(&title), VFW_E_NOT_FOUND);
  EXPECT_EQ(good->get_AuthorName(&title), E_NOTIMPL);
  ComPtr<IAMMediaContent> content;
  EXPECT_EQ(static_cast<IBaseFilter*>(good)->QueryInterface(IAMMediaContent::iid, reinterpret_cast<void**>(content.ReleaseAndGetAddressOf())), S_OK);
  TBCMediaType mt;
  // The type can be asked for as soon as Load has succeeded; no connection is needed.
  ASSERT_EQ(good->GetPin(0)->GetMediaType(0, &mt), S_OK);
  const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
  // 18 bytes are a bare WAVEFORMATEX with no extra data after it.
  EXPECT_EQ(mt.cbFormat, 18u);
  EXPECT_EQ(wf->wFormatTag, 1);
  EXPECT_EQ(wf->nChannels, 2);
  EXPECT_EQ(wf->nSamplesPerSec, 44100u);
  EXPECT_EQ(wf->nAvgBytesPerSec, 176400u);
}

TEST(ModSource, DamagedModulesEndCleanly) {
  QTemporaryDir dir;
  const QByteArray xm = packagedXm(), umx = UmxPackage(xm);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"noise.it", RandomBytes(50000, 1)},  {"noise.umx", RandomBytes(50000, 2)}, {"cut.xm", xm.left(xm.size() / 2)},
               {"cut.umx", umx.left(umx.size() * 2 / 3)}, {"head.umx", umx.left(40)}, {"empty.mod", {}},
               {"noise.zip", RandomBytes(3000, 3)},  {"noise.rar", RandomBytes(3000, 4)}};
  for (const auto& c : cases) {
    const QString file = dir.filePath(c.name);
    write(file, c.bytes);
    TModRun run;
    // Either outcome passes: a refusal on opening, or a graph that reaches its end with S_OK. The
    // run is local to the loop, so no state carries over to the next case.
    if (run.Open(file) != S_OK) continue;  // refused: fine
    EXPECT_EQ(run.graph.RunToEnd(), S_OK) << c.name;
  }
}

// Other members stay the archive reader's: the source declines them without extracting.
TEST(ModSource, ArchiveMembersThatAreNoModulesAreDeclined) {
  QTemporaryDir dir;
  // Because the bytes are those of a playable module, only the member's name can lead to the
  // refusal.
  write(dir.filePath("song.wav"), fourNoteMod());  // module bytes, but named as something else
  write(dir.filePath("first.mod"), fourNoteMod());
  QProcess zip;
  zip.setWorkingDirectory(dir.path());
  zip.start("zip", {"-q", "mixed.zip", "song.wav", "first.mod"});
  ASSERT_TRUE(zip.waitForFinished(30000));
  const QString archive = dir.filePath("mixed.zip");
  // Members count from 0: 0 is the wav name, 7 lies past the two members and -1 before them.
  for (const char* member : {",0", ",7", ",-1"}) {
    TModRun run;
    EXPECT_NE(run.Open(QStringLiteral("zip://") + archive + QLatin1String(member)), S_OK) << member;
  }
  TModRun run;
  // The same archive opens with member 1, which shows that the refusals above were due to the
  // member and not to the archive.
  EXPECT_EQ(run.Open(QStringLiteral("zip://") + archive + QStringLiteral(",1")), S_OK);
}
