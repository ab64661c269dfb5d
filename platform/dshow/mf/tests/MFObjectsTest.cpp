// Media types made from DirectShow types and read back, samples over surfaces, and the device
// manager's handles.
#include <gtest/gtest.h>

#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/mf/DeviceManager.h"
#include "platform/dshow/mf/MFMediaType.h"
#include "platform/dshow/mf/MFSample.h"

namespace {

// Builds an NV12 type whose buffer width (stride, in biWidth) differs from the shown width
// (rcSource). The format block is the caller's vi, not a copy, so vi must outlive the returned
// type, and it must not go through a function that frees pbFormat.
AM_MEDIA_TYPE vih2Type(LONG stride, LONG width, LONG height, DWORD ax, DWORD ay, VIDEOINFOHEADER2& vi) {
  vi = {};
  vi.rcSource = vi.rcTarget = RECT{0, 0, width, height};
  // In units of 100 ns: 400000 is 40 ms a frame, or 25 frames a second.
  vi.AvgTimePerFrame = 400000;
  vi.dwPictAspectRatioX = ax;
  vi.dwPictAspectRatioY = ay;
  // NV12 takes 12 bits a pixel, hence the size of stride * height * 3 / 2: 768 x 480 gives 552960
  // bytes.
  vi.bmiHeader = BITMAPINFOHEADER{40, stride, height, 1, 12, MAKEFOURCC('N', 'V', '1', '2'), DWORD(stride * height * 3 / 2), 0, 0, 0, 0};
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = MEDIASUBTYPE_NV12;
  mt.formattype = FORMAT_VideoInfo2;
  mt.cbFormat = sizeof vi;
  mt.pbFormat = reinterpret_cast<BYTE*>(&vi);
  return mt;
}

// Follows one type through the attribute store, out to both representations, and back in from the
// format record.
TEST(MFMediaType, FromADirectShowTypeAndBack) {
  VIDEOINFOHEADER2 vi;
  // 720x480 shown 16:9 in a 768-pixel buffer.
  const AM_MEDIA_TYPE mt = vih2Type(768, 720, 480, 16, 9, vi);
  ComPtr<IMFVideoMediaType> t = VideoMediaTypeFromAM(mt);
  ASSERT_TRUE(t);
  UINT64 v = 0;
  UINT32 hi = 0, lo = 0;
  ASSERT_EQ(t->GetUINT64(MF_MT_FRAME_SIZE, &v), S_OK);
  UnpackUINT32Pair(v, hi, lo);
  EXPECT_EQ(hi, 720u);
  EXPECT_EQ(lo, 480u);
  ASSERT_EQ(t->GetUINT64(MF_MT_PIXEL_ASPECT_RATIO, &v), S_OK);
  UnpackUINT32Pair(v, hi, lo);
  // The pixel aspect is (16 * 480) : (9 * 720) = 7680 : 6480, which reduces to 32 : 27.
  EXPECT_EQ(hi, 32u);  // 16/9 over 720/480
  EXPECT_EQ(lo, 27u);
  GUID g{};
  t->GetGUID(MF_MT_SUBTYPE, &g);
  EXPECT_EQ(g, MFVideoFormat_NV12);
  // The DirectShow form is the block it came from, stride and all.
  AM_MEDIA_TYPE* back = nullptr;
  ASSERT_EQ(t->GetRepresentation(FORMAT_VideoInfo2, reinterpret_cast<void**>(&back)), S_OK);
  EXPECT_EQ(back->subtype, MEDIASUBTYPE_NV12);
  EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER2*>(back->pbFormat)->bmiHeader.biWidth, 768);
  // A representation is freed through the type that made it and with the same format GUID; back is
  // used again further down.
  t->FreeRepresentation(FORMAT_VideoInfo2, back);
  MFVIDEOFORMAT* f = nullptr;
  ASSERT_EQ(t->GetRepresentation(FORMAT_MFVideoFormat, reinterpret_cast<void**>(&f)), S_OK);
  EXPECT_EQ(f->videoInfo.dwWidth, 720u);
  // The rate is kept as 100 ns units per second over the frame time, unreduced: 10000000 / 400000
  // = 25.
  EXPECT_EQ(f->videoInfo.FramesPerSecond.Numerator, 10000000u);
  EXPECT_EQ(f->videoInfo.FramesPerSecond.Denominator, 400000u);
  // Made again from the format record, the picture's shape is the same.
  ComPtr<IMFVideoMediaType> again;
  ASSERT_EQ(MFCreateVideoMediaType(f, again.ReleaseAndGetAddressOf()), S_OK);
  // The record is freed only after the second type has been built from it.
  t->FreeRepresentation(FORMAT_MFVideoFormat, f);
  ASSERT_EQ(again->GetRepresentation(FORMAT_VideoInfo2, reinterpret_cast<void**>(&back)), S_OK);
  const auto* made = reinterpret_cast<VIDEOINFOHEADER2*>(back->pbFormat);
  // The picture aspect is worked out again from the pixel aspect: (720 * 32) : (480 * 27) = 23040
  // : 12960 = 16 : 9.
  EXPECT_EQ(made->dwPictAspectRatioX, 16u);
  EXPECT_EQ(made->dwPictAspectRatioY, 9u);
  EXPECT_EQ(made->bmiHeader.biBitCount, 12);
  again->FreeRepresentation(FORMAT_VideoInfo2, back);
  DWORD flags = 0;
  EXPECT_EQ(t->IsEqual(t.Get(), &flags), S_OK);
  // S_FALSE is a success code, so the test compares the exact value; SUCCEEDED would not tell
  // equal from different.
  EXPECT_EQ(t->IsEqual(again.Get(), &flags), S_FALSE);
  // Types it cannot carry.
  AM_MEDIA_TYPE audio = mt;
  audio.majortype = MEDIATYPE_Audio;
  EXPECT_FALSE(VideoMediaTypeFromAM(audio));
  AM_MEDIA_TYPE cut = mt;
  // Twenty bytes cannot hold a VIDEOINFOHEADER2, so the size has to be checked before the block is
  // read. Both altered types are shallow copies sharing vi.
  cut.cbFormat = 20;
  EXPECT_FALSE(VideoMediaTypeFromAM(cut));
}

