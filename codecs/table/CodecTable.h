#pragma once
// What a media type's FourCC or wave format tag says about a compressed stream: the codec
// library's codec id, a display name and the decoder switches that gate it.
#include <cstdint>

struct TCodecInfo {
  std::uint32_t key;       // video: FourCC, first character in the low byte; audio: tag or FourCC
  std::uint32_t codecId;   // the codec library's codec id
  const char16_t* name;
  std::uint32_t always;    // 1: accepted whatever the switches say
  std::uint32_t enable;    // index of the enable switch of the owning decoder filter
  std::uint32_t dedicated;   // switch asking for the dedicated library; 0: none
  std::uint32_t dedicated2;  // video only: a second such switch
};
using TVideoCodecInfo = TCodecInfo;
using TAudioCodecInfo = TCodecInfo;

// Bit on a video codec id (audio: 0x800000) that sends a stream to a dedicated library.
inline constexpr std::uint32_t kVideoDedicatedBit = 0x400000;
inline constexpr std::uint32_t kAudioDedicatedBit = 0x800000;
// Codec ids beyond the library's numbering: HEVC is "H265" read big-endian; ours for VP9 is
// "VP90" read little-endian, as that keeps clear of the dedicated bit.
inline constexpr std::uint32_t kCodecIdHEVC = 0x48323635;
inline constexpr std::uint32_t kCodecIdVP9 = 0x30395056;
static_assert((kCodecIdHEVC & 0x400000) == 0 && (kCodecIdVP9 & 0x400000) == 0);
// Later codecs get numbers of ours past the library's video numbering; Opus keeps FFmpeg's.
inline constexpr std::uint32_t kCodecIdAV1 = 1001;
inline constexpr std::uint32_t kCodecIdDNxHD = 1002;
inline constexpr std::uint32_t kCodecIdOpus = 0x1503C;

constexpr std::uint32_t FourCCKey(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// Letters a-z of a FourCC upper-cased, other bytes as they are. Inline: the codec library
// module uses it without taking the tables, which live in the program only.
constexpr std::uint32_t UpperFourCC(std::uint32_t fourcc) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t c = (fourcc >> shift) & 0xFF;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    out |= c << shift;
  }
  return out;
}

// The records are immutable and live as long as the process.
const TVideoCodecInfo* FindVideoCodecByFourCC(std::uint32_t fourcc);  // letters a-z upper-cased
std::uint32_t GetVideoCodecID(std::uint32_t fourcc);                  // 0 when none
const TVideoCodecInfo* FindVideoCodecByID(std::uint32_t codecId);     // smallest key with that id
const TAudioCodecInfo* FindAudioCodecByTag(std::uint32_t tag);        // exact key
const TAudioCodecInfo* FindAudioCodecByID(std::uint32_t codecId);     // smallest key with that id

// The tables in their own order (tests, reports).
const TVideoCodecInfo* VideoCodecTable(int& count);
const TAudioCodecInfo* AudioCodecTable(int& count);
