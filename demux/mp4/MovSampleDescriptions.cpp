// Stream headers from a track's sample description: sound (format code, rate, channels,
// WAVEFORMATEX or Vorbis block) and image (FourCC, rate, size, BITMAPINFOHEADER with palette
// or codec data).
#include "demux/common/AudioFrameHeaders.h"
#include "demux/mp4/MovInternal.h"
#include "demux/common/StreamReaders.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Fills the audio and video stream headers from the bytes of a track's sample description. Both
// readers go through TBlock, where a field beyond the end reads as 0, so a short description leads
// to default values rather than a failed read. An esds atom goes on to read_es_descriptor and its
// TCursor. The sound reader works in stages that refine one another, so their order matters. Both
// readers also change the track (such as channels, sample_size, fourcc and decoder_header), and
// mov_demux_fill_buffer later cuts packets by those values.
constexpr std::uint32_t kMsMp3 = std::uint32_t('m') | std::uint32_t('s') << 8 | std::uint32_t(0x55) << 24;
// The last byte, 0x1D, is 29: the object type that read_sound_description finds in the top five
// bits of the codec configuration when it picks this code.
constexpr std::uint32_t kM4aMarked = std::uint32_t('m') | std::uint32_t('4') << 8 | std::uint32_t('a') << 16 | std::uint32_t(0x1D) << 24;

// Big-endian reads inside a byte block; 0 outside it.
struct TBlock {
  const std::uint8_t* p;
  std::int64_t n;
  explicit TBlock(const std::vector<std::uint8_t>& v) : p(v.data()), n(std::int64_t(v.size())) {}
  // Comparing len with n - off avoids an overflowing off + len: with n = 100, off = 98 and len = 4
  // the test is 4 <= 2, false.
  bool has(std::int64_t off, std::int64_t len) const { return off >= 0 && len >= 0 && off <= n && len <= n - off; }
  std::uint32_t u8(std::int64_t off) const { return has(off, 1) ? p[off] : 0; }
  std::uint32_t u16(std::int64_t off) const { return has(off, 2) ? ReadWordBE(p + off) : 0; }
  std::uint32_t u32(std::int64_t off) const { return has(off, 4) ? ReadDwordBE(p + off) : 0; }
  // Packs the first byte lowest, as MovFourCC does, so the two can be compared; u32 would give the
  // reverse order.
  std::uint32_t fcc(std::int64_t off) const {
    return has(off, 4) ? std::uint32_t(p[off]) | std::uint32_t(p[off + 1]) << 8 | std::uint32_t(p[off + 2]) << 16 |
                             std::uint32_t(p[off + 3]) << 24
                       : 0;
  }
  std::vector<std::uint8_t> bytes(std::int64_t off, std::int64_t len) const {
    if (!has(off, len)) return {};
    return std::vector<std::uint8_t>(p + off, p + off + len);
  }
};

// A forward reader over an ES descriptor.
struct TCursor {
  const std::uint8_t* p;
  std::int64_t n, at = 0;
  // Stays set after the first read past the end. Such reads give 0, so a caller can read a run of
  // fields and check once.
  bool overrun = false;
  std::uint32_t byte() {
    if (at >= n) {
      overrun = true;
      return 0;
    }
    return p[at++];
  }
  std::uint32_t bits(int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; i += 8) v = v << 8 | byte();
    return v;
  }
  // Seven bits per byte, the top bit meaning that more follow, four bytes at most: 81 00 gives 1
  // << 7 | 0 = 128.
  std::int64_t descriptorLength() {
    std::int64_t len = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t b = byte();
      len = len << 7 | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    return len;
  }
  std::int64_t left() const { return n - at; }
  std::vector<std::uint8_t> take(std::int64_t len) {
    len = std::clamp<std::int64_t>(len, 0, left());
    std::vector<std::uint8_t> out(p + at, p + at + len);
    at += len;
    return out;
  }
};

void copyLanguage(char16_t (&dest)[61], const Tmov_track* t) {
  int i = 0;
  for (; i < 3 && t->lang[i]; ++i) dest[i] = t->lang[i];
  dest[i] = 0;
}

template <typename T>
T* mallocCopy(const void* data, std::size_t len) {
  auto* out = static_cast<T*>(std::malloc(std::max<std::size_t>(len, 1)));
  if (out && len) std::memcpy(out, data, len);
  return out;
}

