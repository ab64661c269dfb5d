/*
 * Decodes VC-1 pictures on the accelerator, taking each one from parsed parameters to a stored
 * picture. DecodeFrame lets the codec library parse the data, takes a surface, updates the two
 * reference slots and passes one or two fields to DecodeField, which queues the buffers and runs
 * them. CopyBitstream prepares the data in the form the accelerator reads. The reference slots,
 * the held times and the index of the surface waiting for them last from one picture to the next,
 * so Flush must clear them together.
 */
#include "codecs/dxva2/DXVADecoderVC1.h"

#include <cstring>
#include <utility>
#include "codecs/dxva2/LibAVCodecDXVA.h"

namespace {
constexpr std::uint16_t kNoRef = 0xFFFF;
}  // namespace

TDXVADecoderVC1::TDXVADecoderVC1(TLibAVCodecDXVA* DXVACodec, IDirectXVideoDecoder* XVideoDecoder, int Mode,
                                 int PicEntryNumber, const DXVA2_ConfigPictureDecode& DXVA2Config)
    : TDXVADecoder(DXVACodec, XVideoDecoder, Mode, PicEntryNumber, DXVA2Config) {
  FMaxWaiting = 5;
  // DecodeField queues three buffers per execution: picture parameters, bitstream and slice
  // control.
  AllocExecuteParams(3);
}

// Ignores its arguments and sets the parameters that are the same for the whole stream. The sizes
// are stored minus one: 15 for 16-pixel macroblocks, 7 for 8-pixel blocks and for 8 bits per
// sample.
void TDXVADecoderVC1::SetExtraData(const std::uint8_t*, int) {
  m_PictureParams.bMacroblockWidthMinus1 = 15;
  m_PictureParams.bMacroblockHeightMinus1 = 15;
  m_PictureParams.bBlockWidthMinus1 = 7;
  m_PictureParams.bBlockHeightMinus1 = 7;
  m_PictureParams.bBPPminus1 = 7;
  m_PictureParams.bChromaFormat = 1;
  m_PictureParams.bPicScanFixed = 0;
  m_PictureParams.bPicReadbackRequests = 0;
  m_PictureParams.bPicBinPB = 0;
  m_PictureParams.bMV_RPS = 0;
  m_PictureParams.bReservedBits = 0;
  m_PictureParams.bBidirectionalAveragingMode = std::uint8_t(0x80 | (std::uint8_t(GetIntraResidUnsigned()) >> 6) |
                                                             (std::uint8_t(GetResidDiffAccelerator()) >> 5));
}

// The first field runs in the frame that DecodeFrame has already started; the second starts its
// own on the same surface. The slice control comes last because its bit count needs realSize,
// which is known only once the bitstream is queued.
HRESULT TDXVADecoderVC1::DecodeField(const std::uint8_t* data, std::uint32_t size, int surface, IMediaSample* sample,
                                     bool first) {
  HRESULT hr = first ? S_OK : StartFrame(surface, sample);
  if (FAILED(hr)) return hr;
  hr = QueueCompressedBuffer(DXVA2_PictureParametersBufferType, sizeof m_PictureParams, &m_PictureParams);
  UINT realSize = 0;
  if (SUCCEEDED(hr)) hr = QueueCompressedBuffer(DXVA2_BitStreamDateBufferType, size, data, &realSize);
  if (SUCCEEDED(hr)) {
    m_SliceInfo.wQuantizerScaleCode = 1;
    m_SliceInfo.dwSliceBitsInBuffer = realSize * 8;
    hr = QueueCompressedBuffer(DXVA2_SliceControlBufferType, sizeof m_SliceInfo, &m_SliceInfo);
  }
  if (SUCCEEDED(hr)) hr = ExecuteBuffers();
  // The frame is open by now, so a failure has to abandon it before returning.
  if (FAILED(hr)) {
    AbandonFrame();
    return hr;
  }
  return FinishFrame(surface);
}

