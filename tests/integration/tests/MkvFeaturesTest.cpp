// What a Matroska file holds beside its packets: chapters through the splitter's chapter bag,
// subtitle tracks posted to the main window, and attached fonts registered while it is open.
#include <QFontDatabase>
#include <set>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "MkvExpectations.h"
#include "demux/common/CaptionPosts.h"
#include "demux/mkv/MkvDemuxer.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/gfx/PrivateFonts.h"
#include "platform/win32/messages/WindowMessages.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/TestChildProcess.h"

namespace {

// Starts are in 100 ns units counted from the first cluster. The defaulted comparison lets gtest
// compare whole lists, and PrintTo makes a mismatch readable.
struct TChapter {
  std::int64_t start;
  QString title;
  bool operator==(const TChapter&) const = default;
};
void PrintTo(const TChapter& c, std::ostream* os) { *os << c.start << " " << c.title.toStdString(); }

// ffprobe's chapters, their starts in 100 ns less the first cluster's time.
std::vector<TChapter> probeChapters(const QString& path, std::int64_t shift) {
  QByteArray out;
  // If ffprobe gives no output, the JSON parses to an empty document and the list comes back
  // empty; the caller's check on the count catches that.
  RunTestProgram(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_chapters"),
                                             QStringLiteral("-of"), QStringLiteral("json"), path},
                 &out, 30000);
  std::vector<TChapter> list;
  for (const QJsonValue v : QJsonDocument::fromJson(out).object().value(QStringLiteral("chapters")).toArray()) {
    const QJsonObject c = v.toObject();
    // start_time is a string of decimal seconds, so "1.5" becomes 15000000. Rounding, not
    // truncating, keeps a product that lands just under a whole number from losing a tick.
    list.push_back({std::int64_t(std::nearbyint(c.value(QStringLiteral("start_time")).toString().toDouble() * 1e7)) - shift,
                    c.value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString()});
  }
  return list;
}

// One record serves all three caption messages, and what a message lacks stays zero or empty. An
// init post has no times and keeps its language in text; a picture post has no text and keeps its
// data in init.
struct TPost {
  UINT msg;
  std::int32_t stream, type;
  QString text;
  QByteArray init;
  std::int64_t start, stop;
};
// Global because the window procedure is a plain function with nowhere else to put its results. It
// keeps the order of arrival across tests, so each test clears it before the posts it wants to
// count.
std::vector<TPost> gPosts;

LRESULT collect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessagePayload payload = TakeMessagePayload();
  if (msg == WM_POSTCAPTIONINIT) {
    // Only the message number tells which type the payload has, so each cast must stay under its
    // own message. The fields are copied into gPosts because r is a pointer into the local
    // payload.
    auto* r = static_cast<TCaptionInitPost*>(payload.get());
    gPosts.push_back({msg, r->stream, r->type, r->lang, r->init, 0, 0});
  } else if (msg == WM_POSTTEXTCAPTION) {
    auto* r = static_cast<TTextCaptionPost*>(payload.get());
    gPosts.push_back({msg, r->stream, r->type, r->text, {}, r->start, r->stop});
  } else if (msg == WM_POSTVOBSUBCAPTION) {
    auto* r = static_cast<TVobSubCaptionPost*>(payload.get());
    gPosts.push_back({msg, std::int32_t(r->stream), 0, QString(), r->data, r->start, r->stop});
  } else {
    // Zero answers the caption posts alone; other messages, such as those of the window's
    // creation, need the default reply.
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  return 0;
}

void pumpMessages(HWND window) {
  // Posts wait in the window's queue until they are dispatched here, so gPosts is complete only
  // after this call. PeekMessage does not wait: the loop ends once the queue is empty.
  MSG msg;
  while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

bool openMkv(Tdemuxer* d) { return OpenMkvDemuxer(d); }

// The program registers its font module at start, before any file is opened.
const bool gFontModule = (RegisterPrivateFontModule(), true);

}  // namespace

