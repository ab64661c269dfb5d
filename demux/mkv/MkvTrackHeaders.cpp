// Stream headers from track records: the codec ids mapped to bitmap and wave formats.
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/ClampedCast.h"
#include "demux/common/RealAudioHeader.h"
#include "demux/common/StreamReaders.h"
#include "demux/common/VorbisFormats.h"
#include "demux/mkv/MkvInternal.h"
#include <cstdlib>
#include <cstring>

namespace {

// rfind with position 0 can match only at the start, so a long id is not searched through.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

struct TVideoCodec {
  const char* id;
  std::uint32_t fourcc;
};
// Matched on the whole id: an unlisted spelling leaves bih null in make_mkv_video_header and the
// track gets no header. The VFW and RealVideo ids are taken before this table is searched.
const TVideoCodec kVideoCodecs[] = {
    {"V_MPEG1", FourCCOf("MPG1")},          {"V_MPEG2", FourCCOf("MPG2")},
    {"V_MPEG4/ISO/SP", FourCCOf("MP4V")},   {"V_MPEG4/ISO/ASP", FourCCOf("MP4V")},
    {"V_MPEG4/ISO/AP", FourCCOf("MP4V")},   {"V_THEORA", FourCCOf("THEO")},
    {"V_MPEG4/ISO/AVC", FourCCOf("avc1")},  {"V_MPEGH/ISO/HEVC", FourCCOf("HVC1")},
    {"V_VP8", FourCCOf("VP80")},            {"V_VP9", FourCCOf("VP90")},
    {"V_AV1", FourCCOf("AV01")},
};

// The track's size, 24 bits; the codec private data behind it when appended.
BITMAPINFOHEADER* newBih(const Tmkv_track* t, std::uint32_t fourcc, bool append) {
  return NewBitmapHeader(std::int32_t(t->v_width), std::int32_t(t->v_height), fourcc, 24, 1,
                         append ? t->private_data.data() : nullptr, append ? std::int32_t(t->private_data.size()) : 0);
}

// The wave format and its extra bytes.
struct TWave {
  // Zeroed at the start because defaultRates takes a zero rate or alignment as "not given".
  WAVEFORMATEX wf{};
  std::vector<std::uint8_t> extra;
  // Zero means no difference. "A_PCM/INT/BIG" is one that differs: its wave tag is 1, while the
  // stream header's format is "twos".
  std::uint32_t headerFormat = 0;  // the header's format when it differs from wFormatTag
};

// Only zero fields are filled, so the values an A_MS/ACM track copied from its private data
// survive.
void defaultRates(WAVEFORMATEX& wf, DWORD avg, WORD align) {
  if (wf.nAvgBytesPerSec == 0) wf.nAvgBytesPerSec = avg;
  if (wf.nBlockAlign == 0) wf.nBlockAlign = align;
}

// The result is the audio object type less one; aacConfig adds the one back. The first 12
// characters are "A_AAC/MPEG4/" or its MPEG2 twin, so "A_AAC/MPEG4/LC/SBR" leaves "LC/SBR" and
// gives 1. LTP and the bare "A_AAC" give 3.
std::int32_t aacProfile(const std::string& id) {
  const std::string rest = id.size() > 12 ? id.substr(12) : std::string();
  if (startsWith(rest, "MAIN")) return 0;
  if (startsWith(rest, "LC")) return 1;
  if (startsWith(rest, "SSR")) return 2;
  return 3;
}

std::uint8_t aacRateIndex(double rate) { return std::uint8_t(AacRateIndex(ClampedCast<std::int32_t>(rate))); }

// The LC ids match by prefix so that a suffix such as "/SBR" is accepted; the others must match
// exactly.
bool isAac(const std::string& id) {
  static const char* const kExact[] = {"A_AAC/MPEG2/MAIN", "A_AAC/MPEG2/SSR", "A_AAC/MPEG4/MAIN", "A_AAC/MPEG4/SSR",
                                       "A_AAC/MPEG4/LTP", "A_AAC"};
  for (const char* e : kExact)
    if (id == e) return true;
  return startsWith(id, "A_AAC/MPEG2/LC") || startsWith(id, "A_AAC/MPEG4/LC");
}

// The AudioSpecificConfig a codec id names, at the track's rate and channels.
void aacConfig(Tmkv_track* t, TWave& w) {
  const std::int32_t profile = aacProfile(t->codec_id);
  const std::uint8_t r = aacRateIndex(t->a_sfreq);
  const std::int64_t channels = t->a_channels;
  // Five bits of object type, four of rate index, four of channels, so the index is split across
  // the bytes. LC at 44100 Hz (index 4) in stereo: 2 << 3 | 4 >> 1 is 0x12, then 0 | 2 << 3 is
  // 0x10.
  w.extra = {std::uint8_t((profile + 1) << 3 | r >> 1), std::uint8_t((r & 1) << 7 | (channels & 15) << 3)};
  const double rate = t->a_sfreq;
  // Seconds per frame of 1024 samples, at the rate before any SBR doubling: 1024 / 44100 is about
  // 0.0232.
  t->default_duration = rate > 0 ? 1024.0 / rate : 0;
  // With SBR the output runs at twice the coded rate. The track's rate is doubled here so that
  // make_mkv_audio_header, which reads it afterwards, announces the output rate; the last byte
  // carries the doubled rate's index, so 24000 Hz becomes 48000 (index 3) and gives 0x98.
  if (t->codec_id.find("SBR") != std::string::npos) {
    t->a_sfreq = rate * 2;
    w.extra.insert(w.extra.end(), {0x56, 0xE5, std::uint8_t(aacRateIndex(rate * 2) << 3 | 0x80)});
  }
  w.wf.nAvgBytesPerSec = 16000;
  w.wf.nBlockAlign = 1024;
}

// A RealAudio codec header in the private data (big-endian): block alignment and the codec
// bytes with the values the decoder takes in front of them.
bool realAudioHeader(const std::vector<std::uint8_t>& p, TWave& w) {
  if (p.size() < 56) return false;
  TByteCursor c(p.data(), p.size());
  c.skip(4);
  TRealAudioHeader h;
  std::vector<std::uint8_t> data;
  // The limit on the codec data keeps its length within the 16 bits put16 writes below. Nothing in
  // w has been touched yet when this refuses.
  if (!ReadRealAudioHeaderBody(c, h, true) || !ReadRealAudioCodecData(c, h, data) || data.size() > 0xFFF0) return false;
  w.wf.nAvgBytesPerSec = 0;
  w.wf.nBlockAlign = WORD(h.frame_size);
  // Low byte first, although the header was read big-endian: 0x0140 goes out as 40 01.
  auto put16 = [&](std::uint32_t v) {
    w.extra.push_back(std::uint8_t(v));
    w.extra.push_back(std::uint8_t(v >> 8));
  };
  put16(h.sub_packet_size);
  put16(h.sub_packet_h);
  put16(h.flavor);
  put16(h.coded_frame_size & 0xFFFF);
  put16(std::uint32_t(data.size()));
  w.extra.insert(w.extra.end(), data.begin(), data.end());
  return true;
}

// The format of an audio track and its wave format; false when the codec is refused.
bool audioFormat(Tdemuxer* demuxer, Tmkv_track* t, TWave& w) {
  // May rewrite the track's rate, channels, sample bits and default duration, so the caller must
  // read those only after this returns.
  const std::string& id = t->codec_id;
  const std::vector<std::uint8_t>& priv = t->private_data;
  std::uint32_t format = 0;
  if (id == "A_MS/ACM") {
    // The bytes are copied into wf rather than read in place, since the vector's data needs no
    // particular alignment. What follows the 18 bytes becomes the extra data, and cbSize is later
    // recomputed from its real length, whatever the file said.
    if (priv.size() < 18) return false;
    std::memcpy(&w.wf, priv.data(), 18);
    format = w.wf.wFormatTag;
    w.extra.assign(priv.begin() + 18, priv.end());
    // 8000 Hz and one channel are Matroska's defaults for absent elements, so they give way to the
    // wave format's values, as does a bit depth of 0. Other values from the track record win.
    if (t->a_sfreq == 8000.0) t->a_sfreq = w.wf.nSamplesPerSec;
    if (t->a_channels == 1) t->a_channels = w.wf.nChannels;
    if (t->a_bps == 0) t->a_bps = w.wf.wBitsPerSample;
  } else if (id == "A_MPEG/L3" || id == "A_MPEG/L2") {
    format = 85;
  } else if (startsWith(id, "A_AC3") || startsWith(id, "A_EAC3")) {
    format = 8192;
  } else if (id == "A_DTS") {
    format = 8193;
  } else if (id == "A_TRUEHD") {
    format = FourCCOf("TRHD");
  } else if (id == "A_PCM/INT/LIT" || id == "A_PCM/INT/BIG") {
    format = 1;
    if (id == "A_PCM/INT/BIG") w.headerFormat = FourCCOf("twos");
  } else if (isAac(id)) {
    format = 255;
    // The file's own configuration when it has one: a generated one would name the wrong object
    // type for "A_AAC" and lose SBR and PS signalling.
    if (id == "A_AAC" && priv.size() >= 2) {
      w.extra = priv;
      w.wf.nAvgBytesPerSec = 16000;
      w.wf.nBlockAlign = 1024;
      // The rate index is the low three bits of the first byte and the top bit of the second,
      // hence the two bytes asked for above: 12 10 gives 2 << 1 | 0 = 4, which is 44100 Hz. When
      // the index yields no rate, the track's own is used.
      std::int32_t rate = AacSampleRate((priv[0] & 7) << 1 | priv[1] >> 7);
      if (rate <= 0) rate = ClampedCast<std::int32_t>(t->a_sfreq);
      t->default_duration = rate > 0 ? 1024.0 / rate : 0;
    } else {
      aacConfig(t, w);
    }
  } else if (id == "A_VORBIS") {
    // The private data holds the three Vorbis headers laced together, and lacing begins with the
    // packet count less one, so it must be 2. SplitVorbisHeaders takes them apart later.
    if (priv.empty() || priv[0] != 2) return false;
    format = FourCCOf("vrbs");
  } else if (id == "A_QUICKTIME/QDMC" || id == "A_QUICKTIME/QDM2") {
    format = FourCCOf(id == "A_QUICKTIME/QDMC" ? "QDMC" : "QDM2");
    w.wf.nAvgBytesPerSec = 16000;
    w.wf.nBlockAlign = 1486;
    t->fix_i_bps = 1;
    t->qt_last_a_pts = 0;
    // The stream gets its own malloc copy, replacing the one it held. If the allocation fails the
    // length becomes 0, so pointer and length stay in step.
    if (Tdemux_stream* ds = demuxer->audio; ds && !priv.empty()) {
      std::free(ds->codecdata);
      ds->codecdata = static_cast<std::uint8_t*>(std::malloc(priv.size()));
      if (ds->codecdata) std::memcpy(ds->codecdata, priv.data(), priv.size());
      ds->codeclen = ds->codecdata ? std::int32_t(priv.size()) : 0;
    }
  } else if (id == "A_OPUS") {
    // The OpusHead is the decoder's configuration; Opus always decodes at 48 kHz.
    if (priv.size() < 19) return false;
    format = 0x704F;
    w.extra = priv;
    t->a_sfreq = 48000;
    w.wf.nAvgBytesPerSec = 16000;
    w.wf.nBlockAlign = 1;
  } else if (id == "A_TTA1") {
    format = 30625;
  } else if (id == "A_WAVPACK4") {
    format = 22358;
  } else if (id == "A_FLAC") {
    if (priv.empty()) return false;
    format = 61868;
  } else if (startsWith(id, "A_REAL/") && priv.size() >= 56) {
    struct Real {
      const char* id;
      std::uint32_t fourcc;
      WORD tag;
    };
    static const Real kReal[] = {{"A_REAL/28_8", FourCCOf("28_8"), 8195}, {"A_REAL/ATRC", FourCCOf("atrc"), 624},
                                 {"A_REAL/COOK", FourCCOf("cook"), 8196}, {"A_REAL/DNET", FourCCOf("dnet"), 8197},
                                 {"A_REAL/SIPR", FourCCOf("sipr"), 304}};
    // The two formats differ for these: "A_REAL/COOK" gets the tag 8196 in its wave format and
    // "cook" in the stream header. The whole private data goes along as extra bytes.
    for (const Real& r : kReal) {
      if (id != r.id) continue;
      format = r.tag;
      w.headerFormat = r.fourcc;
      w.extra = priv;
    }
    if (!w.headerFormat && startsWith(id, "A_REAL/ATRC")) {
      if (!realAudioHeader(priv, w)) w.extra.clear();
      t->realmedia = 1;
    }
  } else if (priv.size() < 56) {
    // An "A_REAL/" id with less than 56 bytes of private data also ends up here and is refused.
    return false;
  }
  // Chosen by format and not by id, so an A_MS/ACM track that names format 85 gets the same
  // defaults as "A_MPEG/L3".
  switch (format) {
    case 85: defaultRates(w.wf, 16000, 1152); break;
    case 8192:
    case 8193: defaultRates(w.wf, 16000, 1536); break;
    case 1:
      w.wf.nAvgBytesPerSec = ClampedCast<DWORD>(double(t->a_channels) * t->a_sfreq * 2);
      // Bytes per sample frame, an unset depth counting as 16: two channels at 24 bits give 2 * 24
      // / 8 = 6.
      w.wf.nBlockAlign = WORD(t->a_channels * (t->a_bps ? t->a_bps : 16) / 8);
      break;
    case 22358: w.extra = priv; break;
    case 61868:
      // For A_MS/ACM the extra bytes were already cut from behind the wave format; the whole
      // private data would put that format in front of them again.
      if (id != "A_MS/ACM") w.extra = priv;
      break;
    default: break;
  }
  t->a_formattag = format;
  return true;
}

}  // namespace

