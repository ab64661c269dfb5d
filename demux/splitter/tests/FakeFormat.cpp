/*
 * Writes a small test container to bytes and parses it back through the demuxer callbacks. Bytes
 * lays out the magic, the duration, the stream headers, the chapters and the packets, and
 * fake_read_header takes them in exactly that order, so a field added to one must be added to the
 * other. OpenFakeDemuxer checks the magic and installs the callbacks; the header pass then builds
 * a packet index in priv, which seeking and key frame listing use, while fake_fill_buffer reads
 * packets from the stream's current position.
 */
#include "FakeFormat.h"
#include <QFile>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include "demux/splitter/SplitterFormats.h"
#include "foundation/streams/Int64List.h"
#include "platform/vcl/Stream.h"

namespace {
template <class T>
void put(QByteArray& b, T v) {
  // The value goes out as its raw bytes in the machine's own order, so writer and reader must
  // agree on the exact type; Bytes therefore names the width where it matters.
  b.append(reinterpret_cast<const char*>(&v), sizeof(T));
}
void putText(QByteArray& b, const QString& s) {
  const QByteArray u = s.toUtf8();
  // The length takes one byte and counts UTF-8 bytes, not characters, so a text must stay within
  // 255 of them.
  put<std::uint8_t>(b, std::uint8_t(u.size()));
  b.append(u);
}

template <class T>
bool get(TStream* s, T& v) {
  return s->Read(&v, sizeof(T)) == sizeof(T);
}
QString getText(TStream* s) {
  std::uint8_t n = 0;
  if (!get(s, n)) return {};
  QByteArray u(n, 0);
  s->Read(u.data(), n);
  return QString::fromUtf8(u);
}

struct TFakeEntry {
  // Offset of the packet's header, not of its payload, because reading resumes at the header after
  // a seek.
  std::int64_t pos;
  int kind, id;
  double pts;
  int flags;
};

// Made by fake_read_header, held in priv and deleted by fake_close.
struct TFakeState {
  double duration = 0;
  std::int64_t dataStart = 0;
  std::vector<TFakeEntry> index;
};

TFakeState* state(Tdemuxer* d) { return static_cast<TFakeState*>(d->priv); }

void copyLang(char16_t (&dst)[61], const QString& s) {
  // At most 60 UTF-16 units are copied, which leaves the last of the 61 places for the terminator.
  const int n = std::min<int>(60, int(s.size()));
  std::memcpy(dst, s.utf16(), std::size_t(n) * 2);
  dst[n] = 0;
}

std::int32_t fake_read_header(Tdemuxer* d) {
  TStream* s = d->stream;
  s->Seek(4, soBeginning);
  auto* st = new TFakeState;
  // Set before the first read, so the state already belongs to the demuxer when a short or
  // oversized header makes the function return 0.
  d->priv = st;
  std::uint32_t n = 0;
  if (!get(s, st->duration) || !get(s, n) || n > 64) return 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::int32_t kind, id, a, b, dw, dh;
    std::uint32_t format, extraLen;
    std::uint16_t tag;
    double ft;
    if (!get(s, kind) || !get(s, id) || !get(s, format) || !get(s, tag) || !get(s, a) || !get(s, b) || !get(s, ft) ||
        !get(s, dw) || !get(s, dh) || !get(s, extraLen) || extraLen > 4096)
      return 0;
    QByteArray extra(int(extraLen), 0);
    s->Read(extra.data(), std::int32_t(extraLen));
    const QString lang = getText(s);
    if (kind == 0) {
      Tdemux_video_header* sh = NewVideoHeader(d, id);
      if (!sh) return 0;
      // The extra bytes sit directly behind the 40-byte bitmap header and biSize counts both: 10
      // extra bytes give 50.
      sh->bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, 40 + extraLen));
      sh->bih->biSize = 40 + extraLen;
      sh->bih->biWidth = a;
      sh->bih->biHeight = b;
      sh->bih->biCompression = format;
      std::memcpy(reinterpret_cast<char*>(sh->bih) + 40, extra.constData(), extraLen);
      sh->format = format;
      sh->frametime = ft;
      sh->fps = ft > 0 ? 1 / ft : 0;
      sh->disp_w = dw;
      sh->disp_h = dh;
      copyLang(sh->lang, lang);
      // The first video stream of the file becomes the selected one unless an id was already
      // chosen.
      if (d->video->id < 0) d->video->id = id;
    } else if (kind == 1) {
      Tdemux_audio_header* sh = NewAudioHeader(d, id);
      if (!sh) return 0;
      // 18 is the packed size of WAVEFORMATEX, and the extra bytes start right there. The samples
      // are described as 16-bit: 2 channels at 44100 give a block of 4 bytes and 176400 bytes per
      // second.
      sh->wf = static_cast<WAVEFORMATEX*>(std::calloc(1, 18 + extraLen));
      sh->wf_len = std::int32_t(18 + extraLen);
      sh->wf->wFormatTag = tag;
      sh->wf->nChannels = WORD(a);
      sh->wf->nSamplesPerSec = DWORD(b);
      sh->wf->nBlockAlign = WORD(2 * a);
      sh->wf->nAvgBytesPerSec = DWORD(2 * a * b);
      sh->wf->wBitsPerSample = 16;
      sh->wf->cbSize = WORD(extraLen);
      std::memcpy(reinterpret_cast<char*>(sh->wf) + 18, extra.constData(), extraLen);
      sh->format = format;
      sh->channels = a;
      sh->samplerate = b;
      copyLang(sh->lang, lang);
      if (d->audio->id < 0) d->audio->id = id;
    } else {
      Tdemux_sub_header* sh = NewSubHeader(d, id, 0);
      if (!sh) return 0;
      copyLang(sh->lang, lang);
    }
  }
  std::uint32_t chapters = 0;
  if (!get(s, chapters) || chapters > 256) return 0;
  for (std::uint32_t i = 0; i < chapters; ++i) {
    Tmkv_chapter c{};
    get(s, c.start);
    const QString title = getText(s);
    // The zeroed chapter supplies the terminator, since no more than 255 units are copied.
    std::memcpy(c.title, title.utf16(), std::size_t(std::min<int>(255, int(title.size()))) * 2);
    d->chapters.push_back(c);
  }
  d->num_chapters = std::int32_t(d->chapters.size());
  st->dataStart = s->GetPosition();
  d->movi_start = st->dataStart;
  // Index every packet so seeks can land on key frames.
  for (;;) {
    TFakeEntry e{};
    e.pos = s->GetPosition();
    std::int32_t kind, id, flags;
    std::uint32_t len;
    double pts;
    // Only the header has to be complete. A last packet whose payload is cut short still enters
    // the index, and the loop ends when no full header can be read.
    if (!get(s, kind) || !get(s, id) || !get(s, pts) || !get(s, flags) || !get(s, len)) break;
    e.kind = kind;
    e.id = id;
    e.pts = pts;
    e.flags = flags;
    st->index.push_back(e);
    s->Seek(len, soCurrent);
  }
  // Indexing ran to the end of the file, so go back for the first fill to get the first packet.
  s->Seek(st->dataStart, soBeginning);
  return 1;
}

