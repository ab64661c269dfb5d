// The caption sink on a real connection: the types it takes, the stream's name and header, the
// records it posts per sample (to the shown stream first when selected), the announcement again
// after a seek, whole files inside GAB2 samples, and the code page of a subtitle file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/tests/TestFilters.h"
#include "platform/win32/messages/WindowMessages.h"
#include "subtitles/SubtitleMediaTypes.h"
#include "subtitles/filters/CaptionRenderFilter.h"
#include "subtitles/filters/SubtitleCodePages.h"

using namespace dstest;

namespace {

// The one type PushPin offers; connect() sets it before the pins meet.
TBCMediaType gType;

// A source pin driven by hand: it offers gType alone, and a test pushes samples through Send.
class PushPin final : public TBCBaseOutputPin {
 public:
  PushPin(TBCBaseFilter* f, TBCCritSec* lock) : TBCBaseOutputPin("Push", f, lock, nullptr, QStringLiteral("Out")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT GetMediaType(int pos, TBCMediaType* mt) override {
    // Position 0 yields the type and any later one ends the enumeration.
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    *mt = gType;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
    // Two buffers of 8192 bytes, alignment 1, no prefix. Send copies its bytes straight in, so a
    // test sample has to fit that size.
    ALLOCATOR_PROPERTIES want{2, 8192, 1, 0}, got{};
    return a->SetProperties(&want, &got);
  }
  // One sample: its bytes and times (stop < 0: a start only; start < 0: no times).
  void Send(const QByteArray& bytes, REFERENCE_TIME start, REFERENCE_TIME stop) {
    IMediaSample* s = nullptr;
    ASSERT_EQ(GetDeliveryBuffer(&s, nullptr, nullptr, 0), S_OK);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memcpy(p, bytes.constData(), std::size_t(bytes.size()));
    s->SetActualDataLength(LONG(bytes.size()));
    // A null stop makes GetTime answer VFW_S_NO_STOP_TIME, which is the branch of Receive that
    // keeps the start.
    if (start >= 0) s->SetTime(&start, stop >= 0 ? &stop : nullptr);
    EXPECT_EQ(Deliver(s), S_OK);
    // Gives the buffer back to the allocator; with only two, samples left unreleased would soon
    // block GetDeliveryBuffer.
    s->Release();
  }
};

// One flat shape for the four kinds of record. lang also holds the file name of a whole file, and
// bytes holds a picture, a header or a file's contents.
struct TPost {
  UINT msg;
  TCaptionSource source;
  QString text, lang;
  QByteArray bytes;
  std::int64_t start = 0, stop = 0;
  int type = 0;
};
std::vector<TPost> gPosts;

// Stands in for the main window: copies what the tests compare into gPosts, because the payload
// ends with this call.
LRESULT collect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessagePayload payload = TakeMessagePayload();
  void* r = payload.get();
  if (msg == WM_POSTTEXTCAPTION) {
    auto* t = static_cast<TTextCaptionPost*>(r);
    // Narrow text is read as Latin-1, which is exact for the ASCII samples used here.
    gPosts.push_back({msg, t->stream, t->text.isEmpty() ? QString::fromLatin1(t->ansi) : t->text, {}, {}, t->start, t->stop, t->type});
  } else if (msg == WM_POSTVOBSUBCAPTION) {
    auto* v = static_cast<TVobSubCaptionPost*>(r);
    gPosts.push_back({msg, v->stream, {}, {}, v->data, v->start, v->stop, 0});
  } else if (msg == WM_POSTCAPTIONINIT) {
    auto* i = static_cast<TCaptionInitPost*>(r);
    gPosts.push_back({msg, i->stream, {}, i->lang, i->init, 0, 0, i->type});
  } else if (msg == WM_POSTSUBTITLEFILE) {
    auto* f = static_cast<TSubtitleFilePost*>(r);
    gPosts.push_back({msg, f->stream, {}, f->fileName, f->contents, 0, 0, f->type});
  } else {
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  return 0;
}

class CaptionSink : public ::testing::Test {
 protected:
  void SetUp() override {
    gPosts.clear();
    // The window comes first, as the filter takes its handle in the constructor.
    window = CreateMessageWindow(collect);
    sink = Make(new TCaptionRenderFilter(CLSID_CaptionRenderFilter, QStringLiteral("Zuv Caption Renderer"), window));
    source = Make(new OnePinFilter<PushPin>());
  }
  void TearDown() override {
    // Both filters stop before the pins disconnect, and the window goes last because the sink
    // posts to it.
    source->Stop();
    sink->Stop();
    source->pin->Disconnect();
    sink->Input()->Disconnect();
    source->NonDelegatingRelease();
    sink->NonDelegatingRelease();
    DestroyWindow(window);
  }
  void connect(const AM_MEDIA_TYPE& mt) {
    gType = mt;
    ASSERT_EQ(source->pin->Connect(sink->Input(), &gType), S_OK);
    // The sink is paused before the source, so the receiving side is ready before anything can be
    // delivered.
    ASSERT_EQ(sink->Pause(), S_OK);
    ASSERT_EQ(source->Pause(), S_OK);
  }
  // Records are posted, not sent, so gPosts stays empty until the queue is pumped here. The
  // exchange empties it again, so a call returns only what came since the previous one.
  std::vector<TPost> drain() {
    MSG msg;
    while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    return std::exchange(gPosts, {});
  }
  // The same cast as in the pin's post(), so the numbers can be compared.
  TCaptionSource own() const { return reinterpret_cast<TCaptionSource>(sink); }
  HWND window = nullptr;
  TCaptionRenderFilter* sink = nullptr;
  OnePinFilter<PushPin>* source = nullptr;
};

// A subtitle type with the information block: language, track name, header.
TBCMediaType subtitleType(const GUID& subtype, const char* lang, const QString& track, const QByteArray& header) {
  // The block is built by the program's own media type class as stText; only the subtype and the
  // track name are then changed.
  const TSubtitleMediaType made(stText, QString::fromLatin1(lang), header);
  TBCMediaType mt(made.Type());
  mt.subtype = subtype;
  TSUBTITLEINFO* info = reinterpret_cast<TSUBTITLEINFO*>(mt.pbFormat);
  // At most 255 units are copied, which leaves the last of the 256 untouched.
  std::copy_n(track.utf16(), std::min<qsizetype>(track.size(), 255), info->TrackName);
  return mt;
}

TEST(CaptionSinkTypes, TheTableOfTypesItTakes) {
  // No window is needed, as CheckMediaType posts nothing.
  TCaptionRenderFilter f(CLSID_CaptionRenderFilter, QStringLiteral("c"), nullptr);
  TCaptionRenderFilterInputPin* pin = f.Input();
  auto type = [](const GUID& major, const GUID& sub) {
    AM_MEDIA_TYPE mt{};
    mt.majortype = major;
    mt.subtype = sub;
    return mt;
  };
  // FourCCGuid(0) equals the plain text subtype, so the second type passes by its subtype although
  // its major type is video.
  const AM_MEDIA_TYPE text = type(MEDIATYPE_Text, GUID_NULL), anyText = type(MEDIATYPE_Video, FourCCGuid(0));
  EXPECT_EQ(pin->CheckMediaType(&text), S_OK);
  EXPECT_EQ(pin->CheckMediaType(&anyText), S_OK);
  for (const GUID& g : {MEDIASUBTYPE_SubUTF8, MEDIASUBTYPE_SubSSA, MEDIASUBTYPE_SubASS, MEDIASUBTYPE_SubASS2,
                        MEDIASUBTYPE_SubUSF, MEDIASUBTYPE_SubSSF, MEDIASUBTYPE_SubVOBSUB, MEDIASUBTYPE_SubHDMVSUB}) {
    const AM_MEDIA_TYPE mt = type(MEDIATYPE_Subtitle, g);
    EXPECT_EQ(pin->CheckMediaType(&mt), S_OK);
  }
  // A DVD sub-picture is refused here even under the subtitle major type, while the null renderer
  // takes it.
  const AM_MEDIA_TYPE dvb = type(MEDIATYPE_Subtitle, MEDIASUBTYPE_DVD_SUBPICTURE), video = type(MEDIATYPE_Video, MEDIASUBTYPE_YUY2);
  EXPECT_EQ(pin->CheckMediaType(&dvb), E_FAIL);
  EXPECT_EQ(pin->CheckMediaType(&video), E_FAIL);
  EXPECT_EQ(pin->CheckMediaType(nullptr), E_POINTER);
}

TEST_F(CaptionSink, AScriptStreamIsNamedAndItsHeaderMarkedOnce) {
  connect(subtitleType(MEDIASUBTYPE_SubASS, "kor", QStringLiteral("Signs"), "[Script Info]"));
  EXPECT_EQ(sink->Input()->FSubTitleType, stASS);
  EXPECT_EQ(sink->Input()->FLangName, QStringLiteral("kor(Signs)"));
  EXPECT_EQ(sink->Input()->FInitCaption, QByteArray("\xEF\xBB\xBF[Script Info]"));
  // Pins can be disconnected only when stopped. The second connection also shows that the name and
  // header of the first are gone.
  source->Stop(), sink->Stop();
  source->pin->Disconnect(), sink->Input()->Disconnect();
  connect(subtitleType(MEDIASUBTYPE_SubASS, "", QString(), "\xEF\xBB\xBF[Script Info]"));
  EXPECT_EQ(sink->Input()->FLangName, QStringLiteral("English"));
  EXPECT_EQ(sink->Input()->FInitCaption, QByteArray("\xEF\xBB\xBF[Script Info]")) << "marked already";
}

TEST_F(CaptionSink, TheSelectedStreamPostsTwiceAndIsAnnouncedAgainAfterASeek) {
  connect(subtitleType(MEDIASUBTYPE_SubUTF8, "eng", QString(), QByteArray()));
  // In units of 100 ns these are 15 s and 17 s, hence 15000 and 17000 ms below.
  source->pin->Send("first", 150'000'000, 170'000'000);
  std::vector<TPost> p = drain();
  ASSERT_EQ(p.size(), 2u) << "unselected: the announcement and the sample, to its own model";
  EXPECT_EQ(p[0].msg, UINT(WM_POSTCAPTIONINIT));
  EXPECT_EQ(p[1].source, own());
  EXPECT_EQ(p[1].text, QStringLiteral("first"));
  EXPECT_EQ(p[1].start, 15000);
  EXPECT_EQ(p[1].stop, 17000);

  // Selecting raises FNeedInit, so the next sample brings an announcement and a caption, each to
  // two targets: 2 x 2 = 4 posts.
  sink->SetSelected(true);
  source->pin->Send("second", 200'000'000, -1);
  p = drain();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].msg, UINT(WM_POSTCAPTIONINIT));
  EXPECT_EQ(p[0].source, 0);
  EXPECT_EQ(p[1].source, own());
  EXPECT_EQ(p[2].source, 0) << "the shown stream first";
  EXPECT_EQ(p[3].source, own());
  EXPECT_EQ(p[2].start, 20000) << "a start without a stop is kept";
  EXPECT_EQ(p[2].stop, -1000);