bool make_mkv_video_header(Tdemuxer* demuxer, Tmkv_track* t) {
  BITMAPINFOHEADER* bih = nullptr;
  const std::string& id = t->codec_id;
  if (id == "V_MS/VFW/FOURCC") {
    // The fields below are read straight from the copy, so the private data must hold at least a
    // full header.
    if (t->private_data.size() < sizeof(BITMAPINFOHEADER)) return false;
    bih = static_cast<BITMAPINFOHEADER*>(std::malloc(t->private_data.size()));
    if (!bih) return false;
    std::memcpy(bih, t->private_data.data(), t->private_data.size());
    // The size covers the codec bytes behind the header too: 50 bytes of private data give 50, of
    // which 40 are the header.
    bih->biSize = DWORD(t->private_data.size());
    if (bih->biCompression == FourCCOf("theo")) bih->biCompression = FourCCOf("THEO");
    // The track record's size wins; the bitmap header only fills in a missing one.
    if (t->v_width == 0) t->v_width = bih->biWidth;
    if (t->v_height == 0) t->v_height = bih->biHeight;
  } else if (startsWith(id, "V_REAL/RV") && id.size() >= 11 && t->private_data.size() > 33) {
    // The digit after "RV" is added to the third character of the fourcc: "V_REAL/RV40" has '4' at
    // index 9, and "RV00" plus 4 << 16 is "RV40".
    bih = newBih(t, FourCCOf("RV00") + (std::uint32_t(std::uint8_t(id[9]) - '0') << 16), true);
    if (!bih) return false;
    bih->biBitCount = 0;
    bih->biPlanes = 1;
    t->realmedia = 1;
  } else {
    for (const TVideoCodec& c : kVideoCodecs) {
      if (id != c.id) continue;
      const bool mpeg12 = c.fourcc == FourCCOf("MPG1") || c.fourcc == FourCCOf("MPG2");
      bih = newBih(t, c.fourcc, !mpeg12);
      if (!bih) return false;
      // MPEG-1 and MPEG-2 private data is not appended to the bitmap header but kept in the
      // demuxer's video buffer, in place of what was there.
      if (mpeg12 && !t->private_data.empty()) {
        std::free(demuxer->videobuffer);
        demuxer->videobuffer = static_cast<std::uint8_t*>(std::malloc(t->private_data.size()));
        if (demuxer->videobuffer) std::memcpy(demuxer->videobuffer, t->private_data.data(), t->private_data.size());
        demuxer->videobuf_len = demuxer->videobuffer ? std::int32_t(t->private_data.size()) : 0;
      }
      break;
    }
  }
  if (!bih) return false;
  // The number indexes the stream table, and readTrackEntry lets through values up to 2^62. No
  // header owns bih yet, so it is freed here.
  if (t->tnum < 0 || t->tnum >= Tdemuxer::MaxStreamIds) {
    std::free(bih);
    return false;
  }
  Tdemux_video_header* sh = NewVideoHeader(demuxer, std::int32_t(t->tnum));
  // From here the stream header owns bih; what it held before is released first.
  std::free(sh->bih);
  sh->bih = bih;
  sh->format = bih->biCompression;
  // The fallback also keeps the division below from a zero rate: 25 gives a frame time of 0.04 s.
  sh->fps = t->v_frate > 0 ? t->v_frate : 25.0;
  sh->frametime = 1.0 / sh->fps;
  if (t->realmedia) {
    sh->width = std::int32_t(t->v_dwidth);
    sh->height = std::int32_t(t->v_dheight);
  } else {
    sh->width = std::int32_t(t->v_width);
    sh->height = std::int32_t(t->v_height);
    if (t->v_dheight != 0) {
      sh->disp_w = std::int32_t(t->v_dwidth);
      sh->disp_h = std::int32_t(t->v_dheight);
    }
  }
  sh->ds = demuxer->video;
  SetMkvLanguage(sh->lang, t);
  return true;
}

