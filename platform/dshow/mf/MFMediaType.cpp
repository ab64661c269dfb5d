/*
 * Translates video media types between DirectShow's AM_MEDIA_TYPE and Media Foundation's attribute
 * form. On the way in, VideoMediaTypeFromAM reads the format block into an MFVIDEOFORMAT,
 * MFCreateVideoMediaType stores that as attributes, and the original block is kept beside them. On
 * the way out, GetRepresentation returns that block if the same format is asked for, or builds a
 * new one from the attributes. One subtype table serves both directions.
 */
#include "platform/dshow/mf/MFMediaType.h"

#include <cstring>
#include <numeric>
#include "platform/com/ComApi.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/mf/MFAttributes.h"

namespace {

// Here bits is the average per pixel over all planes: NV12 at 12 bits makes a 1920x1080 image 1920
// * 1080 * 12 / 8 = 3110400 bytes.
struct TSubtypeInfo {
  GUID mf, ds;
  WORD bits;
  DWORD compression;
};

const TSubtypeInfo kSubtypes[] = {
    {MFVideoFormat_RGB32, MEDIASUBTYPE_RGB32, 32, BI_RGB},
    {MFVideoFormat_RGB24, MEDIASUBTYPE_RGB24, 24, BI_RGB},
    {MFVideoFormat_YUY2, MEDIASUBTYPE_YUY2, 16, MAKEFOURCC('Y', 'U', 'Y', '2')},
    {MFVideoFormat_YV12, MEDIASUBTYPE_YV12, 12, MAKEFOURCC('Y', 'V', '1', '2')},
    {MFVideoFormat_NV12, MEDIASUBTYPE_NV12, 12, MAKEFOURCC('N', 'V', '1', '2')},
};

const TSubtypeInfo* subtypeInfo(REFGUID mf) {
  for (const TSubtypeInfo& s : kSubtypes)
    if (s.mf == mf) return &s;
  return nullptr;
}

class TVideoMediaType final : public TComObject<TBCUnknown, TMFAttributesOf<IMFVideoMediaType>> {
 public:
  HRESULT GetMajorType(GUID* major) override {
    if (!major) return E_POINTER;
    return GetGUID(MF_MT_MAJOR_TYPE, major);
  }
  // Keys are unique in the store, so equal counts plus a match for each of this object's items
  // means equal sets, whatever their order. A difference is S_FALSE, not an error.
  HRESULT IsEqual(IMFMediaType* type, DWORD* flags) override {
    if (!type || !flags) return E_POINTER;
    *flags = 0;
    UINT32 count = 0;
    type->GetCount(&count);
    bool same = count == FStore.Count();
    for (const auto& [key, value] : FStore.Items()) {
      if (!same) break;
      if (const auto* v = std::get_if<UINT32>(&value)) {
        UINT32 o = 0;
        same = SUCCEEDED(type->GetUINT32(key, &o)) && o == *v;
      } else if (const auto* v64 = std::get_if<UINT64>(&value)) {
        UINT64 o = 0;
        same = SUCCEEDED(type->GetUINT64(key, &o)) && o == *v64;
      } else if (const auto* g = std::get_if<GUID>(&value)) {
        GUID o{};
        same = SUCCEEDED(type->GetGUID(key, &o)) && o == *g;
      } else {
        const auto& blob = std::get<std::vector<UINT8>>(value);
        // Sizes are compared before reading, so the buffer is large enough. Empty blobs skip
        // GetBlob, which rejects the null pointer an empty vector may give.
        std::vector<UINT8> o(blob.size());
        UINT32 size = 0;
        same = SUCCEEDED(type->GetBlobSize(key, &size)) && size == blob.size() &&
               (blob.empty() || SUCCEEDED(type->GetBlob(key, o.data(), size, nullptr))) && o == blob;
      }
    }
    return same ? S_OK : S_FALSE;
  }
  HRESULT GetRepresentation(GUID representation, void** out) override;
  // Must be given the same GUID as GetRepresentation: an MFVIDEOFORMAT is one flat block, while an
  // AM_MEDIA_TYPE also owns a separate format block.
  HRESULT FreeRepresentation(GUID representation, void* p) override {
    if (!p) return E_POINTER;
    if (representation == FORMAT_MFVideoFormat) CoTaskMemFree(p);
    else DeleteMediaType(static_cast<AM_MEDIA_TYPE*>(p));
    return S_OK;
  }

