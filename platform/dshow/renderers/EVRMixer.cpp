/*
 * Frames go through in two steps: ProcessInput queues a reference to the sample's buffer, and
 * ProcessOutput takes the oldest one and has WriteFrame convert it into the surface behind the
 * caller's sample. An input type has to be set before output types are offered or accepted, and an
 * output type before ProcessOutput delivers. Types, picture size and queue share FLock, which is
 * released before pixels are touched. Queued frames carry no format of their own and are read with
 * the current input type, so a change of that type empties the queue.
 */
#include "platform/dshow/renderers/EVRMixer.h"

#include <cstring>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/mf/MFMediaType.h"
#include "platform/dshow/mf/MFSample.h"
#include "platform/dshow/renderers/AlphaBitmapMixer.h"

TEVRMixer::TEVRMixer(std::shared_ptr<TAlphaBitmapMixer> bitmap)
    : TComObject(QStringLiteral("EVR Mixer")), FBitmap(std::move(bitmap)) {}

// A null type clears the input. The type is first read as FORMAT_VideoInfo2 and then as
// FORMAT_VideoInfo, and the first representation that parses wins. With MFT_SET_TYPE_TEST_ONLY the
// same checks run but no state changes.
HRESULT TEVRMixer::SetInputType(DWORD streamID, IMFMediaType* type, DWORD flags) {
  if (streamID != 0) return MF_E_INVALIDSTREAMNUMBER;
  std::lock_guard<std::mutex> g(FLock);
  if (!type) {
    if (!(flags & MFT_SET_TYPE_TEST_ONLY)) {
      FInputType.Reset();
      FHaveInput = false;
      FFrames.clear();
    }
    return S_OK;
  }
  TVideoFrameFormat fmt;
  bool ok = false;
  for (GUID representation : {FORMAT_VideoInfo2, FORMAT_VideoInfo}) {
    AM_MEDIA_TYPE* mt = nullptr;
    if (FAILED(type->GetRepresentation(representation, reinterpret_cast<void**>(&mt))) || !mt) continue;
    ok = TVideoFrameFormat::FromMediaType(mt, &fmt);
    // GetRepresentation allocates the block, so it is freed whether or not it parsed; fmt holds
    // what is needed from it.
    type->FreeRepresentation(representation, mt);
    if (ok) break;
  }
  UINT64 size = 0;
  if (!ok || FAILED(type->GetUINT64(MF_MT_FRAME_SIZE, &size))) return MF_E_INVALIDMEDIATYPE;
  if (flags & MFT_SET_TYPE_TEST_ONLY) return S_OK;
  FInput = fmt;
  UnpackUINT32Pair(size, FWidth, FHeight);
  FInputType = ComPtr<IMFMediaType>(type);
  FHaveInput = true;
  FFrames.clear();
  return S_OK;
}

// Index 0 is RGB32 for every input. Index 1 exists only for NV12 input, so a YUY2 input ends the
// list at index 1 with MF_E_NO_MORE_TYPES.
HRESULT TEVRMixer::GetOutputAvailableType(DWORD streamID, DWORD typeIndex, IMFMediaType** type) {
  if (!type) return E_POINTER;
  *type = nullptr;
  if (streamID != 0) return MF_E_INVALIDSTREAMNUMBER;
  std::lock_guard<std::mutex> g(FLock);
  if (!FHaveInput) return MF_E_TRANSFORM_TYPE_NOT_SET;
  // 32-bit RGB first; NV12 only where the input already is NV12 (nothing is converted to it).
  GUID subtype;
  if (typeIndex == 0) subtype = MFVideoFormat_RGB32;
  else if (typeIndex == 1 && FInput.subtype == MEDIASUBTYPE_NV12) subtype = MFVideoFormat_NV12;
  else return MF_E_NO_MORE_TYPES;
  ComPtr<IMFVideoMediaType> t = MakeVideoMediaType();
  if (!t) return E_OUTOFMEMORY;
  t->SetGUID(MF_MT_SUBTYPE, subtype);
  // Width goes in the high 32 bits and height in the low: 1920x1080 becomes 0x0000078000000438.
  // SetOutputType compares this packed value whole.
  t->SetUINT64(MF_MT_FRAME_SIZE, PackUINT32Pair(FWidth, FHeight));
  t->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive);
  UINT64 v = 0;
  if (SUCCEEDED(FInputType->GetUINT64(MF_MT_PIXEL_ASPECT_RATIO, &v))) t->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, v);
  if (SUCCEEDED(FInputType->GetUINT64(MF_MT_FRAME_RATE, &v))) t->SetUINT64(MF_MT_FRAME_RATE, v);
  *type = t.Detach();
  return S_OK;
}

