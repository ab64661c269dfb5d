/*
 * Decodes MPEG-1 and MPEG-2 by stepping the library's parser, which reports one state at a time,
 * and acting on each state. Decode feeds a packet when the parser asks for data, and outputPicture
 * shows a picture when a slice or end state completes one. FInfo is the library's own record, read
 * after each step, and is valid only as long as the decoder it came from. Pictures are copied into
 * Data1 to Data3, and times are counted on wherever the stream gives none. Init comes first;
 * OnSeek replaces the decoder, and Drain brings out the last picture.
 */
#include "codecs/video/LibMP2Codec.h"

#include <algorithm>
#include <cstring>
#include "foundation/numeric/CpuFeatures.h"
#include "foundation/baseutils/BaseUtils.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"
#include "video/picture/YV12Image.h"

TLibMP2Codec::~TLibMP2Codec() {
  freeBuffers();
  // The decoder is closed before FreeLibrary, since mpeg2_close is code inside the library.
  if (FMpeg2dec && mpeg2_close) GuardedOutsideCall([&] { mpeg2_close(FMpeg2dec); });
  FMpeg2dec = nullptr;
  if (FHan) FreeLibrary(FHan);
}

void TLibMP2Codec::freeBuffers() {
  FreeAlignedMem(Data1);
  FreeAlignedMem(Data2);
  FreeAlignedMem(Data3);
  Data1 = Data2 = Data3 = nullptr;
}

bool TLibMP2Codec::Init(const QString& dllName, std::uint32_t codecId, std::uint32_t, std::uint32_t, std::uint32_t,
                        const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE*, HWND wnd) {
  FWnd = wnd;
  // Made before anything can fail, because Decode uses it without a null test.
  FCCDecoder = std::make_unique<TCCDecoder>(wnd, MsgCaptionText);
  const std::uint32_t id = codecId & 0x3FFFFF;
  if (id != 1 && id != 2) return false;
  try {
    FDLLName = dllName;
    FHan = LoadAppLibrary(dllName);
    if (!FHan) return false;
    BindProc(FHan, mpeg2_set_accel, "mpeg2_set_accel");
    BindProc(FHan, mpeg2_init, "mpeg2_init");
    BindProc(FHan, mpeg2_info, "mpeg2_info");
    BindProc(FHan, mpeg2_buffer, "mpeg2_buffer");
    BindProc(FHan, mpeg2_parse, "mpeg2_parse");
    BindProc(FHan, mpeg2_close, "mpeg2_close");
    BindProc(FHan, mpeg2_set_rtStart, "mpeg2_set_rtStart");
    BindProc(FHan, mpeg2_accel, "mpeg2_accel");
    BindProc(FHan, mpeg2_reset, "mpeg2_reset");
    if (!mpeg2_parse) return false;
    // Without these the decoder cannot be made or fed at all.
    if (!mpeg2_init || !mpeg2_info || !mpeg2_buffer) return false;
    if (mpeg2_set_accel) {
      const TCPUFeatures& cpu = CPUFeatures();
      // One bit per feature: a processor with MMX, MMXExt and SSE2 but no 3DNow gives 1 + 4 + 8 =
      // 13.
      mpeg2_set_accel((cpu.HasMMX ? 1u : 0u) | (cpu.Has3DNow ? 2u : 0u) | (cpu.HasMMXExt ? 4u : 0u) |
                      (cpu.HasSSE2 ? 8u : 0u));
    }
    FMpeg2dec = mpeg2_init();
    if (!FMpeg2dec) return false;
    FInfo = mpeg2_info(FMpeg2dec);
    // Kept so that OnSeek can feed these bytes to each new decoder.
    if (leadbytes && leadbytescnt > 0) fExtraBuf.assign(leadbytes, leadbytes + leadbytescnt);
    return true;
  } catch (...) {
    return false;
  }
}

// Finds the sequence header stored at the end of an MPEG-1 or MPEG-2 format block; other formats,
// or a block too short to hold any of it, give an empty result.
std::vector<std::uint8_t> MpegSequenceHeaderOf(const AM_MEDIA_TYPE& mt) {
  std::size_t lengthAt = 0, bytesAt = 0;
  if (mt.formattype == FORMAT_MPEGVideo) lengthAt = offsetof(MPEG1VIDEOINFO, cbSequenceHeader), bytesAt = 96;
  else if (mt.formattype == FORMAT_MPEG2Video) lengthAt = offsetof(MPEG2VIDEOINFO, cbSequenceHeader), bytesAt = 132;
  else return {};
  if (!mt.pbFormat || mt.cbFormat <= bytesAt) return {};
  DWORD length = 0;
  std::memcpy(&length, mt.pbFormat + lengthAt, sizeof length);
  // The stated length is cut to what the block really holds: with cbFormat 140 and the bytes
  // starting at 132, a length of 20 yields 8.
  const std::size_t n = std::min<std::size_t>(length, mt.cbFormat - bytesAt);
  return std::vector<std::uint8_t>(mt.pbFormat + bytesAt, mt.pbFormat + bytesAt + n);
}

