/*
 * Decodes compressed video pictures into tightly packed YV12 behind the media object interface.
 * The caller sets the input type first, which opens the decoder and fixes the picture size, and
 * then accepts the one YV12 output type derived from that size. After that ProcessOutput takes the
 * input the base class holds, runs the decoder on it and copies the planes into the caller's
 * buffer. The registered class ids all make the same object, since the codec is chosen by the
 * input type's FourCC and not by the class.
 */
#include "outside/wmdmo/WmvDecoderDmo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include "codecs/table/CodecTable.h"
#include "outside/libcodec/VideoDecoder.h"
#include "platform/com/ClassTable.h"
#include "outside/wmdmo/DecoderDmo.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {

// One input buffer at a time, one picture out of it, as YV12 of the input's size.
class TWmvDecoderDmo final : public TDecoderDmo {
 public:
  TWmvDecoderDmo() : TDecoderDmo(QStringLiteral("WMV decoder DMO")) {}

  // The decoder is opened here, so a type it cannot handle is refused at once. FDecoder and the
  // size change only after a successful open; a refused type leaves the earlier ones in place.
  HRESULT SetInputType(DWORD stream, const AM_MEDIA_TYPE* mt, DWORD) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!mt || mt->majortype != MEDIATYPE_Video || !mt->pbFormat) return DMO_E_TYPE_NOT_ACCEPTED;
    std::size_t headerAt = 0;
    // headerAt is where the codec's own setup bytes begin, right behind the fixed header. Checking
    // cbFormat first keeps the header read and the subtraction for headerLength inside the format
    // block.
    if (mt->formattype == FORMAT_VideoInfo && mt->cbFormat >= sizeof(VIDEOINFOHEADER)) headerAt = sizeof(VIDEOINFOHEADER);
    else if (mt->formattype == FORMAT_VideoInfo2 && mt->cbFormat >= sizeof(VIDEOINFOHEADER2)) headerAt = sizeof(VIDEOINFOHEADER2);
    else return DMO_E_TYPE_NOT_ACCEPTED;
    const BITMAPINFOHEADER& bih = mt->formattype == FORMAT_VideoInfo
                                      ? reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader
                                      : reinterpret_cast<const VIDEOINFOHEADER2*>(mt->pbFormat)->bmiHeader;
    const TVideoCodecInfo* codec = FindVideoCodecByFourCC(bih.biCompression);
    // A negative height, which marks a top-down bitmap, is refused too. The upper limit keeps the
    // int size sums from overflowing: 8192 x 8192 x 3 is 201,326,592.
    if (!codec || bih.biWidth <= 0 || bih.biHeight <= 0 || bih.biWidth > 8192 || bih.biHeight > 8192)
      return DMO_E_TYPE_NOT_ACCEPTED;
    const std::int32_t headerLength = std::int32_t(mt->cbFormat - headerAt);
    std::unique_ptr<TLibVideoDecoder> d(TLibVideoDecoder::Open(codec->codecId, bih.biWidth, bih.biHeight,
                                                               bih.biCompression, mt->pbFormat + headerAt,
                                                               headerLength, mt));
    if (!d) return DMO_E_TYPE_NOT_ACCEPTED;
    d->SetThreadCount(1);  // a picture out for each picture in
    FDecoder = std::move(d);
    FWidth = bih.biWidth;
    FHeight = bih.biHeight;
    return S_OK;
  }
  HRESULT GetOutputType(DWORD stream, DWORD index, AM_MEDIA_TYPE* mt) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!FDecoder) return DMO_E_TYPE_NOT_SET;
    // Index 0 is the only type on offer; a null mt just asks whether it exists.
    if (index > 0) return DMO_E_NO_MORE_ITEMS;
    if (!mt) return S_OK;
    TBCMediaType t = yv12Type();
    return CopyMediaType(mt, &t);
  }
  HRESULT SetOutputType(DWORD stream, const AM_MEDIA_TYPE* mt, DWORD) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!FDecoder) return DMO_E_TYPE_NOT_SET;
    // Only the subtype is compared, because the size written is the input's whatever the caller's
    // format block says.
    if (!mt || mt->subtype != MEDIASUBTYPE_YV12) return DMO_E_TYPE_NOT_ACCEPTED;
    FOutputSet = true;
    return S_OK;
  }
  HRESULT GetOutputCurrentType(DWORD stream, AM_MEDIA_TYPE* mt) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!FOutputSet) return DMO_E_TYPE_NOT_SET;
    if (!mt) return E_POINTER;
    TBCMediaType t = yv12Type();
    return CopyMediaType(mt, &t);
  }
  HRESULT ProcessOutput(DWORD, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers, DWORD* status) override {
    if (status) *status = 0;
    if (count != 1 || !buffers || !buffers[0].pBuffer) return E_INVALIDARG;
    buffers[0].dwStatus = 0;
    if (!Holding()) return S_FALSE;
    TCodecDecodeParam p = HeldInput();
    // The plane copies below hold for planar 4:2:0 only, so a picture in another pixel format
    // counts as no picture.
    const bool picture = FDecoder->Process(&p) == 0 && p.got_picture && p.pix_fmt == kPixFmtYUV420P && p.data[0];
    // A drain goes on while pictures come; otherwise one picture per input.
    OutputDone(Draining() && picture);
    if (!picture) return S_FALSE;
    BYTE* out = nullptr;
    DWORD have = 0, max = 0;
    IMediaBuffer* b = buffers[0].pBuffer;
    // For 320 x 240 this is 115,200 bytes: Y takes the first 76,800, V starts at 76,800 and U at
    // 96,000.
    const std::size_t size = std::size_t(FWidth) * FHeight * 3 / 2;
    if (FAILED(b->GetBufferAndLength(&out, &have)) || FAILED(b->GetMaxLength(&max)) || !out || max < size)
      return E_INVALIDARG;
    // Y, then V, then U, each cut or padded to the input's size.
    const int w = std::min(FWidth, int(p.nWidth)), h = std::min(FHeight, int(p.nHeight));
    // A picture smaller than the agreed size leaves a border. Filling Y with 0 and the chroma
    // planes with 128, the neutral value, makes it black instead of green.
    if (w < FWidth || h < FHeight) {
      std::memset(out, 0, std::size_t(FWidth) * FHeight);
      std::memset(out + std::size_t(FWidth) * FHeight, 128, size - std::size_t(FWidth) * FHeight);
    }
    // Copied row by row, because a decoder row may be longer than the picture is wide, while
    // output rows follow each other without gaps.
    for (int y = 0; y < h; ++y) std::memcpy(out + std::size_t(y) * FWidth, p.data[0] + std::ptrdiff_t(y) * p.linesize[0], std::size_t(w));
    BYTE* v = out + std::size_t(FWidth) * FHeight;
    BYTE* u = v + std::size_t(FWidth / 2) * (FHeight / 2);
    // The decoder hands out U in data[1] and V in data[2]; YV12 wants V first, hence the swapped
    // targets.
    for (int y = 0; y < h / 2; ++y) {
      std::memcpy(u + std::size_t(y) * (FWidth / 2), p.data[1] + std::ptrdiff_t(y) * p.linesize[1], std::size_t(w / 2));
      std::memcpy(v + std::size_t(y) * (FWidth / 2), p.data[2] + std::ptrdiff_t(y) * p.linesize[2], std::size_t(w / 2));
    }
    b->SetLength(DWORD(size));
    return S_OK;
  }
 private:
  // An open decoder stands for a set input type.
  bool TypesSet() const override { return FDecoder && FOutputSet; }
  TBCMediaType yv12Type() const {
    TBCMediaType t(MEDIATYPE_Video);
    t.SetSubtype(&MEDIASUBTYPE_YV12);
    t.SetFormatType(&FORMAT_VideoInfo);
    VIDEOINFOHEADER vi{};
    vi.rcSource = vi.rcTarget = RECT{0, 0, FWidth, FHeight};
    vi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vi.bmiHeader.biWidth = FWidth;
    vi.bmiHeader.biHeight = FHeight;
    vi.bmiHeader.biPlanes = 1;
    // 8 bits of Y per pixel, plus 2 each for U and V, which have one sample per four pixels.
    vi.bmiHeader.biBitCount = 12;
    vi.bmiHeader.biCompression = MAKEFOURCC('Y', 'V', '1', '2');
    // Must stay the same sum as the size ProcessOutput demands, since callers may allocate their
    // buffers from it.
    vi.bmiHeader.biSizeImage = DWORD(FWidth * FHeight * 3 / 2);
    t.SetFormat(reinterpret_cast<const BYTE*>(&vi), sizeof vi);
    t.SetSampleSize(vi.bmiHeader.biSizeImage);
    return t;
  }

  std::unique_ptr<TLibVideoDecoder> FDecoder;
  int FWidth = 0, FHeight = 0;
  bool FOutputSet = false;
};

HRESULT createDmo(IUnknown* outer, REFIID iid, void** object) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TWmvDecoderDmo>(iid, object);
}

}  // namespace

void RegisterWmvDecoderDmo() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const GUID* c : {&CLSID_CWMVDecMediaObject, &CLSID_CMSSCDecMediaObject, &CLSID_CWMVXDecMediaObject})
      RegisterClassFactory(*c, &createDmo);
  });
}
