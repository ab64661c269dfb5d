// The MPlayer-library splitter over the program's library stand-in: an ffmpeg AVI plays its
// decoded sound (timed by its bytes) and YV12 pictures through a graph; a DVD title named
// "dvd://" on a mapped drive plays; the driver packs pictures Y, V, U; without the library, or
// for a file it cannot open, nothing loads.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cmath>
#include <thread>
#include "outside/mplayer/MPlayerModule.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Library.h"
#include "sources/engines/mplayer/MPlayerSplitter.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/AviBuilder.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TestChildProcess.h"
#include "tests/support/SignalCompare.h"

using namespace mplayer;

namespace {

// Each test starts with a fresh splitter, and ffmpeg makes a three-second clip once for the suite.
// Most tests load a source, check the pins' media types, then run a playback graph to its end and
// examine what the sinks collected. With both streams present sink 0 holds sound and sink 1
// pictures, because the splitter lists its audio pin first. Expected data comes from ffmpeg
// decoding the same clip, compared within margins, or from packets the test wrote itself and
// compared exactly.
constexpr int kWidth = 320, kHeight = 240;

class MPlayerSplitterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv, so they must outlive this function.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    RegisterMPlayerModule();
    RegisterIntegrationClasses();
    // Path reads FDir, so the folder has to exist before the ffmpeg arguments are built.
    FDir = new QTemporaryDir;
    QByteArray log;
    // A missing or failing ffmpeg only leaves FMade false, and SetUp then skips each test.
    FMade = RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3", "-f",
                                                      "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=3", "-ac", "2", "-c:v",
                                                      "mpeg4", "-q:v", "2", "-c:a", "mp3", "-b:a", "192k", Path("clip.avi")},
                           &log, 60000, &log) == 0;
  }
  static void TearDownTestSuite() {
    // Deleting the QTemporaryDir also removes the clips from disk.
    delete FDir;
    FDir = nullptr;
  }
  void SetUp() override {
    if (!FMade) GTEST_SKIP() << "no ffmpeg";
    FSplitter = new TMPlayerSplitter(CLSID_MPlayerSplitter, nullptr);
    // FRef holds the COM reference that keeps the filter alive. FSplitter is a plain pointer to
    // the same object for members that no interface offers, and must not be deleted.
    FRef = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(FSplitter));
  }
  static QString Path(const char* name) { return FDir->filePath(QString::fromLatin1(name)); }
  static QByteArray Ffmpeg(const QStringList& args) {
    QByteArray out;
    RunTestProgram(QStringLiteral("ffmpeg"), QStringList{"-v", "error"} + args, &out, 60000);
    return out;
  }
  static inline QTemporaryDir* FDir = nullptr;
  static inline bool FMade = false;
  TMPlayerSplitter* FSplitter = nullptr;
  ComPtr<IBaseFilter> FRef;
};

}  // namespace