void TLibMP2Codec::FeedBitstream(const std::uint8_t* data, std::size_t length) {
  if (!FMpeg2dec || !mpeg2_buffer || !data || length == 0) return;
  // The library reads from the pointers it is given during later parse calls, so the bytes are
  // kept in a member. The next call overwrites them.
  FFedBytes.assign(data, data + length);
  mpeg2_buffer(FMpeg2dec, FFedBytes.data(), FFedBytes.data() + FFedBytes.size());
}

bool TLibMP2Codec::OnSeek() {
  if (!mpeg2_init) return true;
  // Closing and making the decoder anew drops all pictures and references from before the seek.
  // FInfo pointed into the old decoder, so it must be fetched again.
  if (FMpeg2dec && mpeg2_close) mpeg2_close(FMpeg2dec);
  FMpeg2dec = mpeg2_init();
  FInfo = nullptr;
  if (FMpeg2dec) {
    if (!fExtraBuf.empty()) mpeg2_buffer(FMpeg2dec, fExtraBuf.data(), fExtraBuf.data() + fExtraBuf.size());
    FInfo = mpeg2_info(FMpeg2dec);
  }
  FIsKeyFrame = false;
  FfFilm = false;
  FOldFlag = 0;
  FOldRtStop = 0;
  FEnded = false;
  return true;
}

HRESULT TLibMP2Codec::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t,
                             std::int64_t) {
  FFrameTime = FBaseAvgRate;
  if (!FMpeg2dec || !FInfo) return S_OK;
  std::int64_t start = kNoTime;
  if (IMediaSample* sample = trans ? trans->GetSample() : nullptr) {
    REFERENCE_TIME s = 0, e = 0;
    // The start time comes from the media sample, not from the arguments; without one the pictures
    // are timed by counting on.
    if (sample->GetTime(&s, &e) == S_OK) start = s;
  }
  bool fed = false;
  int invalid = 0;
  for (;;) {
    int state = -1;
    try {
      state = mpeg2_parse(FMpeg2dec);
    } catch (...) {
      state = -1;
    }
    switch (state) {
      case -1:
      case kMpeg2StateBuffer:
        // The packet is handed over once. A second request for data means it has been used up,
        // which is the normal way out of the loop.
        if (fed) return S_OK;
        fed = true;
        mpeg2_buffer(FMpeg2dec, const_cast<std::uint8_t*>(src), const_cast<std::uint8_t*>(src) + srcLen);
        break;
      case kMpeg2StateSequence:
        // Converts 27 MHz ticks to units of 100 ns: a period of 1080000 becomes 400000, which is
        // 40 ms or 25 pictures a second.
        if (FInfo->sequence) FCurAvgRate = std::int32_t(std::int64_t(FInfo->sequence->frame_period) * 10 / 27);
        break;
      case kMpeg2StateGop:
        // Only user data that opens with these four bytes is passed on as captions; the length
        // test comes first, so that they can be read.
        if (FInfo->user_data_len > 4 && FInfo->user_data && FInfo->user_data[0] == 0x43 &&
            FInfo->user_data[1] == 0x43 && FInfo->user_data[2] == 0x01 && FInfo->user_data[3] == 0xF8)
          FCCDecoder->DecodeCC(FInfo->user_data, int(FInfo->user_data_len), CaptionTimeNow);
        break;
      case kMpeg2StatePicture:
        if (mpeg2_set_rtStart) mpeg2_set_rtStart(FMpeg2dec, start);
        // The sample's time belongs to the first picture that begins in the packet; later ones get
        // kNoTime.
        start = kNoTime;
        FEnded = false;
        break;
      case kMpeg2StateSlice:
      case kMpeg2StateEnd:
        outputPicture(trans);
        if (state == kMpeg2StateEnd) FEnded = true;
        break;
      case kMpeg2StateInvalid:
      case kMpeg2StateInvalidEnd:
        // Gives up on the packet at the sixth invalid state, so damaged data cannot hold the loop.
        if (++invalid >= 6) return S_OK;
        break;
      default:
        break;
    }
  }
}

// The last reference picture leaves the library only at a sequence end code.
HRESULT TLibMP2Codec::Drain(IVideoDelever* trans) {
  // A stream that ended with its own end code has shown its last picture already.
  if (!FMpeg2dec || !FInfo || FEnded) return S_OK;
  // Static because the library keeps pointers to these bytes while it parses them.
  static std::uint8_t endCode[] = {0x00, 0x00, 0x01, 0xB7};
  mpeg2_buffer(FMpeg2dec, endCode, endCode + sizeof endCode);
  // The picture still being decoded (its slices end at the end code), then the last reference
  // picture: each state that completes one shows it (B pictures reuse one picture record, so
  // the record tells nothing of whether it was shown).
  for (int guard = 0; guard < 64; ++guard) {
    const int state = mpeg2_parse(FMpeg2dec);
    if (state == kMpeg2StateBuffer || state == -1) break;
    if (state == kMpeg2StateSlice || state == kMpeg2StateEnd) outputPicture(trans);
  }
  // A second Drain without new pictures then shows nothing twice.
  FEnded = true;
  return S_OK;
}

