// The open: the library, the logical streams and their headers by their first packets, the
// length; and the small callbacks.
#include "demux/common/StreamReaders.h"
#include "demux/common/FourCC.h"
#include "demux/common/VorbisFormats.h"
#include "demux/ogg/OggInternal.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "platform/vcl/Stream.h"
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const TDemuxCallbacks kOggCallbacks = {
    ogg_read_header, ogg_demux_fill_buffer, ogg_demux_seek,  ogg_demux_control,
    ogg_demux_close, nullptr,               ogg_demux_clone, nullptr,
};

// Files below 10 MiB are scanned from end to end for their length, larger ones at the tail.
constexpr std::int64_t kFullScanLimit = 10485760;
constexpr std::uint32_t kFlacTag = 0xF1AC;

WAVEFORMATEX* newWave(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avg, std::uint16_t align,
                      std::uint16_t bits, const std::uint8_t* extra, std::int32_t extraLen, std::int32_t& len) {
  // The length of the extra data has to fit the 16-bit cbSize; a negative one counts as none.
  extraLen = std::clamp(extraLen, 0, 0xFFFF);
  len = std::int32_t(sizeof(WAVEFORMATEX)) + extraLen;
  auto* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, std::size_t(len)));
  if (!wf) return nullptr;
  *wf = WAVEFORMATEX{tag, channels, rate, avg, align, bits, std::uint16_t(extraLen)};
  if (extraLen > 0) std::memcpy(wf + 1, extra, std::size_t(extraLen));
  return wf;
}

BITMAPINFOHEADER* newBih(std::uint32_t fourccValue, std::int32_t width, std::int32_t height, std::int32_t bits, WORD planes,
                         const std::uint8_t* extra = nullptr, std::int32_t extraLen = 0) {
  // A depth of 0 means not stated and becomes 24.
  return NewBitmapHeader(width, height, fourccValue, WORD(bits ? bits : 24), planes, extra, extraLen);
}

// The FLAC sample rate in a STREAMINFO block (20 bits at byte 10).
double flacRate(const std::uint8_t* info, std::int64_t len) {
  if (len < 13) return 0;
  // For 44100 Hz the bytes are 0A C4 4x: 0xA000 | 0xC40 | 4 is 0xAC44. The low half of the last
  // byte belongs to the next fields.
  return double(std::uint32_t(info[10]) << 12 | std::uint32_t(info[11]) << 4 | info[12] >> 4);
}

// Gathers what the first packets tell while ogg_read_header walks the opening pages. Two
// numberings meet here: the track number n counts all logical streams and indexes the header
// arrays, while kind_index counts audio or video alone. The bound fields hold track numbers, -1
// while nothing is chosen.
struct TDiscovery {
  Tdemuxer* d;
  Togg_priv* priv;
  std::int32_t audioCount = 0, videoCount = 0;
  std::int32_t boundAudio = -1, boundVideo = -1;
  bool failed = false;

  Tdemux_audio_header* audio(std::int32_t n, Togg_track* t) {
    Tdemux_audio_header* sh = NewAudioHeader(d, n);
    t->kind_index = audioCount++;
    // The id asked for is still a place among the audio streams, not a track number. In a file of
    // video, audio, audio, an id of 1 picks the third track and boundAudio becomes 2. The -2
    // matches no kind_index, so nothing is bound without an audio stream.
    const std::int32_t want = d->audio ? (d->audio->id == Tdemux_stream::StreamIdFirst ? 0 : d->audio->id) : -2;
    if (sh && t->kind_index == want && boundAudio < 0) {
      boundAudio = n;
      sh->ds = d->audio;
      d->audio->sh = sh;
    }
    return sh;
  }
  Tdemux_video_header* video(std::int32_t n, Togg_track* t) {
    Tdemux_video_header* sh = NewVideoHeader(d, n);
    t->kind_index = videoCount++;
    const std::int32_t want = d->video ? (d->video->id == Tdemux_stream::StreamIdFirst ? 0 : d->video->id) : -2;
    if (sh && t->kind_index == want && boundVideo < 0) {
      boundVideo = n;
      sh->ds = d->video;
      d->video->sh = sh;
    }
    return sh;
  }

