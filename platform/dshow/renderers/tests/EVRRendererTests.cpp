// The enhanced renderer: its display control in place of the window faces, its mixer writing
// into a presenter's surfaces, and a presenter of another party fed and told of every state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/dshow/mf/MFMediaType.h"
#include "platform/dshow/mf/MFSample.h"
#include "platform/dshow/renderers/AlphaBitmapMixer.h"
#include "platform/dshow/renderers/EVRMixer.h"
#include "platform/dshow/renderers/VideoRenderer.h"
#include "platform/dshow/renderers/tests/RendererTestGraph.h"
#include "platform/gfx/PresentTarget.h"

namespace {

// Asks the object for IMFGetService and then for the service. A failure at either step returns an
// empty pointer, so callers check the result before using it.
template <class I>
ComPtr<I> service(IUnknown* u, REFGUID id) {
  ComPtr<IMFGetService> s;
  ComPtr<I> p;
  if (SUCCEEDED(u->QueryInterface(IMFGetService::iid, reinterpret_cast<void**>(s.ReleaseAndGetAddressOf()))))
    s->GetService(id, I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
  return p;
}

// A software device and a surface of the picture's size on it.
struct TDevice {
  TDevice() {
    target = std::make_shared<TOffscreenPresentTarget>(QSize(320, 240));
    window = CreatePresentWindow(target);
    // Attach takes over the reference that Direct3DCreate9 returns; plain assignment would add
    // another and leak one.
    d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 320, pp.BackBufferHeight = 240, pp.Windowed = TRUE, pp.hDeviceWindow = window;
    // The result is not looked at here: a failure leaves device null, and the test has to check
    // for that.
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                      device.ReleaseAndGetAddressOf());
  }
  ~TDevice() { DestroyPresentWindow(window); }
  // The sample keeps its own reference to the surface, so the local pointer may go.
  ComPtr<IMFSample> Sample(D3DFORMAT format, UINT w = 320, UINT h = 240) {
    ComPtr<IDirect3DSurface9> s;
    device->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_DEFAULT, s.ReleaseAndGetAddressOf(), nullptr);
    ComPtr<IMFSample> sample;
    MFCreateVideoSampleFromSurface(s.Get(), sample.ReleaseAndGetAddressOf());
    return sample;
  }
  std::shared_ptr<TOffscreenPresentTarget> target;
  HWND window = 0;
  ComPtr<IDirect3D9> d3d;
  ComPtr<IDirect3DDevice9> device;
};

// Needs a format of 32 bits a pixel. Pitch counts bytes and may exceed the width, so the row is
// found in bytes before x is counted in pixels.
std::uint32_t pixel(IMFSample* sample, int x, int y) {
  ComPtr<IDirect3DSurface9> s = SurfaceOfSample(sample);
  D3DLOCKED_RECT r{};
  s->LockRect(&r, nullptr, 0);
  const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(r.pBits) + y * r.Pitch)[x];
  s->UnlockRect();
  return v;
}