TEST_F(MPlayerSplitterTest, AnAviPlaysItsSoundAndPicturesAndEnds) {
  ASSERT_TRUE(FSplitter->Load(Path("clip.avi")));
  ASSERT_TRUE(FSplitter->FAudioPin && FSplitter->FVideoPin);
  EXPECT_FALSE(FSplitter->FAudioRaw || FSplitter->FVideoRaw);
  EXPECT_EQ(FSplitter->GetPin(0), FSplitter->FAudioPin);
  // Three seconds are 30,000,000 units of 100 ns; the margin is a tenth of a second.
  EXPECT_NEAR(double(FSplitter->FDurationPos), 30000000.0, 1000000.0);

  // 44.1 kHz stereo decoded: tag 1, block 4, 176,400 bytes a second.
  TBCMediaType audio, video;
  FSplitter->FAudioPin->GetMediaType(0, &audio);
  const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(audio.Format());
  EXPECT_EQ(audio.subtype, MEDIASUBTYPE_PCM);
  // 18 bytes is a bare WAVEFORMATEX with no extra data behind it.
  EXPECT_EQ(audio.FormatLength(), 18u);
  EXPECT_EQ(wf->wFormatTag, 1);
  EXPECT_EQ(wf->nBlockAlign, 4);
  EXPECT_EQ(wf->nAvgBytesPerSec, 176400u);
  FSplitter->FVideoPin->GetMediaType(0, &video);
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(video.Format());
  EXPECT_EQ(video.subtype, MEDIASUBTYPE_YV12);
  EXPECT_EQ(vih->bmiHeader.biWidth, kWidth);
  EXPECT_EQ(vih->bmiHeader.biSizeImage, DWORD(kWidth * kHeight * 3 / 2));
  // 10,000,000 / 25 pictures a second is 400,000 units, or 40 ms.
  EXPECT_EQ(vih->AvgTimePerFrame, 400000);

  TPlaybackGraph graph;
  QString error;
  ASSERT_TRUE(graph.OpenSource(FSplitter, &error)) << error.toStdString();
  ASSERT_EQ(graph.RunToEnd(), S_OK);
  graph.Stop();
  const auto& sinks = graph.Sinks();
  ASSERT_EQ(sinks.size(), 2u);
  const auto sound = sinks[0]->Samples(), pictures = sinks[1]->Samples();

  // Sound: timed by the bytes before it (176,400 bytes = 1 s), as long and as loud as ffmpeg's.
  ASSERT_FALSE(sound.empty());
  std::int64_t before = 0;
  for (const auto& s : sound) {
    // Each start comes from the total byte count and not from the previous start, so rounding
    // never adds up. After 4,608 bytes the next sample must begin at 261,224.
    ASSERT_EQ(s.start, std::llround(double(before) * 10000000.0 / 176400.0));
    before += s.size;
  }
  const QByteArray theirsSound = Ffmpeg({"-i", Path("clip.avi"), "-f", "s16le", "-ac", "2", "-"});
  const QByteArray oursSound = JoinedBytes(sound);
  // Length and loudness may each differ by 3 percent, since two decoders need not treat the ends
  // of an MP3 stream alike.
  EXPECT_NEAR(double(oursSound.size()), double(theirsSound.size()), 0.03 * double(theirsSound.size()));
  EXPECT_NEAR(S16Rms(oursSound), S16Rms(theirsSound), 0.03 * S16Rms(theirsSound));

  // Pictures: nine in ten of ffmpeg's at least, each the picture's size, the last as ffmpeg decodes it.
  const qsizetype frame = kWidth * kHeight * 3 / 2;
  const QByteArray theirs = Ffmpeg({"-i", Path("clip.avi"), "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
  // Three seconds at 25 pictures a second make 75 frames; fewer would mean that the reference
  // itself is bad.
  ASSERT_GE(theirs.size(), 75 * frame);
  EXPECT_GE(double(pictures.size()), 0.9 * double(theirs.size() / frame));
  for (const auto& p : pictures) ASSERT_EQ(p.size, frame);
  ASSERT_FALSE(pictures.empty());
  // Only the first 76,800 bytes, the luma plane, are compared here; the chroma order differs and
  // is checked below.
  EXPECT_GE(BytePsnr(pictures.back().bytes, theirs.right(frame), kWidth * kHeight), 30.0);
  // The chroma planes leave V first: ffmpeg's U plane is our second.
  const QByteArray last = pictures.back().bytes, ref = theirs.right(frame);
  // One chroma plane is a sixth of the frame, 19,200 of 115,200 bytes. Our U plane therefore
  // starts at 96,000, behind V, while ffmpeg's starts at 76,800. Swapped planes would pass the
  // luma check but fail this one.
  EXPECT_GE(BytePsnr(last.mid(kWidth * kHeight + frame / 6), ref.mid(kWidth * kHeight), frame / 6), 30.0);
}

TEST_F(MPlayerSplitterTest, StreamsTheLibraryCannotDecodeLeaveAsTheirPackets) {
  // An AVI of formats no decoder knows: a "ZZZZ" picture stream and sound of wave format 0x7A21.
  TAviTestFile avi;
  avi.streams.push_back({true, 25, 1, AviVideoFormat("ZZZZ", 64, 48), {}});
  QByteArray wf = AviPcmFormat(2, 48000, 16);
  // The format tag is stored low byte first, so 0x21 followed by 0x7A reads as 0x7A21.
  wf[0] = char(0x21);
  wf[1] = char(0x7A);
  avi.streams.push_back({false, 48000, 1, wf, {}});
  for (int i = 0; i < 20; ++i) {
    // Picture packets grow from 100 to 119 bytes and each has its own letter, so a lost, merged or
    // reordered packet shows up. Every fifth one is a key frame.
    avi.chunks.push_back({0, QByteArray(100 + i, char('a' + i % 26)), i % 5 == 0});
    // 1,920 bytes are 10 ms of 48 kHz stereo at 16 bits.
    avi.chunks.push_back({1, QByteArray(1920, char(i)), true});
  }
  QFile file(Path("odd.avi"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(AviTestFile(avi));
  file.close();
  ASSERT_TRUE(FSplitter->Load(Path("odd.avi")));
  ASSERT_TRUE(FSplitter->FAudioPin && FSplitter->FVideoPin);
  // Packets can leave undecoded because the file supplies both a wave format and a bitmap header.
  EXPECT_TRUE(FSplitter->FAudioRaw && FSplitter->FVideoRaw);
  TBCMediaType audio, video;
  FSplitter->FAudioPin->GetMediaType(0, &audio);
  FSplitter->FVideoPin->GetMediaType(0, &video);
  EXPECT_EQ(audio.subtype, FourCCGuid(0x7A21));
  EXPECT_EQ(reinterpret_cast<const WAVEFORMATEX*>(audio.Format())->wFormatTag, 0x7A21);
  EXPECT_EQ(reinterpret_cast<const WAVEFORMATEX*>(audio.Format())->nSamplesPerSec, 48000u);
  EXPECT_EQ(video.subtype, FourCCGuid("ZZZZ"));
  // The 48 bytes in front of the bitmap header and its own 40 make 88.
  EXPECT_EQ(video.FormatLength(), 88u);
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(video.Format())->bmiHeader.biWidth, 64);

  TPlaybackGraph graph;
  QString error;
  ASSERT_TRUE(graph.OpenSource(FSplitter, &error)) << error.toStdString();
  ASSERT_EQ(graph.RunToEnd(), S_OK);
  graph.Stop();
  // Every packet as the file holds it, pictures timed 40 ms apart from 0, key frames kept.
  const auto sound = graph.Sinks()[0]->Samples(), pictures = graph.Sinks()[1]->Samples();
  // Unlike decoded output, packets have an exact expected count, so nothing may be lost at the
  // start or at the end.
  ASSERT_EQ(pictures.size(), 20u);
  ASSERT_EQ(sound.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(pictures[std::size_t(i)].bytes, QByteArray(100 + i, char('a' + i % 26)));
    EXPECT_EQ(pictures[std::size_t(i)].start, i * 400000);
    EXPECT_EQ(pictures[std::size_t(i)].sync, i % 5 == 0);
    EXPECT_EQ(sound[std::size_t(i)].bytes, QByteArray(1920, char(i)));
  }
}

TEST_F(MPlayerSplitterTest, TheDriverTakesYV12AndYUY2AndPacksPicturesVThenU) {
  // The driver copies nothing unless the current splitter has a video pin, so a clip is loaded
  // although none of its pictures are used.
  ASSERT_TRUE(FSplitter->Load(Path("clip.avi")));
  const Tvo_functions* vo = MPlayerVideoDriver();
  EXPECT_STREQ(vo->info->name, "zuv renderer");
  EXPECT_STREQ(vo->info->short_name, "zuv");
  const struct {
    std::uint32_t fourcc;
    int answer;
  } queries[] = {{MAKEFOURCC('Y', 'V', '1', '2'), 0x17}, {MAKEFOURCC('Y', 'U', 'Y', '2'), 0x17}, {MAKEFOURCC('I', '4', '2', '0'), 0},
                 {MAKEFOURCC('R', 'G', 'B', '4'), 0}};
  for (const auto& q : queries) {
    std::uint32_t fourcc = q.fourcc;
    EXPECT_EQ(vo->control(VOCTRL_QUERY_FORMAT, &fourcc), q.answer);
  }

  // A 720 × 480 YV12 picture with padded rows: 345,600 luma bytes, then plane 2, then plane 1.
  constexpr int w = 720, h = 480, pad = 64;
  // Each plane gets its own fill value, which lets the counts below tell which plane landed where.
  std::vector<std::uint8_t> y(std::size_t(w + pad) * h, 0x10), u(std::size_t(w / 2 + pad) * (h / 2), 0x80), v(std::size_t(w / 2 + pad) * (h / 2), 0xF0);
  // The draw request takes the pixel format from the last config call and the size from the image,
  // so config has to come first.
  vo->config(w, h, w, h, 0, nullptr, MAKEFOURCC('Y', 'V', '1', '2'));
  Tmp_image img;
  img.width = w;
  img.height = h;
  img.planes[0] = y.data();
  img.planes[1] = u.data();
  img.planes[2] = v.data();
  img.stride[0] = w + pad;
  img.stride[1] = img.stride[2] = w / 2 + pad;
  std::vector<BYTE> sample(std::size_t(w) * h * 4, 0);
  SetMPlayerPictureTarget(sample.data(), int(sample.size()));
  EXPECT_EQ(vo->control(VOCTRL_DRAW_IMAGE, &img), 1);
  // 345,600 luma bytes and twice 86,400 chroma bytes; the 64 bytes of padding on each row are not
  // counted.
  EXPECT_EQ(MPlayerPictureBytes(), 518400);
  EXPECT_EQ(std::count(sample.begin(), sample.begin() + 345600, 0x10), 345600);
  EXPECT_EQ(std::count(sample.begin() + 345600, sample.begin() + 432000, 0xF0), 86400);
  EXPECT_EQ(std::count(sample.begin() + 432000, sample.begin() + 518400, 0x80), 86400);
  // The buffer is larger than the picture, and the byte just behind the picture must stay
  // untouched.
  EXPECT_EQ(sample[518400], 0);
  // A picture larger than the sample is not copied.
  SetMPlayerPictureTarget(sample.data(), 1000);
  vo->control(VOCTRL_DRAW_IMAGE, &img);
  EXPECT_EQ(MPlayerPictureBytes(), 0);
  // The driver would otherwise keep a pointer into the vector after the test has ended.
  SetMPlayerPictureTarget(nullptr, 0);
}

TEST_F(MPlayerSplitterTest, ADvdTitleOnAMappedDrivePlays) {
  QByteArray log;
  const QString mpg = Path("dvd.mpg"), folder = Path("dvd");
  // dvdauthor takes the video standard from this variable.
  EnvGuard format("VIDEO_FORMAT", "PAL");
  // The first dvdauthor call writes the title and the second, with -T, the disc's table of
  // contents. If any of the three programs fails, the test is skipped.
  if (RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=2", "-f",
                                                "lavfi", "-i", "sine=frequency=440:duration=2", "-target", "pal-dvd", "-ac", "2", mpg},
                     &log, 60000, &log) != 0 ||
      RunTestProgram(QStringLiteral("dvdauthor"), {"-o", folder, "-t", mpg}, &log, 60000, &log) != 0 ||
      RunTestProgram(QStringLiteral("dvdauthor"), {"-o", folder, "-T"}, &log, 60000, &log) != 0)
    GTEST_SKIP() << "no dvdauthor";
  EnvGuard drive("ZUV_DRIVE_E", folder.toLocal8Bit());
  ASSERT_TRUE(FSplitter->Load(QStringLiteral("dvd://E/1")));
  ASSERT_TRUE(FSplitter->FAudioPin && FSplitter->FVideoPin);
  TPlaybackGraph graph;
  QString error;
  ASSERT_TRUE(graph.OpenSource(FSplitter, &error)) << error.toStdString();
  ASSERT_EQ(graph.RunToEnd(), S_OK);
  graph.Stop();
  // Two seconds at 25 pictures a second, 720 × 576.
  const auto pictures = graph.Sinks()[1]->Samples();
  // Two seconds hold 50 pictures, and up to five may be missing.
  EXPECT_GE(pictures.size(), 45u);
  ASSERT_FALSE(pictures.empty());
  EXPECT_EQ(pictures.front().size, 720 * 576 * 3 / 2);
  // 288,000 bytes are one and a half seconds of 48 kHz stereo at 16 bits, out of the two seconds
  // recorded.
  EXPECT_GT(JoinedBytes(graph.Sinks()[0]->Samples()).size(), 4 * 48000 * 3 / 2);
  // A title the disc lacks, or a drive nothing stands for, does not open.
  auto* other = new TMPlayerSplitter(CLSID_MPlayerSplitter, nullptr);
  ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(other));
  EXPECT_FALSE(other->Load(QStringLiteral("dvd://E/9")));
  auto* none = new TMPlayerSplitter(CLSID_MPlayerSplitter, nullptr);
  ComPtr<IBaseFilter> noneRef(static_cast<IBaseFilter*>(none));
  EXPECT_FALSE(none->Load(QStringLiteral("dvd://Q/1")));
}