bool make_mkv_audio_header(Tdemuxer* demuxer, Tmkv_track* t) {
  // The number and the codec are checked before NewAudioHeader, so a refused track leaves no
  // header behind.
  if (t->tnum < 0 || t->tnum >= Tdemuxer::MaxStreamIds) return false;
  TWave w;
  if (!audioFormat(demuxer, t, w)) return false;
  Tdemux_audio_header* sh = NewAudioHeader(demuxer, std::int32_t(t->tnum));
  sh->ds = demuxer->audio;
  sh->format = w.headerFormat ? w.headerFormat : t->a_formattag;
  sh->channels = std::int32_t(t->a_channels);
  sh->samplerate = ClampedCast<std::int32_t>(t->a_sfreq);
  sh->samplesize = t->a_bps ? std::int32_t(t->a_bps / 8) : 2;
  if (t->a_formattag == FourCCOf("vrbs")) {
    TVorbisHeaderPackets h;
    if (!SplitVorbisHeaders(t->private_data.data(), std::int64_t(t->private_data.size()), h) ||
        !SetVorbisFormats(sh, std::uint32_t(sh->channels), std::uint32_t(sh->samplerate), std::uint32_t(sh->i_bps), h)) {
      // The table entry is cleared with the header, or it would point to freed memory.
      FreeAudioHeader(sh);
      demuxer->a_streams[t->tnum] = nullptr;
      return false;
    }
    SetMkvLanguage(sh->lang, t);
    return true;
  }
  // A fourcc format such as "TRHD" loses its upper half in this 16-bit field; sh->format keeps it
  // whole.
  w.wf.wFormatTag = WORD(t->a_formattag);
  w.wf.nChannels = WORD(t->a_channels);
  w.wf.nSamplesPerSec = ClampedCast<DWORD>(t->a_sfreq);
  w.wf.wBitsPerSample = WORD(t->a_bps ? t->a_bps : 16);
  // Keeps the structure and its extra bytes together within 65535, so that cbSize cannot wrap.
  if (w.extra.size() > 0xFFFF - sizeof(WAVEFORMATEX)) w.extra.resize(0xFFFF - sizeof(WAVEFORMATEX));
  w.wf.cbSize = WORD(w.extra.size());
  const std::size_t len = sizeof(WAVEFORMATEX) + w.extra.size();
  auto* wf = static_cast<WAVEFORMATEX*>(std::malloc(len));
  if (!wf) {
    FreeAudioHeader(sh);
    demuxer->a_streams[t->tnum] = nullptr;
    return false;
  }
  std::memcpy(wf, &w.wf, sizeof(WAVEFORMATEX));
  if (!w.extra.empty()) std::memcpy(reinterpret_cast<std::uint8_t*>(wf) + sizeof(WAVEFORMATEX), w.extra.data(), w.extra.size());
  std::free(sh->wf);
  sh->wf = wf;
  sh->wf_len = std::int32_t(len);
  sh->i_bps = std::int32_t(w.wf.nAvgBytesPerSec);
  SetMkvLanguage(sh->lang, t);
  return true;
}
