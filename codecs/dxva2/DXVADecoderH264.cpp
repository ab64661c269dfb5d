/*
 * Decodes H.264 one picture per DecodeFrame call: the codec library parses the data and fills the
 * parameter structures, and the accelerator decodes the slices. FNALLength, set through
 * SetExtraData, decides how slices are found, and FUseLongSlice decides which slice table is sent.
 * The library also reports the order count and start time of the picture due for output, kept in
 * FOutPOC and FrtOutStart for PickPictureToOutput. After a flush, pictures are skipped until an
 * intra one arrives, before any surface is taken for them.
 */
#include "codecs/dxva2/DXVADecoderH264.h"

#include <algorithm>
#include <cstring>
#include "codecs/dxva2/LibAVCodecDXVA.h"

namespace {
bool isSlice(int type) { return type == 1 || type == 5; }
}  // namespace

TDXVADecoderH264::TDXVADecoderH264(TLibAVCodecDXVA* DXVACodec, IDirectXVideoDecoder* XVideoDecoder, int Mode,
                                   int PicEntryNumber, const DXVA2_ConfigPictureDecode& DXVA2Config)
    : TDXVADecoder(DXVACodec, XVideoDecoder, Mode, PicEntryNumber, DXVA2Config),
      FUseLongSlice(DXVA2Config.ConfigBitstreamRaw != 2) {
  FSliceShort.resize(16);
  FSliceLong.resize(16);
  FDXVAPicParams.wBitFields = h264bits::MbsConsecutiveFlag;
  if (DXVACodec->GetPCIVendor() == 0x8086) FDXVAPicParams.Reserved16Bits = 0x534C;
  FDXVAPicParams.ContinuationFlag = 1;
  FDXVAPicParams.wBitFields |= h264bits::MinLumaBipredSize8x8Flag;
  // An entry of 0xFF marks an unused reference, so the list starts out empty.
  std::memset(FDXVAPicParams.RefFrameList, 0xFF, sizeof FDXVAPicParams.RefFrameList);
  FNALLength = 4;
  // Three is the most one execute call carries here: bitstream, slice table and scaling matrix.
  // The picture parameters go in a call of their own.
  AllocExecuteParams(3);
}

void TDXVADecoderH264::SetExtraData(const std::uint8_t*, int) {
  FCodec->H264SetExtraData(FSliceLong.data(), &FNALLength);
}

int TDXVADecoderH264::ReadSlices(const std::uint8_t* data, std::uint32_t size, TH264Nalu& nalu) const {
  // Tries the length prefix first and falls back to start codes, written as prefix 0, when that
  // finds no slice. Before returning, the reader is set back to the beginning, so the caller can
  // walk the same units again.
  for (int prefix : {FNALLength, 0}) {
    int count = 0;
    nalu.SetBuffer(data, int(size), prefix);
    while (nalu.ReadNext())
      if (isSlice(nalu.GetType())) ++count;
    if (count > 0 || prefix == 0) {
      nalu.SetBuffer(data, int(size), prefix);
      return count;
    }
  }
  return 0;
}

