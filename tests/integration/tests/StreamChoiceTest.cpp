// Which of several tracks of a kind plays first, and how the stream menu lists them.
#include "IntegrationSupport.h"
#include "platform/dshow/GraphInterfaces.h"
#include "tests/integration/PlaybackGraph.h"

TEST(StreamChoice, TheEnabledSoundTrackPlaysAndEveryTrackIsListed) {
  INTEGRATION_FIXTURE("two-audio.mp4", path, probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error)) << error.toStdString();
  auto* select = static_cast<IAMStreamSelect*>(g.Splitter());
  DWORD count = 0;
  ASSERT_EQ(select->Count(&count), S_OK);
  std::vector<std::pair<QString, bool>> audio;
  for (LONG i = 0; i < LONG(count); ++i) {
    DWORD flags = 0, group = 0;
    WCHAR* name = nullptr;
    ASSERT_EQ(select->Info(i, nullptr, &flags, nullptr, &group, &name, nullptr, nullptr), S_OK);
    if (group == 1) audio.emplace_back(WCharsToString(name), flags == AMSTREAMSELECTINFO_EXCLUSIVE);
    CoTaskMemFree(name);
  }
  ASSERT_EQ(audio.size(), 2u);
  EXPECT_TRUE(audio[0].first.startsWith(QStringLiteral("A: eng AAC"))) << audio[0].first.toStdString();
  EXPECT_TRUE(audio[1].first.startsWith(QStringLiteral("A: fre Commentary AAC"))) << audio[1].first.toStdString();
  EXPECT_TRUE(audio[0].second);
  EXPECT_FALSE(audio[1].second);

  // The first sound track is the one delivered, although the second has more frames.
  ASSERT_EQ(g.RunToEnd(), S_OK);
  std::vector<std::string> mismatches;
  CompareStream("audio", g.AudioSink()->Samples(), ExpectedAudio(*probe), mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}
