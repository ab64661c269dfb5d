/*
 * Splits an NSV stream into video and audio packets and works out their times. OpenNsvDemuxer
 * wants two marks before it accepts the stream; nsv_read_header then builds the stream headers,
 * running nsv_demux_fill_buffer itself to learn the audio format and, when the source is not a
 * streamed one, to index the whole file. From then on a call of nsv_demux_fill_buffer takes one
 * frame and queues its picture and sound. The state hangs on d->priv: times are counted from
 * base_time, so whoever moves the stream must also reset the frame and audio counters.
 */
#include "demux/nsv/NsvDemuxer.h"
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/CaptionPosts.h"
#include "demux/common/FourCC.h"
#include "demux/common/StreamReaders.h"
#include "demux/splitter/SplitterNetStreams.h"
#include "platform/vcl/Stream.h"
#include "platform/win32/CodePage.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The clone slot stays null here; OpenNsvDemuxer sets demux_clone by hand for streamed sources.
const TDemuxCallbacks kNsvCallbacks = {nsv_read_header, nsv_demux_fill_buffer, nsv_demux_seek, nsv_demux_control,
                                       nsv_demux_close, nullptr,               nullptr,        nullptr};

constexpr std::uint32_t kSyncMark = 0x4E535673;  // "NSVs", big-endian
constexpr std::uint32_t kFileMark = 0x4E535666;  // "NSVf"
// Counted from the last mark found, not from the start of the stream: the first mark gives the
// search for the second a fresh allowance.
constexpr std::int32_t kStreamScanLimit = 0x13FFFF;
constexpr std::int32_t kFileScanBytes = 0x50000;
constexpr std::int32_t kSyncHeader = 17;  // "NSVs", two formats, width, height, rate byte
constexpr std::int32_t kFrameHeader = 7;  // sync offset or marker, then the 5-byte header
constexpr std::int32_t kMaxFileHeader = 16 * 1024 * 1024;
constexpr std::int32_t kDetectFrames = 51;

Tnsv_priv* nsvPriv(Tdemuxer* d) { return static_cast<Tnsv_priv*>(d->priv); }

bool isStreamed(TStream* s) { return dynamic_cast<TStreammingCachedStream*>(s) != nullptr; }

std::uint32_t fourccAt(const std::uint8_t* p) { return ReadDwordLE(p); }

void postMetadata(Tdemuxer* d, const QByteArray& text) {
  QString title = DecodeCodePage(CP_ACP, text);
  // The metadata may go on behind a NUL; the title ends there, while p->metadata keeps all the
  // bytes.
  const qsizetype nul = title.indexOf(QChar(0));
  if (nul >= 0) title.truncate(nul);
  PostStreamTitle(d->mainwnd, title);
}

// The rest of an "NSVf" header whose first `have` bytes (4 to 8: the mark at least) are in head;
// its metadata is taken and posted. False when the header is broken.
bool readFileHeader(Tdemuxer* d, const std::uint8_t* head, std::int32_t have) {
  TStream* s = d->stream;
  std::uint8_t first[8];
  std::memcpy(first, head, std::size_t(have));
  // The caller has already taken 4 or 7 bytes from the stream, so this reads the 4 or 1 still
  // needed for the mark and the size.
  if (StreamRead(s, first + have, 8 - have) != 8 - have) return false;
  const std::uint32_t size = ReadDwordLE(first + 4);
  // The size counts the whole header, mark included. Below 28 the subtraction for metaLen would
  // wrap round; the upper bound keeps a broken size from allocating gigabytes.
  if (size < 28 || size > std::uint32_t(kMaxFileHeader)) return false;
  QByteArray header(qsizetype(size), '\0');
  auto* h = reinterpret_cast<std::uint8_t*>(header.data());
  std::memcpy(h, first, 8);
  if (StreamRead(s, h + 8, std::int32_t(size) - 8) != std::int32_t(size) - 8) return false;
  // The stated metadata length is held to what the header has room for: with a size of 100 and a
  // stated length of 200, 72 bytes are taken.
  const std::uint32_t metaLen = std::min(ReadDwordLE(h + 16), size - 28);
  Tnsv_priv* p = nsvPriv(d);
  p->metadata = header.mid(28, qsizetype(metaLen));
  if (!p->metadata.isEmpty()) postMetadata(d, p->metadata);
  return true;
}

