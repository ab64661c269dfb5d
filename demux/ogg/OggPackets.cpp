// Packets: header packets kept in the stream formats, comments, time stamps from granule
// positions, OGM text posted to the main window, and the packets queued for the chosen streams.
#include "demux/common/CaptionPosts.h"
#include "demux/common/ClampedCast.h"
#include "demux/common/VorbisFormats.h"
#include "demux/ogg/OggInternal.h"
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The length is tested first, so a short packet is not read past its end: "vorbis" at 1 needs 7
// bytes.
bool startsWith(const ogg_packet& op, std::int64_t at, const char* text) {
  const auto n = std::int64_t(std::strlen(text));
  return op.bytes >= at + n && std::memcmp(op.packet + at, text, std::size_t(n)) == 0;
}

// Track numbers index the audio and video tables alike, so the table with a non-null entry tells
// the track's kind. The range test also catches the -1 of ogg_track_number.
Tdemux_audio_header* audioHeaderOf(Tdemuxer* d, std::int32_t n) { return n >= 0 && n < Tdemuxer::MaxStreamIds ? d->a_streams[n] : nullptr; }
Tdemux_video_header* videoHeaderOf(Tdemuxer* d, std::int32_t n) { return n >= 0 && n < Tdemuxer::MaxStreamIds ? d->v_streams[n] : nullptr; }

// The Vorbis formats rebuilt with the header packets seen so far (the first came with the
// stream's discovery).
void keepVorbisHeader(Tdemuxer* d, Togg_track* t, Tdemux_audio_header* sh, const ogg_packet& op) {
  Togg_priv* priv = OggPriv(d);
  // Only the header that comes next (1, 3, 5): the reading passes over the first pages again.
  if (op.bytes < 1 || std::size_t(op.packet[0] - 1) != 2 * t->vorbis_headers.size()) return;
  // The library takes a non-const packet, so it gets a copy of the struct; the data bytes are
  // still shared.
  ogg_packet copy = op;
  if (priv->calls.vorbis_synthesis_headerin(&t->vi, &t->vc, &copy) != 0) return;
  // The bytes are copied because op.packet points into the stream state's buffer, which later
  // pages overwrite. Only accepted headers get here, so the size of the list also tells which type
  // comes next.
  t->vorbis_headers.emplace_back(op.packet, op.packet + op.bytes);
  TVorbisHeaderPackets h;
  for (std::size_t i = 0; i < std::min<std::size_t>(3, t->vorbis_headers.size()); ++i) {
    h.packet[i] = t->vorbis_headers[i].data();
    h.size[i] = std::int32_t(t->vorbis_headers[i].size());
  }
  const std::uint32_t rates[3] = {std::uint32_t(t->vi.bitrate_lower), std::uint32_t(t->vi.bitrate_nominal),
                                  std::uint32_t(t->vi.bitrate_upper)};
  SetVorbisFormats(sh, std::uint32_t(t->vi.channels), std::uint32_t(t->vi.rate), rates, h);
}

// A Theora header behind the bitmap header, after its 16-bit big-endian length.
}  // namespace

// biSize doubles as the length of the whole block, so each header is appended at the old biSize. A
// 42-byte packet behind a plain 40-byte header puts 00 2A at offset 40, the data at 42, and makes
// biSize 84.
void ogg_keep_theora_header(Tdemux_video_header* sh, Togg_track* t, const ogg_packet& op) {
  // Only the header that comes next (80h, 81h, 82h).
  if (op.bytes < 1 || op.packet[0] != 0x80 + t->theora_headers) return;
  const std::size_t add = std::size_t(op.bytes) + 2;
  if (!sh->bih || sh->bih->biSize + add > (1u << 24)) return;
  // The result goes to a separate pointer: on failure sh->bih still owns the old block and
  // theora_headers is unchanged.
  auto* grown = static_cast<BITMAPINFOHEADER*>(std::realloc(sh->bih, sh->bih->biSize + add));
  if (!grown) return;
  auto* at = reinterpret_cast<std::uint8_t*>(grown) + grown->biSize;
  at[0] = std::uint8_t(op.bytes >> 8);
  at[1] = std::uint8_t(op.bytes);
  std::memcpy(at + 2, op.packet, std::size_t(op.bytes));
  grown->biSize = DWORD(grown->biSize + add);
  sh->bih = grown;
  ++t->theora_headers;
}

