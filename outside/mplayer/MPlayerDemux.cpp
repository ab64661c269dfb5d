// The library's streams and demuxer: a file (or a DVD title) opened by FFmpeg, one stream
// header per audio and video stream, and the packets of the chosen streams queued on their
// demux streams as they are read.
#include <cmath>
#include <cstring>
#include <strings.h>
#include "outside/mplayer/MPlayerLibrary.h"

namespace {

// A stream the host does not pull (its pin unconnected) is switched off; one it pulls slowly
// keeps this many packets before the rest are dropped.
constexpr int kQueueLimit = 4096;

// Format is borrowed from the TMpStream and stays open until freeStream; Packet is owned here and
// reused for each read. Audio and Video sit inside this record, so the pointers the Tdemuxer holds
// to them die with it.
struct TMpDemuxer {
  AVFormatContext* Format = nullptr;
  AVPacket* Packet = nullptr;
  double StartSeconds = 0;  // the container's first time, counted as 0
  Tdemux_stream Audio, Video;
};

TMpDemuxer* privOf(Tdemuxer* d) { return static_cast<TMpDemuxer*>(d->priv); }

// The container's own tag wins; otherwise FFmpeg's RIFF table is searched by codec id, which gives
// 0 for a codec it does not list.
std::uint32_t fourCCOf(const AVCodecParameters* par) {
  if (par->codec_tag) return par->codec_tag;
  const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
  const std::uint32_t tag = av_codec_get_tag(tables, par->codec_id);
  return tag;
}

WORD formatTagOf(const AVCodecParameters* par) {
  // A wave format tag has 16 bits. A four-character tag from another container does not fit, so it
  // is passed over and the RIFF table decides.
  if (par->codec_tag && par->codec_tag <= 0xFFFF) return WORD(par->codec_tag);
  const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
  return WORD(av_codec_get_tag(tables, par->codec_id));
}

Tsh_audio* newAudioHeader(const AVStream* st) {
  const AVCodecParameters* par = st->codecpar;
  auto* sh = new Tsh_audio;
  sh->samplerate = par->sample_rate;
  sh->channels = par->ch_layout.nb_channels;
  // cbSize is a WORD, so the header and its extra bytes together are held to 65535. Longer
  // extradata is cut, and a negative size counts as none.
  const int extra = std::min(par->extradata_size, 0xFFFF - int(sizeof(WAVEFORMATEX)));
  auto* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + std::size_t(std::max(extra, 0))));
  wf->wFormatTag = formatTagOf(par);
  wf->nChannels = WORD(sh->channels);
  wf->nSamplesPerSec = DWORD(par->sample_rate);
  wf->nAvgBytesPerSec = DWORD(par->bit_rate / 8);
  wf->nBlockAlign = WORD(par->block_align);
  wf->wBitsPerSample = WORD(par->bits_per_coded_sample);
  wf->cbSize = WORD(std::max(extra, 0));
  if (extra > 0) std::memcpy(wf + 1, par->extradata, std::size_t(extra));
  sh->wf = wf;
  auto* dec = new TMpAudioDecoder;
  // Only the stream is set; Codec stays null until a decoder is opened, and demuxSeek tests for
  // that before it flushes.
  dec->Stream = st;
  sh->priv = dec;
  return sh;
}

Tsh_video* newVideoHeader(const AVStream* st) {
  const AVCodecParameters* par = st->codecpar;
  auto* sh = new Tsh_video;
  sh->format = fourCCOf(par);
  sh->disp_w = par->width;
  sh->disp_h = par->height;
  const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
  // With no usable rate 25 is taken, so the division below never meets zero. 30000/1001 gives
  // about 29.97 fps and a frametime of about 0.0334 s.
  sh->fps = rate.num > 0 && rate.den > 0 ? float(av_q2d(rate)) : 25.0f;
  sh->frametime = 1.0f / sh->fps;
  sh->i_bps = int(std::min<std::int64_t>(par->bit_rate / 8, 0x7FFFFFFF));
  const int extra = std::max(0, std::min(par->extradata_size, 0x100000));
  auto* bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + std::size_t(extra)));
  // Unlike cbSize in the audio header, biSize counts the header as well as the extradata behind
  // it.
  bih->biSize = DWORD(sizeof(BITMAPINFOHEADER) + std::size_t(extra));
  bih->biWidth = par->width;
  bih->biHeight = par->height;
  bih->biPlanes = 1;
  bih->biBitCount = WORD(par->bits_per_coded_sample ? par->bits_per_coded_sample : 24);
  bih->biCompression = sh->format;
  // Widened before multiplying, so large dimensions do not overflow an int. 720x576 at three bytes
  // a pixel gives 1244160.
  bih->biSizeImage = DWORD(std::int64_t(par->width) * par->height * 3);
  if (extra > 0) std::memcpy(bih + 1, par->extradata, std::size_t(extra));
  sh->bih = bih;
  auto* dec = new TMpVideoDecoder;
  dec->Stream = st;
  sh->priv = dec;
  return sh;
}