TEST_F(MPlayerSplitterTest, AStreamWithoutADurationDoesNotSeekWhilePlaying) {
  // A transport stream read from a pipe: no duration, no seeking.
  const QString ts = Path("live.ts"), fifo = Path("live.fifo");
  QByteArray log;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-c:v",
                                                      "mpeg2video", "-f", "mpegts", ts},
                           &log, 60000, &log),
            0);
  // A pipe has no size and cannot be rewound, which leaves the splitter without a duration.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QFile source(ts);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray bytes = source.readAll();
  // Opening a pipe for writing blocks until someone reads it. The reader is Load on the main
  // thread, so the writing must happen on another thread.
  std::thread writer([&] {
    QFile out(fifo);
    if (out.open(QIODevice::WriteOnly)) out.write(bytes);
  });
  const bool loaded = FSplitter->Load(fifo);
  // From here to the join the checks are EXPECT and not ASSERT: an early return would destroy a
  // thread that is still joinable, and that ends the program.
  EXPECT_TRUE(loaded);
  EXPECT_FALSE(FSplitter->FUseSeek);
  if (loaded) {
    TPlaybackGraph graph;
    QString error;
    EXPECT_TRUE(graph.OpenSource(FSplitter, &error)) << error.toStdString();
    EXPECT_TRUE(SUCCEEDED(graph.Run()));
    LONGLONG to = 10000000;
    ComPtr<IMediaSeeking> seeking = QueryAs<IMediaSeeking>(static_cast<IPin*>(FSplitter->FVideoPin));
    // While the graph runs, a seek to one second must be refused, and playback must still reach
    // its end afterwards.
    EXPECT_EQ(seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, 0), E_FAIL);
    EXPECT_EQ(graph.WaitForComplete(), S_OK);
    graph.Stop();
    // The clip has no sound, so its pictures are in sink 0. Two seconds at 25 a second make 50, of
    // which 45 must arrive.
    EXPECT_GE(graph.Sinks()[0]->Samples().size(), 45u);
    // Stopped, the request only starts the stream again from its beginning.
    EXPECT_EQ(seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  }
  writer.join();
}

