/*
 * Decodes DTS into interleaved 16-bit PCM from input cut at arbitrary points. decode appends the
 * input to FBufer, searches for a frame header, decodes whole frames while they fit the caller's
 * area, and moves the unread tail to the buffer's start for the next call. init has to succeed
 * first, since it binds the library, creates the decoder state and allocates the buffer. Channel
 * count and order are taken anew from each frame's header.
 */
#include "codecs/audio/LibDTSCodecAudio.h"

#include <algorithm>
#include <cmath>
#include "foundation/numeric/SampleClip.h"
#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"

namespace {
// Channels for each mode, without the LFE channel; decode adds one for that and counts modes above
// 15 as two.
constexpr int kDtsChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
// Indexed by mode, LFE present, and output channel; the value is the library channel to take. Mode
// 9 with LFE reads {1, 2, 0, 5, 3, 4}: outputs 0 and 1 take library channels 1 and 2, output 2
// takes channel 0, and the LFE channel 5 goes fourth.
constexpr int kDtsMap[10][2][6] = {
    {{0}, {0, 1}},
    {{0, 1}, {0, 1, 2}},
    {{0, 1}, {0, 1, 2}},
    {{0, 1}, {0, 1, 2}},
    {{0, 1}, {0, 1, 2}},
    {{1, 2, 0}, {1, 2, 0, 3}},
    {{0, 1, 2}, {0, 1, 3, 2}},
    {{1, 2, 0, 3}, {1, 2, 0, 4, 3}},
    {{0, 1, 2, 3}, {0, 1, 4, 2, 3}},
    {{1, 2, 0, 3, 4}, {1, 2, 0, 5, 3, 4}},
};
constexpr int kMaxLibChannels = 6;  // the library's sample block holds 256 samples of at most six channels
}  // namespace

TLibDTSCodecAudio::~TLibDTSCodecAudio() {
  if (Fstate && dts_free) dts_free(Fstate);
  if (FHan) FreeLibrary(FHan);
}

bool TLibDTSCodecAudio::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE*) {
  FDLLName = dllName;
  // This bit is ignored, so 0x815004 is accepted as 0x15004.
  codecId &= ~0x800000u;
  if (codecId != 0x15004) return false;
  FCodecID = std::int32_t(codecId);
  FHan = LoadAppLibrary(dllName);
  if (!FHan) return false;
  BindProc(FHan, dts_init, "dca_init");
  BindProc(FHan, dts_syncinfo, "dca_syncinfo");
  BindProc(FHan, dts_frame, "dca_frame");
  BindProc(FHan, dts_blocks_num, "dca_blocks_num");
  BindProc(FHan, dts_block, "dca_block");
  BindProc(FHan, dts_samples, "dca_samples");
  BindProc(FHan, dts_free, "dca_free");
  FChannel = 6;
  // dts_free is not required here, which is why the destructor tests it.
  if (!dts_init || !dts_syncinfo || !dts_frame || !dts_blocks_num || !dts_block || !dts_samples) return false;
  Fstate = dts_init(0);
  if (!Fstate) return false;
  FBufer.Allocate();
  return true;
}

bool TLibDTSCodecAudio::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                               std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  FFrameByte = 1024;
  if (!Fstate) return false;
  FBufer.Append(src, srcLength);
  std::uint8_t* p = FBufer.data();
  size_t r = FBufer.filled();
  // Becomes true once a frame is decoded, so a call that only adds to the buffer answers false.
  bool result = false;
  std::uint32_t written = 0;
  while (r > 7) {
    int flags = 0, rate = 0, bitrate = 0, frameLength = 0;
    const int len = dts_syncinfo(Fstate, p, &flags, &rate, &bitrate, &frameLength);
    // No header here: move one byte on and look again.
    if (len <= 0) {
      ++p, --r;
      continue;
    }
    // The frame is not complete yet; it stays in the buffer until more input arrives.
    if (size_t(len) > r) break;
    const int mode = flags & 0x3F;
    const bool lfe = (flags & 0x80) != 0;
    // Mode 9 with LFE gives 5 + 1 = 6 channels; mode 13 with LFE would give 8 and is cut to 6.
    const int n = std::min((mode < 16 ? kDtsChannels[mode] : 2) + (lfe ? 1 : 0), kMaxLibChannels);
    float level = 1.0f;
    flags |= 0x100;
    dts_frame(Fstate, p, &flags, &level, 0);
    const int blocks = dts_blocks_num(Fstate);
    // A block is 256 samples of 2 bytes, 512 bytes per channel: 8 blocks of 6 channels take 24576.
    // A negative block count is taken as 0 before the unsigned conversion, where it would become
    // huge.
    const std::uint32_t frameBytes = std::uint32_t(std::max(blocks, 0)) * std::uint32_t(n) * 512;
    if (written + frameBytes > dstLength) break;  // the rest waits for a larger area
    int map[kMaxLibChannels];
    // Modes past 9 have no map: their channels are taken in the library's order.
    for (int k = 0; k < n; ++k) map[k] = mode <= 9 ? kDtsMap[mode][lfe ? 1 : 0][k] : k;
    auto* out = reinterpret_cast<std::int16_t*>(dst + written);
    for (int j = 0; j < blocks; ++j) {
      dts_block(Fstate);
      const float* s = dts_samples(Fstate);
      // The library stores 256 samples of one channel after another, and the output interleaves
      // them. Dividing by level takes out the gain dts_frame reported; a sample of 1.0 then scales
      // to 32768, one above the 16-bit range, hence the clip.
      for (int i = 0; i < 256; ++i)
        for (int k = 0; k < n; ++k)
          out[(std::ptrdiff_t(j) * 256 + i) * n + k] =
              ClipSmallInt(std::int32_t(std::lrint(double(s[map[k] * 256 + i]) / level * 32768)));
    }
    written += frameBytes;
    FFrameByte = std::max<std::int32_t>(FFrameByte, std::int32_t(frameBytes));
    p += len;
    r -= size_t(len);
    result = true;
    FChannel = n;
    FSampleRate = rate;
  }
  FBufer.Keep(p, r);
  actualDstLength = std::int32_t(written);
  return result;
}
