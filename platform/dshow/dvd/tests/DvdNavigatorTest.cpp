// The navigator over a title set dvdauthor made: its packs reach the video and audio pins in the
// disc's order, timed from 0; the title and chapter counts; a saved place loads again; folders
// that are no DVD are refused; and discs whose commands loop without playing stop with an error.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include "platform/com/ComStream.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/dvd/DvdNavLibrary.h"
#include "platform/dshow/dvd/DvdNavigator.h"
#include "platform/dshow/dvd/DvdState.h"
#include "platform/dshow/dvd/DvdTrial.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "tests/support/TestChildProcess.h"

namespace {

// Takes whatever the navigator sends and keeps the packs and their times.
class TPackSink : public TBCBaseFilter {
 public:
  class TPin : public TBCBaseInputPin {
   public:
    TPin(TPackSink* f, HRESULT* phr) : TBCBaseInputPin("sink", f, &f->FLock, phr, QStringLiteral("In")), FSink(f) {}
    HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
    HRESULT Receive(IMediaSample* s) override {
      HRESULT hr = TBCBaseInputPin::Receive(s);
      if (hr != S_OK) return hr;
      BYTE* p = nullptr;
      s->GetPointer(&p);
      REFERENCE_TIME start = -1, stop = 0;
      const bool timed = SUCCEEDED(s->GetTime(&start, &stop));
      std::lock_guard l(FSink->FMutex);
      FSink->FPacks.push_back(QByteArray(reinterpret_cast<const char*>(p), s->GetActualDataLength()));
      FSink->FTimes.push_back(timed ? start : -1);
      return S_OK;
    }
    HRESULT EndOfStream() override {
      std::lock_guard l(FSink->FMutex);
      FSink->FEnded = true;
      FSink->FChanged.notify_all();
      return S_OK;
    }
    TPackSink* FSink;
  };
  TPackSink() : TBCBaseFilter("sink", nullptr, &FLock, GUID_NULL) {
    HRESULT hr = S_OK;
    FPin = std::make_unique<TPin>(this, &hr);
  }
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? FPin.get() : nullptr; }
  bool WaitEnd() {
    std::unique_lock l(FMutex);
    return FChanged.wait_for(l, std::chrono::seconds(30), [&] { return FEnded; });
  }
  TBCCritSec FLock;
  std::unique_ptr<TPin> FPin;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<QByteArray> FPacks;
  std::vector<REFERENCE_TIME> FTimes;
  bool FEnded = false;
};

struct TDisc {
  QTemporaryDir dir;
  QString folder, vob;
  bool made = false;
  TDisc() {
    const QString mpg = dir.filePath(QStringLiteral("in.mpg"));
    folder = dir.filePath(QStringLiteral("dvd"));
    QByteArray log;
    made = RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=2", "-f",
                                                     "lavfi", "-i", "sine=frequency=440:duration=2", "-target", "pal-dvd", "-ac", "2", mpg},
                          &log, 60000, &log) == 0;
    qputenv("VIDEO_FORMAT", "PAL");
    made = made && RunTestProgram(QStringLiteral("dvdauthor"), {"-o", folder, "-t", mpg}, &log, 60000, &log) == 0 &&
           RunTestProgram(QStringLiteral("dvdauthor"), {"-o", folder, "-T"}, &log, 60000, &log) == 0;
    vob = folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB");
  }
};

// The packs of the title's VOB whose stream is the given one (0xE0, or private stream 1's
// sub-stream 0x80).
std::vector<QByteArray> packsOf(const QByteArray& vob, int id, int sub) {
  std::vector<QByteArray> out;
  for (qsizetype at = 0; at + 2048 <= vob.size(); at += 2048) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(vob.constData() + at);
    int pes = 14 + (p[13] & 7);
    if (p[pes + 3] == 0xBB) pes += 6 + (p[pes + 4] << 8 | p[pes + 5]);
    if (p[pes + 3] != id) continue;
    if (sub >= 0 && p[pes + 9 + p[pes + 8]] != sub) continue;
    out.push_back(vob.mid(at, 2048));
  }
  return out;
}

template <class T>
T* held(T* f) {
  f->NonDelegatingAddRef();
  return f;
}

}  // namespace

