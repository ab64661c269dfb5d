/*
 * Fills the audio header's WAVEFORMATEX from what each codec's own header says. The setters parse
 * first, then have SetWaveFormat replace the block, write the format fields and mirror some of
 * them into the audio header. TakeWaveFormatFields goes the other way, from an existing block to
 * the header. The setters return false when the block cannot be allocated, and the AAC ones also
 * when the input length is unusable.
 */
#include "demux/common/AudioWaveFormats.h"
#include <cstdlib>
#include <cstring>
#include "demux/common/ClampedCast.h"
#include "demux/common/EsFormats.h"
#include "foundation/baseutils/AC3DTSHeaders.h"
#include "platform/dshow/FormatBlocks.h"

WAVEFORMATEX* SetWaveFormat(Tdemux_audio_header* sh, std::int32_t size, std::uint16_t tag) {
  if (size < std::int32_t(sizeof(WAVEFORMATEX))) size = sizeof(WAVEFORMATEX);
  // The new block is allocated before the old one is freed, so a failure leaves sh with its
  // previous format. Zeroed memory matters too, as callers set only the fields they know.
  auto* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, std::size_t(size)));
  if (!wf) return nullptr;
  std::free(sh->wf);
  sh->wf = wf;
  sh->wf_len = size;
  wf->wFormatTag = tag;
  // cbSize counts only the bytes behind the 18-byte base structure: a size of 40 gives 22.
  wf->cbSize = WORD(size - std::int32_t(sizeof(WAVEFORMATEX)));
  return wf;
}

void TakeWaveFormatFields(Tdemux_audio_header* sh) {
  const WAVEFORMATEX* wf = sh->wf;
  if (!wf) return;
  sh->format = wf->wFormatTag;
  // i_bps holds bytes per second, here and in the setters below.
  sh->i_bps = ClampedCast<std::int32_t>(wf->nAvgBytesPerSec);
  sh->channels = wf->nChannels;
  sh->samplerate = std::int32_t(wf->nSamplesPerSec);
  // The sample size is in bytes, so 24 bits give 3; a format that states no bit depth counts as
  // 16-bit.
  sh->samplesize = wf->wBitsPerSample ? wf->wBitsPerSample / 8 : 2;
}

bool SetMpegAudioWave(Tdemux_audio_header* sh, const TMpaFrameHeader& h) {
  const bool layer3 = h.layer == 3;
  WAVEFORMATEX* wf = SetWaveFormat(sh, layer3 ? 18 : 40, layer3 ? 0x55 : 0x50);
  if (!wf) return false;
  if (!layer3) {
    auto* m = reinterpret_cast<MPEG1WAVEFORMAT*>(wf);
    // Layer, mode and mode extension are stored as single-bit flags, not numbers: layer 2 becomes
    // 2 and mode 3 (mono) becomes 8. Emphasis is stored one higher than in the header.
    m->fwHeadLayer = WORD(1 << (h.layer - 1));
    m->dwHeadBitrate = DWORD(h.bitrate * 1000);
    m->fwHeadMode = WORD(1 << h.mode);
    m->fwHeadModeExt = WORD(1 << h.mode_ext);
    m->wHeadEmphasis = WORD(h.emphasis + 1);
    m->fwHeadFlags = WORD((h.private_bit ? 1 : 0) | (h.copyright ? 2 : 0) | (h.original ? 4 : 0) |
                          (h.protection ? 8 : 0) | (h.version_bits ? 0x10 : 0));
  }
  wf->nChannels = WORD(h.channels);
  wf->nSamplesPerSec = DWORD(h.samplerate);
  wf->nBlockAlign = WORD(h.length);
  wf->nAvgBytesPerSec = DWORD(h.bitrate * 1000 / 8);
  sh->i_bps = std::int32_t(wf->nAvgBytesPerSec);
  sh->channels = h.channels;
  sh->samplerate = h.samplerate;
  return true;
}

bool SetLpcmWave(Tdemux_audio_header* sh, const std::uint8_t* header3, bool deepSamples) {
  static constexpr std::int32_t kRates[4] = {48000, 96000, 44100, 32000};
  std::int32_t channels = 2, rate = 48000, bits = 16;
  if (header3) {
    // Only the middle byte is used. 91h with deepSamples set means 2 channels (low bits 1, plus
    // one), 96000 Hz (bits 4-5 are 1) and 24 bits (top bits 2). Without a header the defaults
    // above stand.
    const std::uint8_t b = header3[1];
    channels = (b & 7) + 1;
    rate = kRates[(b >> 4) & 3];
    const std::int32_t q = (b >> 6) & 3;
    if (deepSamples) bits = q == 1 ? 20 : q == 2 ? 24 : 16;
  }
  WAVEFORMATEX* wf = SetWaveFormat(sh, 18, 1);
  if (!wf) return false;
  wf->nChannels = WORD(channels);
  wf->nSamplesPerSec = DWORD(rate);
  wf->wBitsPerSample = WORD(bits);
  wf->nBlockAlign = WORD(2 * channels);
  wf->nAvgBytesPerSec = DWORD(rate) * wf->nBlockAlign;
  sh->i_bps = std::int32_t(wf->nAvgBytesPerSec);
  sh->channels = channels;
  sh->samplerate = rate;
  sh->samplesize = bits / 8;
  return true;
}

