// The header pass, the stream descriptions, the index and seeks of RealMedia files.
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/FourCC.h"
#include "demux/common/RealAudioHeader.h"
#include "demux/common/StreamReaders.h"
#include "demux/rm/RealDemuxer.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const TDemuxCallbacks kRealCallbacks = {real_read_header,  real_demux_fill_buffer, real_demux_seek, real_demux_control,
                                        real_demux_close, nullptr,                real_demux_clone, nullptr};

// The first character goes to the top byte, the order StreamReadDwordBE gives: "DATA" is
// 0x44415441.
constexpr std::uint32_t kId(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint8_t(s[1]) << 16 | std::uint8_t(s[2]) << 8 | std::uint8_t(s[3]);
}
constexpr std::uint32_t kDATA = kId("DATA"), kINDX = kId("INDX"), kPROP = kId("PROP"), kMDPR = kId("MDPR"),
                        kCONT = kId("CONT");
// Type-specific data beyond this is not a stream description we could use.
constexpr std::uint32_t kMaxTypeSpecific = 4 * 1024 * 1024;

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Extra data gets 64 zero bytes behind it that neither cbSize nor wf_len counts.
WAVEFORMATEX* newWave(std::size_t extra) {
  return static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + extra + (extra ? 64 : 0)));
}