// Seconds from the container's start, by pts or else dts; -1 says there is no time. With a 1/90000
// time base, ts 180000 and start 0.5 the result is 1.5.
double packetSeconds(const AVPacket* pkt, const AVStream* st, double start) {
  const std::int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
  if (ts == AV_NOPTS_VALUE) return -1;
  return double(ts) * av_q2d(st->time_base) - start;
}

void queuePacket(Tdemux_stream* ds, const AVPacket* pkt, const AVStream* st, double start) {
  // The arriving packet is dropped and the queued ones stay, so reading on for one stream cannot
  // grow the other's queue without bound.
  if (ds->queued >= kQueueLimit) return;
  auto* p = new Tdemux_packet;
  p->len = pkt->size;
  // Padded as FFmpeg's decoders read, so the bytes go to a decoder as they are.
  p->buffer = static_cast<std::uint8_t*>(std::calloc(1, std::size_t(std::max(pkt->size, 0)) + AV_INPUT_BUFFER_PADDING_SIZE));
  if (pkt->size > 0) std::memcpy(p->buffer, pkt->data, std::size_t(pkt->size));
  p->pts = packetSeconds(pkt, st, start);
  p->flags = (pkt->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
  // A packet without a time follows the one before it.
  if (p->pts < 0) {
    // last is meaningful only while first is set. With an empty queue the time of the packet last
    // taken, or of the last seek, is the base: 2.0 plus a duration of 1920 at 1/48000 gives 2.04.
    const double before = ds->first ? ds->last->pts : ds->pts;
    p->pts = before + (pkt->duration > 0 ? double(pkt->duration) * av_q2d(st->time_base) : 0);
  }
  (ds->first ? ds->last->next : ds->first) = p;
  ds->last = p;
  ++ds->queued;
}

// Also cleans up a half-opened stream, so each part may be null. FFmpeg does not close an I/O
// context it was handed, so Io is freed here, after the container that reads through it and before
// the title its callbacks use. A demuxer opened on this stream holds pointers into Format and
// cannot read afterwards.
void freeStream(void* stream) {
  auto* s = static_cast<TMpStream*>(stream);
  if (!s) return;
  avformat_close_input(&s->Format);
  if (s->Io) {
    // The buffer is freed through the context because FFmpeg may have replaced the one first
    // allocated.
    av_freep(&s->Io->buffer);
    avio_context_free(&s->Io);
  }
  MpCloseDvdTitle(s->Dvd);
  delete s;
}

void* openStream(const char* filename, int, int* fileFormat) {
  if (!filename) return nullptr;
  auto* s = new TMpStream;
  s->Name = filename;
  if (fileFormat) *fileFormat = 0;
  int opened = -1;
  if (s->Name.size() > 6 && strncasecmp(filename, "dvd://", 6) == 0) {
    const int title = std::max(1, std::atoi(filename + 6));
    s->Io = MpOpenDvdTitle(MpDvdDevice(), title, s->Dvd);
    if (s->Io) {
      // pb has to be set before opening, so that FFmpeg reads through the title's callbacks
      // instead of opening a path. If opening fails, FFmpeg frees this context and sets Format to
      // null.
      s->Format = avformat_alloc_context();
      s->Format->pb = s->Io;
      opened = avformat_open_input(&s->Format, nullptr, av_find_input_format("mpeg"), nullptr);
    }
  } else {
    opened = avformat_open_input(&s->Format, filename, nullptr, nullptr);
  }
  // opened is still -1 when the DVD title gave no Io, and the short circuit then keeps the stream
  // search away from a null Format.
  if (opened < 0 || avformat_find_stream_info(s->Format, nullptr) < 0) {
    MpLog(std::string("Cannot open file/device: ") + filename);
    freeStream(s);
    return nullptr;
  }
  return s;
}

// FFmpeg reads ahead as it needs; the cache asked for changes nothing.
int enableCache(void* stream, int, int, int) { return stream ? 1 : 0; }

// Builds a header for every audio and video stream, but only the two chosen ones get a demux
// stream and have packets queued. The stream remains the caller's, on failure too.
Tdemuxer* demuxOpen(void* stream, int, int audioId, int videoId, int, const char*) {
  auto* s = static_cast<TMpStream*>(stream);
  if (!s || !s->Format) return nullptr;
  AVFormatContext* fmt = s->Format;
  auto* d = new Tdemuxer;
  auto* priv = new TMpDemuxer;
  d->priv = priv;
  d->stream = stream;
  priv->Format = fmt;
  priv->Packet = av_packet_alloc();
  // start_time counts microseconds: 500000 becomes 0.5.
  priv->StartSeconds = fmt->start_time != AV_NOPTS_VALUE ? double(fmt->start_time) / AV_TIME_BASE : 0;
  d->audio = &priv->Audio;
  d->video = &priv->Video;
  priv->Audio.demuxer = priv->Video.demuxer = d;
  // Headers are stored at FFmpeg's own stream index, so ids need no translation. Streams from 256
  // on get none, and neither do attached cover pictures.
  for (unsigned i = 0; i < fmt->nb_streams && i < 256; ++i) {
    const AVStream* st = fmt->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) d->a_streams[i] = newAudioHeader(st);
    else if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
      d->v_streams[i] = newVideoHeader(st);
  }
  // A negative id asks for FFmpeg's best choice; the audio search is given the video stream so
  // that related audio is preferred.
  const int video = videoId >= 0 ? videoId : av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = audioId >= 0 ? audioId : av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
  // An id that names no stream of the right kind becomes -1, which switches that side off; no
  // other stream is tried in its place.
  priv->Video.id = video >= 0 && video < 256 && d->v_streams[video] ? video : -1;
  priv->Audio.id = audio >= 0 && audio < 256 && d->a_streams[audio] ? audio : -1;
  if (priv->Audio.id >= 0) d->a_streams[priv->Audio.id]->ds = &priv->Audio;
  if (priv->Video.id >= 0) d->v_streams[priv->Video.id]->ds = &priv->Video;
  d->seekable = (fmt->pb && (fmt->pb->seekable & AVIO_SEEKABLE_NORMAL)) ? 1 : 0;
  d->movi_start = 0;
  // avio_size is negative when the length is unknown, which is reported as 0.
  d->movi_end = fmt->pb ? std::max<std::int64_t>(avio_size(fmt->pb), 0) : 0;
  if (priv->Audio.id < 0 && priv->Video.id < 0) {
    MpLog("No stream found.");
    MpFreeDemuxer(d);
    return nullptr;
  }
  return d;
}

