/*
 * Decodes AAC to 16-bit PCM and encodes PCM to AAC through functions bound at run time from a
 * FAAD2 or FAAC library. For decoding, init loads the library, ChooseConfig derives the decoder
 * configuration from the media type and Open starts a decoder with it. That step also sets FIsRaw,
 * which decides whether decode passes its input on whole or first cuts it into ADTS frames
 * gathered in FSumAAC. Both ways end in Deliver, which reorders the channels and updates the
 * reported format. For encoding, InitEnc must succeed before encode gives any output.
 */
#include "codecs/audio/FAADCodecAudio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/win32/Library.h"

namespace {
// Indexed by the four-bit rate index of an ADTS header. A zero marks an index without a rate, and
// ChooseConfig then rejects the header as a false match.
constexpr int kAdtsRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                16000, 12000, 11025, 8000,  7350,  0,     0,     0};
// FAAD2's channel positions to WAVE speaker bits.
constexpr std::uint32_t kSpeakerBits[10] = {0, 0x4, 0x1, 0x2, 0x200, 0x400, 0x10, 0x20, 0x100, 0x8};

// The mask leaves out the MPEG version bit and the protection bit but requires the layer bits to
// be zero, so FF F1 and FF F9 both match.
bool adtsSync(const std::uint8_t* p) { return p[0] == 0xFF && (p[1] & 0xF6) == 0xF0; }

// The two-byte AudioSpecificConfig of an ADTS header's profile, rate index and channels.
std::vector<std::uint8_t> makeAacConfig(int profile, int rateIndex, int channels) {
  // The ADTS profile is one less than the object type. Profile 1, rate index 4 (44100 Hz) and 2
  // channels give the bytes 12 10 in hex.
  const int object = profile + 1;
  return {std::uint8_t(object << 3 | rateIndex >> 1), std::uint8_t((rateIndex & 1) << 7 | channels << 3)};
}
}  // namespace

// The handles are closed before the library is freed, because the close functions live in it.
TFAADCodecAudio::~TFAADCodecAudio() {
  if (FdecHandle && faacDecClose) faacDecClose(FdecHandle);
  if (FEncHandle && faacEncClose) faacEncClose(FEncHandle);
  std::free(Fdecoder_specific_buffer);
  if (FHan) FreeLibrary(FHan);
}

std::vector<std::uint8_t> TFAADCodecAudio::ChooseConfig(const AM_MEDIA_TYPE* mt) {
  FIsRaw = false;
  if (!mt || !mt->pbFormat || mt->cbFormat < sizeof(WAVEFORMATEX)) return {};
  WAVEFORMATEX wf;
  std::memcpy(&wf, mt->pbFormat, sizeof wf);
  const std::uint8_t* extra = mt->pbFormat + sizeof(WAVEFORMATEX);
  // cbSize comes from the format block itself, so it is limited to the bytes that are really
  // there.
  const size_t n = std::min<size_t>(wf.cbSize, mt->cbFormat - sizeof(WAVEFORMATEX));
  // Only extra data longer than 20 bytes is searched for an ADTS header; shorter data is taken as
  // the configuration itself.
  if (n > 20)
    for (size_t o = 0; o + 7 <= n; ++o)
      if (adtsSync(extra + o) && kAdtsRates[(extra[o + 2] >> 2) & 15]) {
        FIsRaw = true;
        // The channel count lies across two bytes: the last bit of the third and the top two of
        // the fourth. For 50 80 (hex) this gives 2, while the third byte alone gives profile 1 and
        // rate index 4.
        const int channels = ((extra[o + 2] << 8 | extra[o + 3]) * 4 >> 8) & 7;
        return makeAacConfig(extra[o + 2] >> 6, (extra[o + 2] >> 2) & 15, channels);
      }
  return std::vector<std::uint8_t>(extra, extra + n);
}

// Starts each time from a fresh decoder, closing the previous one. An empty configuration counts
// as failure. The library gets a copy because it takes a pointer to writable data.
bool TFAADCodecAudio::Open(const std::vector<std::uint8_t>& config, unsigned long* rate, unsigned char* channels) {
  if (FdecHandle) faacDecClose(FdecHandle);
  FdecHandle = faacDecOpen();
  if (!FdecHandle || config.empty()) return false;
  std::vector<std::uint8_t> copy(config);
  return static_cast<signed char>(faacDecInit2(FdecHandle, copy.data(), copy.size(), rate, channels)) >= 0;
}

