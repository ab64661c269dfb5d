// Subtitle streams inside a medium reach the main window as posted records: a header starts the
// stream's model, text samples add cues to it, and a whole file carried in the medium loads.
#include "PlaybackTestSupport.h"
#include "demux/common/CaptionPosts.h"
#include "foundation/options/OptionKeys.h"
#include "tests/support/SupWriter.h"
#include "subtitles/CaptionRendering.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// The helpers fill the records and post them to the main window's handle; At then asks a model
// what it shows at a given time. Tests post the header first, then the samples, and pump the
// message loop before they look at a model.
class CaptionStreamTest : public PlaybackTest {
 protected:
  void Header(int stream, int type, const QString& lang, const QByteArray& init = {}) {
    auto r = std::make_unique<TCaptionInitPost>();
    r->stream = stream;
    r->type = type;
    r->lang = lang;
    r->init = init;
    // The record's ownership goes with the message, so r must not be used after this.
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
  // The stream is either a small number or, for a filter, a pointer's value, hence TCaptionSource
  // and not int. The message can be changed for other kinds of picture record.
  void Picture(TCaptionSource stream, const QByteArray& data, int start, int stop, UINT msg = WM_POSTVOBSUBCAPTION) {
    auto r = std::make_unique<TVobSubCaptionPost>();
    r->stream = stream;
    r->data = data;
    r->start = start;
    r->stop = stop;
    PostCaption(MainForm->Handle(), msg, std::move(r));
  }
  static QString At(TSmiAnalysis* m, int ms) {
    QString text;
    TCaptionStyleList styles;
    TSmiArrayOfInt normal, forced;
    TSmiAnalysis* img = nullptr;
    // The model counts in units of 100 ns, 10000 to a millisecond. The cast comes before the
    // multiplication because a 32-bit int would overflow past 214748 ms, about three and a half
    // minutes. Only the text is kept of all that the call returns.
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
  // Posted records are handled only while messages are pumped; before this the models do not hold
  // the cues.
  PumpFor(100);
  TSmiAnalysis* base = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->FSmiFileName, QStringLiteral("*kor"));
  EXPECT_EQ(base->FSmiType, 2);
  // The empty probes lie outside the cues: 500 ms before the first, 6500 between 6000 and 7000,
  // and 12500 after the last has ended.
  EXPECT_TRUE(At(base, 500).isEmpty());
  EXPECT_TRUE(At(base, 2000).contains(QStringLiteral("첫째 자막")));
  EXPECT_TRUE(At(base, 6500).isEmpty());
  // Only the first line is looked for, so the check does not depend on how the break within the
  // cue is kept.
  EXPECT_TRUE(At(base, 8000).contains(QStringLiteral("둘째"))) << At(base, 8000).toStdString();
  EXPECT_TRUE(At(base, 12500).isEmpty());
  // Stream 2 is the second model of the list, made on the way with its default name.
  TSmiAnalysis* first = MainForm->GetSmiAnalysis(1, false);
  TSmiAnalysis* second = MainForm->GetSmiAnalysis(2, false);
  ASSERT_TRUE(first && second);
  // No header came for stream 1, yet its place in the list is filled, under the name eng. Stream
  // 2's header gave no language, and its model is called Eng.
  EXPECT_EQ(first->FSmiFileName, QStringLiteral("eng"));
  EXPECT_EQ(second->FSmiFileName, QStringLiteral("Eng"));
  EXPECT_TRUE(At(second, 2000).contains(QStringLiteral("second stream")));
}

TEST_F(CaptionStreamTest, ASubtitleFileInsideTheMediumLoadsIntoTheMainModel) {
  auto r = std::make_unique<TSubtitleFilePost>();
  // The contents travel in the record itself, so no file of this name has to exist.
  r->fileName = QStringLiteral("inside.srt");
  r->contents = QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\ninside\r\n");
  PostCaption(MainForm->Handle(), WM_POSTSUBTITLEFILE, std::move(r));
  PumpFor(100);
  TSmiAnalysis* base = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_TRUE(base);
  EXPECT_TRUE(At(base, 1500).contains(QStringLiteral("inside")));
}

TEST_F(CaptionStreamTest, TheLastSubtitlesOfMediaAreKeptThirtyDeep) {
  // Set by hand with nothing playing, because this path is what gets stored as the value beside
  // each subtitle's name.
  MainForm->FSession.FCurrentMediaFile = QStringLiteral("/films/a.mp4");
  // Numbers 0 to 30 make 31 entries, one over the limit, so number 0 drops out. Number 5 in
  // capitals then replaces its old entry and the count stays at 30; taken as a new name it would
  // have pushed out number 1 too.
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
  EXPECT_EQ(SettingsStore->ReadString(names.last()), QStringLiteral("/films/a.mp4"));
}

}  // namespace