void demuxInfoPrint(Tdemuxer* d) {
  if (!d) return;
  const AVFormatContext* fmt = privOf(d)->Format;
  MpLog(std::string("Demuxer: ") + (fmt->iformat ? fmt->iformat->long_name : "?"));
}

// 0 stands for an unknown length, and a seek by fraction then goes to the start.
double timeLength(Tdemuxer* d) {
  if (!d) return 0;
  const AVFormatContext* fmt = privOf(d)->Format;
  return fmt->duration > 0 && fmt->duration != AV_NOPTS_VALUE ? double(fmt->duration) / AV_TIME_BASE : 0;
}

int demuxSeek(Tdemuxer* d, float pos, int flags) {
  if (!d) return 0;
  TMpDemuxer* priv = privOf(d);
  double seconds = pos;
  if (flags == MP_SEEK_FRACTION) seconds = double(pos) * timeLength(d);
  seconds = std::max(0.0, seconds);
  // Stream -1 makes FFmpeg take the target in microseconds on the container's own clock, so the
  // start is added back. A fraction of 0.25 in 120 s is 30 s; with a start of 0.5 the target is
  // 30500000.
  const std::int64_t target = std::int64_t((seconds + priv->StartSeconds) * AV_TIME_BASE);
  // The target is also the upper bound, so the position reached is not meant to lie beyond it.
  const int done = avformat_seek_file(priv->Format, -1, INT64_MIN, target, target, 0);
  // Queued packets belong to the old position and would be played before the new ones.
  MpFlushDemuxStream(&priv->Audio);
  MpFlushDemuxStream(&priv->Video);
  for (Tdemux_stream* ds : {&priv->Audio, &priv->Video}) {
    ds->eof = 0;
    // Gives packets without a time a base to count from after the seek.
    ds->pts = seconds;
    if (!ds->sh) continue;
    if (ds == &priv->Audio) {
      auto* sh = static_cast<Tsh_audio*>(ds->sh);
      if (auto* dec = static_cast<TMpAudioDecoder*>(sh->priv); dec && dec->Codec) {
        // The decoder still holds state from the old position. Clearing Drained along with it lets
        // decoding resume after the end had been reached.
        avcodec_flush_buffers(dec->Codec);
        dec->Out.clear();
        dec->Drained = false;
      }
    } else {
      auto* sh = static_cast<Tsh_video*>(ds->sh);
      if (auto* dec = static_cast<TMpVideoDecoder*>(sh->priv); dec && dec->Codec) {
        avcodec_flush_buffers(dec->Codec);
        // Pending owns its frames, so each is freed before the pointers are cleared.
        for (AVFrame* f : dec->Pending) av_frame_free(&f);
        dec->Pending.clear();
        dec->Draining = dec->Drained = false;
      }
    }
  }
  // The video stream's time is that of the first packet after the seek.
  if (priv->Video.id >= 0 && MpDemuxFill(&priv->Video) && priv->Video.first) priv->Video.pts = priv->Video.first->pts;
  return done >= 0 ? 1 : 0;
}

