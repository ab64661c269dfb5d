// Packets: the stream a chunk belongs to, reading through the index or sequentially, time
// stamps from frame and block counts, and DivX XSUB pictures posted to the main window.
#include "demux/avi/AviInternal.h"
#include "demux/common/CaptionPosts.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <QString>
#include <algorithm>
#include <cstring>

namespace {

// Turns chunks of the file into video and audio packets. avi_demux_fill_buffer walks the index
// with separate cursors for video, audio and the rest; at the end of the index it lets avi_scan_on
// add entries, and failing that avi_read_sequential goes on from a saved file position. Both hand
// the chunk to avi_read_packet, which derives time stamps from running counters, so a seek has to
// reset cursors and counters together. Subtitle chunks never become packets, and sub_last and
// sub_pos keep them from being handled twice.
constexpr std::uint32_t kXsubType = 8;

// The audio stream's bytes per block for its time stamps (at least 1).
std::int32_t blockSizeOf(const Tavi_priv* priv, const Tdemux_audio_header* sh, std::int32_t n) {
  const TAVIStreamHeader& h = priv->stream_headers[std::size_t(n)];
  std::int64_t b = 0;
  if (sh->wf) {
    b = sh->wf->nBlockAlign;
    // PCM (tag 1) without a block align gets channels times bytes per sample, so 2 channels of 16
    // bits give 4; other formats count single bytes.
    if (b == 0) b = sh->wf->wFormatTag == 1 ? sh->wf->nChannels * (sh->wf->wBitsPerSample / 8) : 1;
    // With sample size and scale both 1 the header's rate counts bytes, so the blocks must be
    // bytes too or the time stamps would run slow.
    if ((sh->wf->nBlockAlign == 1152 || sh->wf->nBlockAlign == 576) && h.dwSampleSize == 1 && h.dwScale == 1) b = 1;
  } else {
    b = h.dwSampleSize;
  }
  return std::int32_t(std::max<std::int64_t>(b, 1));
}

std::int64_t xsubTime(const char* t) {
  auto digit = [&](int i) { return t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : 0; };
  const std::int64_t h = digit(0) * 10 + digit(1), m = digit(3) * 10 + digit(4), s = digit(6) * 10 + digit(7);
  const std::int64_t ms = digit(9) * 100 + digit(10) * 10 + digit(11);
  return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// An XSUB chunk: the stream's announcement, then its picture with the time range it carries.
void postXsub(Tdemuxer* d, std::int32_t n, std::uint32_t size) {
  Tdemux_sub_header* sh = d->s_streams[n];
  const std::int32_t ordinal = SubtitleStreamNumber(d, n);
  const bool current = d->sub && d->sub->id == n;
  if (!sh->inited) {
    sh->inited = 1;
    QString lang = QString::fromUtf16(sh->lang);
    if (lang.isEmpty() || lang == QLatin1String("Subtitle")) lang = QStringLiteral("eng");
    PostCaptionTwice<TCaptionInitPost>(d->mainwnd, WM_POSTCAPTIONINIT, current, ordinal, [&](TCaptionInitPost& r) {
      r.type = std::int32_t(kXsubType);
      r.lang = lang;
    });
  }
  // Keeps the unsigned subtractions of 25 and 27 below from wrapping.
  if (size < 53) return;
  char range[27];
  if (StreamRead(d->stream, range, 27) != 27) return;
  // The range is [hh:mm:ss.mmm-hh:mm:ss.mmm], 27 characters, which puts the two times at offsets 1
  // and 14.
  if (range[0] != '[' || range[3] != ':' || range[13] != '-' || range[26] != ']') return;
  const std::int64_t start = xsubTime(range + 1), stop = xsubTime(range + 14);
  // The block is the rest of the chunk behind a two-byte length that counts itself: a chunk of
  // 1025 bytes leaves 998 after the range and makes a block of 1000.
  QByteArray block(qsizetype(size - 25), 0);
  const std::uint16_t lead = std::uint16_t(size - 25);
  std::memcpy(block.data(), &lead, 2);
  if (StreamRead(d->stream, block.data() + 2, std::int32_t(size - 27)) != std::int32_t(size - 27)) return;
  PostCaptionTwice<TVobSubCaptionPost>(d->mainwnd, WM_POSTXSUBCAPTION, current, ordinal, [&](TVobSubCaptionPost& r) {
    r.data = block;
    r.start = start;
    r.stop = stop;
  });
}

// Settles a size on which index and chunk header disagree. The smaller of two non-zero sizes wins,
// so 4000 against 5000 gives 4000; if one is 0 the other stands up to a limit, beyond which the
// result is 0.
std::uint32_t chooseChunkSize(std::uint32_t indexed, std::uint32_t read) {
  if (indexed == 0) return read <= 524288 ? read : 0;
  if (read == 0) return indexed > 1048576 ? 0 : indexed;
  return std::min(indexed, read);
}

std::int64_t& savedPosition(Tdemuxer* d, Tavi_priv* priv, const Tdemux_stream* ds) {
  if (ds == d->video) return priv->video_pos;
  if (ds == d->audio) return priv->audio_pos;
  return priv->sub_pos;
}

// Reads on from the stream's saved position when the index has nothing more for it.
std::int32_t avi_read_sequential(Tdemuxer* d, Tdemux_stream* ds) {
  Tavi_priv* priv = AviPriv(d);
  TStream* s = d->stream;
  if (!ds || (ds != d->video && ds != d->audio && ds != d->sub)) return 0;
  // A reference: for video and audio it moves only when a packet is delivered, so a call that ends
  // without one starts from the same place next time.
  std::int64_t& saved = savedPosition(d, priv, ds);
  std::int64_t pos = saved;
  for (;;) {
    if (!StreamSeek(s, pos)) return 0;
    d->filepos = pos;
    // Only a known end of data sets eof. Running out of bytes below just returns 0, as a growing
    // file may hold more later.
    if (avi_beyond_data(d, pos)) {
      ds->eof = 1;
      return 0;
    }
    if (s->GetSize() - pos < 8) return 0;
    const std::uint32_t id = StreamReadDwordLE(s);
    const std::uint32_t size = StreamReadDwordLE(s);
    if (id == 0 && size == 0) {
      const std::int64_t at = avi_resync(d, pos + 4, false);
      if (at < 0) return 0;
      pos = at;
      continue;
    }
    if (id == FourCCOf("LIST") || id == FourCCOf("RIFF")) {
      // Skips the list header alone (id, size, type), so the chunks inside the list are visited
      // one by one.
      pos += 12;
      continue;
    }
    Tdemux_stream* owner = avi_stream_for_chunk(d, id);
    const std::int64_t next = pos + 8 + avi_padded(priv, size);
    // Handles a subtitle met while reading for another stream; the sub_pos test stops the video
    // and audio passes from both posting it.
    if (owner && owner == d->sub && ds != d->sub && pos >= priv->sub_pos) {
      avi_add_index_entry(d, id, size, true);
      avi_read_packet(d, d->sub, id, false, std::int64_t(AviIndex(priv).size()) - 1, size);
      priv->sub_pos = next;
      pos = next;
      continue;
    }
    if (owner != ds) {
      pos = next;
      continue;
    }
    // Needs d->filepos at this chunk's header, and leaves the stream just behind that header,
    // where avi_read_packet starts.
    avi_add_index_entry(d, id, size, true);
    // The stream's cursor passes what it reads here, so the entry is not read again.
    std::int64_t& cursor = ds == d->video ? priv->video_cursor : ds == d->audio ? priv->audio_cursor : priv->other_cursor;
    cursor = std::max<std::int64_t>(cursor, std::int64_t(AviIndex(priv).size()));
    const std::int32_t r = avi_read_packet(d, ds, id, false, std::int64_t(AviIndex(priv).size()) - 1, size);
    if (ds == d->sub) {
      priv->sub_pos = next;
      pos = next;
      continue;
    }
    if (r == 1) {
      saved = StreamTell(s);
      return 1;
    }
    pos = next;
  }
}

}  // namespace

// Finds the selected stream that owns a chunk, and binds streams on the way: one whose id is
// StreamIdFirst takes the number of a chunk with a header of its kind. At most one stream is bound
// per call, subtitles first.
Tdemux_stream* avi_stream_for_chunk(Tdemuxer* d, std::uint32_t ckid) {
  const std::int32_t n = avi_stream_number(ckid);
  if (n >= Tavi_priv::MaxStreams) return nullptr;
  Tavi_priv* priv = AviPriv(d);
  if (d->sub && d->sub->id == Tdemux_stream::StreamIdFirst && d->s_streams[n]) {
    d->sub->id = n;
  } else if (d->video && d->video->id == Tdemux_stream::StreamIdFirst) {
    // While video has no number the audio branch is not reached, even for a chunk without a video
    // header.
    if (d->v_streams[n]) d->video->id = n;
  } else if (d->audio && d->audio->id == Tdemux_stream::StreamIdFirst && d->a_streams[n]) {
    d->audio->id = n;
  }
  if (d->audio && d->audio->id == n) {
    if (!d->audio->sh && d->a_streams[n]) {
      d->audio->sh = d->a_streams[n];
      priv->audio_block_size = blockSizeOf(priv, d->a_streams[n], n);
    }
    return d->audio;
  }
  if (d->video && d->video->id == n) {
    if (!d->video->sh) d->video->sh = d->v_streams[n];
    return d->video;
  }
  if (d->sub && d->sub->id == n) {
    if (!d->sub->sh) d->sub->sh = d->s_streams[n];
    return d->sub;
  }
  return nullptr;
}

// Expects the stream just behind the chunk header. Returns 1 for a whole packet, and 0 for a
// subtitle, a chunk without a stream or one cut short.
std::int32_t avi_read_packet(Tdemuxer* d, Tdemux_stream* ds, std::uint32_t ckid, bool key, std::int64_t entry,
                             std::uint32_t size) {
  Tavi_priv* priv = AviPriv(d);
  TStream* s = d->stream;
  if (!ds) {
    StreamSkip(s, avi_padded(priv, size));
    return 0;
  }
  const std::int32_t n = avi_stream_number(ckid);
  if (ds == d->sub) {
    Tdemux_sub_header* sh = n < Tavi_priv::MaxStreams ? d->s_streams[n] : nullptr;
    if (sh && sh->xsub_header && sh->xsub_header->bih && sh->xsub_header->bih->biCompression == FourCCOf("DXSB"))
      postXsub(d, n, size);
    return 0;
  }
  double pts = 0;
  if (ds == d->audio) {
    const TAVIStreamHeader& h = priv->stream_headers[std::size_t(n)];
    pts = h.dwRate ? double(priv->audio_blocks) * h.dwScale / h.dwRate : 0;
    // Counted after the stamp is taken, so the first packet gets 0. Part blocks round up: 4098
    // bytes in blocks of 4 count as 1025.
    priv->audio_blocks += priv->is_amv || priv->audio_block_size == 0
                              ? 1
                              : (std::int64_t(size) + priv->audio_block_size - 1) / priv->audio_block_size;
    key = true;
  } else {
    const TAVIStreamHeader& h = priv->stream_headers[std::size_t(n)];
    pts = h.dwRate ? double(priv->video_frame_no) * h.dwScale / h.dwRate : 0;
    priv->video_pts = pts;
    ++priv->video_frame_no;
  }
  // A chunk no larger than what the file still holds.
  const std::int64_t left = std::max<std::int64_t>(s->GetSize() - StreamTell(s), 0);
  const auto len = std::int32_t(std::min<std::int64_t>({std::int64_t(size), left, MaxDemuxPacketLen}));
  // A chunk shortened by one of the limits above reports 0 even if the read succeeded.
  const bool whole = ReadStreamPacket(ds, s, len, pts, entry, key ? 1 : 0) && len == std::int64_t(size);
  if ((size & 1) && !priv->is_amv) StreamSkip(s, 1);
  return whole ? 1 : 0;
}

std::int32_t avi_demux_fill_buffer(Tdemuxer* d, Tdemux_stream* ds) {
  Tavi_priv* priv = AviPriv(d);
  TStream* s = d->stream;
  if (!priv || !s) return 0;
  for (;;) {
    std::vector<Tavi_index_entry>& index = AviIndex(priv);
    if (index.empty()) return avi_read_sequential(d, ds);
    d->filepos = StreamTell(s);
    std::int64_t& cursor = ds == d->video ? priv->video_cursor : ds == d->audio ? priv->audio_cursor : priv->other_cursor;
    if (cursor >= std::int64_t(index.size())) {
      if (avi_scan_on(d)) continue;
      return avi_read_sequential(d, ds);
    }
    // Advanced before the checks, so every entry skipped by a continue below is left behind and
    // the loop moves on.
    const std::int64_t k = cursor++;
    const Tavi_index_entry e = index[std::size_t(k)];
    if (e.flags & AviIndexList) continue;
    Tdemux_stream* owner = avi_stream_for_chunk(d, e.ckid);
    if (ds && owner != ds && !(owner && owner == d->sub)) continue;
    if (owner && owner == d->sub) {
      // The cursors each pass the same subtitle entries; sub_last, one past the last one taken,
      // lets only the first pass handle them.
      if (k < priv->sub_last) continue;
      priv->sub_last = k + 1;
    }
    // avi_settle_index sets idx_offset to 0 for an OpenDML index, whose entries are already file
    // positions.
    const std::int64_t offset = avi_entry_offset(e) + priv->idx_offset;
    if (offset < d->movi_start || avi_beyond_data(d, offset)) continue;
    if (!StreamSeek(s, offset)) continue;
    if (s->GetSize() - offset < 8) return 0;
    std::uint32_t id = StreamReadDwordLE(s);
    if (id != e.ckid) {
      // On a mismatch a well-formed index id wins, then a well-formed id from the file; with
      // neither the entry is skipped.
      if (avi_is_chunk_fourcc(e.ckid))
        id = e.ckid;
      else if (!avi_is_chunk_fourcc(id))
        continue;
    }
    std::uint32_t size = StreamReadDwordLE(s);
    if (size != e.size && size != 0xFFFFFFFFu && size != e.size - 1) {
      if (size > 2097152 && e.size > 2097152) continue;
      size = chooseChunkSize(e.size, size);
    }
    // Looked up again because id may now differ from the entry's.
    Tdemux_stream* target = avi_stream_for_chunk(d, id);
    const std::int32_t r = avi_read_packet(d, target, id, (e.flags & AviIndexKeyFrame) != 0, k, size);
    // A subtitle chunk handled here is not handled again by the sequential reader.
    if (target && target == d->sub) priv->sub_pos = std::max(priv->sub_pos, offset + 8 + avi_padded(priv, size));
    if (r == 1 && target) {
      savedPosition(d, priv, target) = StreamTell(s);
      return 1;
    }
  }
}