TEST_F(MPlayerSplitterTest, WithoutTheLibraryOrForJunkNothingLoads) {
  QFile junk(Path("junk.avi"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  // The library itself binds here and only the open fails, which is why its messages can be read
  // below.
  EXPECT_FALSE(FSplitter->Load(Path("junk.avi")));
  EXPECT_EQ(FSplitter->GetPinCount(), 0);
  // The library's messages say why, in a box of its own.
  QString caption, text;
  // The handler takes the place of a real box, which would wait for a click. It captures locals by
  // reference, so it is removed again right after the call.
  SetMessageBoxHandler([&](HWND, const QString& t, const QString& c, UINT) {
    caption = c;
    text = t;
    return IDOK;
  });
  EXPECT_EQ(QueryAs<IZuvViewDebugMsg>(static_cast<IBaseFilter*>(FSplitter))->ViewDebgMsg(), S_OK);
  SetMessageBoxHandler(nullptr);
  EXPECT_EQ(caption, QStringLiteral("MPlayer"));
  EXPECT_TRUE(text.contains(QStringLiteral("Cannot open file"))) << text.toStdString();

  // With the module gone BindExports finds nothing to load. A new splitter is needed to see this,
  // as the first one already holds the library.
  UnregisterVirtualModule(QStringLiteral("mplayer.DLL"));
  auto* other = new TMPlayerSplitter(CLSID_MPlayerSplitter, nullptr);
  ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(other));
  EXPECT_FALSE(other->Load(Path("clip.avi")));
  // The registration is shared by the suite, so it is put back for any test that runs after this
  // one.
  RegisterMPlayerModule();
}