// The RealAudio description of stream n; false when it makes no header.
bool readRealAudio(Tdemuxer* d, Treal_priv* p, std::int32_t n, std::uint32_t avgBitRate, TByteCursor& c) {
  // The per-stream arrays of Treal_priv have 32 slots, while a description can name a number up to
  // 65535.
  if (n >= RealStreamSlots) return false;
  TRealAudioHeader h;
  {
    // Looks through a copy: c must still stand at the magic when ReadRealAudioHeader starts.
    TByteCursor probe = c;
    const std::uint8_t* magic = probe.take(4);
    if (!magic || std::memcmp(magic, ".ra\xFD", 4) != 0) return false;
  }
  Tdemux_audio_header* sh = NewAudioHeader(d, n);
  if (!sh) return false;
  ReadRealAudioHeader(c, h, true);
  const std::uint32_t codec = h.codec;
  const bool genr = h.interleaver == FourCCOf("genr");
  std::uint32_t blockAlign = h.frame_size;
  if (codec == FourCCOf("14_4")) blockAlign = 20;
  if (codec == FourCCOf("28_8")) blockAlign = h.coded_frame_size;
  if (codec == FourCCOf("cook") || codec == FourCCOf("atrc") || codec == FourCCOf("sipr"))
    blockAlign = genr ? h.sub_packet_size : h.coded_frame_size;

  std::vector<std::uint8_t> codecData;
  bool usable = true;
  if (RealAudioHasCodecData(codec)) {
    ReadRealAudioCodecData(c, h, codecData);
    // cbSize is 16 bits wide. Codec data that does not fit makes a stream of these three codecs
    // unusable; the cut to 65535 below keeps the sizes in range for the rest of the work.
    if (codecData.size() > 65535 && (codec == FourCCOf("cook") || codec == FourCCOf("atrc") || codec == FourCCOf("sipr")))
      usable = false;
  }
  codecData.resize(std::min<std::size_t>(codecData.size(), 65535));
  std::size_t extra = 0;
  const bool aac = codec == FourCCOf("raac") || codec == FourCCOf("racp");
  if (codec == FourCCOf("cook") || codec == FourCCOf("atrc") || codec == FourCCOf("sipr")) extra = codecData.size();
  // One less for the type byte, but not below 5, as MakeAACConfig may write here instead: 3 bytes
  // of codec data give 5, 20 bytes give 19.
  if (aac && !codecData.empty()) extra = std::max<std::size_t>(codecData.size() - 1, 5);
  WAVEFORMATEX* wf = newWave(extra);
  if (!wf) return false;
  auto* tail = reinterpret_cast<std::uint8_t*>(wf) + sizeof(WAVEFORMATEX);
  wf->wFormatTag = RealAudioFormatTag(codec);
  wf->nChannels = WORD(h.channels);
  wf->nSamplesPerSec = h.sample_rate;
  wf->wBitsPerSample = WORD(h.samplesize * 8);
  wf->nAvgBytesPerSec = avgBitRate / 8;
  wf->nBlockAlign = WORD(blockAlign);
  sh->format = aac ? FourCCOf("MP4A") : codec;
  if (extra && !aac) {
    std::memcpy(tail, codecData.data(), codecData.size());
    wf->cbSize = WORD(codecData.size());
  } else if (aac && !codecData.empty()) {
    // Type 2 means the configuration follows as it is; otherwise one is built from the sample rate
    // and channel count.
    if (codecData[0] == 2) {
      std::memcpy(tail, codecData.data() + 1, codecData.size() - 1);
      wf->cbSize = WORD(codecData.size() - 1);
    } else {
      wf->cbSize = WORD(MakeAACConfig(tail, 0, std::int32_t(h.sample_rate), std::int32_t(h.channels)));
    }
  } else if (codec == FourCCOf("dnet") && codecData.size() > 1) {
    std::free(sh->codec_header);
    sh->codec_header = static_cast<std::uint8_t*>(std::malloc(codecData.size() - 1));
    if (sh->codec_header) {
      std::memcpy(sh->codec_header, codecData.data() + 1, codecData.size() - 1);
      sh->codec_header_len = std::int32_t(codecData.size() - 1);
    }
  }
  std::free(sh->wf);  // a stream described twice: the last description holds
  sh->wf = wf;
  sh->wf_len = std::int32_t(sizeof(WAVEFORMATEX) + wf->cbSize);
  sh->samplerate = std::int32_t(h.sample_rate);
  sh->samplesize = std::int32_t(h.samplesize);
  sh->channels = std::int32_t(h.channels);
  sh->i_bps = std::int32_t(wf->nAvgBytesPerSec);
  // AAC is stored as having no interleaver, whatever the header names, so the layout test and
  // real_bind_audio see none.
  p->interleaver[std::size_t(n)] = aac ? 0 : h.interleaver;
  p->sub_packet_size[std::size_t(n)] = std::int32_t(h.sub_packet_size);
  p->sub_packet_h[std::size_t(n)] = std::int32_t(h.sub_packet_h);
  p->coded_frame_size[std::size_t(n)] = std::int32_t(h.coded_frame_size);
  p->frame_size[std::size_t(n)] = std::int32_t(h.frame_size);
  p->layout_ok[std::size_t(n)] =
      usable && RealSuperblockFits(p->interleaver[std::size_t(n)], h.sub_packet_h, h.frame_size, h.coded_frame_size,
                                   h.sub_packet_size, blockAlign);
  // The header stays in a_streams, but neither the choice below nor preferIndexed will take the
  // stream.
  if (!p->layout_ok[std::size_t(n)]) return true;
  // The first usable stream is taken while none is set; in a multirate file a higher rate replaces
  // it: after 20000 comes 44000, and a second 44000 changes nothing. The multirate flag is set by
  // the logical description, so rates are compared only for streams described after that one.
  if (d->audio->id == Tdemux_stream::StreamIdFirst || (p->multirate && p->audio_bitrate < std::int32_t(avgBitRate))) {
    d->audio->id = n;
    p->audio_bitrate = std::int32_t(avgBitRate);
  }
  // Also reached for a chosen stream described again, whose buffer must follow the new layout.
  if (d->audio->id == n) real_bind_audio(d, n);
  return true;
}

void readMp3(Tdemuxer* d, Treal_priv* p, std::int32_t n) {
  Tdemux_audio_header* sh = NewAudioHeader(d, n);
  if (!sh) return;
  WAVEFORMATEX* wf = newWave(0);
  if (!wf) return;
  wf->wFormatTag = 0x6461;
  wf->nChannels = 2;
  wf->nSamplesPerSec = 44100;
  wf->nBlockAlign = 1;
  wf->wBitsPerSample = 16;
  std::free(sh->wf);
  sh->wf = wf;
  sh->wf_len = sizeof(WAVEFORMATEX);
  sh->format = 'a' | 'd' << 8 | 'u' << 16 | std::uint32_t(0x55) << 24;
  // There is no superblock to lay out, and preferIndexed asks for this flag before it takes a
  // sound stream.
  if (n < RealStreamSlots) p->layout_ok[std::size_t(n)] = true;
  if (d->audio->id == Tdemux_stream::StreamIdFirst) {
    d->audio->id = n;
    d->audio->sh = sh;
    sh->ds = d->audio;
  }
}