// Polls every 5 ms for about 2.5 s, then asks once more, so a condition met during the last sleep
// still counts.
template <class F>
bool eventually(F done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

ComPtr<IMFSample> frameSample(const std::vector<BYTE>& bytes, LONGLONG time) {
  ComPtr<IMFMediaBuffer> b;
  ComPtr<IMFSample> s;
  MFCreateMemoryBuffer(DWORD(bytes.size()), b.ReleaseAndGetAddressOf());
  BYTE* p = nullptr;
  b->Lock(&p, nullptr, nullptr);
  std::copy(bytes.begin(), bytes.end(), p);
  b->Unlock();
  // A new buffer has room but a current length of 0; without this its reader would find no data.
  b->SetCurrentLength(DWORD(bytes.size()));
  MFCreateSample(s.ReleaseAndGetAddressOf());
  s->AddBuffer(b.Get());
  s->SetSampleTime(time);
  // 40 ms in 100 ns units, the step between the frame times used below.
  s->SetSampleDuration(400000);
  return s;
}

TEST(EVRRenderer, DisplayControlInPlaceOfTheWindowFaces) {
  rtest::EnsureApplication();
  auto* r = dstest::Make(new TVideoRenderer(nullptr, CLSID_EnhancedVideoRenderer));
  void* p = nullptr;
  EXPECT_EQ(r->NonDelegatingQueryInterface(IVideoWindow::iid, &p), E_NOINTERFACE);
  EXPECT_EQ(r->NonDelegatingQueryInterface(IBasicVideo::iid, &p), E_NOINTERFACE);
  // Asked through the owner, the outer object that applications see, and not through the filter's
  // own inner interface.
  auto vdc = service<IMFVideoDisplayControl>(r->GetOwner(), MR_VIDEO_RENDER_SERVICE);
  ASSERT_TRUE(vdc);
  EXPECT_TRUE(service<IMFVideoRenderer>(r->GetOwner(), MR_VIDEO_RENDER_SERVICE));
  DWORD mode = 0;
  EXPECT_EQ(vdc->GetAspectRatioMode(&mode), S_OK);
  EXPECT_EQ(mode, DWORD(MFVideoARMode_PreservePicture));
  EXPECT_EQ(vdc->SetAspectRatioMode(4), E_INVALIDARG);
  EXPECT_EQ(vdc->SetAspectRatioMode(MFVideoARMode_None), S_OK);
  const RECT dst{10, 20, 650, 380};
  EXPECT_EQ(vdc->SetVideoPosition(nullptr, &dst), S_OK);
  const MFVideoNormalizedRect half{0, 0, 0.5f, 1};
  // A null rectangle leaves that side unchanged: this call sets the source and keeps the
  // destination of the call before.
  EXPECT_EQ(vdc->SetVideoPosition(&half, nullptr), S_OK);
  const MFVideoNormalizedRect backwards{0.5f, 0, 0.25f, 1};
  // Left 0.5 lies beyond right 0.25. The refusal must also leave the stored source alone, which
  // the right edge of 0.5 read back below shows.
  EXPECT_EQ(vdc->SetVideoPosition(&backwards, nullptr), E_INVALIDARG);
  MFVideoNormalizedRect src{};
  RECT got{};
  EXPECT_EQ(vdc->GetVideoPosition(&src, &got), S_OK);
  EXPECT_EQ(src.right, 0.5f);
  EXPECT_EQ(got.left, 10);
  EXPECT_EQ(got.right, 650);
  EXPECT_EQ(got.bottom, 380);
  EXPECT_EQ(vdc->SetBorderColor(0x123456), S_OK);
  COLORREF c = 0;
  EXPECT_EQ(vdc->GetBorderColor(&c), S_OK);
  EXPECT_EQ(c, 0x123456u);
  // Dropped before the renderer's last release, since it holds a reference to it.
  vdc.Reset();
  r->NonDelegatingRelease();
}

TEST(EVRRenderer, MixerConvertsIntoTheSurfaceItIsGiven) {
  TDevice d;
  ASSERT_TRUE(d.device);
  auto bitmap = std::make_shared<TAlphaBitmapMixer>();
  ComPtr<IMFTransform> mixer = MakeComObject<IMFTransform, TEVRMixer>(bitmap);
  ComPtr<IMFMediaType> out;
  // The output size comes from the input, so without an input type there is none to offer.
  EXPECT_EQ(mixer->GetOutputAvailableType(0, 0, out.ReleaseAndGetAddressOf()), MF_E_TRANSFORM_TYPE_NOT_SET);
  // A 320x240 RGB32 picture in a 330-pixel buffer, its right edge cut by the source rectangle.
  TBCMediaType mt = rtest::VideoType(MEDIASUBTYPE_RGB32, BI_RGB, 32, 330, -240, true);
  // Only the first 320 columns are picture; the other 10 pad each row. The offered output must
  // therefore be 320x240, not 330x240.
  reinterpret_cast<VIDEOINFOHEADER2*>(mt.Format())->rcSource = RECT{0, 0, 320, 240};
  ComPtr<IMFVideoMediaType> in = VideoMediaTypeFromAM(mt);
  ASSERT_TRUE(in);
  ASSERT_EQ(mixer->SetInputType(0, in.Get(), 0), S_OK);
  ASSERT_EQ(mixer->GetOutputAvailableType(0, 0, out.ReleaseAndGetAddressOf()), S_OK);
  // One type is offered, so index 1 ends the list. The call also empties out, which is why type 0
  // is fetched again below.
  EXPECT_EQ(mixer->GetOutputAvailableType(0, 1, out.ReleaseAndGetAddressOf()), MF_E_NO_MORE_TYPES);
  ASSERT_EQ(mixer->GetOutputAvailableType(0, 0, out.ReleaseAndGetAddressOf()), S_OK);
  UINT64 size = 0;
  out->GetUINT64(MF_MT_FRAME_SIZE, &size);
  EXPECT_EQ(size, PackUINT32Pair(320, 240));
  ComPtr<IMFSample> target = d.Sample(D3DFMT_X8R8G8B8);
  MFT_OUTPUT_DATA_BUFFER buffer{0, target.Get(), 0, nullptr};
  DWORD status = 0;
  // The two refusals keep an order: a missing output type is reported first, and a missing frame
  // only once that type is set.
  EXPECT_EQ(mixer->ProcessOutput(0, 1, &buffer, &status), MF_E_TRANSFORM_TYPE_NOT_SET);
  ASSERT_EQ(mixer->SetOutputType(0, out.Get(), 0), S_OK);
  EXPECT_EQ(mixer->ProcessOutput(0, 1, &buffer, &status), MF_E_TRANSFORM_NEED_MORE_INPUT);
  // Each frame: column x in colour x, and one pixel beyond the picture that must not show.
  std::vector<BYTE> bytes(330 * 240 * 4);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 330; ++x) {
      // Each column carries its own number as its colour, so a shifted or scaled picture shows in
      // a single pixel. The padding is white.
      const std::uint32_t v = x < 320 ? std::uint32_t(x) : 0xFFFFFF;
      std::memcpy(&bytes[(y * 330 + x) * 4], &v, 4);
    }
  EXPECT_EQ(mixer->ProcessInput(0, frameSample(bytes, 0).Get(), 0), S_OK);
  EXPECT_EQ(mixer->ProcessInput(0, frameSample(bytes, 400000).Get(), 0), S_OK);
  // The mixer holds two frames at most; a third is refused until one has been taken out.
  EXPECT_EQ(mixer->ProcessInput(0, frameSample(bytes, 800000).Get(), 0), MF_E_NOTACCEPTING);
  DWORD flags = 0;
  mixer->GetOutputStatus(&flags);
  EXPECT_EQ(flags, MFT_OUTPUT_STATUS_SAMPLE_READY);
  ASSERT_EQ(mixer->ProcessOutput(0, 1, &buffer, &status), S_OK);
  // The mask drops the top byte, which X8R8G8B8 leaves undefined.
  EXPECT_EQ(pixel(target.Get(), 7, 100) & 0xFFFFFF, 7u);
  // The last column next to the white padding: exactly 319 means that none of the padding was
  // blended in.
  EXPECT_EQ(pixel(target.Get(), 319, 239) & 0xFFFFFF, 319u);
  LONGLONG t = -1;
  target->GetSampleTime(&t);
  // Frames leave in the order they came, and each gives its time to the target sample.
  EXPECT_EQ(t, 0);
  ASSERT_EQ(mixer->ProcessOutput(0, 1, &buffer, &status), S_OK);
  target->GetSampleTime(&t);
  EXPECT_EQ(t, 400000);
  // A flush empties it.
  EXPECT_EQ(mixer->ProcessInput(0, frameSample(bytes, 800000).Get(), 0), S_OK);
  mixer->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0);
  EXPECT_EQ(mixer->ProcessOutput(0, 1, &buffer, &status), MF_E_TRANSFORM_NEED_MORE_INPUT);
}