HRESULT TDXVADecoderH264::DecodeFrame(const std::uint8_t* pDataIn, std::uint32_t nSize, std::int64_t& rtStart,
                                      std::int64_t& rtStop) {
  TCodecDecodeParam& p = FCodec->FParam;
  p.rtAvrTimePerFrame = FCodec->BaseAvgRate();
  p.pSource = pDataIn;
  p.cSource = nSize;
  p.rtStart = rtStart;
  p.rtStop = rtStop;
  p.vReserved[0] = FCodec->FDecodeOrderTimes ? kCodecDecodeTimeIsDts : 0;
  std::int32_t framePoc = INT32_MIN, outPoc = INT32_MIN;
  std::int64_t outStart = rtStart;
  if (FCodec->H264DecodeBuffer(&framePoc, &outPoc, &outStart) == -1) return S_FALSE;

  // The slices and, in the long format, their table.
  const int slices = ReadSlices(pDataIn, nSize, FNalu);
  if (slices == 0) return S_FALSE;
  if (int(FSliceLong.size()) < slices) {
    // Both tables grow together, because CopyBitstream refuses a picture with more slices than
    // FSliceShort has entries.
    FSliceLong.resize(std::size_t(slices));
    FSliceShort.resize(std::size_t(slices));
  }
  if (FUseLongSlice) {
    std::uint32_t location = 0;
    int i = 0;
    while (FNalu.ReadNext() && i < slices) {
      if (!isSlice(FNalu.GetType()) || FNalu.GetDataLength() < 0) continue;
      DXVA_Slice_H264_Long& s = FSliceLong[std::size_t(i)];
      // Locations follow the layout CopyBitstream writes, where a three-byte start code replaces
      // each prefix. Slices of 100 and 50 bytes take 103 and 53 bytes and start at 0 and 103.
      s.BSNALunitDataLocation = location;
      s.SliceBytesInBuffer = std::uint32_t(FNalu.GetDataLength() + 3);
      s.slice_id = std::uint16_t(i);
      location += s.SliceBytesInBuffer;
      FCodec->H264UpdateRefFrameSliceLong(&FDXVAPicParams, &s);
      if (i > 0) {
        // A slice's macroblock count is settled once the next slice's start is known: starts of 0,
        // 40 and 100 give 40 to the first slice and 60 to the second.
        const auto mbs = std::uint16_t(s.first_mb_in_slice - FSliceLong[std::size_t(i - 1)].first_mb_in_slice);
        FSliceLong[std::size_t(i - 1)].NumMbsForSlice = s.NumMbsForSlice = mbs;
      }
      ++i;
    }
  }

  std::int32_t fieldType = 0, sliceType = 0;
  HRESULT hr = FCodec->H264BuildPicParams(&FDXVAPicParams, &FDXVAScalingMatrix, &fieldType, &sliceType);
  if (FAILED(hr)) return hr;
  // After a flush decoding starts at an intra picture.
  if (FFlushed && !(FDXVAPicParams.wBitFields & h264bits::IntraPicFlag)) return S_OK;

  int surface = -1;
  ComPtr<IMediaSample> sample;
  hr = GetTargetSurface(surface, sample, rtStart, rtStop);
  if (FAILED(hr)) return hr;
  // The surface index has to be in the picture parameters before DecodeSlices copies them to the
  // accelerator.
  FCodec->H264SetCurrentPicture(surface, &FDXVAPicParams);
  hr = StartFrame(surface, sample.Get());
  if (FAILED(hr)) return hr;
  hr = DecodeSlices(pDataIn, nSize, slices, surface, sample.Get());
  if (FAILED(hr)) {
    AbandonFrame();
    return hr;
  }
  const HRESULT finished = FinishFrame(surface);
  if (FAILED(finished)) return finished;
  const bool stored = StorePicture(surface, sample.Get(), FDXVAPicParams.wBitFields & h264bits::RefPicFlag, rtStart,
                                   rtStop, FDXVAPicParams.wBitFields & h264bits::field_pic_flag, fieldType, sliceType,
                                   framePoc);
  // The reference list is updated first, so that DropUnusedReferences judges by the state after
  // this picture.
  FCodec->H264UpdateRefFramesList(&FDXVAPicParams);
  DropUnusedReferences();
  if (stored) OutputNextPicture();
  // Taken over after OutputNextPicture, so a picture reported as due now is output by a later call
  // that completes a picture. INT32_MIN means none was reported, and the earlier values stay.
  if (outPoc != INT32_MIN) {
    FOutPOC = outPoc;
    FrtOutStart = outStart;
  }
  FFlushed = false;
  return finished;
}

HRESULT TDXVADecoderH264::DecodeSlices(const std::uint8_t* pDataIn, std::uint32_t nSize, int slices, int surface,
                                       IMediaSample*) {
  (void)surface;
  ++FDXVAPicParams.StatusReportFeedbackNumber;
  HRESULT hr = QueueCompressedBuffer(DXVA2_PictureParametersBufferType, sizeof FDXVAPicParams, &FDXVAPicParams);
  if (SUCCEEDED(hr)) hr = ExecuteBuffers();
  if (FAILED(hr)) return hr;
  UINT realSize = 0;
  // The bitstream has to be queued before the slice table: copying it fills in FSliceShort, which
  // is then copied in turn.
  hr = QueueCompressedBuffer(DXVA2_BitStreamDateBufferType, nSize, pDataIn, &realSize);
  if (FAILED(hr)) return hr;
  if (FUseLongSlice)
    hr = QueueCompressedBuffer(DXVA2_SliceControlBufferType, UINT(slices * sizeof(DXVA_Slice_H264_Long)),
                               FSliceLong.data());
  else
    hr = QueueCompressedBuffer(DXVA2_SliceControlBufferType, UINT(slices * sizeof(DXVA_Slice_H264_Short)),
                               FSliceShort.data());
  if (SUCCEEDED(hr))
    hr = QueueCompressedBuffer(DXVA2_InverseQuantizationMatrixBufferType, sizeof FDXVAScalingMatrix,
                               &FDXVAScalingMatrix);
  if (SUCCEEDED(hr)) hr = ExecuteBuffers();
  return hr;
}

