// Capture devices and TV in the player, over the fake devices: digital TV tunes the stored
// channel through the provider and plays that frequency's stream with picture and sound; an
// analogue card's raw pin plays directly with its tuner, crossbar and scan; a hardware encoder's
// program stream goes through tee, demultiplexer, recorder and the audio analyser.
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>
#include "capture/AutoTuneForm.h"
#include "platform/audio/AudioMixer.h"
#include "sources/tv/TransportDetectFilter.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/ControlInterfaces.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "tests/support/FakeTvDevices.h"
#include "tests/support/TestChildProcess.h"
#include "video/presenters/BaseAllocator.h"

namespace {

// The suite has ffmpeg make two three-second MPEG-2 streams once, then registers fake capture
// devices for each test and sends the sound to a WAV file. A test opens a device by its menu item
// or pseudo-source path, looks at the filters in the graph and at what the fakes recorded, and
// waits for drawn frames. Clearing the interface ends the playback, and only then are the stored
// channel and the WAV file read. The sound is measured as the left channel's root mean square over
// 16-bit stereo samples, 0 for a missing or empty file.
double leftRms(const QString& wav) {
  QFile f(wav);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray b = f.readAll();
  const qsizetype data = b.indexOf("data");
  if (data < 0) return 0;
  const auto* s = reinterpret_cast<const std::int16_t*>(b.constData() + data + 8);
  const qsizetype frames = (b.size() - data - 8) / 4;
  double sum = 0;
  for (qsizetype i = 0; i < frames; ++i) sum += double(s[2 * i]) * s[2 * i];
  return frames ? std::sqrt(sum / double(frames)) : 0;
}

// Records what reaches the sound card's lines.
class TLineRecorder : public IAudioMixer {
 public:
  // No real device is touched. The calls are kept in order, since the test compares the whole
  // sequence.
  bool SetLineVolume(TMixerLine line, int value) override {
    Lines.emplace_back(line, value);
    return true;
  }
  std::vector<std::pair<TMixerLine, int>> Lines;
};

class TVOpeningTest : public PlaybackTest {
 protected:
  // The folder comes first, because Path() builds on it. The second ffmpeg run starts only if the
  // first returned 0, and FMade is true only if both did; otherwise the tests are skipped, not
  // failed. The transport stream with AC-3 sound serves as digital TV, the program stream with
  // MPEG audio as the encoder card's output.
  static void SetUpTestSuite() {
    FDir = new QTemporaryDir;
    QByteArray log;
    FMade = RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001:duration=3",
                                                      "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=3", "-ac", "2",
                                                      "-c:v", "mpeg2video", "-c:a", "ac3", "-b:a", "192k", Path("ch57.ts")},
                           &log, 60000, &log) == 0 &&
            RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001:duration=3",
                                                      "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=3", "-ac", "2",
                                                      "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob", Path("card.mpg")},
                           &log, 60000, &log) == 0;
  }
  static void TearDownTestSuite() {
    delete FDir;
    FDir = nullptr;
  }
  static QString Path(const char* name) { return FDir->filePath(QString::fromLatin1(name)); }
  void SetUp() override {
    PlaybackTest::SetUp();
    // A skip in the base class returns only from its own SetUp, so it has to be asked for here
    // before anything is registered.
    if (IsSkipped()) return;
    if (!FMade) GTEST_SKIP() << "no ffmpeg";
    FDevices = std::make_unique<faketv::TFakeTvRegistration>(CLSID_VideoInputDeviceCategory);
    // Set before a test opens anything, so that the graph's sound goes into the file leftRms
    // reads.
    qputenv("ZUV_AUDIO_SINK", "wav");
    qputenv("ZUV_AUDIO_WAV_FILE", Path("played.wav").toLocal8Bit());
  }
  // This runs after a skipped SetUp too, so the window may be missing. The graph is taken down
  // while the fake devices are still registered and the sound still goes to the file; the
  // registration ends last.
  void TearDown() override {
    if (MainForm) MainForm->ClearInterface();
    qunsetenv("ZUV_AUDIO_SINK");
    qunsetenv("ZUV_AUDIO_WAV_FILE");
    PlaybackTest::TearDown();
    FDevices.reset();
  }
  // The scan runs on the window's loop: it has not finished when the call returns.
  static std::vector<int> Scan() {
    // The optional tells a scan that ended without channels from one that has not ended yet. After
    // a timeout the wait is recorded as a failure and the result is an empty list.
    std::optional<std::vector<int>> found;
    MainForm->ScanAutoTune(MainForm->FSession.FTuner.Get(), [&found](std::vector<int> channels) { found = std::move(channels); });
    EXPECT_FALSE(found) << "the scan waited in its own loop";
    EXPECT_TRUE(WaitFor([&found] { return found.has_value(); }, 20000));
    return found.value_or(std::vector<int>());
  }
  // Reads 0 as long as there is no allocator, so a test can poll it from the moment of the open.
  static std::uint32_t FramesDrawn() { return MainForm->FSession.FMediaAllocator ? MainForm->FSession.FMediaAllocator->FramesDrawn() : 0; }
  template <class T>
  static T* Device(REFCLSID clsid) {
    // The cast is unchecked: T has to be the class behind this CLSID. The reference from the
    // search is dropped on return, so the pointer is good only while the graph holds the filter,
    // and it is null when the filter is not in the graph.
    return static_cast<T*>(FindFilterByCLSID(MainForm->FSession.FMediaGraphBuilder.Get(), clsid).Get());
  }
  static inline QTemporaryDir* FDir = nullptr;
  static inline bool FMade = false;
  std::unique_ptr<faketv::TFakeTvRegistration> FDevices;
};

}  // namespace

