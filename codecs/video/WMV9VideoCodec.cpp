/*
 * Decodes through a DirectX media object: Init creates it, agrees on the types and makes one input
 * and one output buffer that later calls reuse. Decode hands in a packet and Drain signals the end
 * of input; both then let collect pull the finished pictures. What collect sends is laid out as
 * YV12, converted first when the object settled on another format it knows. Without an object,
 * Decode and Drain do nothing and report S_OK.
 */
#include "codecs/video/WMV9VideoCodec.h"

#include <cstring>
#include "outside/wmdmo/WmvDecoderDmo.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaBuffer.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "video/picture/ColorConvert.h"
#include "video/picture/YV12Image.h"

namespace {

// The comparison is exact, case included: "WMV3" finds a class, "wmv3" gives nullptr and makes
// Init fail.
const GUID* classOf(std::uint32_t fcc) {
  for (const char* f : {"WMV1", "WMV2", "WMV3", "WVC1", "WVP2", "WMVP"})
    if (fcc == MAKEFOURCC(f[0], f[1], f[2], f[3])) return &CLSID_CWMVDecMediaObject;
  for (const char* f : {"MSS1", "MSS2"})
    if (fcc == MAKEFOURCC(f[0], f[1], f[2], f[3])) return &CLSID_CMSSCDecMediaObject;
  if (fcc == MAKEFOURCC('W', 'M', 'V', 'A')) return &CLSID_CWMVXDecMediaObject;
  return nullptr;
}

// The colour-space code of a non-YV12 output subtype; 0 for one we cannot take.
std::uint32_t colourCodeOf(const GUID& subtype) {
  if (subtype == MEDIASUBTYPE_YUY2) return 2;
  if (subtype == MEDIASUBTYPE_UYVY) return 3;
  if (subtype == MEDIASUBTYPE_YVYU) return 10;
  if (subtype == MEDIASUBTYPE_RGB565) return 0x80000009;
  if (subtype == MEDIASUBTYPE_RGB555) return 0x80000008;
  if (subtype == MEDIASUBTYPE_RGB24) return 0x80000011;
  if (subtype == MEDIASUBTYPE_RGB32) return 0x80000012;
  return 0;
}

}  // namespace

TWMV9VideoCodec::~TWMV9VideoCodec() {
  // The object's code lives in the loaded library, so the object goes before its module record.
  FDMO.Reset();
  if (FDMOHan) FreeDllObjectModule(FDMOHan);
  if (FInputBuffer) FInputBuffer->Release();
  if (FOutputBuffer) FOutputBuffer->Release();
}

bool TWMV9VideoCodec::Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy,
                           std::uint32_t fcc, const std::uint8_t*, std::int32_t, const AM_MEDIA_TYPE* mt, HWND wnd) {
  FWnd = wnd;
  FDMO.Reset();
  try {
    const GUID* clsid = classOf(fcc);
    // The limit of 8192 also keeps the int arithmetic below in range: 8192 x 8192 x 4 is
    // 268435456, and twice that plus 100 still fits 32 bits.
    if (!clsid || !mt || avIdx == 0 || avIdy == 0 || avIdx > 8192 || avIdy > 8192) return false;
    FDMOHan = CreateObjectFromDll(true, dllName, *clsid, IMediaObject::iid,
                                  reinterpret_cast<void**>(FDMO.ReleaseAndGetAddressOf()));
    if (!FDMO) return false;
    FDLLName = dllName;
    const int w = int(avIdx), h = int(avIdy);
    const bool screen = mt->subtype == FourCCGuid("MSS1") || mt->subtype == FourCCGuid("MSS2");
    VIDEOINFOHEADER vi{};
    vi.rcSource = vi.rcTarget = RECT{0, 0, w, h};
    vi.bmiHeader.biSize = 40;
    vi.bmiHeader.biWidth = w;
    vi.bmiHeader.biHeight = h;
    vi.bmiHeader.biPlanes = 1;
    GUID subtype = screen ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_YV12;
    vi.bmiHeader.biBitCount = screen ? 32 : 12;
    vi.bmiHeader.biCompression = screen ? 0 : MAKEFOURCC('Y', 'V', '1', '2');
    // For 640 x 480 this is 1228800 bytes as RGB32 and 460800 as YV12.
    vi.bmiHeader.biSizeImage = DWORD(screen ? w * h * 4 : w * h * 12 / 8);
    TBCMediaType input(*mt);
    // The input type comes first because a media object's output types depend on it.
    if (FAILED(FDMO->SetInputType(0, &input, 0))) return false;
    if (codecId != 0x240001) {
      bool yv12 = false;
      // Walks the offered output types until YV12 turns up or the enumeration fails; with no YV12
      // offer the request becomes YUY2.
      for (DWORD i = 0; !yv12; ++i) {
        AM_MEDIA_TYPE offered{};
        if (FAILED(FDMO->GetOutputType(0, i, &offered))) break;
        yv12 = offered.subtype == MEDIASUBTYPE_YV12;
        // The format block of an offered type belongs to the caller, so it is freed on each round.
        FreeMediaType(offered);
      }
      if (!yv12) {
        subtype = MEDIASUBTYPE_YUY2;
        vi.bmiHeader.biBitCount = 16;
        vi.bmiHeader.biCompression = MAKEFOURCC('Y', 'U', 'Y', '2');
        vi.bmiHeader.biSizeImage = DWORD(w * h * 16 / 8);
      }
    }
    // collect takes this size as the least a complete picture must have.
    FImageSize = std::int32_t(vi.bmiHeader.biSizeImage);
    FWidth = w;
    FHeight = h;
    TBCMediaType output(MEDIATYPE_Video);
    output.SetSubtype(&subtype);
    output.SetFormatType(&FORMAT_VideoInfo);
    output.SetFormat(reinterpret_cast<const BYTE*>(&vi), sizeof vi);
    output.bFixedSizeSamples = TRUE;
    output.SetSampleSize(vi.bmiHeader.biSizeImage);
    FOutputBuffer = new TMediaBuffer(DWORD(2 * FImageSize + 100));
    // This reference is the one the destructor gives back; the same goes for the input buffer.
    FOutputBuffer->AddRef();
    FInputBuffer = new TMediaBuffer;
    FInputBuffer->AddRef();
    return SUCCEEDED(FDMO->SetOutputType(0, &output, 0));
  } catch (...) {
    return false;
  }
}

