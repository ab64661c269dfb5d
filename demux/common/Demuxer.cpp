// Demuxer, demux stream and stream header records: creation, release and seeking.
#include "demux/common/Demuxer.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

void SetDemuxCallbacks(Tdemuxer* demuxer, const TDemuxCallbacks& callbacks) {
  if (demuxer) static_cast<TDemuxCallbacks&>(*demuxer) = callbacks;
}

Tdemuxer* NewDemuxer(TStream* stream, std::int32_t, std::int32_t aid, std::int32_t vid, std::int32_t sid) {
  auto* demuxer = new Tdemuxer();
  demuxer->stream = stream;
  demuxer->audio = NewDemuxerStream(demuxer, aid);
  demuxer->video = NewDemuxerStream(demuxer, vid);
  demuxer->sub = NewDemuxerStream(demuxer, sid);
  demuxer->seekable = true;
  if (stream) stream->Seek(0, soBeginning);
  return demuxer;
}

Tdemux_stream* NewDemuxerStream(Tdemuxer* demuxer, std::int32_t id) {
  auto* ds = new Tdemux_stream();
  ds->id = id;
  ds->demuxer = demuxer;
  return ds;
}

void FreeDemuxerStream(Tdemux_stream* ds) {
  if (!ds) return;
  FreeStreamPackets(ds);
  delete ds->OldBuf;
  std::free(ds->codecdata);
  delete ds;
}

namespace {
bool validId(std::int32_t id) { return id >= 0 && id < Tdemuxer::MaxStreamIds; }

template <typename Header, typename FreeFn>
void freeHeaders(Header* (&table)[Tdemuxer::MaxStreamIds], FreeFn freeHeader) {
  for (auto*& sh : table) {
    if (sh) freeHeader(sh);
    sh = nullptr;
  }
}
}  // namespace

Tdemux_audio_header* NewAudioHeader(Tdemuxer* demuxer, std::int32_t id) {
  if (!demuxer || !validId(id)) return nullptr;
  auto*& sh = demuxer->a_streams[id];
  if (!sh) {
    sh = new Tdemux_audio_header();
    sh->samplesize = 2;
  }
  return sh;
}

Tdemux_video_header* NewVideoHeader(Tdemuxer* demuxer, std::int32_t id) {
  if (!demuxer || !validId(id)) return nullptr;
  auto*& sh = demuxer->v_streams[id];
  if (!sh) sh = new Tdemux_video_header();
  return sh;
}

Tdemux_sub_header* NewSubHeader(Tdemuxer* demuxer, std::int32_t id, std::int32_t type) {
  if (!demuxer || !validId(id)) return nullptr;
  auto*& sh = demuxer->s_streams[id];
  if (!sh) sh = new Tdemux_sub_header();
  sh->type = type;
  return sh;
}

void FreeAudioHeader(Tdemux_audio_header* sh) {
  if (!sh) return;
  std::free(sh->priv);
  std::free(sh->codec_header);
  std::free(sh->wf);
  std::free(sh->extra_format);
  delete sh;
}

void FreeVideoHeader(Tdemux_video_header* sh) {
  if (!sh) return;
  std::free(sh->priv);
  std::free(sh->bih);
  delete sh;
}

void FreeSubHeader(Tdemux_sub_header* sh) {
  if (!sh) return;
  FreeVideoHeader(sh->picture_header);
  delete sh;
}

void FreeDemuxer(Tdemuxer* demuxer) {
  if (!demuxer) return;
  if (demuxer->demux_close) demuxer->demux_close(demuxer);
  freeHeaders(demuxer->a_streams, FreeAudioHeader);
  freeHeaders(demuxer->v_streams, FreeVideoHeader);
  freeHeaders(demuxer->s_streams, FreeSubHeader);
  FreeDemuxerStream(demuxer->audio);
  FreeDemuxerStream(demuxer->video);
  FreeDemuxerStream(demuxer->sub);
  delete demuxer->stream;
  demuxer->chapters.clear();
  if (Tstreaming_ctrl* ctrl = demuxer->streaming_ctrl) {
    if (ctrl->url && ctrl->url_free) ctrl->url_free(ctrl->url);
    if (ctrl->data_free)
      ctrl->data_free(ctrl->data);
    else
      std::free(ctrl->data);
    std::free(ctrl->buffer);
    delete ctrl;
  }
  std::free(demuxer->priv);
  std::free(demuxer->videobuffer);
  std::free(demuxer->init_title);
  delete demuxer;
}