// Takes effect from the next time computed. A byte of 0 gives no rate, and frametime is then 0
// rather than a division by zero. Without a video header there is nothing to set.
void setFrameRate(Tdemuxer* d, std::uint8_t b) {
  Tdemux_video_header* vh = d->v_streams[0];
  if (!vh) return;
  vh->fps = NsvFrameRate(b);
  vh->frametime = vh->fps > 0 ? 1.0 / vh->fps : 0;
}

// The results serve as the wave format tag too; 0 means the sound is left out.
std::uint32_t audioTypeOf(std::uint32_t fourcc) {
  if (fourcc == FourCCOf("MP3 ")) return 85;
  if (fourcc == FourCCOf("AAC ")) return 255;
  if (fourcc == FourCCOf("PCM ")) return 1;
  return 0;
}

// Fills the audio format from the first audio data of the stream; false when it tells nothing.
bool detectAudio(Tdemuxer* d, const std::uint8_t* data, std::int32_t len) {
  Tdemux_audio_header* sh = d->a_streams[0];
  Tnsv_priv* p = nsvPriv(d);
  WAVEFORMATEX* wf = sh->wf;
  // The room behind the structure for codec data; nsv_read_header allocates 16 bytes there.
  const WORD cbMax = WORD(sh->wf_len - sizeof(WAVEFORMATEX));
  std::memset(wf, 0, std::size_t(sh->wf_len));
  if (p->audio_type == 255) {
    std::int32_t rate = 0;
    // An ADTS header takes 7 bytes, so shorter data is not parsed at all and counts as not
    // detected.
    const std::int32_t length = len >= 7 ? ParseADTSHeader(data, &rate, nullptr) : 0;
    if (length <= 0 || rate <= 0) return false;
    // The channel configuration is split over two bytes: the low bit of byte 2 is its top bit, the
    // upper two bits of byte 3 the rest. With 0x50 and 0x80 it is 2. The value 7 is not a channel
    // count and is taken as stereo.
    std::int32_t channels = ((data[2] & 1) << 2) | (data[3] >> 6);
    if (channels > 6) channels = 2;
    wf->nChannels = WORD(channels);
    wf->nSamplesPerSec = DWORD(rate);
    wf->nBlockAlign = WORD(length);
    // An AAC frame holds 1024 samples, so the byte rate follows from this one frame: 372 bytes at
    // 44100 Hz give 16020. The 64-bit product avoids overflow.
    wf->nAvgBytesPerSec = DWORD(std::int64_t(rate) * length / 1024);
    wf->wBitsPerSample = 16;
    if (cbMax >= 5)
      wf->cbSize = WORD(MakeAACConfig(reinterpret_cast<std::uint8_t*>(wf) + sizeof(WAVEFORMATEX), data[2] >> 6, rate, channels));
  } else if (p->audio_type == 85) {
    TMpaFrameHeader h;
    if (ParseMpegAudioHeader(data, len, &h) <= 0) return false;
    wf->nChannels = WORD(h.channels);
    wf->nSamplesPerSec = DWORD(h.samplerate);
    wf->nBlockAlign = WORD(h.length);
    wf->nAvgBytesPerSec = DWORD(h.bitrate * 1000 / 8);
    wf->wBitsPerSample = 16;
    sh->samplerate = h.samplerate;
  } else if (p->audio_type == 1) {
    // PCM data opens with 4 bytes of its own: bits, channels and a 16-bit little-endian rate. 10
    // 02 44 AC means 16 bits, 2 channels, 44100 Hz. A zero in any of the three is refused.
    if (len < 4 || data[0] == 0 || data[1] == 0 || (data[2] | data[3] << 8) == 0) return false;
    wf->wBitsPerSample = data[0];
    wf->nChannels = data[1];
    wf->nSamplesPerSec = DWORD(data[2] | data[3] << 8);
    wf->nBlockAlign = WORD(wf->nChannels * 2);
    wf->nAvgBytesPerSec = wf->nSamplesPerSec * wf->nBlockAlign;
  } else {
    return false;
  }
  wf->wFormatTag = WORD(sh->format);
  sh->channels = wf->nChannels;
  sh->samplerate = std::int32_t(wf->nSamplesPerSec);
  sh->i_bps = std::int32_t(p->audio_type == 1 ? 8 * wf->nAvgBytesPerSec : wf->nAvgBytesPerSec);
  return true;
}

