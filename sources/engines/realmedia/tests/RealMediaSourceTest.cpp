// The RealMedia source over the program's engine stand-in: an ffmpeg RealMedia clip plays its
// sound (blocks timed by their bytes) and pictures through a graph; a clip without pictures keeps
// one pin; the video site's offers, properties and the login are the engine's to use.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include "outside/realengine/RealEngine.h"
#include "outside/realengine/RmaObjects.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/win32/Library.h"
#include "sources/engines/realmedia/RealMediaSource.h"
#include "sources/engines/realmedia/RealPassForm.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/TestChildProcess.h"
#include "tests/support/SignalCompare.h"

namespace {

// Must match the testsrc size given to ffmpeg in SetUpTestSuite; the width check and the byte
// count of a picture rest on it.
constexpr int kWidth = 320, kHeight = 240;

// The engine's site request, for the supplier to read.
ComPtr<IRMAValues> siteProperties(const char* name, const char* value) {
  ComPtr<IRMAValues> v(new TRmValues);
  v->SetPropertyCString(name, RmText(value).Get());
  return v;
}

// Records what the source reports back, so that a test can look at it after the request. The
// password is ignored.
class TLoginAnswer final : public TComObject<TBCUnknown, IRMAAuthenticationManagerResponse> {
 public:
  HRESULT AuthenticationRequestDone(HRESULT result, const char* user, const char*) override {
    Result = result;
    // A null user is stored as "(none)", which keeps it apart from an empty name.
    User = user ? user : "(none)";
    return S_OK;
  }
  HRESULT Result = S_OK;
  std::string User;
};

// The clips are made once for the suite, while each test gets its own source. FSource is a plain
// pointer for calling the class's own members; FRef holds the reference that keeps the filter
// alive.
class RealMediaSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for as long as it lives, so they are static.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    RegisterRealEngineModule();
    RegisterIntegrationClasses();
    FDir = new QTemporaryDir;
    QByteArray log;
    // Path needs FDir, so the directory is made first. FMade becomes true only when both runs exit
    // with 0. The first clip has 3 s × 25 = 75 pictures and stereo sound; the second has 2 s of
    // sound alone.
    FMade = RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3", "-f",
                                                      "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=3", "-ac", "2", "-c:v",
                                                      "rv20", "-q:v", "2", "-c:a", "ac3", Path("clip.rm")},
                           &log, 60000, &log) == 0 &&
            RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=500:sample_rate=44100:duration=2",
                                                      "-ac", "2", "-c:a", "ac3", Path("song.rm")},
                           &log, 60000, &log) == 0;
  }
  static void TearDownTestSuite() {
    delete FDir;
    FDir = nullptr;
  }
  void SetUp() override {
    // The skip leaves FSource null, and TearDown still runs, hence its null check.
    if (!FMade) GTEST_SKIP() << "no ffmpeg";
    FSource = new TRealMediaSource(QStringLiteral("Zuv RealMedia Source Filter"));
    FRef = ComPtr<IBaseFilter>(FSource);
  }
  void TearDown() override {
    // The engine is closed while FRef still keeps the source alive.
    if (FSource) FSource->CloseEngine();
    FRef.Reset();
  }
  static QString Path(const char* name) { return FDir->filePath(QString::fromLatin1(name)); }
  static QByteArray Ffmpeg(const QStringList& args) {
    QByteArray out;
    // The exit code is dropped here, so a failed run shows up only through the bytes the caller
    // compares.
    RunTestProgram(QStringLiteral("ffmpeg"), QStringList{"-v", "error"} + args, &out, 60000);
    return out;
  }
  static inline QTemporaryDir* FDir = nullptr;
  static inline bool FMade = false;
  TRealMediaSource* FSource = nullptr;
  ComPtr<IBaseFilter> FRef;
};

}  // namespace