// Header and track change together, because read_image_description later takes biCompression from
// the track's fourcc.
void renameFormat(Tdemux_video_header* sh, Tmov_track* t, std::uint32_t code) {
  sh->format = code;
  t->fourcc = code;
}

bool isFloatOrIntPcm(std::uint32_t f) {
  for (std::uint32_t c : {MovFourCC("fl32"), MovFourCC("fl64"), MovFourCC("in16"), MovFourCC("in24"), MovFourCC("in32")})
    if (f == c) return true;
  return false;
}

// Three Vorbis header packets, each behind a 16-bit length, as one Xiph-laced block; false
// when the lengths do not fit.
bool repackVorbis(const std::vector<std::uint8_t>& cfg, std::vector<std::uint8_t>& out) {
  // The first packet's length must read 00 1E, which is 30, the size of a Vorbis identification
  // header.
  if (cfg.size() < 2 || cfg[0] != 0x00 || cfg[1] != 0x1E) return false;
  std::int64_t at = 0;
  std::vector<std::uint8_t> packets[3];
  for (auto& packet : packets) {
    if (at + 2 > std::int64_t(cfg.size())) return false;
    const std::int64_t len = ReadWordBE(cfg.data() + at);
    at += 2;
    if (at + len > std::int64_t(cfg.size())) return false;
    packet.assign(cfg.begin() + at, cfg.begin() + at + len);
    at += len;
  }
  out.clear();
  // A Xiph block starts with the number of packets less one. The last packet needs no length, as
  // it takes the rest.
  out.push_back(2);
  for (int k = 0; k < 2; ++k) {
    std::size_t len = packets[k].size();
    // A length is the sum of its bytes, ended by one below 255: 600 becomes 255, 255, 90, and 255
    // becomes 255, 0.
    for (; len >= 255; len -= 255) out.push_back(255);
    out.push_back(std::uint8_t(len));
  }
  for (const auto& packet : packets) out.insert(out.end(), packet.begin(), packet.end());
  return true;
}

// The atom found after a `frma` atom, whole, when the enclosing atom is large enough.
void atomAfterFrma(const TBlock& s, std::int64_t frmaAt, std::int64_t m, std::vector<std::uint8_t>& candidate) {
  const std::int64_t frmaSize = s.u32(frmaAt);
  if (m < frmaSize + 36) return;
  const std::int64_t at = frmaAt + frmaSize;
  std::vector<std::uint8_t> atom = s.bytes(at, s.u32(at));
  if (!atom.empty()) candidate = std::move(atom);
}

void writeWave(Tdemux_audio_header* sh, const WAVEFORMATEX& wf, const std::vector<std::uint8_t>& extra) {
  std::vector<std::uint8_t> block(sizeof(WAVEFORMATEX) + extra.size());
  WAVEFORMATEX head = wf;
  head.cbSize = WORD(extra.size());
  std::memcpy(block.data(), &head, sizeof head);
  if (!extra.empty()) std::memcpy(block.data() + sizeof head, extra.data(), extra.size());
  std::free(sh->wf);
  sh->wf = mallocCopy<WAVEFORMATEX>(block.data(), block.size());
  sh->wf_len = std::int32_t(block.size());
}

// MPEG audio: the first frame header tells rate, frame length and bit rate.
void refineMpegAudio(Tdemuxer* demuxer, Tdemux_audio_header* sh, Tmov_track* t, std::int32_t& rate) {
  std::vector<std::uint8_t> data = MovReadFirstData(demuxer, t, 64 * 1024);
  if (data.empty()) data = t->tkhd_data;
  TMpaFrameHeader h;
  // Needs the wave block already written, as it corrects a copy of it. Without a frame header the
  // values from the description stay.
  if (ParseMpegAudioHeader(data.data(), std::int32_t(std::min<std::size_t>(data.size(), 1 << 20)), &h) < 1 || !sh->wf) return;
  WAVEFORMATEX wf = *sh->wf;
  rate = h.samplerate;
  wf.nSamplesPerSec = DWORD(h.samplerate);
  wf.nBlockAlign = WORD(h.length);
  wf.nAvgBytesPerSec = DWORD(h.bitrate * 1000 / 8);
  if (h.layer == 3) {
    wf.wFormatTag = 85;
    wf.wBitsPerSample = 0;
    writeWave(sh, wf, {});
    return;
  }
  MPEG1WAVEFORMAT m{};
  m.wfx = wf;
  m.wfx.cbSize = 22;
  m.fwHeadLayer = WORD(1 << (h.layer - 1));
  m.dwHeadBitrate = DWORD(h.bitrate * 1000);
  m.fwHeadMode = WORD(1 << h.mode);
  m.fwHeadModeExt = WORD(1 << h.mode_ext);
  m.wHeadEmphasis = WORD(h.emphasis + 1);
  m.fwHeadFlags = WORD((h.private_bit ? 1 : 0) | (h.copyright ? 2 : 0) | (h.original ? 4 : 0) |
                       (h.protection ? 8 : 0) | (h.version_bits ? 0x10 : 0));
  std::vector<std::uint8_t> extra(22);
  std::memcpy(extra.data(), reinterpret_cast<const std::uint8_t*>(&m) + sizeof(WAVEFORMATEX), 22);
  writeWave(sh, wf, extra);
}