  // Tests the signatures in turn and returns at the first that fits. A packet that fits none
  // leaves the track without a header, yet it keeps its number. The packet belongs to libogg, so
  // whatever must last is copied.
  void recognise(std::int32_t n, Togg_track* t, ogg_packet& op) {
    const TOggCalls& c = priv->calls;
    const std::uint8_t* p = op.packet;
    const std::int64_t len = op.bytes;
    // Checks the length before comparing, so a short packet simply does not match.
    auto at = [&](std::int64_t i, const char* text) { return len >= i + std::int64_t(std::strlen(text)) && std::memcmp(p + i, text, std::strlen(text)) == 0; };
    if (len > 6 && at(1, "vorbis")) {
      // The flag and the two inits belong together: ogg_demux_close clears vi and vc whenever the
      // flag is set, even if the header below is refused.
      t->vorbis = 1;
      c.vorbis_info_init(&t->vi);
      c.vorbis_comment_init(&t->vc);
      if (c.vorbis_synthesis_headerin(&t->vi, &t->vc, &op) != 0) return;
      Tdemux_audio_header* sh = audio(n, t);
      if (!sh) return;
      sh->format = FourCCOf("vrbs");
      sh->channels = t->vi.channels;
      sh->samplerate = std::int32_t(t->vi.rate);
      sh->i_bps = std::int32_t(t->vi.bitrate_nominal);
      // The identification header is the first of three; ogg_read_header goes on reading until the
      // comment and setup headers are there too.
      t->vorbis_headers.assign(1, std::vector<std::uint8_t>(p, p + len));
      return;
    }
    // A Speex header is 80 bytes, which covers the fields read below. The whole packet is kept
    // behind the wave format.
    if (len > 79 && at(0, "Speex")) {
      t->speex = 1;
      Tdemux_audio_header* sh = audio(n, t);
      if (!sh) return;
      sh->format = FourCCOf("spx ");
      const std::uint32_t rate = ReadDwordLE(p + 36), channels = ReadDwordLE(p + 48);
      std::int32_t wlen = 0;
      sh->wf = newWave(std::uint16_t(sh->format & 0xFFFF), std::uint16_t(channels), rate, ReadDwordLE(p + 52), 0, 16, p, std::int32_t(len), wlen);
      sh->wf_len = wlen;
      sh->samplerate = std::int32_t(rate);
      sh->channels = std::int32_t(channels);
      sh->samplesize = 2;
      t->samplerate = rate;
      return;
    }
    if (len >= 19 && at(0, "OpusHead")) {
      t->opus = 1;
      Tdemux_audio_header* sh = audio(n, t);
      if (!sh) return;
      sh->format = 0x704F;
      std::int32_t wlen = 0;
      sh->wf = newWave(0x704F, p[9], 48000, 16000, 1, 16, p, std::int32_t(len), wlen);
      sh->wf_len = wlen;
      sh->samplerate = 48000;
      sh->channels = p[9];
      sh->samplesize = 2;
      // Opus granules run at 48 kHz whatever the rate of the source was, so the rate field in the
      // packet is not used.
      t->samplerate = 48000;
      t->opus_preskip = ReadWordLE(p + 10);
      return;
    }
    if (len > 6 && at(1, "theora")) {
      // Noted before the library is asked for, so the file is known to hold Theora even when it
      // cannot be decoded. In that case t->theora stays 0 and nothing of ti needs clearing.
      priv->has_theora = 1;
      if (!c.HasTheora()) return;
      t->theora = 1;
      theora_comment tc;
      c.theora_comment_init(&tc);
      c.theora_info_init(&t->ti);
      const int r = c.theora_decode_header(&t->ti, &tc, &op);
      c.theora_comment_clear(&tc);
      if (r != 0) return;
      Tdemux_video_header* sh = video(n, t);
      if (!sh) return;
      sh->format = FourCCOf("theo");
      sh->bih = newBih(sh->format, std::int32_t(t->ti.frame_width), std::int32_t(t->ti.frame_height), 24, 3);
      sh->width = std::int32_t(t->ti.frame_width);
      sh->height = std::int32_t(t->ti.frame_height);
      sh->fps = t->ti.fps_denominator ? double(t->ti.fps_numerator) / t->ti.fps_denominator : 25.0;
      // A zero numerator would make frametime a division by zero; 25 stands in, as it does for a
      // zero denominator.
      if (!(sh->fps > 0)) sh->fps = 25.0;
      sh->frametime = 1.0 / sh->fps;
      t->samplerate = sh->fps;
      ogg_keep_theora_header(sh, t, op);
      return;
    }
    // FLAC takes the codec table's format tag, F1ACh.
    if (len > 3 && at(0, "fLaC")) {
      t->flac = 1;
      if (Tdemux_audio_header* sh = audio(n, t)) sh->format = kFlacTag;
      // STREAMINFO begins behind the 4-byte mark and the 4-byte block header. When the packet ends
      // before that, the length passed is too small and the rate becomes 0.
      t->samplerate = flacRate(p + 8, len - 8);
      return;
    }
    // The mapping puts 17 bytes in front of STREAMINFO: type byte, "FLAC", version, header count,
    // "fLaC" and the block header. With the 34 bytes of the block itself that makes the 51 asked
    // for.
    if (len >= 51 && at(1, "FLAC")) {
      t->flac = 2;
      Tdemux_audio_header* sh = audio(n, t);
      if (!sh) return;
      sh->format = kFlacTag;
      std::int32_t wlen = 0;
      t->samplerate = flacRate(p + 17, len - 17);
      // Channels are stored less one in 3 bits, and so is the sample depth in 5 bits that straddle
      // two bytes. 42 F0 gives 1 + 1 = 2 channels and 15 + 1 = 16 bits.
      sh->channels = ((p[17 + 12] >> 1) & 7) + 1;
      sh->wf = newWave(std::uint16_t(sh->format), std::uint16_t(sh->channels), std::uint32_t(t->samplerate), 0, 0,
                       std::uint16_t(((p[17 + 12] & 1) << 4 | p[17 + 13] >> 4) + 1), p + 17, 34, wlen);
      sh->wf_len = wlen;
      sh->samplerate = std::int32_t(t->samplerate);
      return;
    }
    if (len > 141 && at(1, "Direct Show Samples embedded in Ogg")) {
      const std::uint32_t kind = ReadDwordLE(p + 96);
      if (kind == 0x05589F80 && len > 183) {
        Tdemux_video_header* sh = video(n, t);
        if (!sh) return;
        sh->format = ReadDwordLE(p + 68);
        // The frame duration is in units of 100 ns: 400000 is 0.04 s, or 25 frames a second.
        sh->frametime = double(ReadQwordLE(p + 164)) * 1e-7;
        sh->fps = sh->frametime > 0 ? 1.0 / sh->frametime : 25.0;
        sh->width = std::int32_t(ReadDwordLE(p + 176));
        sh->height = std::int32_t(ReadDwordLE(p + 180));
        sh->bih = newBih(sh->format, sh->width, sh->height, ReadWordLE(p + 182), 1);
        t->samplerate = sh->fps;
      } else if (kind == 0x05589F81) {
        Tdemux_audio_header* sh = audio(n, t);
        if (!sh) return;
        sh->format = ReadWordLE(p + 124);
        // The stated size of the codec data is trimmed below to the bytes the packet really has
        // behind offset 142.
        const std::uint16_t extra = ReadWordLE(p + 140);
        std::int32_t wlen = 0;
        sh->wf = newWave(ReadWordLE(p + 124), ReadWordLE(p + 126), ReadDwordLE(p + 128), ReadDwordLE(p + 132), ReadWordLE(p + 136), ReadWordLE(p + 138), p + 142,
                         std::int32_t(std::min<std::int64_t>(extra, std::max<std::int64_t>(len - 142, 0))), wlen);
        sh->wf_len = wlen;
        sh->channels = ReadWordLE(p + 126);
        sh->samplerate = std::int32_t(ReadDwordLE(p + 128));
        // Bits are rounded up to whole bytes: 12 bits take 2.
        sh->samplesize = (ReadWordLE(p + 138) + 7) / 8;
        t->samplerate = sh->samplerate;
      }
      return;
    }
    // The low three bits of the first byte must be 1, the mark of a header packet. The stream type
    // follows at byte 1, which shifts all later fields by one.
    if ((p[0] & 7) == 1 && len > 56 && (at(1, "video") || at(1, "audio") || at(1, "text"))) {
      const std::uint32_t size = ReadDwordLE(p + 13);
      if (at(1, "text")) {
        NewSubHeader(d, n, 10);
        t->text = 1;
        t->kind_index = priv->text_count++;
        t->samplerate = double(ReadQwordLE(p + 17)) / 10.0;
        return;
      }
      // The size must cover the 56 bytes of fixed fields, or the extra length would come out
      // negative. This refuses the whole file, not just the track.
      if (size < 56) {
        failed = true;
        return;
      }
      // The smaller of what the header states and what the packet holds: a size of 70 in a packet
      // of 65 bytes gives min(14, 8) = 8.
      const std::int64_t extra = std::min<std::int64_t>(std::int64_t(size) - 56, std::max<std::int64_t>(len - 57, 0));
      if (at(1, "video")) {
        Tdemux_video_header* sh = video(n, t);
        if (!sh) return;
        sh->format = ReadDwordLE(p + 9);
        sh->frametime = double(ReadQwordLE(p + 17)) * 1e-7;
        sh->fps = sh->frametime > 0 ? 1.0 / sh->frametime : 25.0;
        sh->width = std::int32_t(ReadDwordLE(p + 45));
        sh->height = std::int32_t(ReadDwordLE(p + 49));
        sh->bih = newBih(sh->format, sh->width, sh->height, ReadWordLE(p + 41), 1, p + 57, std::int32_t(extra));
        // One granule is one frame here, so the frame rate doubles as the granule rate.
        t->samplerate = sh->fps;
        return;
      }
      Tdemux_audio_header* sh = audio(n, t);
      if (!sh) return;
      bool ok = false;
      // The format tag is written as four hexadecimal characters: "0055" is 85, the tag of MP3.
      std::uint16_t tag = std::uint16_t(QString::fromLatin1(reinterpret_cast<const char*>(p + 9), 4).toUInt(&ok, 16));
      if (!ok) tag = 16;
      // For AAC the codec configuration starts 4 bytes into the extra data. The test for more than
      // 3 bytes keeps extra - skip from going negative.
      std::int64_t skip = tag == 255 && extra > 3 ? 4 : 0;
      const std::uint32_t rate = std::uint32_t(ReadQwordLE(p + 25));
      std::int32_t wlen = 0;
      sh->wf = newWave(tag, ReadWordLE(p + 45), rate, ReadDwordLE(p + 49), ReadWordLE(p + 47), ReadWordLE(p + 41), p + 57 + skip, std::int32_t(extra - skip), wlen);
      sh->wf_len = wlen;
      sh->format = tag;
      sh->channels = ReadWordLE(p + 45);
      sh->samplerate = std::int32_t(rate);
      t->samplerate = rate;
    }
  }
};

}  // namespace

