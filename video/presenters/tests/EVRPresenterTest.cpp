// The enhanced renderer's presenter on the software device: frame-rate detection, rates, its
// messages and clock, the slot ring against a scripted mixer, stepping and the end of stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/dshow/mf/DeviceManager.h"
#include "platform/dshow/mf/MFMediaType.h"
#include "platform/gfx/PresentTarget.h"
#include "video/presenters/EVRCustomAllocator.h"

namespace {

// The events a presenter sends.
class TRecordingSink final : public TComObject<TBCUnknown, IMediaEventSink> {
 public:
  // The second event parameter is dropped, so a test compares code and first parameter alone.
  HRESULT Notify(LONG code, LONG_PTR p1, LONG_PTR) override {
    std::lock_guard<std::mutex> g(FLock);
    // Latency reports are left out because they come at no fixed point, and the tests compare the
    // list as a whole or look at its last entry.
    if (code != EC_PROCESSING_LATENCY) FEvents.emplace_back(code, p1);
    return S_OK;
  }
  // Returns a copy made under the lock, so a test can poll it while another thread is still adding
  // events.
  std::vector<std::pair<LONG, LONG_PTR>> Events() {
    std::lock_guard<std::mutex> g(FLock);
    return FEvents;
  }

 private:
  std::mutex FLock;
  std::vector<std::pair<LONG, LONG_PTR>> FEvents;
};

// A mixer of 320x240 RGB32 with a number of frames ready, each stamped 40 ms after the last.
class TScriptedMixer final : public TComObject<TBCUnknown, IMFTransform> {
 public:
  std::atomic<int> FReady{0};
  std::atomic<int> FOut{0};
  HRESULT GetOutputAvailableType(DWORD, DWORD index, IMFMediaType** type) override {
    // One type is offered, at index 0; this answer ends the presenter's enumeration.
    if (index > 0) return MF_E_NO_MORE_TYPES;
    ComPtr<IMFVideoMediaType> t = MakeVideoMediaType();
    t->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
    t->SetUINT64(MF_MT_FRAME_SIZE, PackUINT32Pair(320, 240));
    t->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive);
    *type = t.Detach();
    return S_OK;
  }
  HRESULT SetInputType(DWORD, IMFMediaType*, DWORD) override { return S_OK; }
  HRESULT SetOutputType(DWORD, IMFMediaType*, DWORD) override { return S_OK; }
  HRESULT GetOutputCurrentType(DWORD, IMFMediaType**) override { return E_NOTIMPL; }
  HRESULT GetOutputStatus(DWORD* flags) override {
    *flags = FReady.load() > 0 ? MFT_OUTPUT_STATUS_SAMPLE_READY : 0;
    return S_OK;
  }
  HRESULT ProcessMessage(DWORD, ULONG_PTR) override { return S_OK; }
  HRESULT ProcessInput(DWORD, IMFSample*, DWORD) override { return E_NOTIMPL; }
  HRESULT ProcessOutput(DWORD, DWORD, MFT_OUTPUT_DATA_BUFFER* out, DWORD*) override {
    // Agrees with GetOutputStatus: an empty mixer gives no picture and leaves the time stamp
    // counter alone.
    if (FReady.load() <= 0) return MF_E_TRANSFORM_NEED_MORE_INPUT;
    --FReady;
    // Times are in 100 ns units: the first picture gets 0, the second 400000, which is 40 ms. FOut
    // is not reset, so stamps keep rising when a test refills FReady.
    out[0].pSample->SetSampleTime(LONGLONG(FOut++) * 400000);
    return S_OK;
  }
};

class TLookup final : public TComObject<TBCUnknown, IMFTopologyServiceLookup> {
 public:
  TLookup(IMFTransform* mixer, IMediaEventSink* sink) : FMixer(mixer), FSink(sink) {}
  HRESULT LookupService(DWORD, DWORD, REFGUID service, REFIID riid, void** objects, DWORD* n) override {
    // Any service other than the mixer's is answered with the event sink.
    IUnknown* u = service == MR_VIDEO_MIXER_SERVICE ? static_cast<IUnknown*>(FMixer.Get()) : FSink.Get();
    *n = 0;
    if (!u) return MF_E_UNSUPPORTED_SERVICE;
    const HRESULT hr = u->QueryInterface(riid, objects);
    if (SUCCEEDED(hr)) *n = 1;
    return hr;
  }
  ComPtr<IMFTransform> FMixer;
  ComPtr<IMediaEventSink> FSink;
};