  source->pin->Send("third", 210'000'000, 220'000'000);
  // No announcement is due now, so only the caption goes out, once per target.
  EXPECT_EQ(drain().size(), 2u);
  // The stream is still selected, so the new segment raises FNeedInit and the count is 4 again.
  source->pin->DeliverNewSegment(0, 1'000'000'000, 1.0);
  source->pin->Send("after", 10'000'000, 20'000'000);
  p = drain();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].msg, UINT(WM_POSTCAPTIONINIT)) << "announced again after the new segment";
}

TEST_F(CaptionSink, PicturesTravelWholeAndGab2CarriesWholeFiles) {
  connect(subtitleType(MEDIASUBTYPE_SubVOBSUB, "eng", QString(), "size: 720x480"));
  // Mostly zero bytes, so a copy that stopped at the first zero would fail the comparison.
  QByteArray picture(300, '\0');
  picture[0] = char(0xFF);
  source->pin->Send(picture, 10'000'000, 20'000'000);
  std::vector<TPost> p = drain();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].msg, UINT(WM_POSTVOBSUBCAPTION));
  EXPECT_EQ(p[1].bytes, picture);
  source->Stop(), sink->Stop();
  source->pin->Disconnect(), sink->Input()->Disconnect();

  AM_MEDIA_TYPE text{};
  text.majortype = MEDIATYPE_Text;
  connect(text);
  // Builds a GAB2 entry: a 16-bit kind, a 32-bit size in the machine's byte order (little-endian
  // on Windows), then the data.
  auto entry = [](int kind, const QByteArray& data) {
    QByteArray e;
    e.append(char(kind)).append('\0');
    const std::uint32_t n = std::uint32_t(data.size());
    e.append(reinterpret_cast<const char*>(&n), 4);
    return e + data;
  };
  const QString name = QStringLiteral("kor");
  // The added unit is the terminating zero: (3 + 1) * 2 = 8 bytes, and wideText stops at it.
  const QByteArray wide(reinterpret_cast<const char*>(name.utf16()), (name.size() + 1) * 2);
  // The explicit length 5 keeps the zero after the signature, since entries start at byte 5.
  QByteArray gab = QByteArray("GAB2\0", 5) + entry(2, wide) + entry(4, "1\n00:00:01,000 --> 00:00:02,000\nHi\n");
  source->pin->Send(gab, 0, 0);
  p = drain();
  // The picture stream used up the announcement, and connecting again does not raise FNeedInit.
  // The kind 2 entry only sets the name, so the file is the one post.
  ASSERT_EQ(p.size(), 1u) << "the filter announced its stream already";
  EXPECT_EQ(p[0].msg, UINT(WM_POSTSUBTITLEFILE));
  EXPECT_EQ(p[0].source, -1);
  EXPECT_EQ(p[0].lang, QStringLiteral("kor"));
  EXPECT_TRUE(p[0].bytes.startsWith("1\n00:00:01"));
  // Entries larger than the sample end the list; a plain 8-bit sample is a caption.
  source->pin->Send(QByteArray("GAB2\0\x04\0\xFF\xFF\0\0abc", 13), 0, 0);
  // A size of 0xF0 = 240 with 9 - 5 - 4 = 0 bytes left ends the walk before any entry is handed
  // out.
  source->pin->Send(QByteArray("GAB1\0\x01\0\xF0\0", 9), 0, 0);
  EXPECT_TRUE(drain().empty());
  // Without a signature the bytes take the narrow path and arrive in the record's ansi field.
  source->pin->Send("plain", 0, 10'000'000);
  p = drain();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].text, QStringLiteral("plain"));
}