// Accepts any stream without looking at it; whether it is Ogg turns out in ogg_read_header.
std::int32_t OpenOggDemuxer(Tdemuxer* d) {
  SetDemuxCallbacks(d, kOggCallbacks);
  d->movi_end = d->stream ? d->stream->GetSize() : 0;
  return 1;
}

// Prefers video over audio, the same choice ogg_scan_length makes for final_granule; the two must
// agree, or the length would be divided by another stream's rate. Ids are track numbers by now,
// and 0 means the rate is not known.
double ogg_length_rate(const Tdemuxer* d) {
  const Togg_priv* priv = OggPriv(d);
  auto trackOf = [&](const Tdemux_stream* ds) -> const Togg_track* {
    return ds && ds->id >= 0 && std::size_t(ds->id) < priv->tracks.size() ? priv->tracks[std::size_t(ds->id)].get() : nullptr;
  };
  if (const Togg_track* v = trackOf(d->video)) return v->samplerate;
  if (const Togg_track* a = trackOf(d->audio)) return a->vorbis ? double(a->vi.rate) : a->samplerate;
  return 0;
}

std::int32_t ogg_read_header(Tdemuxer* d) {
  TStream* s = d->stream;
  auto* priv = new Togg_priv();
  // Set before the first failing return, so that ogg_demux_close can release whatever was set up
  // so far.
  d->priv = priv;
  const std::int64_t size = s->GetSize();
  priv->full_scan = size > 0 && size < kFullScanLimit ? 2 : 0;
  if (!priv->calls.Load()) return 0;
  const TOggCalls& c = priv->calls;
  c.ogg_sync_init(&priv->sync);
  StreamReset(s);
  // The first bytes must start a page: skipped bytes are allowed only in front of an "O".
  TDiscovery disc{d, priv};
  // Ogg puts the opening pages of all logical streams in front of any other page, so the first
  // page without the opening flag ends the discovery.
  for (;;) {
    if (!ogg_next_page(d)) return 0;
    if (priv->page_pos != 0 && priv->tracks.empty()) return 0;
    if (!c.ogg_page_bos(&priv->page)) break;
    auto track = std::make_unique<Togg_track>();
    c.ogg_stream_init(&track->state, c.ogg_page_serialno(&priv->page));
    c.ogg_stream_pagein(&track->state, &priv->page);
    ogg_packet op;
    const std::int32_t n = std::int32_t(priv->tracks.size());
    Togg_track* t = track.get();
    // Stored whether or not the codec is recognised, since the place in this list is the track
    // number used everywhere else.
    priv->tracks.push_back(std::move(track));
    // Tracks beyond the header arrays are kept for their pages but never examined.
    if (c.ogg_stream_packetout(&t->state, &op) == 1 && n < Tdemuxer::MaxStreamIds) disc.recognise(n, t, op);
    if (disc.failed) return 0;
  }
  // The page that ended the loop has already been taken from the stream; it is handed to its track
  // here, or its packets would be lost on a source that cannot go back.
  if (Togg_track* t = ogg_find_track(priv, &priv->page)) {
    c.ogg_stream_pagein(&t->state, &priv->page);
    priv->current = t;
  }
  if (disc.audioCount == 0 && disc.videoCount == 0) return 0;
  // From here on the id is a track number and no longer a place among streams of one kind.
  if (d->video) d->video->id = disc.boundVideo >= 0 ? disc.boundVideo : Tdemux_stream::StreamIdNone;
  if (d->audio) d->audio->id = disc.boundAudio >= 0 ? disc.boundAudio : Tdemux_stream::StreamIdNone;
  if (d->sub) {
    std::int32_t chosen = Tdemux_stream::StreamIdNone;
    for (std::size_t i = 0; i < priv->tracks.size(); ++i) {
      const Togg_track* t = priv->tracks[i].get();
      if (!t->text) continue;
      // A given id is matched against the text streams alone and ends the search; a negative one
      // lets the loop run on, so the last text track is taken.
      if (d->sub->id < 0 || t->kind_index == d->sub->id) chosen = std::int32_t(i);
      if (d->sub->id >= 0 && t->kind_index == d->sub->id) break;
    }
    d->sub->id = chosen;
    if (chosen >= 0) {
      d->sub->sh = d->s_streams[chosen];
      if (d->s_streams[chosen]) d->s_streams[chosen]->ds = d->sub;
    }
  }
  priv->final_granule = 0;
  d->movi_start = 0;
  d->seekable = size > 0;
  if (size > 0) d->movi_end = size;
  ogg_scan_length(d);
  // The Vorbis and Theora header packets that follow the first ones.
  for (int pass = 0; pass < 50; ++pass) {
    bool missing = false;
    for (std::size_t k = 0; k < priv->tracks.size(); ++k) {
      std::int32_t which = -1;
      if (!ogg_read_packets(d, false, &which)) break;
      if (which >= 0) {
        const Togg_track* t = priv->tracks[std::size_t(which)].get();
        if ((t->vorbis && t->vorbis_headers.size() < 3) || (t->theora && t->theora_headers < 3)) missing = true;
      }
    }
    if (!missing) break;
  }
  // The header search has run into the data, so playback is put back to the start.
  ogg_demux_seek(d, 0, 0, 0.0);
  return 1;
}