bool SetAacWaveFromAdts(Tdemux_audio_header* sh, const std::uint8_t* data, std::int32_t len) {
  if (!data || len < 7) return false;
  std::int32_t at = 0;
  for (std::int32_t i = 0; i + 7 <= len; ++i)
    if (ParseADTSHeader(data + i, nullptr, nullptr) > 0) {
      at = i;
      break;
    }
  const std::uint8_t* h = data + at;
  const std::int32_t profile = h[2] >> 6, index = (h[2] >> 2) & 15;
  std::int32_t channels = ((h[2] & 1) << 2) | (h[3] >> 6);
  if (channels == 7) channels = 2;
  const std::int32_t frame = ((h[3] & 3) << 11) | (h[4] << 3) | (h[5] >> 5);
  const std::int32_t rate = AacSampleRate(index);
  WAVEFORMATEX* wf = SetWaveFormat(sh, 28, 0xFF);
  if (!wf) return false;
  wf->nChannels = WORD(channels);
  wf->nSamplesPerSec = DWORD(rate);
  wf->nBlockAlign = WORD(frame);
  // An AAC frame carries 1024 samples, so 256-byte frames at 44100 Hz make 11025 bytes a second.
  // It is an estimate from this one frame.
  wf->nAvgBytesPerSec = DWORD(std::int64_t(rate) * frame / 1024);
  // The 28 bytes leave room for 10 behind the base structure. The two-bit profile is never
  // negative, so MakeAACConfig writes 2 bytes, and cbSize and wf_len shrink to match: 2 and 20.
  wf->cbSize = WORD(MakeAACConfig(reinterpret_cast<std::uint8_t*>(wf) + sizeof(WAVEFORMATEX), profile, rate, channels));
  sh->wf_len = std::int32_t(sizeof(WAVEFORMATEX)) + wf->cbSize;
  sh->i_bps = std::int32_t(wf->nAvgBytesPerSec);
  sh->channels = channels;
  sh->samplerate = rate;
  return true;
}

bool SetAacWaveFromConfig(Tdemux_audio_header* sh, const std::uint8_t* config, std::int32_t len) {
  if (!config || len < 2 || len > 64) return false;
  // The index straddles two bytes: 12h 10h gives index 4, thus 44100 Hz, and 2 channels. An index
  // of 12 or above gives rate 0.
  const std::int32_t index = ((config[0] & 7) << 1) | (config[1] >> 7);
  const std::int32_t channels = (config[1] >> 3) & 15;
  const std::int32_t rate = AacSampleRate(index);
  WAVEFORMATEX* wf = SetWaveFormat(sh, 18 + len, 0xFF);
  if (!wf) return false;
  wf->nChannels = WORD(channels == 7 ? 8 : channels);
  wf->nSamplesPerSec = DWORD(rate);
  // The configuration tells neither frame size nor bitrate, so the block align is 1 and the
  // average byte rate stays 0.
  wf->nBlockAlign = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(wf) + sizeof(WAVEFORMATEX), config, std::size_t(len));
  sh->channels = wf->nChannels;
  sh->samplerate = rate;
  return true;
}

bool SetAc3DtsWave(Tdemux_audio_header* sh, const std::uint8_t* data, std::int32_t len, bool dtsOnly,
                   const TAc3DtsDefaults& defaults) {
  std::int32_t rate = defaults.rate, bitRate = defaults.bitRate, size = 0, channels = defaults.channels;
  std::uint16_t tag = EsAC3Audio;
  // AC3 is tried at each offset first, and DTS only if no AC3 header was found or dtsOnly is set.
  // The first non-zero size ends a scan.
  if (data && !dtsOnly)
    for (std::int32_t i = 0; i + 7 <= len && !size; ++i) size = ParseAC3Header(data + i, rate, bitRate, channels);
  if (data && !size)
    for (std::int32_t i = 0; i + 10 <= len && !size; ++i) {
      size = ParseDTSHeader(data + i, rate, bitRate, channels);
      if (size) {
        tag = EsDTSAudio;
        // Finding DTS also changes the stream's format, while AC3 and the defaults leave it as it
        // was.
        sh->format = EsDTSAudio;
        if (channels == 5) channels = 6;
      }
    }
  if (!size) {
    // The parsers were handed these variables, so the defaults are put back in full when neither
    // recognised a header.
    rate = defaults.rate;
    bitRate = defaults.bitRate;
    channels = defaults.channels;
    size = defaults.frameSize;
  }
  WAVEFORMATEX* wf = SetWaveFormat(sh, 18, tag);
  if (!wf) return false;
  wf->nChannels = WORD(channels);
  wf->nSamplesPerSec = DWORD(rate);
  wf->nBlockAlign = WORD(size);
  // The bit rate is in bits per second: 448000 becomes 56000 bytes.
  wf->nAvgBytesPerSec = DWORD(bitRate / 8);
  sh->i_bps = std::int32_t(wf->nAvgBytesPerSec);
  sh->channels = channels;
  sh->samplerate = rate;
  return true;
}