TEST_F(TVOpeningTest, DigitalTvTunesTheStoredChannelAndPlaysItsStream) {
  // The frequencies are in kHz and the channels 8 MHz wide. Channel 9 lies at 474000, and 57 is 48
  // channels further: 474000 + 48 * 8000 = 858000. Both frequencies carry the same file, so the
  // scan below has two channels to find.
  faketv::TFakeBdaTuner::SetFile(858000, Path("ch57.ts"));
  faketv::TFakeBdaTuner::SetFile(474000, Path("ch57.ts"));
  SetOption(QStringLiteral("WDMChannel_HDTV"), 57);
  MainForm->MenuItem(QStringLiteral("WDMHDTVOpenMenu"))->Click();
  ASSERT_TRUE(MainForm->FSession.FNetworkProvider) << Boxes.join(u'\n').toStdString();
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, QStringLiteral("//Zuv-HDTVWDM"));
  const QStringList names = FilterNames();
  for (const char* name : {"DVB-T Network Provider", "Fake DVB Tuner", "Inf Tee", "Zuv Transport Stream Selector", "MPEG2 Demultiplexer",
                           "Zuv TP/PS Writer Filter", "Zuv Audio Analizer"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name << "\n" << names.join(u'\n').toStdString();
  auto* tuner = Device<faketv::TFakeBdaTuner>(faketv::CLSID_FakeBdaTuner);
  ASSERT_TRUE(tuner);
  EXPECT_EQ(tuner->Nodes->Frequency, 858000u);
  EXPECT_EQ(tuner->Nodes->Bandwidth, 8u);
  // Strength 10000 without a quality reads as half.
  EXPECT_EQ(MainForm->FSession.GetSignalQualityText(), QStringLiteral("Quality: 50%"));
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("WDMCtlMenu"))->Visible);
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("N40"))->Enabled);

  ASSERT_TRUE(WaitFor([] { return FramesDrawn() >= 20; }, 20000)) << FramesDrawn();
  // The selector found ffmpeg's streams on its default ids.
  auto select = QueryAs<IAMStreamSelect>(FindFilterByCLSID(MainForm->FSession.FMediaGraphBuilder.Get(), CLSID_TransportDetectFilter).Get());
  ASSERT_TRUE(select);
  WCHAR* name = nullptr;
  ASSERT_EQ(select->Info(0, nullptr, nullptr, nullptr, nullptr, &name, nullptr, nullptr), S_OK);
  // 0100 is the packet id 0x100 that ffmpeg gives its first stream, and E0 the stream id of MPEG
  // video. The name was allocated for the caller, who frees it.
  EXPECT_EQ(WCharsToString(name), QStringLiteral("MPEG Video #0(0100:E0)"));
  CoTaskMemFree(name);

  // The scan finds the two frequencies that carry a stream; the teardown keeps the channel.
  EXPECT_EQ(Scan(), (std::vector<int>{9, 57}));
  // Leaves channel 57, with which the test began, so that the 9 read back after the teardown shows
  // that the current channel was stored. The same tuner object is retuned, without a new graph.
  MainForm->FSession.SetTunerChannel(9);
  EXPECT_EQ(tuner->Nodes->Frequency, 474000u);
  MainForm->ClearInterface();
  EXPECT_EQ(Stored("WDMChannel_HDTV"), 9);
  // Measured after the teardown, when the playback that fills the file has ended. Silence would
  // give 0.
  EXPECT_GT(leftRms(Path("played.wav")), 1000.0) << "the AC-3 sound played";
}