TEST(CaptionSinkCodePages, AClassNamedKrccMeansKorean) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("a.smi"));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The class name is in lower case, so the match depends on the line being raised to upper case
  // first.
  f.write("<SAMI>\n<STYLE>\n.krcc { Name: Korean; }\n</STYLE>\n");
  f.close();
  EXPECT_EQ(DetectSubtitleCodePage(128, name), 949);
  // A file that cannot be opened leaves the page of the character set: 932 for 128. The line above
  // uses the same set, so its 949 comes from the file alone.
  EXPECT_EQ(DetectSubtitleCodePage(128, dir.filePath(QStringLiteral("none.smi"))), 932);
  EXPECT_EQ(CharsetToCodePage(129), 949);
}

TEST(NullTextRenderer, TakesTextScriptsAndSubPictures) {
  TNullTextRenderer r;
  auto* pin = static_cast<TBCBaseInputPin*>(r.GetPin(0));
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->Name(), QStringLiteral("Input"));
  AM_MEDIA_TYPE mt{};
  for (const GUID& major : {MEDIATYPE_Text, MEDIATYPE_ScriptCommand, MEDIATYPE_Subtitle}) {
    // The subtype is still null, so these types pass by their major type alone.
    mt.majortype = major;
    EXPECT_EQ(pin->CheckMediaType(&mt), S_OK);
  }
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = MEDIASUBTYPE_DVD_SUBPICTURE;
  EXPECT_EQ(pin->CheckMediaType(&mt), S_OK);
  mt.subtype = MEDIASUBTYPE_YUY2;
  EXPECT_EQ(pin->CheckMediaType(&mt), E_FAIL);
  EXPECT_FALSE(r.GetPin(1));
}

}  // namespace
