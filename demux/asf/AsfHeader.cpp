// The header object: file and stream properties, markers, aspect metadata and the choice of the
// streams to play. The header body is searched by GUID in memory, at most 1 MiB of it.
#include "demux/asf/AsfDemuxer.h"
#include "demux/asf/AsfGuids.h"
#include "demux/common/AudioWaveFormats.h"
#include "demux/common/StreamReaders.h"
#include "demux/common/VideoHeaderProbe.h"
#include "demux/common/EsFormats.h"
#include "platform/vcl/Stream.h"
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::int64_t kMaxHeaderRead = 1048576;
// A title of 249 characters (498 bytes) is still copied; a longer one leaves its chapter untitled.
constexpr std::int32_t kMaxTitleBytes = 499;
constexpr std::uint32_t kDvrFourCC = 0x20525644;  // "DVR "

// A view of the header bytes, which must outlive it. A read outside the range gives 0, so code
// that must tell a missing value from a real 0 asks has() first.
struct THeaderBody {
  const std::uint8_t* p;
  std::int64_t len;
  // Compares n with the room left instead of adding it to at, so a huge length from the file
  // cannot overflow.
  bool has(std::int64_t at, std::int64_t n) const { return at >= 0 && n >= 0 && at <= len && n <= len - at; }
  std::uint32_t word(std::int64_t at) const { return has(at, 2) ? ReadWordLE(p + at) : 0; }
  std::uint32_t dword(std::int64_t at) const { return has(at, 4) ? ReadDwordLE(p + at) : 0; }
  std::uint64_t qword(std::int64_t at) const { return has(at, 8) ? ReadQwordLE(p + at) : 0; }
  std::int64_t find(const GUID& g, std::int64_t from = 0) const { return AsfFindGuid(p, g, from, len); }
};

struct TExtendedProperties {
  double avg_frame_time = 0;  // seconds
  std::int32_t timing_index = -1, frame_index = -1;
  std::vector<std::int32_t> repdata_sizes;
};

// The extended stream properties object of a stream number; false when there is none or the
// buffer runs out inside it.
bool findExtendedProperties(const THeaderBody& h, std::int32_t stream, bool video, TExtendedProperties& out) {
  for (std::int64_t pos = h.find(asf::ExtendedStreamProperties); pos >= 0;
       pos = h.find(asf::ExtendedStreamProperties, pos)) {
    // Offsets count from behind the object header: 64 fixed bytes, with the stream number at 48.
    // An object of another stream is passed over and the search goes on behind its header.
    if (!h.has(pos, 64) || std::int32_t(h.word(pos + 48)) != stream) continue;
    TExtendedProperties e;
    // The file counts in units of 100 ns: 400000 is 0.04 seconds, or 25 frames a second.
    e.avg_frame_time = double(h.qword(pos + 52)) / 10000000.0;
    const std::uint32_t names = h.word(pos + 60), systems = h.word(pos + 62);
    std::int64_t at = pos + 64;
    for (std::uint32_t i = 0; i < names; ++i) {
      if (!h.has(at, 4)) return false;
      // Each name has a two-byte language index and a two-byte length ahead of its bytes.
      at += 4 + h.word(at + 2);
    }
    for (std::uint32_t i = 0; i < systems; ++i) {
      if (!h.has(at, 22)) return false;
      // The index is the system's place in the list, and so also its place in repdata_sizes.
      if (asf::IsGuid(h.p + at, asf::DvrMsTimingExtension)) e.timing_index = std::int32_t(i);
      if (video && asf::IsGuid(h.p + at, asf::DvrMsVideoFrameExtension)) e.frame_index = std::int32_t(i);
      e.repdata_sizes.push_back(std::int32_t(h.word(at + 16)));
      // Each system may carry information behind its 22 bytes.
      at += 22 + std::int64_t(h.dword(at + 18));
    }
    // Assigned only after the whole list was read, so a failure leaves the caller's values alone.
    out = std::move(e);
    return true;
  }
  return false;
}