// A presenter of another party: it takes each picture from the mixer into its surface and keeps
// the colour of its first pixel and its time; it completes the stream only when told to.
class TRecordingPresenter final
    : public TComObject<TBCUnknown, IMFVideoPresenter, IMFTopologyServiceLookupClient> {
 public:
  explicit TRecordingPresenter(TDevice& d) : FTarget(d.Sample(D3DFMT_X8R8G8B8)) {}
  // Each lookup asks for one object and takes a reference, held until ReleaseServicePointers. If
  // any of the three is absent, the presenter refuses the renderer.
  HRESULT InitServicePointers(IMFTopologyServiceLookup* lookup) override {
    DWORD n = 1;
    lookup->LookupService(MF_SERVICE_LOOKUP_GLOBAL, 0, MR_VIDEO_MIXER_SERVICE, IMFTransform::iid,
                          reinterpret_cast<void**>(FMixer.ReleaseAndGetAddressOf()), &n);
    lookup->LookupService(MF_SERVICE_LOOKUP_GLOBAL, 0, MR_VIDEO_RENDER_SERVICE, IMediaEventSink::iid,
                          reinterpret_cast<void**>(FSink.ReleaseAndGetAddressOf()), &n);
    lookup->LookupService(MF_SERVICE_LOOKUP_GLOBAL, 0, MR_VIDEO_RENDER_SERVICE, IMFClock::iid,
                          reinterpret_cast<void**>(FClock.ReleaseAndGetAddressOf()), &n);
    return FMixer && FSink && FClock ? S_OK : E_FAIL;
  }
  HRESULT ReleaseServicePointers() override {
    // Taken because messages arrive on other threads and use FMixer under the same lock.
    std::lock_guard<std::mutex> g(FLock);
    FReleased = true;
    FMixer.Reset();
    FSink.Reset();
    FClock.Reset();
    return S_OK;
  }
  HRESULT ProcessMessage(MFVP_MESSAGE_TYPE m, ULONG_PTR) override {
    std::lock_guard<std::mutex> g(FLock);
    FMessages.push_back(m);
    // Takes the first type the mixer offers. This has to happen before the first picture, since
    // ProcessOutput refuses to work without an output type.
    if (m == MFVP_MESSAGE_INVALIDATEMEDIATYPE) {
      ComPtr<IMFMediaType> t;
      if (SUCCEEDED(FMixer->GetOutputAvailableType(0, 0, t.ReleaseAndGetAddressOf()))) FMixer->SetOutputType(0, t.Get(), 0);
    }
    if (m == MFVP_MESSAGE_PROCESSINPUTNOTIFY) {
      MFT_OUTPUT_DATA_BUFFER b{0, FTarget.Get(), 0, nullptr};
      DWORD status = 0;
      // One notification may stand for several frames, so it drains the mixer until it refuses.
      // The same surface is used each time, so colour and time are read before the next picture
      // overwrites them.
      while (SUCCEEDED(FMixer->ProcessOutput(0, 1, &b, &status))) {
        LONGLONG t = 0;
        FTarget->GetSampleTime(&t);
        FPictures.emplace_back(pixel(FTarget.Get(), 0, 0) & 0xFFFFFF, t);
      }
    }
    return S_OK;
  }
  HRESULT GetCurrentMediaType(IMFVideoMediaType**) override { return E_NOTIMPL; }
  // Clock calls go into the same list as the messages, under numbers that no message uses, so the
  // test can compare the order of both kinds.
  HRESULT OnClockStart(MFTIME, LONGLONG) override { return note(100); }
  HRESULT OnClockStop(MFTIME) override { return note(101); }
  HRESULT OnClockPause(MFTIME) override { return note(102); }
  HRESULT OnClockRestart(MFTIME) override { return note(103); }
  HRESULT OnClockSetRate(MFTIME, float) override { return S_OK; }

  std::mutex FLock;
  std::vector<int> FMessages;
  std::vector<std::pair<std::uint32_t, LONGLONG>> FPictures;
  bool FReleased = false;
  ComPtr<IMFTransform> FMixer;
  ComPtr<IMediaEventSink> FSink;
  ComPtr<IMFClock> FClock;

 private:
  // Takes FLock itself, so it must not be called with the lock held.
  HRESULT note(int m) {
    std::lock_guard<std::mutex> g(FLock);
    FMessages.push_back(m);
    return S_OK;
  }
  ComPtr<IMFSample> FTarget;
};