void readRealVideo(Tdemuxer* d, Treal_priv* p, std::int32_t n, std::uint32_t avgBitRate, TByteCursor& c) {
  c.skip(4);
  const std::uint8_t* vido = c.take(4);
  if (!vido || std::memcmp(vido, "VIDO", 4) != 0) return;
  const std::uint8_t* f = c.take(4);
  // Little-endian, the first character lowest: "RV40" gives 0x30345652.
  const std::uint32_t fourcc = f ? ReadDwordLE(f) : 0;
  const std::int32_t width = std::int32_t(c.u16()), height = std::int32_t(c.u16());
  const std::uint32_t rateA = c.u16();
  c.skip(4);
  const std::uint32_t rateB = c.u16();
  c.skip(2);
  // Checked before the header is made, so a description cut short leaves no video stream behind.
  if (!c.ok) return;
  Tdemux_video_header* sh = NewVideoHeader(d, n);
  if (!sh) return;
  sh->format = fourcc;
  sh->width = width;
  sh->height = height;
  // The second rate wins when it is not 0: 30 and 15 give 15 fps, 30 and 0 give 30, two zeros give
  // 24.
  sh->fps = rateA ? rateA : 24.0;
  sh->frametime = 1.0 / sh->fps;
  if (rateB > 0) {
    sh->fps = rateB;
    sh->frametime = 1.0 / rateB;
  }
  const std::size_t rest = c.left();
  std::free(sh->bih);  // a stream described twice: the last description holds
  sh->bih = NewBitmapHeader(width, height, fourcc, 24, 1, c.take(rest), std::int32_t(rest));
  if (!sh->bih) return;
  if (d->video->id == Tdemux_stream::StreamIdFirst || (p->multirate && p->video_bitrate < std::int32_t(avgBitRate))) {
    d->video->id = n;
    p->video_bitrate = std::int32_t(avgBitRate);
  }
  if (d->video->id == n) {
    d->video->sh = sh;
    sh->ds = d->video;
  }
}

void readLogical(Treal_priv* p, TByteCursor& c) {
  // Set before the checks: with 32 rules or more no offset is stored here, and real_read_header
  // later drops chosen streams without one.
  p->multirate = 1;
  c.skip(4);
  const std::uint32_t rules = c.u32();
  if (rules >= std::uint32_t(RealStreamSlots)) return;
  std::uint32_t numbers[RealStreamSlots];
  // Two lists in a row, numbers and then offsets: for 2 rules 2 x 2 bytes, then 2 x 4. The first
  // offset belongs to the first number, and so on.
  for (std::uint32_t i = 0; i < rules; ++i) numbers[i] = c.u16();
  for (std::uint32_t i = 0; i < rules; ++i) {
    const std::uint32_t offset = c.u32();
    if (c.ok && numbers[i] < std::uint32_t(RealStreamSlots)) p->stream_data_offsets[numbers[i]] = std::int32_t(offset);
  }
}

void readMdpr(Tdemuxer* d, Treal_priv* p) {
  TStream* s = d->stream;
  const std::int32_t n = std::int32_t(StreamReadWordBE(s));
  StreamSkip(s, 4);
  const std::uint32_t avgBitRate = StreamReadDwordBE(s);
  StreamSkip(s, 20);
  StreamSkip(s, StreamReadChar(s) & 0xFF);
  // The length is one byte, 255 at most, so the buffer holds any type name.
  char mimeText[256];
  const std::int32_t mimeLen = StreamReadChar(s) & 0xFF;
  const std::string mime(mimeText, std::size_t(std::max(StreamRead(s, mimeText, mimeLen), 0)));
  const std::uint32_t len = StreamReadDwordBE(s);
  const std::int64_t start = StreamTell(s);
  if (len <= kMaxTypeSpecific && start + len <= d->movi_end) {
    std::vector<std::uint8_t> data(len);
    if (StreamRead(s, data.data(), std::int32_t(len)) == std::int32_t(len)) {
      TByteCursor c(data.data(), data.size());
      if (mime.rfind("audio/", 0) == 0) {
        if (contains(mime, "x-pn-realaudio") || contains(mime, "x-pn-multirate-realaudio")) {
          readRealAudio(d, p, n, avgBitRate, c);
        } else if (contains(mime, "X-MP3-draft-00")) {
          readMp3(d, p, n);
        }
      } else if (mime.rfind("video/", 0) == 0) {
        if (contains(mime, "x-pn-realvideo") || contains(mime, "x-pn-multirate-realvideo")) readRealVideo(d, p, n, avgBitRate, c);
      } else if (contains(mime, "logical-") && !contains(mime, "fileinfo") &&
                 (contains(mime, "-audio") || contains(mime, "-video"))) {
        readLogical(p, c);
      }
    }
  }
  // The next chunk is found from the stored length, however much of the data was read or
  // understood.
  StreamSeek(s, start + len);
}

