/*
 * Decodes VP6 packets with an outside library whose entry points are bound at run time, then hands
 * each picture to the IVideoDelever given to Decode. Init must have made a decoder first, since
 * Decode does nothing without one. The planes stay in the library's own memory unless flipped()
 * picks the stream out; those pictures are copied bottom row first into buffers the object owns,
 * and FPic is pointed at the copies.
 */
#include "codecs/video/FLV4VideoCodec.h"

#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

TFLV4VideoCodec::~TFLV4VideoCodec() {
  // The decoder goes first, because FV_DestroyDecoder is code inside the library that FreeLibrary
  // lets go.
  GuardedOutsideCall([&] {
    if (FDec && FV_DestroyDecoder) FV_DestroyDecoder(FDec);
  });
  if (FHan) FreeLibrary(FHan);
}

bool TFLV4VideoCodec::Init(const QString& dllName, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t fcc,
                           const std::uint8_t*, std::int32_t, const AM_MEDIA_TYPE* mt, HWND wnd) {
  FWnd = wnd;
  FDec = nullptr;
  try {
    FDLLName = dllName;
    FHan = LoadAppLibrary(dllName);
    if (!FHan) return false;
    if (mt) FSubType = mt->subtype;
    FFCC = fcc;
    BindProc(FHan, FV_CreateDecoder, "FV_CreateDecoder");
    BindProc(FHan, FV_DestroyDecoder, "FV_DestroyDecoder");
    BindProc(FHan, FV_DecodePacket, "FV_DecodePacket");
    BindProc(FHan, FV_GetYUV, "FV_GetYUV");
    BindProc(FHan, FV_GetImageSize, "FV_GetImageSize");
    BindProc(FHan, FV_GetDisplaySize, "FV_GetDisplaySize");
    // These three are required. The other entry points may stay null and are tested where they are
    // used.
    if (FV_CreateDecoder && FV_DecodePacket && FV_GetYUV) FDec = FV_CreateDecoder();
    return FDec != nullptr;
  } catch (...) {
    return false;
  }
}

bool TFLV4VideoCodec::flipped() const {
  return FSubType == FourCCGuid("VP62") || SameFourCC(FFCC, MAKEFOURCC('V', 'P', '6', '2')) ||
         SameFourCC(FFCC, MAKEFOURCC('V', 'P', '6', 'F'));
}

HRESULT TFLV4VideoCodec::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t,
                                std::int64_t) {
  if (!FDec) return S_OK;
  if (FV_DecodePacket(FDec, src, int(srcLen)) < 0) return E_FAIL;
  std::uint8_t* planes[3] = {};
  int strides[3] = {};
  // A packet that yields no full set of planes is no error; only a negative result from
  // FV_DecodePacket is.
  if (FV_GetYUV(FDec, planes, strides) < 0 || !planes[0] || !planes[1] || !planes[2]) return S_OK;
  int w = 0, h = 0, dw = 0, dh = 0;
  if (FV_GetImageSize) FV_GetImageSize(FDec, &w, &h);
  if (FV_GetDisplaySize) FV_GetDisplaySize(FDec, &dw, &dh);
  if (w <= 0 || h <= 0) return S_OK;
  for (int i = 0; i < 3; ++i) FPic.data[i] = planes[i];
  FPic.linesize[0] = strides[0];
  // Both chroma planes share strides[1]; strides[2] is not read.
  FPic.linesize[1] = FPic.linesize[2] = strides[1];
  FPic.data[3] = nullptr;
  FPic.pix_fmt = 0;
  if (flipped() && strides[0] > 0 && strides[1] > 0) {
    // Buffers for the upturned picture, made again when a picture needs more.
    const std::size_t ySize = std::size_t(h + 10) * strides[0], cSize = std::size_t(h / 2 + 10) * strides[1];
    if (FSrcY.size() < ySize) FSrcY.assign(ySize, 0);
    if (FSrcU.size() < cSize) FSrcU.assign(cSize, 0), FSrcV.assign(cSize, 0);
    std::vector<std::uint8_t>* out[3] = {&FSrcY, &FSrcU, &FSrcV};
    for (int p = 0; p < 3; ++p) {
      const int rows = p ? h / 2 : h;
      const int stride = p ? strides[1] : strides[0];
      // Row r lands at rows - 1 - r: with 480 luma rows, row 0 goes to 479, and in the 240 chroma
      // rows row 0 goes to 239.
      for (int r = 0; r < rows; ++r)
        std::memcpy(out[p]->data() + std::size_t(rows - 1 - r) * stride, planes[p] + std::size_t(r) * stride,
                    std::size_t(stride));
      FPic.data[p] = out[p]->data();
    }
  }
  // The times passed to Decode are not used; the picture goes out with kNoTime for both.
  return trans ? trans->SendSample(this, &FPic, true, w, h, dw, dh, kNoTime, kNoTime) : S_OK;
}