HRESULT TDXVADecoderVC1::DecodeFrame(const std::uint8_t* pDataIn, std::uint32_t nSize, std::int64_t& rtStart,
                                     std::int64_t& rtStop) {
  std::int32_t fieldType = 0, sliceType = 0, firstField = 0;
  FCodec->VC1UpdatePictureParam(&m_PictureParams, &fieldType, &sliceType, pDataIn, nSize, &firstField, false,
                                &m_Frame_repeat_pict);
  if (FCodec->IsSkipped()) return S_OK;
  // After a flush both reference slots are empty, so decoding resumes only at an intra picture.
  if (FFlushed && !m_PictureParams.bPicIntra) return S_FALSE;
  // firstField is the offset of the second field; 0 means that the whole buffer is decoded in one
  // go.
  if (firstField < 0 || std::uint32_t(firstField) > nSize) firstField = 0;

  int surface = -1;
  ComPtr<IMediaSample> sample;
  HRESULT hr = GetTargetSurface(surface, sample, rtStart, rtStop);
  if (FAILED(hr)) return hr;
  hr = StartFrame(surface, sample.Get());
  if (FAILED(hr)) return hr;
  m_PictureParams.wDecodedPictureIndex = m_PictureParams.wDeblockedPictureIndex = std::uint16_t(surface);
  const bool backward = m_PictureParams.bPicBackwardPrediction != 0;
  // Slot 1 holds the newest reference and slot 0 the one before. With slots {3, 5}, a new
  // reference on surface 7 drops 3 and leaves {5, 7}. A backward-predicted picture leaves the
  // slots alone.
  if (!backward) {
    if (m_wRefPictureIndex[0] != kNoRef) DropReference(m_wRefPictureIndex[0]);
    m_wRefPictureIndex[0] = m_wRefPictureIndex[1];
    m_wRefPictureIndex[1] = std::uint16_t(surface);
  }
  // The slots have already moved, so slot 0 is right in both cases: with {5, 7}, a predicted
  // picture on 7 reads 5, and a bidirectional one reads 5 forward and 7 backward.
  m_PictureParams.wForwardRefPictureIndex = m_PictureParams.bPicIntra ? kNoRef : m_wRefPictureIndex[0];
  m_PictureParams.wBackwardRefPictureIndex = backward ? m_wRefPictureIndex[1] : kNoRef;
  const bool noBackward = m_PictureParams.wBackwardRefPictureIndex == kNoRef;
  m_PictureParams.bPic4MVallowed = noBackward && m_PictureParams.bPicStructure == 3 ? 1 : 0;
  if (noBackward) m_PictureParams.bPicDeblockConfined |= 0x04;
  ++m_PictureParams.bPicScanMethod;

  hr = DecodeField(pDataIn, firstField ? std::uint32_t(firstField) : nSize, surface, sample.Get(), true);
  if (FAILED(hr)) return hr;
  if (firstField) {
    // The second parse gets the whole buffer again but null for the types, so the picture is
    // stored with those of the first field.
    FCodec->VC1UpdatePictureParam(&m_PictureParams, nullptr, nullptr, pDataIn, nSize, nullptr, true,
                                  &m_Frame_repeat_pict);
    hr = DecodeField(pDataIn + firstField, nSize - std::uint32_t(firstField), surface, sample.Get(), false);
    if (FAILED(hr)) return hr;
  }
  if (m_Frame_repeat_pict) FCodec->UpdateFrameTime(rtStart, rtStop);

  // Times arrive in decoding order: a reference picture waits for the next reference's time.
  if (backward) {
    std::swap(rtStart, m_rtStartDelayed);
    std::swap(rtStop, m_rtStopDelayed);
  } else if (!FFlushed) {
    if (m_nDelayedSurfaceIndex != -1) SetPictureTimes(m_nDelayedSurfaceIndex, m_rtStartDelayed, m_rtStopDelayed);
    m_rtStartDelayed = m_rtStopDelayed = INT64_MAX;
    std::swap(rtStart, m_rtStartDelayed);
    std::swap(rtStop, m_rtStopDelayed);
    m_nDelayedSurfaceIndex = surface;
  }
  StorePicture(surface, sample.Get(), !backward, rtStart, rtStop, false, fieldType, sliceType, 0);
  // Cleared only after a picture is stored, so a failure before this point keeps the wait for an
  // intra picture.
  FFlushed = false;
  return OutputNextPicture();
}