bool hasEntries(const Treal_priv* p, const Tdemux_stream* ds) {
  return ds->id >= 0 && ds->id < RealStreamSlots && !(*p->index)[std::size_t(ds->id)].empty();
}

// After the index: a chosen stream without entries gives way to the highest one that has some.
void preferIndexed(Tdemuxer* d, Treal_priv* p, bool audio) {
  Tdemux_stream* ds = audio ? d->audio : d->video;
  if (ds->id < 0 || hasEntries(p, ds)) return;
  for (std::int32_t n = RealStreamSlots - 1; n >= 0; --n) {
    // A sound stream needs a layout that passed the test, since real_bind_audio sizes the
    // superblock buffer from it.
    const bool header = audio ? d->a_streams[n] && p->layout_ok[std::size_t(n)]
                              : d->v_streams[n] != nullptr;
    if (!header || (*p->index)[std::size_t(n)].empty()) continue;
    if (audio) {
      // The old header has to let go of the stream, or two headers would point at it.
      if (auto* old = static_cast<Tdemux_audio_header*>(ds->sh)) old->ds = nullptr;
      real_bind_audio(d, n);
    } else {
      if (auto* old = static_cast<Tdemux_video_header*>(ds->sh)) old->ds = nullptr;
      ds->id = n;
      ds->sh = d->v_streams[n];
      d->v_streams[n]->ds = ds;
    }
    return;
  }
}

std::int32_t lastEntrySeconds(const Treal_priv* p, const Tdemux_stream* ds) {
  return hasEntries(p, ds) ? std::int32_t((*p->index)[std::size_t(ds->id)].back().timestamp / 1000) : 0;
}

}  // namespace

// Leaves the stream right behind the magic, where real_read_header goes on reading. The private
// state is made only for a file that is accepted.
std::int32_t OpenRealDemuxer(Tdemuxer* d) {
  char magic[4];
  if (StreamRead(d->stream, magic, 4) != 4 || std::memcmp(magic, ".RMF", 4) != 0) return 0;
  d->priv = new Treal_priv();
  d->seekable = false;
  SetDemuxCallbacks(d, kRealCallbacks);
  return 1;
}

void real_bind_audio(Tdemuxer* d, std::int32_t n) {
  Treal_priv* p = RealPriv(d);
  Tdemux_audio_header* sh = d->a_streams[n];
  d->audio->id = n;
  d->audio->sh = sh;
  sh->ds = d->audio;
  const std::size_t h = std::size_t(std::max(p->sub_packet_h[std::size_t(n)], 0));
  const std::size_t w = std::size_t(std::max(p->frame_size[std::size_t(n)], 0));
  p->interleave_buffer.assign(RealInterleaved(p->interleaver[std::size_t(n)]) ? h * w : 0, 0);
  p->sub_packet_count = 0;
  // The list of times only grows: a stream with a smaller layout keeps the longer one.
  if (p->times_length < std::int32_t(h)) {
    p->times_length = std::int32_t(h);
    p->sub_packet_times.assign(h + 1, 0.0);
  }
}