// Default QuickTime palettes, stored blue, green, red, 0.
void defaultPalette(std::uint8_t* pal, std::int32_t entries, bool gray, bool cvid) {
  auto rgb = [pal](std::int32_t i, std::uint32_t c) {
    pal[4 * i] = std::uint8_t(c);
    pal[4 * i + 1] = std::uint8_t(c >> 8);
    pal[4 * i + 2] = std::uint8_t(c >> 16);
    pal[4 * i + 3] = 0;
  };
  if (gray) {
    if (entries == 4) return;
    for (std::int32_t i = 0; i < entries; ++i) {
      // Runs from white to black: with 16 entries 255, 238 and so on to 255 - 17 * 15 = 0. For
      // cvid the 256-entry ramp is inverted and starts with black.
      std::uint8_t v = std::uint8_t(entries == 16 ? 255 - 17 * i : 255 - i);
      if (entries == 256 && cvid) v = std::uint8_t(~v);
      std::memset(pal + 4 * i, v, 4);
    }
    return;
  }
  static const std::uint32_t k4[] = {0x93655E, 0xFFFFFF, 0xDFD0AB, 0x000000};
  static const std::uint32_t k16[] = {0xFFFBFF, 0xEFD9BB, 0xE8C9B1, 0x93655E, 0xFCDEE8, 0x9D8891, 0xFFFFFF, 0xFFFFFF,
                                      0xFFFFFF, 0x474837, 0x7A5E55, 0xDFD0AB, 0xFFFBF9, 0xE8CAC5, 0x8A7C77, 0x000000};
  if (entries == 4) {
    for (std::int32_t i = 0; i < 4; ++i) rgb(i, k4[i]);
  } else if (entries == 16) {
    for (std::int32_t i = 0; i < 16; ++i) rgb(i, k16[i]);
  } else {
    // A cube of six levels per colour, blue changing fastest: entry 0 is white, entry 1 has blue
    // 204, entry 36 has red 204. The 216th colour would be black, which is kept for entry 255.
    for (std::int32_t i = 0; i < 215; ++i) {
      const std::uint32_t r = 255 - 51 * (i / 36), g = 255 - 51 * ((i / 6) % 6), b = 255 - 51 * (i % 6);
      rgb(i, r << 16 | g << 8 | b);
    }
    static const std::uint8_t ramp[] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    // Ten shades each of red, green, blue and gray fill entries 215 to 254 with levels the cube
    // lacks.
    for (std::int32_t k = 0; k < 10; ++k) {
      rgb(215 + k, std::uint32_t(ramp[k]) << 16);
      rgb(225 + k, std::uint32_t(ramp[k]) << 8);
      rgb(235 + k, ramp[k]);
      rgb(245 + k, std::uint32_t(ramp[k]) * 0x010101);
    }
    rgb(255, 0);
  }
}

BITMAPINFOHEADER* makeBih(const std::vector<std::uint8_t>& extra) {
  const std::size_t len = sizeof(BITMAPINFOHEADER) + extra.size();
  // Zeroed, so the fields that the caller does not set stay 0. biSize counts the extra bytes too,
  // so it covers the palette or codec data behind the header.
  auto* bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, len));
  if (!bih) return nullptr;
  bih->biSize = DWORD(len);
  if (!extra.empty()) std::memcpy(reinterpret_cast<std::uint8_t*>(bih) + sizeof(BITMAPINFOHEADER), extra.data(), extra.size());
  return bih;
}

}  // namespace