TEST(MkvFeatures, ChaptersReachTheChapterBag) {
  MKV_FIXTURE("features.mkv", path, probe, info);
  // The first cluster's time is cut to whole milliseconds before it becomes 100 ns units: 23456789
  // ns gives 23 ms, then 230000. Without a cluster time the shift is 0.
  const std::vector<TChapter> expected = probeChapters(path, info->firstClusterNs.value_or(0) / 1000000 * 10000);
  // A fixed count keeps two empty lists from passing as equal.
  ASSERT_EQ(expected.size(), 3u);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterMKV)) << error.toStdString();
  std::vector<TChapter> got;
  for (DWORD i = 0; i < g.Splitter()->ChapGetCount(); ++i) {
    REFERENCE_TIME t = 0;
    BSTR name = nullptr;
    ASSERT_EQ(g.Splitter()->ChapGet(i, &t, &name), S_OK);
    got.push_back({t, name ? WCharsToString(name) : QString()});
  }
  EXPECT_EQ(got, expected);
}

TEST(MkvFeatures, SubtitleTracksArePostedWithTheirTimes) {
  MKV_FIXTURE("features.mkv", path, probe, info);
  gPosts.clear();
  HWND window = CreateMessageWindow(collect);
  ASSERT_TRUE(window);
  {
    // The demuxer gets the window its posts go to. It is closed at the end of this block, before
    // the messages are pumped, so the payloads have to outlive it.
    TDemuxerPtr d = OpenDemuxer(path, openMkv, window);
    ASSERT_TRUE(d);
    ASSERT_GE(d->sub->id, 0);
    EXPECT_EQ(QString::fromUtf16(d->s_streams[d->sub->id]->lang), QStringLiteral("ger[Lyrics]"));
    // Reading the video to its end takes the demuxer through the file, and the subtitle blocks it
    // meets on the way are posted; the pictures themselves are not looked at.
    while (FillStreamBuffer(d->video)) {
    }
  }
  pumpMessages(window);
  DestroyWindow(window);
  // ffprobe's subtitle packets in stream order: the SRT track, then the ASS track.
  const std::int64_t firstMs = info->firstClusterNs.value_or(0) / 1000000;
  std::vector<const TProbeStream*> subs;
  for (const TProbeStream& s : probe->streams)
    if (s.codecType == QLatin1String("subtitle")) subs.push_back(&s);
  ASSERT_EQ(subs.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // Posts number the subtitle tracks from 1, as 0 stands for the current track: k = 0 looks for
    // stream 1.
    const std::int32_t number = k + 1;
    std::vector<TPost> init, text;
    for (const TPost& p : gPosts)
      if (p.stream == number) (p.msg == WM_POSTCAPTIONINIT ? init : text).push_back(p);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].type, k == 0 ? stText : stASS);
    // The ASS header is expected with a UTF-8 byte order mark in front of its first section.
    if (k == 1) EXPECT_TRUE(init[0].init.startsWith("\xEF\xBB\xBF[Script Info]"));
    const std::vector<TProbePacket> packets = probe->PacketsOf(subs[std::size_t(k)]->index);
    ASSERT_EQ(text.size(), packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) {
      // ffprobe's ticks become 100 ns units, then milliseconds, then lose the first cluster's
      // time: 15230000 gives 1523, and with a first cluster at 23 ms the post must start at 1500.
      const std::int64_t start = ProbeTicksToHns(*packets[i].pts, *subs[std::size_t(k)]) / 10000 - firstMs;
      EXPECT_EQ(text[i].start, start);
      EXPECT_GT(text[i].stop, text[i].start);
    }
    // Only the end is compared, so anything the post carries ahead of the spoken words does not
    // matter.
    EXPECT_TRUE(text[0].text.endsWith(k == 0 ? QStringLiteral("Hello") : QStringLiteral("First line"))) << text[0].text.toStdString();
  }
  // The current track (the first) is also posted as stream 0.
  EXPECT_TRUE(std::any_of(gPosts.begin(), gPosts.end(), [](const TPost& p) { return p.stream == 0; }));
}

