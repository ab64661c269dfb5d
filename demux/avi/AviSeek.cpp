// Seeking through the index (a time to index positions for every stream), the key-frame list,
// and the small callbacks.
#include "demux/avi/AviInternal.h"
#include "foundation/streams/Int64List.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cmath>

namespace {

// Turns a target time into index positions by counting entries. avi_demux_seek picks a video key
// frame, recounts frames and audio blocks from the start of the index, and places the audio cursor
// to match; the packet reader goes on from those values. The same index yields the key-frame
// times, and a clone keeps its own cursors over the index of its root. The video id is read here
// unchecked, so callers first make sure that d->video exists.
bool isVideo(const Tdemuxer* d, const Tavi_index_entry& e) { return avi_stream_number(e.ckid) == d->video->id; }
bool isAudio(const Tdemuxer* d, const Tavi_index_entry& e) {
  return d->audio && d->audio->id >= 0 && avi_stream_number(e.ckid) == d->audio->id;
}
bool isKey(const Tavi_index_entry& e) { return (e.flags & AviIndexKeyFrame) != 0; }

// The video entry to start at for frame n counted from entry g: the key frame before the
// target, or one within a frame after it. -1 when the index ends first (lastKey then holds
// the last key frame passed, n what is left).
std::int64_t walkToKeyFrame(const Tdemuxer* d, const std::vector<Tavi_index_entry>& index, std::int64_t g, std::int64_t& n,
                            std::int64_t& lastKey) {
  for (std::int64_t k = g; k < std::int64_t(index.size()); ++k) {
    const Tavi_index_entry& e = index[std::size_t(k)];
    if (!isVideo(d, e)) continue;
    if (isKey(e)) {
      // n drops by one per video entry, so it is 0 at the target and -1 one frame later. With key
      // frames 0 and 10, counted from 0, target 9 meets frame 10 at -1 and takes it; target 8
      // meets it at -2 and goes back to frame 0.
      if (n <= 0) return (n == 0 || n == -1 || lastKey < 0) ? k : lastKey;
      lastKey = k;
    }
    --n;
  }
  return -1;
}

}  // namespace