namespace {

// A text packet is 88h, a 16-bit little-endian duration in milliseconds, then the text: 88 E8 03
// lasts 1000 ms. The two length bytes agree with the count that ogg_read_packet takes from a first
// byte of 88h.
void postText(Tdemuxer* d, Togg_track* t, std::int32_t number, const ogg_packet& op) {
  if (op.bytes < 3 || op.packet[0] != 0x88) return;
  const std::int32_t duration = op.packet[1] | op.packet[2] << 8;
  if (duration <= 0) return;
  std::int64_t g = op.granulepos;
  if (g == -1) g = t->lastpos + t->lastsize;
  const double start = t->samplerate > 0 ? double(g) / t->samplerate : 0;
  const auto* text = reinterpret_cast<const char*>(op.packet + 3);
  // The text ends at the first zero byte or at the packet's end, whichever comes first, as a
  // terminator need not be there.
  const std::size_t n = strnlen(text, std::size_t(op.bytes - 3));
  QByteArray bytes(text, qsizetype(n));
  while (!bytes.isEmpty() && std::uint8_t(bytes.front()) < 33) bytes.remove(0, 1);
  while (!bytes.isEmpty() && std::uint8_t(bytes.back()) < 33) bytes.chop(1);
  // Dividing by 10000 brings sum_time to milliseconds, the unit of r.start and r.stop.
  const std::int64_t offset = d->sum_time / 10000;
  const bool current = d->sub && d->sub->id == number;
  PostCaptionTwice<TTextCaptionPost>(d->mainwnd, WM_POSTTEXTCAPTION, current, t->kind_index + 1, [&](TTextCaptionPost& r) {
    r.ansi = bytes;
    r.text = QString::fromLocal8Bit(bytes);
    r.start = ClampedCast<std::int64_t>((start + d->diffpos) * 1000.0) + offset;
    // The duration is whole milliseconds: added as such, it takes no rounding error.
    r.stop = r.start + duration;
    r.type = 0;
  });
}

// Queues a packet of a chosen stream; true when one was queued.
bool ogg_add_packet(Tdemuxer* d, Togg_track* t, std::int32_t number, Tdemux_stream* ds, const ogg_packet& op) {
  // Text is posted and not queued; the false result makes ogg_read_packets go on to the next
  // packet.
  if (t->text) {
    postText(d, t, number, op);
    return false;
  }
  // The first two packets of these streams are headers and are dropped by count. After a seek to
  // the middle the count must survive the reset, or two audio packets would be lost.
  if ((t->speex || t->opus) && t->hdr_count < 2) {
    ++t->hdr_count;
    return false;
  }
  // FLAC is exempt since its frames start with FFh, which has the low bit set. Theora frames can
  // have it set too, so the theo format is let through below.
  const bool header = op.bytes > 0 && (op.packet[0] & 1);
  if (header && !t->flac) {
    const Tdemux_audio_header* ash = ds == d->audio ? audioHeaderOf(d, number) : nullptr;
    const Tdemux_video_header* vsh = ds == d->video ? videoHeaderOf(d, number) : nullptr;
    // ogg_read_packet raises hdr_count afterwards, so here it holds the headers counted before
    // this one.
    const bool keep = (ash && ash->format == 0x73627276u /* vrbs */ && t->hdr_count <= 3) ||
                      (vsh && vsh->format == 0x6F656874u /* theo */);
    if (!keep) return false;
  }
  TOggPacketTime pt;
  if (!ogg_read_packet(d, t, op, pt)) return false;
  const std::int64_t len = op.bytes - pt.start;
  if (len < 0) return false;
  // The cap keeps an oversized length from wrapping in the 32-bit cast. The copy below uses the
  // full len, so it relies on NewDemuxPacket returning null for a size over the limit.
  Tdemux_packet* dp = NewDemuxPacket(std::int32_t(std::min<std::int64_t>(len, MaxDemuxPacketLen + 1ll)));
  if (!dp) return false;
  if (len > 0) std::memcpy(dp->buffer, op.packet + pt.start, std::size_t(len));
  dp->pts = pt.time;
  dp->flags = pt.key ? 1 : 0;
  // Packets of one page share this position, the start of the page they were completed on.
  dp->pos = OggPriv(d)->page_pos;
  AddStreamPacket(ds, dp);
  d->temppts = pt.time;
  return true;
}

}  // namespace

