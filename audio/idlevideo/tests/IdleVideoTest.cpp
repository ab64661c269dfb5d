/*
 * Checks the idle-video source at three depths: the placement arithmetic alone, a source object
 * driven by hand, and a source connected to a recording renderer in a real filter graph. The tests
 * without a graph call UpdatePicture and RenderIdleFrame themselves, in the order the streaming
 * loop would, so frames can be counted exactly. The graph tests run against another thread and
 * therefore wait for samples or events with a time limit. Behaviour is steered through
 * process-wide option variables, which the fixture sets again before each test.
 */
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include "audio/idlevideo/IdleVideoHost.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "foundation/options/OptionVariables.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "tests/integration/RecordingRenderer.h"

// The parameter list has to match the definition's; a difference shows up at link time, not when
// this file compiles.
QRect IdlePictureRect(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight, bool stretch);

namespace {

// The tests change options such as AudioVisScreen, SVSelectEffect and SVChangeVisRes, and
// PictureIndex is static, so without this reset the result of one test would depend on which ran
// before it.
class IdleVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so the first test creates it and later ones
    // find it. Qt keeps references to argc and argv, which is why they are static and do not die
    // with this call.
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    AudioVisScreen = 0;
    AudioVisText = false;
    SVPersistTime = 5;
    SVRandomSelect = false;
    SVSelectEffect = 0;
    SVLevel = 10;
    SVBackSize = 0;
    SVChangeVisRes = false;
    SVFontName = QStringLiteral("Tahoma");
    SVFontSize = 30;
    SVAlbumInfo = QStringLiteral("[제목: %title%]");
    TVideoSource::PictureIndex = 0;
  }
  // The host is a local of the test body and is already destroyed here; clearing the pointer keeps
  // the next source from reading a dead object.
  void TearDown() override { SetIdleVideoHost(nullptr); }

  // A picture file of one colour.
  QString picture(const char* name, int w, int h, QRgb colour) {
    // With a size of 0 × 0 the image is null and nothing is saved, but the path still comes back;
    // the slide-show test uses this to get a name and then writes its own bytes there.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(QLatin1String(name));
    image.save(path);
    return path;
  }

  QTemporaryDir dir;
};

// An idle picture of a given size, as the main window's.
struct TPictureHost : TIdleVideoHost {
  explicit TPictureHost(int w, int h) { idle.SetSize(w, h); }
  const TFastDIB* IdlePicture() override { return &idle; }
  TFastDIB idle;
};

// The top byte is masked off, so comparisons look at the colour and not at the alpha value.
QRgb centre(const TFastDIB& dib) { return dib.GetPixel(dib.Width() / 2, dib.Height() / 2) & 0xFFFFFF; }

}  // namespace

TEST(IdleVideoLayout, PicturesKeepTheirAspectOnBlackOrFillTheFrame) {
  struct TCase {
    int pw, ph, fw, fh;
    bool stretch;
    QRect want;
  };
  // 1000 × 500 scales by 0.64 to 640 × 320, leaving (480 - 320) / 2 = 80 rows above; 500 × 1000
  // scales by 0.48 to 240 × 480, leaving (640 - 240) / 2 = 200 columns at the left. A picture
  // without a width has no aspect to keep and gets the whole frame.
  const TCase cases[] = {{1000, 500, 640, 480, false, {0, 80, 640, 320}}, {500, 1000, 640, 480, false, {200, 0, 240, 480}},
                         {1000, 500, 640, 480, true, {0, 0, 640, 480}},    {640, 480, 640, 480, false, {0, 0, 640, 480}},
                         {0, 500, 640, 480, false, {0, 0, 640, 480}}};
  for (const TCase& c : cases) EXPECT_EQ(IdlePictureRect(c.pw, c.ph, c.fw, c.fh, c.stretch), c.want) << c.pw << "x" << c.ph;
}

// The host's 301 × 150 hits both rules at once: the odd width is above the minimum and goes up to
// 302, while the height of 150 is raised to 200.
TEST_F(IdleVideo, OutputFollowsTheIdlePictureAndEvenWidths) {
  TPictureHost host(301, 150);
  SetIdleVideoHost(&host);
  TVideoSource source(QStringLiteral("VideoSource"), true, true, true);
  // Without a visualisation manager the size is at least 300 × 200.
  EXPECT_EQ(source.Stream()->FOutWidth, 302);
  EXPECT_EQ(source.Stream()->FOutHeight, 200);
  TBCMediaType mt;
  // A failure has to end the test here, since the next line reads the format block through a
  // pointer.
  ASSERT_EQ(source.Stream()->GetMediaType(&mt), S_OK);
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
  EXPECT_EQ(mt.cbFormat, 1128u);
  EXPECT_EQ(vih->bmiHeader.biWidth, 302);
  EXPECT_EQ(vih->bmiHeader.biBitCount, 32);
}