 private:
  MFVIDEOFORMAT VideoFormat();
};

// Gathers the attributes into one structure. Those not set leave zeros, except the pixel aspect
// ratio, which defaults to square.
MFVIDEOFORMAT TVideoMediaType::VideoFormat() {
  MFVIDEOFORMAT f{};
  f.dwSize = sizeof f;
  UINT64 v = 0;
  if (SUCCEEDED(GetUINT64(MF_MT_FRAME_SIZE, &v))) UnpackUINT32Pair(v, f.videoInfo.dwWidth, f.videoInfo.dwHeight);
  f.videoInfo.PixelAspectRatio = {1, 1};
  if (SUCCEEDED(GetUINT64(MF_MT_PIXEL_ASPECT_RATIO, &v)))
    UnpackUINT32Pair(v, f.videoInfo.PixelAspectRatio.Numerator, f.videoInfo.PixelAspectRatio.Denominator);
  if (SUCCEEDED(GetUINT64(MF_MT_FRAME_RATE, &v)))
    UnpackUINT32Pair(v, f.videoInfo.FramesPerSecond.Numerator, f.videoInfo.FramesPerSecond.Denominator);
  UINT32 u = 0;
  if (SUCCEEDED(GetUINT32(MF_MT_INTERLACE_MODE, &u))) f.videoInfo.InterlaceMode = u;
  if (SUCCEEDED(GetUINT32(MF_MT_VIDEO_NOMINAL_RANGE, &u))) f.videoInfo.NominalRange = u;
  UINT32 size = 0;
  // The blob is copied straight over the structure, so any other size is ignored.
  if (SUCCEEDED(GetBlobSize(MF_MT_GEOMETRIC_APERTURE, &size)) && size == sizeof(MFVideoArea))
    GetBlob(MF_MT_GEOMETRIC_APERTURE, reinterpret_cast<UINT8*>(&f.videoInfo.GeometricAperture), size, nullptr);
  GetGUID(MF_MT_SUBTYPE, &f.guidFormat);
  return f;
}

HRESULT TVideoMediaType::GetRepresentation(GUID representation, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const MFVIDEOFORMAT f = VideoFormat();
  if (representation == FORMAT_MFVideoFormat) {
    auto* p = static_cast<MFVIDEOFORMAT*>(CoTaskMemAlloc(sizeof f));
    if (!p) return E_OUTOFMEMORY;
    *p = f;
    *out = p;
    return S_OK;
  }
  // A type made from a DirectShow one gives back its own format block (stride and all).
  GUID original{};
  UINT32 originalSize = 0;
  // Asking for a different format than the original falls through to the rebuild below, for
  // example FORMAT_VideoInfo for a type that came from FORMAT_VideoInfo2.
  if (SUCCEEDED(GetGUID(MF_MT_AM_FORMAT_TYPE, &original)) && original == representation &&
      SUCCEEDED(GetBlobSize(MF_MT_USER_DATA, &originalSize)) && originalSize > 0) {
    AM_MEDIA_TYPE mt{};
    mt.majortype = MEDIATYPE_Video;
    GUID subtype{};
    GetGUID(MF_MT_SUBTYPE, &subtype);
    mt.subtype = DirectShowSubtypeOf(subtype);
    mt.bFixedSizeSamples = TRUE;
    mt.formattype = representation;
    mt.cbFormat = originalSize;
    mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(originalSize));
    if (!mt.pbFormat) return E_OUTOFMEMORY;
    GetBlob(MF_MT_USER_DATA, mt.pbFormat, originalSize, nullptr);
    // CreateMediaType makes its own copy of the format block, so the temporary one is freed
    // whether or not the copy succeeded.
    AM_MEDIA_TYPE* p = CreateMediaType(&mt);
    FreeMediaType(mt);
    if (!p) return E_OUTOFMEMORY;
    *out = p;
    return S_OK;
  }
  const bool vih2 = representation == FORMAT_VideoInfo2;
  if (!vih2 && representation != FORMAT_VideoInfo) return MF_E_UNSUPPORTED_REPRESENTATION;
  GUID major{};
  GetGUID(MF_MT_MAJOR_TYPE, &major);
  const TSubtypeInfo* info = subtypeInfo(f.guidFormat);
  const LONG w = LONG(f.videoInfo.dwWidth), h = LONG(f.videoInfo.dwHeight);
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = w;
  bih.biHeight = h;
  bih.biPlanes = 1;
  // For a subtype outside the table the bit count, and with it the image size, is zero, and the
  // compression code comes from the GUID's first field.
  bih.biBitCount = info ? info->bits : 0;
  bih.biCompression = info ? info->compression : f.guidFormat.Data1;
  bih.biSizeImage = DWORD(w) * DWORD(h) * bih.biBitCount / 8;
  // Frame duration in 100 ns units: 30000/1001 gives 333666 after truncation. An unset rate gives
  // 0 and avoids the division.
  const REFERENCE_TIME perFrame =
      f.videoInfo.FramesPerSecond.Numerator
          ? REFERENCE_TIME(10000000.0 * f.videoInfo.FramesPerSecond.Denominator / f.videoInfo.FramesPerSecond.Numerator)
          : 0;
  AM_MEDIA_TYPE mt{};
  mt.majortype = major == MFMediaType_Video ? MEDIATYPE_Video : major;
  mt.subtype = DirectShowSubtypeOf(f.guidFormat);
  mt.bFixedSizeSamples = TRUE;
  mt.lSampleSize = bih.biSizeImage;
  mt.formattype = representation;
  if (vih2) {
    VIDEOINFOHEADER2 vi{};
    vi.rcSource = vi.rcTarget = RECT{0, 0, w, h};
    vi.AvgTimePerFrame = perFrame;
    // The picture's shape: the frame size scaled by the pixel aspect ratio, reduced.
    UINT64 ax = UINT64(w) * f.videoInfo.PixelAspectRatio.Numerator;
    UINT64 ay = UINT64(h) * f.videoInfo.PixelAspectRatio.Denominator;
    // A 720x576 frame with 16:15 pixels gives 11520:8640, which reduces by 2880 to 4:3. The
    // divisor is zero only if both products are, and then the division is skipped.
    if (const UINT64 g = std::gcd(ax, ay)) {
      ax /= g;
      ay /= g;
    }
    vi.dwPictAspectRatioX = DWORD(ax);
    vi.dwPictAspectRatioY = DWORD(ay);
    vi.bmiHeader = bih;
    mt.cbFormat = sizeof vi;
    mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof vi));
    if (mt.pbFormat) std::memcpy(mt.pbFormat, &vi, sizeof vi);
  } else {
    VIDEOINFOHEADER vi{};
    vi.rcSource = vi.rcTarget = RECT{0, 0, w, h};
    vi.AvgTimePerFrame = perFrame;
    vi.bmiHeader = bih;
    mt.cbFormat = sizeof vi;
    mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof vi));
    if (mt.pbFormat) std::memcpy(mt.pbFormat, &vi, sizeof vi);
  }
  // Catches a failed allocation from either branch above.
  if (!mt.pbFormat) return E_OUTOFMEMORY;
  AM_MEDIA_TYPE* p = CreateMediaType(&mt);
  FreeMediaType(mt);
  if (!p) return E_OUTOFMEMORY;
  *out = p;
  return S_OK;
}

}  // namespace

