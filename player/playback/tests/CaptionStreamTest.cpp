// Subtitle streams inside a medium reach the main window as posted records: a header starts the
// stream's model, text samples add cues to it, and a whole file carried in the medium loads.
#include "PlaybackTestSupport.h"
#include "demux/common/CaptionPosts.h"
#include "foundation/options/OptionKeys.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// Feeds the main window the records a medium's subtitle streams would post, without playing
// anything. Posting only queues a record, so each test has to pump messages before it reads the
// models.
class CaptionStreamTest : public PlaybackTest {
 protected:
  void Header(int stream, int type, const QString& lang, const QByteArray& init = {}) {
    auto r = std::make_unique<TCaptionInitPost>();
    r->stream = stream;
    r->type = type;
    r->lang = lang;
    r->init = init;
    // The record is moved into the post, so r is empty afterwards and must not be touched.
    PostCaption(MainForm->Handle(), WM_POSTCAPTIONINIT, std::move(r));
  }
  void Text(int stream, const QString& text, int start, int stop, int type = stUTF8) {
    auto r = std::make_unique<TTextCaptionPost>();
    r->stream = stream;
    r->text = text;
    r->start = start;
    r->stop = stop;
    r->type = type;
    PostCaption(MainForm->Handle(), WM_POSTTEXTCAPTION, std::move(r));
  }
  // Asks a model for its text at a moment given in milliseconds. The model counts in
  // 100-nanosecond units, so 2000 becomes 20000000. The styles, index lists and image are outputs
  // the call demands and are dropped; an empty result means no cue covers that moment.
  static QString At(TSmiAnalysis* m, int ms) {
    QString text;
    TCaptionStyleList styles;
    TSmiArrayOfInt normal, forced;
    TSmiAnalysis* img = nullptr;
    m->GetCurrentInfo(std::int64_t(ms) * 10000, false, text, styles, normal, forced, img);
    return text;
  }
};

TEST_F(CaptionStreamTest, TextSamplesBecomeCuesOfTheStreamsModel) {
  Header(0, stUTF8, QStringLiteral("kor"));
  Header(2, stUTF8, QString());
  Text(0, QStringLiteral("첫째 자막"), 1000, 6000);
  Text(0, QStringLiteral("둘째\n자막"), 7000, 12000);
  Text(2, QStringLiteral("second stream"), 1000, 3000);
  PumpFor(100);
  TSmiAnalysis* base = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->FSmiFileName, QStringLiteral("*kor"));
  EXPECT_EQ(base->FSmiType, 2);
  // The probes fall before the first cue, inside it, in the gap between 6000 and 7000, inside the
  // second cue and after its end at 12000.
  EXPECT_TRUE(At(base, 500).isEmpty());
  EXPECT_TRUE(At(base, 2000).contains(QStringLiteral("첫째 자막")));
  EXPECT_TRUE(At(base, 6500).isEmpty());
  // Only the first line of the cue is looked for, so the check does not depend on how the model
  // keeps the line break.
  EXPECT_TRUE(At(base, 8000).contains(QStringLiteral("둘째"))) << At(base, 8000).toStdString();
  EXPECT_TRUE(At(base, 12500).isEmpty());
  // Stream 2 is the second model of the list, made on the way with its default name.
  TSmiAnalysis* first = MainForm->GetSmiAnalysis(1, false);
  // Index -1 is the main model, which stream 0 filled. Stream 1 never had a header and is named
  // "eng", while stream 2 had one with an empty language and is named "Eng"; the two differ only
  // in case.
  TSmiAnalysis* second = MainForm->GetSmiAnalysis(2, false);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->FSmiFileName, QStringLiteral("eng"));
  EXPECT_EQ(second->FSmiFileName, QStringLiteral("Eng"));
  EXPECT_TRUE(At(second, 2000).contains(QStringLiteral("second stream")));
}

TEST_F(CaptionStreamTest, ASubtitleFileInsideTheMediumLoadsIntoTheMainModel) {
  auto r = std::make_unique<TSubtitleFilePost>();
  r->fileName = QStringLiteral("inside.srt");
  r->contents = QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\ninside\r\n");
  PostCaption(MainForm->Handle(), WM_POSTSUBTITLEFILE, std::move(r));
  PumpFor(100);
  TSmiAnalysis* base = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_TRUE(base);
  EXPECT_TRUE(At(base, 1500).contains(QStringLiteral("inside")));
}

TEST_F(CaptionStreamTest, TheLastSubtitlesOfMediaAreKeptThirtyDeep) {
  MainForm->FCurrentMediaFile = QStringLiteral("/films/a.mp4");
  // Entries 0 to 30 make 31, one over the limit, so 0 drops out and 1 to 30 remain. Naming number
  // 5 again replaces its entry instead of adding one, which keeps the count at 30.
  for (int i = 0; i < 31; ++i) MainForm->UpdateSubFileInfo(QStringLiteral("/subs/%1.srt").arg(i));
  MainForm->UpdateSubFileInfo(QStringLiteral("/SUBS/5.SRT"));  // again, in other letters: moved last
  TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), false);
  ASSERT_TRUE(key.Open());
  QStringList names;
  SettingsStore->GetValueNames(names);
  ASSERT_EQ(names.size(), 30);
  EXPECT_FALSE(names.contains(QStringLiteral("/subs/0.srt"))) << "the oldest went";
  EXPECT_TRUE(names.contains(QStringLiteral("/subs/1.srt")));
  EXPECT_FALSE(names.contains(QStringLiteral("/subs/5.srt")));
  EXPECT_EQ(names.last(), QStringLiteral("/SUBS/5.SRT"));
  // The subtitle's path is the value's name and the medium is its data, so one medium can own
  // several entries but a subtitle belongs to one medium.
  EXPECT_EQ(SettingsStore->ReadString(names.last()), QStringLiteral("/films/a.mp4"));
}

}  // namespace
