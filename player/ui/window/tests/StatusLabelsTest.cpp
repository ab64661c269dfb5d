// The codec labels on real media: the format name and tag, the source channels and bit rate.
#include <QProcess>
#include "controls/SkinLabel.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {

class StatusLabelsTest : public PlaybackTest {};

// What ffprobe says of the first audio stream: channels and bit rate in kbit/s.
std::pair<int, int> Probe(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                      QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                                      QStringLiteral("stream=channels,bit_rate"), QStringLiteral("-of"),
                                      QStringLiteral("default=nw=1:nk=1"), file});
  p.waitForFinished(20000);
  const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  if (lines.size() < 2) return {0, 0};
  return {lines[0].toInt(), lines[1].toInt() / 1000};
}

}  // namespace

TEST_F(StatusLabelsTest, TheCodecLabelsNameTheFormatOfThePlayingAudio) {
  struct Case {
    const char* file;
    const char* type;
    int kind;
  };
  const Case cases[] = {{"h264-aac.mp4", "aac", 8}, {"cbr.mp3", "mp3", 1}, {"ac3-51.mp4", "ac3", 3}};
  auto label = [](int id) {
    auto* l = new TSkinLabel(MainForm->FVideoHost);
    l->Tag = id;
    MainForm->FSkinLabelList.push_back(l);
    return l;
  };
  TSkinLabel *type = label(0x6006), *tag = label(0x601c), *channels = label(0x600a), *rate = label(0x6014);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString file = Fixture(c.file);
    Play({file});
    ASSERT_TRUE(WaitFor([this] { return Running(); }, 15000));
    MainForm->UpdateStatusLabels(true, false, 0, 0, 0);
    EXPECT_EQ(type->Caption(), QString::fromLatin1(c.type));
    EXPECT_EQ(MainForm->FSession.FAudioCodecNumType, c.kind);
    EXPECT_FALSE(tag->Caption().isEmpty());
    const auto [probedChannels, probedRate] = Probe(file);
    EXPECT_EQ(channels->Caption().toInt(), probedChannels);
    EXPECT_NEAR(rate->Caption().toInt(), probedRate, probedRate / 10 + 1);
  }
}