// A wave format copied from the bytes, at least 18 of them; cbSize never claims more than
// was copied.
bool setWaveFormat(Tdemux_audio_header* sh, const std::uint8_t* data, std::int64_t len) {
  if (len < 0) return false;
  // A 16-byte format without cbSize is padded with zeros to 18, which gives it a cbSize of 0.
  const std::size_t size = std::size_t(std::max<std::int64_t>(len, sizeof(WAVEFORMATEX)));
  auto* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, size));
  if (!wf) return false;
  std::memcpy(wf, data, std::size_t(len));
  // With 20 bytes copied and a cbSize of 10, only 20 - 18 = 2 remain.
  wf->cbSize = WORD(std::min<std::size_t>(wf->cbSize, size - sizeof(WAVEFORMATEX)));
  // The old format goes only once the new one is complete; an earlier failure keeps it.
  std::free(sh->wf);
  sh->wf = wf;
  sh->wf_len = std::int32_t(sizeof(WAVEFORMATEX) + wf->cbSize);
  TakeWaveFormatFields(sh);
  return true;
}

void setVideoHeader(Tdemuxer* d, Tasf_priv* p, const THeaderBody& h, std::int32_t stream, std::int64_t data,
                    std::int64_t len) {
  if (len < 11) return;
  Tdemux_video_header* sh = NewVideoHeader(d, stream);
  if (!sh) return;
  // Eleven bytes with the picture size, flags and format length stand ahead of the bitmap header.
  const std::int64_t bihLen = len - 11;
  const std::size_t alloc = std::size_t(std::max<std::int64_t>(bihLen, sizeof(BITMAPINFOHEADER)));
  auto* bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, alloc));
  if (!bih) return;
  std::memcpy(bih, h.p + data + 11, std::size_t(bihLen));
  // A claim of 60 bytes with 50 present becomes 50. A header cut below 40 is raised to 40 by the
  // next step, which the zero-filled allocation covers.
  if (bihLen < std::int64_t(bih->biSize) && bih->biSize > 40) bih->biSize = DWORD(bihLen);
  // The media type reads the codec data behind the 40 bytes by biSize.
  if (bih->biSize < 40) bih->biSize = 40;
  std::free(sh->bih);
  sh->bih = bih;
  sh->format = bih->biCompression;
  sh->width = sh->disp_w = bih->biWidth;
  // A negative height means rows stored from the top down; the sign stays in bih only.
  sh->height = sh->disp_h = std::abs(bih->biHeight);
  // Placeholder timing of one millisecond, kept when the extended properties give no frame time.
  sh->fps = 1000;
  sh->frametime = 0.001;
  if (bih->biCompression == kDvrFourCC) p->dvr_ms = true;
  TExtendedProperties e;
  if (findExtendedProperties(h, stream, true, e)) {
    p->vid_repdata_sizes = e.repdata_sizes;
    p->vid_ext_timing_index = e.timing_index;
    p->vid_ext_frame_index = e.frame_index;
    if (e.avg_frame_time > 0) {
      p->avg_vid_frame_time = e.avg_frame_time;
      sh->frametime = e.avg_frame_time;
      sh->fps = 1.0 / e.avg_frame_time;
      return;
    }
  }
  p->avg_vid_frame_time = 0;
}