double avi_demux_seek(Tdemuxer* d, std::int32_t flags, std::uint8_t, double seconds) {
  Tavi_priv* priv = AviPriv(d);
  if (!priv) return -1.0;
  const double current = priv->video_pts;
  if (!d->video || d->video->id < 0 || d->video->id >= Tavi_priv::MaxStreams) return current;
  std::vector<Tavi_index_entry>& index = AviIndex(priv);
  Tdemux_video_header* vsh = d->v_streams[d->video->id];
  if (index.empty() || !vsh) return current;
  const TAVIStreamHeader& vh = priv->stream_headers[std::size_t(d->video->id)];
  // A fraction of the frame count or a time in seconds: 0.5 of 3000 frames gives 1500, and 10
  // seconds at 25 fps gives 250.
  std::int64_t n = ClampedCast<std::int64_t>((flags & SeekFraction) ? double(priv->video_frames) * seconds : seconds * vsh->fps);
  std::int64_t g = (flags & SeekAbsolute) ? 0 : std::clamp<std::int64_t>(d->video->pos, 0, std::int64_t(index.size()));
  if (n > 0) {
    std::int64_t lastKey = -1;
    const std::int64_t oldEnd = std::int64_t(index.size());
    std::int64_t at = walkToKeyFrame(d, index, g, n, lastKey);
    // The target in the last group of pictures: its key frame, before the target (a delta
    // frame cannot be decoded on its own).
    if (at < 0 && n <= 0) at = lastKey >= 0 ? lastKey : g;
    if (at < 0) {
      // A clone cannot add to the index it shares, so the seek gives up before any cursor is
      // touched.
      if (priv->parent) return current;
      avi_extend_index(d);
      // Goes on with the entries just appended, with n and lastKey carried over from the first
      // walk. index refers to the vector itself, so it stays valid when the storage is
      // reallocated.
      for (std::int64_t k = oldEnd; k < std::int64_t(index.size()) && at < 0; ++k) {
        const Tavi_index_entry& e = index[std::size_t(k)];
        if (!isVideo(d, e)) continue;
        --n;
        if (!isKey(e)) continue;
        if (n <= 0)
          at = lastKey >= 0 ? lastKey : 0;
        else
          lastKey = k;
      }
      // The whole file read: a target in its last group of pictures starts at that group's key
      // frame.
      if (at < 0 && n <= 0) at = lastKey >= 0 ? lastKey : 0;
      // Past the last picture: nothing is left to play, by the index or by reading on.
      if (at < 0) {
        at = std::int64_t(index.size());
        priv->video_pos = priv->audio_pos = priv->sub_pos = d->stream->GetSize();
      }
    }
    g = at;
  }
  priv->audio_seek_time = 0;
  // A common start: video_cursor keeps g, while audio_cursor, other_cursor and sub_last are set
  // again at the end.
  priv->other_cursor = priv->audio_cursor = priv->video_cursor = priv->sub_last = g;
  std::int64_t frames = 0;
  // g is an index position that counts chunks of all streams, so the frame number has to be
  // counted. 300 frames at scale 1 and rate 25 give a time stamp of 12 seconds.
  for (std::int64_t k = 0; k < g; ++k)
    if (isVideo(d, index[std::size_t(k)])) ++frames;
  d->video->pack_no = std::int32_t(frames);
  priv->video_frame_no = std::int32_t(frames);
  vsh->num_frames = double(frames);
  vsh->num_frames_decoded = std::int32_t(frames);
  priv->video_pts = vh.dwRate ? double(frames) * vh.dwScale / vh.dwRate : 0;
  d->video->pts = priv->video_pts;
  d->video->pos = g;
  double result = priv->video_pts;
  priv->audio_blocks = 0;

  std::int64_t audioPos = 0;
  bool audioKey = false;
  if (d->audio && d->audio->id >= 0 && d->audio->id < Tavi_priv::MaxStreams) {
    d->audio->pos = d->audio->dpos = 0;
    d->audio->pack_no = 0;
    const Tdemux_audio_header* ash = d->a_streams[d->audio->id];
    const TAVIStreamHeader& ah = priv->stream_headers[std::size_t(d->audio->id)];
    const std::int64_t b = ash && ash->wf ? ash->wf->nBlockAlign : 0;
    // The audio bytes that precede the video time: blocks of 4 bytes at rate 44100 and scale 1
    // give 352800 for 2 seconds. Without a block align it is 0 and audio starts at the first
    // entry.
    std::int64_t T = b && ah.dwScale ? ClampedCast<std::int64_t>(double(b) * priv->video_pts * ah.dwRate / ah.dwScale) : 0;
    if (b && T > 0) {
      std::int64_t lastKey = -1;
      audioPos = -1;
      for (std::int64_t k = 0; k < std::int64_t(index.size()); ++k) {
        const Tavi_index_entry& e = index[std::size_t(k)];
        if (!isAudio(d, e)) continue;
        if (isKey(e)) {
          // Once the bytes are used up, the start is the key entry before this one. With key
          // entries of 1000 bytes and T at 2500, T is -500 at the fourth, so the third is taken,
          // which holds bytes 2000 to 2999.
          if (T <= 0) {
            audioPos = lastKey;
            break;
          }
          lastKey = k;
          audioKey = true;
        }
        T -= (std::int64_t(e.size) + b - 1) / b * b;
      }
      // Bytes left over mean the index ends before the target, so the cursor goes to its end;
      // otherwise the target lies in the last entries and the last key entry serves.
      if (audioPos < 0) audioPos = T > 0 ? std::int64_t(index.size()) : std::max<std::int64_t>(lastKey, 0);
      for (std::int64_t k = 0; k < audioPos; ++k) {
        const Tavi_index_entry& e = index[std::size_t(k)];
        if (!isAudio(d, e)) continue;
        // The same count as in avi_read_packet, so time stamps after the seek continue as if
        // everything before had been read.
        priv->audio_blocks += priv->is_amv || priv->audio_block_size == 0
                                  ? 1
                                  : (std::int64_t(e.size) + priv->audio_block_size - 1) / priv->audio_block_size;
        d->audio->pos = k;
        d->audio->dpos += e.size;
        ++d->audio->pack_no;
      }
      priv->audio_seek_time = ah.dwRate ? double(priv->audio_blocks) * ah.dwScale / ah.dwRate : 0;
    } else {
      audioPos = 0;
    }
  }
  priv->audio_cursor = audioPos;
  // If audio starts earlier in the index than video, other_cursor must start there too or it would
  // pass over those audio entries; the time returned is then the audio's.
  if (audioKey && audioPos < priv->video_cursor) {
    priv->other_cursor = audioPos;
    result = priv->audio_seek_time;
  } else {
    priv->other_cursor = priv->video_cursor;
  }
  // Subtitle entries from here on are handled again, even if they were already shown before the
  // seek.
  priv->sub_last = audioPos;
  return result;
}

