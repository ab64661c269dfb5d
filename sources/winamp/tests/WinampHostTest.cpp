/*
 * Runs the plug-in host against folders of test plug-ins and compares the results with known
 * values: the plug-in chosen for a name, the exact sound in playback and after a seek, file
 * information, service messages, and the video pin's types and pictures. THost loads a folder for
 * the length of a scope, and TSource opens a name through the plug-ins loaded, so a THost has to
 * be declared before the TSource that needs it. The plug-in list, the host window and the active
 * source are globals shared by the tests, so what a test sets up has to be undone before the next
 * one.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/messages/WindowMessages.h"
#include "sources/winamp/WinampInSource.h"
#include "sources/winamp/WinampPlugins.h"
#include "sources/winamp/WinampServices.h"
#include "sources/winamp/WinampVideoSource.h"
#include "sources/winamp/tests/plugin/SineSignal.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/integration/RecordingRenderer.h"
#include "tests/support/TestChildProcess.h"

namespace {
const QString kTones = QStringLiteral(ZUV_WINAMP_TEST_PLUGINS "/tones");
const QString kRules = QStringLiteral(ZUV_WINAMP_TEST_PLUGINS "/rules");

// A host window and a folder of plug-ins for the test's length.
struct THost {
  // The window must exist before the plug-ins are loaded: without WinampHostWindow the list stays
  // empty, as the first test shows.
  explicit THost(const QString& folder) {
    WinampHostWindow = CreateMessageWindow(&DefWindowProc);
    LoadWinampInPlugins(folder);
  }
  ~THost() {
    // The plug-ins go first, since their modules hold the window in hMainWindow; the global is
    // reset last so that a later load without a host finds no window.
    FreeWinampInPlugins();
    DestroyWindow(WinampHostWindow);
    WinampHostWindow = nullptr;
  }
};

// The text sets up the test plug-in's tone, for example "ms=2000" for two seconds. f closes when
// it goes out of scope, so the content is written by the time the path is used.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
  const QString path = dir.filePath(QLatin1String(name));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  return path;
}

// A source that closes its plug-in when the test is done with it.
struct TSource {
  // source is null when no plug-in opens the name; tests check it before use. keep holds the
  // filter for as long as this object lives.
  explicit TSource(const QString& name) : source(CreateWinampInSource(name)) {
    if (source) keep = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(source));
  }
  ~TSource() {
    // The destructor's body runs before keep is released, so the filter still exists while its
    // medium is closed.
    if (source) source->CloseMedia();
  }
  TWinampInSource* source;
  ComPtr<IBaseFilter> keep;
};

}  // namespace

TEST(WinampHost, PlugInsAndTheirFileTypes) {
  {
    // No host window, nothing loads.
    LoadWinampInPlugins(kTones);
    EXPECT_TRUE(WinampInPlugIns.empty());
  }
  // The folder is given with and without a closing slash; a doubled slash in DLLName would fail
  // the endsWith check below.
  for (const QString& folder : {kTones, kTones + u'/'}) {
    THost host(folder);
    ASSERT_EQ(WinampInPlugIns.size(), 2u) << folder.toStdString();
    const TWinampPlugInBuf& sine = WinampInPlugIns[0];
    EXPECT_TRUE(sine.DLLName.endsWith(QLatin1String("/tones/in_sine.so")));
    // The file is in_sine.so, but plug-ins are known by the upper-case name with .DLL, the form
    // plugInFor compares with.
    EXPECT_EQ(sine.DecodeName(), QStringLiteral("IN_SINE.DLL"));
    EXPECT_EQ(sine.FIn_Module->hMainWindow, WinampHostWindow);
    EXPECT_EQ(sine.FIn_Module->hDllInstance, sine.DLLHandle);
    EXPECT_EQ(sine.FIn_Module->outMod, &HostOutModule);
    // The host's sound-effect callback hands back the number of samples it was given, 576.
    EXPECT_EQ(sine.FIn_Module->dsp_dosamples(nullptr, 576, 16, 2, 44100), 576);
    EXPECT_EQ(sine.FIn_Module->SAGetMode(), 1);
    // in_sine has the 8-bit function and no wide one, the second plug-in is wide; the service
    // tests below rely on having one of each.
    EXPECT_TRUE(sine.GetExInfoA && sine.WriteExInfo && !sine.GetExInfoW);
    EXPECT_FALSE(sine.Wide());
    EXPECT_TRUE(WinampInPlugIns[1].Wide());
    EXPECT_EQ(sine.FileExt, QStringLiteral("*.BTS;*.SIN"));
    // The list joins the patterns of both plug-ins in load order, and the filter below pairs each
    // description with its patterns.
    EXPECT_EQ(WinampExtensionList, QStringLiteral("*.BTS;*.SIN;*.BTW"));
    EXPECT_EQ(WinampOpenDialogFilter, QStringLiteral("Sine Tone|*.BTS;*.SIN|Wide Sine|*.BTW"));
  }
  THost rules(kRules);
  ASSERT_EQ(WinampInPlugIns.size(), 4u);
  EXPECT_EQ(WinampInPlugIns[1].FileExt, QStringLiteral("*.MP3;*.MP2"));
  EXPECT_TRUE(WinampOpenDialogFilter.contains(QLatin1String("MPEG Audio|*.MP3;*.MP2")));
  EXPECT_TRUE(WinampOpenDialogFilter.contains(QLatin1String(" |*.BTS")));  // no description
  EXPECT_EQ(HostOutModule.version, 0x10);
  EXPECT_STREQ(HostOutModule.description, "ZUV Out Module for Winamp");
  EXPECT_EQ(HostOutModule.id, 0x0C285150);
}

TEST(WinampHost, WhichPlugInOpensAName) {
  QTemporaryDir dir;
  // This file has to exist, because the missing.bts case below shows that the type alone does not
  // open a source.
  const QString tone = writeFile(dir, "a.bts", "ms=300");
  THost host(kRules);
  const struct {
    QString name;
    const char* plugIn;  // nullptr: none opens it
  } cases[] = {
      {QStringLiteral("http://radio.example/stream.ogg"), "IN_VORBIS.DLL"},  // though IN_MP3 comes first
      {QStringLiteral("http://radio.example/tone"), "IN_SINE.DLL"},          // IN_MP3 could not connect: the next one
      {QStringLiteral("http://radio.example/live"), nullptr},
      {tone, "IN_SINE.DLL"},
      {dir.filePath(QStringLiteral("missing.bts")), nullptr},
      {dir.filePath(QStringLiteral("film.dsh")), nullptr},  // that plug-in never plays
  };
  // Created so that this case fails through the plug-in's refusal and not because the file is
  // missing.
  writeFile(dir, "film.dsh", "");
  for (const auto& c : cases) {
    // Made anew in each pass, so one source is closed before the next name is opened.
    TSource s(c.name);
    if (!c.plugIn) {
      EXPECT_EQ(s.source, nullptr) << c.name.toStdString();
      continue;
    }
    ASSERT_NE(s.source, nullptr) << c.name.toStdString();
    EXPECT_EQ(s.source->FDecodeName, QLatin1String(c.plugIn)) << c.name.toStdString();
    // Opening a source also makes it the active one, which the output module writes to.
    EXPECT_EQ(ActiveWinampInSource, s.source);
  }
}

TEST(WinampHost, ThePinCarriesExactlyThePlugInsSound) {
  QTemporaryDir dir;
  THost host(kTones);
  // One file type for each of the two plug-ins, so the 8-bit and the wide one must both deliver
  // the same sound.
  for (const char* name : {"tone.bts", "tone.btw"}) {
    const QString file = writeFile(dir, name, "ms=2000 block=4096");
    TSource s(file);
    ASSERT_NE(s.source, nullptr) << name;
    s.source->FStarted = true;
    TPlaybackGraph graph;
    QString error;
    ASSERT_TRUE(graph.OpenSource(static_cast<IBaseFilter*>(s.source), &error)) << error.toStdString();
    LONGLONG duration = 0;
    s.source->FSeekStream->GetDuration(&duration);
    // 2000 ms in units of 100 ns.
    EXPECT_EQ(duration, 20000000);
    ASSERT_EQ(graph.RunToEnd(), S_OK) << name;
    const QByteArray got = JoinedBytes(graph.AudioSink()->Samples());
    // Two seconds at 44100 Hz are 88200 frames of 4 bytes, 352800 bytes in all; a single lost,
    // repeated or padded block would break the comparison.
    const std::string want = SinePcm(0, 88200, 44100, 2, 16);
    EXPECT_EQ(got.size(), qsizetype(want.size())) << name;
    EXPECT_TRUE(got.toStdString() == want) << name;
    const std::vector<TRecordedSample> samples = graph.AudioSink()->Samples();
    ASSERT_GE(samples.size(), 2u);
    // A 4096-byte block at 176,400 bytes a second.
    EXPECT_EQ(samples[0].stop - samples[0].start, 232199);
    // Times follow on without a gap: 4096 / 176400 s is about 232199.5 units of 100 ns, cut to
    // 232199, and the second sample starts there.
    EXPECT_EQ(samples[1].start, samples[0].stop);
  }
}

TEST(WinampHost, ASeekRestartsThePlugInAtItsTime) {
  QTemporaryDir dir;
  THost host(kTones);
  TSource s(writeFile(dir, "seek.bts", "ms=2000"));
  ASSERT_NE(s.source, nullptr);
  TPlaybackGraph graph;
  QString error;
  ASSERT_TRUE(graph.OpenSource(static_cast<IBaseFilter*>(s.source), &error)) << error.toStdString();
  // Paused first, so the seek meets a graph that has already been set streaming and has to flush
  // it.
  ASSERT_TRUE(SUCCEEDED(graph.Pause()));
  // One second, in units of 100 ns.
  LONGLONG at = 10000000;
  ASSERT_EQ(s.source->FSeekStream->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_EQ(graph.RunToEnd(), S_OK);
  std::vector<TRecordedSample> samples = graph.AudioSink()->Samples();
  // The stream after the seek starts with a discontinuity at time 0 (what the renderer held
  // from before it was flushed).
  while (!samples.empty() && !(samples.front().flushes > 0 && samples.front().discontinuity)) samples.erase(samples.begin());
  // The loop above would empty the list if no sample after a flush carried the discontinuity flag.
  ASSERT_FALSE(samples.empty());
  // Sample times count from the seek, not from the start of the file: the sound of second one has
  // time 0.
  EXPECT_EQ(samples.front().start, 0);
  const QByteArray after = JoinedBytes(samples);
  // Frame 44100 lies at one second, so the remaining 44100 frames, 176400 bytes, must match
  // exactly.
  const std::string want = SinePcm(44100, 88200, 44100, 2, 16);
  EXPECT_EQ(after.size(), qsizetype(want.size()));
  EXPECT_TRUE(after.toStdString() == want);
}

// graphplay plays a file through the folder's plug-ins into a WAVE file: the plug-in's sound, and
// after a seek its sound from that time on.
TEST(WinampHost, GraphplayPlaysThroughAPlugInFolder) {
  QTemporaryDir dir;
  const QString tone = writeFile(dir, "tone.bts", "ms=2000");
  // Each pair holds the --seek value and the first frame expected: none starts at frame 0, "1" at
  // frame 44100.
  for (const auto& [seek, from] : {std::pair{QString(), 0}, std::pair{QStringLiteral("1"), 44100}}) {
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    QStringList args{tone, QStringLiteral("--winamp-in"), kTones, QStringLiteral("--fast"), QStringLiteral("--wav"), wav};
    if (!seek.isEmpty()) args << QStringLiteral("--seek") << seek;
    TestChildProcess p;
    ASSERT_TRUE(p.Start(QStringLiteral(GRAPHPLAY), args, {"QT_QPA_PLATFORM=offscreen"}, true, true));
    QByteArray out, errors;
    // The child gets 60 seconds; its error output is shown if it fails.
    ASSERT_EQ(p.Wait(60000, &out, &errors), 0) << seek.toStdString() << errors.constData();
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Skips the 44 bytes of a plain PCM WAVE header, so that just the sound is compared.
    const QByteArray data = f.readAll().mid(44);
    const std::string want = SinePcm(from, 88200, 44100, 2, 16);
    EXPECT_EQ(data.size(), qsizetype(want.size())) << seek.toStdString();
    EXPECT_TRUE(data.toStdString() == want) << seek.toStdString();
  }
}

TEST(WinampHost, OutputFormatsQueueLimitsAndBlocks) {
  QTemporaryDir dir;
  THost host(kTones);
  TSource s(writeFile(dir, "six.bts", "ms=200 rate=48000 ch=6 bits=24"));
  ASSERT_NE(s.source, nullptr);
  TBCMediaType mt;
  ASSERT_EQ(s.source->FSeekStream->GetMediaType(0, &mt), S_OK);
  // 40 bytes are a WAVEFORMATEX of 18 plus the 22 that WAVEFORMATEXTENSIBLE adds.
  ASSERT_EQ(mt.cbFormat, 40u);
  const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mt.pbFormat);
  EXPECT_EQ(x->Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
  // The six lowest speaker bits, one for each channel. Below, a frame is 6 * 3 = 18 bytes, and
  // 48000 * 18 gives 864000 bytes a second.
  EXPECT_EQ(x->dwChannelMask, 0x3Fu);
  EXPECT_EQ(x->Format.nBlockAlign, 18);
  EXPECT_EQ(x->Format.nAvgBytesPerSec, 864000u);
  // The destructor of s calls CloseMedia again at the end of the test, so a second call has to be
  // harmless.
  s.source->CloseMedia();

  TWinampInSource queue(QStringLiteral("queue"));
  // HostOutModule's functions take no source and work on the active one, so this source is put
  // there by hand.
  ActiveWinampInSource = &queue;
  const std::vector<char> block(1000, 1);
  for (int i = 0; i < 10; ++i) HostOutModule.Write(const_cast<char*>(block.data()), int(block.size()));
  EXPECT_EQ(HostOutModule.CanWrite(), 399360);
  // Goes on from the ten blocks above until WinampQueueLimit are queued, when CanWrite must report
  // no room.
  for (int i = 10; i < WinampQueueLimit; ++i) HostOutModule.Write(const_cast<char*>(block.data()), int(block.size()));
  EXPECT_EQ(HostOutModule.CanWrite(), 0);
  EXPECT_EQ(HostOutModule.IsPlaying(), 1);
  // Empties the queue, so the counts below come from the large block alone.
  queue.ClearData();
  // A block beyond a sample buffer travels in parts.
  const std::vector<char> big(200000, 2);
  HostOutModule.Write(const_cast<char*>(big.data()), int(big.size()));
  EXPECT_EQ(queue.DataCount(), 2);
  EXPECT_EQ(queue.QueuedBytes(), 200000);
  queue.CloseMedia();
  HostOutModule.Write(const_cast<char*>(block.data()), int(block.size()));
  EXPECT_EQ(queue.DataCount(), 2);  // dropped once closed
  EXPECT_EQ(HostOutModule.CanWrite(), 0);
  // queue lives on the stack, so the global must let go of it before the test returns. The calls
  // below show that the module still answers without a source.
  ActiveWinampInSource = nullptr;
  // Pause returns the state before the call: 0 when pausing, then 1 when resuming.
  EXPECT_EQ(HostOutModule.Pause(1), 0);
  EXPECT_EQ(HostOutModule.Pause(0), 1);
  EXPECT_EQ(HostOutModule.Open(44100, 2, 16, -1, -1), 2000);
}

TEST(WinampServices, FileInformationExtendedFieldsAndServiceObjects) {
  QTemporaryDir dir;
  const QString file = writeFile(dir, "song.bts", "ms=1234");
  THost host(kTones);
  char title[2049] = "old";
  int length = -1;
  WinampGetFileInfo(file.toLocal8Bit().constData(), title, sizeof title, &length);
  EXPECT_STREQ(title, "Sine song");
  EXPECT_EQ(length, 1234);
  // An 8-bit plug-in's title into a wide buffer, cut to the caller's size.
  char16_t wide[6] = u"xxxxx";
  length = -1;
  const QString name = file;
  // The buffer has 6 places, so five characters of "Sine song" and the closing zero fit.
  WinampGetFileInfoW(reinterpret_cast<const char16_t*>(name.utf16()), wide, 6, &length);
  EXPECT_EQ(QString::fromUtf16(wide), QStringLiteral("Sine "));
  EXPECT_EQ(length, 1234);
  // Nothing plays that type: the length was cleared, the title stays.
  std::strcpy(title, "kept");
  WinampGetFileInfo("clip.xyz", title, sizeof title, &length);
  EXPECT_STREQ(title, "kept");
  EXPECT_EQ(length, 0);

  char field[64] = {};
  const QByteArray local = file.toLocal8Bit();
  // The request holds just pointers, so local and field have to live until the last call that uses
  // it.
  const TWinampExtendedFileInfoA request{local.constData(), "title", field, int(sizeof field)};
  EXPECT_EQ(WinampExtendedFileInfo(&request, 0), 1);
  EXPECT_STREQ(field, "Sine!");
  EXPECT_EQ(LastExtendedInfoExt, QStringLiteral(".BTS"));
  EXPECT_EQ(WinampExtendedFileInfo(nullptr, 2), 7);    // the previous request's plug-in writes
  EXPECT_EQ(WinampExtendedFileInfoW(nullptr, 2), 0);   // it is not a wide plug-in
  const TWinampExtendedFileInfoA other{"x.btw", "title", field, int(sizeof field)};
  EXPECT_EQ(WinampExtendedFileInfo(&other, 0), 0);     // the wide plug-in is passed over

  const GUID language = WinampLanguageServiceGuid;
  // Message 50 reads just the first entry, a pointer to the wanted id; the count passed to
  // _dispatch must be 1, and with 2 the same array is not answered.
  void* args[6] = {const_cast<GUID*>(&language)};
  TAPIService* found = nullptr;
  EXPECT_EQ(WinampAPIServiceObject->_dispatch(50, &found, args, 1), 1);
  EXPECT_EQ(found, WASABILanguageServiceObject);
  EXPECT_EQ(WinampAPIServiceObject->_dispatch(50, &found, args, 2), 0);
  // Cleared, so the next check proves that message 300 writes the pointer itself.
  found = nullptr;
  EXPECT_EQ(WASABILanguageServiceObject->_dispatch(300, &found, nullptr, 0), 1);
  EXPECT_EQ(found, WASABILanguageServiceObject);
  int module = 0, id = 7, size = 0;
  void* slot = nullptr;
  // Each entry points at an argument; the last one receives the buffer's size in characters
  // through size.
  void* stringArgs[5] = {nullptr, &module, &id, &slot, &size};
  void* buffer = nullptr;
  EXPECT_EQ(WASABILanguageServiceObject->_dispatch(10, &buffer, stringArgs, 5), 0);  // no such string
  EXPECT_EQ(size, 1024);
  ASSERT_NE(buffer, nullptr);
  // The array entry itself is replaced by the buffer's address; slot, which it pointed to before,
  // is not written.
  EXPECT_EQ(stringArgs[3], buffer);
  EXPECT_EQ(static_cast<char*>(buffer)[0], 0);
  // The block came from calloc and belongs to the caller. The next call has the wrong count and
  // returns before allocating, so it leaves nothing more to free.
  std::free(buffer);
  EXPECT_EQ(WASABILanguageServiceObject->_dispatch(10, &buffer, stringArgs, 4), 0);
  int result = 5;
  EXPECT_EQ(WASABILanguageServiceObject->_dispatch(30, &result, stringArgs, 2), 1);
  EXPECT_EQ(result, 0);
  // bounded leaves out its upper limit, so the largest result is 2147483646.
  const int r = WinampRandom();
  EXPECT_GE(r, 0);
  EXPECT_LE(r, 2147483646);
}

// ".VOB" goes to IN_DSHOW.DLL, whose own types do not name it; so does its information box.
TEST(WinampServices, DvdFilesAskTheDirectShowPlugIn) {
  THost host(kRules);
  char title[64] = {};
  int length = -1;
  // The test writes no such file: the plug-in is chosen by the name alone.
  WinampGetFileInfo("/discs/VTS_01_1.VOB", title, sizeof title, &length);
  EXPECT_STREQ(title, "Sine VTS_01_1");
  // The lower-case extension shows that the name is brought to upper case before the .VOB rule is
  // applied.
  EXPECT_TRUE(WinampInfoBox(QStringLiteral("/discs/VTS_01_1.vob"), WinampHostWindow));
  EXPECT_FALSE(WinampInfoBox(QStringLiteral("/discs/clip.xyz"), WinampHostWindow));
}

TEST(WinampVideo, TypesBuffersAndPictures) {
  const struct {
    std::uint32_t code;
    GUID subtype;
    int planes, bits;
    DWORD compression;
  } formats[] = {{0x32315659, MEDIASUBTYPE_YV12, 3, 12, 0x32315659},
                 {0x52474236, MEDIASUBTYPE_RGB565, 1, 16, BI_BITFIELDS},
                 {0x52474233, MEDIASUBTYPE_RGB32, 1, 32, 0},
                 {0x12345678, MEDIASUBTYPE_IYUV, 3, 12, MEDIASUBTYPE_IYUV.Data1}};
  // The last code is not in the format table, so the source must fall back to IYUV with three
  // planes.
  for (const auto& f : formats) {
    TWinampVideoSource source(QStringLiteral("Winamp Video Source"), 320, 240, int(f.code), 0);
    // One type whatever the number of calls.
    for (int call = 0; call < 3; ++call) {
      TBCMediaType mt;
      ASSERT_EQ(source.FVideoPin->GetMediaType(0, &mt), S_OK);
      EXPECT_EQ(mt.subtype, f.subtype);
      const auto* vi = reinterpret_cast<const VIDEOINFO*>(mt.pbFormat);
      EXPECT_EQ(vi->bmiHeader.biHeight, 240) << call;
      EXPECT_EQ(vi->bmiHeader.biPlanes, f.planes);
      EXPECT_EQ(vi->bmiHeader.biBitCount, f.bits);
      EXPECT_EQ(vi->bmiHeader.biCompression, f.compression);
      if (f.subtype == MEDIASUBTYPE_RGB565) {
        EXPECT_EQ(vi->dwBitMasks[0], 0xF800u);
        EXPECT_EQ(vi->dwBitMasks[1], 0x07E0u);
        EXPECT_EQ(vi->dwBitMasks[2], 0x001Fu);
      }
    }
  }
  TWinampVideoSource source(QStringLiteral("Winamp Video Source"), 320, 240, 0x32315659, 1);
  TWinampVideoPin& pin = *source.FVideoPin;
  // The size is known before any connection, from the constructor: 320 * 240 * 12 / 8.
  EXPECT_EQ(pin.FImageSize, 115200);
  ALLOCATOR_PROPERTIES asked{};
  // Records the properties asked for and supplies no buffers. It lives on the stack, so AddRef and
  // Release do no counting.
  struct TAskOnly : IMemAllocator {
    ALLOCATOR_PROPERTIES props{};
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* p, ALLOCATOR_PROPERTIES* a) override {
      props = *p;
      *a = *p;
      return S_OK;
    }
    HRESULT GetProperties(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    HRESULT Commit() override { return S_OK; }
    HRESULT Decommit() override { return S_OK; }
    HRESULT GetBuffer(IMediaSample**, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) override { return E_NOTIMPL; }
    HRESULT ReleaseBuffer(IMediaSample*) override { return S_OK; }
  } allocator;
  ASSERT_EQ(pin.DecideBufferSize(&allocator, &asked), S_OK);
  EXPECT_EQ(allocator.props.cBuffers, 1);
  // 320 * (240 + 10) * 4 + 100.
  EXPECT_EQ(allocator.props.cbBuffer, 320100);

  // Flipped planes: the first row out is the last row in; YV12 puts V before U.
  std::vector<std::uint8_t> y(320 * 240), u(160 * 120, 0x55), v(160 * 120, 0xAA);
  // Each luma row is filled with its own number, 0 to 239, so one byte of the output tells which
  // row it came from.
  for (int r = 0; r < 240; ++r) std::fill_n(y.begin() + r * 320, 320, std::uint8_t(r));
  WinampYV12Planes planes{{y.data(), 320}, {u.data(), 160}, {v.data(), 160}};
  // AddFrame drops pictures while the filter is stopped, so it has to leave that state first.
  source.Pause();
  source.AddFrame(&planes);
  EXPECT_EQ(pin.FrameCount(), 1);
  std::vector<BYTE> out(320100);
  HRESULT hr = S_OK;
  TBCMediaSample sample("sample", nullptr, &hr, out.data(), LONG(out.size()));
  ASSERT_EQ(pin.FillBuffer(&sample), S_OK);
  EXPECT_EQ(sample.GetActualDataLength(), 115200);
  EXPECT_EQ(out[0], 239);
  EXPECT_EQ(out[320 * 239], 0);
  // The first chroma plane follows the 76800 luma bytes and holds V, 0xAA; U, 0x55, comes 19200
  // bytes later.
  EXPECT_EQ(out[320 * 240], 0xAA);
  EXPECT_EQ(out[320 * 240 + 160 * 120], 0x55);
  // The medium closed: the pin stops waiting and the stream ends.
  pin.EndLoop();
  // The one picture has been taken already; a queued one would still be delivered with S_OK before
  // the end.
  EXPECT_EQ(pin.FillBuffer(&sample), S_FALSE);
  source.Stop();
}
