/*
 * Demuxes a file through an external codec library that opens it by name. Opening loads the
 * library and lets it fill two format blocks, the header step turns these into stream headers, and
 * each fill call asks the library for units until a packet is queued or nothing more comes. The
 * Tlibcodec_priv in the demuxer's priv field carries the handle, the formats and a partly joined
 * video frame between the calls, until closing deletes it.
 */
#include "demux/libcodec/LibcodecDemuxer.h"
#include "codecs/table/CodecTable.h"
#include "outside/libcodec/DemuxEntries.h"
#include "platform/win32/Library.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Size of the buffer in which video pieces are joined; bytes that do not fit are dropped.
constexpr std::int32_t kFrameBuffer = 0x100074;
// A library that keeps answering "nothing yet" for this long has nothing more to give.
constexpr int kMaxWaits = 10000;

const TDemuxCallbacks kLibcodecCallbacks = {
    libcodec_read_header,
    libcodec_demux_fill_buffer,
    [](Tdemuxer*, std::int32_t, std::uint8_t, double) { return -1.0; },
    [](Tdemuxer*, std::int32_t, void*) { return DemuxCtrlNotImplemented; },
    libcodec_demux_close,
    nullptr,
    nullptr,
    nullptr};

Tlibcodec_priv* libPriv(Tdemuxer* d) { return static_cast<Tlibcodec_priv*>(d->priv); }

// Also serves an open that failed halfway, since unset members are skipped. The handle goes before
// the module because p->free points to code inside the module.
void release(Tlibcodec_priv* p) {
  if (p->handle && p->free) p->free(p->handle);
  p->handle = nullptr;
  if (p->module) FreeLibrary(p->module);
  p->module = nullptr;
}

// The packet gets its own copy, because the joining buffer is overwritten by the next frame. Empty
// data still makes a packet, of length zero.
void queueCopy(Tdemux_stream* ds, const std::uint8_t* data, std::int32_t len, std::int64_t pos, double time) {
  Tdemux_packet* dp = NewDemuxPacket(len);
  if (!dp) return;
  if (len > 0) std::memcpy(dp->buffer, data, std::size_t(len));
  dp->pos = pos;
  dp->pts = time;
  dp->flags = 1;
  AddStreamPacket(ds, dp);
}

}  // namespace

std::int32_t OpenLibcodecDemuxer(Tdemuxer* d, const QString& fileName) {
  auto* p = new Tlibcodec_priv();
  p->module = LoadLibraryW(QStringLiteral("libcodec.dll"));
  if (!p->module || !BindProc(p->module, p->init, "Codec_DemuxInit")) {
    release(p);
    delete p;
    return 0;
  }
  p->file_name = fileName;
  // The blocks start as zeros, so a format tag or compression still zero after the open tells the
  // header step that there is no such stream.
  p->audio_format.assign(DemuxAudioBlockSize, 0);
  p->video_format.assign(DemuxVideoBlockSize, 0);
  std::uint8_t* audio = p->audio_format.data();
  std::uint8_t* video = p->video_format.data();
  p->handle = p->init(reinterpret_cast<const char16_t*>(fileName.utf16()), &audio, &video, &p->reported);
  if (!p->handle || !BindProc(p->module, p->process, "Codec_DemuxProcess") || !BindProc(p->module, p->free, "Codec_DemuxFree")) {
    release(p);
    delete p;
    return 0;
  }
  d->priv = p;
  SetDemuxCallbacks(d, kLibcodecCallbacks);
  d->movi_start = 0;
  d->movi_end = p->reported;
  d->seekable = false;
  return 1;
}

