/*
 * Runs a demuxer on a worker thread and hands its packets to a callback as timed samples. Open,
 * OpenStream, Start and Close queue requests and return at once; the worker takes them in order
 * and reports each outcome through OnStatus. FSession decides whether a push may go on: a push
 * carries the number it was started with and ends once the current number differs. Stop, Pause and
 * a new Start therefore only have to raise it, while FPushing lets a caller wait until the push is
 * really over. FLock guards the request queue and FPushing.
 */
#include "outside/wmvcore/WmvReader.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <cstdio>
#include <cstring>
#include "outside/wmvcore/WmvMediaType.h"
#include "platform/dshow/MediaGuids.h"

namespace {

// One compressed sample, lent to the callback.
class TWmvBuffer final : public INSSBuffer {
 public:
  // The clone holds its own reference to the data, so the sample outlives the reader's unref of
  // the packet. If cloning fails FPacket is null, and the getters report an empty buffer.
  explicit TWmvBuffer(AVPacket* packet) : FPacket(av_packet_clone(packet)) {}
  ~TWmvBuffer() { av_packet_free(&FPacket); }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid != IUnknown::iid && riid != INSSBuffer::iid) return *ppv = nullptr, E_NOINTERFACE;
    *ppv = static_cast<INSSBuffer*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++FRefs; }
  ULONG Release() override {
    const ULONG n = --FRefs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetLength(DWORD* length) override {
    if (!length) return E_POINTER;
    *length = FPacket ? DWORD(FPacket->size) : 0;
    return S_OK;
  }
  HRESULT GetBufferAndLength(BYTE** buffer, DWORD* length) override {
    if (!buffer || !length) return E_POINTER;
    *buffer = FPacket ? FPacket->data : nullptr;
    *length = FPacket ? DWORD(FPacket->size) : 0;
    return S_OK;
  }

 private:
  std::atomic<ULONG> FRefs{1};
  AVPacket* FPacket;
};

// One stream of the profile: its number and media type.
class TWmvStreamConfig final : public IWMStreamConfig, public IWMMediaProps {
 public:
  // Takes a copy of the stream's description, so the object stays usable after the reader closes
  // or opens something else.
  explicit TWmvStreamConfig(const TWmvReader::TStreamInfo& s) : FStream(s) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IUnknown::iid || riid == IWMStreamConfig::iid) *ppv = static_cast<IWMStreamConfig*>(this);
    else if (riid == IWMMediaProps::iid) *ppv = static_cast<IWMMediaProps*>(this);
    else return *ppv = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++FRefs; }
  ULONG Release() override {
    const ULONG n = --FRefs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetStreamType(GUID* type) override { return GetType(type); }
  HRESULT GetStreamNumber(WORD* number) override {
    if (!number) return E_POINTER;
    *number = FStream.number;
    return S_OK;
  }
  HRESULT GetType(GUID* type) override {
    // The cast needs a whole record in mediaType; doOpen keeps only streams whose media type is
    // not empty.
    if (!type) return E_POINTER;
    *type = reinterpret_cast<const WM_MEDIA_TYPE*>(FStream.mediaType.data())->majortype;
    return S_OK;
  }
  // Meant to be called twice: with a null type to learn the size, then with a buffer of at least
  // that size. A buffer that is too small also gets the needed size back.
  HRESULT GetMediaType(WM_MEDIA_TYPE* type, DWORD* size) override {
    if (!size) return E_POINTER;
    const DWORD need = DWORD(FStream.mediaType.size());
    if (!type) {
      *size = need;
      return S_OK;
    }
    if (*size < need) {
      *size = need;
      return E_INVALIDARG;  // the buffer is too small
    }
    std::memcpy(type, FStream.mediaType.data(), need);
    // The format block lies behind the record in the caller's buffer.
    type->pbFormat = type->cbFormat ? reinterpret_cast<BYTE*>(type) + sizeof(WM_MEDIA_TYPE) : nullptr;
    return S_OK;
  }

 private:
  std::atomic<ULONG> FRefs{1};
  TWmvReader::TStreamInfo FStream;
};

int readStream(void* opaque, uint8_t* buf, int size) {
  ULONG got = 0;
  const HRESULT hr = static_cast<IStream*>(opaque)->Read(buf, ULONG(size), &got);
  // FFmpeg expects a negative code on failure, and its own end-of-file code instead of a count of
  // 0.
  if (FAILED(hr)) return AVERROR(EIO);
  return got == 0 ? AVERROR_EOF : int(got);
}