TEST_F(TVOpeningTest, AnalogueCardPlaysItsRawPinWithTunerCrossbarAndScan) {
  SetOption(QStringLiteral("WDMChannel_Anal"), 4);
  MainForm->MenuItem(QStringLiteral("WDMAnalogOpenMenu"))->Click();
  ASSERT_TRUE(MainForm->FSession.FMediaGraphBuilder) << Boxes.join(u'\n').toStdString();
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, QStringLiteral("//Zuv-AnalogWDM"));
  EXPECT_FALSE(MainForm->FSession.FNetworkProvider);
  EXPECT_FALSE(FilterNames().contains(QStringLiteral("Inf Tee"))) << "YUY2 is played as it comes";
  auto* card = Device<faketv::TFakeCapture>(faketv::CLSID_FakeCapture);
  ASSERT_TRUE(card && MainForm->FSession.FTuner && MainForm->FSession.FCrossbar && MainForm->FSession.FAnalogVideoDecoder);
  EXPECT_EQ(card->Channel, 4);
  EXPECT_EQ(card->InputType, TunerInputCable);
  // Keeps size() - 2 below from wrapping round. The order of the last two entries counts: the card
  // has to end in mode 1, after mode 2.
  ASSERT_GE(card->Modes.size(), 2u);
  EXPECT_EQ(card->Modes[card->Modes.size() - 2], 2);
  EXPECT_EQ(card->Modes.back(), 1);
  // The tuner input feeds the video decoder; the audio decoder takes the tuner's sound.
  EXPECT_EQ(card->Routes[0], 0);
  EXPECT_EQ(card->Routes[1], 3);
  EXPECT_EQ(MainForm->FSession.GetSignalQualityText(), QString()) << "analogue TV reports no quality";
  EXPECT_EQ(MainForm->MenuItem(QStringLiteral("N220"))->ShortCut, MainForm->MenuItem(QStringLiteral("N40"))->ShortCut);
  ASSERT_TRUE(WaitFor([] { return FramesDrawn() >= 10; }, 20000)) << FramesDrawn();

  EXPECT_EQ(Scan(), (std::vector<int>{4, 7}));
  // Cancelled before the first channel, the scan tunes nothing.
  const long before = card->Channel;
  // Queued before the scan starts, because Scan() waits and leaves no later moment to click. The
  // timer fires in the first turn of that wait, when the scan's window is already among the
  // top-level widgets.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* scan = dynamic_cast<TAutoTuneForm*>(w)) scan->CancelButton->click();
  });
  EXPECT_TRUE(Scan().empty());
  EXPECT_EQ(card->Channel, before);
  // The TV sound's line of the sound card takes the volume, silent while the graph plays it.
  TLineRecorder mixer;
  // The recorder lives on this stack frame, so it is taken out again right after the two volume
  // calls.
  SetAudioMixer(&mixer);
  MainForm->FSession.FWDMAudioIndex = 4;
  // Without processing the card's line carries the sound and gets half of the 16-bit range, 32768.
  // With processing the graph plays it, and the line gets 0, or the sound would be heard twice.
  MainForm->FSession.FWDMEnableAudioProcess = false;
  MainForm->FSession.SetVolume(0.5);
  MainForm->FSession.FWDMEnableAudioProcess = true;
  MainForm->FSession.SetVolume(0.5);
  SetAudioMixer(nullptr);
  EXPECT_EQ(mixer.Lines, (std::vector<std::pair<TMixerLine, int>>{{TMixerLine::Line, 32768}, {TMixerLine::Line, 0}}));
  // Differs from the 4 the test began with, so the 7 read back shows that the teardown stored the
  // current channel.
  MainForm->FSession.SetTunerChannel(7);
  MainForm->ClearInterface();
  EXPECT_EQ(Stored("WDMChannel_Anal"), 7);
}