TEST(EVRRenderer, PresenterOfAnotherPartyGetsEveryPictureAndEndsTheStream) {
  rtest::EnsureApplication();
  TDevice d;
  auto* presenter = new TRecordingPresenter(d);
  // The test's own reference, so that the presenter can still be examined after the renderer has
  // let go of it.
  ComPtr<IMFVideoPresenter> keep(static_cast<IMFVideoPresenter*>(presenter));
  auto* r = new TVideoRenderer(nullptr, CLSID_EnhancedVideoRenderer);
  auto evr = service<IMFVideoRenderer>(static_cast<IBaseFilter*>(r), MR_VIDEO_RENDER_SERVICE);
  ASSERT_TRUE(evr);
  // Has to come before the graph is built: once the renderer is connected, the same call is
  // refused, as checked below.
  ASSERT_EQ(evr->InitializeRenderer(nullptr, presenter), S_OK);
  {
    rtest::TwoFilterGraph g(rtest::FlatRgb32Plan(320, 240, 0x336699, 5), r);
    ASSERT_TRUE(g.connected);
    EXPECT_EQ(evr->InitializeRenderer(nullptr, presenter), VFW_E_WRONG_STATE);
    g.Pause();
    g.Run(0);
    // The presenter says when the stream is complete, not the renderer.
    ASSERT_TRUE(eventually([&] {
      std::lock_guard<std::mutex> l(presenter->FLock);
      return std::count(presenter->FMessages.begin(), presenter->FMessages.end(), int(MFVP_MESSAGE_ENDOFSTREAM)) == 1;
    }));
    // All input has ended, yet the graph has heard nothing until the presenter notifies the sink
    // itself.
    EXPECT_EQ(g.Graph()->Count(EC_COMPLETE), 0);
    presenter->FSink->Notify(EC_COMPLETE, S_OK, 0);
    EXPECT_TRUE(g.WaitForComplete());
    LONGLONG clock = -1;
    MFTIME system = 0;
    EXPECT_EQ(presenter->FClock->GetCorrelatedTime(0, &clock, &system), S_OK);
    {
      std::lock_guard<std::mutex> l(presenter->FLock);
      // Every frame must arrive, none dropped as late, in order and at times 0, 400000 and so on
      // up to 1600000.
      ASSERT_EQ(presenter->FPictures.size(), 5u);
      for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(presenter->FPictures[i], (std::pair<std::uint32_t, LONGLONG>{0x336699, LONGLONG(i) * 400000}));
      const std::vector<int>& m = presenter->FMessages;
      // A message that never came gives the list's size, which is less than nothing, so the
      // comparison with it on the left fails. Each entry but ENDOFSTREAM stands on the left once,
      // and that one was counted above.
      auto at = [&](int v) { return std::find(m.begin(), m.end(), v) - m.begin(); };
      EXPECT_LT(at(MFVP_MESSAGE_INVALIDATEMEDIATYPE), at(MFVP_MESSAGE_BEGINSTREAMING));
      // Paused first, then running again from there.
      EXPECT_LT(at(MFVP_MESSAGE_BEGINSTREAMING), at(102));
      EXPECT_LT(at(102), at(103));
      EXPECT_LT(at(103), at(MFVP_MESSAGE_ENDOFSTREAM));
    }
    g.Stop();
    // Locked only after Stop has returned: stopping sends the presenter messages that take the
    // same lock, so holding it across the call would deadlock.
    std::lock_guard<std::mutex> l(presenter->FLock);
    EXPECT_EQ(presenter->FMessages.back(), int(MFVP_MESSAGE_FLUSH));
  }
  // Going back to no presenter, the presenter lets go of the renderer's services.
  EXPECT_EQ(evr->InitializeRenderer(nullptr, nullptr), S_OK);
  EXPECT_TRUE(presenter->FReleased);
  evr.Reset();
}

}  // namespace