// Copies the bytes, so the caller's buffer may go afterwards. When no packet can be had the data
// is dropped without a word to the caller.
void queue(Tdemux_stream* ds, const std::uint8_t* data, std::int32_t len, double pts, std::int64_t pos) {
  Tdemux_packet* dp = NewDemuxPacket(len);
  if (!dp) return;
  std::memcpy(dp->buffer, data, std::size_t(len));
  dp->pts = pts;
  dp->pos = pos;
  dp->flags = 1;
  AddStreamPacket(ds, dp);
}

// AAC and MP3 run on their own clock, audio_time, moved on by the length of what is queued; PCM
// takes the time of the frame it came in. detectAudio must have filled the wave format first.
void queueAudio(Tdemuxer* d, const std::uint8_t* data, std::int32_t len, std::int64_t pos) {
  Tnsv_priv* p = nsvPriv(d);
  Tdemux_stream* ds = d->audio;
  const WAVEFORMATEX* wf = d->a_streams[0]->wf;
  if (p->audio_type == 255) {
    std::int32_t at = 0;
    // One chunk may hold several ADTS frames; each becomes a packet without its 7-byte header,
    // since the format already carries the configuration.
    while (len - at > 10) {
      std::int32_t rate = 0, blocks = 1;
      // A frame that claims more than the chunk holds is cut at the chunk's end. A length of 7 or
      // less has no sound behind the header and ends the loop, which also keeps it from standing
      // still.
      const std::int32_t length = std::min(ParseADTSHeader(data + at, &rate, &blocks), len - at);
      if (length <= 7) break;
      queue(ds, data + at + 7, length - 7, rate > 0 ? p->audio_time + p->base_time : p->video_pts, pos + at + 7);
      // One block of 1024 samples at 44100 Hz moves the clock on by about 23.2 ms.
      if (rate > 0) p->audio_time += double(blocks) * 1024 / rate;
      at += length;
    }
  } else if (p->audio_type == 85) {
    const std::int32_t kbps = std::int32_t(wf->nAvgBytesPerSec * 8 / 1000);
    queue(ds, data, len, kbps > 0 ? p->audio_time + p->base_time : p->video_pts, pos);
    // The time comes from the byte count and the detected bit rate: 417 bytes at 128 kbit/s are
    // 3336 / 128000, about 26 ms.
    if (kbps > 0) p->audio_time += double(len) * 8 / (kbps * 1000.0);
  } else if (p->audio_type == 1 && len > 4) {
    // The 4 format bytes in front of the samples are not sound and are left out; the position
    // moves with them.
    queue(ds, data + 4, len - 4, p->video_pts, pos + 4);
  }
}

}  // namespace

// Below 0x80 the byte is the rate itself. Above, bits 0 and 1 choose a base of 30, 25 or 24, bit 0
// also applies 1000/1001, and bits 2 to 6 scale it. 0x81 gives 29.97, 0x83 gives 23.976, 0xC5
// gives 59.94.
double NsvFrameRate(std::uint8_t b) {
  if (b < 0x80) return b;
  const std::int32_t t = (b >> 2) & 0x1F;
  // Bit 6 is part of t as well, so with it set t is 16 to 31 and the factor 1 to 16; with it clear
  // the factor runs from 1 down to 1/16.
  double r = (b & 0x40) ? double(t - 15) : 1.0 / (t + 1);
  if (b & 1) r = r * 1000 / 1001;
  switch (b & 3) {
    case 3: return r * 24;
    case 2: return r * 25;
    default: return r * 30;
  }
}