// A picture stays until the next replaces it, so after a seek the main window is given the one
// in force at the target (ffprobe's last packet before it) ahead of those after it, each once: as
// mkvmerge, ffmpeg and ffmpeg's dvdsub write them (the box shows from 3.0 s and is cleared at
// 5.5 s, but for dvdsub, which has no end).
TEST(MkvFeatures, APictureInForceAtASeekTargetIsPostedAtTheSeek) {
  for (const char* file : {"pgs.mkv", "pgs-ffmpeg.mkv", "dvdsub.mkv"}) {
    SCOPED_TRACE(file);
    MKV_FIXTURE(file, path, probe, info);
    const std::int64_t firstMs = info->firstClusterNs.value_or(0) / 1000000;
    // This gathers the packets of every subtitle stream, while the posts below are taken from
    // stream 1 alone, so the fixtures must hold a single subtitle track.
    std::vector<std::int64_t> starts;
    for (const TProbeStream& st : probe->streams)
      if (st.codecType == QLatin1String("subtitle"))
        for (const TProbePacket& p : probe->PacketsOf(st.index)) starts.push_back(ProbeTicksToHns(*p.pts, st) / 10000 - firstMs);
    ASSERT_FALSE(starts.empty());
    HWND window = CreateMessageWindow(collect);
    ASSERT_TRUE(window);
    // One target before the box shows, one while it is up and one after it is cleared.
    for (const double seconds : {2.0, 4.2, 5.8}) {
      SCOPED_TRACE(QString::number(seconds).toStdString());
      const auto target = std::int64_t(seconds * 1000);
      TDemuxerPtr d = OpenDemuxer(path, openMkv, window);
      ASSERT_TRUE(d);
      ASSERT_GE(d->sub->id, 0);
      // Posts made by opening the file are pumped out and dropped before the seek. In the other
      // order they would be counted as the seek's own.
      pumpMessages(window);
      gPosts.clear();
      ASSERT_GE(SeekDemuxer(d.get(), SeekAbsolute, 1, seconds), 0);
      while (FillStreamBuffer(d->video)) {
      }
      pumpMessages(window);
      std::vector<std::int64_t> posted;
      // The current track is posted a second time as stream 0; counting that copy too would break
      // the check that each picture comes once.
      for (const TPost& p : gPosts)
        if (p.msg == WM_POSTVOBSUBCAPTION && p.stream == 1) posted.push_back(p.start);
      // Gives the last start at or before the target, or -1 when there is none; the list must be
      // in rising order. With starts 3000 and 5500, target 2000 gives -1, 4200 gives 3000 and 5800
      // gives 5500.
      auto inForce = [&](const std::vector<std::int64_t>& list) {
        std::int64_t shown = -1;
        for (std::int64_t t : list)
          if (t <= target) shown = t;
        return shown;
      };
      EXPECT_EQ(inForce(posted), inForce(starts));
      std::vector<std::int64_t> after, expectedAfter;
      std::copy_if(posted.begin(), posted.end(), std::back_inserter(after), [&](std::int64_t t) { return t > target; });
      std::copy_if(starts.begin(), starts.end(), std::back_inserter(expectedAfter), [&](std::int64_t t) { return t > target; });
      EXPECT_EQ(after, expectedAfter);
      // A set drops repeats, so a picture posted twice makes it smaller than the list.
      EXPECT_EQ(std::set<std::int64_t>(posted.begin(), posted.end()).size(), posted.size()) << "each once";
    }
    DestroyWindow(window);
  }
}

TEST(MkvFeatures, AttachedFontIsRegisteredWhileTheFileIsOpen) {
  MKV_FIXTURE("features.mkv", path, probe, info);
  // QGuiApplication keeps references to argc and argv, so they must live as long as it does. An
  // application that already exists is used instead, since Qt allows one at a time.
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) app = new QGuiApplication(argc, argv);
  ASSERT_TRUE(gFontModule);
  // Declared outside the block so that the same font can be asked for again after the demuxer has
  // closed.
  int id = -1;
  {
    TDemuxerPtr d = OpenDemuxer(path, openMkv);
    ASSERT_TRUE(d);
    const Tmkv_priv* priv = MkvPriv(d.get());
    ASSERT_EQ(priv->attachments.size(), 1u);
    EXPECT_EQ(priv->attachments[0].file_name, "DejaVuSans.ttf");
    ASSERT_TRUE(priv->attachments[0].font_handle);
    // The handle is Qt's font id plus one, which leaves null free to mean no font: id 0 is kept as
    // 1.
    id = int(reinterpret_cast<std::intptr_t>(priv->attachments[0].font_handle)) - 1;
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("DejaVu Sans")));
  }
  EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty());
}

