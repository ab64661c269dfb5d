/*
 * Checks the graph helpers on fake filters, pins and graphs held in memory: cutting and making
 * connections, searching, naming filters, emptying a graph, and reading or writing overlay mixer
 * settings. Many tests share a small playback graph that is built afresh for each of them; the
 * others build just the filters they need. A test calls a helper and then looks at the fakes, at a
 * pin's peer, its disconnect count or the values a fake recorded. Fake interfaces are attached to
 * a filter or a pin through its faces list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <QStringList>
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/dshow/FormatBlocks.h"
#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/VideoPinInterfaces.h"

namespace {
using fake::Filter;
using fake::Link;
using fake::Pin;

bool Connected(Pin* p) { return p->peer != nullptr; }

// source -> splitter -> decoder -> renderer, plus splitter -> audio renderer
struct PlaybackGraph : ::testing::Test {
  // The name is a full path so that FilterNames can expect just its last part, clip.avi.
  Filter source{QStringLiteral("C:\\media\\clip.avi")};
  Filter splitter{QStringLiteral("splitter")};
  Filter decoder{QStringLiteral("decoder")};
  Filter renderer{QStringLiteral("Video Renderer")};
  Filter audio{QStringLiteral("Audio Renderer")};
  fake::Graph graph;
  void SetUp() override {
    source.extra.insert(IFileSourceFilter::iid);
    source.AddPin(PINDIR_OUTPUT);
    splitter.AddPin(PINDIR_INPUT);
    // Tests address pins by index, so the order matters: Out(0) leads to the decoder and Out(1) to
    // the audio renderer.
    splitter.AddPin(PINDIR_OUTPUT);
    splitter.AddPin(PINDIR_OUTPUT);
    decoder.AddPin(PINDIR_INPUT);
    decoder.AddPin(PINDIR_OUTPUT);
    renderer.AddPin(PINDIR_INPUT);
    // This interface is what lets the video renderer search find the filter; the audio renderer is
    // marked in the same way with IBasicAudio.
    renderer.extra.insert(IBasicVideo::iid);
    audio.AddPin(PINDIR_INPUT);
    audio.extra.insert(IBasicAudio::iid);
    // The order of insertion is also the order in which FilterNames expects the names.
    for (Filter* f : {&source, &splitter, &decoder, &renderer, &audio}) graph.AddFilter(f, nullptr);
    Link(source.Out(), splitter.In());
    Link(splitter.Out(0), decoder.In());
    Link(decoder.Out(), renderer.In());
    Link(splitter.Out(1), audio.In());
  }
};

TEST_F(PlaybackGraph, DisconnectFilterIsolatesAndCutsTheFarSides) {
  ASSERT_TRUE(DisconnectFilter(&graph, &decoder));
  EXPECT_FALSE(Connected(decoder.In()));
  EXPECT_FALSE(Connected(decoder.Out()));
  EXPECT_FALSE(Connected(splitter.Out(0)));
  EXPECT_FALSE(Connected(renderer.In()));
  // The splitter loses its input pins, and with them the source.
  EXPECT_FALSE(Connected(splitter.In()));
  EXPECT_FALSE(Connected(source.Out()));
  // Its other output is no input pin of the splitter: untouched.
  EXPECT_TRUE(Connected(splitter.Out(1)));
  EXPECT_TRUE(Connected(audio.In()));
  EXPECT_FALSE(DisconnectFilter(nullptr, &decoder));
  EXPECT_FALSE(DisconnectFilter(&graph, nullptr));
}

TEST_F(PlaybackGraph, DisconnectPinsByDirection) {
  // The direction is seen from the given filter: both splitter outputs are cut along with the
  // inputs they fed, while the splitter's own input keeps its source.
  ASSERT_TRUE(DisconnectPinsByDirection(PINDIR_OUTPUT, &graph, &splitter));
  EXPECT_FALSE(Connected(splitter.Out(0)));
  EXPECT_FALSE(Connected(splitter.Out(1)));
  EXPECT_FALSE(Connected(decoder.In()));
  EXPECT_FALSE(Connected(audio.In()));
  EXPECT_TRUE(Connected(splitter.In()));
  EXPECT_FALSE(DisconnectPinsByDirection(PINDIR_OUTPUT, nullptr, &splitter));
}

TEST_F(PlaybackGraph, DisconnectFirstConnectedPinStopsAfterOnePeer) {
  // Outputs: 0 free, 1 to the audio renderer, 2 to another filter.
  ASSERT_TRUE(DisconnectFilter(&graph, &decoder));
  Filter other(QStringLiteral("other"));
  Link(splitter.AddPin(PINDIR_OUTPUT), other.AddPin(PINDIR_INPUT));
  // Taken after the setup, since cutting the decoder may already have counted on this pin; only
  // the difference belongs to the call under test.
  int before = splitter.Out(0)->disconnectCalls;
  ASSERT_TRUE(DisconnectFirstConnectedPin(PINDIR_OUTPUT, &graph, &splitter));
  EXPECT_FALSE(Connected(splitter.Out(1)));
  EXPECT_FALSE(Connected(audio.In()));
  EXPECT_TRUE(Connected(splitter.Out(2)));
  EXPECT_EQ(splitter.Out(0)->disconnectCalls - before, 2);  // the free pin before it, through the graph and by itself
  // The search ended at Out(1), so the later pin was not even asked to disconnect.
  EXPECT_EQ(splitter.Out(2)->disconnectCalls, 0);
}

TEST_F(PlaybackGraph, GraphSearches) {
  EXPECT_EQ(FindVideoRenderer(&graph).Get(), &renderer);
  EXPECT_EQ(FindAudioRenderer(&graph).Get(), &audio);
  EXPECT_EQ(FindOverlayMixer(&graph), nullptr);
  EXPECT_EQ(FindFilterByCLSID(&graph, CLSID_AVIDec), nullptr);
  // The same search runs before and after this change, so the class id alone accounts for the
  // match.
  decoder.clsid = CLSID_AVIDec;
  EXPECT_EQ(FindFilterByCLSID(&graph, CLSID_AVIDec).Get(), &decoder);
  ComPtr<IUnknown> audioFace;
  EXPECT_TRUE(FindFilterInterface(&graph, IBasicAudio::iid, reinterpret_cast<void**>(audioFace.ReleaseAndGetAddressOf())));
  // An object with several COM bases can hold more than one IUnknown pointer, so the expected one
  // is reached by way of IBaseFilter.
  EXPECT_EQ(audioFace.Get(), static_cast<IUnknown*>(static_cast<IBaseFilter*>(&audio)));
  EXPECT_FALSE(FindFilterInterface(nullptr, IBasicAudio::iid, reinterpret_cast<void**>(audioFace.ReleaseAndGetAddressOf())));
  // The earlier reference was dropped when the address was taken, so null here means that the
  // failed search left no pointer behind.
  EXPECT_EQ(audioFace, nullptr);
}

TEST(GraphHelpers, VideoRendererByInterfaceOrClassId) {
  // The interface is enough even with a null class id, and the enhanced and mixing renderers are
  // known by class id without it. A filter with neither is refused.
  struct Case {
    GUID clsid;
    bool basicVideo;
    bool expected;
  } cases[] = {
      {GUID_NULL, true, true},
      {CLSID_EnhancedVideoRenderer, false, true},
      {CLSID_VideoMixingRenderer, false, true},
      {CLSID_VideoMixingRenderer9, false, true},
      {"{760A8F35-97E7-479D-AAF5-DA9EFF95D751}"_guid, false, true},
      {CLSID_VideoRenderer, false, false},  // only by its IBasicVideo
      {GUID_NULL, false, false},
  };
  for (const Case& c : cases) {
    Filter f(QStringLiteral("r"), c.clsid);
    if (c.basicVideo) f.extra.insert(IBasicVideo::iid);
    // The class id is printed on failure because the rows carry no other label.
    EXPECT_EQ(IsVideoRenderer(&f), c.expected) << GuidToString(c.clsid).toStdString();
  }
  EXPECT_FALSE(IsVideoRenderer(nullptr));
}

TEST_F(PlaybackGraph, FilterNames) {
  Filter captions(QStringLiteral("captions"), CLSID_CaptionRenderFilter);
  Filter nullText(QStringLiteral("null text"), CLSID_NullTextRenderer);
  // These two go in last, so the caption filter, when it is listed, is the final name.
  graph.AddFilter(&captions, nullptr);
  graph.AddFilter(&nullText, nullptr);

  // The decoder as the AVI decompressor fed DIVX; the audio path through the ACM wrapper.
  decoder.clsid = CLSID_AVIDec;
  decoder.name = QStringLiteral("AVI Decompressor");
  std::vector<BYTE> vih(sizeof(VIDEOINFOHEADER), 0);
  DWORD divx = MAKEFOURCC('D', 'I', 'V', 'X');
  // In a VIDEOINFOHEADER the bitmap header starts at byte 48, and biCompression lies 16 bytes into
  // it, so the code lands at byte 64. The name is then expected to end in (DIVX).
  std::memcpy(vih.data() + 48 + offsetof(BITMAPINFOHEADER, biCompression), &divx, 4);
  decoder.In()->connectionType.formattype = FORMAT_VideoInfo;
  decoder.In()->connectionType.cbFormat = ULONG(vih.size());
  // The pin's type points into the vector, which must therefore stay alive and keep its size until
  // the names have been read.
  decoder.In()->connectionType.pbFormat = vih.data();
  audio.clsid = CLSID_ACMWrapper;
  audio.name = QStringLiteral("ACM Wrapper");
  std::vector<BYTE> wfx(sizeof(WAVEFORMATEX), 0);
  // The format tag is the first field and is stored low byte first, so this one byte makes the tag
  // 0x0055, printed as 0x00000055.
  wfx[0] = 0x55;
  audio.In()->connectionType.formattype = FORMAT_WaveFormatEx;
  audio.In()->connectionType.cbFormat = ULONG(wfx.size());
  audio.In()->connectionType.pbFormat = wfx.data();

  std::vector<TGraphFilterName> names;
  // With false, five of the seven filters are listed: the caption and null text renderers are left
  // out.
  GetGraphFilterNames(&graph, names, false);
  QStringList lines;
  for (auto& n : names) lines << n.name;
  EXPECT_EQ(lines, QStringList({QStringLiteral("clip.avi"), QStringLiteral("splitter"),
                                QStringLiteral("AVI Decompressor(DIVX)"), QStringLiteral("Video Renderer"),
                                QStringLiteral("ACM Wrapper(0x00000055)")}));
  EXPECT_EQ(names[0].filter, &source);

  // With true the caption renderer is added, but the null text renderer is still missing, hence 6.
  // The same vector is passed again, so the count also shows that old entries are replaced;
  // appending would give 11.
  GetGraphFilterNames(&graph, names, true);
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names.back().name, QStringLiteral("captions"));
}

struct FakeCaptionFace final : fake::Counted<IZuvGetCaptionRender> {
  TCaptionRenderFilter* object;
  explicit FakeCaptionFace(TCaptionRenderFilter* o) : object(o) {}
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  TCaptionRenderFilter* GetFilter() override { return object; }
};

TEST_F(PlaybackGraph, CaptionRenderersByClassIdAndInterface) {
  // Just two distinct addresses are needed: the test compares these pointers and does not read
  // through them.
  int objects[2];
  auto* first = reinterpret_cast<TCaptionRenderFilter*>(&objects[0]);
  auto* second = reinterpret_cast<TCaptionRenderFilter*>(&objects[1]);
  FakeCaptionFace face1(first), face2(second);
  Filter captions1(QStringLiteral("c1"), CLSID_CaptionRenderFilter), captions2(QStringLiteral("c2"));
  // Has the right class id but no caption interface, so it adds nothing to the list, not even a
  // null entry.
  Filter noFace(QStringLiteral("c3"), CLSID_CaptionRenderFilter);
  captions1.faces.push_back({IZuvGetCaptionRender::iid, &face1});
  captions2.faces.push_back({IZuvGetCaptionRender::iid, &face2});  // wrong class id
  for (Filter* f : {&captions1, &captions2, &noFace}) graph.AddFilter(f, nullptr);
  // Starts with a stale entry to show that the list is cleared before it is filled.
  std::vector<TCaptionRenderFilter*> list{second};
  GetCaptionRendererList(&graph, list);
  EXPECT_EQ(list, std::vector<TCaptionRenderFilter*>{first});
  // A count of 0 shows that the interface taken during the search was released again.
  EXPECT_EQ(face1.refs, 0);
}

TEST(GraphHelpers, ConnectFiltersUsesTheFirstFreePins) {
  Filter up(QStringLiteral("up")), down(QStringLiteral("down")), busy(QStringLiteral("busy"));
  up.AddPin(PINDIR_OUTPUT);
  up.AddPin(PINDIR_OUTPUT);
  down.AddPin(PINDIR_INPUT);
  busy.AddPin(PINDIR_INPUT);
  // Occupies the first output, so the helper has to pass over it and use Out(1).
  Link(up.Out(0), busy.In());
  fake::Graph graph;
  EXPECT_TRUE(ConnectFilters(&graph, &up, &down));
  EXPECT_EQ(up.Out(1)->peer, down.In());
  EXPECT_FALSE(ConnectFilters(&graph, &up, &down));  // nothing free any more
  EXPECT_FALSE(ConnectFilters(nullptr, &up, &down));
}

TEST(GraphHelpers, ConnectNeverLetsAnExceptionOut) {
  Filter up(QStringLiteral("up")), down(QStringLiteral("down"));
  up.AddPin(PINDIR_OUTPUT);
  down.AddPin(PINDIR_INPUT);
  fake::Graph graph;
  // Makes the fake graph throw while connecting. The pin helpers must turn that into E_FAIL and
  // the filter helpers into false; an exception that got through would fail the test.
  graph.throwOnConnect = true;
  EXPECT_EQ(SafeConnect(&graph, up.Out(), down.In()), E_FAIL);
  EXPECT_EQ(SafeConnectDirect(&graph, up.Out(), down.In()), E_FAIL);
  EXPECT_FALSE(ConnectFilters(&graph, &up, &down));
  EXPECT_FALSE(ConnectFiltersDirect(&graph, &up, &down));
}

TEST(GraphHelpers, OverlayMixerRefusesRgb8) {
  Filter up(QStringLiteral("up")), mixer(QStringLiteral("mixer"), CLSID_OverlayMixer), plain(QStringLiteral("plain"));
  // RGB8 is offered next to RGB24, and having the second type does not save the connection to the
  // mixer.
  up.AddPin(PINDIR_OUTPUT)->types = {fake::SimpleType(MEDIATYPE_Video, MEDIASUBTYPE_RGB8),
                                     fake::SimpleType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24)};
  mixer.AddPin(PINDIR_INPUT);
  plain.AddPin(PINDIR_INPUT);
  fake::Graph graph;
  EXPECT_FALSE(ConnectFiltersDirect(&graph, &up, &mixer));
  // The refusal must leave both pins free, with no half-made connection.
  EXPECT_FALSE(Connected(up.Out()));
  EXPECT_FALSE(Connected(mixer.In()));
  // The same output is accepted by an ordinary filter, so the refusal depends on the mixer at the
  // other end.
  EXPECT_TRUE(ConnectFiltersDirect(&graph, &up, &plain));

  Filter up2(QStringLiteral("up2"));
  up2.AddPin(PINDIR_OUTPUT)->types = {fake::SimpleType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24)};
  // The mixer input that was refused above takes an output offering RGB24 alone.
  EXPECT_TRUE(ConnectFiltersDirect(&graph, &up2, &mixer));
}

TEST_F(PlaybackGraph, RemoveAllFiltersEmptiesTheGraph) {
  RemoveAllFilters(&graph);
  EXPECT_TRUE(graph.filters.empty());
  for (Filter* f : {&source, &splitter, &decoder, &renderer, &audio})
    for (auto& p : f->pins) EXPECT_FALSE(Connected(p.get())) << f->name.toStdString();
  // A null graph has no result to check; the call just has to return.
  RemoveAllFilters(nullptr);
}

TEST(GraphHelpers, RemoveAllFiltersStopsAfter999) {
  std::vector<std::unique_ptr<Filter>> filters;
  // Declared after the vector that owns the filters, so the graph is destroyed first, while the
  // filters left in it still exist.
  fake::Graph graph;
  for (int i = 0; i < 1005; ++i) {
    filters.push_back(std::make_unique<Filter>(QStringLiteral("f%1").arg(i)));
    graph.AddFilter(filters.back().get(), nullptr);
  }
  RemoveAllFilters(&graph);
  // One call removes at most 999 filters: 1005 - 999 = 6 remain.
  EXPECT_EQ(graph.filters.size(), 6u);
}

struct FakeMixerConfig final : fake::Counted<IMixerPinConfig2> {
  LONG values[6] = {0, 0, 0, 0, 0, 0};  // indexed by the flag's bit
  // Contrast, saturation and gamma are missing here, so reading them fails and the helper has to
  // fall back on its defaults.
  DWORD readable = DDCOLOR_BRIGHTNESS | DDCOLOR_HUE;
  std::vector<DDCOLORCONTROL> written;
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT SetOverlaySurfaceColorControls(DDCOLORCONTROL* c) override {
    written.push_back(*c);
    return S_OK;
  }
  HRESULT GetOverlaySurfaceColorControls(DDCOLORCONTROL* c) override {
    // Needs the size field set to 40 and at least one readable flag. On success both values are
    // written, whichever of the two was asked for.
    if (c->dwSize != 40 || !(c->dwFlags & readable)) return E_FAIL;
    c->lBrightness = 111;
    c->lHue = 33;
    return S_OK;
  }
};

TEST(GraphHelpers, OverlayColorControlsOneAtATime) {
  Filter mixer(QStringLiteral("mixer"));
  FakeMixerConfig config;
  mixer.AddPin(PINDIR_INPUT)->faces.push_back({IMixerPinConfig2::iid, &config});
  DDCOLORCONTROL cc{};
  // True reads from the mixer into the structure; false, further down, writes the structure to the
  // mixer.
  AccessOverlayColorControls(true, &mixer, cc);
  EXPECT_EQ(cc.lBrightness, 111);
  EXPECT_EQ(cc.lContrast, 10000);  // not readable: the default
  EXPECT_EQ(cc.lHue, 33);
  EXPECT_EQ(cc.lSaturation, 10000);
  EXPECT_EQ(cc.lGamma, 1);

  cc.lContrast = 5000;
  AccessOverlayColorControls(false, &mixer, cc);
  ASSERT_EQ(config.written.size(), 5u);
  std::vector<DWORD> flags;
  for (auto& w : config.written) flags.push_back(w.dwFlags);
  // One write per control, in this order: brightness, contrast, hue, saturation and gamma. The
  // flag 16, sharpness, is not among them.
  EXPECT_EQ(flags, (std::vector<DWORD>{1, 2, 4, 8, 32}));
  // Index 1 is the contrast write, which must carry the value changed above.
  EXPECT_EQ(config.written[1].lContrast, 5000);
  EXPECT_EQ(config.written[1].dwSize, 40u);

  Filter plain(QStringLiteral("plain"));
  plain.AddPin(PINDIR_INPUT);
  DDCOLORCONTROL untouched{};
  untouched.lHue = 7;
  AccessOverlayColorControls(true, &plain, untouched);
  // Without the mixer interface on its input pin the structure is not even filled with defaults,
  // so the 7 survives.
  EXPECT_EQ(untouched.lHue, 7);
  AccessOverlayColorControls(true, nullptr, untouched);
}

TEST(GraphHelpers, PhysicalConnectorNames) {
  // The rows test the edges of two ranges. Video names end at 15 and audio names run from 0x1000
  // to 0x1009; 0, 16 and 0x100A lie just outside and give an empty string.
  struct Case {
    LONG type;
    const char* name;
  } cases[] = {{1, "Video Tuner"},   {3, "Video SVideo"},       {15, "Video Black"},       {0, ""},
               {16, ""},             {0x1000, "Audio Tuner"},   {0x1004, "Audio SPDIFDigital"},
               {0x1009, "Audio AudioDecoder"}, {0x100A, ""}};
  for (const Case& c : cases) EXPECT_EQ(GetPhysicalConnectorName(c.type), QString::fromLatin1(c.name)) << c.type;
}

}  // namespace

// Remembers the key last set and gives it back on reading, and logs each write in order. It is
// declared outside the unnamed namespace, so its name must stay unique in the test program.
struct FakeColorKeyPin final : fake::Counted<IMixerPinConfig> {
  COLORKEY key{0, 0, 0x00FF00FF, 0x00FF00FF};
  std::vector<COLORKEY> set;
  bool readable = true;
  AM_ASPECT_RATIO_MODE mode = AM_ARMODE_LETTER_BOX;
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT SetRelativePosition(DWORD, DWORD, DWORD, DWORD) override { return S_OK; }
  HRESULT GetRelativePosition(DWORD*, DWORD*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetZOrder(DWORD) override { return S_OK; }
  HRESULT GetZOrder(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetColorKey(COLORKEY* k) override {
    set.push_back(*k);
    key = *k;
    return S_OK;
  }
  // Fails while readable is false; otherwise it returns the whole key and, separately, its low
  // colour value.
  HRESULT GetColorKey(COLORKEY* k, DWORD* c) override {
    if (!readable) return E_FAIL;
    *k = key;
    *c = key.LowColorValue;
    return S_OK;
  }
  HRESULT SetBlendingParameter(DWORD) override { return S_OK; }
  HRESULT GetBlendingParameter(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetAspectRatioMode(AM_ASPECT_RATIO_MODE m) override {
    mode = m;
    return S_OK;
  }
  HRESULT GetAspectRatioMode(AM_ASPECT_RATIO_MODE*) override { return E_NOTIMPL; }
  HRESULT SetStreamTransparent(BOOL) override { return S_OK; }
  HRESULT GetStreamTransparent(BOOL*) override { return E_NOTIMPL; }
};

TEST(GraphHelpers, OverlayColorKeySetReadBackAndReported) {
  Filter mixer(QStringLiteral("mixer"));
  mixer.AddPin(PINDIR_OUTPUT);  // passed over: the first input pin answers
  FakeColorKeyPin config;
  mixer.AddPin(PINDIR_INPUT)->faces.push_back({IMixerPinConfig::iid, &config});
  EXPECT_EQ(SetOverlayMixerColorKey(&mixer, 0x00100010), 0x00100010u);
  ASSERT_EQ(config.set.size(), 2u);  // set, then set again as read back
  EXPECT_EQ(config.set[0].KeyType, 3u);
  EXPECT_EQ(config.set[0].PaletteIndex, 129u);
  EXPECT_EQ(config.set[0].HighColorValue, 0x00100010u);
  // Setting the key also changes the aspect mode, which the fake starts as letter box.
  EXPECT_EQ(config.mode, AM_ARMODE_STRETCHED);
  // No key given: the mixer's own is only reported.
  config.set.clear();
  // 0x1FFFFFFF as the argument means that no key is given, so the answer is the key left by the
  // call before.
  EXPECT_EQ(SetOverlayMixerColorKey(&mixer, 0x1FFFFFFF), 0x00100010u);
  // Just the write of the key as read back; with a key given there were two.
  EXPECT_EQ(config.set.size(), 1u);
  config.readable = false;
  // As a result, 0x1FFFFFFF means that no key could be had: the read failed, the pin lacks the
  // interface, or the filter is null.
  EXPECT_EQ(SetOverlayMixerColorKey(&mixer, 0x00202020), 0x1FFFFFFFu);
  Filter plain(QStringLiteral("plain"));
  plain.AddPin(PINDIR_INPUT);
  EXPECT_EQ(SetOverlayMixerColorKey(&plain, 0x00202020), 0x1FFFFFFFu);
  EXPECT_EQ(SetOverlayMixerColorKey(nullptr, 0x00202020), 0x1FFFFFFFu);
}