HRESULT TWMV9VideoCodec::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t,
                                std::int64_t) {
  if (!FDMO || !src || srcLen == 0) return S_OK;
  FInputBuffer->Point(const_cast<BYTE*>(src), srcLen);
  const HRESULT in = FDMO->ProcessInput(0, FInputBuffer, DMO_INPUT_DATA_BUFFERF_SYNCPOINT, 0, 0);
  // The bytes belong to the caller, so the buffer stops pointing at them before Decode returns.
  FInputBuffer->Point(nullptr, 0);
  // S_FALSE from ProcessInput means there is no output to fetch.
  if (in == S_FALSE) return S_OK;
  return collect(trans);
}

HRESULT TWMV9VideoCodec::Drain(IVideoDelever* trans) {
  // Discontinuity tells the object that no more data follows for now, so that it lets go of the
  // pictures it holds back.
  if (!FDMO || FAILED(FDMO->Discontinuity(0))) return S_OK;
  return collect(trans);
}

// Up to ten pictures the object has made, each sent as YV12.
HRESULT TWMV9VideoCodec::collect(IVideoDelever* trans) {
  HRESULT result = S_OK;
  for (int round = 0; round < 10; ++round) {
    // The buffer is reused, so its length is reset; afterwards it tells how much this round wrote.
    FOutputBuffer->SetLength(0);
    DMO_OUTPUT_DATA_BUFFER out{FOutputBuffer, 0, 0, 0};
    DWORD status = 0;
    const HRESULT hr = FDMO->ProcessOutput(0, 1, &out, &status);
    for (auto& d : FPic.data) d = nullptr;
    BYTE* bytes = nullptr;
    DWORD length = 0;
    FOutputBuffer->GetBufferAndLength(&bytes, &length);
    if (hr == S_OK && length >= DWORD(FImageSize)) {
      // The type in use is looked up once, at the first complete picture, and the conversion
      // buffer is made only if that type is not YV12.
      if (!FIsDecoded) {
        FIsDecoded = true;
        AM_MEDIA_TYPE current{};
        if (SUCCEEDED(FDMO->GetOutputCurrentType(0, &current)) && current.subtype != MEDIASUBTYPE_YV12) {
          FCsvBuffer.assign(std::size_t(FWidth) * FHeight * 3, 0);
          FInType = colourCodeOf(current.subtype);
        }
        FreeMediaType(current);
      }
      std::uint8_t* y = bytes;
      // The conversion writes an odd height's last chroma row too; the decoder's own YV12 has none.
      const bool converted = FInType && !FCsvBuffer.empty();
      // For a 6 x 5 picture each chroma plane has 3 x 3 = 9 bytes after conversion, but 3 x 2 = 6
      // straight from the decoder.
      const std::size_t chromaPlane = std::size_t(FWidth / 2) * (converted ? (FHeight + 1) / 2 : FHeight / 2);
      if (converted) {
        TYV12Image planes;
        planes.y_plain = FCsvBuffer.data();
        planes.v_plain = planes.y_plain + std::size_t(FWidth) * FHeight;
        planes.u_plain = planes.v_plain + chromaPlane;
        planes.Width = FWidth;
        planes.Height = FHeight;
        ConvertToYV12(&planes, FWidth, FHeight, FWidth, bytes, FWidth, FInType);
        y = FCsvBuffer.data();
      }
      FPic.data[0] = y;
      // YV12 stores V before U, hence index 2 before index 1. At 640 x 480, V starts at byte
      // 307200 and U at 384000.
      FPic.data[2] = y + std::size_t(FWidth) * FHeight;
      FPic.data[1] = FPic.data[2] + chromaPlane;
      FPic.linesize[0] = FWidth;
      FPic.linesize[1] = FPic.linesize[2] = FWidth / 2;
      FPic.pix_fmt = 0;
      if (trans) result = trans->SendSample(this, &FPic, true, FWidth, FHeight, 0, 0, kNoTime, kNoTime);
    }
    DWORD flags = 0;
    // Once the object accepts input again it has nothing more to give, so the next packet can
    // come.
    if (FAILED(FDMO->GetInputStatus(0, &flags)) || (flags & DMO_INPUT_STATUSF_ACCEPT_DATA)) break;
  }
  return result;
}