HRESULT TEVRMixer::SetOutputType(DWORD streamID, IMFMediaType* type, DWORD flags) {
  if (streamID != 0) return MF_E_INVALIDSTREAMNUMBER;
  std::lock_guard<std::mutex> g(FLock);
  if (!type) {
    if (!(flags & MFT_SET_TYPE_TEST_ONLY)) FOutputType.Reset();
    return S_OK;
  }
  if (!FHaveInput) return MF_E_TRANSFORM_TYPE_NOT_SET;
  GUID subtype{};
  UINT64 size = 0;
  if (FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) || FAILED(type->GetUINT64(MF_MT_FRAME_SIZE, &size)))
    return MF_E_INVALIDMEDIATYPE;
  const bool rgb = subtype == MFVideoFormat_RGB32;
  const bool nv12 = subtype == MFVideoFormat_NV12 && FInput.subtype == MEDIASUBTYPE_NV12;
  // The mixer does not scale, so the output size has to equal the input picture exactly.
  if ((!rgb && !nv12) || size != PackUINT32Pair(FWidth, FHeight)) return MF_E_INVALIDMEDIATYPE;
  if (!(flags & MFT_SET_TYPE_TEST_ONLY)) FOutputType = ComPtr<IMFMediaType>(type);
  return S_OK;
}

HRESULT TEVRMixer::GetOutputCurrentType(DWORD streamID, IMFMediaType** type) {
  if (!type) return E_POINTER;
  *type = nullptr;
  if (streamID != 0) return MF_E_INVALIDSTREAMNUMBER;
  std::lock_guard<std::mutex> g(FLock);
  // The temporary copy holds a reference of its own, and Detach passes that one to the caller
  // while FOutputType keeps its own.
  if (!FOutputType) return MF_E_TRANSFORM_TYPE_NOT_SET;
  *type = ComPtr<IMFMediaType>(FOutputType).Detach();
  return S_OK;
}

HRESULT TEVRMixer::GetOutputStatus(DWORD* flags) {
  if (!flags) return E_POINTER;
  std::lock_guard<std::mutex> g(FLock);
  *flags = FFrames.empty() ? 0 : MFT_OUTPUT_STATUS_SAMPLE_READY;
  return S_OK;
}

HRESULT TEVRMixer::ProcessMessage(DWORD message, ULONG_PTR) {
  if (message == MFT_MESSAGE_COMMAND_FLUSH) {
    std::lock_guard<std::mutex> g(FLock);
    FFrames.clear();
  }
  return S_OK;
}

HRESULT TEVRMixer::ProcessInput(DWORD streamID, IMFSample* sample, DWORD) {
  if (!sample) return E_POINTER;
  if (streamID != 0) return MF_E_INVALIDSTREAMNUMBER;
  ComPtr<IMFMediaBuffer> buffer;
  if (FAILED(sample->GetBufferByIndex(0, buffer.ReleaseAndGetAddressOf()))) return E_INVALIDARG;
  Frame frame;
  frame.buffer = buffer;
  // Time and duration are optional. The flags record which were present, so ProcessOutput stamps
  // only those and does not pass on a made-up zero.
  frame.hasTime = SUCCEEDED(sample->GetSampleTime(&frame.time));
  frame.hasDuration = SUCCEEDED(sample->GetSampleDuration(&frame.duration));
  std::lock_guard<std::mutex> g(FLock);
  if (!FHaveInput) return MF_E_TRANSFORM_TYPE_NOT_SET;
  if (FFrames.size() >= kQueue) return MF_E_NOTACCEPTING;
  FFrames.push_back(std::move(frame));
  return S_OK;
}