// Finds the last granule of the chosen stream by reading pages near the end without decoding
// anything, then goes back to the first page. Without a seekable source it returns before touching
// the position.
void ogg_scan_length(Tdemuxer* d) {
  Togg_priv* priv = OggPriv(d);
  const TOggCalls& c = priv->calls;
  if (!d->seekable) return;
  // A large file is read over its last 270000 bytes: one of 50000000 starts at 49730000. The
  // maximum keeps a shorter one from starting in front of the header pages already read.
  const std::int64_t from = priv->full_scan == 2 ? 0 : std::max<std::int64_t>(priv->page_pos, d->movi_end - 270000);
  const std::int32_t id = d->video && d->video->id >= 0 ? d->video->id : d->audio ? d->audio->id : -1;
  Togg_track* scan = id >= 0 && std::size_t(id) < priv->tracks.size() ? priv->tracks[std::size_t(id)].get() : nullptr;
  ogg_restart_at(d, from);
  // Each audio stream's last granule says where its sound ends; a chained file (a stream that
  // begins later) plays on past it, so it says nothing there.
  std::vector<std::int64_t> last(priv->tracks.size(), -1);
  bool chained = false;
  while (scan && ogg_next_page(d)) {
    // A granule of -1 means that no packet ends on the page, so negative values are passed over
    // below.
    const ogg_int64_t g = c.ogg_page_granulepos(&priv->page);
    const int serial = c.ogg_page_serialno(&priv->page);
    std::size_t i = 0;
    while (i < priv->tracks.size() && priv->tracks[i]->state.serialno != serial) ++i;
    if (i == priv->tracks.size()) {
      // An opening page with a serial number not seen at the start shows that another chain link
      // begins.
      chained = chained || c.ogg_page_bos(&priv->page);
      continue;
    }
    if (g >= 0) last[i] = g;
    if (priv->tracks[i].get() == scan && g >= 0) priv->final_granule = g;
  }
  for (std::size_t i = 0; i < priv->tracks.size() && i < std::size_t(Tdemuxer::MaxStreamIds); ++i) {
    const Togg_track* t = priv->tracks[i].get();
    Tdemux_audio_header* sh = d->a_streams[i];
    if (!sh || chained || last[i] <= 0) continue;
    if (t->vorbis && t->vi.rate > 0) sh->sound_end = double(last[i]) / t->vi.rate;
    // The pre-skip is counted in the granules but not heard: 480312 with a pre-skip of 312 ends at
    // 480000 / 48000 = 10 s.
    if (t->opus && last[i] > t->opus_preskip) sh->sound_end = double(last[i] - t->opus_preskip) / 48000.0;
  }
  ogg_restart_at(d, d->movi_start);
  // The stream has jumped, so what the tracks hold from before no longer fits. The first page is
  // then fed by hand, leaving the state as it was after discovery.
  ogg_reset_tracks(priv);
  if (ogg_next_page(d))
    if (Togg_track* t = ogg_find_track(priv, &priv->page)) {
      c.ogg_stream_pagein(&t->state, &priv->page);
      priv->current = t;
    }
}