int64_t seekStream(void* opaque, int64_t offset, int whence) {
  auto* s = static_cast<IStream*>(opaque);
  // FFmpeg also asks for the total size through the seek callback; this must answer without moving
  // the position.
  if (whence == AVSEEK_SIZE) {
    STATSTG st{};
    if (FAILED(s->Stat(&st, STATFLAG_NONAME))) return -1;
    return int64_t(st.cbSize.QuadPart);
  }
  LARGE_INTEGER move{};
  move.QuadPart = offset;
  ULARGE_INTEGER now{};
  const DWORD origin = whence == SEEK_CUR ? STREAM_SEEK_CUR : whence == SEEK_END ? STREAM_SEEK_END : STREAM_SEEK_SET;
  if (FAILED(s->Seek(move, origin, &now))) return -1;
  return int64_t(now.QuadPart);
}

// The play duration (less the preroll) of an ASF header's file properties;
// false when the bytes hold none.
bool asfFileProperties(const std::vector<BYTE>& head, QWORD& duration) {
  static const BYTE kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                           0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
  // Reads a little-endian number by starting at its highest byte: the bytes 10 27 (hex) give
  // 0x2710, or 10,000.
  auto le = [&](std::size_t at, int bytes) {
    QWORD v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | head[at + std::size_t(i)];
    return v;
  };
  // Each step needs 92 bytes left, which covers the furthest read below, ending at at + 88.
  for (std::size_t at = 30; at + 92 <= head.size();) {
    const QWORD size = le(at + 16, 8);
    if (std::memcmp(head.data() + at, kFileProperties, 16) == 0) {
      const QWORD play = le(at + 64, 8), prerollMs = le(at + 80, 8);
      // The preroll is in milliseconds and the play time in 100 ns units, hence the 10,000. A play
      // time of 50,000,000 with a preroll of 3,000 leaves 20,000,000, or 2 seconds. The comparison
      // prevents unsigned wrap-around when the preroll is the longer.
      duration = play > prerollMs * 10000 ? play - prerollMs * 10000 : 0;
      return true;
    }
    // The id and size fields alone take 24 bytes. A smaller size, above all 0, could keep the walk
    // from moving on, and one larger than the buffer would lead past its end.
    if (size < 24 || size > head.size()) return false;
    at += std::size_t(size);
  }
  return false;
}