double SeekDemuxer(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t reserved, double pos) {
  if (!demuxer) return -1.0;
  for (Tdemux_stream* ds : {demuxer->audio, demuxer->video}) {
    if (!ds) continue;
    if (ds->sh) {
      FreeStreamPackets(ds);
      if (ds == demuxer->audio)
        static_cast<Tdemux_audio_header*>(ds->sh)->pos_state = 0;
      else
        static_cast<Tdemux_video_header*>(ds->sh)->pos_state = 0;
    }
    ds->eof = 0;
  }
  return demuxer->demux_seek ? demuxer->demux_seek(demuxer, flags, reserved, pos) : -1.0;
}

void AnnounceSubtitlesAgain(Tdemuxer* demuxer) {
  if (!demuxer || !demuxer->sub || demuxer->sub->id < 0) return;
  for (Tdemux_sub_header* sh : demuxer->s_streams)
    if (sh) sh->inited = 0;
}

double SeekDemuxerBackTo(Tdemuxer* demuxer, double want, double reached) {
  for (int step = 0; want > 0 && reached > want + 0.001 && step < 6; ++step) {
    const double back = std::max(0.0, want - (reached - want) * double(2 << step));
    // What the seek before gave the main window is read again from the earlier place.
    AnnounceSubtitlesAgain(demuxer);
    try {
      reached = SeekDemuxer(demuxer, SeekAbsolute, 0, back);
    } catch (...) {
      reached = -1;
    }
    if (back <= 0) break;
  }
  return reached;
}

Tdemux_video_header* SelectedVideoHeader(const Tdemuxer* d) {
  if (!d || !d->video || !validId(d->video->id)) return nullptr;
  return d->v_streams[d->video->id];
}

std::int32_t SubtitleStreamNumber(const Tdemuxer* d, std::int64_t id) {
  std::int32_t n = 1;
  for (std::int64_t k = 0; k < id && k < Tdemuxer::MaxStreamIds; ++k)
    if (d->s_streams[k]) ++n;
  return n;
}

BITMAPINFOHEADER* NewBitmapHeader(std::int32_t width, std::int32_t height, std::uint32_t compression, WORD bitCount,
                                  WORD planes, const std::uint8_t* extra, std::int32_t extraLen) {
  extraLen = std::max(extraLen, 0);
  auto* bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + std::size_t(extraLen)));
  if (!bih) return nullptr;
  bih->biSize = DWORD(sizeof(BITMAPINFOHEADER) + std::size_t(extraLen));
  bih->biWidth = width;
  bih->biHeight = height;
  bih->biPlanes = planes;
  bih->biBitCount = bitCount;
  bih->biCompression = compression;
  // Unsigned: a damaged header's sizes may not fit, and a top-down picture has a negative height.
  const auto side = [](std::int32_t v) { return std::uint64_t(std::abs(std::int64_t(v))); };
  bih->biSizeImage = DWORD(side(width) * side(height) * bitCount / 8);
  if (extraLen > 0) std::memcpy(bih + 1, extra, std::size_t(extraLen));
  return bih;
}

void CallOpenProgress(Tdemuxer* demuxer) {
  if (demuxer && demuxer->demux_open_progress) demuxer->demux_open_progress(demuxer);
}

std::int32_t ByteRateTimeLength(const Tdemuxer* demuxer, const Tdemux_audio_header* sh, std::int32_t cmd, void* arg) {
  if (cmd != DemuxCtrlTimeLength) return DemuxCtrlNotImplemented;
  if (!demuxer || !sh || sh->i_bps <= 0 || !arg) return DemuxCtrlUnknown;
  const std::int64_t seconds = (demuxer->movi_end - demuxer->movi_start) / sh->i_bps;
  if (seconds <= 0) return DemuxCtrlUnknown;
  *static_cast<double*>(arg) = double(seconds);
  return DemuxCtrlEstimate;
}