// An unlisted subtype is returned unchanged, and VideoMediaTypeFromAM then turns it down because
// the table has no entry for it.
GUID MFSubtypeOf(REFGUID ds) {
  for (const TSubtypeInfo& s : kSubtypes)
    if (s.ds == ds) return s.mf;
  return ds;
}

GUID DirectShowSubtypeOf(REFGUID mf) {
  const TSubtypeInfo* info = subtypeInfo(mf);
  return info ? info->ds : mf;
}

// The result is empty if the object could not be created, so callers must test it.
ComPtr<IMFVideoMediaType> MakeVideoMediaType() {
  auto t = MakeComObject<IMFVideoMediaType, TVideoMediaType>();
  if (t) t->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  return t;
}

HRESULT MFCreateVideoMediaType(const MFVIDEOFORMAT* format, IMFVideoMediaType** type) {
  if (!format || !type) return E_POINTER;
  *type = nullptr;
  ComPtr<IMFVideoMediaType> t = MakeVideoMediaType();
  if (!t) return E_OUTOFMEMORY;
  const MFVideoInfo& v = format->videoInfo;
  t->SetGUID(MF_MT_SUBTYPE, format->guidFormat);
  t->SetUINT64(MF_MT_FRAME_SIZE, PackUINT32Pair(v.dwWidth, v.dwHeight));
  // Optional attributes are stored only when they hold something useful. A ratio with a zero term
  // is left out, so VideoFormat later falls back to its default.
  if (v.PixelAspectRatio.Numerator && v.PixelAspectRatio.Denominator)
    t->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, PackUINT32Pair(v.PixelAspectRatio.Numerator, v.PixelAspectRatio.Denominator));
  if (v.FramesPerSecond.Numerator && v.FramesPerSecond.Denominator)
    t->SetUINT64(MF_MT_FRAME_RATE, PackUINT32Pair(v.FramesPerSecond.Numerator, v.FramesPerSecond.Denominator));
  if (v.InterlaceMode) t->SetUINT32(MF_MT_INTERLACE_MODE, v.InterlaceMode);
  if (v.NominalRange) t->SetUINT32(MF_MT_VIDEO_NOMINAL_RANGE, v.NominalRange);
  // An aperture without a positive area counts as not given.
  if (v.GeometricAperture.Area.cx > 0 && v.GeometricAperture.Area.cy > 0)
    t->SetBlob(MF_MT_GEOMETRIC_APERTURE, reinterpret_cast<const UINT8*>(&v.GeometricAperture), sizeof(MFVideoArea));
  *type = t.Detach();
  return S_OK;
}