TEST(DvdNavigator, PlaysTheTitlesPacksThroughItsPins) {
  TDisc disc;
  if (!disc.made) GTEST_SKIP() << "no ffmpeg or dvdauthor";
  auto* nav = held(new TDvdNavigator);
  auto* video = held(new TPackSink);
  auto* audio = held(new TPackSink);
  ASSERT_EQ(nav->SetDVDDirectory(reinterpret_cast<LPCWSTR>((disc.folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")).utf16())), S_OK);
  ULONG titles = 0, chapters = 0;
  ASSERT_EQ(nav->GetNumberOfTitles(&titles), S_OK);
  EXPECT_EQ(titles, 1u);
  ASSERT_EQ(nav->GetNumberOfChapters(1, &chapters), S_OK);
  EXPECT_EQ(chapters, 1u);
  TBCMediaType type;
  ASSERT_EQ(nav->GetPin(0)->GetMediaType(0, &type), S_OK);
  EXPECT_EQ(type.subtype, MEDIASUBTYPE_MPEG2_VIDEO);
  ASSERT_EQ(nav->GetPin(1)->GetMediaType(0, &type), S_OK);
  EXPECT_EQ(type.subtype, MEDIASUBTYPE_DOLBY_AC3);
  ASSERT_EQ(nav->GetPin(0)->Connect(video->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(nav->GetPin(1)->Connect(audio->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(video->Pause(), S_OK);
  ASSERT_EQ(audio->Pause(), S_OK);
  ASSERT_EQ(nav->Pause(), S_OK);
  ASSERT_EQ(video->Run(0), S_OK);
  ASSERT_EQ(audio->Run(0), S_OK);
  ASSERT_EQ(nav->Run(0), S_OK);
  ASSERT_TRUE(video->WaitEnd());
  ASSERT_TRUE(audio->WaitEnd());
  // A title has no buttons: the arrow keys and Enter are the player's, not a menu's.
  ULONG buttons = 9, current = 9;
  ASSERT_EQ(nav->GetCurrentButton(&buttons, &current), S_OK);
  EXPECT_EQ(buttons, 0u);
  EXPECT_EQ(current, 0u);

  const QByteArray vob = [&] {
    QFile f(disc.vob);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  {
    std::lock_guard l(video->FMutex);
    EXPECT_TRUE(video->FPacks == packsOf(vob, 0xE0, -1));
    // Timed from 0 on, in the order they are shown or decoded.
    ASSERT_FALSE(video->FTimes.empty());
    EXPECT_EQ(video->FTimes.front(), 0);
  }
  {
    std::lock_guard l(audio->FMutex);
    EXPECT_TRUE(audio->FPacks == packsOf(vob, 0xBD, 0x80));
  }
  // The place saved at the end loads again into a state the navigator takes.
  ComPtr<IDvdState> state;
  ASSERT_EQ(nav->GetState(state.GetAddressOf()), S_OK);
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(nullptr, 0, stream.GetAddressOf()), S_OK);
  ASSERT_EQ(QueryAs<IPersistStream>(state.Get())->Save(stream.Get(), TRUE), S_OK);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ComPtr<IDvdState> again;
  ASSERT_EQ(nav->GetState(again.GetAddressOf()), S_OK);
  ASSERT_EQ(QueryAs<IPersistStream>(again.Get())->Load(stream.Get()), S_OK);
  EXPECT_EQ(nav->SetState(again.Get(), 0, nullptr), S_OK);
  // A place the disc does not have (a damaged copy keeps the disc's id) is never restored.
  const TDvdPlace saved = dynamic_cast<TDvdState*>(again.Get())->Place();
  for (const auto& [title, chapter, seconds] : {std::tuple{1, 3, 0}, std::tuple{2, 1, 0}, std::tuple{1, 1, 60}}) {
    TDvdPlace p = saved;
    p.title = title, p.chapter = chapter, p.time = std::uint64_t(seconds) * 90000;
    auto* other = held(new TDvdState(p));
    EXPECT_EQ(nav->SetState(other, 0, nullptr), VFW_E_DVD_STATE_CORRUPT) << title << "/" << chapter << "/" << seconds;
    other->NonDelegatingRelease();
  }
  // A record of another kind is refused.
  ComPtr<IStream> junk;
  ASSERT_EQ(CreateMemoryStream("not a state record at all, really", 33, junk.GetAddressOf()), S_OK);
  EXPECT_EQ(QueryAs<IPersistStream>(again.Get())->Load(junk.Get()), VFW_E_DVD_STATE_CORRUPT);

  nav->Stop();
  video->Stop();
  audio->Stop();
  for (TBCUnknown* f : std::initializer_list<TBCUnknown*>{nav, video, audio}) f->NonDelegatingRelease();
}

// Before anything plays, the state names the disc and no place in it, so a saved place can be
// found and set before the first pack is read; the place set is the state's until it is read.
TEST(DvdNavigator, ASavedPlaceIsSetBeforeTheDiscPlays) {
  TDisc disc;
  if (!disc.made) GTEST_SKIP() << "no ffmpeg or dvdauthor";
  auto* nav = held(new TDvdNavigator);
  ASSERT_EQ(nav->SetDVDDirectory(reinterpret_cast<LPCWSTR>(disc.folder.utf16())), S_OK);
  ComPtr<IDvdState> start;
  ASSERT_EQ(nav->GetState(start.GetAddressOf()), S_OK);
  const TDvdPlace none = dynamic_cast<TDvdState*>(start.Get())->Place();
  EXPECT_NE(none.discId, 0u);
  EXPECT_EQ(none.title, 0);
  // Saved, it restores nothing: the disc plays from its start.
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(nullptr, 0, stream.GetAddressOf()), S_OK);
  ASSERT_EQ(QueryAs<IPersistStream>(start.Get())->Save(stream.Get(), TRUE), S_OK);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(QueryAs<IPersistStream>(start.Get())->Load(stream.Get()), VFW_E_DVD_STATE_CORRUPT);

  TDvdPlace place = none;
  place.title = place.chapter = 1;
  place.time = 90000;
  auto* saved = held(new TDvdState(place));
  EXPECT_EQ(nav->SetState(saved, 0, nullptr), S_OK);
  saved->NonDelegatingRelease();
  ComPtr<IDvdState> now;
  ASSERT_EQ(nav->GetState(now.GetAddressOf()), S_OK);
  const TDvdPlace got = dynamic_cast<TDvdState*>(now.Get())->Place();
  EXPECT_EQ(got.title, 1);
  EXPECT_EQ(got.chapter, 1);
  EXPECT_EQ(got.time, 90000u);
  nav->NonDelegatingRelease();
}

TEST(DvdNavigator, RefusesWhatIsNoDvd) {
  QTemporaryDir dir;
  auto* nav = held(new TDvdNavigator);
  for (const QString& path : {dir.path(), dir.filePath(QStringLiteral("missing")), QStringLiteral("Q:\\")})
    EXPECT_EQ(nav->SetDVDDirectory(reinterpret_cast<LPCWSTR>(path.utf16())), E_FAIL) << path.toStdString();
  // A disc whose manager file was cut short: libdvdread would free its title table twice.
  TDisc disc;
  if (disc.made) {
    const QString ifo = disc.folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO");
    QFile::resize(ifo, 2051);
    EXPECT_EQ(nav->SetDVDDirectory(reinterpret_cast<LPCWSTR>(ifo.utf16())), E_FAIL);
  }
  ULONG titles = 0;
  EXPECT_EQ(nav->GetNumberOfTitles(&titles), VFW_E_DVD_GRAPHNOTREADY);
  nav->NonDelegatingRelease();
}

namespace {

// Title sets dvdauthor makes from a menu and title description over one short clip.
class DvdLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FDir = new QTemporaryDir;
    QByteArray log;
    FMade = RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=1", "-f", "lavfi",
                                                      "-i", "sine=frequency=440:duration=1", "-target", "pal-dvd", "-ac", "2", Clip()},
                           &log, 60000, &log) == 0;
  }
  static void TearDownTestSuite() {
    delete FDir;
    FDir = nullptr;
  }
  static QString Clip() { return FDir->filePath(QStringLiteral("in.mpg")); }
  // The disc of one title set: its manager, menus and titles as dvdauthor's XML elements.
  static QString Disc(const QString& name, const QString& manager, const QString& menus, const QString& titles) {
    const QString folder = FDir->filePath(name), xml = folder + QStringLiteral(".xml");
    QFile f(xml);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(QStringLiteral("<dvdauthor dest=\"%1\">%2<titleset><menus>%3</menus><titles>%4</titles></titleset></dvdauthor>")
                .arg(folder, manager, menus, QString(titles).replace(QStringLiteral("CLIP"), Clip()))
                .toUtf8());
    f.close();
    QByteArray log;
    qputenv("VIDEO_FORMAT", "PAL");
    return RunTestProgram(QStringLiteral("dvdauthor"), {"-x", xml}, &log, 60000, &log) == 0 ? folder : QString();
  }
  static inline QTemporaryDir* FDir = nullptr;
  static inline bool FMade = false;
};

// The graph's next event of code, waiting up to a minute; its first parameter.
std::optional<LONG_PTR> nextEvent(IMediaEventEx* events, LONG code) {
  LONG got = 0;
  LONG_PTR p1 = 0, p2 = 0;
  while (SUCCEEDED(events->GetEvent(&got, &p1, &p2, 60000))) {
    events->FreeEventParams(got, p1, p2);
    if (got == code) return p1;
  }
  return std::nullopt;
}

}  // namespace

// libdvdnav runs a disc's commands to the next cell in one call and without a bound; a disc
// whose commands keep jumping without a cell to play stops with EC_DVD_ERROR and ends its
// streams, whether the loop is where the disc starts or behind a title.
TEST_F(DvdLoopTest, CommandsThatNeverReachACellStopTheDiscWithAnError) {
  if (!FMade) GTEST_SKIP() << "no ffmpeg";
  const QString title = QStringLiteral("<pgc><vob file=\"CLIP\"/></pgc>");
  const struct {
    const char* name;
    QString manager, menus, titles;
    bool titlePlays;
  } cases[] = {
        {"menu-jumps-to-itself", QStringLiteral("<vmgm/>"), QStringLiteral("<pgc><pre>jump menu 1;</pre></pgc>"), title, false},
        {"menus-jump-to-each-other", QStringLiteral("<vmgm/>"),
         QStringLiteral("<pgc><pre>g1 = 7; if (g1 == 7) jump menu 2;</pre></pgc><pgc><pre>jump menu 1;</pre></pgc>"), title, false},
        {"title-ends-in-a-looping-menu", QStringLiteral("<vmgm><fpc>jump title 1;</fpc></vmgm>"),
         QStringLiteral("<pgc entry=\"root\"><pre>jump menu 1;</pre></pgc>"),
         QStringLiteral("<pgc><vob file=\"CLIP\"/><post>call menu;</post></pgc>"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = Disc(QLatin1String(c.name), c.manager, c.menus, c.titles);
    if (folder.isEmpty()) GTEST_SKIP() << "no dvdauthor";
    auto* graph = held(new TFilterGraph);
    auto* nav = held(new TDvdNavigator);
    auto* video = held(new TPackSink);
    ASSERT_EQ(nav->SetDVDDirectory(reinterpret_cast<LPCWSTR>(folder.utf16())), S_OK);
    ASSERT_EQ(graph->AddFilter(nav, reinterpret_cast<LPCWSTR>(u"DVD Navigator")), S_OK);
    ASSERT_EQ(graph->AddFilter(video, reinterpret_cast<LPCWSTR>(u"sink")), S_OK);
    ASSERT_EQ(graph->ConnectDirect(nav->GetPin(0), video->GetPin(0), nullptr), S_OK);
    ASSERT_EQ(static_cast<IMediaControl*>(graph)->Run(), S_OK);
    // The window's questions are answered while the disc's machine is tried.
    ULONG streams = 9, current = 9, titles = 0;
    BOOL disabled = FALSE;
    EXPECT_EQ(nav->GetCurrentSubpicture(&streams, &current, &disabled), S_OK);
    EXPECT_EQ(nav->GetNumberOfTitles(&titles), S_OK);
    EXPECT_EQ(titles, 1u);
    EXPECT_EQ(nextEvent(graph, EC_DVD_ERROR), std::optional<LONG_PTR>(DVD_ERROR_Unexpected));
    EXPECT_TRUE(video->WaitEnd());
    EXPECT_EQ(nextEvent(graph, EC_DVD_DOMAIN_CHANGE), std::optional<LONG_PTR>(DVD_DOMAIN_Stop));
    {
      std::lock_guard l(video->FMutex);
      EXPECT_EQ(!video->FPacks.empty(), c.titlePlays);
    }
    static_cast<IMediaControl*>(graph)->Stop();
    for (TBCUnknown* f : std::initializer_list<TBCUnknown*>{nav, video}) f->NonDelegatingRelease();
    graph->NonDelegatingRelease();
  }
}

// A menu that waits on its still for the user is no loop, however long it waits; events without
// a block in a row are, past the limit.
TEST(DvdNoCellRow, StillsThatWaitAndBlocksEndARow) {
  TNoCellRow row;
  for (int i = 0; i < 3 * TNoCellRow::Limit; ++i) ASSERT_TRUE(row.Note(DVDNAV_STILL_FRAME, 0xFF));
  for (int i = 1; i < TNoCellRow::Limit; ++i) ASSERT_TRUE(row.Note(i % 2 ? DVDNAV_NAV_PACKET : DVDNAV_STILL_FRAME, 3));
  EXPECT_TRUE(row.Note(DVDNAV_BLOCK_OK));
  for (int i = 1; i < TNoCellRow::Limit; ++i) ASSERT_TRUE(row.Note(DVDNAV_CELL_CHANGE));
  EXPECT_FALSE(row.Note(DVDNAV_HOP_CHANNEL));
}