std::int32_t OpenNsvDemuxer(Tdemuxer* d) {
  TStream* s = d->stream;
  std::int64_t first = -1, second = -1;
  if (isStreamed(s)) {
    StreamSeek(s, 0);
    std::uint32_t window = 0;
    std::int64_t pos = 0;
    // A streamed source is read byte by byte through a 4-byte sliding window, so a mark is found
    // at any alignment. Running out of data before the second mark refuses the stream.
    for (std::int32_t since = 0; second < 0 && since <= kStreamScanLimit; ++since) {
      const std::int32_t c = StreamReadChar(s);
      if (c == StreamEndOfData) return 0;
      window = window << 8 | std::uint32_t(c);
      ++pos;
      if (pos >= 4 && (window == kSyncMark || window == kFileMark)) {
        (first < 0 ? first : second) = pos - 4;
        since = 0;
      }
    }
  } else {
    std::vector<std::uint8_t> buf(kFileScanBytes);
    StreamSeek(s, 0);
    const std::int32_t n = std::max(StreamRead(s, buf.data(), kFileScanBytes), 0);
    for (std::int64_t i = 0; i + 4 <= n && second < 0;) {
      const std::uint32_t w = ReadDwordBE(buf.data() + i);
      if (w != kSyncMark && w != kFileMark) {
        ++i;
        continue;
      }
      (first < 0 ? first : second) = i;
      // A file header is stepped over whole, so that metadata which happens to contain a mark does
      // not count as the second one. A size below 8 is not believed, and the scan moves on just
      // behind the mark.
      if (w == kFileMark && i + 8 <= n && ReadDwordLE(buf.data() + i + 4) >= 8)
        i += ReadDwordLE(buf.data() + i + 4);
      else
        i += 4;
    }
  }
  if (second < 0) return 0;
  // The first mark, once the second confirms it: frames before the second are not lost. A
  // stream that cannot go back that far starts at the second.
  if (!StreamSeek(s, first) && !StreamSeek(s, second)) return 0;
  SetDemuxCallbacks(d, kNsvCallbacks);
  if (isStreamed(s)) d->demux_clone = nsv_demux_clone;
  return 1;
}

std::int32_t nsv_read_header(Tdemuxer* d) {
  TStream* s = d->stream;
  // Hung on the demuxer at once, because readFileHeader and nsv_demux_fill_buffer reach it through
  // d->priv. The failing returns below leave it there for nsv_demux_close to delete.
  auto* p = new Tnsv_priv();
  d->priv = p;
  const std::int64_t start = StreamTell(s);
  std::uint8_t sync[kSyncHeader];
  if (StreamRead(s, sync, 4) != 4 || std::memcmp(sync, "NSV", 3) != 0) return 0;
  if (sync[3] == 'f') {
    if (!readFileHeader(d, sync, 4) || StreamRead(s, sync, kSyncHeader) != kSyncHeader || std::memcmp(sync, "NSVs", 4) != 0)
      return 0;
  } else if (sync[3] != 's' || StreamRead(s, sync + 4, kSyncHeader - 4) != kSyncHeader - 4) {
    return 0;
  }
  const std::uint32_t vfmt = fourccAt(sync + 4), afmt = fourccAt(sync + 8);
  const std::int32_t width = sync[12] | sync[13] << 8, height = sync[14] | sync[15] << 8;

  // The assignment in the condition is meant: an audio format that audioTypeOf does not know gives
  // 0 and the stream goes on without sound.
  if (d->audio->id != Tdemux_stream::StreamIdNone && afmt != FourCCOf("NONE") && (p->audio_type = audioTypeOf(afmt))) {
    Tdemux_audio_header* sh = NewAudioHeader(d, 0);
    if (!sh) return 0;
    constexpr std::int32_t kWaveBytes = sizeof(WAVEFORMATEX) + 16;
    sh->wf = static_cast<WAVEFORMATEX*>(std::calloc(1, kWaveBytes));
    if (!sh->wf) return 0;
    sh->wf_len = kWaveBytes;
    sh->format = std::uint32_t(p->audio_type);
    d->audio->id = 0;
    d->audio->sh = sh;
    sh->ds = d->audio;
    StreamSeek(s, start);
    // Reads real frames until one yields the format. No video header exists yet, so pictures are
    // skipped meanwhile. What this queues and counts is thrown away below, and reading starts
    // again at the first frame.
    for (std::int32_t i = 0; i < kDetectFrames && !p->audio_detected; ++i)
      if (nsv_demux_fill_buffer(d, d->audio) != 1) break;
    FreeStreamPackets(d->audio);
    FreeStreamPackets(d->video);
    p->video_pts = p->audio_time = 0;
    p->frame_no = 0;
    if (!StreamSeek(s, start)) return 0;
    if (!p->audio_detected) {
      // Nothing told what the sound is: no pin for it.
      d->a_streams[0] = nullptr;
      FreeAudioHeader(sh);
      d->audio->sh = nullptr;
      d->audio->id = Tdemux_stream::StreamIdFirst;
      p->audio_type = 0;
    }
  }
  p->fps_byte = sync[16];
  p->video_fourcc = vfmt;
  if (d->video->id != Tdemux_stream::StreamIdNone && vfmt != FourCCOf("NONE")) {
    Tdemux_video_header* vh = NewVideoHeader(d, 0);
    if (!vh) return 0;
    vh->format = vfmt;
    vh->width = width;
    vh->height = height;
    // Uncompressed RGB is marked by a compression of 0 in a bitmap header, so its code is not
    // passed on.
    vh->bih = NewBitmapHeader(width, height, vfmt == FourCCOf("RGB3") ? 0 : vfmt, 24, 1);
    if (!vh->bih) return 0;
    setFrameRate(d, p->fps_byte);
    d->video->id = 0;
    d->video->sh = vh;
    vh->ds = d->video;
  }
  if (!d->a_streams[0] && !d->v_streams[0]) return 0;
  if (isStreamed(s)) {
    d->seekable = false;
  } else {
    StreamSeek(s, start);
    // Runs through the file once, skipping the payloads and noting a time and position per frame.
    // The video header and its frame rate must be in place before this, as the index times are
    // computed from them.
    p->indexing = true;
    while (nsv_demux_fill_buffer(d, nullptr) == 1) {
    }
    if (!p->index->empty()) p->duration = p->index->back().pts;
    FreeStreamPackets(d->audio);
    FreeStreamPackets(d->video);
    p->indexing = false;
    p->video_pts = p->audio_time = 0;
    p->frame_no = 0;
    d->seekable = true;
  }
  if (!StreamSeek(s, start)) return 0;
  d->movi_start = start;
  d->movi_end = s->GetSize();
  return 1;
}

