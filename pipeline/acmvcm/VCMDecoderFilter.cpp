#include "pipeline/acmvcm/VCMDecoderFilter.h"

#include <cstdlib>
#include <cstring>
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/dshow/MediaGuids.h"

namespace {

struct TColorSpace {
  GUID subtype;
  WORD bits;
  DWORD compression;
};

TColorSpace colorSpace(int code) {
  switch (code & 0x7F) {
    case 1: return {MEDIASUBTYPE_YUY2, 16, MAKEFOURCC('Y', 'U', 'Y', '2')};
    case 2: return {MEDIASUBTYPE_RGB32, 32, BI_RGB};
    case 3: return {MEDIASUBTYPE_RGB32, 32, BI_BITFIELDS};
    case 6: return {MEDIASUBTYPE_RGB24, 24, BI_RGB};
    case 7: return {MEDIASUBTYPE_RGB24, 24, BI_BITFIELDS};
    case 8: return {MEDIASUBTYPE_RGB565, 16, BI_RGB};
    case 9: return {MEDIASUBTYPE_RGB565, 16, BI_BITFIELDS};
    case 10: return {MEDIASUBTYPE_RGB555, 16, BI_RGB};
    case 11: return {MEDIASUBTYPE_RGB555, 16, BI_BITFIELDS};
    case 12: return {MEDIASUBTYPE_YV12, 12, MAKEFOURCC('Y', 'V', '1', '2')};
    case 13: return {MEDIASUBTYPE_IYUV, 12, MAKEFOURCC('I', 'Y', 'U', 'V')};
    case 14: return {MEDIASUBTYPE_YVYU, 16, MAKEFOURCC('Y', 'V', 'Y', 'U')};
    case 15: return {MEDIASUBTYPE_UYVY, 16, MAKEFOURCC('U', 'Y', 'V', 'Y')};
    default: return {GUID_NULL, 16, 0};
  }
}

bool isVideoWithFormat(const AM_MEDIA_TYPE* mt) { return mt && mt->majortype == MEDIATYPE_Video && mt->pbFormat; }

}  // namespace