void avi_demux_keyframe(Tdemuxer* d, TInt64List* list, std::int64_t offset) {
  Tavi_priv* priv = AviPriv(d);
  if (!priv || !list || !d->video || d->video->id < 0 || d->video->id >= Tavi_priv::MaxStreams) return;
  if (!d->v_streams[d->video->id]) return;
  const TAVIStreamHeader& h = priv->stream_headers[std::size_t(d->video->id)];
  if (!h.dwRate) return;
  // The frame duration in units of 100 ns, rounded to nearest and then up to an even number: scale
  // 1001 and rate 30000 give 333667, which becomes 333668.
  std::int64_t D = (10000000ll * h.dwScale + h.dwRate / 2) / h.dwRate;
  if (D & 1) ++D;
  const std::vector<Tavi_index_entry>& index = AviIndex(priv);
  list->SetCapacity(std::int32_t(std::min<std::int64_t>(list->Capacity() + std::int64_t(index.size()) / 2, TInt64List::MaxListSize)));
  std::int64_t i = 0;
  for (const Tavi_index_entry& e : index) {
    if (!isVideo(d, e)) continue;
    // The first video frame is listed even without the key flag.
    if (i == 0 || isKey(e)) list->Add(i * D + offset);
    ++i;
  }
}

std::int32_t avi_demux_control(Tdemuxer* d, std::int32_t cmd, void* arg) {
  Tavi_priv* priv = AviPriv(d);
  if (!priv || cmd != DemuxCtrlTimeLength || !d->video || d->video->id < 0 || d->video->id >= Tavi_priv::MaxStreams)
    return DemuxCtrlNotImplemented;
  const Tdemux_video_header* vsh = d->v_streams[d->video->id];
  if (priv->video_frames == 0 || !vsh || !(vsh->fps > 0)) return DemuxCtrlUnknown;
  double length = priv->video_frames / vsh->fps;
  // Audio that outlasts the video sets the length, rounded to whole seconds.
  if (d->audio && d->audio->sh && priv->audio_duration > length) length = std::round(priv->audio_duration);
  if (arg) *static_cast<double*>(arg) = length;
  return priv->stream_headers[std::size_t(d->video->id)].dwLength > 1 ? DemuxCtrlExact : DemuxCtrlEstimate;
}

// Clones point into their root's data, so the root must be closed after them.
void avi_demux_close(Tdemuxer* d) {
  delete AviPriv(d);
  d->priv = nullptr;
}

void avi_demux_clone(Tdemuxer* copy) {
  Tavi_priv* parent = AviPriv(copy);
  if (!parent) return;
  auto* priv = new Tavi_priv();
  // A clone of a clone attaches to the root, so parent is never more than one step from the index
  // owner.
  Tavi_priv* root = parent->parent ? parent->parent : parent;
  // Everything but the index, which stays the parent's.
  priv->parent = root;
  priv->scanned = parent->scanned;
  priv->other_cursor = parent->other_cursor;
  priv->audio_cursor = parent->audio_cursor;
  priv->video_cursor = parent->video_cursor;
  priv->sub_last = parent->sub_last;
  priv->idx_offset = parent->idx_offset;
  priv->audio_pos = parent->audio_pos;
  priv->video_pos = parent->video_pos;
  priv->sub_pos = parent->sub_pos;
  priv->video_frame_no = parent->video_frame_no;
  priv->audio_block_size = parent->audio_block_size;
  priv->video_pts = parent->video_pts;
  priv->video_frames = parent->video_frames;
  priv->audio_duration = parent->audio_duration;
  priv->odml = parent->odml;
  priv->main_header = parent->main_header;
  priv->is_amv = parent->is_amv;
  priv->stream_headers = parent->stream_headers;
  priv->stream_count = parent->stream_count;
  copy->priv = priv;
  // avi_add_index_entry ignores clones, so a background scan could achieve nothing here.
  copy->demux_open_progress = nullptr;
}