std::int32_t real_read_header(Tdemuxer* d) {
  TStream* s = d->stream;
  Treal_priv* p = RealPriv(d);
  if (!p) return 0;
  d->movi_end = s->GetSize();
  const std::uint32_t headerSize = StreamReadDwordBE(s);
  StreamSkip(s, 2);
  StreamSkip(s, headerSize == 16 ? 2 : 4);
  const std::uint32_t headers = StreamReadDwordBE(s);
  bool atData = false;
  for (std::uint32_t i = 0; i < headers && !StreamEof(s); ++i) {
    const std::int64_t chunkStart = StreamTell(s);
    const std::uint32_t id = StreamReadDwordBE(s), size = StreamReadDwordBE(s);
    StreamSkip(s, 2);
    if (id == kDATA) {
      // The stream is now ten bytes into the chunk: id, size and the two skipped. The fallback
      // after the loop gets to the same place with the id and six more, so what follows serves
      // both.
      atData = true;
      break;
    }
    // Less than the ten bytes just read: seeking by such a size would go back and could meet the
    // same chunk again.
    if (size < 10) break;
    if (id == kPROP) {
      StreamSkip(s, 20);
      p->duration = std::int32_t(StreamReadDwordBE(s) / 1000);
      StreamSkip(s, 4);
      p->index_offset = std::int32_t(StreamReadDwordBE(s));
      // Plus 10 points behind the chunk's id, size and version; code that looks for the chunk
      // itself takes it off again.
      p->data_offset = std::int32_t(StreamReadDwordBE(s) + 10);
      StreamSkip(s, 4);
    } else if (id == kMDPR) {
      readMdpr(d, p);
    } else if (id == kCONT) {
      for (int k = 0; k < 4; ++k) StreamSkip(s, StreamReadWordBE(s));
    } else {
      StreamSeek(s, chunkStart + size);
    }
  }
  // A header pass that ended before the data: the data chunk PROP names.
  if (!atData && p->data_offset > 10 && StreamSeek(s, p->data_offset - 10) && StreamReadDwordBE(s) == kDATA)
    StreamSkip(s, 6);

  Tdemux_stream* as = d->audio;
  Tdemux_stream* vs = d->video;
  if (p->multirate) {
    // A chosen stream without a DATA chunk has nothing to read and is dropped; with both gone the
    // file is refused.
    for (Tdemux_stream* ds : {as, vs})
      if (ds->id >= 0 && (ds->id >= RealStreamSlots || p->stream_data_offsets[std::size_t(ds->id)] == 0))
        ds->id = Tdemux_stream::StreamIdNone;
    if (as->id < 0 && vs->id < 0) return 0;
  }
  if (p->multirate && (as->id < 0 || vs->id < 0)) {
    const Tdemux_stream* only = as->id >= 0 ? as : vs;
    // With one stream left there is nothing to alternate: its DATA chunk is read like that of an
    // ordinary file, and the skip of 8 below lands on its first packet.
    p->data_offset = p->stream_data_offsets[std::size_t(only->id)] + 10;
    StreamSeek(s, p->data_offset);
    p->multirate = 0;
  }
  if (p->multirate) {
    // From a DATA chunk to its first packet it is 18 bytes: 10 of chunk head and the 8 that the
    // other branch skips. A chunk at 1000 resumes at 1018.
    p->audio_resume_pos = p->stream_data_offsets[std::size_t(as->id)] + 18;
    p->video_resume_pos = p->stream_data_offsets[std::size_t(vs->id)] + 18;
    p->reposition = 1;
    StreamSeek(s, p->stream_data_offsets[std::size_t(vs->id)] + 14);
  } else {
    StreamSkip(s, 8);
    d->movi_start = StreamTell(s);
  }
  p->audio_after_seek = p->video_after_seek = 0;

  // The stored index comes first; without a usable one the packets are scanned, and then the file
  // is seekable only if a chosen stream got entries.
  if (p->index_offset != 0 && real_read_index(d)) {
    d->seekable = true;
  } else {
    real_build_index(d);
    d->seekable = hasEntries(p, as) || hasEntries(p, vs);
  }
  if (d->seekable) {
    preferIndexed(d, p, true);
    preferIndexed(d, p, false);
  }
  // Also covers a PROP duration under one second, which the division had cut to 0.
  if (p->duration == 0 && d->seekable) p->duration = std::max(lastEntrySeconds(p, vs), lastEntrySeconds(p, as));
  // A stream not chosen although its kind exists: the packet layer binds the first it meets.
  const std::int64_t here = StreamTell(s);
  for (Tdemux_stream* ds : {vs, as}) {
    if (ds->id != Tdemux_stream::StreamIdFirst) continue;
    bool any = false;
    for (std::int32_t n = 0; n < RealStreamSlots && !any; ++n) any = ds == vs ? d->v_streams[n] != nullptr : d->a_streams[n] != nullptr;
    if (!any) continue;
    // One fill lets the packet layer choose. What it queued is thrown away and the position
    // restored, so those packets are read again later.
    FillStreamBuffer(ds);
    FreeStreamPackets(ds);
    StreamSeek(s, here);
  }
  return as->id >= 0 || vs->id >= 0 ? 1 : 0;
}