// Owns the window, the presenter and its two scripted partners. The constructor leaves the
// presenter unconnected, so a test can look at it before its services exist; Connect does the
// rest.
struct TEVRFixture {
  explicit TEVRFixture(int renderType = 0) {
    RegisterMediaFoundationModules();
    // The fixed display mode is set before the window and the presenter are made, so neither
    // depends on the machine's real screen.
    SetDisplayModeOverride(640, 360, 60);
    target = std::make_shared<TOffscreenPresentTarget>(QSize(320, 240));
    window = CreatePresentWindow(target);
    presenter = std::make_unique<TEVRCustomAllocator>(hr, window, false, nullptr);
    // Set before Connect, after which the number of picture slots is expected to follow from it.
    presenter->FRenderType = renderType;
    // The raw pointer gives tests the scripted counters; it stays valid as long as the ComPtr
    // beside it holds the object.
    mixerObject = new TScriptedMixer;
    mixer = ComPtr<IMFTransform>(mixerObject);
    sinkObject = new TRecordingSink;
    sink = ComPtr<IMediaEventSink>(sinkObject);
  }
  ~TEVRFixture() {
    // The presenter goes before the window it draws to, and the display mode is given back last.
    presenter.reset();
    DestroyPresentWindow(window);
    SetDisplayModeOverride(0, 0, 0);
  }
  // Services found, output negotiated.
  void Connect() {
    auto lookup = MakeComObject<IMFTopologyServiceLookup, TLookup>(mixer.Get(), sink.Get());
    // The services must come first: without them the same invalidate message fails with E_FAIL, as
    // the test of early messages checks.
    ASSERT_EQ(presenter->InitServicePointers(lookup.Get()), S_OK);
    ASSERT_EQ(presenter->ProcessMessage(MFVP_MESSAGE_INVALIDATEMEDIATYPE, 0), S_OK);
  }
  // Polls every 5 ms for about two seconds at most. The condition is asked once more at the end,
  // so one that turns true during the last sleep still counts.
  template <class F>
  static bool WaitUntil(F done) {
    for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
  }

  HRESULT hr = E_FAIL;
  std::shared_ptr<TOffscreenPresentTarget> target;
  HWND window = 0;
  std::unique_ptr<TEVRCustomAllocator> presenter;
  TScriptedMixer* mixerObject;
  ComPtr<IMFTransform> mixer;
  TRecordingSink* sinkObject;
  ComPtr<IMediaEventSink> sink;
};

TEST(EVRPresenter, FrameRateSnapsAfterFiveMatchingIntervals) {
  struct Case {
    LONGLONG interval, perFrame;
    double fps;
  };
  // With 100 ns units, 400000 means 25 pictures a second. The third case feeds 333667 and expects
  // 333600, so the result is a nominal duration and not the measured interval.
  for (const Case& c : {Case{417080, 417080, 23.976}, Case{400000, 400000, 25.0}, Case{333667, 333600, 29.976},
                        Case{500000, 500000, 20.0}}) {
    TEVRFixture f;
    ASSERT_EQ(f.hr, S_OK);
    // Six samples make five intervals, and five intervals compared with their neighbours make four
    // matches. The seventh sample below brings the fifth.
    for (int i = 0; i < 6; ++i) f.presenter->DetectFrameRate(1 + c.interval * i);
    EXPECT_EQ(f.presenter->FrtTimePerFrame, 0) << c.interval;  // six samples: four matches
    f.presenter->DetectFrameRate(1 + c.interval * 6);
    EXPECT_EQ(f.presenter->FrtTimePerFrame, c.perFrame);
    EXPECT_NEAR(f.presenter->FFPS, c.fps, 1e-9);
  }
  // Intervals that keep changing never snap.
  TEVRFixture f;
  LONGLONG t = 1;
  // The intervals alternate between 500000 and 400000. Both lengths snap when steady, as the cases
  // above show, so it is the change that prevents it here.
  for (int i = 0; i < 40; ++i) f.presenter->DetectFrameRate(t += i % 2 ? 400000 : 500000);
  EXPECT_EQ(f.presenter->FrtTimePerFrame, 0);
}