void TLibMP2Codec::makeBuffers(std::size_t lumaSize, std::size_t chromaSize) {
  freeBuffers();
  Data1 = static_cast<std::uint8_t*>(AllocAlignedMem(lumaSize + 128));
  Data2 = static_cast<std::uint8_t*>(AllocAlignedMem(chromaSize + 128));
  Data3 = static_cast<std::uint8_t*>(AllocAlignedMem(chromaSize + 128));
  std::memset(Data1, 0, lumaSize + 128);
  std::memset(Data2, 128, chromaSize + 128);
  std::memset(Data3, 128, chromaSize + 128);
  // The sizes are stored without the 128 spare bytes, so that outputPicture can compare them
  // directly.
  FOldValue = lumaSize;
  FOldChroma = chromaSize;
}

HRESULT TLibMP2Codec::outputPicture(IVideoDelever* trans) {
  const TMpeg2Picture* pic = FInfo->display_picture;
  const TMpeg2Sequence* seq = FInfo->sequence;
  if (!pic || !FInfo->discard_fbuf || !seq || (pic->flags & kMpeg2PicSkip)) return S_OK;
  const std::uint32_t coding = pic->flags & kMpeg2PicCodingMask;
  FPic.frame_type = coding == 1 ? 1 : coding == 3 ? 3 : 2;
  FPic.field_type = 1;
  if (!(seq->flags & kMpeg2SeqProgressive) && (pic->flags & kMpeg2PicProgressive)) {
    const bool repeats = pic->flags & kMpeg2PicRepeatFirstField, repeated = FOldFlag & kMpeg2PicRepeatFirstField;
    // Film is recognised by a repeat flag that comes and goes. With flags 0, 1, 0, 1 it switches
    // on at the first 1 and holds through the next 0; two pictures in a row without the flag
    // switch it off.
    if (!FfFilm && repeats && !repeated) FfFilm = true;
    else if (FfFilm && !repeats && !repeated) FfFilm = false;
  }
  FOldFlag = pic->flags;
  if (coding == 1) FIsKeyFrame = true;
  const std::int64_t rate = FCurAvgRate ? FCurAvgRate : FBaseAvgRate;
  // Duration follows the number of fields shown: at a rate of 400000, two fields last 400000 and
  // three last 600000. With a second picture present the product is not halved.
  FFrameTime = rate * pic->nb_fields / (FInfo->current_picture_2nd ? 1 : 2);

  // Recognised film is shown as progressive even though the sequence is marked interlaced.
  const int mode = Mpeg2FieldsMode((seq->flags & kMpeg2SeqProgressive) || FfFilm);
  const std::size_t lumaSize = std::size_t(seq->width) * seq->picture_height;
  const std::size_t chromaSize = std::size_t(seq->chroma_width) * seq->chroma_height;
  // A change of the chroma layout (4:2:0 to 4:2:2) at the same luma size needs new planes too.
  if (!Data1 || lumaSize != FOldValue || chromaSize != FOldChroma) makeBuffers(lumaSize, chromaSize);

  const TMpeg2FBuf* fbuf = FInfo->display_fbuf;
  if (FIsKeyFrame && fbuf) {
    const int luma = int(seq->picture_height), chroma = int(seq->chroma_height);
    // Rows are picture_width wide but lie width bytes apart, in the source and in the copy alike.
    const TFieldPlane planes[3] = {{fbuf->buf[0], Data1, int(seq->picture_width), luma, seq->width},
                                   {fbuf->buf[1], Data2, int(seq->chroma_width), chroma, seq->chroma_width},
                                   {fbuf->buf[2], Data3, int(seq->chroma_width), chroma, seq->chroma_width}};
    ShowFields(mode, pic->flags & kMpeg2PicTopFieldFirst, planes, 3);
  }
  FPic.data[0] = Data1;
  FPic.data[1] = Data2;
  FPic.data[2] = Data3;
  FPic.linesize[0] = std::int32_t(seq->width);
  FPic.linesize[1] = FPic.linesize[2] = std::int32_t(seq->chroma_width);
  FPic.pix_fmt = PlanarPixFmt(seq->chroma_width == seq->width, seq->chroma_height == seq->height);
  // A picture without its own time starts where the last one ended: after a stop at 800000, a
  // duration of 400000 gives 800000 to 1200000.
  const std::int64_t stime = pic->rtStart != kNoTime ? pic->rtStart : FOldRtStop;
  const std::int64_t etime = stime + FFrameTime;
  FOldRtStop = etime;
  return trans ? trans->SendSample(this, &FPic, true, std::int32_t(seq->picture_width),
                                   std::int32_t(seq->picture_height), 0, 0, stime, etime)
               : S_OK;
}