TEST(MFAttributes, TypedValuesAndBlobs) {
  ComPtr<IMFVideoMediaType> t = MakeVideoMediaType();
  const GUID key = "{11111111-2222-3333-4444-555555555555}"_guid;
  UINT32 u = 0;
  EXPECT_EQ(t->GetUINT32(key, &u), MF_E_ATTRIBUTENOTFOUND);
  t->SetUINT32(key, 7);
  UINT64 wide = 0;
  // The key exists but holds a UINT32, so the error differs from that for a missing key, and the
  // value is not widened.
  EXPECT_EQ(t->GetUINT64(key, &wide), MF_E_INVALIDTYPE);
  const UINT8 blob[] = {1, 2, 3};
  // Setting a blob under the same key replaces both the number and its type.
  t->SetBlob(key, blob, 3);
  UINT8 small[2];
  // Two bytes of room for a three-byte blob give an error, not a cut copy. The size pointer may be
  // null.
  EXPECT_EQ(t->GetBlob(key, small, 2, nullptr), E_NOT_SUFFICIENT_BUFFER);
  UINT8 out[3] = {};
  UINT32 size = 0;
  EXPECT_EQ(t->GetBlob(key, out, 3, &size), S_OK);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(out[2], 3);
  ComPtr<IMFVideoMediaType> copy = MakeVideoMediaType();
  EXPECT_EQ(t->CopyAllItems(copy.Get()), S_OK);
  DWORD flags = 0;
  EXPECT_EQ(copy->IsEqual(t.Get(), &flags), S_OK);
}