// One stream properties object (pos: its data).
void readStreamProperties(Tdemuxer* d, Tasf_priv* p, const THeaderBody& h, std::int64_t pos) {
  if (!h.has(pos, 54)) return;
  const std::uint32_t type = h.dword(pos), ecType = h.dword(pos + 16);
  const std::int64_t typeLen = h.dword(pos + 40), ecLen = h.dword(pos + 44);
  // The upper bit is not part of the number; the mask keeps it within 0 to 127, the range of the
  // stream tables.
  const std::int32_t stream = std::int32_t(h.p[pos + 48] & 0x7F);
  const std::int64_t data = pos + 54;
  if (!h.has(data, typeLen)) return;
  if (type == asf::VideoMediaType) {
    setVideoHeader(d, p, h, stream, data, typeLen);
  } else if (type == asf::AudioMediaType) {
    Tdemux_audio_header* sh = NewAudioHeader(d, stream);
    if (!sh || !setWaveFormat(sh, h.p + data, typeLen)) return;
    const std::int64_t ec = data + typeLen;
    if (ecType == asf::AudioSpreadType && ecLen >= 5 && h.has(ec, 5)) {
      const std::int32_t packetLen = std::int32_t(h.word(ec + 1)), chunkLen = std::int32_t(h.word(ec + 3));
      p->scrambling_h = h.p[ec];
      // The error-correction data holds the span in one byte, then the packet and chunk lengths. A
      // packet of 2000 bytes in chunks of 500 gives a width of 4; the test avoids dividing by a
      // zero chunk length.
      p->scrambling_w = chunkLen ? packetLen / chunkLen : p->scrambling_w;
      p->scrambling_b = chunkLen;
    } else {
      p->scrambling_h = p->scrambling_w = p->scrambling_b = 1;
    }
  } else if (type == asf::EmbeddedStreamType && typeLen >= 64 && asf::IsGuid(h.p + data, asf::ExtendedAudioStream) &&
             asf::IsDvrMsAudioSubtype(h.p + data + 16)) {
    Tdemux_audio_header* sh = NewAudioHeader(d, stream);
    // The wave format stands behind 64 bytes of embedded description, whose subtype at offset 16
    // was tested above.
    if (sh) setWaveFormat(sh, h.p + data + 64, typeLen - 64);
  }
}

// Marker times count the preroll as the packets do before it is taken off: chapters are put on
// the packets' time line.
void readMarkers(Tdemuxer* d, const Tasf_priv* p, const THeaderBody& h) {
  const std::int64_t pos = h.find(asf::Marker);
  if (pos < 0 || !h.has(pos, 24)) return;
  const std::uint32_t count = h.dword(pos + 16);
  std::int64_t at = pos + 24 + h.word(pos + 22);  // behind the marker object's name
  d->chapters.clear();
  for (std::uint32_t i = 0; i < count && h.has(at, 30); ++i) {
    // Zeroed, so an uncopied title is empty and the last chapter, which has no successor, keeps an
    // end of 0.
    Tmkv_chapter c{};
    // The mask keeps the value positive as a signed number. Times are in 100 ns and the preroll in
    // ms: a marker at 50000000 with a preroll of 3000 becomes 50000000 - 30000000 = 20000000, or 2
    // seconds. Markers inside the preroll start at 0.
    c.start = std::max<std::int64_t>(std::int64_t(h.qword(at + 8) & INT64_MAX) - std::int64_t(p->preroll) * 10000, 0);
    const std::int64_t chars = h.dword(at + 26), bytes = chars * 2;
    if (!h.has(at + 30, bytes)) break;
    if (bytes <= kMaxTitleBytes) {
      std::memcpy(c.title, h.p + at + 30, std::size_t(bytes));
      c.title[std::min<std::int64_t>(chars, 255)] = 0;
    }
    d->chapters.push_back(c);
    at += 30 + bytes;
  }
  // Each chapter ends where the next one starts.
  for (std::size_t i = 0; i + 1 < d->chapters.size(); ++i) d->chapters[i]._end = d->chapters[i + 1].start;
  d->num_chapters = std::int32_t(d->chapters.size());
}