std::int32_t libcodec_read_header(Tdemuxer* d) {
  Tlibcodec_priv* p = libPriv(d);
  if (!p) return 0;
  auto* wf = reinterpret_cast<WAVEFORMATEX*>(p->audio_format.data());
  if (wf->wFormatTag) {
    // The library's id comes in the 16-bit tag field and is looked up with 0x10000 added, so
    // 0x0055 is searched as 0x10055. An id the table does not know gives no audio header.
    if (const TAudioCodecInfo* info = FindAudioCodecByID(std::uint32_t(wf->wFormatTag) + 0x10000)) {
      wf->wFormatTag = WORD(info->key);
      Tdemux_audio_header* sh = NewAudioHeader(d, 0);
      // At most 2048 extra bytes are kept. A cbSize of 5000 is cut to 2048, and the copy's cbSize
      // is rewritten to match.
      const std::size_t len = sizeof(WAVEFORMATEX) + std::min<std::size_t>(wf->cbSize, 2048);
      if (sh && (sh->wf = static_cast<WAVEFORMATEX*>(std::calloc(1, len)))) {
        std::memcpy(sh->wf, wf, len);
        sh->wf->cbSize = WORD(len - sizeof(WAVEFORMATEX));
        sh->wf_len = std::int32_t(len);
        // A key wider than 16 bits does not fit the format tag: 0x12345 leaves 0x2345 there, so
        // the full key is kept in format.
        sh->format = info->key <= 0xFFFF ? wf->wFormatTag : info->key;
        sh->i_bps = std::int32_t(wf->nAvgBytesPerSec);
        sh->samplerate = std::int32_t(wf->nSamplesPerSec);
        sh->channels = wf->nChannels;
        d->audio->id = 0;
        d->audio->sh = sh;
        sh->ds = d->audio;
      }
    }
  }
  auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(p->video_format.data());
  if (bih->biCompression && bih->biCompression != 0x34363248) {  // "H264" stands as it is
    const TVideoCodecInfo* info = FindVideoCodecByID(bih->biCompression);
    // An unknown codec becomes zero, which skips the video header below.
    bih->biCompression = info ? info->key : 0;
  }
  if (bih->biCompression) {
    Tdemux_video_header* sh = NewVideoHeader(d, 0);
    // Keeps the copy between a bare header and the whole block: a biSize of 0 is raised to the
    // header's size. The 16 bytes added to the allocation stay zero behind the data.
    const std::size_t len = std::clamp<std::size_t>(bih->biSize, sizeof(BITMAPINFOHEADER), p->video_format.size());
    if (sh && (sh->bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, len + 16)))) {
      std::memcpy(sh->bih, bih, len);
      sh->bih->biSize = DWORD(len);
      sh->format = bih->biCompression;
      sh->width = bih->biWidth;
      sh->height = bih->biHeight;
      sh->fps = sh->frametime = 0;
      FreeStreamPackets(d->video);
      d->video->id = 0;
      d->video->sh = sh;
      sh->ds = d->video;
    }
  }
  p->frame.assign(kFrameBuffer, 0);
  p->frame_len = 0;
  return 1;
}

std::int32_t libcodec_demux_fill_buffer(Tdemuxer* d, Tdemux_stream*) {
  Tlibcodec_priv* p = libPriv(d);
  if (!p || !p->handle) return 0;
  for (int waits = 0; waits < kMaxWaits;) {
    const std::uint8_t* data = nullptr;
    std::int32_t len = 0, part = 0;
    std::int64_t pos = 0;
    double time = 0;
    const std::int32_t r = p->process(p->handle, &data, &len, &pos, &time, &part);
    if (r == DemuxResultEnd || r == DemuxResultError) return 0;
    len = data ? std::max(len, 0) : 0;
    if (r == DemuxResultAudio) {
      if (d->audio->id == -1 || !d->audio->sh) continue;
      queueCopy(d->audio, data, len, pos, time);
      // An empty unit still reports 1, because 0 tells the caller that nothing more comes.
      return std::max(len, 1);
    }
    if (r == DemuxResultVideo) {
      if (d->video->id == -1 || !d->video->sh) continue;
      if (part == 0) {
        queueCopy(d->video, data, len, pos, time);
        return std::max(len, 1);
      }
      // A part of 0 is a whole frame, 1 starts a frame, and other values continue it. A start may
      // use the whole buffer, a continuation only what is left.
      const std::int32_t room = std::int32_t(p->frame.size()) - (part == 1 ? 0 : p->frame_len);
      if (part == 1) {
        const std::int32_t held = p->frame_len;
        // The held frame must be queued before the new piece overwrites the buffer. Pieces of 1000
        // and 500 bytes go out as one packet of 1500 when the next start arrives, with the
        // position and time of the first piece.
        if (held > 0) queueCopy(d->video, p->frame.data(), held, p->frame_pos, p->frame_time);
        std::memcpy(p->frame.data(), data, std::size_t(std::min(len, room)));
        p->frame_len = std::min(len, room);
        p->frame_pos = pos;
        p->frame_time = time;
        if (held > 0) return held;
        continue;
      }
      const std::int32_t n = std::min(len, room);
      if (n > 0) std::memcpy(p->frame.data() + p->frame_len, data, std::size_t(n));
      p->frame_len += std::max(n, 0);
      continue;
    }
    // Only answers without a unit count as waits; units for an absent stream do not. With at least
    // 1 ms for each, the loop gives up after no less than ten seconds of waiting.
    ++waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

void libcodec_demux_close(Tdemuxer* d) {
  if (Tlibcodec_priv* p = libPriv(d)) {
    release(p);
    delete p;
  }
  d->priv = nullptr;
}