// Handles one output sample per call, supplied by the caller and backed by a Direct3D surface.
// MF_E_TRANSFORM_NEED_MORE_INPUT is the normal answer to an empty queue.
HRESULT TEVRMixer::ProcessOutput(DWORD, DWORD count, MFT_OUTPUT_DATA_BUFFER* samples, DWORD* status) {
  if (!samples || !status) return E_POINTER;
  *status = 0;
  if (count != 1 || !samples[0].pSample) return E_INVALIDARG;
  Frame frame;
  {
    // The lock covers only the dequeue. WriteFrame takes the same non-recursive mutex, so calling
    // it from inside this scope would deadlock.
    std::lock_guard<std::mutex> g(FLock);
    if (!FOutputType) return MF_E_TRANSFORM_TYPE_NOT_SET;
    if (FFrames.empty()) return MF_E_TRANSFORM_NEED_MORE_INPUT;
    frame = std::move(FFrames.front());
    FFrames.pop_front();
  }
  IMFSample* out = samples[0].pSample;
  ComPtr<IDirect3DSurface9> surface = SurfaceOfSample(out);
  if (!surface) return E_INVALIDARG;
  BYTE* data = nullptr;
  DWORD length = 0;
  if (FAILED(frame.buffer->Lock(&data, nullptr, &length))) return E_FAIL;
  const HRESULT written = WriteFrame(data, length, surface.Get());
  frame.buffer->Unlock();
  if (FAILED(written)) return written;
  if (frame.hasTime) out->SetSampleTime(frame.time);
  if (frame.hasDuration) out->SetSampleDuration(frame.duration);
  samples[0].dwStatus = 0;
  return S_OK;
}

HRESULT TEVRMixer::WriteFrame(const std::uint8_t* bytes, std::size_t length, IDirect3DSurface9* surface) {
  TVideoFrameFormat fmt;
  UINT32 w, h;
  {
    std::lock_guard<std::mutex> g(FLock);
    fmt = FInput;
    w = FWidth;
    h = FHeight;
  }
  if (length < fmt.FrameBytes()) return S_OK;  // a short frame leaves the surface as it was
  D3DSURFACE_DESC desc{};
  if (FAILED(surface->GetDesc(&desc))) return E_FAIL;
  const int left = fmt.source.right > fmt.source.left ? fmt.source.left : 0;
  const int top = fmt.source.bottom > fmt.source.top ? fmt.source.top : 0;
  // Copies are limited to the smaller of picture and surface, so neither dimension writes past the
  // surface.
  const UINT rows = std::min<UINT>(h, desc.Height), cols = std::min<UINT>(w, desc.Width);
  D3DLOCKED_RECT r{};
  if (desc.Format == D3DFourCC('N', 'V', '1', '2')) {
    if (fmt.subtype != MEDIASUBTYPE_NV12) return MF_E_INVALIDMEDIATYPE;
    if (FAILED(surface->LockRect(&r, nullptr, 0))) return E_FAIL;
    auto* d = static_cast<BYTE*>(r.pBits);
    const BYTE* luma = bytes + std::size_t(top) * fmt.stride + left;
    // The interleaved chroma plane follows stride * height luma bytes and has one row for two luma
    // rows. The column is rounded down to even to start on a whole U/V pair. With stride 1920,
    // height 1088, top 4 and left 3, luma starts at 7683 and chroma at 2088960 + 3840 + 2 =
    // 2092802.
    const BYTE* chroma = bytes + std::size_t(fmt.stride) * fmt.height + std::size_t(top / 2) * fmt.stride + (left & ~1);
    for (UINT y = 0; y < rows; ++y) std::memcpy(d + std::size_t(y) * r.Pitch, luma + std::size_t(y) * fmt.stride, cols);
    // The surface's chroma starts after its full height, not after the rows copied.
    BYTE* dc = d + std::size_t(r.Pitch) * desc.Height;
    for (UINT y = 0; y < rows / 2; ++y)
      std::memcpy(dc + std::size_t(y) * r.Pitch, chroma + std::size_t(y) * fmt.stride, cols & ~1u);
    surface->UnlockRect();
    return S_OK;
  }
  QImage picture = ConvertVideoFrame(fmt, bytes, length);
  if (picture.isNull()) return S_OK;
  // Cropping comes before Compose, so the bitmap is blended onto the visible picture and not onto
  // the whole coded frame.
  if (left || top || UINT(picture.width()) != w || UINT(picture.height()) != h) picture = picture.copy(left, top, int(w), int(h));
  picture = FBitmap->Compose(picture);
  if (FAILED(surface->LockRect(&r, nullptr, 0))) return E_FAIL;
  auto* d = static_cast<BYTE*>(r.pBits);
  const bool opaque = desc.Format == D3DFMT_A8R8G8B8;
  for (UINT y = 0; y < rows; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(d + std::size_t(y) * r.Pitch);
    std::memcpy(row, picture.constScanLine(int(y)), std::size_t(cols) * 4);
    // A surface with an alpha channel gets alpha 255 in each copied pixel: 0x00102030 becomes
    // 0xFF102030.
    if (opaque)
      for (UINT x = 0; x < cols; ++x) row[x] |= 0xFF000000u;
  }
  surface->UnlockRect();
  return S_OK;
}