int dsFillBuffer(Tdemux_stream* ds) {
  if (!ds) return 0;
  // The previous packet lives until this call, so a pointer into its buffer must not be kept
  // across it.
  MpFreePacket(std::exchange(ds->current, nullptr));
  ds->current = MpDemuxTake(ds);
  if (!ds->current) return 0;
  ds->pts = ds->current->pts;
  // The next packet is read ahead: its time is where this one stops.
  if (!ds->first) MpDemuxFill(ds);
  return 1;
}

}  // namespace

// The decoders are closed before their records and headers go. Format is left alone, since
// freeStream closes it.
void MpFreeDemuxer(Tdemuxer* d) {
  if (!d) return;
  TMpDemuxer* priv = privOf(d);
  MpFlushDemuxStream(&priv->Audio);
  MpFlushDemuxStream(&priv->Video);
  // Taken by reference, so the exchange below clears the slot itself.
  for (Tsh_audio*& sh : d->a_streams) {
    if (!sh) continue;
    MpUninitAudio(sh);
    delete static_cast<TMpAudioDecoder*>(sh->priv);
    std::free(sh->wf);
    delete std::exchange(sh, nullptr);
  }
  for (Tsh_video*& sh : d->v_streams) {
    if (!sh) continue;
    MpUninitVideo(sh);
    delete static_cast<TMpVideoDecoder*>(sh->priv);
    std::free(sh->bih);
    delete std::exchange(sh, nullptr);
  }
  av_packet_free(&priv->Packet);
  delete priv;
  delete d;
}

// Both streams share one read position, so packets met on the way are queued for the other. If
// audio, audio, video come next, a call for video queues all three and returns.
bool MpDemuxFill(Tdemux_stream* ds) {
  if (!ds || !ds->demuxer) return false;
  TMpDemuxer* priv = privOf(ds->demuxer);
  // Without this a switched-off stream would match no packet and the loop would read to the end of
  // the container.
  if (ds->id < 0) return false;
  for (;;) {
    const int got = av_read_frame(priv->Format, priv->Packet);
    if (got < 0) {
      // Any read error counts as the end, for both streams. Packets already queued are still
      // handed out by MpDemuxTake.
      priv->Audio.eof = priv->Video.eof = 1;
      return false;
    }
    const int index = priv->Packet->stream_index;
    const AVStream* st = priv->Format->streams[index];
    Tdemux_stream* to = index == priv->Audio.id ? &priv->Audio : index == priv->Video.id ? &priv->Video : nullptr;
    if (to) queuePacket(to, priv->Packet, st, priv->StartSeconds);
    // queuePacket copied the bytes, so the shared packet can be released for the next read.
    av_packet_unref(priv->Packet);
    if (to == ds) return true;
  }
}

Tdemux_packet* MpDemuxTake(Tdemux_stream* ds) {
  if (!ds->first && !MpDemuxFill(ds)) {
    // Set here too, because MpDemuxFill returns early for a switched-off stream without marking
    // it.
    ds->eof = 1;
    return nullptr;
  }
  Tdemux_packet* p = ds->first;
  ds->first = p->next;
  // Keeps last from pointing at a packet that now belongs to the caller.
  if (!ds->first) ds->last = nullptr;
  p->next = nullptr;
  --ds->queued;
  return p;
}

void MpFreePacket(Tdemux_packet* packet) {
  if (!packet) return;
  std::free(packet->buffer);
  delete packet;
}

// pts, eof and id are left as they are; demuxSeek resets the first two itself.
void MpFlushDemuxStream(Tdemux_stream* ds) {
  MpFreePacket(std::exchange(ds->current, nullptr));
  while (Tdemux_packet* p = ds->first) {
    ds->first = p->next;
    MpFreePacket(p);
  }
  ds->last = nullptr;
  ds->queued = 0;
}

void AddMpDemuxExports(VirtualModuleExports& exports) {
  exports["exp_open_stream"] = ExportAddress(&openStream);
  exports["exp_free_stream"] = ExportAddress(&freeStream);
  exports["exp_stream_enable_cache"] = ExportAddress(&enableCache);
  exports["exp_demux_open"] = ExportAddress(&demuxOpen);
  exports["exp_demux_info_print"] = ExportAddress(&demuxInfoPrint);
  exports["exp_demuxer_get_time_length"] = ExportAddress(&timeLength);
  exports["exp_free_demuxer"] = ExportAddress(&MpFreeDemuxer);
  exports["exp_demux_seek"] = ExportAddress(&demuxSeek);
  exports["exp_ds_fill_buffer"] = ExportAddress(&dsFillBuffer);
}