std::vector<BYTE> firstBytes(const std::string& path, IStream* stream) {
  std::vector<BYTE> head(64 * 1024);
  if (stream) {
    ULONG got = 0;
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    stream->Read(head.data(), ULONG(head.size()), &got);
    // Back to the start, because the demuxer reads the same stream from its current position
    // afterwards.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    head.resize(got);
    return head;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  return head;
}

// The runtime's network addresses in FFmpeg's protocols: "mms" tries HTTP streaming first.
std::vector<std::string> candidates(const std::string& url) {
  // An address that does not start with exactly this lower-case prefix is passed on unchanged.
  if (url.rfind("mms://", 0) == 0) return {"mmsh://" + url.substr(6), "mmst://" + url.substr(6)};
  return {url};
}

std::string utf8Of(LPCWSTR text) {
  std::string out;
  for (const char16_t* p = reinterpret_cast<const char16_t*>(text); p && *p; ++p) {
    char32_t c = *p;
    // Joins a surrogate pair: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. Looking at
    // p[1] stays inside the string, as the terminating zero is there at the latest. A surrogate
    // without its partner is encoded by itself in three bytes.
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F)), out += char(0x80 | ((c >> 6) & 0x3F)),
          out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

// The thread starts before the members declared after FWorker are initialised. Until a request
// arrives, run touches only FLock, FCond and FRequests, so these must stay declared ahead of it.
TWmvReader::TWmvReader() : FWorker([this] { run(); }) {}

// The order matters: the push is ended first, or the worker would not get to Quit, and only after
// the join can the demuxer and the callback be let go without the worker using them.
TWmvReader::~TWmvReader() {
  halt(true);
  post({TCommand::Quit});
  FWorker.join();
  doClose();
  setCallback(nullptr, nullptr);
}

HRESULT TWmvReader::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Several bases bring their own IUnknown, so the IWMReader one is always given out for it; COM
  // requires one identity per object.
  if (riid == IUnknown::iid || riid == IWMReader::iid) *ppv = static_cast<IWMReader*>(this);
  else if (riid == IWMReaderAdvanced::iid || riid == IWMReaderAdvanced2::iid) *ppv = static_cast<IWMReaderAdvanced2*>(this);
  else if (riid == IWMHeaderInfo::iid) *ppv = static_cast<IWMHeaderInfo*>(this);
  else if (riid == IWMProfile::iid) *ppv = static_cast<IWMProfile*>(this);
  else return *ppv = nullptr, E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG TWmvReader::AddRef() { return ++FRefs; }

ULONG TWmvReader::Release() {
  const ULONG n = --FRefs;
  if (n == 0) delete this;
  return n;
}

void TWmvReader::setCallback(IWMReaderCallback* callback, void* context) {
  // The new reference is taken before the old one is dropped, so setting the same callback again
  // cannot destroy it. FAdvanced holds a reference of its own, and without that interface doStart
  // has nowhere to deliver samples.
  if (callback) callback->AddRef();
  if (FCallback) FCallback->Release();
  if (FAdvanced) FAdvanced->Release();
  FCallback = callback;
  FAdvanced = nullptr;
  if (callback) callback->QueryInterface(IWMReaderCallbackAdvanced::iid, reinterpret_cast<void**>(&FAdvanced));
  FContext = context;
}

void TWmvReader::post(TRequest r) {
  {
    std::lock_guard<std::mutex> g(FLock);
    FRequests.push_back(r);
  }
  // Wakes all waiters, since the worker and a waiting halt share this condition.
  FCond.notify_all();
}

void TWmvReader::run() {
  for (;;) {
    TRequest r;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FCond.wait(lock, [&] { return !FRequests.empty(); });
      r = FRequests.front();
      FRequests.pop_front();
      // A start taken is a push: a halt from now on waits for its end.
      if (r.command == TCommand::Start) FPushing = true;
    }
    // Requests run outside the lock, so a callback may call Start, Stop or Close from within
    // without a deadlock.
    switch (r.command) {
      case TCommand::Open: doOpen(); break;
      case TCommand::Start: doStart(r.start, r.session); break;
      case TCommand::Close:
        doClose();
        status(WMT_CLOSED, S_OK);
        break;
      case TCommand::Quit: return;
    }
  }
}

void TWmvReader::status(WMT_STATUS s, HRESULT hr) {
  if (FCallback) FCallback->OnStatus(s, hr, WMT_TYPE_DWORD, nullptr, FContext);
}

HRESULT TWmvReader::Open(LPCWSTR url, IWMReaderCallback* callback, void* context) {
  if (!url || !callback) return E_POINTER;
  // Ends the running push and, unless called on the worker thread, waits for it, so that
  // setCallback below does not release a callback the push is still using.
  halt(true);
  {
    std::lock_guard<std::mutex> g(FLock);
    FUrl = utf8Of(url);
  }
  setCallback(callback, context);
  post({TCommand::Open});
  return S_OK;
}

HRESULT TWmvReader::OpenStream(IStream* stream, IWMReaderCallback* callback, void* context) {
  if (!stream || !callback) return E_POINTER;
  halt(true);
  // Referenced before the old source is released, which matters when the same stream is opened
  // again.
  stream->AddRef();
  {
    std::lock_guard<std::mutex> g(FLock);
    if (FSource) FSource->Release();
    FSource = stream;
    FUrl.clear();
  }
  setCallback(callback, context);
  post({TCommand::Open});
  return S_OK;
}