namespace {
// The bits of a Theora granule position that count frames since the last key frame.
int theoraShift(const Togg_track* t) {
  // Counts the bits of the interval less one: 64 gives 63, so 6 bits; 0 and 1 give none.
  int shift = 0;
  for (std::uint32_t k = t->ti.keyframe_frequency_force > 0 ? t->ti.keyframe_frequency_force - 1 : 0; k; k >>= 1) ++shift;
  return shift;
}
}  // namespace

std::int64_t ogg_theora_granule_offset(const Togg_track* t) {
  const theora_info& i = t->ti;
  return (i.version_major > 3 || (i.version_major == 3 && (i.version_minor > 2 || (i.version_minor == 2 && i.version_subminor >= 1)))) ? 1 : 0;
}

// For Theora the upper bits number the key frame and the lower ones the frames since. With a shift
// of 6, 6405 is 100 + 5, less an offset of 1: frame 104, or 4.16 s at 25 frames per second.
double ogg_granule_time(const Togg_priv* priv, const Togg_track* t, std::int64_t g) {
  if (g < 0) return 0;
  if (t->vorbis) return t->vi.rate > 0 ? double(g) / t->vi.rate : 0;
  if (t->theora && t->samplerate > 0) {
    const int shift = theoraShift(t);
    return double((g >> shift) + (g & ((std::int64_t(1) << shift) - 1)) - ogg_theora_granule_offset(t)) / t->samplerate;
  }
  (void)priv;
  return t->samplerate > 0 ? double(g) / t->samplerate : 0;
}

// The Vorbis, Theora and last branches carry lastpos and lastsize from one packet to the next, so
// packets must pass here once each and in stream order, with ogg_reset_tracks called after a jump.
bool ogg_read_packet(Tdemuxer* d, Togg_track* t, const ogg_packet& op, TOggPacketTime& out) {
  Togg_priv* priv = OggPriv(d);
  std::int64_t g = op.granulepos;
  out = TOggPacketTime{};
  if (op.bytes <= 0) return false;
  const std::uint8_t first = op.packet[0];
  if (t->vorbis) {
    if (first & 1) {
      ++t->hdr_count;
      out.key = true;
      return true;
    }
    // Until three headers are counted the packet passes without a time, as the block size below
    // can only be found once the setup header is parsed.
    if (t->hdr_count < 3) return true;
    const Tdemux_audio_header* sh = audioHeaderOf(d, ogg_track_number(priv, t));
    const std::int32_t samplesize = sh && sh->samplesize > 0 ? sh->samplesize : 2;
    ogg_packet copy = op;
    const std::int32_t blocksize = std::int32_t(priv->calls.vorbis_packet_blocksize(&t->vi, &copy)) / samplesize;
    // A packet without a granule position is placed after the previous one, so lastsize must be
    // read before it is replaced below. After a reset lastsize is 0 and such packets keep time 0
    // until a page gives a position.
    if (g == -1 && t->lastsize > 0) g = t->lastpos + t->lastsize;
    t->lastsize = std::max(blocksize, 0);
    out.time = g >= 0 && t->vi.rate > 0 ? double(g) / t->vi.rate : 0;
    out.key = g != t->lastpos;
    if (g >= 0) t->lastpos = g;
    return true;
  }
  if (t->theora) {
    if (first & 0x80) {
      out.key = true;
      return true;  // a header: kept as it is
    }
    t->lastsize = 1;
    const int shift = theoraShift(t);
    // Without a granule position the frame is simply the next one, and it is not marked as a key
    // frame. With one, 6400 at a shift of 6 and an offset of 1 gives frame 99, a key frame as its
    // lower bits are 0.
    if (g < 0) {
      t->lastpos += 1;
    } else {
      const std::int64_t mask = (std::int64_t(1) << shift) - 1;
      t->lastpos = (g >> shift) + (g & mask) - ogg_theora_granule_offset(t);
      out.key = (g & mask) == 0;
    }
    out.time = t->samplerate > 0 ? double(t->lastpos) / t->samplerate : 0;
    return true;
  }
  // No position is carried over here, so a packet without a granule has time 0. Granules count
  // 48000 per second: 48312 with a pre-skip of 312 gives 1 s.
  if (t->opus) {
    // A page's granule ends its last packet; the pre-skip is decoded and not played.
    out.time = g >= 0 ? double(std::max<std::int64_t>(g - t->opus_preskip, 0)) / 48000.0 : 0;
    out.key = true;
    return true;
  }
  if (t->speex || t->flac) {
    // In this mode only packets that start with the FFh of a frame sync are passed on.
    if (t->flac == 2 && first != 0xFF) return false;
    out.time = g >= 0 && t->samplerate > 0 ? double(g) / t->samplerate : 0;
    out.key = true;
    return true;
  }
  if (first & 1) {
    ++t->hdr_count;
    return false;
  }
  // The number of length bytes is split: bits 6 and 7 are its low part and bit 1 its high one,
  // giving 0 to 7. A first byte of 42h gives 1 + 4 = 5.
  const std::int32_t L = ((first >> 6) & 3) | ((first & 2) << 1);
  if (g == -1) g = t->lastsize != 0 ? t->lastpos + t->lastsize : t->lastpos + 1;
  out.key = (first & 0x08) != 0;
  out.time = t->samplerate > 0 ? double(g) / t->samplerate : 0;
  std::int64_t size = 0;
  // The length is little-endian, so it is built from the last byte down: 80 02 gives 640. Bytes
  // beyond the packet count as 0, and seven bytes still fit the 64-bit value.
  for (std::int32_t i = L; i >= 1; --i) size = size << 8 | (i < op.bytes ? op.packet[i] : 0);
  t->lastsize = std::int32_t(std::clamp<std::int64_t>(size, 0, 0x7FFFFFFF));
  t->lastpos = g;
  out.start = std::min<std::int64_t>(L + 1, op.bytes);
  return true;
}

