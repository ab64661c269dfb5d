/*
 * Numbers the kinds of elementary stream with 32-bit codes and sorts them into audio, video and
 * subtitles by three compile-time tests. The private-stream, SL, object-descriptor and unknown
 * codes pass none of the tests, so a caller has to handle them by name.
 */
#pragma once
// The format codes MPEG program and transport streams give their elementary streams; they end
// up in the format of the audio and video headers. FourCCs are four characters, first lowest.
#include <cstdint>
#include "demux/common/FourCC.h"

// Takes a literal of exactly four characters, since the fifth array element is the terminating
// zero: "avc1" gives 0x31637661. Case counts, so "MP4A" and "mp4a" are different codes.
constexpr std::uint32_t EsFourCC(const char (&s)[5]) { return FourCCOf(s); }

constexpr std::uint32_t EsMpeg1Video = 0x10000001;
constexpr std::uint32_t EsMpeg2Video = 0x10000002;
constexpr std::uint32_t EsMpeg4Video = 0x10000004;
constexpr std::uint32_t EsH264Video = 0x10000005;
constexpr std::uint32_t EsVC1Video = 0x10000006;
constexpr std::uint32_t EsAvc1Video = EsFourCC("avc1");
constexpr std::uint32_t EsHevcVideo = EsFourCC("hvc1");
constexpr std::uint32_t EsDiracVideo = EsFourCC("drac");
constexpr std::uint32_t EsMpegAudio = 0x50;
constexpr std::uint32_t EsAC3Audio = 0x2000;
constexpr std::uint32_t EsDTSAudio = 0x2001;
constexpr std::uint32_t EsLpcmAudio = 0x10001;
constexpr std::uint32_t EsAacAudio = EsFourCC("MP4A");
constexpr std::uint32_t EsLatmAudio = EsFourCC("MP4L");
constexpr std::uint32_t EsTrueHDAudio = EsFourCC("TRHD");
constexpr std::uint32_t EsDvdSubpicture = 0x3000000;
constexpr std::uint32_t EsDvbSubtitle = 0x3000001;
constexpr std::uint32_t EsTeletext = 0x3000002;
constexpr std::uint32_t EsPgsSubtitle = 0x3000003;
constexpr std::uint32_t EsPrivateStream1 = 0xBD00000;
constexpr std::uint32_t EsMpeg4SLStream = 0xD000000;
constexpr std::uint32_t EsMpeg4SLSection = 0xD100000;
constexpr std::uint32_t EsMpeg4ObjectDescriptors = 0xD200000;
constexpr std::uint32_t EsUnknown = 0xFFFFFFFF;

// Audio codes follow no numeric pattern, so a new one counts as audio once it is listed here.
constexpr bool IsEsAudio(std::uint32_t f) {
  return f == EsMpegAudio || f == EsAC3Audio || f == EsDTSAudio || f == EsLpcmAudio || f == EsAacAudio ||
         f == EsTrueHDAudio || f == EsLatmAudio;
}
constexpr bool IsEsVideo(std::uint32_t f) {
  return f == EsMpeg1Video || f == EsMpeg2Video || f == EsMpeg4Video || f == EsH264Video || f == EsVC1Video ||
         f == EsAvc1Video || f == EsHevcVideo || f == EsDiracVideo;
}
// Relies on the four subtitle codes being consecutive; a code added behind the last needs the
// upper bound moved.
constexpr bool IsEsSubtitle(std::uint32_t f) { return f >= EsDvdSubpicture && f <= EsPgsSubtitle; }