// Handles one packet per call. A packet of a stream that is not selected is skipped and still
// answers 1, so 1 means that reading may go on, not that a packet was queued; 0 is the end of the
// data.
std::int32_t fake_fill_buffer(Tdemuxer* d, Tdemux_stream*) {
  TStream* s = d->stream;
  std::int32_t kind, id, flags;
  std::uint32_t len;
  double pts;
  const std::int64_t pos = s->GetPosition();
  if (!get(s, kind) || !get(s, id) || !get(s, pts) || !get(s, flags) || !get(s, len)) return 0;
  // Thrown after the header is read and before the payload is touched.
  if (flags & 0x100) throw std::runtime_error("damaged packet");
  Tdemux_stream* ds = nullptr;
  if (kind == 0 && d->video && id == d->video->id) ds = d->video;
  if (kind == 1 && d->audio && id == d->audio->id) ds = d->audio;
  if (!ds) {
    s->Seek(len, soCurrent);
    return 1;
  }
  return ReadStreamPacket(ds, s, std::int32_t(len), pts, pos, flags) ? 1 : 0;
}

// With video, lands on the last key frame at or before the time, or on the first one if all are
// later: with keys at 1, 3 and 5, time 4 gives 3 and time 0.5 gives 1. Without video it takes the
// first packet at or after the time, whatever its stream. When nothing fits, the stream is left at
// its end and the answer is -1.
double fake_seek(Tdemuxer* d, std::int32_t flags, std::uint8_t, double pos) {
  TFakeState* st = state(d);
  if (!(flags & SeekAbsolute)) return -1;
  const bool hasVideo = d->video->id >= 0;
  const TFakeEntry* landing = nullptr;
  for (const TFakeEntry& e : st->index) {
    if (hasVideo) {
      if (e.kind == 0 && e.id == d->video->id && e.flags != 0 && (e.pts <= pos || !landing)) landing = &e;
    } else if (e.pts >= pos) {
      landing = &e;
      break;
    }
  }
  if (!landing) {
    d->stream->Seek(0, soEnd);
    return -1;
  }
  d->stream->Seek(landing->pos, soBeginning);
  return landing->pts;
}