std::int32_t read_es_descriptor(const std::uint8_t* data, std::int64_t len, Tes_descriptor& o) {
  o = Tes_descriptor{};
  TCursor c{data, data ? len : 0};
  o.version = std::uint8_t(c.byte());
  o.flags = c.bits(24);
  if (c.byte() == 3) {
    const std::int64_t esLen = c.descriptorLength();
    o.es_id = std::uint16_t(c.bits(16));
    o.stream_priority = std::uint8_t(c.byte());
    if (esLen < 20) return 1;
  } else {
    o.es_id = std::uint16_t(c.bits(16));
  }
  if (c.byte() != 4) return 1;
  const std::int64_t configLen = c.descriptorLength();
  o.object_type = std::uint8_t(c.byte());
  o.stream_type = std::uint8_t(c.byte());
  o.buffer_size = c.bits(24);
  o.max_bitrate = c.bits(32);
  o.avg_bitrate = c.bits(32);
  if (c.overrun) return 1;
  // The fixed fields take 1 + 1 + 3 + 4 + 4 = 13 bytes, so more than 14 leaves room for a tag 5
  // and a length.
  if (configLen > 14 && c.byte() == 5) {
    o.decoder_config = c.take(c.descriptorLength());
    if (c.left() > 0 && c.byte() == 6) o.sl_config = c.take(c.descriptorLength() & 0xFF);
  }
  return 0;
}