// Returns an empty pointer for whatever it cannot describe: another major type, no format block, a
// subtype outside the table, an unknown or too short format, or unusable dimensions.
ComPtr<IMFVideoMediaType> VideoMediaTypeFromAM(const AM_MEDIA_TYPE& mt) {
  if (mt.majortype != MEDIATYPE_Video || !mt.pbFormat || !subtypeInfo(MFSubtypeOf(mt.subtype))) return {};
  const BITMAPINFOHEADER* bih = nullptr;
  REFERENCE_TIME perFrame = 0;
  DWORD ax = 0, ay = 0;
  RECT source{};
  // The length is checked before the cast, so a truncated block is never read as a full header.
  if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    const auto* vi = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
    bih = &vi->bmiHeader;
    perFrame = vi->AvgTimePerFrame;
    ax = vi->dwPictAspectRatioX;
    ay = vi->dwPictAspectRatioY;
    source = vi->rcSource;
  } else if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    const auto* vi = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
    bih = &vi->bmiHeader;
    perFrame = vi->AvgTimePerFrame;
    source = vi->rcSource;
  } else {
    return {};
  }
  if (bih->biWidth <= 0 || bih->biHeight == 0) return {};
  // A negative height marks a top-down bitmap; only its magnitude matters here, so -1080 becomes
  // 1080.
  DWORD w = DWORD(bih->biWidth), h = DWORD(bih->biHeight < 0 ? -bih->biHeight : bih->biHeight);
  // The picture is the source rectangle of a wider buffer.
  if (source.right > source.left && source.bottom > source.top && DWORD(source.right) <= w && DWORD(source.bottom) <= h) {
    // A 1920x1088 buffer whose source rectangle is 1920x1080 is described as 1080 lines high. An
    // empty rectangle or one reaching past the buffer leaves the full size in use.
    w = DWORD(source.right - source.left);
    h = DWORD(source.bottom - source.top);
  }
  MFVIDEOFORMAT f{};
  f.dwSize = sizeof f;
  f.guidFormat = MFSubtypeOf(mt.subtype);
  f.videoInfo.dwWidth = w;
  f.videoInfo.dwHeight = h;
  f.videoInfo.InterlaceMode = MFVideoInterlace_Progressive;
  // Pixel aspect = picture aspect / frame aspect.
  f.videoInfo.PixelAspectRatio = {1, 1};
  // For a 16:9 picture in a 720x576 frame, 16 * 576 = 9216 and 9 * 720 = 6480 reduce to 64:45.
  // FORMAT_VideoInfo carries no aspect, so its pixels stay square.
  if (ax && ay) {
    UINT64 n = UINT64(ax) * h, d = UINT64(ay) * w;
    if (const UINT64 g = std::gcd(n, d)) f.videoInfo.PixelAspectRatio = {DWORD(n / g), DWORD(d / g)};
  }
  // The rate is kept as an unreduced fraction: 400000 units per frame becomes 10000000/400000, or
  // 25 frames a second.
  if (perFrame > 0) f.videoInfo.FramesPerSecond = {10000000, DWORD(perFrame)};
  ComPtr<IMFVideoMediaType> t;
  MFCreateVideoMediaType(&f, t.ReleaseAndGetAddressOf());
  if (t) {
    // GetRepresentation needs both items: the format type to recognise a matching request and the
    // block to give back.
    t->SetGUID(MF_MT_AM_FORMAT_TYPE, mt.formattype);
    t->SetBlob(MF_MT_USER_DATA, mt.pbFormat, mt.cbFormat);
  }
  return t;
}