bool real_read_index(Tdemuxer* d) {
  TStream* s = d->stream;
  Treal_priv* p = RealPriv(d);
  const std::int64_t back = StreamTell(s);
  bool read = false;
  for (std::int64_t at = p->index_offset; at > 0;) {
    if (!StreamSeek(s, at) || StreamReadDwordBE(s) != kINDX) break;
    StreamSkip(s, 6);
    const std::int64_t n = std::int32_t(StreamReadDwordBE(s));
    const std::uint32_t stream = StreamReadWordBE(s);
    const std::int64_t next = std::int32_t(StreamReadDwordBE(s));
    // A count the rest of the file cannot hold is not believed.
    const bool fits = n > 0 && n <= RealMaxIndexEntries && StreamTell(s) + n * 14 <= d->movi_end;
    // An entry is 2 + 4 + 4 + 4 = 14 bytes, the factor in the test: 1000 entries need 14000 bytes
    // before the end of the file. A table that fails is passed over, and the chain still goes on
    // to the next.
    if (fits && stream < std::uint32_t(RealStreamSlots)) {
      std::vector<Treal_index_entry>& table = (*p->index)[stream];
      table.clear();
      table.reserve(std::size_t(n));
      for (std::int64_t i = 0; i < n; ++i) {
        StreamSkip(s, 2);
        const std::uint32_t ms = StreamReadDwordBE(s);
        const std::int32_t offset = std::int32_t(StreamReadDwordBE(s));
        StreamSkip(s, 4);
        // Time and offset must both rise: the search in real_demux_seek stops at the first entry
        // that is not before its target. The first entry of a table is kept as it is.
        if (table.empty() || (ms > table.back().timestamp && offset > table.back().offset)) table.push_back({ms, offset});
      }
      read = true;
    }
    // Chains run forward only: one pointing back would loop.
    if (next <= at) break;
    at = next;
  }
  StreamSeek(s, back);
  return read;
}

void real_add_index_entry(Tdemuxer* d, std::int32_t stream, std::uint32_t ms, std::int64_t offset) {
  Treal_priv* p = RealPriv(d);
  if (!p || stream < 0 || stream >= RealStreamSlots) return;
  std::vector<Treal_index_entry>& table = (*p->index)[std::size_t(stream)];
  if (table.size() >= std::size_t(RealMaxIndexEntries)) return;
  // Packets met again on a second pass fall out here. After an entry of 1000 ms at 5000, one of
  // 1000 ms at 6000 is dropped too: both values must rise.
  if (!table.empty() && (table.back().timestamp >= ms || table.back().offset >= offset)) return;
  if (table.size() == table.capacity()) table.reserve(table.empty() ? 2048 : table.size() + table.size() / 2);
  table.push_back({ms, std::int32_t(offset)});
}

void real_build_index(Tdemuxer* d) {
  TStream* s = d->stream;
  Treal_priv* p = RealPriv(d);
  const std::int64_t back = StreamTell(s);
  // The id and 14 bytes more reach the first packet. The scan moves the stream, so the old
  // position is put back afterwards.
  if (StreamSeek(s, p->data_offset - 10) && StreamReadDwordBE(s) == kDATA && StreamSkip(s, 14)) real_scan_packets(d);
  StreamSeek(s, back);
}

// Expects the stream at a packet header and goes from header to header without reading the data.
// It ends at the end of the file, at a length under 12 or at a skip that fails.
void real_scan_packets(Tdemuxer* d) {
  TStream* s = d->stream;
  for (;;) {
    const std::int64_t at = StreamTell(s);
    d->filepos = at;
    const std::uint32_t v = StreamReadDwordBE(s);
    // Where another DATA chunk follows the packets, the rest of its 18 bytes is passed and the
    // scan goes on.
    if (v == kDATA) {
      StreamSkip(s, 14);
      continue;
    }
    if (StreamEof(s)) break;
    const std::uint32_t length = v & 0xFFFF;
    if (length < 12) break;
    const std::int32_t stream = std::int32_t(StreamReadWordBE(s));
    const std::uint32_t ms = StreamReadDwordBE(s);
    StreamSkip(s, 1);
    const std::int32_t flags = StreamReadChar(s);
    if (flags == StreamEndOfData) break;
    if (flags & 2) real_add_index_entry(d, stream, ms, at);
    // The length includes the 12 header bytes just read: 512 leaves 500 to skip.
    if (!StreamSkip(s, length - 12)) break;
  }
}