// Works on a local format code and writes it to the header at the end of stage 4. The track's
// fourcc keeps the file's code, which mov_demux_fill_buffer compares with twos, sowt and ac-3.
void read_sound_description(Tdemuxer* demuxer, Tdemux_audio_header* sh, Tmov_track* t, std::int32_t) {
  copyLanguage(sh->lang, t);
  // Muxers name every track after its handler ("SoundHandler", "Core Media Audio"); only a
  // name of the track's own tells the tracks apart.
  const QString& title = t->name;
  if (!title.endsWith(QLatin1String("Handler")) && !title.startsWith(QLatin1String("Core Media")) &&
      !title.startsWith(QLatin1String("Apple "))) {
    const QString cut = title.left(60);
    std::copy_n(cut.utf16(), cut.size(), sh->name);
    sh->name[cut.size()] = 0;
  }
  const TBlock s(t->stsd_data);
  std::uint32_t format = t->fourcc;
  std::int32_t version = 0, channels = 2, rate = 0;
  std::vector<std::uint8_t> codec;

  // 1. Base values.
  const bool amrLike = format == MovFourCC("sawb") || format == MovFourCC("sevc") || format == MovFourCC("sqcp") ||
                       format == MovFourCC("samr");
  if (amrLike) {
    channels = 1;
    rate = format == MovFourCC("sawb") ? 16000 : 8000;
    t->channels = t->bytes_per_sample = sh->samplesize = 1;
  } else if (s.n > 0) {
    // The description's version word sits behind the reserved bytes and the reference index.
    version = std::int32_t(s.u16(8));
    // Bits to bytes: 16 gives 2. mov_demux_fill_buffer multiplies by bytes_per_sample and channels
    // to size a chunk that has no packet layout.
    t->bytes_per_sample = sh->samplesize = std::int32_t(s.u16(18) / 8);
    const std::uint32_t ch = s.u16(16);
    channels = ch == 1 ? 1 : ch == 3 ? 6 : 2;
    t->channels = channels;
    rate = std::int32_t(s.u16(24));
    if (rate < 7000 && !t->time_to_sample.empty() && t->time_to_sample[0].dur >= 2) {
      const std::int64_t q = rate / std::int64_t(t->time_to_sample[0].dur);
      rate = q == 31 ? 32000 : q == 47 ? 48000 : 44100;
    }
  }
  // 2. Version 1 and 2 extensions.
  if (s.n > 51 && s.u8(9) != 0) {
    // Version 1 adds 16 bytes to the 28 of the base description, so its first atom stands at 44
    // and that atom's content at 52.
    std::int64_t m = s.u32(44);
    std::vector<std::uint8_t> candidate;
    if (m > 8 && 44 + m <= s.n) candidate = s.bytes(52, m - 8);
    if (s.u32(52) >= 12 && s.fcc(56) == MovFourCC("frma")) {
      if (s.fcc(68) == MovFourCC("enda")) t->little_endian = s.u8(73) != 0;
      const std::uint32_t inner = s.fcc(60);
      if (inner == MovFourCC("alac"))
        atomAfterFrma(s, 52, m, candidate);
      else if (isFloatOrIntPcm(inner) && m >= 22 && s.fcc(68) == MovFourCC("enda") && s.u16(72) != 0)
        format = inner;
    } else if (s.fcc(76) == MovFourCC("frma") && s.u32(72) >= 12) {
      // Version 2 adds 36 bytes instead of 16, so the same atoms stand 20 further on, at 64 and
      // 72.
      m = s.u32(64);
      const std::uint32_t inner = s.fcc(80);
      if (inner == MovFourCC("alac")) {
        atomAfterFrma(s, 72, m, candidate);
      } else if (!isFloatOrIntPcm(inner) && m > 8 && 64 + m <= s.n) {
        candidate = s.bytes(72, m - 8);
      }
    }
    if (!candidate.empty()) codec = std::move(candidate);
  }
  // 3. The codec atom.
  const std::int64_t L = version == 0 ? 0 : version == 1 ? 48 : 68;
  if (s.n >= L + 36) {
    std::int64_t m = std::int32_t(s.u32(L + 28));
    // A size that is negative or too large is cut to the end of the description, so the reads
    // below stay inside it.
    if (m < 0 || m > s.n - 28 - L) m = s.n - 28 - L;
    const std::uint32_t type = s.fcc(L + 32);
    if (type == MovFourCC("alac")) {
      if (m > 8) {
        codec = s.bytes(L + 28, m);
        format = std::uint32_t('A') | std::uint32_t('_') << 8 | std::uint32_t('A') << 16 | std::uint32_t('C') << 24;
      }
    } else if (type == MovFourCC("dac3") && m >= 11) {
      // The AC-3 entry's own channel count is always 2; its configuration box knows the layout.
      static const std::int32_t modeChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
      static const std::int32_t kbits[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
      // In these 24 bits the fields of 2, 5 and 3 bits come first, then the mode (3), the lfe flag
      // (1) and the rate code (5). Mode 7 with lfe gives 5 + 1 = 6 channels; rate code 15 gives
      // 448 kbit/s, 56000 bytes per second.
      const std::uint32_t bits = std::uint32_t(s.u8(L + 36)) << 16 | std::uint32_t(s.u8(L + 37)) << 8 | s.u8(L + 38);
      const std::uint32_t acmod = (bits >> 11) & 7, lfe = (bits >> 10) & 1, rateCode = (bits >> 5) & 31;
      channels = modeChannels[acmod] + std::int32_t(lfe);
      if (rateCode < 19) sh->i_bps = kbits[rateCode] * 1000 / 8;
    } else if (type == MovFourCC("esds") && m > 8) {
      Tes_descriptor es;
      if (read_es_descriptor(s.p + L + 36, m - 8, es) == 0) {
        const auto& cfg = es.decoder_config;
        bool rebuilt = false;
        if (es.object_type == 0xE1 && es.stream_type == 21 && format == MovFourCC("mp4a") && cfg.size() > 8) {
          channels = 1;
          rate = 8000;
          format = 29043;
          t->channels = t->bytes_per_sample = sh->samplesize = 1;
        }
        if (es.object_type == 0xDD && es.stream_type == 21 && format == MovFourCC("mp4a") && cfg.size() > 8) {
          rebuilt = repackVorbis(cfg, codec);
          format = MovFourCC("vrbs");
        }
        sh->i_bps = std::int32_t(es.avg_bitrate / 8);
        if (es.object_type == 0x6B || es.object_type == 0x69) format = 80;
        // Dolby and DTS sound in an MPEG-4 audio entry, by their registered object types.
        if (es.object_type == 0xA5) format = 0x2000;
        if (es.object_type == 0xA6) format = MovFourCC("ec-3");
        if (es.object_type == 0xA9) format = 0x2001;
        if (es.object_type == 0xE1) {
          channels = 1;
          t->channels = t->bytes_per_sample = sh->samplesize = 1;
        }
        if (!cfg.empty()) {
          if (cfg[0] / 8 == 29) format = kM4aMarked;
          if (!rebuilt) codec = cfg;
        }
      }
    }
  }
  // 4. Format codes.
  if (SameFourCC(format, MovFourCC("MP4A"))) {
    format = 255;
    if (codec.size() > 1) {
      // The channel configuration lies in bits 3 to 6 of the second byte: for 12 10, 0x10 / 8 = 2,
      // so stereo. A 0 states no count and keeps the earlier one.
      const std::int32_t c = (codec[1] / 8) % 16;
      if (c > 0) channels = c;
    } else if (channels == 3) {
      channels = 6;
    }
  } else if (SameFourCC(format, MovFourCC("SAMR"))) {
    format = 254;
  } else if (SameFourCC(format, MovFourCC("SAWB"))) {
    format = 253;
  } else if (SameFourCC(format, MovFourCC("NONE")) || SameFourCC(format, MovFourCC("SWOT")) ||
             SameFourCC(format, MovFourCC("SOWT"))) {
    format = 1;
  } else if (SameFourCC(format, MovFourCC("QDMC"))) {
    format = MovFourCC("Q_MC");
  } else if (SameFourCC(format, MovFourCC("ALAC"))) {
    format = 4705;
  } else if (SameFourCC(format, MovFourCC("MAC3"))) {
    format = 4706;
  } else if (SameFourCC(format, MovFourCC("MAC6"))) {
    format = 4707;
  } else if (SameFourCC(format, MovFourCC("AGSM"))) {
    format = 4708;
  } else if (SameFourCC(format, MovFourCC("ac-3"))) {
    format = 8192;
  } else if (format == kMsMp3 || format == MovFourCC(".mp3")) {
    format = 85;
  }
  // A wave format tag carried in a QuickTime code: "ms" and the tag's two bytes.
  if (std::tolower(int(format & 0xFF)) == 'm' && std::tolower(int((format >> 8) & 0xFF)) == 's')
    format = ((format >> 16) & 0xFF) * 256 + (format >> 24);

  // By now the bytes 'm', 's', 00, 11 (hex) have become 0 * 256 + 17 = 17, one of the tags
  // setScaling knows.
  t->channels = channels;
  sh->channels = channels;
  sh->samplerate = rate;
  sh->format = format;
  if (!codec.empty()) {
    std::free(sh->codec_header);
    sh->codec_header = mallocCopy<std::uint8_t>(codec.data(), codec.size());
    sh->codec_header_len = sh->codec_header ? std::int32_t(codec.size()) : 0;
  }

  // 5. Format blocks.
  if (format == MovFourCC("vrbs")) {
    // Two blocks with the same content, five integers, a float and the codec data, go to wf and
    // extra_format; they differ in the float, -1 in the first and 0 in the second. This wf does
    // not hold a WAVEFORMATEX, so the normal wave block is left out.
    for (int second = 0; second < 2; ++second) {
      std::vector<std::uint8_t> block(24 + codec.size());
      const float mark = second ? 0.0f : -1.0f;
      const std::int32_t fields[5] = {channels, rate, 0, 0, 0};
      std::memcpy(block.data(), fields, 20);
      std::memcpy(block.data() + 20, &mark, 4);
      if (!codec.empty()) std::memcpy(block.data() + 24, codec.data(), codec.size());
      if (second) {
        std::free(sh->extra_format);
        sh->extra_format = mallocCopy<std::uint8_t>(block.data(), block.size());
        sh->extra_format_len = std::int32_t(block.size());
      } else {
        std::free(sh->wf);
        sh->wf = mallocCopy<WAVEFORMATEX>(block.data(), block.size());
        sh->wf_len = std::int32_t(block.size());
      }
    }
    return;
  }
  WAVEFORMATEX wf{};
  wf.wFormatTag = WORD(format);
  wf.nChannels = WORD(channels);
  wf.nSamplesPerSec = DWORD(rate);
  wf.wBitsPerSample = s.n > 19 ? WORD(s.u16(18)) : 0;
  wf.nBlockAlign = 1;
  // The tag says PCM while sh->format keeps the code, since mov_demux_fill_buffer needs the code
  // to know that samples must be converted.
  if (SameFourCC(format, MovFourCC("TWOS")) || SameFourCC(format, MovFourCC("RAW "))) wf.wFormatTag = 1;
  for (std::uint32_t code : {MovFourCC("IN16"), MovFourCC("IN24"), MovFourCC("IN32"), MovFourCC("FL32"), MovFourCC("FL64")})
    if (SameFourCC(format, code)) {
      wf.wFormatTag = 1;
      // convertPcm turns these formats into 16 bits whatever the file stores. The track's
      // bytes_per_sample keeps the description's width for reading.
      wf.wBitsPerSample = 16;
    }
  auto asPcm = [&wf, rate, channels] {
    wf.nBlockAlign = WORD(channels * wf.wBitsPerSample / 8);
    wf.nAvgBytesPerSec = DWORD(std::int64_t(channels) * wf.wBitsPerSample * rate / 8);
  };
  if (wf.wFormatTag == 1) {
    asPcm();
    sh->samplesize = 1;
    // Any value but 0 puts the track in chunk mode, where pos counts chunks; with 1, a chunk's
    // size is taken as its number of samples.
    t->sample_size = 1;
  } else if (s.n > 43 && s.u8(9) != 0 && s.u32(28) != 0) {
    wf.nBlockAlign = WORD(s.u32(36));
  } else {
    asPcm();
    // A compressed stream's byte rate is its own, when the file states it.
    if (sh->i_bps > 0) wf.nAvgBytesPerSec = DWORD(sh->i_bps);
  }
  std::vector<std::uint8_t> extra = codec;
  if (format == 255) {
    const std::int32_t c = extra.size() > 1 ? (extra[1] / 8) % 16 : 0;
    // A configuration that is missing, names no channel count or disagrees with the header is
    // replaced by one made from rate and channels.
    if (extra.empty() || c == 0 || c != channels) {
      extra.assign(2, 0);
      extra.resize(std::size_t(MakeAACConfig(extra.data(), 0, rate, channels)));
    }
  }
  writeWave(sh, wf, extra);
  // 6. MPEG audio.
  if (format == 80 || format == 85) {
    // Comes last, because it rewrites the wave block and corrects the rate, which then has to
    // reach the header too.
    refineMpegAudio(demuxer, sh, t, rate);
    sh->samplerate = rate;
  }
}

void read_image_description(Tdemuxer* demuxer, Tdemux_video_header* sh, Tmov_track* t, std::int32_t) {
  copyLanguage(sh->lang, t);
  if (t->fourcc == MovFourCC("png ")) renameFormat(sh, t, MovFourCC("mpng"));
  const TBlock s(t->stsd_data);
  // The fixed fields of an image description take 78 bytes; a shorter one leaves the header
  // without a new bitmap block.
  if (s.n <= 77) return;
  std::int32_t depth = std::int32_t(s.u16(74));

  // 3. Extension atoms.
  if (s.n > 85) {
    std::int64_t at = 78;
    while (s.has(at, 8)) {
      const std::int64_t size = s.u32(at);
      const std::uint32_t type = s.fcc(at + 4);
      if (size < 8 || !s.has(at, size)) break;
      if ((type == MovFourCC("avcC") || type == MovFourCC("hvcC")) && size >= 9) {
        t->decoder_header = s.bytes(at + 8, size - 8);
      } else if (type == MovFourCC("esds") && size >= 9) {
        Tes_descriptor es;
        if (read_es_descriptor(s.p + at + 8, size - 8, es) == 0) {
          if (es.object_type >= 0x60 && es.object_type <= 0x65) renameFormat(sh, t, MovFourCC("MPG2"));
          if (es.object_type == 0x6A) renameFormat(sh, t, MovFourCC("MPG1"));
          // Without a configuration in the descriptor, the track's first data stands in, where the
          // search for a sequence header below can look.
          t->decoder_header = !es.decoder_config.empty() ? es.decoder_config : MovReadFirstData(demuxer, t, 1 << 20);
        }
      }
      at += size;
    }
  }
  // 4. Rate and sizes.
  const std::uint32_t dur = t->time_to_sample.empty() ? 0 : t->time_to_sample[0].dur;
  // Based on the first duration alone: 30000 / 1001 gives 29.97. Without durations the timescale
  // itself is the rate.
  sh->fps = dur ? double(t->timescale) / dur : double(t->timescale);
  sh->frametime = 1.0 / sh->fps;
  std::int32_t width = std::int32_t(s.u16(24)), height = std::int32_t(s.u16(26));
  const TBlock tk(t->tkhd_data);
  // Track sizes are 16.16 fixed point, so the upper half is the size in whole pixels.
  const auto tkW = std::int32_t(tk.u16(76)), tkH = std::int32_t(tk.u16(80));
  if (width == 0 && height == 0) {
    width = tkW;
    height = tkH;
  } else if (tkW != width) {
    sh->disp_w = tkW;
    sh->disp_h = tkH;
  }
  sh->width = width;
  sh->height = height;

  // 5. Palettes.
  const bool gray = depth > 32;
  // Depths above 32 mark gray images: 40 means 8 bits of gray.
  if (gray) depth %= 32;
  BITMAPINFOHEADER* bih = nullptr;
  if (depth == 2 || depth == 4 || depth == 8) {
    const std::int32_t entries = 1 << depth;
    std::vector<std::uint8_t> pal(std::size_t(entries) * 4, 0);
    const std::uint32_t id = s.u16(76), first = s.u32(78), flags = s.u16(82), last = s.u16(84);
    if (last == first || (id & 8)) {
      defaultPalette(pal.data(), entries, gray, t->fourcc == MovFourCC("cvid"));
    } else if (last >= first) {
      for (std::int64_t k = 0; k <= std::int64_t(last) - first; ++k) {
        const std::int64_t at = 86 + 8 * k;
        if (!s.has(at, 8)) break;
        // With bit 15 of the flags set, the entries' own numbers are ignored and they count up
        // from first.
        const std::int64_t index = (flags & 0x8000) ? std::int64_t(first) + k : std::int64_t(s.u16(at));
        if (index < 0 || index >= entries) continue;
        // Colours are 16-bit big-endian, so the byte at the even offset is the high one: FFFF
        // becomes FF. The palette stores blue first.
        pal[std::size_t(index * 4 + 2)] = std::uint8_t(s.u8(at + 2));
        pal[std::size_t(index * 4 + 1)] = std::uint8_t(s.u8(at + 4));
        pal[std::size_t(index * 4 + 0)] = std::uint8_t(s.u8(at + 6));
      }
    }
    bih = makeBih(pal);
  } else if (t->decoder_header.size() > 7 &&
             (t->fourcc == MovFourCC("avc1") || t->fourcc == MovFourCC("hvc1") || t->fourcc == MovFourCC("hev1"))) {
    bih = makeBih(t->decoder_header);
    renameFormat(sh, t, t->fourcc == MovFourCC("avc1") ? MovFourCC("AVC1") : MovFourCC("HVC1"));
  } else {
    bih = makeBih(t->stsd_data);
    if (t->fourcc == MovFourCC("mp4v")) renameFormat(sh, t, MovFourCC("MP4V"));
    if (t->fourcc == MovFourCC("MPG1") || t->fourcc == MovFourCC("MPG2")) {
      sh->seq_info.mpeg1 = TVideoSequenceInfo::NoSequenceHeader;
      const auto& h = t->decoder_header;
      for (std::size_t i = 0; i + 4 < h.size(); ++i) {
        // 00 00 01 B3 starts an MPEG sequence header. Up to 120 bytes from there go to the
        // demuxer's video buffer, replacing what it held.
        if (h[i] == 0 && h[i + 1] == 0 && h[i + 2] == 1 && h[i + 3] == 0xB3) {
          const std::size_t left = h.size() - i;
          if (left > 5) {
            const std::size_t keep = std::min<std::size_t>(left, 120);
            std::free(demuxer->videobuffer);
            demuxer->videobuffer = mallocCopy<std::uint8_t>(h.data() + i, keep);
            demuxer->videobuf_len = demuxer->videobuffer ? std::int32_t(keep) : 0;
          }
          break;
        }
      }
    }
  }
  // Left in place, the header would be put in front of the track's first packet by
  // mov_demux_fill_buffer.
  t->decoder_header.clear();
  if (!bih) return;
  // 7.
  bih->biWidth = width;
  bih->biHeight = height;
  bih->biPlanes = 1;
  bih->biBitCount = WORD(depth);
  bih->biCompression = t->fourcc;
  bih->biSizeImage = DWORD(std::int64_t(width) * height);
  std::free(sh->bih);
  sh->bih = bih;
}