bool TFAADCodecAudio::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  // The bit 0x800000 is ignored, so 0x815002 is accepted too; FCodecID is 0x15002 in either case.
  if ((codecId & ~0x800000u) != 0x15002) return false;
  FDLLName = dllName;
  FHan = LoadAppLibrary(dllName);
  if (!FHan) return false;
  // Tries the newer export name first and then the older one, so libraries with either naming
  // work.
  auto bind = [this](auto& entry, const char* name, const char* older) {
    if (!BindProc(FHan, entry, name)) BindProc(FHan, entry, older);
  };
  bind(faacDecOpen, "NeAACDecOpen", "faacDecOpen");
  bind(faacDecClose, "NeAACDecClose", "faacDecClose");
  bind(faacDecInit2, "NeAACDecInit2", "faacDecInit2");
  bind(AudioSpecificConfig, "NeAACDecAudioSpecificConfig", "AudioSpecificConfig");
  bind(faacDecDecode, "NeAACDecDecode", "faacDecDecode");
  // AudioSpecificConfig is not required here; without it Finfo is simply not filled.
  if (!faacDecOpen || !faacDecClose || !faacDecInit2 || !faacDecDecode) return false;
  // Four bytes are enough to reach nChannels; the rest of wf stays zero if the block is shorter.
  // The decoder's own count replaces this value once Open succeeds.
  if (mt && mt->pbFormat && mt->cbFormat >= 4) {
    WAVEFORMATEX wf{};
    std::memcpy(&wf, mt->pbFormat, std::min<size_t>(mt->cbFormat, sizeof wf));
    FChannel = wf.nChannels;
  }
  FCodecID = 0x15002;
  FInitData = ChooseConfig(mt);
  unsigned long rate = 0;
  unsigned char channels = 0;
  if (!Open(FInitData, &rate, &channels)) return false;
  if (AudioSpecificConfig) {
    std::vector<std::uint8_t> copy(FInitData);
    AudioSpecificConfig(copy.data(), copy.size(), &Finfo);
  }
  // The decoded format is reported through FChannel and FSampleRate; upstream's block stays as it is.
  FChannel = channels;
  FSampleRate = int(rate);
  return true;
}

void TFAADCodecAudio::ReInit(const AM_MEDIA_TYPE* mt) {
  if (!faacDecOpen) return;
  unsigned long rate = 0;
  unsigned char channels = 0;
  if (Open(ChooseConfig(mt), &rate, &channels)) FChannel = channels;
  // Bytes gathered from the old stream must not be joined to the new one.
  FSumAAC.clear();
}

// One decoded frame, its channels moved into WAVE order.
bool TFAADCodecAudio::Deliver(const NeAACDecFrameInfo& info, const std::int16_t* samples, std::uint8_t*& dst,
                              std::uint32_t& room, std::int32_t& actualDstLength) {
  if (info.error) return false;
  const int ch = info.channels;
  // A frame without samples is not an error; a decoder may need more input before it gives sound.
  if (ch <= 0 || !samples || info.samples == 0) return true;
  const size_t bytes = size_t(info.samples) * 2;
  if (bytes > room) return true;  // the caller's area is full: the frame is left out
  // A local copy, because the positions of a pair may be overwritten below.
  unsigned char pos[64];
  std::memcpy(pos, info.channel_position, sizeof pos);
  if (ch == 2 && pos[1] == 0) pos[0] = 2, pos[1] = 3;  // unknown positions of a pair: front left, right
  std::uint32_t present = 0;
  for (int c = 0; c < ch && c < 64; ++c) present |= pos[c] < 10 ? kSpeakerBits[pos[c]] : 0;
  int target[64];
  for (int c = 0; c < ch && c < 64; ++c) {
    const std::uint32_t bit = pos[c] < 10 ? kSpeakerBits[pos[c]] : 0;
    // A channel's slot is the number of present speakers with a lower bit. For centre, left,
    // right, back left, back right, LFE the slots are 2, 0, 1, 4, 5, 3.
    target[c] = bit ? __builtin_popcount(present & (bit - 1)) : 0;
    if (target[c] >= ch) target[c] = 0;
  }
  auto* out = reinterpret_cast<std::int16_t*>(dst);
  const size_t frames = size_t(info.samples) / size_t(ch);
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < ch; ++c) out[f * size_t(ch) + size_t(target[c])] = samples[f * size_t(ch) + size_t(c)];
  // dst and room are references, so the next frame of the same decode call is written right behind
  // this one.
  dst += bytes;
  room -= std::uint32_t(bytes);
  actualDstLength += std::int32_t(bytes);
  FSampleRate = int(info.samplerate);
  FChannel = ch;
  FFrameByte = std::int32_t(bytes);
  return true;
}