double real_demux_seek(Tdemuxer* d, std::int32_t, std::uint8_t, double seconds) {
  Treal_priv* p = RealPriv(d);
  if (!p) return -1.0;
  const bool video = d->video->sh && hasEntries(p, d->video), audio = d->audio && d->audio->sh && hasEntries(p, d->audio);
  if (!video && !audio) return -1.0;
  p->audio_resume_pos = p->video_resume_pos = 0;
  const double target = std::max(seconds, 0.0) * 1000;
  std::uint32_t reached = 0;  // ms of the packet reading resumes at
  auto entryBefore = [&](const Tdemux_stream* ds) {
    const std::vector<Treal_index_entry>& table = (*p->index)[std::size_t(ds->id)];
    std::size_t chosen = 0;
    // Takes the last entry before the target: with entries at 0, 2000 and 4000 ms a target of 4000
    // picks 2000. If none is earlier, the first entry serves.
    for (std::size_t i = 0; i < table.size() && table[i].timestamp < target; ++i) chosen = i;
    // A multirate file alternates by these cursors: they start again where reading does.
    if (p->multirate) (ds == d->video ? p->video_cursor : p->audio_cursor) = std::int32_t(chosen);
    return table[chosen];
  };
  if (p->multirate) p->reposition = 1;
  std::int64_t pos = d->movi_end;
  if (video) {
    const Treal_index_entry e = entryBefore(d->video);
    pos = p->video_resume_pos = e.offset;
    reached = e.timestamp;
  }
  if (audio) {
    const Treal_index_entry e = entryBefore(d->audio);
    p->audio_resume_pos = e.offset;
    // Reading resumes at the lower offset, and reached must be the time of that entry: video 4000
    // ms at 90000 and audio 3900 ms at 88000 give position 88000 and 3900 ms.
    if (e.offset < pos) reached = e.timestamp;
    pos = std::min(pos, p->audio_resume_pos);
  }
  // The first sound packet after a seek has no time of its own and takes the stream's: make
  // that the time reading resumes at, not one from before the seek.
  if (d->audio) d->audio->pts = reached / 1000.0;
  if (!p->multirate) p->audio_after_seek = 1;
  p->video_after_seek = 1;
  // A frame half assembled before the seek belongs to no time after it.
  if (d->video->asf_packet) {
    FreeDemuxPacket(d->video->asf_packet);
    d->video->asf_packet = nullptr;
  }
  if (pos != 0) StreamSeek(d->stream, pos);
  // Reads on at once, so the flags, resume positions and cursors above must be set by now.
  real_demux_fill_buffer(d, d->video);
  return -1.0;
}

std::int32_t real_demux_control(Tdemuxer* d, std::int32_t cmd, void* arg) {
  Treal_priv* p = RealPriv(d);
  if (!p || p->duration == 0) return 0;
  if (cmd == DemuxCtrlTimeLength && arg) {
    *static_cast<double*>(arg) = p->duration;
    return 1;
  }
  return DemuxCtrlNotImplemented;
}

void real_demux_close(Tdemuxer* d) {
  // A half assembled frame hangs on the stream, not on the private state, and needs its own
  // release.
  if (d->video && d->video->asf_packet) {
    FreeDemuxPacket(d->video->asf_packet);
    d->video->asf_packet = nullptr;
  }
  delete RealPriv(d);
  d->priv = nullptr;
}

void real_demux_clone(Tdemuxer* copy) {
  // On entry the copy still points at the parent's state. It gets one of its own, so that closing
  // either demuxer leaves the other's alone; the index tables stay common through the shared
  // pointer.
  if (Treal_priv* parent = RealPriv(copy)) copy->priv = new Treal_priv(*parent);
}