std::int32_t nsv_demux_fill_buffer(Tdemuxer* d, Tdemux_stream*) {
  Tnsv_priv* p = nsvPriv(d);
  TStream* s = d->stream;
  if (!p) return 0;
  // The title handed in with the demuxer is used once: it is copied, freed here and cleared, so
  // later calls pass by.
  if (d->init_title) {
    p->metadata = QByteArray(d->init_title);
    std::free(d->init_title);
    d->init_title = nullptr;
    postMetadata(d, p->metadata);
  }
  std::int64_t frameStart = StreamTell(s);
  std::uint8_t h[kSyncHeader];
  if (StreamRead(s, h, kFrameHeader) != kFrameHeader) return 0;
  if (std::memcmp(h, "NSVf", 4) == 0) {
    if (!readFileHeader(d, h, kFrameHeader)) return 0;
    // The index must point at the frame itself, not at the file header in front of it.
    frameStart = StreamTell(s);
    if (StreamRead(s, h, kFrameHeader) != kFrameHeader) return 0;
  }
  bool syncFrame = false;
  std::int32_t syncOffset = 0;
  if (std::memcmp(h, "NSVs", 4) == 0) {
    if (StreamRead(s, h + kFrameHeader, kSyncHeader - kFrameHeader) != kSyncHeader - kFrameHeader) return 0;
    setFrameRate(d, h[16]);
    if (StreamRead(s, h, kFrameHeader) != kFrameHeader) return 0;
    // Signed milliseconds: F6 FF is -10. It shifts the time of this sync frame and no other.
    syncOffset = std::int16_t(h[0] | h[1] << 8);
    syncFrame = true;
  }
  const std::uint8_t* fh = h + 2;
  const std::int32_t auxCount = fh[0] & 15;
  // The video length is 20 bits, low part first, sharing its first byte with the chunk count. 21
  // 03 00 means one auxiliary chunk and 2 + 48 = 50 bytes.
  std::int32_t videoLen = fh[0] >> 4 | fh[1] << 4 | fh[2] << 12;
  const std::int32_t audioLen = fh[3] | fh[4] << 8;

  Tdemux_video_header* vh = d->v_streams[0];
  if (vh) {
    p->video_pts = syncOffset / 1000.0 + p->frame_no * vh->frametime + p->base_time;
    d->video->pts = p->video_pts;
  } else {
    p->video_pts = p->frame_no + p->base_time;
  }
  d->filepos = StreamTell(s);
  for (std::int32_t i = 0; i < auxCount; ++i) {
    std::uint8_t aux[6];
    if (StreamRead(s, aux, 6) != 6) return 0;
    const std::int32_t len = aux[0] | aux[1] << 8;
    // The auxiliary chunks are counted in the video length, each with its 6-byte head. Of 50
    // bytes, a chunk of 10 leaves 34 for the picture. Going below zero means a broken frame.
    videoLen -= 6 + len;
    if (videoLen < 0 || !StreamSkip(s, len)) return 0;
  }
  const std::int64_t videoPos = StreamTell(s);
  if (p->indexing) {
    bool key = syncFrame;
    const std::uint32_t f = p->video_fourcc;
    // These codecs tell a key frame by a clear top bit in the first picture byte; for the others a
    // sync frame counts as key. The byte read here is taken off videoLen, or the skip below would
    // run into the audio.
    if (f == FourCCOf("VP61") || f == FourCCOf("VP62") || f == FourCCOf("VP31")) {
      const std::int32_t c = videoLen > 0 ? StreamReadChar(s) : StreamEndOfData;
      key = c != StreamEndOfData && (c & 0x80) == 0;
      if (c != StreamEndOfData) --videoLen;
    }
    p->index->push_back({p->video_pts, frameStart, key});
  }
  if (!p->indexing && vh && videoLen > 0) {
    if (!ReadStreamPacket(d->video, s, videoLen, p->video_pts, videoPos, 1)) return 0;
  } else if (!StreamSkip(s, videoLen)) {
    return 0;
  }
  if (audioLen > 0) {
    const std::int64_t audioPos = StreamTell(s);
    if (!p->indexing && d->a_streams[0]) {
      // The padding behind the data stays zero, as the vector clears it.
      std::vector<std::uint8_t> audio(std::size_t(audioLen) + DemuxPacketPadding);
      if (StreamRead(s, audio.data(), audioLen) != audioLen) return 0;
      // Tried again on each frame until it succeeds; the chunk that gives the format is queued as
      // well, not lost.
      if (!p->audio_detected) p->audio_detected = detectAudio(d, audio.data(), audioLen);
      if (p->audio_detected) queueAudio(d, audio.data(), audioLen, audioPos);
    } else if (!StreamSkip(s, audioLen)) {
      return 0;
    }
  }
  ++p->frame_no;
  return 1;
}