void TDXVADecoderH264::CopyBitstream(std::uint8_t* pDXVABuffer, const std::uint8_t* pBuffer, std::uint32_t& nSize) {
  TH264Nalu nalu;
  ReadSlices(pBuffer, nSize, nalu);
  std::uint32_t out = 0;
  int i = 0;
  while (nalu.ReadNext()) {
    if (!isSlice(nalu.GetType())) continue;
    const int len = nalu.GetDataLength();
    if (len < 0) break;
    // Needs room for the start code, the slice and up to 128 bytes of padding. The sum is made in
    // 64 bits so that a large length cannot wrap around and pass the check.
    if (std::uint64_t(out) + 3 + std::uint32_t(len) + 128 > FBufferCapacity || i >= int(FSliceShort.size())) {
      nSize = 0;
      return;
    }
    pDXVABuffer[out] = 0;
    pDXVABuffer[out + 1] = 0;
    pDXVABuffer[out + 2] = 1;
    std::memcpy(pDXVABuffer + out + 3, nalu.GetDataBuffer(), std::size_t(len));
    FSliceShort[std::size_t(i)].BSNALunitDataLocation = out;
    FSliceShort[std::size_t(i)].SliceBytesInBuffer = std::uint32_t(len + 3);
    FSliceShort[std::size_t(i)].wBadSliceChopping = 0;
    out += std::uint32_t(len + 3);
    ++i;
  }
  // Pads to a multiple of 128 and counts the padding to the last short entry. With 156 bytes
  // written, 28 lie past a multiple, so pad is 100, the size becomes 256 and a last slice of 53
  // bytes becomes 153. An exact multiple gets a full 128 more.
  const std::uint32_t pad = 128 - out % 128;
  std::memset(pDXVABuffer + out, 0, pad);
  if (i > 0) FSliceShort[std::size_t(i - 1)].SliceBytesInBuffer += pad;
  nSize = out + pad;
}

int TDXVADecoderH264::PickPictureToOutput() {
  int best = -1, earliest = -1;
  for (int i = 0; i < int(FPictureStore.size()); ++i) {
    const auto& s = FPictureStore[std::size_t(i)];
    if (!s.bIsUse || s.bDisplayed || s.nCodecSpecific != FOutPOC) continue;
    if (earliest < 0 || s.rtStart < FPictureStore[std::size_t(earliest)].rtStart) earliest = i;
    // Order counts start over at an IDR picture, so two stored pictures can share one; the start
    // time decides between them. With FrtOutStart at 400, starts of 100 and 450 select 450, while
    // 100 and 300 leave only the fallback, 100.
    if (s.rtStart >= FrtOutStart && (best < 0 || s.rtStart < FPictureStore[std::size_t(best)].rtStart)) best = i;
  }
  // Input times in decoding order can lie before the output time given to the picture.
  if (best < 0) best = earliest;
  if (best < 0) return -1;
  auto& slot = FPictureStore[std::size_t(best)];
  // The due time replaces the picture's input time before UpdateFrameTime adjusts the pair.
  slot.rtStart = FrtOutStart;
  FCodec->UpdateFrameTime(slot.rtStart, slot.rtStop);
  return best;
}

void TDXVADecoderH264::EndOfStream() {
  // Decoding-order times were never a picture's own: the pictures left take the times that
  // follow the last one given, in display order.
  if (FCodec->FDecodeOrderTimes) {
    std::vector<int> left;
    for (int i = 0; i < int(FPictureStore.size()); ++i)
      if (FPictureStore[std::size_t(i)].bIsUse && !FPictureStore[std::size_t(i)].bDisplayed) left.push_back(i);
    std::stable_sort(left.begin(), left.end(), [this](int a, int b) {
      return FPictureStore[std::size_t(a)].nCodecSpecific < FPictureStore[std::size_t(b)].nCodecSpecific;
    });
    // Times must be assigned before the base class runs, since it sorts and delivers by the start
    // times written here.
    for (int i : left) {
      auto& slot = FPictureStore[std::size_t(i)];
      slot.rtStart = kNoTime;
      FCodec->UpdateFrameTime(slot.rtStart, slot.rtStop);
    }
  }
  TDXVADecoder::EndOfStream();
}

void TDXVADecoderH264::Flush() {
  ReleaseAllPictures();
  FDXVAPicParams.UsedForReferenceFlags = 0;
  // Forgets the picture that was due, so an order count from before the flush cannot select a new
  // picture.
  FOutPOC = INT32_MIN;
  TDXVADecoder::Flush();
}