namespace {

TEST_F(CaptionStreamTest, PictureStreamsGrowTheirModelsSampleBySample) {
  Header(0, stVOBSUB, QStringLiteral("eng"), "size: 720x576\npalette: 000000, ffffff");
  // Filler bytes will do, as this test reads the list and never draws the pictures. The later
  // picture is posted first to show that the list is sorted by start.
  Picture(0, QByteArray(120, '\x01'), 3000, 5500);
  Picture(0, QByteArray(80, '\x02'), 1000, 2000);
  PumpFor(100);
  TSmiAnalysis* base = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->FCaptionMode, 1);
  EXPECT_TRUE(base->FIsCustomVob);
  EXPECT_EQ(base->FSizeHeight, 576);
  const TMyWideStrings& list = *base->FClassList.at(0).SmiList;
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(EntryStart(list, 0), 1000) << "in start order";
  // The picture at 4 s was posted first but stands second in the list; its text is $00000000 all
  // the same.
  EXPECT_EQ(At(base, 4000), QStringLiteral("$00000000"));
  // XSUB streams are read the same way, in video coordinates.
  Header(2, stXSUB, QStringLiteral("eng"));
  PumpFor(100);
  EXPECT_TRUE(MainForm->GetSmiAnalysis(2, false)->FIsXSub);
}

TEST_F(CaptionStreamTest, BluRayStreamsGoToTheSubtitleLibrary) {
  Header(0, stHDMVSUB, QStringLiteral("eng"));
  const std::vector<QByteArray> sets = sup_writer::DisplaySets(sup_writer::BoxSup());
  ASSERT_EQ(sets.size(), 2u);
  // The first set shows the box from 3 s. The second clears it at 5.5 s and so has no length of
  // its own.
  Picture(0, sets[0], 3000, 5500);
  Picture(0, sets[1], 5500, 5500);
  PumpFor(100);
  TSmiAnalysis* base = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_EQ(base->FCaptionMode, 2);
  ISubRenderCaption* render = nullptr;
  // QueryInterface hands over a counted reference, which the Release at the end gives back.
  ASSERT_TRUE(SUCCEEDED(base->FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&render))));
  // Drawn for the caller's area, its frame told all the same.
  SIZE size{0, 0};
  EXPECT_TRUE(render->GetPictureSize(&size));
  EXPECT_EQ(size.cx, 720);
  // The top byte runs opposite to usual alpha: 0xFF is untouched and transparent, near 0 is
  // opaque. The layer must therefore start at 0xFF000000, not at zero.
  std::vector<std::uint32_t> layer(720 * 480, 0xFF000000u);
  // The time is in units of 100 ns: 40'000'000 is 4 s, while the box shows, and 60'000'000 below
  // is 6 s, after it was cleared.
  render->Render(layer.data(), 720, 480, 720 * 4, RECT{0, 0, 720, 480}, RECT{}, 40'000'000, 25);
  const std::uint32_t fill = layer[std::size_t(400) * 720 + 300];
  EXPECT_LT(fill >> 24, 10u) << "opaque";
  EXPECT_GT((fill >> 16) & 0xFF, 200u) << "red";
  // Without a fresh layer the red pixel of the first drawing would still be there, and the check
  // for clearing would fail.
  std::fill(layer.begin(), layer.end(), 0xFF000000u);
  render->Render(layer.data(), 720, 480, 720 * 4, RECT{0, 0, 720, 480}, RECT{}, 60'000'000, 25);
  EXPECT_EQ(layer[std::size_t(400) * 720 + 300], 0xFF000000u) << "cleared at 5.5 s";
  render->Release();
}