double nsv_demux_seek(Tdemuxer* d, std::int32_t, std::uint8_t, double seconds) {
  Tnsv_priv* p = nsvPriv(d);
  // Without an index there is no seeking; streamed sources never build one.
  if (!p || p->duration <= 0 || p->index->empty()) return -1.0;
  const std::vector<TNsvIndexEntry>& index = *p->index;
  std::size_t chosen = 0;
  for (std::size_t i = 1; i < index.size() && index[i].pts <= seconds; ++i)
    if (index[i - 1].iskey) chosen = i - 1;
  if (!StreamSeek(d->stream, index[chosen].pos)) return -1.0;
  p->frame_no = 0;
  p->video_pts = p->audio_time = 0;
  // The counters start again at zero and the chosen entry's time becomes the base: from an entry
  // at 12.5 s, the frame n places on is at 12.5 + n * frametime.
  p->base_time = index[chosen].pts;
  return p->base_time;
}

std::int32_t nsv_demux_control(Tdemuxer* d, std::int32_t cmd, void* arg) {
  Tnsv_priv* p = nsvPriv(d);
  if (cmd != DemuxCtrlTimeLength || !p || !arg) return DemuxCtrlNotImplemented;
  *static_cast<double*>(arg) = p->duration;
  return DemuxCtrlExact;
}

void nsv_demux_close(Tdemuxer* d) {
  delete nsvPriv(d);
  d->priv = nullptr;
}

void nsv_demux_clone(Tdemuxer* copy) {
  // The copy arrives with the parent's pointer and gets a state of its own, so both can be closed
  // separately; the index vector is shared through its shared_ptr.
  if (Tnsv_priv* parent = nsvPriv(copy)) copy->priv = new Tnsv_priv(*parent);
}