// Takes the current track's packets until none is ready, then feeds the next page to its track and
// makes that one current. Headers and comments are handled before the stream choice, so tracks
// that are not selected get theirs too.
std::int32_t ogg_read_packets(Tdemuxer* d, bool queue, std::int32_t* trackOfPacket) {
  Togg_priv* priv = OggPriv(d);
  const TOggCalls& c = priv->calls;
  for (;;) {
    ogg_packet op;
    Togg_track* t = priv->current;
    if (!t || c.ogg_stream_packetout(&t->state, &op) != 1) {
      if (!ogg_next_page(d)) return 0;
      t = ogg_find_track(priv, &priv->page);
      if (!t) return 0;
      c.ogg_stream_pagein(&t->state, &priv->page);
      priv->current = t;
      continue;
    }
    const std::int32_t n = ogg_track_number(priv, t);
    if (trackOfPacket) *trackOfPacket = n;
    if (t->vorbis && t->vorbis_headers.size() < 3 && op.bytes > 0 && (op.packet[0] & 1))
      if (Tdemux_audio_header* sh = audioHeaderOf(d, n)) keepVorbisHeader(d, t, sh, op);
    // Theora headers are kept in the video format and not queued.
    if (op.bytes > 6 && startsWith(op, 1, "theora")) {
      Tdemux_video_header* sh = videoHeaderOf(d, n);
      if (t->theora && sh && t->theora_headers < 3) ogg_keep_theora_header(sh, t, op);
      if (!queue) return 1;
      continue;
    }
    // The packet is tested and not the track's kind, so any track with a Vorbis-style comment
    // packet gives its language and chapters.
    if (op.bytes >= 7 && op.packet[0] == 3 && startsWith(op, 1, "vorbis")) ogg_read_comments(d, t, op);
    if (!queue) return 1;
    Tdemux_stream* ds = d->audio && d->audio->id == n ? d->audio : d->video && d->video->id == n ? d->video
                                                                  : d->sub && d->sub->id == n   ? d->sub
                                                                                                : nullptr;
    if (ds && ogg_add_packet(d, t, n, ds, op)) {
      d->filepos = priv->page_pos;
      return 1;
    }
  }
}