// Remembers the latest start code and decides on it when the next code or the end of the buffer is
// reached. With code 0x0F at 0, 0x0D at 20 and n = 100, the scan ends at i = 95 and gives pos 20
// and len 95 - 20 + 5 = 80.
bool TDXVADecoderVC1::FindFrameStart(const std::uint8_t* data, std::uint32_t n, std::uint32_t& pos,
                                     std::uint32_t& len) {
  if (n < 4) return false;
  bool haveFirst = false;
  std::uint32_t codePos = 0;
  std::uint8_t code = 0;
  for (std::uint32_t i = 0; i + 4 <= n; ++i) {
    const bool startCode = data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1;
    const bool end = i + 5 >= n;
    if (!startCode && !end) continue;
    if (!haveFirst) {
      haveFirst = true;
      codePos = i;
      code = data[i + 3];
      if (n == 5 && code == 0x0D) {
        pos = 0;
        len = n;
        return true;
      }
      continue;
    }
    if (code == 0x0D) {
      pos = codePos;
      len = i - codePos + (startCode ? 1 : 5);
      if (pos + len > n) len = n - pos;
      return true;
    }
    codePos = i;
    code = startCode ? data[i + 3] : 0;
  }
  return false;
}

// nSize goes in as the source size and comes out as the padded size, or 0 when the data does not
// fit. A second field is copied as it is, a buffer that opens with a start code is cut down to its
// frame, and other data gets the frame start code put in front.
void TDXVADecoderVC1::CopyBitstream(std::uint8_t* pDXVABuffer, const std::uint8_t* pBuffer, std::uint32_t& nSize) {
  // Every case leaves room for the padding; a frame that does not fit copies nothing.
  auto fits = [&](std::uint64_t bytes) { return bytes + 128 <= FBufferCapacity; };
  if (m_PictureParams.bSecondField) {
    if (!fits(nSize)) return void(nSize = 0);
    std::memcpy(pDXVABuffer, pBuffer, nSize);
  } else if (nSize >= 3 && pBuffer[0] == 0 && pBuffer[1] == 0 && pBuffer[2] == 1) {
    std::uint32_t pos = 0, len = 0;
    const bool found = FindFrameStart(pBuffer, nSize, pos, len);
    if (!fits(found ? len : nSize)) return void(nSize = 0);
    if (found) {
      std::memcpy(pDXVABuffer, pBuffer + pos, len);
      nSize = len;
    }
  } else {
    if (!fits(std::uint64_t(nSize) + 4)) return void(nSize = 0);
    const std::uint8_t code[4] = {0, 0, 1, 0x0D};
    std::memcpy(pDXVABuffer, code, 4);
    std::memcpy(pDXVABuffer + 4, pBuffer, nSize);
    nSize += 4;
  }
  // The padding is 1 to 128 bytes, never 0: 1004 bytes grow by 20 to 1024, while 1024 grow to
  // 1152. This is why the size check adds a full 128.
  const std::uint32_t pad = 128 - nSize % 128;
  std::memset(pDXVABuffer + nSize, 0, pad);
  nSize += pad;
}

void TDXVADecoderVC1::Flush() {
  m_nDelayedSurfaceIndex = -1;
  m_rtStartDelayed = m_rtStopDelayed = INT64_MAX;
  // Emptying each slot keeps the next reference picture from dropping the same surface again.
  for (auto& ref : m_wRefPictureIndex) {
    if (ref != kNoRef) DropReference(ref);
    ref = kNoRef;
  }
  TDXVADecoder::Flush();
}

void TDXVADecoderVC1::EndOfStream() {
  // The last reference still waits for its own times; it gets them before leaving.
  if (m_nDelayedSurfaceIndex != -1 && m_rtStartDelayed != INT64_MAX && m_rtStartDelayed != kNoTime) {
    SetPictureTimes(m_nDelayedSurfaceIndex, m_rtStartDelayed, m_rtStopDelayed);
    m_nDelayedSurfaceIndex = -1;
    m_rtStartDelayed = m_rtStopDelayed = INT64_MAX;
  }
  TDXVADecoder::EndOfStream();
}