void TWmvReader::doOpen() {
  doClose();
  HRESULT hr = S_OK;
  int err = -1;
  // A file or stream names its length in its header; a network broadcast has none.
  const bool network = !FSource && FUrl.find("://") != std::string::npos;
  QWORD headerDuration = 0;
  const bool described = !network && asfFileProperties(firstBytes(FUrl, FSource), headerDuration);
  if (FSource) {
    constexpr int kBuffer = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    FIo = avio_alloc_context(buffer, kBuffer, 0, FSource, readStream, nullptr, seekStream);
    FFormat = avformat_alloc_context();
    FFormat->pb = FIo;
    // Tells FFmpeg that the I/O context is the caller's: avformat_close_input leaves it alone, and
    // doClose frees it.
    FFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    err = avformat_open_input(&FFormat, nullptr, nullptr, nullptr);
  } else {
    for (const std::string& u : candidates(FUrl)) {
      // A failed open frees the context and sets FFormat to null, so the next candidate starts
      // afresh.
      err = avformat_open_input(&FFormat, u.c_str(), nullptr, nullptr);
      if (err >= 0) break;
    }
  }
  if (err >= 0) err = avformat_find_stream_info(FFormat, nullptr);
  if (err < 0) {
    hr = E_FAIL;
    doClose();
  } else {
    for (unsigned i = 0; i < FFormat->nb_streams; ++i) {
      const AVStream* st = FFormat->streams[i];
      TStreamInfo s;
      s.index = int(i);
      // The container's own stream id is used if it lies in 1 to 127, otherwise the position
      // counted from 1: an id of 0 at index 2 gives number 3.
      s.number = WORD(st->id > 0 && st->id < 128 ? st->id : int(i) + 1);
      s.mediaType = WmvMediaTypeOf(*st->codecpar);
      if (!s.mediaType.empty()) FStreams.push_back(std::move(s));
    }
    const bool known = FFormat->duration != AV_NOPTS_VALUE && FFormat->duration > 0;
    if (described) {
      // A saved broadcast is a file all the same: it has an end, and is not opened again.
      FDuration = known ? QWORD(FFormat->duration) * 10 : std::max<QWORD>(headerDuration, 1);
    } else {
      // Without a header to go by, a stream counts as live if it has no length or its input cannot
      // seek.
      const bool live = !known || (FFormat->pb && !(FFormat->pb->seekable & AVIO_SEEKABLE_NORMAL));
      FDuration = live ? 0 : QWORD(FFormat->duration) * 10;
    }
  }
  status(WMT_OPENED, hr);
}

void TWmvReader::doClose() {
  // The demuxer goes first because it reads through FIo. FIo's buffer is freed through the
  // context, as FFmpeg may have replaced the one allocated in doOpen, and avio_context_free does
  // not free it.
  if (FFormat) avformat_close_input(&FFormat);
  if (FIo) {
    av_freep(&FIo->buffer);
    avio_context_free(&FIo);
  }
  FStreams.clear();
  FDuration = 0;
}

void TWmvReader::dropQueuedStarts() {
  // Open, Close and Quit requests stay queued in their order; only starts are dropped.
  for (auto it = FRequests.begin(); it != FRequests.end();)
    it = it->command == TCommand::Start ? FRequests.erase(it) : it + 1;
}

void TWmvReader::halt(bool wait) {
  std::unique_lock<std::mutex> lock(FLock);
  // Start requests not yet taken go with the push.
  dropQueuedStarts();
  // The push loop sees the new number before its next packet. On the worker thread waiting is
  // skipped, as the push would be waiting for itself.
  ++FSession;
  if (wait && std::this_thread::get_id() != FWorker.get_id()) FCond.wait(lock, [&] { return !FPushing; });
}

HRESULT TWmvReader::Start(QWORD start, QWORD, float, void*) {
  std::lock_guard<std::mutex> g(FLock);
  dropQueuedStarts();
  // Raising the session ends a running push and marks this request as the current one: with push 4
  // running, the request carries 5, the loop for 4 stops, and the worker then takes 5.
  FRequests.push_back({TCommand::Start, start, ++FSession});
  FCond.notify_all();
  return S_OK;
}

// Stop and Pause do not wait: the push may be held in the callback, which lets go once the
// caller stops taking samples.
HRESULT TWmvReader::Stop() {
  halt(false);
  return S_OK;
}

HRESULT TWmvReader::Pause() {
  halt(false);
  return S_OK;
}

HRESULT TWmvReader::Close() {
  // No wait is needed: the worker reaches the Close request only after leaving the push, so the
  // demuxer is not closed under it.
  halt(false);
  post({TCommand::Close});
  return S_OK;
}