// Checks that a handle belongs to the device that was set when it was opened.
TEST(DeviceManager, HandlesGoStaleWithANewDevice) {
  UINT token = 0;
  ComPtr<IDirect3DDeviceManager9> m;
  ASSERT_EQ(DXVA2CreateDirect3DDeviceManager9(&token, m.ReleaseAndGetAddressOf()), S_OK);
  HANDLE h = nullptr;
  // No device has been set yet, so there is nothing to open a handle on.
  EXPECT_EQ(m->OpenDeviceHandle(&h), DXVA2_E_NOT_INITIALIZED);
  ComPtr<IDirect3D9> d3d;
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 64, pp.BackBufferHeight = 64, pp.Windowed = TRUE;
  ComPtr<IDirect3DDevice9> a, b;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, 0, 0, &pp, a.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, 0, 0, &pp, b.ReleaseAndGetAddressOf()), S_OK);
  // Only the token given out at creation lets a caller set the device.
  EXPECT_EQ(m->ResetDevice(a.Get(), token + 1), E_INVALIDARG);
  ASSERT_EQ(m->ResetDevice(a.Get(), token), S_OK);
  ASSERT_EQ(m->OpenDeviceHandle(&h), S_OK);
  ComPtr<IDirect3DDevice9> locked;
  EXPECT_EQ(m->LockDevice(h, locked.ReleaseAndGetAddressOf(), TRUE), S_OK);
  EXPECT_EQ(locked.Get(), a.Get());
  ASSERT_EQ(m->ResetDevice(b.Get(), token), S_OK);
  EXPECT_EQ(m->TestDevice(h), DXVA2_E_NEW_VIDEO_DEVICE);
  EXPECT_EQ(m->LockDevice(h, locked.ReleaseAndGetAddressOf(), TRUE), DXVA2_E_NEW_VIDEO_DEVICE);
  // A stale handle still has to be closed, and closing works once: the second call no longer knows
  // it.
  EXPECT_EQ(m->CloseDeviceHandle(h), S_OK);
  EXPECT_EQ(m->CloseDeviceHandle(h), E_HANDLE);
  // No accelerator here: no decoding service.
  ASSERT_EQ(m->OpenDeviceHandle(&h), S_OK);
  void* service = nullptr;
  EXPECT_EQ(m->GetVideoService(h, IDirectXVideoDecoderService::iid, &service), E_NOINTERFACE);
}

TEST(MFSample, SurfaceBufferHandsOutItsSurface) {
  ComPtr<IMFSample> empty;
  ASSERT_EQ(MFCreateVideoSampleFromSurface(nullptr, empty.ReleaseAndGetAddressOf()), S_OK);
  // Starts at 1 so that the zero below must have been written by the call.
  DWORD n = 1;
  empty->GetBufferCount(&n);
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(SurfaceOfSample(empty.Get()));
  LONGLONG t = 0;
  EXPECT_EQ(empty->GetSampleTime(&t), MF_E_NO_SAMPLE_TIMESTAMP);
  ComPtr<IDirect3D9> d3d;
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 64, pp.BackBufferHeight = 64, pp.Windowed = TRUE;
  ComPtr<IDirect3DDevice9> dev;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, 0, 0, &pp, dev.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IDirect3DSurface9> s;
  dev->CreateOffscreenPlainSurface(16, 8, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, s.ReleaseAndGetAddressOf(), nullptr);
  ComPtr<IMFSample> sample;
  ASSERT_EQ(MFCreateVideoSampleFromSurface(s.Get(), sample.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(SurfaceOfSample(sample.Get()).Get(), s.Get());
  ComPtr<IMFMediaBuffer> b;
  ASSERT_EQ(sample->GetBufferByIndex(0, b.ReleaseAndGetAddressOf()), S_OK);
  BYTE* bits = nullptr;
  DWORD length = 0;
  ASSERT_EQ(b->Lock(&bits, nullptr, &length), S_OK);
  // At least 16 * 8 * 4 = 512 bytes; the driver may pad the rows, so the test does not ask for
  // equality.
  EXPECT_GE(length, 16u * 8 * 4);
  b->Unlock();
  // The sample has one buffer, so index 1 is the first one out of range.
  EXPECT_EQ(sample->GetBufferByIndex(1, b.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

}  // namespace