std::int32_t ogg_demux_control(Tdemuxer* d, std::int32_t cmd, void* arg) {
  Togg_priv* priv = OggPriv(d);
  if (!priv || cmd != DemuxCtrlTimeLength) return DemuxCtrlNotImplemented;
  const double rate = ogg_length_rate(d);
  // No granule was found, or the stream has no usable rate, so there is no length to give.
  if (priv->final_granule <= 0 || !(rate > 0)) return DemuxCtrlUnknown;
  const std::int32_t id = d->video && d->video->id >= 0 ? d->video->id : d->audio ? d->audio->id : -1;
  const Togg_track* t = id >= 0 && std::size_t(id) < priv->tracks.size() ? priv->tracks[std::size_t(id)].get() : nullptr;
  // ogg_granule_time does the conversion where the track is known, as granules are not a plain
  // count in every codec.
  if (arg) *static_cast<double*>(arg) = t ? ogg_granule_time(priv, t, priv->final_granule) : double(priv->final_granule) / rate;
  return DemuxCtrlEstimate;
}

void ogg_demux_close(Tdemuxer* d) {
  Togg_priv* priv = OggPriv(d);
  if (!priv) return;
  const TOggCalls& c = priv->calls;
  // This entry is null if the library was not loaded, and then no state was set up that would need
  // clearing.
  if (c.ogg_sync_clear) {
    c.ogg_sync_clear(&priv->sync);
    for (auto& t : priv->tracks) {
      c.ogg_stream_clear(&t->state);
      if (t->vorbis) {
        c.vorbis_info_clear(&t->vi);
        c.vorbis_comment_clear(&t->vc);
      }
      if (t->theora && c.theora_info_clear) c.theora_info_clear(&t->ti);
    }
  }
  priv->tracks.clear();
  // The library goes last, as the clear calls above run inside it.
  priv->calls.Free();
  delete priv;
  d->priv = nullptr;
}

