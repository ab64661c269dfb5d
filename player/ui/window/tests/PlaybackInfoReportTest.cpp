// The advanced playback information of a playing medium: the graph listed last filter first, the
// decoders and formats, the processing lines that follow the settings, and its window.
#include <QPlainTextEdit>
#include "foundation/language/MessageTexts.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "pipeline/diagnostics/AdvFilterInfo.h"
#include "player/ui/window/MediaInfoForm.h"
#include <QTreeWidget>

namespace {
class PlaybackInfoReportTest : public PlaybackTest {};
}  // namespace

TEST_F(PlaybackInfoReportTest, TheReportOfAPlayingMedium) {
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  AudioPitch = 1105;
  QStringList lines, videoFormat, audioFormat;
  QString video, audio;
  MainForm->FillAdvInfo(lines, video, audio, videoFormat, audioFormat);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front(), APIPrimaryStr);
  // The graph's filters, the last listed first.
  std::vector<TGraphFilterName> names;
  GetGraphFilterNames(MainForm->FSession.FMediaGraphBuilder.Get(), names, true);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(lines[1], QStringLiteral("0) - ") + names.back().name);
  EXPECT_EQ(lines[int(names.size())], QStringLiteral("%1) - %2").arg(names.size() - 1).arg(names.front().name));
  EXPECT_TRUE(lines.contains(APIDecoderStr + video));
  ASSERT_GE(videoFormat.size(), 2);
  EXPECT_TRUE(videoFormat[1].startsWith(QStringLiteral("96 x 64"))) << videoFormat[1].toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Internal brightness: 100%")));
  EXPECT_TRUE(lines.contains(QStringLiteral("+Tempo or Pitch: 110%")));
  AudioPitch = 1000;
  lines.clear();
  MainForm->FillAdvInfo(lines, video, audio, videoFormat, audioFormat);
  EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Tempo")));
  // The plug-ins' enabled effects are listed under their headings, with their libraries.
  const QString gain = QStringLiteral(ZUV_BINARY_DIR "/tests/dspplugins/dsp_gain.so");
  ASSERT_EQ(MainForm->AudioPlugInList.Add(gain), 0);
  MainForm->AudioPlugInList.Enable(gain, 1, true);
  SetOption(QStringLiteral("UseAudioPlugIn"), 1);
  lines.clear();
  MainForm->FillAdvInfo(lines, video, audio, videoFormat, audioFormat);
  const qsizetype heading = lines.indexOf(QStringLiteral("+Audio Plugin"));
  ASSERT_GE(heading, 0);
  EXPECT_EQ(lines.value(heading + 1), QStringLiteral("  -Count(dsp_gain.so)"));
  EXPECT_FALSE(lines.value(heading + 2).startsWith(QStringLiteral("  -")));
  MainForm->AudioPlugInList.FreeAll();
  SetOption(QStringLiteral("UseAudioPlugIn"), 0);
  // The codec module beside the program is listed with its size, not as missing.
  const QStringList codec = lines.filter(QStringLiteral("+libcodec.so: "));
  ASSERT_EQ(codec.size(), 1);
  EXPECT_FALSE(codec[0].endsWith(QStringLiteral("Missed")));

  // The command opens the window with the report and closes it again.
  MainForm->MenuItem(QStringLiteral("AdvPlayInfoMenu"))->Click();
  ASSERT_TRUE(MainForm->FMediaInfoForm);
  EXPECT_TRUE(MainForm->FMediaInfoForm->Memo1->toPlainText().contains(APIAudioDSPStr));
  MainForm->MenuItem(QStringLiteral("AdvPlayInfoMenu"))->Click();
  PumpFor(20);
  EXPECT_FALSE(MainForm->FMediaInfoForm);
}

// The filter window: one node per filter, the last listed first, the file source as "Source".
TEST_F(PlaybackInfoReportTest, TheFilterWindowListsTheGraph) {
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  MainForm->MenuItem(QStringLiteral("N321"))->Click();
  ASSERT_TRUE(MainForm->FFilterInfoForm);
  std::vector<TGraphFilterName> names;
  GetGraphFilterNames(MainForm->FSession.FMediaGraphBuilder.Get(), names, true);
  QTreeWidget* tree = MainForm->FFilterInfoForm->TreeView1;
  ASSERT_EQ(tree->topLevelItemCount(), int(names.size()));
  // The graph lists its file source last: it comes first, by its role.
  EXPECT_EQ(names.back().name, QStringLiteral("MP4 Source"));
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Source"));
  EXPECT_EQ(tree->topLevelItem(1)->text(0), names[names.size() - 2].name);
  MainForm->MenuItem(QStringLiteral("N321"))->Click();
  PumpFor(20);
  EXPECT_FALSE(MainForm->FFilterInfoForm);
}

// The short information names the file, where it stands and its picture; nothing without a medium.
TEST_F(PlaybackTest, TheSimplePlaybackInformationIsAShortMessage) {
  MainForm->MenuItem(QStringLiteral("SimplePlayInfoMenu"))->Click();
  EXPECT_TRUE(LastMessage().isEmpty());
  ASSERT_TRUE(OpenAndWait(Fixture("gop25.mp4"), 0, false, false));
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 10000000; }, 5000));
  MainForm->MenuItem(QStringLiteral("SimplePlayInfoMenu"))->Click();
  const QStringList lines = LastMessage().split(u'\r');
  ASSERT_GE(lines.size(), 3) << LastMessage().toStdString();
  EXPECT_TRUE(lines[0].contains(QLatin1String("gop25"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QLatin1String("00:00:06"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith(QLatin1String("96x64"))) << lines[2].toStdString();
}
