/*
 * Holds two decoders behind one interface: MPEG audio through the MP3 functions of TPostProcessor,
 * and AC-3 through liba52. init opens one of them according to the codec id, and decode later
 * chooses by the stored FCodecID. Both paths append the input to FBufer, write 16-bit PCM frame by
 * frame while there is room, and hold back unfinished data for the next call. A seek empties that
 * buffer.
 */
#include "codecs/audio/MplayerCodecAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "codecs/postprocess/PostProcessor.h"
#include "foundation/baseutils/BaseUtils.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/win32/Library.h"

namespace {
// Channels without LFE, indexed by the low three bits of the flags.
constexpr int kA52Channels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
// Output channel k takes library channel map[k]; -1: none (silence).
constexpr int kA52Map[11][2][6] = {
    {{0, 1, -1}, {1, 2, 0}},          {{0, -1}, {1, 0}},                {{0, 1}, {1, 2, 0}},
    {{0, 2, 1}, {1, 3, 2, 0}},        {{0, 1, 2}, {1, 2, 0, 3}},        {{0, 2, 1, 3}, {1, 3, 2, 0, 4}},
    {{0, 1, 2, 3}, {1, 2, 0, 3, 4}},  {{0, 2, 1, 3, 4}, {1, 3, 2, 0, 4, 5}}, {{0, -1}, {1, 0, -1}},
    {{0, -1}, {1, 0, -1}},            {{0, 1}, {1, 2, 0}},
};
// The largest decoded frame: 1152 samples * 2 channels * 2 bytes = 4608 bytes.
constexpr std::uint32_t kMaxMpegFrameBytes = 1152 * 2 * 2;
}  // namespace

// Defined here, where TPostProcessor is complete; the header only declares it, and the unique_ptr
// member needs the full type.
TMplayerCodecAudio::TMplayerCodecAudio() = default;

TMplayerCodecAudio::~TMplayerCodecAudio() {
  // OnSeek still calls the MP3 decoder, so it comes before the handles are released. FMLib itself
  // is destroyed after this body, which lets MP3_Done run first.
  OnSeek();
  if (Fa52_State && a52_exit) a52_exit(Fa52_State);
  if (FMP3Han && FMLib && FMLib->MP3_Done) FMLib->MP3_Done(FMP3Han);
  if (FAC3Han) FreeLibrary(FAC3Han);
}

bool TMplayerCodecAudio::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  codecId &= ~0x800000u;
  // Both ids mean the same decoder from here on: 0x15003 is stored as 0x25000B.
  if (codecId == 0x15003) codecId = kAudioIdA52;
  if (codecId == kAudioIdA52) {
    // The library name is fixed; dllName is only recorded. A failed load leaves the pointers null,
    // and the check further down then makes init fail.
    FAC3Han = LoadAppLibrary(QStringLiteral("liba52.dll"));
    if (FAC3Han) {
      BindProc(FAC3Han, a52_init, "a52_init");
      BindProc(FAC3Han, a52_samples, "a52_samples");
      BindProc(FAC3Han, a52_syncinfo, "a52_syncinfo");
      BindProc(FAC3Han, a52_frame, "a52_frame");
      BindProc(FAC3Han, a52_block, "a52_block");
      BindProc(FAC3Han, a52_exit, "a52_free");
    }
  }
  if (codecId != 0x15000 && codecId != 0x15001 && codecId != kAudioIdA52) return false;
  WAVEFORMATEX wf{};
  // Four bytes cover the format tag and the channel count; fields beyond a short block stay zero.
  if (mt && mt->pbFormat && mt->cbFormat >= 4) std::memcpy(&wf, mt->pbFormat, std::min<size_t>(mt->cbFormat, sizeof wf));
  FChannel = wf.nChannels;
  FMLib = std::make_unique<TPostProcessor>(false);
  if (!FMLib->MP3_DecodeFrame) return false;
  FDLLName = dllName;
  if (codecId == kAudioIdA52) {
    if (!a52_frame || !a52_init || !a52_syncinfo || !a52_block || !a52_samples) return false;
    Fa52_State = a52_init(0);
    if (!Fa52_State) return false;
  } else {
    if (!FMLib->MP3_Init) return false;
    // Asks for mono only if the media type says one channel; without a media type the count is 0
    // and the argument is 0.
    FMP3Han = FMLib->MP3_Init(wf.nChannels == 1 ? 1 : 0);
    if (!FMP3Han) return false;
  }
  FBufer.Allocate();
  FCodecID = std::int32_t(codecId);
  return true;
}

bool TMplayerCodecAudio::OnSeek() {
  if (FMP3Han && FMLib && FMLib->MP3_DecodeFrame)
    for (int i = 0; i < 3; ++i) FMLib->MP3_DecodeFrame(FMP3Han, nullptr, 0, nullptr, -2, nullptr);
  FBufer.Clear();
  return true;
}

