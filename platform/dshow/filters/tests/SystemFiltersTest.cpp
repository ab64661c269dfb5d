/*
 * Runs the system DirectShow filters in a real filter graph: test files are generated on disk,
 * rendered or connected pin by pin, and judged by return codes, the sample counter's statistics or
 * the bytes written. The fixture registers the filters and a test sink, makes a new graph for each
 * test and stops it afterwards. Expected counts and times follow from makeWav's format, 16-bit
 * stereo, with one second as 10,000,000 units. The last test has no graph: it calls the sample
 * counter directly, to place a sample in the middle of a flush.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/filters/SystemFileSource.h"
#include "platform/dshow/filters/FileWriter.h"
#include "platform/dshow/filters/NullRenderer.h"
#include "platform/dshow/filters/SampleCounter.h"
#include "platform/dshow/filters/SystemFilters.h"
#include "platform/dshow/filters/WaveParser.h"
#include "platform/dshow/graph/PinUtil.h"
#include "tests/support/TestChildProcess.h"

namespace {
// Points ZUV_CONFIG_HOME at a temporary directory for the whole run. The directory is deleted with
// this object, after TearDown has cleared the variable.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1); }
  void TearDown() override { unsetenv("ZUV_CONFIG_HOME"); }
  QTemporaryDir FDir;
};
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new Environment);

constexpr GUID CLSID_TestAudioSink = "{5A0E0004-7E57-4A11-9A0D-000000000001}"_guid;


// 16-bit stereo PCM: a sine on both channels; the data bytes are returned too.
QByteArray makeWav(int rate, double seconds, QByteArray* dataOut = nullptr, const char* extraChunk = nullptr) {
  const int frames = int(rate * seconds);
  QByteArray data;
  for (int i = 0; i < frames; ++i) {
    const qint16 v = qint16(8000 * std::sin(i * 2 * M_PI * 440 / rate));
    for (int c = 0; c < 2; ++c) data.append(reinterpret_cast<const char*>(&v), 2);
  }
  // These copy the value as it lies in memory, so the fields come out little-endian, as RIFF
  // wants, on a little-endian host only.
  auto le32 = [](QByteArray& b, quint32 v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto le16 = [](QByteArray& b, quint16 v) { b.append(reinterpret_cast<const char*>(&v), 2); };
  QByteArray body("WAVE");
  // The size field says 3 while 4 bytes follow: RIFF aligns chunks to even offsets and leaves the
  // pad byte out of the size. A reader that forgets the pad looks for the next chunk one byte
  // early. With this chunk "fmt " starts at offset 24 instead of 12.
  if (extraChunk) {
    body.append("LIST");
    le32(body, 3);
    body.append(extraChunk, 3);
    body.append('\0');  // pad byte of an odd chunk
  }
  // Without an extra chunk the header is 44 bytes long: the format fields start at offset 20, the
  // average byte rate is at 28, the data size at 40 and the samples at 44. The test that damages
  // headers patches these offsets, so a change of the layout here must be carried over to it.
  body.append("fmt ");
  le32(body, 16);
  le16(body, 1);
  le16(body, 2);
  le32(body, quint32(rate));
  le32(body, quint32(rate * 4));
  le16(body, 4);
  le16(body, 16);
  body.append("data");
  le32(body, quint32(data.size()));
  body.append(data);
  QByteArray file("RIFF");
  le32(file, quint32(body.size()));
  file.append(body);
  if (dataOut) *dataOut = data;
  return file;
}

class SystemFiltersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterSystemFilters(), S_OK);
    // SetUp runs for each test in the same process; the flag keeps the factory registration to the
    // first one.
    static bool sink = false;
    if (!sink) {
      sink = true;
      // Stands in for an audio renderer: PCM audio, renderer pin.
      RegisterClassFactory(CLSID_TestAudioSink, &CreateInstanceOf<TSystemNullRenderer>);
    }
    ComPtr<IFilterMapper2> mapper;
    CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                     reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf()));
    // The mapper entry offers one input that takes PCM audio and is marked as a renderer.
    // MERIT_PREFERRED puts it up for automatic rendering, so RenderFile can end the parser's
    // output in it.
    static const REGPINTYPES pcm[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
    REGFILTERPINS2 pin{REG_PINFLAG_B_RENDERER, 1, 1, pcm, 0, nullptr, nullptr};
    REGFILTER2 rf{};
    rf.dwVersion = 2;
    rf.dwMerit = MERIT_PREFERRED;
    rf.cPins2 = 1;
    rf.rgPins2 = &pin;
    // Created under this id, the filter is still a TSystemNullRenderer: the tests look for it in
    // the graph as CLSID_NullRenderer.
    ASSERT_EQ(mapper->RegisterFilter(CLSID_TestAudioSink, u"Test Audio Sink", nullptr, nullptr, nullptr, &rf), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                               reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf())),
              S_OK);
  }
  void TearDown() override {
    if (auto c = QueryAs<IMediaControl>(FGraph.Get())) c->Stop();
    FGraph.Reset();
  }
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  std::vector<ComPtr<IBaseFilter>> filters() {
    std::vector<ComPtr<IBaseFilter>> out;
    ComPtr<IEnumFilters> e;
    FGraph->EnumFilters(e.ReleaseAndGetAddressOf());
    IBaseFilter* f = nullptr;
    while (e->Next(1, &f, nullptr) == S_OK) {
      ComPtr<IBaseFilter> p;
      // Next returned the filter with a reference; Attach takes it over without adding one, so it
      // is released once.
      p.Attach(f);
      out.push_back(p);
    }
    return out;
  }
  ComPtr<IBaseFilter> byClass(const CLSID& id) {
    for (auto& f : filters()) {
      CLSID c;
      f->GetClassID(&c);
      if (c == id) return f;
    }
    return {};
  }
  // Runs without a clock to the end.
  void playToEnd() {
    // With no clock the samples are not held back to their times, so a file plays as fast as it
    // can be read. The assertions here leave only this helper when they fail; the test that called
    // it goes on.
    ASSERT_EQ(QueryAs<IMediaFilter>(FGraph.Get())->SetSyncSource(nullptr), S_OK);
    ASSERT_TRUE(SUCCEEDED(QueryAs<IMediaControl>(FGraph.Get())->Run()));
    LONG code = 0;
    // EC_COMPLETE does not stop the graph: it is still running on return, and a test that needs it
    // stopped calls Stop itself.
    ASSERT_EQ(QueryAs<IMediaEvent>(FGraph.Get())->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
  }

  QTemporaryDir FDir;
  ComPtr<IGraphBuilder> FGraph;
};
}  // namespace

TEST_F(SystemFiltersTest, SourceForAPlainFileIsTheAsyncReaderWithTheTypeFromItsBytes) {
  const QString wav = writeFile(QStringLiteral("a.wav"), makeWav(8000, 0.1));
  const QString other = writeFile(QStringLiteral("b.bin"), QByteArray("hello, world"));
  ComPtr<IBaseFilter> src;
  ASSERT_EQ(FGraph->AddSourceFilter(reinterpret_cast<LPCWSTR>(wav.utf16()), nullptr, src.ReleaseAndGetAddressOf()), S_OK);
  CLSID id;
  src->GetClassID(&id);
  EXPECT_EQ(id, CLSID_AsyncReader);
  auto out = FilterPins(src.Get(), PINDIR_OUTPUT);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(PinTypePairs(out[0].Get()).front(), std::make_pair(MEDIATYPE_Stream, MEDIASUBTYPE_WAVE));
  auto reader = QueryAs<IAsyncReader>(out[0].Get());
  ASSERT_TRUE(reader);
  BYTE four[4];
  EXPECT_EQ(reader->SyncRead(0, 4, four), S_OK);
  EXPECT_EQ(std::memcmp(four, "RIFF", 4), 0);

  ComPtr<IBaseFilter> src2;
  ASSERT_EQ(FGraph->AddSourceFilter(reinterpret_cast<LPCWSTR>(other.utf16()), nullptr, src2.ReleaseAndGetAddressOf()), S_OK);
  auto out2 = FilterPins(src2.Get(), PINDIR_OUTPUT);
  EXPECT_EQ(PinTypePairs(out2[0].Get()).front(), std::make_pair(MEDIATYPE_Stream, GUID_NULL));
  auto reader2 = QueryAs<IAsyncReader>(out2[0].Get());
  BYTE buf[64];
  // Only 6 of the 12 bytes lie after offset 6, so a read of 64 succeeds in part and reports
  // S_FALSE, not an error.
  EXPECT_EQ(reader2->SyncRead(6, 64, buf), S_FALSE);  // short read at the end

  const QString missing = FDir.filePath(QStringLiteral("none.wav"));
  ComPtr<IBaseFilter> none;
  EXPECT_EQ(FGraph->AddSourceFilter(reinterpret_cast<LPCWSTR>(missing.utf16()), nullptr, none.ReleaseAndGetAddressOf()),
            VFW_E_NOT_FOUND);
}

TEST_F(SystemFiltersTest, ReaderWaitWithoutTimeoutAnswersFromTheQueue) {
  const QString path = writeFile(QStringLiteral("c.bin"), QByteArray("0123456789"));
  ComPtr<IBaseFilter> src;
  ASSERT_EQ(FGraph->AddSourceFilter(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, src.ReleaseAndGetAddressOf()), S_OK);
  auto reader = QueryAs<IAsyncReader>(FilterPins(src.Get(), PINDIR_OUTPUT).front().Get());
  ASSERT_TRUE(reader);
  ALLOCATOR_PROPERTIES want{2, 16, 1, 0};
  ComPtr<IMemAllocator> alloc;
  ASSERT_EQ(reader->RequestAllocator(nullptr, &want, alloc.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(alloc->Commit(), S_OK);
  IMediaSample* got = nullptr;
  DWORD_PTR user = 0;
  EXPECT_EQ(reader->WaitForNext(0, &got, &user), VFW_E_TIMEOUT);
  EXPECT_EQ(got, nullptr);

  IMediaSample* sample = nullptr;
  ASSERT_EQ(alloc->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  // IAsyncReader takes the byte range from the sample times, one byte being 10,000,000 units, with
  // the stop excluded: 2 to 6 asks for 4 bytes, the "2345" checked below.
  REFERENCE_TIME start = 2 * 10000000LL, stop = 6 * 10000000LL;  // bytes 2..5
  sample->SetTime(&start, &stop);
  ASSERT_EQ(reader->Request(sample, 7), S_OK);
  // The test gives up its own reference once the request is made. The sample comes back from
  // WaitForNext and is released again after its bytes are read.
  sample->Release();
  ASSERT_EQ(reader->WaitForNext(0, &got, &user), S_OK);
  ASSERT_EQ(got, sample);
  EXPECT_EQ(user, DWORD_PTR(7));
  BYTE* p = nullptr;
  got->GetPointer(&p);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(p), got->GetActualDataLength()), QByteArray("2345"));
  got->Release();
  EXPECT_EQ(reader->WaitForNext(0, &got, &user), VFW_E_TIMEOUT);

  // While flushing, the wait fails at once.
  ASSERT_EQ(reader->BeginFlush(), S_OK);
  EXPECT_EQ(reader->WaitForNext(0, &got, &user), VFW_E_WRONG_STATE);
  ASSERT_EQ(reader->EndFlush(), S_OK);
  EXPECT_EQ(reader->WaitForNext(0, &got, &user), VFW_E_TIMEOUT);
  alloc->Decommit();
}

TEST_F(SystemFiltersTest, WavFilePlaysThroughTheWaveParserToTheEnd) {
  QByteArray data;
  // A chunk before "fmt " (odd size, padded) must be skipped.
  const QString wav = writeFile(QStringLiteral("tone.wav"), makeWav(44100, 1.0, &data, "abc"));
  ASSERT_EQ(FGraph->RenderFile(reinterpret_cast<LPCWSTR>(wav.utf16()), nullptr), S_OK);
  ASSERT_TRUE(byClass(CLSID_AsyncReader));
  auto parser = byClass(CLSID_WAVEParser);
  ASSERT_TRUE(parser);
  auto sink = byClass(CLSID_NullRenderer);
  ASSERT_TRUE(sink);
  auto sinkIn = FilterPins(sink.Get(), PINDIR_INPUT).front();
  TSampleCounterFilter* counter = nullptr;
  // The counter goes in front of the sink after the graph is built, so it sees the samples on
  // their way there. counterRef takes over the returned reference and keeps the statistics
  // readable after playback.
  ASSERT_EQ(InsertSampleCounter(FGraph.Get(), sinkIn.Get(), &counter), S_OK);
  ComPtr<IBaseFilter> counterRef;
  counterRef.Attach(counter);

  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(sinkIn->ConnectionMediaType(&mt), S_OK);
  EXPECT_EQ(mt.majortype, MEDIATYPE_Audio);
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_PCM);
  ASSERT_EQ(mt.formattype, FORMAT_WaveFormatEx);
  ASSERT_GE(mt.cbFormat, sizeof(WAVEFORMATEX));
  const auto* w = reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
  EXPECT_EQ(w->nSamplesPerSec, 44100u);
  EXPECT_EQ(w->nChannels, 2);
  FreeMediaType(mt);

  LONGLONG duration = 0;
  ASSERT_EQ(QueryAs<IMediaSeeking>(FGraph.Get())->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 10000000);

  playToEnd();
  // 50 ms per sample: 8820 bytes of 176400.
  const TSampleStats s = counter->Stats();
  // 176400 data bytes in pieces of 8820 make 20 samples; the last starts after 19 of them, at 19 x
  // 500000 = 9500000.
  EXPECT_EQ(s.samples, 20);
  EXPECT_EQ(s.firstStart, 0);
  EXPECT_EQ(s.lastStart, 9500000);
}

// The file source names the stream types it knows by their bytes: RF64 wave files (whose data
// size stands in their "ds64" chunk) play through the Wave Parser, and MPEG audio (an ID3 tag or
// a frame header) is offered as such whatever its extension.
TEST_F(SystemFiltersTest, Rf64WavesAndMpegAudioAreKnownByTheirBytes) {
  struct TCase {
    const char* name;
    const char* head;
    // The length is given apart because one of the heads holds a zero byte, where a plain C string
    // would end.
    int bytes;
    GUID subtype;
  };
  const TCase cases[] = {{"a.bin", "RF64\xFF\xFF\xFF\xFFWAVE", 12, MEDIASUBTYPE_WAVE},
                         {"b.mp2", "\xFF\xFD\xE4\xC4", 4, MEDIASUBTYPE_MPEG1Audio},
                         {"c.dat", "ID3\x04\x00", 5, MEDIASUBTYPE_MPEG1Audio},
                         {"d.mp2", "\xFF\xF9\xF4\xC4", 4, GUID_NULL}};  // no layer bits: no frame
  for (const TCase& c : cases) {
    const QString path = writeFile(QString::fromLatin1(c.name), QByteArray(c.head, c.bytes) + QByteArray(64, '\0'));
    ComPtr<IBaseFilter> src;
    ASSERT_EQ(FGraph->AddSourceFilter(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, src.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(PinTypePairs(FilterPins(src.Get(), PINDIR_OUTPUT)[0].Get()).front(), std::make_pair(MEDIATYPE_Stream, c.subtype))
        << c.name;
    FGraph->RemoveFilter(src.Get());
  }
  const QString rf64 = FDir.filePath(QStringLiteral("big.wav"));
  QByteArray log;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1.5:sample_rate=22050", "-c:a",
                                                      "pcm_s16le", "-rf64", "always", rf64},
                           &log, 60000, &log),
            0);
  QFile made(rf64);
  // Without this check an ordinary RIFF file would pass the rest of the test and prove nothing
  // about RF64.
  ASSERT_TRUE(made.open(QIODevice::ReadOnly) && made.read(4) == "RF64");
  ASSERT_EQ(FGraph->RenderFile(reinterpret_cast<LPCWSTR>(rf64.utf16()), nullptr), S_OK);
  ASSERT_TRUE(byClass(CLSID_WAVEParser));
  LONGLONG duration = 0;
  ASSERT_EQ(QueryAs<IMediaSeeking>(FGraph.Get())->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 15000000);
}

TEST_F(SystemFiltersTest, BrokenOrForeignFilesAreNotRenderedAndLeaveNoFilter) {
  QByteArray wav = makeWav(8000, 0.1);
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"noise.bin", QByteArray(1000, '\x5A')},
      {"cut.wav", wav.left(30)},
      {"zero-rate.wav", [&] {
         // b shares its bytes with wav until data() detaches it, so the patch leaves wav whole for
         // its next use.
         QByteArray b = wav;
         std::memset(b.data() + 28, 0, 4);  // nAvgBytesPerSec
         return b;
       }()},
  };
  for (const auto& c : cases) {
    const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
    EXPECT_TRUE(FAILED(FGraph->RenderFile(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr))) << c.name;
    // The same graph serves the three cases: RenderFile has to take out the filters it tried, or
    // they would show up here.
    EXPECT_TRUE(filters().empty()) << c.name;
  }
  // A data chunk that claims more than the file holds plays what is there.
  QByteArray longer = wav;
  const quint32 huge = 0x7FFFFFF0;
  // Offset 40 is the size of the data chunk, which now claims about 2 GB against the 3200 bytes
  // present. The parser has to stop at the end of the file for playback to complete.
  std::memcpy(longer.data() + 40, &huge, 4);
  const QString path = writeFile(QStringLiteral("long.wav"), longer);
  ASSERT_EQ(FGraph->RenderFile(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr), S_OK);
  playToEnd();
}

TEST_F(SystemFiltersTest, FiltersThatDoNotExistHereFailCleanly) {
  for (const GUID& id : {CLSID_OverlayMixer, CLSID_Line21Decoder, CLSID_DVDNavigator, CLSID_DMOWrapperFilter,
                         CLSID_FilterMapper}) {
    ComPtr<IBaseFilter> f;
    EXPECT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                               reinterpret_cast<void**>(f.ReleaseAndGetAddressOf())),
              REGDB_E_CLASSNOTREG);
  }
}

TEST_F(SystemFiltersTest, FileWriterWritesTheStreamItReceives) {
  QByteArray data;
  const QString wav = writeFile(QStringLiteral("w.wav"), makeWav(22050, 0.5, &data));
  ComPtr<IBaseFilter> src;
  ASSERT_EQ(FGraph->AddSourceFilter(reinterpret_cast<LPCWSTR>(wav.utf16()), nullptr, src.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IBaseFilter> parser, writer;
  ASSERT_EQ(CoCreateInstance(CLSID_WAVEParser, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                             reinterpret_cast<void**>(parser.ReleaseAndGetAddressOf())),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                             reinterpret_cast<void**>(writer.ReleaseAndGetAddressOf())),
            S_OK);
  const QString outPath = FDir.filePath(QStringLiteral("out.pcm"));
  auto sink = QueryAs<IFileSinkFilter2>(writer.Get());
  ASSERT_TRUE(sink);
  ASSERT_EQ(sink->SetMode(AM_FILE_OVERWRITE), S_OK);
  ASSERT_EQ(sink->SetFileName(reinterpret_cast<LPCOLESTR>(outPath.utf16()), nullptr), S_OK);
  FGraph->AddFilter(parser.Get(), u"Parser");
  FGraph->AddFilter(writer.Get(), u"Writer");
  // The parser learns the format from its input, so the source is connected first; before that its
  // output has no format to offer the writer. ConnectDirect puts no other filter in between, so
  // the bytes arrive as the parser sends them.
  ASSERT_EQ(FGraph->ConnectDirect(FilterPins(src.Get(), PINDIR_OUTPUT)[0].Get(),
                                  FilterPins(parser.Get(), PINDIR_INPUT)[0].Get(), nullptr),
            S_OK);
  ASSERT_EQ(FGraph->ConnectDirect(FilterPins(parser.Get(), PINDIR_OUTPUT)[0].Get(),
                                  FilterPins(writer.Get(), PINDIR_INPUT)[0].Get(), nullptr),
            S_OK);
  playToEnd();
  QueryAs<IMediaControl>(FGraph.Get())->Stop();
  QFile f(outPath);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file must hold the 44100 sample bytes alone (11025 frames of 4), without the WAVE header.
  // EXPECT_TRUE keeps a mismatch from printing both arrays.
  EXPECT_TRUE(f.readAll() == data);
}

TEST_F(SystemFiltersTest, WaveParserSeeksWhileStoppedAndWhilePaused) {
  const QString wav = writeFile(QStringLiteral("seek.wav"), makeWav(44100, 1.0));
  ASSERT_EQ(FGraph->RenderFile(reinterpret_cast<LPCWSTR>(wav.utf16()), nullptr), S_OK);
  auto sinkIn = FilterPins(byClass(CLSID_NullRenderer).Get(), PINDIR_INPUT).front();
  TSampleCounterFilter* counter = nullptr;
  ASSERT_EQ(InsertSampleCounter(FGraph.Get(), sinkIn.Get(), &counter), S_OK);
  ComPtr<IBaseFilter> counterRef;
  counterRef.Attach(counter);
  auto seeking = QueryAs<IMediaSeeking>(FGraph.Get());

  // Stopped: the second half only, its times from the new start.
  LONGLONG half = 5000000;
  // Half a second skips 88200 of the 176400 bytes. The other 88200 make 10 samples, and since
  // stream time starts at 0 again, the last begins at 9 x 500000 = 4500000.
  ASSERT_EQ(seeking->SetPositions(&half, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  playToEnd();
  TSampleStats s = counter->Stats();
  EXPECT_EQ(s.samples, 10);
  EXPECT_EQ(s.lastStart, 4500000);

  // Paused at the start, then a seek to 0.75 s: the stream ends 250 ms after the new start.
  QueryAs<IMediaControl>(FGraph.Get())->Stop();
  LONGLONG zero = 0, late = 7500000;
  seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  ASSERT_TRUE(SUCCEEDED(QueryAs<IMediaControl>(FGraph.Get())->Pause()));
  OAFilterState fs;
  // Pause may return before the change is complete; GetState waits up to 5 s for it, so that the
  // seek meets a stream already under way.
  EXPECT_EQ(QueryAs<IMediaControl>(FGraph.Get())->GetState(5000, &fs), S_OK);
  ASSERT_EQ(seeking->SetPositions(&late, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  LONGLONG pos = 0;
  EXPECT_EQ(seeking->GetCurrentPosition(&pos), S_OK);
  EXPECT_EQ(pos, late);
  ASSERT_TRUE(SUCCEEDED(QueryAs<IMediaControl>(FGraph.Get())->Run()));
  LONG code = 0;
  ASSERT_EQ(QueryAs<IMediaEvent>(FGraph.Get())->WaitForCompletion(10000, &code), S_OK);
  // From 0.75 s there are 5 samples left, starting at 0 to 4 x 500000 = 2000000. If the stream
  // begun at 0 had gone on, the last start would be 9500000.
  EXPECT_EQ(counter->Stats().lastStart, 2000000);
}

// A sample that passed the counter's input check just before a flush began reaches the counter
// while the flush runs: it is one from before the flush, and neither the seek's start nor what
// the hooks keep may take it for the first after it.
TEST(SampleCounter, ASampleRacingTheFlushIsNotTheFirstAfterIt) {
  ComPtr<IMemAllocator> alloc;
  alloc.Attach(TBCMemAllocator::CreateInstance());
  // Two buffers serve the five samples below, since pass releases its sample each time; GetBuffer
  // would block if both were kept.
  ALLOCATOR_PROPERTIES want{2, 16, 1, 0}, got{};
  ASSERT_EQ(alloc->SetProperties(&want, &got), S_OK);
  ASSERT_EQ(alloc->Commit(), S_OK);
  auto* counter = new TSampleCounterFilter();
  ComPtr<IBaseFilter> ref;
  counter->NonDelegatingQueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(ref.ReleaseAndGetAddressOf()));
  std::vector<REFERENCE_TIME> hooked;
  counter->SetSampleHook([&](IMediaSample* s, const AM_MEDIA_TYPE&) {
    REFERENCE_TIME start = 0, stop = 0;
    s->GetTime(&start, &stop);
    hooked.push_back(start);
  });
  bool endsWhatCame = true;
  // The hook's result says whether the flush ends what came before, as in a seek, or merely
  // passes. In the first case the test drops what it has recorded.
  counter->SetFlushHook([&] {
    if (endsWhatCame) hooked.clear();
    return endsWhatCame;
  });
  // Calls Transform directly, past the check on the input pin. That is how a sample can arrive
  // between BeginFlush and EndFlush here without a second thread.
  auto pass = [&](REFERENCE_TIME start) {
    IMediaSample* s = nullptr;
    ASSERT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    REFERENCE_TIME stop = start + 400000;
    s->SetTime(&start, &stop);
    counter->Transform(s);
    s->Release();
  };
  pass(0);
  ASSERT_EQ(counter->BeginFlush(), S_OK);
  pass(400000);  // from before the flush
  ASSERT_EQ(counter->EndFlush(), S_OK);
  ASSERT_EQ(counter->NewSegment(30000000, 40000000, 1.0), S_OK);
  pass(0);
  pass(400000);
  EXPECT_EQ(counter->Stats().seekStart, 30000000);
  // Just the two samples passed after the flush remain. Had the one sent during it been kept as
  // well, the list would read 400000, 0, 400000.
  EXPECT_EQ(hooked, (std::vector<REFERENCE_TIME>{0, 400000}));
  // A flush that only passes (a filter's own, for a new format) starts nothing.
  endsWhatCame = false;
  ASSERT_EQ(counter->BeginFlush(), S_OK);
  ASSERT_EQ(counter->EndFlush(), S_OK);
  pass(800000);
  EXPECT_EQ(counter->Stats().seekStart, 30000000);
  alloc->Decommit();
}