void readAspect(Tdemuxer* d, const THeaderBody& h) {
  const std::int64_t pos = h.find(asf::Metadata);
  if (pos < 0 || !h.has(pos, 2)) return;
  const std::uint32_t records = h.word(pos);
  std::int64_t at = pos + 2;
  std::int64_t x = 0, y = 0;
  for (std::uint32_t i = 0; i < records && h.has(at, 12); ++i) {
    const std::int64_t nameLen = h.word(at + 4), dataLen = h.dword(at + 8);
    const std::int64_t name = at + 12, value = name + nameLen;
    // Both lengths come from the file, so each part is checked before it is read or stepped over.
    if (!h.has(name, nameLen) || !h.has(value, dataLen)) break;
    QString n = QString::fromUtf16(reinterpret_cast<const char16_t*>(h.p + name), qsizetype(nameLen / 2));
    while (n.endsWith(QChar(0))) n.chop(1);
    if (n == QLatin1String("AspectRatioX") && dataLen >= 4) {
      x = std::int32_t(h.dword(value));
    } else if (n == QLatin1String("AspectRatioY") && dataLen >= 4) {
      y = std::int32_t(h.dword(value));
    }
    at = value + dataLen;
  }
  Tdemux_video_header* sh = nullptr;
  // Takes the first video stream that really has a bitmap header, since a failed setup can leave
  // one without.
  for (Tdemux_video_header* v : d->v_streams)
    if (v && v->bih && !sh) sh = v;
  if (sh && x > 0 && y > 0) {
    // The metadata gives the shape of a pixel, and the picture size turns it into the shape of the
    // picture: 720 x 576 with 16:11 gives 11520:6336, which is 20:11. The product is formed in 64
    // bits and then capped.
    sh->aspect_x = std::int32_t(std::min<std::int64_t>(sh->bih->biWidth * x, 0x7FFFFFFF));
    sh->aspect_y = std::int32_t(std::min<std::int64_t>(std::abs(sh->bih->biHeight) * y, 0x7FFFFFFF));
  }
}

bool readFileProperties(Tasf_priv* p, const THeaderBody& h) {
  const std::int64_t pos = h.find(asf::FileProperties);
  if (pos < 0 || !h.has(pos, 80)) return false;
  const std::int32_t size = std::int32_t(h.dword(pos + 72));
  // The packet size divides every position: a file without one cannot be read.
  if (size <= 0 || size > MaxDemuxPacketLen) return false;
  p->packetsize = size;
  p->packet.assign(std::size_t(size), 0);
  // Bits per second to packets per second: 640000 / 8 / 8000 bytes = 10.
  p->packetrate = double(h.dword(pos + 76)) / 8.0 / size;
  // From 100 ns units to whole seconds, so anything shorter than a second becomes 0 and the header
  // read then leaves the file unseekable.
  p->movielength = std::int32_t(std::min<std::uint64_t>(h.qword(pos + 48) / 10000000, 0x7FFFFFFF));
  p->preroll = std::uint32_t(h.qword(pos + 56));
  return true;
}

// The highest bit rate of a kind in the stream bitrate list, or -1.
std::int32_t chooseByBitrate(Tdemuxer* d, const THeaderBody& h, bool video) {
  const std::int64_t pos = h.find(asf::StreamBitrateProperties);
  if (pos < 0) return -1;
  const std::uint32_t count = h.word(pos);
  std::int32_t best = -1;
  std::uint32_t bestRate = 0;
  for (std::uint32_t i = 0; i < count && h.has(pos + 2 + 6 * std::int64_t(i), 6); ++i) {
    const std::int64_t at = pos + 2 + 6 * std::int64_t(i);
    const std::int32_t n = std::int32_t(h.word(at) & 0x7F);
    const std::uint32_t rate = h.dword(at + 2);
    // Only streams that already have a header take part, so the stream properties must be read
    // before this. A number with both kinds of header counts as video.
    const bool isVideo = d->v_streams[n] != nullptr;
    const bool isAudio = !isVideo && d->a_streams[n] != nullptr;
    // The first match is taken even at rate 0; on equal rates the earlier entry stays.
    if ((video ? isVideo : isAudio) && (best < 0 || rate > bestRate)) {
      best = n;
      bestRate = rate;
    }
  }
  return best;
}

// The fallback when neither the bitrate list nor the network record names a usable stream.
std::int32_t lowestWithHeader(Tdemuxer* d, bool video) {
  for (std::int32_t n = 0; n < 128; ++n)
    if (video ? d->v_streams[n] != nullptr : d->a_streams[n] != nullptr) return n;
  return -1;
}