void TWmvReader::doStart(QWORD start, unsigned session) {
  // Clears FPushing however doStart is left, including the early return; otherwise a waiting halt
  // would block for good.
  struct TPushEnd {
    TWmvReader* r;
    ~TPushEnd() {
      {
        std::lock_guard<std::mutex> g(r->FLock);
        r->FPushing = false;
      }
      r->FCond.notify_all();
    }
  } end{this};
  // A halt may have come between taking the request and this point. Such a start ends without any
  // status, as does one after a failed open.
  if (!FFormat || FSession != session) return;
  // From the key frame at or before the start.
  const int64_t target = int64_t(start / 10) + (FFormat->start_time != AV_NOPTS_VALUE ? FFormat->start_time : 0);
  // The stream index -1 makes the target count in microseconds, hence the division by 10 above. A
  // live stream, with a duration of 0, is read from where it stands.
  if (FDuration > 0) av_seek_frame(FFormat, -1, target, AVSEEK_FLAG_BACKWARD);
  status(WMT_STARTED, S_OK);
  AVPacket* packet = av_packet_alloc();
  bool ended = false;
  while (FSession == session) {
    const int err = av_read_frame(FFormat, packet);
    if (err < 0) {
      // Only a push that runs out of packets reports WMT_EOF; a halted one ends silently.
      ended = true;
      break;
    }
    for (const TStreamInfo& s : FStreams) {
      if (s.index != packet->stream_index) continue;
      // This leaves only the stream loop, so the skipped packet is still unreferenced below.
      if (FManual && !FReceive.count(s.number)) break;
      const AVRational tb = FFormat->streams[s.index]->time_base;
      const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      // Rescales the stream's time base to 100 ns units: 1,500 at 1/1000 s becomes 15,000,000.
      // Negative times become 0, as QWORD is unsigned.
      const QWORD time = pts == AV_NOPTS_VALUE ? 0 : QWORD(std::max<int64_t>(0, av_rescale_q(pts, tb, AVRational{1, 10000000})));
      const QWORD duration = QWORD(std::max<int64_t>(0, av_rescale_q(packet->duration, tb, AVRational{1, 10000000})));
      const DWORD flags = (packet->flags & AV_PKT_FLAG_KEY) ? WM_SF_CLEANPOINT : 0;
      auto* buffer = new TWmvBuffer(packet);
      if (FAdvanced) FAdvanced->OnStreamSample(s.number, time, duration, flags, buffer, FContext);
      // Drops the reference the buffer was created with; a callback that wants to keep the sample
      // must add its own.
      buffer->Release();
      break;
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  if (ended) status(WMT_EOF, S_OK);
}

HRESULT TWmvReader::SetUserProvidedClock(BOOL) { return S_OK; }

HRESULT TWmvReader::SetManualStreamSelection(BOOL selection) {
  FManual = selection != FALSE;
  return S_OK;
}

HRESULT TWmvReader::SetReceiveStreamSamples(WORD streamNumber, BOOL receive) {
  // The set is consulted only while manual selection is on, and is kept when that is switched off
  // or another source is opened.
  if (receive) FReceive.insert(streamNumber);
  else FReceive.erase(streamNumber);
  return S_OK;
}

HRESULT TWmvReader::GetDownloadProgress(DWORD* percent, QWORD* bytesDownloaded, QWORD* downloadTime) {
  if (percent) *percent = 100;
  // This is the current read position in the input, so a seek changes it as well.
  if (bytesDownloaded) *bytesDownloaded = FFormat && FFormat->pb ? QWORD(std::max<int64_t>(0, avio_tell(FFormat->pb))) : 0;
  if (downloadTime) *downloadTime = 0;
  return S_OK;
}

HRESULT TWmvReader::GetAttributeByName(WORD* streamNumber, LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value,
                                       WORD* length) {
  if (!streamNumber || !name || !type || !length) return E_POINTER;
  // Only the file-wide "Duration", asked for with stream number 0, is known.
  if (utf8Of(name) != "Duration" || *streamNumber != 0) return E_INVALIDARG;
  *type = WMT_TYPE_QWORD;
  if (!value) {
    *length = sizeof(QWORD);
    return S_OK;
  }
  if (*length < sizeof(QWORD)) return E_INVALIDARG;
  // Copied bytewise, as the caller's buffer need not be aligned for a QWORD.
  std::memcpy(value, &FDuration, sizeof(QWORD));
  *length = sizeof(QWORD);
  return S_OK;
}

HRESULT TWmvReader::GetStreamCount(DWORD* count) {
  if (!count) return E_POINTER;
  *count = DWORD(FStreams.size());
  return S_OK;
}

HRESULT TWmvReader::GetStream(DWORD index, IWMStreamConfig** config) {
  if (!config) return E_POINTER;
  *config = nullptr;
  if (index >= FStreams.size()) return E_INVALIDARG;
  *config = new TWmvStreamConfig(FStreams[index]);
  return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT WMCreateReader(IUnknown*, DWORD, IWMReader** reader) {
  if (!reader) return E_POINTER;
  *reader = new TWmvReader();
  return S_OK;
}
