// The open routine, the header pass over the RIFF chunks up to and around the `movi` data, and
// the stream headers.
#include "demux/common/AudioWaveFormats.h"
#include "demux/avi/AviInternal.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>

bool NoKeyFrameInfo = false;

namespace {

// The slots are filled by position, so the order must follow the fields of TDemuxCallbacks; the
// sixth one is left null.
const TDemuxCallbacks kAviCallbacks = {
    avi_read_header, avi_demux_fill_buffer, avi_demux_seek,  avi_demux_control,
    avi_demux_close, nullptr,               avi_demux_clone, avi_demux_keyframe,
};

// A stream format no larger than what the file still holds.
bool readBlock(TStream* s, std::int64_t size, std::int64_t minimum, std::uint8_t*& out, std::int64_t& allocated) {
  const std::int64_t left = s->GetSize() - StreamTell(s);
  // The size comes from the file, so it is checked before anything is allocated. The limit of 16
  // MiB also keeps the later narrowing to 32 bits lossless.
  if (size < 0 || size > left || size > (1 << 24)) return false;
  // A short format still gets a block of at least `minimum` bytes, zeroed by calloc, so the caller
  // can read the whole structure: 16 bytes read with a minimum of 18 give a `cbSize` of 0. After a
  // short read the result is false but `out` is set, and the caller must free it.
  allocated = std::max(size, minimum);
  out = static_cast<std::uint8_t*>(std::calloc(1, std::size_t(allocated)));
  return out && StreamRead(s, out, std::int32_t(size)) == size;
}

// The text need not end in a zero, so strnlen stops at the end of the bytes. The name is cut to 60
// UTF-16 units, which leaves the 61st for the terminator.
void setLanguage(char16_t (&lang)[61], const std::vector<std::uint8_t>& bytes) {
  const std::string text(reinterpret_cast<const char*>(bytes.data()), strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  QString name = QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
  name.truncate(60);
  std::copy_n(name.utf16(), name.size(), lang);
  lang[name.size()] = 0;
}

// Walks the chunks once and keeps the context between them: `strh` sets the current stream, type
// and handler, and the `strf`, `strn` and `vprp` that follow apply to that stream. The super
// indexes are gathered in `supers` for avi_settle_index, which runs after the pass.
struct THeaderPass {
  THeaderPass(Tdemuxer* demuxer, Tavi_priv* state, TStream* stream, std::int64_t bytes)
      : d(demuxer), priv(state), s(stream), size(bytes) {}
  Tdemuxer* d;
  Tavi_priv* priv;
  TStream* s;
  std::int64_t size;
  std::uint32_t currentType = 0, currentHandler = 0;
  std::int32_t current = -1;  // stream number of the last `strh`
  std::int32_t audioFormats = 0;
  std::vector<Tavi_super_index> supers;

  void strh(std::int64_t chunk) {
    TAVIStreamHeader h{};
    StreamRead(s, &h, std::int32_t(std::min<std::int64_t>(chunk, 56)));
    // The number is used up even when it is beyond the table. `current` is then 100 or more, and
    // the handlers of the chunks that follow test for that before they index anything.
    current = priv->stream_count++;
    if (current >= Tavi_priv::MaxStreams) return;
    // AMV stream headers are not relied on: stream 0 is video, later ones are audio. The rate
    // comes from the main header, which must have been read by now; a `dwScale` of 16 there gives
    // 16000 / 1000, or 16 frames a second.
    if (priv->is_amv) {
      h.fccType = current == 0 ? FourCCOf("vids") : FourCCOf("auds");
      h.dwRate = priv->main_header.dwScale * 1000;
      h.dwScale = 1000;
    }
    priv->stream_headers[std::size_t(current)] = h;
    currentType = h.fccType;
    currentHandler = h.fccHandler;
    if (h.fccType == FourCCOf("vids"))
      NewVideoHeader(d, current);
    else if (h.fccType == FourCCOf("auds"))
      NewAudioHeader(d, current);
  }

  void videoFormat(std::int64_t padded) {
    Tdemux_video_header* sh = current >= 0 && current < Tavi_priv::MaxStreams ? d->v_streams[current] : nullptr;
    if (!sh) return;
    std::uint8_t* block = nullptr;
    std::int64_t allocated = 0;
    if (!readBlock(s, padded, 40, block, allocated)) {
      std::free(block);
      return;
    }
    // A second `strf` for the same stream replaces the first, but only once it has been read in
    // full; a failed read above keeps the old format.
    std::free(sh->bih);
    sh->bih = reinterpret_cast<BITMAPINFOHEADER*>(block);
    BITMAPINFOHEADER* bih = sh->bih;
    if (priv->is_amv) {
      bih->biSize = 40;
      bih->biWidth = LONG(priv->main_header.dwWidth);
      bih->biHeight = LONG(priv->main_header.dwHeight);
      bih->biCompression = FourCCOf("AMVV");
      bih->biPlanes = 1;
      bih->biBitCount = 24;
      bih->biSizeImage = DWORD(std::uint64_t(bih->biWidth) * std::uint64_t(bih->biHeight) * 3);
    }
    // Makes `biSize` agree with the bytes read, so that data after the 40-byte header counts as
    // part of it. With 68 bytes read, both 40 and 1000 become 68. With 30 read, 40 stays, since
    // the block was zero-filled up to 40 bytes.
    if ((bih->biSize > padded && bih->biSize > 40) || bih->biSize < padded) bih->biSize = DWORD(padded);
    const std::uint32_t upper = avi_fourcc_upper(bih->biCompression);
    if (upper == FourCCOf("DXSA") || upper == FourCCOf("DXSB")) {
      bih->biCompression = FourCCOf("DXSB");
      // The subtitle header owns the bitmap header's record from now on.
      if (Tdemux_sub_header* sub = NewSubHeader(d, current, 30)) {
        FreeVideoHeader(sub->picture_header);
        sub->picture_header = sub->xsub_header = sh;
      } else {
        FreeVideoHeader(sh);
      }
      // The slot is emptied so that the header has one owner. The new type sends a following
      // `strn` to the subtitle header and makes a further `strf` for this stream be ignored.
      d->v_streams[current] = nullptr;
      currentType = FourCCOf("xsub");
    }
  }

  void audioFormat(std::int64_t padded) {
    Tdemux_audio_header* sh = current >= 0 && current < Tavi_priv::MaxStreams ? d->a_streams[current] : nullptr;
    if (!sh) return;
    std::uint8_t* block = nullptr;
    std::int64_t allocated = 0;
    if (!readBlock(s, padded, 18, block, allocated)) {
      std::free(block);
      return;
    }
    auto* wf = reinterpret_cast<WAVEFORMATEX*>(block);
    if (priv->is_amv) wf->wFormatTag = WORD(FourCCOf("AMVA") & 0xFFFF);
    // `cbSize` may promise more extra bytes than the chunk held. The block is then grown and the
    // gap zeroed, so that reading `cbSize` bytes after the structure stays inside it: 18 bytes
    // read with a `cbSize` of 12 give a block of 30.
    if (const std::int64_t want = 18 + std::int64_t(wf->cbSize); wf->cbSize != 0 && want > allocated) {
      auto* grown = static_cast<std::uint8_t*>(std::realloc(block, std::size_t(want)));
      if (!grown) {
        std::free(block);
        return;
      }
      std::memset(grown + allocated, 0, std::size_t(want - allocated));
      block = grown;
      allocated = want;
      wf = reinterpret_cast<WAVEFORMATEX*>(block);
    }
    std::free(sh->wf);
    sh->wf = wf;
    sh->wf_len = std::int32_t(allocated);
    TakeWaveFormatFields(sh);
    if (sh->format == 1 && currentHandler == FourCCOf("Axan")) sh->format = FourCCOf("Axan");
    // avi_read_header looks for audio packets only if at least one format was counted here.
    ++audioFormats;
  }

  char16_t* currentLang() {
    if (current < 0 || current >= Tavi_priv::MaxStreams) return nullptr;
    if (currentType == FourCCOf("vids") && d->v_streams[current]) return d->v_streams[current]->lang;
    if (currentType == FourCCOf("auds") && d->a_streams[current]) return d->a_streams[current]->lang;
    if (currentType == FourCCOf("xsub") && d->s_streams[current]) return d->s_streams[current]->lang;
    return nullptr;
  }

  // The chunks from the position to the end of the stream.
  void run() {
    // The ends of the lists now open, innermost last. Finished ones are popped before each chunk
    // is read, so the last entry, if there is one, lies beyond `pos`.
    std::vector<std::int64_t> listEnds;
    bool seenMovi = false;
    std::int64_t pos = 12;
    // Each turn seeks to an absolute position, so a handler may read less than its chunk, or move
    // the stream elsewhere, without upsetting the walk.
    while (StreamSeek(s, pos) && pos + 8 <= size) {
      while (!listEnds.empty() && pos >= listEnds.back()) listEnds.pop_back();
      const std::uint32_t id = StreamReadDwordLE(s);
      const std::uint32_t chunk = StreamReadDwordLE(s);
      const std::int64_t padded = avi_padded(priv, chunk);
      // If a list ends at 200 and a chunk at 180 claims 100 bytes, the walk resumes at 200. That
      // is still a step forward, so the loop cannot hang here.
      if (!listEnds.empty() && pos + 8 + padded > listEnds.back() && id != FourCCOf("LIST")) {
        // A chunk that runs past its list: the list ends here.
        pos = listEnds.back();
        listEnds.pop_back();
        continue;
      }
      if (id == 0 && chunk == 0) {
        std::uint8_t zeros[4095];
        const std::int32_t got = StreamRead(s, zeros, sizeof zeros);
        if (got < std::int32_t(sizeof zeros) || std::all_of(zeros, zeros + got, [](std::uint8_t b) { return b == 0; })) break;
        pos += 8 + got;
        continue;
      }
      const std::int64_t body = pos + 8;
      std::int64_t next = body + padded;
      if (id == FourCCOf("LIST") || id == FourCCOf("RIFF")) {
        const std::uint32_t type = StreamReadDwordLE(s);
        // Rounded up to an even position and held to the file size: a body at 20 with 101 bytes
        // ends at 122. A `movi` whose size runs past a cut file therefore ends the pass.
        const std::int64_t end = std::min<std::int64_t>((body + std::int64_t(chunk) + 1) & ~std::int64_t(1), size);
        if (id == FourCCOf("LIST") && type == FourCCOf("movi")) {
          if (!seenMovi) d->movi_start = body + 4;
          seenMovi = true;
          const std::vector<Tavi_index_entry>& index = priv->index;
          if (end > d->movi_end && !index.empty()) {
            const Tavi_index_entry& last = index.back();
            // An index whose last chunk ends before this `movi` begins says nothing about its
            // data. It is dropped whole, and avi_settle_index then finds it empty.
            if (body + 4 > avi_entry_offset(last) + last.size + 8) priv->index.clear();
          }
          d->movi_end = std::max(d->movi_end, end);
          // The data is stepped over, not walked; the range from the first `movi_start` to the
          // largest `movi_end` spans all `movi` lists.
          pos = end;
          continue;
        }
        // A further RIFF part together with a super index marks the file as OpenDML. From here on
        // `idx1` chunks are ignored and index offsets are taken as absolute.
        if (id == FourCCOf("RIFF") && type == FourCCOf("AVIX") && !supers.empty()) priv->odml = 1;
        listEnds.push_back(end);
        pos = body + 4;
        continue;
      }
      switch (id) {
        case FourCCOf("avih"):
        case FourCCOf("amvh"):
          StreamRead(s, &priv->main_header, std::int32_t(std::min<std::int64_t>(chunk, 56)));
          break;
        case FourCCOf("strh"): strh(chunk); break;
        case FourCCOf("strf"):
          if (currentType == FourCCOf("vids")) videoFormat(padded);
          else if (currentType == FourCCOf("auds")) audioFormat(padded);
          break;
        case FourCCOf("strn"): {
          std::vector<std::uint8_t> text(std::size_t(std::min<std::int64_t>(padded, 4096)));
          StreamRead(s, text.data(), std::int32_t(text.size()));
          // The cast relies on `lang` being an array of 61 units in all three kinds of stream
          // header.
          if (char16_t* lang = currentLang()) setLanguage(*reinterpret_cast<char16_t(*)[61]>(lang), text);
          break;
        }
        case FourCCOf("vprp"): {
          std::uint8_t v[24] = {};
          if (chunk >= 24 && StreamRead(s, v, 24) == 24 && currentType == FourCCOf("vids") && current >= 0 &&
              current < Tavi_priv::MaxStreams && d->v_streams[current]) {
            // The aspect ratio has its width in the high word and its height in the low one:
            // 0x00100009 gives 16 by 9.
            std::uint32_t ratio;
            std::memcpy(&ratio, v + 20, 4);
            d->v_streams[current]->disp_w = std::int32_t(ratio >> 16);
            d->v_streams[current]->disp_h = std::int32_t(ratio & 0xFFFF);
          }
          break;
        }
        case FourCCOf("indx"): avi_read_super_index(d, padded, supers); break;
        case FourCCOf("idx1"):
          if (!priv->odml) avi_load_idx1(d, chunk);
          break;
        default: break;  // `dmlh` among them: its frame count is not used
      }
      pos = next;
    }
    // Without a usable `movi` range the data is taken to run to the end of the file.
    if (d->movi_end <= d->movi_start) d->movi_end = size;
  }
};

// Fills in the byte rates, the frame count and the audio length. An index read from the file is
// counted exactly; with a scanned or empty one the numbers are estimated from the stream headers.
// The caller must have set `fps` and `frametime` first.
void statistics(Tdemuxer* d, Tavi_priv* priv, Tdemux_video_header* vsh, Tdemux_audio_header* ash) {
  const TAVIStreamHeader& v = priv->stream_headers[std::size_t(d->video->id)];
  const std::vector<Tavi_index_entry>& index = priv->index;
  if (!index.empty() && !priv->scanned) {
    std::int64_t N = 0, V = 0, A = 0, B = 0;
    for (const Tavi_index_entry& e : index) {
      const std::int32_t n = avi_stream_number(e.ckid);
      if (n == d->video->id) {
        ++N;
        V += e.size;
      } else if (ash && n == d->audio->id) {
        A += e.size;
        // A chunk counts as whole blocks, rounded up: 1000 bytes in blocks of 417 make 3. An AMV
        // chunk is one block.
        B += priv->is_amv ? 1 : (std::int64_t(e.size) + priv->audio_block_size - 1) / priv->audio_block_size;
      }
    }
    priv->video_frames = std::uint32_t(N);
    // Mean frame size times frame rate, in bytes a second: 3,000,000 bytes in 300 frames at 25 a
    // second give 250,000.
    if (N > 0 && v.dwScale) vsh->i_bps = ClampedCast<std::int32_t>(double(V) / double(N) * v.dwRate / v.dwScale);
    if (ash && B > 0) {
      const TAVIStreamHeader& a = priv->stream_headers[std::size_t(d->audio->id)];
      if (a.dwScale && a.dwRate) {
        ash->i_bps = ClampedCast<std::int32_t>(double(A) / double(B) * a.dwRate / a.dwScale);
        priv->audio_duration = double(B) * a.dwScale / a.dwRate;
      }
    }
    return;
  }
  priv->video_frames = v.dwLength;
  const TAVIStreamHeader* a = ash ? &priv->stream_headers[std::size_t(d->audio->id)] : nullptr;
  // A length of 0 or 1 is not believed, and the audio length stands in: 441,000 units at 44,100 a
  // second last 10 s, which at 25 frames a second makes 250 frames.
  if (priv->video_frames <= 1 && a && ash->wf && ash->wf->nAvgBytesPerSec && a->dwRate)
    priv->video_frames = ClampedCast<std::uint32_t>(double(a->dwLength) * vsh->fps / a->dwRate * a->dwScale);
  // Zero stands for an unknown count. `seconds` is then 0 too, and the divisions by it are
  // skipped.
  if (priv->video_frames <= 1) priv->video_frames = 0;
  double A = 0;
  const double seconds = priv->video_frames * vsh->frametime;
  if (a && ash->wf && ash->wf->nAvgBytesPerSec != 0 && a->dwSampleSize != 1 && a->dwRate) {
    A = std::trunc(double(ash->wf->nAvgBytesPerSec) * a->dwLength * a->dwScale / a->dwRate);
    ash->i_bps = ClampedCast<std::int32_t>(ash->wf->nAvgBytesPerSec);
  } else if (a) {
    A = a->dwLength;
    if (seconds > 0) ash->i_bps = ClampedCast<std::int32_t>(A / seconds);
  }
  // What remains of the data after the audio and an 8-byte chunk header per frame is video. With
  // 10,000,000 bytes, 1,600,000 of them audio, and 2500 frames over 100 s, that is 83,800 bytes a
  // second.
  if (seconds > 0) vsh->i_bps = ClampedCast<std::int32_t>((double(d->movi_end - d->movi_start) - A - 8.0 * priv->video_frames) / seconds);
}

}  // namespace

std::int32_t avi_stream_number(std::uint32_t ckid) {
  const char a = char(ckid & 0xFF), b = char((ckid >> 8) & 0xFF);
  // 100 equals MaxStreams, so an id without two leading digits fails the range checks; "12dc"
  // gives 12.
  if (a < '0' || a > '9' || b < '0' || b > '9') return 100;
  return (a - '0') * 10 + (b - '0');
}

bool avi_is_chunk_fourcc(std::uint32_t ckid) {
  for (int i = 0; i < 4; ++i) {
    const char c = char((ckid >> (8 * i)) & 0xFF);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

std::uint32_t avi_fourcc_upper(std::uint32_t fourcc) {
  std::uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint8_t c = std::uint8_t(fourcc >> (8 * i));
    if (c >= 'a' && c <= 'z') c = std::uint8_t(c - 32);
    out |= std::uint32_t(c) << (8 * i);
  }
  return out;
}

bool avi_has_stream(const Tdemuxer* d, std::int32_t n) {
  return n >= 0 && n < Tavi_priv::MaxStreams && (d->v_streams[n] || d->a_streams[n] || d->s_streams[n]);
}

// Chunks are padded to even sizes, so 5 takes 6 bytes; in AMV it takes 5.
std::int64_t avi_padded(const Tavi_priv* priv, std::int64_t size) { return priv && priv->is_amv ? size : (size + 1) & ~std::int64_t(1); }

std::int32_t OpenAviDemuxer(Tdemuxer* d, bool amv) {
  std::uint32_t head[3];
  if (!d->stream || StreamRead(d->stream, head, 12) != 12) return 0;
  if (head[0] != FourCCOf("RIFF") && head[0] != FourCCOf("ON2 ")) return 0;
  if (amv ? head[2] != FourCCOf("AMV ") : head[2] != FourCCOf("AVI ") && head[2] != FourCCOf("ON2f")) return 0;
  SetDemuxCallbacks(d, kAviCallbacks);
  return 1;
}

std::int32_t avi_read_header(Tdemuxer* d) {
  TStream* s = d->stream;
  auto* priv = new Tavi_priv();
  d->priv = priv;
  // Bounds the header pass, and is compared with the size at the end to notice a file that is
  // still growing.
  const std::int64_t startSize = s->GetSize();
  StreamSeek(s, 0);
  std::uint32_t head[3] = {};
  StreamRead(s, head, 12);
  priv->is_amv = head[2] == FourCCOf("AMV ");
  THeaderPass pass(d, priv, s, startSize);
  pass.run();
  avi_settle_index(d, pass.supers);
  priv->audio_pos = priv->video_pos = priv->sub_pos = d->movi_start;
  // A stream chosen beforehand may not exist in this file. Audio then falls back to none, video
  // and subtitles to the first stream found.
  if (d->audio && d->audio->id >= 0 && (d->audio->id >= Tavi_priv::MaxStreams || !d->a_streams[d->audio->id]))
    d->audio->id = Tdemux_stream::StreamIdNone;
  if (d->video && d->video->id >= 0 && (d->video->id >= Tavi_priv::MaxStreams || !d->v_streams[d->video->id]))
    d->video->id = Tdemux_stream::StreamIdFirst;
  if (d->sub && d->sub->id >= 0 && (d->sub->id >= Tavi_priv::MaxStreams || !d->s_streams[d->sub->id]))
    d->sub->id = Tdemux_stream::StreamIdFirst;
  StreamReset(s);
  StreamSeek(s, d->movi_start);
  priv->other_cursor = priv->audio_cursor = priv->video_cursor = priv->sub_last = 0;
  std::vector<Tavi_index_entry>& index = priv->index;
  // Some indexes count from the `movi` type word instead of the file start. With `movi_start` at
  // 2052 and a first offset of 4, the shift is 2048 and the chunk is found at 2052. OpenDML
  // offsets are never shifted.
  if (index.size() >= 2)
    priv->idx_offset = (avi_entry_offset(index[0]) >= d->movi_start && avi_entry_offset(index[1]) >= d->movi_start) || priv->odml
                           ? 0
                           : d->movi_start - 4;
  if (!index.empty()) {
    std::int64_t firstVideo = -1, firstAudio = -1;
    for (const Tavi_index_entry& e : index) {
      if (firstVideo >= 0 && firstAudio >= 0) break;
      Tdemux_stream* ds = avi_stream_for_chunk(d, e.ckid);
      if (ds && ds == d->video && firstVideo < 0) firstVideo = avi_entry_offset(e) + priv->idx_offset;
      if (ds && ds == d->audio && firstAudio < 0) firstAudio = avi_entry_offset(e) + priv->idx_offset;
    }
    // An index without a single video chunk refuses the file; one without audio only drops the
    // audio.
    if (firstVideo < 0) return 0;
    priv->audio_pos = priv->video_pos = priv->sub_pos = firstVideo;
    if (firstAudio >= 0)
      priv->audio_pos = firstAudio;
    else if (d->audio)
      d->audio->sh = nullptr;
  }
  if (!FillStreamBuffer(d->video)) return 0;
  // The id is tested again after the fill, because until then it may still be StreamIdFirst rather
  // than a real number.
  if (d->video->id < 0 || d->video->id >= Tavi_priv::MaxStreams || !d->v_streams[d->video->id]) return 0;
  Tdemux_video_header* vsh = d->v_streams[d->video->id];
  vsh->ds = d->video;
  Tdemux_audio_header* ash = nullptr;
  if (d->audio && d->audio->id != Tdemux_stream::StreamIdNone) {
    if (pass.audioFormats > 0 && FillStreamBuffer(d->audio) && d->audio->id >= 0 && d->audio->id < Tavi_priv::MaxStreams &&
        d->a_streams[d->audio->id]) {
      ash = d->a_streams[d->audio->id];
      ash->ds = d->audio;
      if (ash->wf) ash->format = ash->format == FourCCOf("Axan") ? ash->format : ash->wf->wFormatTag;
    } else {
      d->audio->sh = nullptr;
    }
  }
  const TAVIStreamHeader& v = priv->stream_headers[std::size_t(d->video->id)];
  vsh->fps = v.dwScale ? double(v.dwRate) / v.dwScale : 25.0;
  vsh->frametime = v.dwRate ? double(v.dwScale) / v.dwRate : 0.04;
  // Also catches a rate of 0 with a valid scale, so that `fps` agrees with the 0.04 s already set
  // as `frametime`.
  if (!(vsh->fps > 0)) vsh->fps = 25.0;
  statistics(d, priv, vsh, ash);
  const std::int64_t nowSize = s->GetSize();
  // The file grew during the open, so the end found earlier no longer marks the end of the data
  // and is cleared.
  if (nowSize > startSize && nowSize > d->movi_end) d->movi_end = 0;
  d->seekable = !index.empty();
  return 1;
}