BITMAPINFOHEADER* VideoBitmapHeader(const AM_MEDIA_TYPE* mt) {
  if (!mt || !mt->pbFormat) return nullptr;
  if (mt->formattype == FORMAT_VideoInfo && mt->cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader;
  if (mt->formattype == FORMAT_VideoInfo2 && mt->cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<VIDEOINFOHEADER2*>(mt->pbFormat)->bmiHeader;
  return nullptr;
}

TVCMDecoderFilter::TVCMDecoderFilter() : TBCTransformFilter("VCM Filter", nullptr, NewInstanceClassId()) {}

TVCMDecoderFilter::~TVCMDecoderFilter() {
  endDecompression();
  closeInstance();
  FModule.Free();
}

void TVCMDecoderFilter::endDecompression() {
  if (!FFirst && FIce) FModule.Send(FIce, ICM_DECOMPRESS_END, 0, 0);
  FFirst = true;
}

void TVCMDecoderFilter::closeInstance() {
  if (FIce) FModule.Send(FIce, DRV_CLOSE, 0, 0);
  FIce = 0;
}

bool TVCMDecoderFilter::Load(const QString& FileName) {
  FIce = 0;
  if (!FModule.Load(FileName)) return false;
  FIce = OpenVideoDriver(FModule, 0);
  if (!FIce) FIce = OpenVideoDriver(FModule, MAKEFOURCC('W', 'M', 'V', '3'));
  if (FIce) {
    FInfo = ICINFO{};
    FInfo.dwSize = sizeof(FInfo);
    FModule.Send(FIce, ICM_GETINFO, LPARAM(&FInfo), sizeof(FInfo));
  }
  return true;
}

void TVCMDecoderFilter::Configure(HWND han) {
  if (FModule.HasProc()) FModule.Send(FIce, ICM_CONFIGURE, LPARAM(han), 0);
}

HRESULT TVCMDecoderFilter::CheckInputType(const AM_MEDIA_TYPE* mtIn) {
  if (!isVideoWithFormat(mtIn) || !FModule.HasProc()) return VFW_E_TYPE_NOT_ACCEPTED;
  BITMAPINFOHEADER* in = VideoBitmapHeader(mtIn);
  if (!in) return E_FAIL;
  if (FIce) {
    endDecompression();
    closeInstance();
  }
  FIce = OpenVideoDriver(FModule, in->biCompression);
  if (!FIce) return VFW_E_TYPE_NOT_ACCEPTED;
  // Room for any header the driver may write: masks or a full palette.
  std::vector<BYTE> out(sizeof(BITMAPINFOHEADER) + 256 * 4 + 64, 0);
  const LRESULT r = FModule.Send(FIce, ICM_DECOMPRESS_GET_FORMAT, LPARAM(in), LPARAM(out.data()));
  return r == ICERR_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TVCMDecoderFilter::CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) {
  if (!isVideoWithFormat(mtIn) || !isVideoWithFormat(mtOut) || !FIce || !FModule.HasProc()) return VFW_E_TYPE_NOT_ACCEPTED;
  BITMAPINFOHEADER* in = VideoBitmapHeader(mtIn);
  BITMAPINFOHEADER* out = VideoBitmapHeader(mtOut);
  if (!in || !out) return E_FAIL;
  if (FModule.Send(FIce, ICM_DECOMPRESS_QUERY, LPARAM(in), LPARAM(out)) != ICERR_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  endDecompression();
  return S_OK;
}

HRESULT TVCMDecoderFilter::GetMediaType(int Position, TBCMediaType* MediaType) {
  if (!MediaType || !InputPin()->IsConnected()) return E_UNEXPECTED;
  const TBCMediaType& input = InputPin()->CurrentMediaType();
  const bool v2 = input.formattype == FORMAT_VideoInfo2;
  if (!v2 && input.formattype != FORMAT_VideoInfo) return E_FAIL;
  const BITMAPINFOHEADER* ih = VideoBitmapHeader(&input);
  if (!ih) return E_FAIL;
  const int n = int(FColorSpaceList.size());
  if (Position < 0) return E_INVALIDARG;
  if (Position >= (v2 ? 2 * n : n)) return VFW_S_NO_MORE_ITEMS;
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(input.pbFormat);
  const auto* vih2 = reinterpret_cast<const VIDEOINFOHEADER2*>(input.pbFormat);
  const DWORD bitRate = v2 ? vih2->dwBitRate : vih->dwBitRate;
  const DWORD bitErrorRate = v2 ? vih2->dwBitErrorRate : vih->dwBitErrorRate;
  const REFERENCE_TIME frame = REFERENCE_TIME(DWORD(v2 ? vih2->AvgTimePerFrame : vih->AvgTimePerFrame));
  const LONG aspectX = v2 ? LONG(vih2->dwPictAspectRatioX) : 0, aspectY = v2 ? LONG(vih2->dwPictAspectRatioY) : 0;

  const TColorSpace cs = colorSpace(FColorSpaceList[size_t(Position % n)]);
  BITMAPINFOHEADER bh{};
  bh.biSize = sizeof(BITMAPINFOHEADER);
  bh.biWidth = ih->biWidth;
  bh.biHeight = ih->biHeight;
  // One plane for every format: a bitmap header requires it, planar ones included.
  bh.biPlanes = 1;
  bh.biBitCount = cs.bits;
  bh.biCompression = cs.compression;
  bh.biSizeImage = DWORD(std::abs(ih->biHeight)) * DWORD(ih->biWidth) * cs.bits / 8;
  const RECT rect{0, 0, ih->biWidth, std::abs(ih->biHeight)};

  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetSubtype(&cs.subtype);
  mt.SetSampleSize(bh.biSizeImage);
  if (v2 && Position < n) {
    VIDEOINFOHEADER2 out{};
    out.rcSource = out.rcTarget = rect;
    out.dwBitRate = bitRate;
    out.dwBitErrorRate = bitErrorRate;
    out.AvgTimePerFrame = frame;
    out.dwInterlaceFlags = vih2->dwInterlaceFlags;
    out.dwCopyProtectFlags = vih2->dwCopyProtectFlags;
    out.dwPictAspectRatioX = vih2->dwPictAspectRatioX;
    out.dwPictAspectRatioY = vih2->dwPictAspectRatioY;
    out.bmiHeader = bh;
    mt.SetFormatType(&FORMAT_VideoInfo2);
    mt.SetFormat(reinterpret_cast<BYTE*>(&out), sizeof(out));
  } else {
    const bool rgb = cs.compression == BI_RGB || cs.compression == BI_BITFIELDS;
    std::vector<BYTE> block(rgb ? 1128 : 88, 0);
    auto* out = reinterpret_cast<VIDEOINFOHEADER*>(block.data());
    out->rcSource = out->rcTarget = rect;
    out->dwBitRate = bitRate;
    out->dwBitErrorRate = bitErrorRate;
    out->AvgTimePerFrame = frame;
    out->bmiHeader = bh;
    out->bmiHeader.biXPelsPerMeter = ih->biWidth * aspectX;
    out->bmiHeader.biYPelsPerMeter = ih->biHeight * aspectY;
    DWORD masks[3] = {};
    if (cs.subtype == MEDIASUBTYPE_RGB565) masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
    else if (cs.subtype == MEDIASUBTYPE_RGB555) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    else if (cs.subtype == MEDIASUBTYPE_RGB24 || cs.subtype == MEDIASUBTYPE_RGB32)
      masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    if (rgb && masks[0]) std::memcpy(block.data() + sizeof(VIDEOINFOHEADER), masks, sizeof(masks));
    mt.SetFormatType(&FORMAT_VideoInfo);
    mt.SetFormat(block.data(), ULONG(block.size()));
  }
  *MediaType = mt;
  return S_OK;
}

HRESULT TVCMDecoderFilter::DecideBufferSize(IMemAllocator* Allocator, ALLOCATOR_PROPERTIES* prop) {
  if (!Allocator || !prop) return E_POINTER;
  const BITMAPINFOHEADER* ih = VideoBitmapHeader(&InputPin()->CurrentMediaType());
  if (!ih) return E_FAIL;
  if (IMemAllocator* in = InputPin()->Allocator()) in->GetProperties(prop);
  prop->cBuffers = 1;
  prop->cbPrefix = 0;
  prop->cbBuffer = (ih->biWidth + 10) * (std::abs(ih->biHeight) + 10) * 4;
  if (prop->cbAlign <= 0) prop->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = Allocator->SetProperties(prop, &actual);
  if (SUCCEEDED(hr) && actual.cbBuffer < prop->cbBuffer) return E_FAIL;
  return hr;
}

HRESULT TVCMDecoderFilter::Transform(IMediaSample* msIn, IMediaSample* msout) {
  if (!FIce || !FModule.HasProc()) return E_FAIL;
  if (FFirst) {
    FFirst = false;
    const TBCMediaType& in = InputPin()->CurrentMediaType();
    if (!isVideoWithFormat(&in)) return E_FAIL;
    Fiinfo = VideoBitmapHeader(&InputPin()->CurrentMediaType());
    Foinfo = VideoBitmapHeader(&OutputPin()->CurrentMediaType());
    if (!Fiinfo || !Foinfo) return E_FAIL;
    ResetFloatingPointState();
    if (FModule.Send(FIce, ICM_DECOMPRESS_BEGIN, LPARAM(Fiinfo), LPARAM(Foinfo)) != ICERR_OK) return E_FAIL;
  }
  ICDECOMPRESS d{};
  if (msIn->IsSyncPoint() != S_OK) d.dwFlags |= ICDECOMPRESS_NOTKEYFRAME;
  if (msIn->IsPreroll() == S_OK) d.dwFlags |= ICDECOMPRESS_PREROLL;
  Fiinfo->biSizeImage = DWORD(msIn->GetActualDataLength());
  BYTE *inData = nullptr, *outData = nullptr;
  msIn->GetPointer(&inData);
  msout->GetPointer(&outData);
  d.lpbiInput = Fiinfo;
  d.lpInput = inData;
  d.lpbiOutput = Foinfo;
  d.lpOutput = outData;
  ResetFloatingPointState();
  const LRESULT r = FModule.Send(FIce, ICM_DECOMPRESS, LPARAM(&d), 0);
  msout->SetActualDataLength(LONG(Foinfo->biSizeImage));
  REFERENCE_TIME start = 0, stop = 0;
  if (SUCCEEDED(msIn->GetTime(&start, &stop))) msout->SetTime(&start, &stop);
  msout->SetMediaTime(nullptr, nullptr);
  msout->SetDiscontinuity(msIn->IsDiscontinuity() == S_OK);
  msout->SetSyncPoint(TRUE);
  msout->SetPreroll(msIn->IsPreroll() == S_OK);
  return r != ICERR_OK ? S_FALSE : S_OK;
}