TEST_F(IdleVideo, SoundWindowStaysInsideWhatWasStored) {
  TVideoSource source(QStringLiteral("VideoSource"), false, true, true);
  std::vector<std::int16_t> block(3000 * 2, 1000);
  // The length is in bytes: 3000 frames of two 16-bit channels are 12000 bytes, of which the first
  // 1024 frames, 1024 × 4 = 4096 bytes, are kept.
  source.UpdateSoundData(block.data(), int(block.size() * 2), 16, 2, 44100, false);
  EXPECT_EQ(source.StoredSoundBytes(), 1024 * 4);
  // Long after the block the window has moved as far as it may: inside the stored room.
  QThread::msleep(150);
  // 150 ms at 44100 Hz are about 6600 frames, far more than the 1024 stored, so this draw uses the
  // limit of the read offset and not a position inside the block.
  TFastDIB dib;
  dib.SetSize(64, 48);
  source.RenderIdleFrame(dib);
  // Shapes add to the frame, black clears it.
  AudioVisScreen = 1;
  // Starting from black means that a pixel of another colour can come from the shapes alone.
  dib.FillRect(0, 0, 64, 48, 0xFF000000u);
  // The shapes are random, so the check rests on what fifty frames leave behind and not on a
  // single one.
  for (int i = 0; i < 50; ++i) source.RenderIdleFrame(dib);
  bool drawn = false;
  for (int y = 0; y < 48 && !drawn; ++y)
    for (int x = 0; x < 64 && !drawn; ++x) drawn = (dib.GetPixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_TRUE(drawn);
  AudioVisScreen = 2;
  source.RenderIdleFrame(dib);
  EXPECT_EQ(centre(dib), 0u);
}

TEST_F(IdleVideo, SlideShowTransitionsAndSelection) {
  const QStringList pictures{picture("a.png", 1000, 500, 0xFF0000), picture("b.png", 200, 200, 0x00FF00),
                             picture("broken.png", 0, 0, 0), dir.filePath(QStringLiteral("notes.txt"))};
  {
    // The file carries a picture's extension but no picture data, so it passes the choice by name
    // and fails when it is read.
    QFile broken(pictures[2]);
    broken.open(QIODevice::WriteOnly);
    broken.write("not a picture");
  }
  struct TCase {
    int effect, frames;
  };
  // Cross-fade at level 10: 26 frames; slides and the zoom end on their 21st.
  for (const TCase& c : {TCase{1, 26}, TCase{3, 21}, TCase{6, 21}, TCase{2, 21}}) {
    SCOPED_TRACE(c.effect);
    SVSelectEffect = c.effect;
    // The index is static and outlives the source of the previous round; without the reset the
    // next effect would not start at a.png.
    TVideoSource::PictureIndex = 0;
    TVideoSource source(QStringLiteral("VideoSource"), false, false, true, &pictures);
    // Three means that broken.png is still counted: the list is built without finding out whether
    // a picture can be read.
    EXPECT_EQ(source.PictureCount(), 3);  // the text file is no picture
    TFastDIB dib;
    dib.SetSize(640, 480);
    source.UpdatePicture();  // a.png
    int frames = 0;
    // Animating is asked after the draw, so the frame that ends the transition is counted too. The
    // limit of 100 turns a transition that does not end into a wrong count instead of a hang.
    do {
      source.RenderIdleFrame(dib);
      ++frames;
    } while (source.Animating() && frames < 100);
    EXPECT_EQ(frames, c.frames);
    // The 1000 × 500 picture on black: 640 × 320 at y 80.
    EXPECT_EQ(dib.GetPixel(320, 40) & 0xFFFFFF, 0u);
    // The picture covers rows 80 to 399, so rows 40 and 470 lie in the black bars and row 240
    // inside the red.
    EXPECT_EQ(dib.GetPixel(320, 240) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(dib.GetPixel(320, 470) & 0xFFFFFF, 0u);
  }
  // Without a transition the picture is there at once; the previous one from the first wraps
  // to the last, and a picture that does not read is dropped.
  SVSelectEffect = 0;
  TVideoSource::PictureIndex = 0;
  TVideoSource source(QStringLiteral("VideoSource"), false, false, true, &pictures);
  TFastDIB dib;
  dib.SetSize(200, 200);
  // From index 0 of three entries, one step back lands on index 2.
  source.SelectPrevNextPic(false);
  EXPECT_EQ(TVideoSource::PictureIndex, 2);
  source.UpdatePicture();  // the chosen broken.png is dropped; the next in order shows
  source.RenderIdleFrame(dib);
  EXPECT_EQ(source.PictureCount(), 2);
  // Red from a.png or green from b.png would both do; either covers the centre of a 200 × 200
  // frame.
  EXPECT_NE(centre(dib), 0u);
}

namespace {
// The old video renderer, as the source sees it downstream.
class TOldVideoRenderer : public TRecordingRenderer {
 public:
  // The class id is the sole difference from the recording renderer, so a different outcome of a
  // resize comes from this answer.
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = CLSID_VideoRenderer;
    return S_OK;
  }
};

// Builds a graph with the source connected straight to the recorder. The raw pointers are for the
// tests' convenience; the two ComPtr members keep the filters alive.
struct TIdleGraph {
  explicit TIdleGraph(TRecordingRenderer* renderer, const QStringList* pictures = nullptr) : recorder(renderer) {
    RegisterDirectShowPlatform();
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid, reinterpret_cast<void**>(g.ReleaseAndGetAddressOf()));
    source = new TVideoSource(QStringLiteral("VideoSource"), false, true, true, pictures);
    sourceRef = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(source));
    recorderRef = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(recorder));
    g->AddFilter(sourceRef.Get(), u"VideoSource");
    g->AddFilter(recorderRef.Get(), u"Recorder");
    // A constructor cannot use the ASSERT macros, so the result is stored and the test checks it.
    connected = g->ConnectDirect(source->Stream(), FilterPins(recorderRef.Get(), PINDIR_INPUT).front().Get(), nullptr);
    // Without a clock the graph does not hold samples back until a presentation time.
    QueryAs<IMediaFilter>(g.Get())->SetSyncSource(nullptr);
  }
  // The body of the destructor runs before the members are released, so streaming has ended while
  // both filters still exist.
  ~TIdleGraph() { QueryAs<IMediaControl>(g.Get())->Stop(); }
  // Gives up after 200 waits of 20 ms, about four seconds.
  bool waitForSamples(size_t n) {
    for (int i = 0; i < 200 && recorder->Samples().size() < n; ++i) QThread::msleep(20);
    return recorder->Samples().size() >= n;
  }
  // The first event of the code, with its first parameter.
  bool event(LONG wanted, LONG_PTR& param) {
    auto events = QueryAs<IMediaEvent>(g.Get());
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    bool found = false;
    // With an empty queue each pass waits 20 ms, so the search gives up after about a second.
    // Events of other codes are taken off the queue and lost to later calls.
    for (int i = 0; i < 50 && !found; ++i)
      while (!found && events->GetEvent(&code, &p1, &p2, 20) == S_OK) {
        // The parameter is copied before FreeEventParams releases what belongs to the event.
        if (code == wanted) found = true, param = p1;
        events->FreeEventParams(code, p1, p2);
      }
    return found;
  }
  ComPtr<IGraphBuilder> g;
  TVideoSource* source = nullptr;
  TRecordingRenderer* recorder;
  ComPtr<IBaseFilter> sourceRef, recorderRef;
  HRESULT connected = E_FAIL;
};
}  // namespace