// DVR-MS pictures are MPEG-2: the first sequence header describes them.
void probeDvrMsVideo(Tdemuxer* d) {
  Tdemux_video_header* sh = SelectedVideoHeader(d);
  if (!sh) return;
  // Probed into a separate header, so a failure leaves the stream's own one untouched.
  Tdemux_video_header probe{};
  if (!ProbeMpeg12Video(d->video, &probe)) {
    std::free(probe.bih);
    return;
  }
  std::free(sh->bih);
  // Ownership of the probed bitmap header passes to the stream's header here.
  sh->bih = probe.bih;
  sh->bih->biCompression = EsFourCC("MPG2");
  sh->format = EsMpeg2Video;
  sh->seq_info = probe.seq_info;
  sh->aspect_x = probe.aspect_x;
  sh->aspect_y = probe.aspect_y;
  sh->fps = probe.fps;
  sh->frametime = probe.frametime;
  sh->disp_w = probe.disp_w;
  sh->disp_h = probe.disp_h;
  sh->i_bps = probe.i_bps;
}

// A network stream moves only by reading.
bool skipBytes(Tdemuxer* d, std::int64_t n) {
  if (!d->streaming_ctrl) return StreamSkip(d->stream, n);
  std::uint8_t scratch[4096];
  while (n > 0) {
    const std::int32_t part = std::int32_t(std::min<std::int64_t>(n, sizeof scratch));
    // A short read is a failure, because the position would no longer be the one the caller counts
    // on.
    if (StreamRead(d->stream, scratch, part) != part) return false;
    n -= part;
  }
  return true;
}

}  // namespace

