// The library's entry points for hardware decoding: its parsers fill the accelerator's records.
#include <exception>
#include "outside/libcodec/VideoDecoder.h"
#include "outside/libcodec/dxva/H264DxvaParser.h"
#include "outside/libcodec/dxva/Vc1DxvaParser.h"

#define ZUV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// A context was a TLibDecoder pointer when it became void*, so it must be cast back to just that
// type before dynamic_cast looks for the video decoder. An audio decoder gives null.
TH264DxvaParser* h264(void* ctx) {
  auto* d = dynamic_cast<TLibVideoDecoder*>(static_cast<TLibDecoder*>(ctx));
  return d ? d->H264Accel() : nullptr;
}
TVc1DxvaParser* vc1(void* ctx) {
  auto* d = dynamic_cast<TLibVideoDecoder*>(static_cast<TLibDecoder*>(ctx));
  return d ? d->Vc1Accel() : nullptr;
}
}  // namespace

// nSize has to match, so a caller built with a record of another size gets -1. Exceptions end here
// too, as none may cross the C boundary.
ZUV_EXPORT std::int32_t Codec_H264DecodeBuffer(void* ctx, TCodecDecodeParam* p, std::int32_t* framePoc,
                                               std::int32_t* outPoc, std::int64_t* outStart) {
  auto* a = ctx ? h264(ctx) : nullptr;
  if (!a || !p || p->nSize != sizeof(TCodecDecodeParam)) return -1;
  try {
    return a->DecodeBuffer(*p, framePoc, outPoc, outStart);
  } catch (const std::exception&) {
    return -1;
  }
}

// E_FAIL when the context is null or has no H.264 parser; the output records are then left as they
// were.
ZUV_EXPORT HRESULT Codec_H264BuildPicParams(void* ctx, DXVA_PicParams_H264* pp, DXVA_Qmatrix_H264* qm,
                                            std::int32_t* fieldType, std::int32_t* sliceType) {
  auto* a = ctx ? h264(ctx) : nullptr;
  return a ? a->BuildPicParams(pp, qm, fieldType, sliceType) : E_FAIL;
}

// Without a parser this does nothing, and the caller is not told.
ZUV_EXPORT void Codec_H264SetCurrentPicture(void* ctx, std::int32_t surface, DXVA_PicParams_H264* pp) {
  if (auto* a = ctx ? h264(ctx) : nullptr) a->SetCurrentPicture(surface, pp);
}

ZUV_EXPORT void Codec_H264UpdateRefFramesList(void* ctx, DXVA_PicParams_H264* pp) {
  if (auto* a = ctx ? h264(ctx) : nullptr) a->UpdateRefFramesList(pp);
}

// A missing parser answers 0, the same as a surface that is not in use.
ZUV_EXPORT std::int32_t Codec_H264IsRefFrameInUse(void* ctx, std::int32_t surface) {
  auto* a = ctx ? h264(ctx) : nullptr;
  return a && a->IsRefFrameInUse(surface) ? 1 : 0;
}

ZUV_EXPORT void Codec_H264UpdateRefFrameSliceLong(void* ctx, DXVA_PicParams_H264* pp, DXVA_Slice_H264_Long* slice) {
  if (auto* a = ctx ? h264(ctx) : nullptr) a->UpdateRefFrameSliceLong(pp, slice);
}

// The slice argument is ignored. *nalLength keeps its old value when there is no parser, so the
// caller has to set it beforehand.
ZUV_EXPORT void Codec_H264SetExtraData(void* ctx, DXVA_Slice_H264_Long*, std::int32_t* nalLength) {
  auto* a = ctx ? h264(ctx) : nullptr;
  if (a && nalLength) *nalLength = a->NalLength();
}

// secondField and repeat cross the boundary as 32-bit integers and are turned to and from bool
// here. repeat may be null; otherwise it is written even when hr is a failure, with 0 unless the
// parser set it.
ZUV_EXPORT HRESULT Codec_VC1UpdatePictureParam(void* ctx, DXVA_PictureParameters* pp, std::int32_t* fieldType,
                                               std::int32_t* sliceType, const std::uint8_t* data, std::uint32_t size,
                                               std::int32_t* firstFieldSize, std::int32_t secondField,
                                               std::int32_t* repeat) {
  auto* a = ctx ? vc1(ctx) : nullptr;
  if (!a) return E_FAIL;
  bool rep = false;
  const HRESULT hr = a->UpdatePictureParam(pp, fieldType, sliceType, data, size, firstFieldSize, secondField != 0, &rep);
  if (repeat) *repeat = rep ? 1 : 0;
  return hr;
}

// Answers 0 as well when the context has no VC-1 parser.
ZUV_EXPORT std::int32_t Codec_IsSkipped(void* ctx) {
  auto* a = ctx ? vc1(ctx) : nullptr;
  return a && a->IsSkipped() ? 1 : 0;
}

// MPEG-2 is decoded in software only: its hardware entry points exist for the binding and decode
// nothing.
ZUV_EXPORT std::int32_t Codec_Mpeg2DecodeFrame(void*, TCodecDecodeParam*) { return -1; }
ZUV_EXPORT void* Codec_GetCodedPicture(void*) { return nullptr; }
ZUV_EXPORT std::int32_t Codec_GetAlternateScan(void*) { return 0; }