bool TFAADCodecAudio::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                             std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  if (!FdecHandle) return false;
  std::uint32_t room = dstLength;
  NeAACDecFrameInfo info{};
  if (!FIsRaw) {
    void* pcm = faacDecDecode(FdecHandle, &info, const_cast<std::uint8_t*>(src), srcLength);
    return Deliver(info, static_cast<const std::int16_t*>(pcm), dst, room, actualDstLength);
  }
  // A single leftover byte can be the first half of a sync word. It is kept only if the new input
  // begins with a matching second half.
  if (FSumAAC.size() == 1 && !(srcLength > 0 && (src[0] & 0xF6) == 0xF0)) FSumAAC.clear();
  if (FSumAAC.empty()) {
    // Gathering begins at the first sync word; an FF at the very end is kept as well, since its
    // second byte may come with the next input.
    for (std::uint32_t i = 0; i < srcLength; ++i)
      if (src[i] == 0xFF && (i + 1 == srcLength || (src[i + 1] & 0xF6) == 0xF0)) {
        FSumAAC.assign(src + i, src + srcLength);
        break;
      }
  } else {
    FSumAAC.insert(FSumAAC.end(), src, src + srcLength);
  }
  bool ok = true;
  size_t pos = 0;
  while (FSumAAC.size() - pos > 9) {
    const std::uint8_t* p = FSumAAC.data() + pos;
    // The 13-bit frame length includes the header: 80 20 3F (hex) in bytes 3 to 5 gives 257, so
    // 250 bytes of payload after a 7-byte header.
    const int length = (p[3] & 3) << 11 | p[4] << 3 | p[5] >> 5;
    const int header = (p[1] & 1) ? 7 : 9;  // protection_absent is in the second byte
    const int payload = length - header;
    // The frame is not complete yet; its bytes stay in FSumAAC for the next call.
    if (size_t(std::max(payload, 0) + header) > FSumAAC.size() - pos) break;
    const size_t after = pos + size_t(header) + size_t(std::max(payload, 0));
    // A frame is decoded only if another sync word follows it, or if fewer than two bytes follow
    // to check. Otherwise everything gathered is dropped and the next input is searched afresh.
    if (payload <= 0 || (FSumAAC.size() - after >= 2 && !adtsSync(FSumAAC.data() + after))) {
      FSumAAC.clear();
      // Reset so that the erase after the loop does not run on the emptied buffer.
      pos = 0;
      break;
    }
    void* pcm = faacDecDecode(FdecHandle, &info, const_cast<std::uint8_t*>(p + header), std::uint32_t(payload));
    // A failed frame makes the result false, but the frames after it are still decoded.
    if (!Deliver(info, static_cast<const std::int16_t*>(pcm), dst, room, actualDstLength)) ok = false;
    pos = after;
  }
  if (pos) FSumAAC.erase(FSumAAC.begin(), FSumAAC.begin() + std::ptrdiff_t(pos));
  return ok;
}

bool TFAADCodecAudio::InitEnc(const QString& dllName, int sample, int ch, int bitrate, bool use_raw) {
  FEncHandle = nullptr;
  if (FHan && FDLLName != dllName) return false;  // an object decodes or encodes, not both
  FDLLName = dllName;
  if (!FHan) FHan = LoadAppLibrary(dllName);
  if (!FHan || ch <= 0) return false;
  BindProc(FHan, faacEncGetVersion, "faacEncGetVersion");
  BindProc(FHan, faacEncGetCurrentConfiguration, "faacEncGetCurrentConfiguration");
  BindProc(FHan, faacEncSetConfiguration, "faacEncSetConfiguration");
  BindProc(FHan, faacEncOpen, "faacEncOpen");
  BindProc(FHan, faacEncGetDecoderSpecificInfo, "faacEncGetDecoderSpecificInfo");
  BindProc(FHan, faacEncEncode, "faacEncEncode");
  BindProc(FHan, faacEncClose, "faacEncClose");
  // The other entry points are optional, and each is tested before it is used.
  if (!faacEncOpen || !faacEncEncode) return false;
  FEncHandle = faacEncOpen((unsigned long)sample, unsigned(ch), &Fsamples_input, &Fmax_bytes_output);
  if (!FEncHandle) return false;
  if (faacEncGetCurrentConfiguration && faacEncSetConfiguration) {
    faacEncConfiguration* config = faacEncGetCurrentConfiguration(FEncHandle);
    // The bitrate parameter is in kbit/s for all channels together, the library's value in bit/s
    // for one: 128 with two channels gives 64000.
    config->bitRate = (unsigned long)(bitrate * 1000 / ch);
    config->inputFormat = kFaacInput16Bit;
    config->mpegVersion = 0;
    config->useTns = 0;
    config->allowMidside = 1;
    config->bandWidth = 0;
    config->useLfe = ch == 6;
    config->outputFormat = use_raw ? kFaacOutputRaw : kFaacOutputAdts;
    config->aacObjectType = use_raw ? 2 : 1;
    faacEncSetConfiguration(FEncHandle, config);
  }
  // Raw output has no ADTS headers to describe the stream, so the decoder configuration is fetched
  // separately. The library allocates the buffer and the destructor frees it.
  if (use_raw && faacEncGetDecoderSpecificInfo)
    faacEncGetDecoderSpecificInfo(FEncHandle, &Fdecoder_specific_buffer, &Fdecoder_specific_len);
  return true;
}

// The library counts 16-bit samples over all channels, so 4096 bytes are 2048 samples. dst must
// have room for the 204800 bytes announced to it. A result of 0 means either an error or that no
// output is ready yet.
int TFAADCodecAudio::encode(const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst) {
  if (!FEncHandle) return 0;
  const int n = faacEncEncode(FEncHandle, reinterpret_cast<std::int32_t*>(const_cast<std::uint8_t*>(src)),
                              srcLength / 2, dst, 204800);
  return n < 0 ? 0 : n;
}