// The requested stream is ignored: the next packet of whichever chosen stream comes first is
// queued.
std::int32_t ogg_demux_fill_buffer(Tdemuxer* d, Tdemux_stream*) { return OggPriv(d) ? ogg_read_packets(d, true) : 0; }

void ogg_read_comments(Tdemuxer* d, Togg_track* t, const ogg_packet& op) {
  Togg_priv* priv = OggPriv(d);
  const TOggCalls& c = priv->calls;
  vorbis_info vi;
  vorbis_comment vc;
  c.vorbis_info_init(&vi);
  // The library refuses a comment header while the rate is 0, taking it that the first header was
  // not read; this info is a temporary that never sees that header.
  vi.rate = 1;
  c.vorbis_comment_init(&vc);
  ogg_packet copy = op;
  if (c.vorbis_synthesis_headerin(&vi, &vc, &copy) == 0) {
    const std::int32_t n = ogg_track_number(priv, t);
    // k is the chapter number expected next, so entries are taken in rising order from CHAPTER01=,
    // and a name is matched only to the chapter last added.
    std::int32_t k = 1;
    QString nameKey;
    for (int i = 0; i < vc.comments; ++i) {
      const QString text = QString::fromUtf8(vc.user_comments[i], vc.comment_lengths[i]);
      if (text.contains(QLatin1String("ENCODED_USING=")) || text.contains(QLatin1String("ENCODER_URL=")) ||
          text.contains(QLatin1String("TITLE=")))
        continue;
      if (const qsizetype at = text.indexOf(QLatin1String("LANGUAGE=")); at >= 0) {
        // At most 60 units are kept, so the lang arrays must hold 61 with the terminator.
        const QString lang = QString::fromLocal8Bit(QByteArray(vc.user_comments[i], vc.comment_lengths[i]).mid(at + 9)).left(60);
        char16_t* target = videoHeaderOf(d, n) ? videoHeaderOf(d, n)->lang
                           : audioHeaderOf(d, n) ? audioHeaderOf(d, n)->lang
                           : (n >= 0 && n < Tdemuxer::MaxStreamIds && d->s_streams[n]) ? d->s_streams[n]->lang
                                                                                         : nullptr;
        if (target) {
          std::copy_n(lang.utf16(), lang.size(), target);
          target[lang.size()] = 0;
        }
        continue;
      }
      const QString key = QString::asprintf("CHAPTER%.2d=", k);
      if (const qsizetype at = text.indexOf(key); at >= 0) {
        // The old list goes only when a first chapter is met: comments without chapters leave it
        // alone, and reading the same comments again adds no duplicates.
        if (k == 1) d->chapters.clear();
        double h = 0, m = 0, sec = 0;
        const QStringList parts = text.mid(at + key.size()).split(QLatin1Char(':'));
        Tmkv_chapter ch{};
        if (parts.size() == 3) {
          h = parts[0].toDouble();
          m = parts[1].toDouble();
          sec = parts[2].toDouble();
          // 00:01:30.500 is 90.5 s, then 90500 ms, then 905000000 in units of 100 ns. A time
          // without exactly three parts leaves the start at 0.
          ch.start = ClampedCast<std::int64_t>((h * 3600 + m * 60 + sec) * 1000) * 10000;
        }
        d->chapters.push_back(ch);
        d->num_chapters = std::int32_t(d->chapters.size());
        nameKey = QString::asprintf("CHAPTER%.2dNAME=", k);
        ++k;
        continue;
      }
      if (!nameKey.isEmpty() && !d->chapters.empty())
        if (const qsizetype at = text.indexOf(nameKey); at >= 0) {
          const QString title = text.mid(at + nameKey.size()).left(255);
          std::copy_n(title.utf16(), title.size(), d->chapters.back().title);
          d->chapters.back().title[title.size()] = 0;
        }
    }
  }
  // Both are cleared even when the header was refused, as they were initialised before the call.
  c.vorbis_comment_clear(&vc);
  c.vorbis_info_clear(&vi);
}