bool TMplayerCodecAudio::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                                std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  FFrameByte = 1024;
  if (FCodecID == 0x15000 || FCodecID == 0x15001) {
    FBufer.Append(src, srcLength);
    return DecodeMpegAudio(dst, dstLength, actualDstLength);
  }
  if (std::uint32_t(FCodecID) == kAudioIdA52) {
    FBufer.Append(src, srcLength);
    return DecodeA52Frames(dst, dstLength, actualDstLength);
  }
  return false;
}

bool TMplayerCodecAudio::DecodeMpegAudio(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) {
  std::uint8_t* p = FBufer.data();
  size_t r = FBufer.filled();
  std::int32_t x = -1;
  bool result = true;
  std::uint32_t written = 0;
  while (r > 4) {
    // Room for the largest frame is required beforehand, because the decoder is not told how much
    // space is left.
    if (dstLength - written < kMaxMpegFrameBytes) {
      // Any value but -1 makes the code after the loop keep the unread bytes.
      x = 0;  // the caller's area is full: the rest waits
      break;
    }
    std::int32_t consumed = 0;
    try {
      x = FMLib->MP3_DecodeFrame(FMP3Han, p, std::int32_t(r), dst + written, -1, &consumed);
    } catch (...) {
      result = false;
      break;
    }
    // Without a usable count the whole remainder is taken as consumed, so the loop cannot stand
    // still.
    if (consumed <= 0) consumed = std::int32_t(r);
    if (x < 1) break;
    written += std::uint32_t(x);
    FFrameByte = std::max(FFrameByte, x);
    p += consumed;
    r -= size_t(consumed);
  }
  actualDstLength = std::int32_t(written);
  // A last result of -1 discards the buffer; otherwise the bytes from p on wait for more input.
  if (x != -1 && r > 0) FBufer.Keep(p, r);
  else FBufer.Clear();
  return result;
}

bool TMplayerCodecAudio::DecodeA52Frames(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) {
  std::uint8_t* p = FBufer.data();
  size_t r = FBufer.filled();
  bool result = true;
  std::uint32_t written = 0;
  while (r > 7) {
    int flags = 0, rate = 0, bitrate = 0;
    const int len = a52_syncinfo(p, &flags, &rate, &bitrate);
    if (len <= 0) {
      ++p, --r;
      continue;
    }
    if (size_t(len) > r) break;
    // Flags 7 with the LFE bit 0x10 give 5 + 1 = 6 channels.
    const int channels = kA52Channels[flags & 7] + ((flags & 0x10) ? 1 : 0);
    // Six blocks of 256 samples at 2 bytes make 3072 bytes per channel, so six channels take
    // 18432.
    const std::uint32_t frameBytes = std::uint32_t(channels) * 3072;
    // p has not moved, so this frame is read again from its header on the next call.
    if (written + frameBytes > dstLength) break;
    FChannel = channels;
    FSampleRate = rate;
    flags |= 0x20;  // level adjustment
    float level = 1.0f;
    try {
      a52_frame(Fa52_State, p, &flags, &level, 0);
      // Read after a52_frame, which may change the flags to the layout it really delivers.
      const int mode = flags & 15;
      const bool lfe = (flags & 0x10) != 0;
      auto* out = reinterpret_cast<std::int16_t*>(dst + written);
      // Starts from silence, which remains for channels mapped to -1 and for blocks not decoded.
      std::memset(out, 0, frameBytes);
      for (int block = 0; block < 6; ++block) {
        // A bad block ends this frame only; its full length still counts as output, which keeps
        // the timing.
        if (a52_block(Fa52_State) != 0) break;
        const float* s = a52_samples(Fa52_State);
        for (int i = 0; i < 256; ++i)
          for (int k = 0; k < channels && k < 6; ++k) {
            // Mode 7 with LFE reads {1, 3, 2, 0, 4, 5}: liba52 puts LFE first, then left, centre,
            // right and surrounds, and the output becomes left, right, centre, LFE, surrounds.
            // Modes above 10 keep the library's order.
            const int from = mode <= 10 ? kA52Map[mode][lfe ? 1 : 0][k] : k;
            if (from < 0) continue;
            const long v = std::lrint(double(s[from * 256 + i]) * 32767);
            // A sample of 1.0 becomes 32767; louder ones are clamped instead of wrapping round.
            out[(block * 256 + i) * channels + k] = std::int16_t(std::clamp(v, -32768L, 32767L));
          }
      }
    } catch (...) {
      result = false;
      break;
    }
    written += frameBytes;
    FFrameByte = std::max<std::int32_t>(FFrameByte, std::int32_t(frameBytes));
    p += len;
    r -= size_t(len);
  }
  actualDstLength = std::int32_t(written);
  FBufer.Keep(p, r);
  return result;
}