TEST(EVRPresenter, RatesAndMessagesBeforeTheServicesAndAfterShutdown) {
  TEVRFixture f;
  ASSERT_EQ(f.hr, S_OK);
  TEVRCustomAllocator& p = *f.presenter;
  float nearest = 1;
  // A rate beyond the limit is refused, but the nearest usable rate is still filled in, with the
  // sign of the request.
  EXPECT_EQ(p.IsRateSupported(FALSE, -40000, &nearest), MF_E_UNSUPPORTED_RATE);
  EXPECT_EQ(nearest, -32767.0f);
  EXPECT_EQ(p.IsRateSupported(FALSE, 0, &nearest), S_OK);
  EXPECT_EQ(nearest, 0.0f);
  float fastest = 0;
  EXPECT_EQ(p.GetFastestRate(MFRATE_REVERSE, FALSE, &fastest), S_OK);
  EXPECT_EQ(fastest, -32767.0f);
  // No mixer is known yet, so there is nothing to negotiate an output type with.
  EXPECT_EQ(p.ProcessMessage(MFVP_MESSAGE_INVALIDATEMEDIATYPE, 0), E_FAIL);
  ComPtr<IMFVideoMediaType> type;
  EXPECT_EQ(p.GetCurrentMediaType(type.ReleaseAndGetAddressOf()), MF_E_NOT_INITIALIZED);
  // E_NOTIMPL is the expected answer here, so the state is checked separately from the return
  // code.
  EXPECT_EQ(p.OnClockStop(0), E_NOTIMPL);
  EXPECT_EQ(p.FRenderState.load(), RENDER_STATE_STOPPED);
  IID device{};
  EXPECT_EQ(p.GetDeviceID(&device), S_OK);
  EXPECT_EQ(device, IID_IDirect3DDevice9);
  // The device manager hands out the presenter's own device.
  ComPtr<IDirect3DDeviceManager9> manager;
  ASSERT_EQ(p.GetService(MR_VIDEO_ACCELERATION_SERVICE, IDirect3DDeviceManager9::iid,
                         reinterpret_cast<void**>(manager.ReleaseAndGetAddressOf())),
            S_OK);
  HANDLE h = nullptr;
  ComPtr<IDirect3DDevice9> locked;
  ASSERT_EQ(manager->OpenDeviceHandle(&h), S_OK);
  EXPECT_EQ(manager->LockDevice(h, locked.ReleaseAndGetAddressOf(), TRUE), S_OK);
  // It must be the same device pointer, not just an equal one: surfaces made on another device
  // could not be used by the presenter.
  EXPECT_EQ(locked.Get(), p.Device());
  // The lock was taken through this handle, so it is released before the handle is closed.
  manager->UnlockDevice(h, FALSE);
  manager->CloseDeviceHandle(h);
  // Connecting now gives a current type, so the MF_E_SHUTDOWN below comes from the release and not
  // from a type that was never set.
  f.Connect();
  ASSERT_EQ(p.GetCurrentMediaType(type.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(p.ReleaseServicePointers(), S_OK);
  EXPECT_EQ(p.GetFastestRate(MFRATE_FORWARD, FALSE, &fastest), MF_E_SHUTDOWN);
  EXPECT_EQ(p.GetCurrentMediaType(type.ReleaseAndGetAddressOf()), MF_E_SHUTDOWN);
}

TEST(EVRPresenter, SlotsLetPicturesWaitByRenderType) {
  // Render type 3 has six slots and lets four pictures wait; type 0 has three and lets one wait.
  // In both, two slots stay out of the waiting count.
  for (auto [renderType, waiting] : {std::pair{3, 4}, std::pair{0, 1}}) {
    TEVRFixture f(renderType);
    ASSERT_EQ(f.hr, S_OK);
    f.Connect();
    EXPECT_EQ(f.presenter->FPictureSlots, renderType == 3 ? 6 : 3);
    // Stopped and never told to present: the slots fill and the rest waits in the mixer.
    f.mixerObject->FReady = 10;
    f.presenter->ProcessMessage(MFVP_MESSAGE_PROCESSINPUTNOTIFY, 0);
    EXPECT_EQ(f.presenter->FUsedBuffer, waiting) << renderType;
    // What did not fit must still be in the mixer: 6 of 10 for render type 3, 9 of 10 for type 0.
    EXPECT_EQ(f.mixerObject->FReady.load(), 10 - waiting);
    EXPECT_EQ(f.presenter->FWaitingSample.load(), 1u);
    // A flush (the renderer flushes its mixer first) drops every waiting picture.
    f.mixerObject->FReady = 0;
    f.presenter->ProcessMessage(MFVP_MESSAGE_FLUSH, 0);
    EXPECT_EQ(f.presenter->FUsedBuffer, 0);
    // Nothing was drawn, so the flush emptied the slots without showing their pictures.
    EXPECT_EQ(f.presenter->FramesDrawn(), 0u);
  }
}

// A notification waiting for a slot must not hold the object lock: the presenting thread takes it
// to show the picture that frees the slot.
TEST(EVRPresenter, ANotificationWaitingForASlotLeavesTheLockFree) {
  TEVRFixture f(0);
  ASSERT_EQ(f.hr, S_OK);
  f.Connect();
  f.mixerObject->FReady = 10;
  f.presenter->ProcessMessage(MFVP_MESSAGE_PROCESSINPUTNOTIFY, 0);  // the slots are full now
  // Raised after the slots are full, so the first notification is not slowed and the second is
  // still waiting when the lock is tried.
  f.presenter->FWaitTime = 3000;
  std::thread notify([&] { f.presenter->ProcessMessage(MFVP_MESSAGE_PROCESSINPUTNOTIFY, 0); });
  // Gives the other thread time to get into its wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // A try and not a plain lock: if the waiting thread held it, the test should report that and not
  // block until the wait ends.
  const bool free = f.presenter->FObjectLock.TryLock();
  if (free) f.presenter->FObjectLock.Unlock();
  // EXPECT and not ASSERT: leaving the test here would destroy a thread that is not joined, which
  // ends the process.
  EXPECT_TRUE(free);
  notify.join();
  // Read after the join, when the second notification has given up. It adds to the one counted for
  // the first.
  EXPECT_EQ(f.presenter->FWaitingSample.load(), 2u);
}

TEST(EVRPresenter, ShowsEachPictureStepsAndCompletesOnceDrained) {
  TEVRFixture f(3);
  ASSERT_EQ(f.hr, S_OK);
  f.Connect();
  TEVRCustomAllocator& p = *f.presenter;
  // Paused (no clock): each picture shows as it comes.
  p.OnClockPause(0);
  p.ProcessMessage(MFVP_MESSAGE_BEGINSTREAMING, 0);
  // The step covers exactly the three pictures made ready next, so its completion marks the third.
  p.ProcessMessage(MFVP_MESSAGE_STEP, 3);
  f.mixerObject->FReady = 3;
  p.ProcessMessage(MFVP_MESSAGE_PROCESSINPUTNOTIFY, 0);
  // Pictures are shown on another thread, so the event has to be waited for.
  ASSERT_TRUE(TEVRFixture::WaitUntil([&] { return !f.sinkObject->Events().empty(); }));
  EXPECT_EQ(p.FramesDrawn(), 3u);
  // Comparing the whole list also rules out a second completion. The parameter is 0 for a step
  // that ran to its end and 1 for a cancelled one.
  EXPECT_EQ(f.sinkObject->Events(), (std::vector<std::pair<LONG, LONG_PTR>>{{EC_STEP_COMPLETE, 0}}));
  // A cancelled step says so at once.
  p.ProcessMessage(MFVP_MESSAGE_STEP, 5);
  // The mixer is empty, so the step of five cannot complete by itself. The event is read without
  // waiting, so it must have been sent before this call returns.
  p.ProcessMessage(MFVP_MESSAGE_CANCELSTEP, 0);
  EXPECT_EQ(f.sinkObject->Events().back(), (std::pair<LONG, LONG_PTR>{EC_STEP_COMPLETE, 1}));
  // The end of the stream is reported after the pictures still in the mixer were shown.
  f.mixerObject->FReady = 2;
  // Sent while two pictures are still in the mixer. EC_COMPLETE may follow only after both, which
  // makes 3 + 2 = 5 drawn.
  p.ProcessMessage(MFVP_MESSAGE_ENDOFSTREAM, 0);
  p.ProcessMessage(MFVP_MESSAGE_PROCESSINPUTNOTIFY, 0);
  ASSERT_TRUE(TEVRFixture::WaitUntil([&] { return f.sinkObject->Events().back().first == EC_COMPLETE; }));
  EXPECT_EQ(p.FramesDrawn(), 5u);
  EXPECT_EQ(f.mixerObject->FReady.load(), 0);
}

}  // namespace