// Opens the same stream a second time with a throwaway demuxer and moves the finished state over
// to the copy. The stream position is shared with the first demuxer and is therefore put back at
// the end.
void ogg_demux_clone(Tdemuxer* copy) {
  TStream* s = copy->stream;
  const std::int64_t back = StreamTell(s);
  Tdemuxer* temp = NewDemuxer(s, 0, -1, copy->video ? copy->video->id : -1, -2);
  // A state of the copy's own: another instance of the library over the same stream.
  const bool ok = OpenOggDemuxer(temp) && ogg_read_header(temp) == 1;
  // On failure the pointer is cleared, so the copy does not go on with a state that is not its
  // own.
  copy->priv = ok ? temp->priv : nullptr;
  if (ok) {
    // The state now belongs to the copy; left here, it would be freed along with temp.
    temp->priv = nullptr;
    copy->demux_close = ogg_demux_close;
    // The copy's video stream reads the same logical stream as the first state's.
    if (copy->video) copy->video->id = temp->video->id;
  }
  // The stream is only borrowed, so it is detached before temp is freed.
  temp->stream = nullptr;
  FreeDemuxer(temp);
  StreamSeek(s, back);
}

// Runs the full header read, length scan included, so it costs more than a look at the first page.
// A null stream, or one that fails to open, gives false.
bool OggHasVideo(TStream* stream) {
  if (!stream) return false;
  const std::int64_t back = StreamTell(stream);
  Tdemuxer* d = NewDemuxer(stream, 0, -1, -1, -1);
  const bool video = OpenOggDemuxer(d) && ogg_read_header(d) == 1 && d->video && d->video->sh;
  // The caller keeps the stream; the helper must not take it along when freed.
  d->stream = nullptr;
  FreeDemuxer(d);
  StreamSeek(stream, back);
  return video;
}