TEST_F(TVOpeningTest, EncoderProgramStreamGoesThroughTeeDemultiplexerAndRecorder) {
  // Set before the menu click, since the stream has to be known when the graph is built.
  faketv::TFakeCapture::ProgramStream = Path("card.mpg");
  // Stands in for the user at the device settings: it saves the choices of the first page and
  // returns 1 as the dialog's result, so no modal window holds up the test.
  TWDMSetForm::SetModalHandler([](TWDMSetForm& form) {
    form.Pages->setCurrentIndex(0);
    form.SaveWDMInfo();
    return 1;
  });
  MainForm->MenuItem(QStringLiteral("WDMOpenMenu"))->Click();
  ASSERT_TRUE(MainForm->FSession.FMediaGraphBuilder) << Boxes.join(u'\n').toStdString();
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, QStringLiteral("//Zuv-WDM"));
  const QStringList names = FilterNames();
  for (const char* name : {"Fake Capture", "Inf Tee", "MPEG2 Demultiplexer", "Zuv TP/PS Writer Filter", "Zuv Audio Analizer"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name << "\n" << names.join(u'\n').toStdString();
  // The selector belongs to transport streams. Its absence tells this path from the digital TV
  // one, which shares the other filters.
  EXPECT_FALSE(names.contains(QStringLiteral("Zuv Transport Stream Selector")));
  ComPtr<IBaseFilter> demux = FindFilterByCLSID(MainForm->FSession.FMediaGraphBuilder.Get(), CLSID_MPEG2Demultiplexer);
  ASSERT_TRUE(demux);
  ComPtr<IPin> audio;
  ASSERT_EQ(demux->FindPin(u"MPEG Audio", audio.ReleaseAndGetAddressOf()), S_OK);
  // Finding the pin shows only that the demultiplexer offers the audio; a connected peer shows
  // that the graph goes on from there.
  EXPECT_TRUE(ConnectedPeer(audio.Get()));
  ASSERT_TRUE(WaitFor([] { return FramesDrawn() >= 20; }, 20000)) << FramesDrawn();
  MainForm->ClearInterface();
  EXPECT_GT(leftRms(Path("played.wav")), 1000.0) << "the MPEG audio played";
}

// A playlist entry or a command that names the capture pseudo-source opens the device as its menu
// item does.
TEST_F(TVOpeningTest, TheCapturePseudoSourceOpensTheDevice) {
  faketv::TFakeCapture::ProgramStream = Path("card.mpg");
  TWDMSetForm::SetModalHandler([](TWDMSetForm& form) {
    form.Pages->setCurrentIndex(0);
    form.SaveWDMInfo();
    return 1;
  });
  // The open returns false for this path even though the device does open, so success is read from
  // the graph, the current file name and the capture filter.
  EXPECT_FALSE(OpenAndWait(QStringLiteral("//Zuv-WDM"), 0, true, false));
  ASSERT_TRUE(MainForm->FSession.FMediaGraphBuilder) << Boxes.join(u'\n').toStdString();
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, QStringLiteral("//Zuv-WDM"));
  EXPECT_TRUE(FilterNames().contains(QStringLiteral("Fake Capture")));
  MainForm->ClearInterface();
}