TEST(MkvFeatures, WebmVp9AndOpusPlay) {
  MKV_FIXTURE("vp9-opus.webm", path, probe, info);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterMKV)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink());
  ASSERT_TRUE(g.AudioSink());
  std::vector<std::string> mismatches;
  // MkvExpectedPackets writes to the same list, so a disagreement between the tools on the count
  // is reported as a failure too.
  CompareStream("video", g.VideoSink()->Samples(), MkvExpectedPackets(*info, *probe, QStringLiteral("video"), mismatches).packets,
                mismatches);
  CompareStream("audio", g.AudioSink()->Samples(), MkvExpectedPackets(*info, *probe, QStringLiteral("audio"), mismatches).packets,
                mismatches);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

// Two sound tracks: the menu lists both with their languages, the one the file marks default
// plays (mkvmerge marks the MP3 track, not the AAC one ffmpeg made), and choosing the other
// makes its packets the ones delivered.
TEST(MkvFeatures, TheOtherSoundTrackCanBeChosen) {
  MKV_FIXTURE("two-audio.mkv", path, probe, info);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterMKV)) << error.toStdString();
  auto* select = static_cast<IAMStreamSelect*>(g.Splitter());
  DWORD count = 0;
  ASSERT_EQ(select->Count(&count), S_OK);
  // The third entry is not a sound track: the loop below reads the first two only.
  ASSERT_EQ(count, 3u);
  LONG aac = -1, current = -1;
  QString mp3Name;
  for (LONG i = 0; i < 2; ++i) {
    DWORD flags = 0, group = 0;
    WCHAR* name = nullptr;
    ASSERT_EQ(select->Info(i, nullptr, &flags, nullptr, &group, &name, nullptr, nullptr), S_OK);
    EXPECT_EQ(group, 1u);
    const QString text = WCharsToString(name);
    // Info hands over a string the caller must free, so it is copied first.
    CoTaskMemFree(name);
    if (text.contains(QLatin1String("AAC")))
      aac = i;
    else
      mp3Name = text;
    // The exclusive flag marks the entry now playing.
    if (flags == AMSTREAMSELECTINFO_EXCLUSIVE) current = i;
  }
  ASSERT_GE(aac, 0);
  EXPECT_NE(current, aac);
  EXPECT_TRUE(mp3Name.startsWith(QStringLiteral("A: ger"))) << mp3Name.toStdString();
  // Choosing the track that already plays is refused, so this has to be tried before the switch.
  EXPECT_EQ(select->Enable(current, AMSTREAMSELECTENABLE_ENABLE), E_FAIL);
  ASSERT_EQ(select->Enable(aac, AMSTREAMSELECTENABLE_ENABLE), S_OK);
  ASSERT_EQ(g.RunToEnd(), S_OK);
  const TProbeStream* chosen = nullptr;
  for (const TProbeStream& s : probe->streams)
    if (s.codecType == QLatin1String("audio") && s.codecName == QLatin1String("aac")) chosen = &s;
  ASSERT_TRUE(chosen);
  const std::vector<TRecordedSample> got = g.AudioSink()->Samples();
  const std::vector<TProbePacket> want = probe->PacketsOf(chosen->index);
  ASSERT_FALSE(got.empty());
  // Pairs are counted from the end, so a different number of frames at the start does not shift
  // them: k = 1 compares the last frame of each. At most 20 sizes are compared.
  for (std::size_t k = 1; k <= std::min<std::size_t>(20, got.size()); ++k)
    EXPECT_EQ(got[got.size() - k].size, want[want.size() - k].size) << "frame " << k << " from the end";
}