// Expects the first 30 bytes of the file in p->header and the stream right behind them. The stream
// properties come first, then the file properties, the markers and the data object, and last the
// choice of streams, which needs the headers made before. On failure 0 is returned, and whatever
// was set up by then stays in the demuxer.
std::int32_t AsfReadHeader(Tdemuxer* d) {
  Tasf_priv* p = AsfPriv(d);
  TStream* s = d->stream;
  if (!p || !s) return 0;
  d->seekable = false;
  // The object's size includes the 30 bytes already read.
  const std::int64_t bodySize = std::int64_t(ReadQwordLE(p->header + 16)) - 30;
  if (bodySize <= 0) return 0;
  std::vector<std::uint8_t> body(std::size_t(std::min(bodySize, kMaxHeaderRead)));
  if (StreamRead(s, body.data(), std::int32_t(body.size())) != std::int32_t(body.size())) return 0;
  // The part beyond the limit is passed over unread, since the data object is expected directly
  // behind the header.
  if (bodySize > kMaxHeaderRead && !skipBytes(d, bodySize - kMaxHeaderRead)) return 0;
  if (StreamEof(s)) return 0;
  const THeaderBody h{body.data(), std::int64_t(body.size())};

  // DVR-MS sound is described inside an embedded stream properties object.
  std::int64_t scanFrom = 0;
  if (const std::int64_t ext = h.find(asf::ExtendedAudioStream); ext >= 0) {
    // The search result lies 24 bytes behind the embedded GUID; taking them off starts the
    // backward search at the GUID itself, and so finds the nearest stream properties object ahead
    // of it.
    const std::int64_t props = AsfFindGuidBackwards(h.p, asf::StreamProperties, ext - asf::ObjectHeaderSize);
    if (props >= 0 && h.has(props, 54)) {
      readStreamProperties(d, p, h, props);
      TExtendedProperties e;
      if (findExtendedProperties(h, std::int32_t(h.p[props + 48] & 0x7F), false, e)) {
        p->aud_repdata_sizes = e.repdata_sizes;
        p->aud_ext_timing_index = e.timing_index;
      }
    }
    // The scan below starts behind the embedded GUID, so the object just read is not taken a
    // second time.
    scanFrom = ext;
  }
  for (std::int64_t pos = h.find(asf::StreamProperties, scanFrom); pos >= 0; pos = h.find(asf::StreamProperties, pos))
    readStreamProperties(d, p, h, pos);

  // Must come before the markers, which take the preroll off their times.
  if (!readFileProperties(p, h)) return 0;
  if (h.find(asf::ContentEncryption) >= 0 || h.find(asf::ExtendedContentEncryption) >= 0) return 0;
  readMarkers(d, p, h);
  readAspect(d, h);
  if (const std::int64_t cd = h.find(asf::ContentDescription); cd >= 0) {
    std::int64_t total = 0;
    // Five two-byte lengths, then the five texts; a description that does not fit the buffer fails
    // the header.
    for (int i = 0; i < 5; ++i) total += h.word(cd + 2 * i);
    if (!h.has(cd + 10, total)) return 0;
  }

  // The data object follows the header.
  std::uint8_t guid[16];
  if (StreamRead(s, guid, 16) != 16 || !asf::IsGuid(guid, asf::Data)) return 0;
  // The object's size counts from its GUID, so the 16 bytes just read are taken off the position.
  const std::int64_t dataStart = StreamTell(s) - 16;
  std::uint8_t sizeBytes[8];
  if (StreamRead(s, sizeBytes, 8) != 8) return 0;
  const std::uint64_t dataSize = ReadQwordLE(sizeBytes);
  // Another 26 bytes (file id, packet count and a reserved field) separate the size from the first
  // packet.
  d->movi_start = StreamTell(s) + 26;
  if (d->streaming_ctrl && !skipBytes(d, 26)) return 0;
  // A size that would overflow the sum means no known end; the file size then limits it where
  // there is one.
  d->movi_end = dataSize > std::uint64_t(INT64_MAX - dataStart) ? INT64_MAX : dataStart + std::int64_t(dataSize);
  // A data object claiming more than the file holds ends with the file.
  if (const std::int64_t size = s->GetSize(); size > 0 && d->movi_end > size) d->movi_end = size;

  std::int32_t vid = -1, aid = -1;
  const Tstreaming_ctrl* ctrl = d->streaming_ctrl;
  if (!ctrl && s->GetSize() > 0) {
    // Leaves the stream position as it was, so it can run between the data header and the first
    // seek.
    AsfReadSimpleIndex(d);
    vid = chooseByBitrate(d, h, true);
    aid = chooseByBitrate(d, h, false);
  } else if (ctrl && ctrl->bandwidth && ctrl->data) {
    const auto* net = static_cast<const Tasf_streaming_ctrl*>(ctrl->data);
    aid = net->audio_id;
    vid = net->video_id;
  }
  // An unusable choice, or a stream without a header, is replaced by the lowest number that has
  // one.
  if (vid < 0 || vid >= Tdemuxer::MaxStreamIds || !d->v_streams[vid]) vid = lowestWithHeader(d, true);
  if (aid < 0 || aid >= Tdemuxer::MaxStreamIds || !d->a_streams[aid]) aid = lowestWithHeader(d, false);
  // One kind is enough: files with only sound or only pictures are accepted.
  if (vid < 0 && aid < 0) return 0;
  d->video->id = vid >= 0 ? vid : Tdemux_stream::StreamIdNone;
  d->audio->id = aid >= 0 ? aid : Tdemux_stream::StreamIdNone;
  if (vid >= 0) {
    d->video->sh = d->v_streams[vid];
    d->v_streams[vid]->ds = d->video;
  }
  if (aid >= 0) {
    d->audio->sh = d->a_streams[aid];
    d->a_streams[aid]->ds = d->audio;
  }

  d->seekable = d->movi_start < d->movi_end && p->movielength >= 1;
  // A network stream already stands at the first packet (its header was read to there).
  if (d->seekable && !ctrl) AsfSeek(d, SeekAbsolute, 0, 0);
  // The probe reads packets through the selected video stream, so it runs after the selection and
  // the reading position is set back afterwards.
  if (p->dvr_ms && vid >= 0 && d->seekable && !ctrl) {
    probeDvrMsVideo(d);
    AsfSeek(d, SeekAbsolute, 0, 0);
  }
  // Packets queued by the probe or the seeks would otherwise be delivered ahead of the first one.
  FreeStreamPackets(d->audio);
  FreeStreamPackets(d->video);
  // The probe may have reached the end of the data; the marks must not end the real reading.
  d->audio->eof = d->video->eof = 0;
  // Reading starts with the first packet again.
  if (d->seekable && !ctrl && StreamSeek(s, d->movi_start)) d->filepos = d->movi_start;
  p->ResetFrameFinder();
  return 1;
}