// Matroska blocks carry a Blu-ray display set whole (as ffmpeg writes them), a segment at a time,
// or split anywhere between: every way, the box shows from its set's time until the clearing set.
TEST_F(CaptionStreamTest, BluRaySamplesMayHoldAWholeDisplaySetOrAnyPartOfIt) {
  const std::vector<QByteArray> segments = sup_writer::Segments(sup_writer::BoxSup());
  ASSERT_EQ(segments.size(), 8u) << "showing: composition, window, palette, object, end; clearing: three";
  const struct {
    const char* name;
    std::vector<std::size_t> ends;  // where each sample ends, in segments
  } splits[] = {{"whole sets", {5, 8}}, {"a segment a sample", {1, 2, 3, 4, 5, 6, 7, 8}}, {"two, three, three", {2, 5, 8}},
                {"the composition alone", {1, 5, 6, 8}}};
  for (const auto& split : splits) {
    SCOPED_TRACE(split.name);
    Header(0, stHDMVSUB, QStringLiteral("eng"));
    std::size_t from = 0;
    // Each end is one past the sample's last segment. With {2, 5, 8} the samples hold segments 0
    // to 1, 2 to 4 and 5 to 7; the first two belong to the showing set and the third clears it.
    for (std::size_t end : split.ends) {
      QByteArray sample;
      for (std::size_t i = from; i < end; ++i) sample += segments[i];
      // A block's time is that of its first segment's set.
      Picture(0, sample, from < 5 ? 3000 : 5500, -1000);
      from = end;
    }
    PumpFor(100);
    TSmiAnalysis* base = MainForm->GetSmiAnalysis(-1, false);
    ASSERT_EQ(base->FCaptionMode, 2);
    ISubRenderCaption* render = nullptr;
    ASSERT_TRUE(SUCCEEDED(base->FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&render))));
    // Draws into a new layer at every call, so no probe sees what an earlier one drew. It returns
    // the pixel at x 300, y 400, which lies inside the box.
    auto fillAt = [&](std::int64_t ms) {
      std::vector<std::uint32_t> layer(720 * 480, 0xFF000000u);
      render->Render(layer.data(), 720, 480, 720 * 4, RECT{0, 0, 720, 480}, RECT{}, ms * 10000, 25);
      return layer[std::size_t(400) * 720 + 300];
    };
    EXPECT_EQ(fillAt(2000), 0xFF000000u) << "nothing before the set";
    const std::uint32_t fill = fillAt(4000);
    EXPECT_LT(fill >> 24, 10u) << "opaque";
    EXPECT_GT((fill >> 16) & 0xFF, 200u) << "red";
    EXPECT_EQ(fillAt(6000), 0xFF000000u) << "cleared at 5.5 s";
    render->Release();
  }
}

TEST_F(CaptionStreamTest, AFiltersRecordsFeedTheFiltersOwnModel) {
  int anchor = 0;
  // The address of a local variable serves as the filter's identity. There is no filter behind it,
  // so handling these records must not call through the pointer.
  const auto filter = reinterpret_cast<TCaptionSource>(&anchor);
  Header(filter, stUTF8, QStringLiteral("jpn"));
  Text(filter, QStringLiteral("from a filter"), 1000, 3000);
  Text(filter, QStringLiteral("again"), 4000, 5000);
  PumpFor(100);
  TSmiAnalysis* own = MainForm->GetSmiAnalysis(1, false);
  ASSERT_TRUE(own) << "the filter's model joins the list";
  // A header and two texts from the same source share one model, so the list has no second.
  EXPECT_FALSE(MainForm->GetSmiAnalysis(2, false)) << "one model per filter";
  EXPECT_TRUE(At(own, 2000).contains(QStringLiteral("from a filter")));
}

}  // namespace