TEST_F(IdleVideo, FramesGoOutUntimedAndASizeChangeReachesTheRenderer) {
  const QStringList pictures{picture("a.png", 320, 240, 0x0000FF)};
  TIdleGraph graph(new TRecordingRenderer, &pictures);
  ASSERT_EQ(graph.connected, S_OK);
  ASSERT_TRUE(SUCCEEDED(QueryAs<IMediaControl>(graph.g.Get())->Run()));
  ASSERT_TRUE(graph.waitForSamples(3));
  const TRecordedSample first = graph.recorder->Samples().front();
  EXPECT_EQ(first.size, 640 * 480 * 4);
  EXPECT_TRUE(first.sync);
  EXPECT_FALSE(first.timed);
  // The pictures ask for the visualisation size: the streaming thread changes the format.
  SVWidthVis = 800;
  SVHeightVis = 600;
  SVChangeVisRes = true;
  AudioVisScreen = 3;
  LONG_PTR size = 0;
  ASSERT_TRUE(graph.event(EC_VIDEO_SIZE_CHANGED, size));
  // The event packs the height into the upper 16 bits and the width into the lower ones.
  EXPECT_EQ(size, (600 << 16) | 800);
  // Counting starts after the event, and three further samples are awaited, so the last one is not
  // a leftover of the old size.
  const size_t before = graph.recorder->Samples().size();
  ASSERT_TRUE(graph.waitForSamples(before + 3));
  const TRecordedSample last = graph.recorder->Samples().back();
  EXPECT_EQ(last.size, 800 * 600 * 4);
  // Bottom-up rows: the picture's middle is blue in the sample's middle row.
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(last.bytes.constData());
  // 320 × 240 and 800 × 600 are both 4:3, so there are no bars, and row 300 is the middle
  // whichever way the rows run.
  EXPECT_EQ(pixels[300 * 800 + 400] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(IdleVideo, TheOldVideoRendererCannotChangeSizeAndTheGraphIsTold) {
  TIdleGraph graph(new TOldVideoRenderer);
  ASSERT_EQ(graph.connected, S_OK);
  // Called from the test's own thread on a graph that is not running: the refusal and its event do
  // not depend on streaming.
  EXPECT_EQ(graph.source->Stream()->ResizeOutput(800, 600), E_FAIL);
  LONG_PTR hr = 0;
  EXPECT_TRUE(graph.event(EC_ERRORABORT, hr));
}