std::int32_t fake_control(Tdemuxer* d, std::int32_t cmd, void* arg) {
  if (cmd == DemuxCtrlTimeLength && arg) {
    *static_cast<double*>(arg) = state(d)->duration;
    return DemuxCtrlExact;
  }
  return DemuxCtrlNotImplemented;
}

void fake_close(Tdemuxer* d) {
  delete state(d);
  d->priv = nullptr;
}

void fake_keyframe(Tdemuxer* d, TInt64List* list, std::int64_t offset) {
  // Seconds become 100 ns units before the offset is added: 1.5 gives 15000000.
  for (const TFakeEntry& e : state(d)->index)
    if (e.kind == 0 && e.id == d->video->id && e.flags) list->Add(std::int64_t(e.pts * 1e7) + offset);
}

// The copy shares the index, which never changes after the open.
void fake_clone(Tdemuxer*) {}

const TDemuxCallbacks kFakeCallbacks{fake_read_header, fake_fill_buffer, fake_seek,  fake_control,
                                     fake_close,       nullptr,          fake_clone, fake_keyframe};
}  // namespace

std::int32_t OpenFakeDemuxer(Tdemuxer* d) {
  char magic[4] = {};
  // Reads from the current position, so the stream has to stand at its start.
  if (!d->stream || d->stream->Read(magic, 4) != 4 || std::memcmp(magic, "ZFAK", 4) != 0) return 0;
  SetDemuxCallbacks(d, kFakeCallbacks);
  return 1;
}

void RegisterFakeFormat() {
  constexpr std::uint32_t entries = EntryFileLoad | EntryInputPin | EntryFileList;
  RegisterSplitterFormat({CLSID_TestFakeSplitter, OpenFakeDemuxer, entries, DemuxerKindOther, nullptr});
  RegisterSplitterFormat({CLSID_TestFakePsSplitter, OpenFakeDemuxer, entries, DemuxerKindMpegPS, nullptr});
  RegisterSplitterFormat({CLSID_TestFakeTsSplitter, OpenFakeDemuxer, entries, DemuxerKindMpegTS, nullptr});
}

QByteArray TFakeFile::Bytes() const {
  QByteArray b("ZFAK");
  put(b, duration);
  put<std::uint32_t>(b, std::uint32_t(streams.size()));
  for (const TFakeStream& s : streams) {
    put<std::int32_t>(b, s.kind);
    put<std::int32_t>(b, s.id);
    put<std::uint32_t>(b, s.format);
    put<std::uint16_t>(b, s.tag);
    put<std::int32_t>(b, s.a);
    put<std::int32_t>(b, s.b);
    put<double>(b, s.frametime);
    put<std::int32_t>(b, s.disp_w);
    put<std::int32_t>(b, s.disp_h);
    put<std::uint32_t>(b, std::uint32_t(s.extra.size()));
    b.append(s.extra);
    putText(b, s.lang);
  }
  put<std::uint32_t>(b, std::uint32_t(chapters.size()));
  for (const TFakeChapter& c : chapters) {
    put<std::int64_t>(b, c.start);
    putText(b, c.title);
  }
  for (const TFakePacket& p : packets) {
    put<std::int32_t>(b, p.kind);
    put<std::int32_t>(b, p.id);
    put<double>(b, p.pts);
    // Bit 0x100 carries the failure to fake_fill_buffer, so a packet's own flags must leave it
    // free.
    put<std::int32_t>(b, p.flags | (p.fail ? 0x100 : 0));
    put<std::uint32_t>(b, std::uint32_t(p.data.size()));
    b.append(p.data);
  }
  // Cutting happens after everything is laid out, so the cut can fall in a payload, a packet
  // header or even the stream list.
  if (truncate > 0) b.chop(truncate);
  return b;
}

QString TFakeFile::Write(const QString& dir, const QString& name) const {
  const QString path = dir + QLatin1Char('/') + name;
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(Bytes());
  return path;
}