TEST_F(RealMediaSourceTest, AClipPlaysItsSoundAndPicturesAndEnds) {
  ASSERT_TRUE(FSource->IsRealInit());
  ASSERT_EQ(FSource->OpenRealMedia(Path("clip.rm")), 0);
  EXPECT_EQ(QString::fromLocal8Bit(FSource->FFileName), QStringLiteral("file:") + Path("clip.rm"));
  ASSERT_TRUE(FSource->FAudioPin && FSource->FVideoPin);
  // Times are in units of 100 ns: 30,000,000 is 3 s, and the tolerance is 0.1 s.
  EXPECT_NEAR(double(FSource->FAudioPin->FDurationPos), 30000000.0, 1000000.0);
  TBCMediaType mt;
  FSource->FVideoPin->GetMediaType(&mt);
  // The engine hands its 4:2:0 pictures over as they are decoded.
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_IYUV);
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format())->bmiHeader.biWidth, kWidth);

  TPlaybackGraph graph;
  QString error;
  ASSERT_TRUE(graph.OpenSource(FSource, &error)) << error.toStdString();
  ASSERT_EQ(graph.RunToEnd(), S_OK);
  graph.Stop();
  const auto& sinks = graph.Sinks();
  // The sinks are used by position below, sound first and pictures second, so their number is
  // asserted before indexing.
  ASSERT_EQ(sinks.size(), 2u);
  const auto sound = sinks[0]->Samples(), pictures = sinks[1]->Samples();

  // 44.1 kHz stereo: a whole block of 8192 bytes lasts 464,399 units.
  ASSERT_FALSE(sound.empty());
  EXPECT_EQ(sound.front().size, 8192);
  // The sound runs at 44,100 × 2 channels × 2 bytes = 176,400 bytes a second, and 8192 / 176,400 s
  // is 464,399.09 units, cut to a whole number.
  EXPECT_EQ(sound.front().stop - sound.front().start, 464399);
  const QByteArray theirsSound = Ffmpeg({"-i", Path("clip.rm"), "-f", "s16le", "-ac", "2", "-"});
  const QByteArray oursSound = JoinedBytes(sound);
  // Length and loudness are compared instead of single samples, each within 3 percent. For 3 s, or
  // about 529,200 bytes, that allows a difference of some 15,900 bytes.
  EXPECT_NEAR(double(oursSound.size()), double(theirsSound.size()), 0.03 * double(theirsSound.size()));
  EXPECT_NEAR(S16Rms(oursSound), S16Rms(theirsSound), 0.03 * S16Rms(theirsSound));

  // At least nine in ten of ffprobe's 75 pictures, the last as ffmpeg decodes it.
  EXPECT_GE(pictures.size(), 68u);
  // A 4:2:0 picture has a full brightness plane and two quarter-size colour planes: 320 × 240 × 3
  // / 2 = 115,200 bytes.
  const qsizetype frame = kWidth * kHeight * 3 / 2;
  const QByteArray theirs = Ffmpeg({"-i", Path("clip.rm"), "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
  // Checked before the last picture is cut off the end with right(frame); a short decode would
  // give the wrong bytes to compare with.
  ASSERT_EQ(theirs.size(), 75 * frame);
  ASSERT_FALSE(pictures.empty());
  // A likeness of at least 30 dB is asked for, not equal bytes. Taking the last picture also shows
  // that the stream was played to its end.
  EXPECT_GE(BytePsnr(pictures.back().bytes, theirs.right(frame)), 30.0);
}

TEST_F(RealMediaSourceTest, AClipWithoutPicturesKeepsTheSoundPin) {
  ASSERT_EQ(FSource->OpenRealMedia(Path("song.rm")), 0);
  EXPECT_TRUE(FSource->FAudioPin);
  EXPECT_FALSE(FSource->FVideoPin);
  // The pin count shows that no picture pin is left on the filter, beyond FVideoPin being null.
  EXPECT_EQ(FSource->GetPinCount(), 1);
}

TEST_F(RealMediaSourceTest, SiteOffersPropertiesAndLogin) {
  ASSERT_EQ(FSource->OpenRealMedia(Path("clip.rm")), 0);
  TRealVideoPin* pin = FSource->FVideoPin;
  ASSERT_TRUE(pin);
  // A YV12 picture: the first offer has the height as given, the next one turned over.
  TRMABitmapInfoHeader yv12{40, 176, 144, 1, 12, MAKEFOURCC('Y', 'V', '1', '2'), 0, 0, 0, 0, 0, 0, 0, 0};
  pin->BeginOptimizedBlt(&yv12);
  TBCMediaType first, second;
  // Successive calls on the same pin give successive offers, so the order of these two calls
  // decides which one is "first".
  pin->GetMediaType(&first);
  pin->GetMediaType(&second);
  EXPECT_EQ(first.subtype, MEDIASUBTYPE_YV12);
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(first.Format())->bmiHeader.biHeight, 144);
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(second.Format())->bmiHeader.biHeight, -144);

  // "playto" becomes the site's "channel"; without it "name" becomes "LayoutGroup".
  FSource->SitesNeeded(2, siteProperties("playto", "left").Get());
  FSource->SitesNeeded(3, siteProperties("name", "main").Get());
  ComPtr<IRMABuffer> channel, group;
  ASSERT_EQ(pin->Values()->GetPropertyCString("channel", channel.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(pin->Values()->GetPropertyCString("LayoutGroup", group.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(RmTextOf(channel.Get()), "left");
  EXPECT_EQ(RmTextOf(group.Get()), "main");
  // The site answers for its properties too.
  EXPECT_TRUE(QueryAs<IRMAValues>(static_cast<IPin*>(pin)));

  // A cancelled login tells the engine it is not authorised; OK passes the names on.
  ComPtr<TLoginAnswer> answer(new TLoginAnswer);
  // The handler answers in place of a user. Its return value is the dialog's result: 2 takes the
  // cancelled path here and 1 the accepted one.
  TRealPassForm::SetModalHandler([](TRealPassForm& form) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("RealMediaAuthentication"));
    return 2;
  });
  FSource->HandleAuthenticationRequest(answer.Get());
  EXPECT_EQ(answer->Result, RMA_NOT_AUTHORIZED);
  TRealPassForm::SetModalHandler([](TRealPassForm& form) {
    form.Edit1->setText(QStringLiteral("viewer"));
    return 1;
  });
  // The same answer object is used again, so S_OK below shows that this request replaced the
  // earlier RMA_NOT_AUTHORIZED.
  EXPECT_EQ(FSource->HandleAuthenticationRequest(answer.Get()), S_OK);
  EXPECT_EQ(answer->Result, S_OK);
  EXPECT_EQ(answer->User, "viewer");
  // The handler is set on the class and not on one form, so it is cleared before other tests run.
  TRealPassForm::SetModalHandler(nullptr);
}

TEST_F(RealMediaSourceTest, WithoutTheEngineModuleNothingOpens) {
  // Has to come before the new source is made. The fixture's FSource was created in SetUp with the
  // module still registered, and the junk file below is tried on that one.
  UnregisterVirtualModule(QStringLiteral("pnen3260.dll"));
  auto* source = new TRealMediaSource(QStringLiteral("Zuv RealMedia Source Filter"));
  ComPtr<IBaseFilter> ref(source);
  EXPECT_FALSE(source->IsRealInit());
  EXPECT_EQ(source->OpenRealMedia(Path("clip.rm")), 1);
  // The suite registers the module only once, so it is put back here for the rest of this test and
  // for later ones.
  RegisterRealEngineModule();
  // A file no decoder reads is refused by the engine.
  QFile junk(Path("junk.rm"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  // Closing writes the buffered bytes out before the engine opens the file.
  junk.close();
  EXPECT_NE(FSource->OpenRealMedia(Path("junk.rm")), 0);
}
