/*
 * Splits an MPEG-2 transport or program stream into the payloads its output pins have asked for.
 * The input pin passes each sample to Demux, which cuts it into packets, keeps a cut-off tail in
 * FCarry for the next sample, and hands payloads to Send on the pins that mapped their packet or
 * stream id. Transport payloads mapped as elementary streams are first joined into whole PES
 * units; program stream packets go out one by one. FStreamLock is held while a sample is split and
 * delivered, FPinsLock guards the pin list for pin lookups, and each output pin guards its maps
 * with FMapLock.
 */
#include "platform/dshow/mpeg2demux/Mpeg2Demultiplexer.h"

#include <algorithm>
#include <cstring>
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {

constexpr std::size_t kPacket = 188;
// The least size asked for an output buffer; Send splits larger units over several samples.
constexpr long kOutputBuffer = 512 * 1024;

// Walks a copy of the map taken when the enumerator was made, so later MapPID and UnmapPID calls
// do not disturb it.
class TPidMapEnum final : public TComObject<TBCUnknown, IEnumPIDMap> {
 public:
  explicit TPidMapEnum(std::vector<PID_MAP> maps) : FMaps(std::move(maps)) {}
  HRESULT Next(ULONG n, PID_MAP* out, ULONG* got) override {
    if (!out) return E_POINTER;
    ULONG k = 0;
    while (k < n && FAt < FMaps.size()) out[k++] = FMaps[FAt++];
    if (got) *got = k;
    // S_FALSE tells that fewer than n entries were left; those that were copied are still valid
    // and counted in got.
    return k == n ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG n) override {
    // Stops at the end of the list, so a skip that is too long leaves Next with nothing to return.
    FAt = std::min(FMaps.size(), FAt + n);
    return S_OK;
  }
  HRESULT Reset() override {
    FAt = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumPIDMap** e) override {
    return CreateComObject<TPidMapEnum>(IEnumPIDMap::iid, reinterpret_cast<void**>(e), FMaps);
  }

 private:
  std::vector<PID_MAP> FMaps;
  std::size_t FAt = 0;
};

// The 33-bit time stamp of a PES header's five bytes.
std::int64_t pesTime(const std::uint8_t* b) {
  // The stamp is spread over the bytes as 3, 8, 7, 8 and 7 bits, with marker bits between that are
  // masked or shifted out. For 21 00 05 BF 21 (hex) the parts are 0 + 0 + 65536 + 24448 + 16 =
  // 90000, one second of the 90 kHz clock.
  return (std::int64_t(b[0] & 0x0E) << 29) | (std::int64_t(b[1]) << 22) | (std::int64_t(b[2] & 0xFE) << 14) |
         (std::int64_t(b[3]) << 7) | (std::int64_t(b[4]) >> 1);
}

HRESULT createDemultiplexer(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TMpeg2Demultiplexer>(riid, ppv);
}

}  // namespace

// ---- input

TMpeg2DemuxInputPin::TMpeg2DemuxInputPin(TMpeg2Demultiplexer* filter, TBCCritSec* lock, HRESULT* phr)
    : TBCBaseInputPin("MPEG-2 Demultiplexer Input", filter, lock, phr, QStringLiteral("MPEG-2 Stream")), FDemux(filter) {}

HRESULT TMpeg2DemuxInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  return pmt && (pmt->subtype == MEDIASUBTYPE_MPEG2_TRANSPORT || pmt->subtype == MEDIASUBTYPE_MPEG2_PROGRAM)
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TMpeg2DemuxInputPin::Receive(IMediaSample* pSample) {
  // Anything but S_OK ends the call here, success codes such as S_FALSE included, so a sample the
  // base pin turned down is never split.
  if (HRESULT hr = TBCBaseInputPin::Receive(pSample); hr != S_OK) return hr;
  BYTE* data = nullptr;
  if (FAILED(pSample->GetPointer(&data)) || !data) return S_OK;
  // The length is signed; a negative one is taken as empty, as the cast would otherwise make it
  // huge.
  FDemux->Demux(data, std::size_t(std::max<LONG>(pSample->GetActualDataLength(), 0)));
  return S_OK;
}

HRESULT TMpeg2DemuxInputPin::EndOfStream() {
  FDemux->EndOfStream();
  return S_OK;
}

// Pin 0 is the input, so the cast to an output pin holds only from index 1 on. GetPin may return
// null if a pin was deleted after the count was read.
HRESULT TMpeg2DemuxInputPin::BeginFlush() {
  TBCBaseInputPin::BeginFlush();
  for (int i = 1; i < FDemux->GetPinCount(); ++i)
    if (auto* out = static_cast<TMpeg2DemuxOutputPin*>(FDemux->GetPin(i))) out->DeliverBeginFlush();
  return S_OK;
}

HRESULT TMpeg2DemuxInputPin::EndFlush() {
  // Flush waits for FStreamLock, which Demux holds while it delivers, so it is called here and not
  // in BeginFlush, where the outputs have yet to be told to let go. Old bytes are dropped before
  // the outputs are opened for new data.
  FDemux->Flush();
  for (int i = 1; i < FDemux->GetPinCount(); ++i)
    if (auto* out = static_cast<TMpeg2DemuxOutputPin*>(FDemux->GetPin(i))) out->DeliverEndFlush();
  return TBCBaseInputPin::EndFlush();
}

// ---- outputs

TMpeg2DemuxOutputPin::TMpeg2DemuxOutputPin(TMpeg2Demultiplexer* filter, TBCCritSec* lock, HRESULT* phr, const QString& name,
                                           const AM_MEDIA_TYPE& mt)
    : TBCBaseOutputPin("MPEG-2 Demultiplexer Output", filter, lock, phr, name), FDemux(filter), FType(mt) {}

HRESULT TMpeg2DemuxOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // A pin maps packet ids of a transport stream, stream ids of a program stream.
  const bool program = FDemux->TakesProgramStream();
  if (riid == IMPEG2PIDMap::iid && !program) return GetInterface(static_cast<IMPEG2PIDMap*>(this), ppv);
  if (riid == IMPEG2StreamIdMap::iid && program) return GetInterface(static_cast<IMPEG2StreamIdMap*>(this), ppv);
  return TBCBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TMpeg2DemuxOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  // Only the major type and subtype have to match; the format block may differ.
  return pmt && pmt->majortype == FType.majortype && pmt->subtype == FType.subtype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TMpeg2DemuxOutputPin::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (!pMediaType) return E_POINTER;
  if (iPosition != 0) return VFW_S_NO_MORE_ITEMS;
  *pMediaType = FType;
  return S_OK;
}

HRESULT TMpeg2DemuxOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) {
  if (!pAlloc || !pRequest) return E_POINTER;
  pRequest->cBuffers = std::max<long>(pRequest->cBuffers, 4);
  pRequest->cbBuffer = std::max<long>(pRequest->cbBuffer, kOutputBuffer);
  // An alignment of zero is raised to 1, the least that makes sense to an allocator.
  pRequest->cbAlign = std::max<long>(pRequest->cbAlign, 1);
  ALLOCATOR_PROPERTIES actual{};
  return pAlloc->SetProperties(pRequest, &actual);
}

HRESULT TMpeg2DemuxOutputPin::MapPID(ULONG culPID, ULONG* pulPID, MEDIA_SAMPLE_CONTENT content) {
  if (culPID && !pulPID) return E_POINTER;
  std::lock_guard lock(FMapLock);
  // Id 0x1FFF marks null packets. It and anything larger are skipped without an error, and the
  // other ids of the call are still mapped. Mapping an id again replaces its content kind.
  for (ULONG i = 0; i < culPID; ++i)
    if (pulPID[i] < 0x1FFF) FMap[pulPID[i]] = content;
  return S_OK;
}

HRESULT TMpeg2DemuxOutputPin::UnmapPID(ULONG culPID, ULONG* pulPID) {
  if (culPID && !pulPID) return E_POINTER;
  std::lock_guard lock(FMapLock);
  for (ULONG i = 0; i < culPID; ++i) FMap.erase(pulPID[i]);
  return S_OK;
}

HRESULT TMpeg2DemuxOutputPin::EnumPIDMap(IEnumPIDMap** e) {
  if (!e) return E_POINTER;
  std::vector<PID_MAP> maps;
  {
    // The lock covers just the copying; the enumerator is made after it is released.
    std::lock_guard lock(FMapLock);
    for (const auto& [pid, content] : FMap) maps.push_back({pid, content});
  }
  return CreateComObject<TPidMapEnum>(IEnumPIDMap::iid, reinterpret_cast<void**>(e), std::move(maps));
}

HRESULT TMpeg2DemuxOutputPin::MapStreamId(ULONG ulStreamId, DWORD content, ULONG, int) {
  // A stream id is the single byte that follows the 00 00 01 prefix, so larger values could never
  // match.
  if (ulStreamId > 0xFF) return E_INVALIDARG;
  std::lock_guard lock(FMapLock);
  FStreamIds[ulStreamId] = content;
  return S_OK;
}

HRESULT TMpeg2DemuxOutputPin::UnmapStreamId(ULONG culStreamId, ULONG* pulStreamId) {
  if (culStreamId && !pulStreamId) return E_POINTER;
  std::lock_guard lock(FMapLock);
  for (ULONG i = 0; i < culStreamId; ++i) FStreamIds.erase(pulStreamId[i]);
  return S_OK;
}

bool TMpeg2DemuxOutputPin::TakesStreamId(ULONG streamId) {
  std::lock_guard lock(FMapLock);
  return FStreamIds.count(streamId) > 0;
}

// Copies the kind out under the lock, so no map lock is held while packet delivers, and ids can be
// remapped while the stream runs.
bool TMpeg2DemuxOutputPin::Content(ULONG pid, MEDIA_SAMPLE_CONTENT& content) {
  std::lock_guard lock(FMapLock);
  auto it = FMap.find(pid);
  if (it == FMap.end()) return false;
  content = it->second;
  return true;
}

// Sends one unit, split over as many samples as it needs: 1200000 bytes with 524288-byte buffers
// go out as 524288, 524288 and 151424. A negative start means no time. Just the first sample gets
// the time, the sync point and the discontinuity mark, as the rest continue the same unit.
void TMpeg2DemuxOutputPin::Send(const std::uint8_t* data, std::size_t size, REFERENCE_TIME start, bool discontinuity) {
  if (!IsConnected()) return;
  for (std::size_t at = 0; at < size;) {
    ComPtr<IMediaSample> s;
    if (FAILED(GetDeliveryBuffer(s.ReleaseAndGetAddressOf(), nullptr, nullptr, 0))) return;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    const std::size_t n = std::min<std::size_t>(size - at, std::size_t(s->GetSize()));
    std::memcpy(p, data + at, n);
    s->SetActualDataLength(LONG(n));
    if (at == 0 && start >= 0) {
      REFERENCE_TIME stop = start + 1;
      s->SetTime(&start, &stop);
      s->SetSyncPoint(TRUE);
    }
    if (at == 0 && (discontinuity || FDiscontinuity)) s->SetDiscontinuity(TRUE);
    // Cleared only once a buffer was obtained, so a mark left by Flush survives while the pin is
    // unconnected or GetDeliveryBuffer fails.
    FDiscontinuity = false;
    // If downstream refuses a sample, the rest of the unit is dropped.
    if (Deliver(s.Get()) != S_OK) return;
    at += n;
  }
}

// ---- the filter

TMpeg2Demultiplexer::TMpeg2Demultiplexer() : TBCBaseFilter("MPEG-2 Demultiplexer", nullptr, &FLock, CLSID_MPEG2Demultiplexer) {
  HRESULT hr = S_OK;
  FInput = std::make_unique<TMpeg2DemuxInputPin>(this, &FLock, &hr);
}

TMpeg2Demultiplexer::~TMpeg2Demultiplexer() = default;

HRESULT TMpeg2Demultiplexer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMpeg2Demultiplexer::iid) return GetInterface(static_cast<IMpeg2Demultiplexer*>(this), ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int TMpeg2Demultiplexer::GetPinCount() {
  // Takes FPinsLock and not FStreamLock, so pins can be counted while a delivery is under way on
  // another thread.
  std::lock_guard lock(FPinsLock);
  return 1 + int(FOutputs.size());
}

TBCBasePin* TMpeg2Demultiplexer::GetPin(int n) {
  std::lock_guard lock(FPinsLock);
  if (n == 0) return FInput.get();
  return n >= 1 && n <= int(FOutputs.size()) ? FOutputs[std::size_t(n - 1)].get() : nullptr;
}

// Takes no lock itself; callers hold FStreamLock, which keeps the list from changing.
TMpeg2DemuxOutputPin* TMpeg2Demultiplexer::find(const QString& name) {
  for (const auto& pin : FOutputs)
    if (pin->Name() == name) return pin.get();
  return nullptr;
}

HRESULT TMpeg2Demultiplexer::CreateOutputPin(AM_MEDIA_TYPE* pMediaType, LPWSTR pszPinName, IPin** ppIPin) {
  if (!pMediaType || !pszPinName || !ppIPin) return E_POINTER;
  *ppIPin = nullptr;
  // Locks are taken in the order FLock, FStreamLock, FPinsLock, here and in DeleteOutputPin;
  // another order could deadlock. The list changes only with both FStreamLock and FPinsLock held,
  // so holding either is enough to read it.
  TBCAutoLock l(&FLock);
  std::lock_guard lock(FStreamLock);
  const QString name = WCharsToString(pszPinName);
  if (name.isEmpty() || find(name)) return E_INVALIDARG;
  HRESULT hr = S_OK;
  std::lock_guard pins(FPinsLock);
  FOutputs.push_back(std::make_unique<TMpeg2DemuxOutputPin>(this, &FLock, &hr, name, *pMediaType));
  IPin* pin = FOutputs.back().get();
  // The caller gets a reference of its own.
  pin->AddRef();
  *ppIPin = pin;
  // The new version tells pin enumerators that their list is out of date.
  IncrementPinVersion();
  return S_OK;
}

HRESULT TMpeg2Demultiplexer::SetOutputPinMediaType(LPWSTR pszPinName, AM_MEDIA_TYPE* pMediaType) {
  if (!pszPinName || !pMediaType) return E_POINTER;
  std::lock_guard lock(FStreamLock);
  TMpeg2DemuxOutputPin* pin = find(WCharsToString(pszPinName));
  if (!pin) return E_INVALIDARG;
  // A connected pin has agreed its type with its peer, so the type can change only before
  // connecting.
  if (pin->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  pin->SetType(*pMediaType);
  return S_OK;
}

HRESULT TMpeg2Demultiplexer::DeleteOutputPin(LPWSTR pszPinName) {
  if (!pszPinName) return E_POINTER;
  TBCAutoLock l(&FLock);
  std::lock_guard lock(FStreamLock);
  const QString name = WCharsToString(pszPinName);
  auto it = std::find_if(FOutputs.begin(), FOutputs.end(), [&](const auto& p) { return p->Name() == name; });
  if (it == FOutputs.end()) return E_INVALIDARG;
  if ((*it)->IsConnected()) return VFW_E_NOT_STOPPED;
  std::lock_guard pins(FPinsLock);
  FOutputs.erase(it);
  IncrementPinVersion();
  return S_OK;
}

void TMpeg2Demultiplexer::Demux(const std::uint8_t* data, std::size_t size) {
  std::lock_guard lock(FStreamLock);
  if (TakesProgramStream()) demuxProgram(data, size);
  else demuxTransport(data, size);
}

bool TMpeg2Demultiplexer::TakesProgramStream() const {
  // The connection is tested first, as the media type means something only once the pin is
  // connected.
  return FInput->IsConnected() && FInput->CurrentMediaType().subtype == MEDIASUBTYPE_MPEG2_PROGRAM;
}

// Turns 90 kHz ticks into 100 ns units, counted from the first stamp seen on any stream, so the
// pins share one zero. The mask handles the 33-bit wrap: with a first stamp of 2^33 - 90000 and a
// next one of 90000, the difference is 180000, which gives 20000000, or 2 seconds. Multiplying
// before dividing keeps the fraction.
REFERENCE_TIME TMpeg2Demultiplexer::timeOf(std::int64_t pts) {
  if (FFirstPts < 0) FFirstPts = pts;
  return std::max<std::int64_t>(0, (pts - FFirstPts) & ((std::int64_t(1) << 33) - 1)) * 1000 / 9;
}

void TMpeg2Demultiplexer::demuxProgram(const std::uint8_t* data, std::size_t size) {
  // Whole packs and packets are cut from the carried bytes and this sample's.
  FCarry.insert(FCarry.end(), data, data + size);
  const std::uint8_t* b = FCarry.data();
  const std::size_t n = FCarry.size();
  std::size_t at = 0;
  while (at + 4 <= n) {
    // Codes below 0xB9 belong to the video data inside packets, not to the system layer, so the
    // search moves on byte by byte until it finds a pack or packet start.
    if (b[at] != 0 || b[at + 1] != 0 || b[at + 2] != 1 || b[at + 3] < 0xB9) {
      ++at;
      continue;
    }
    const std::uint8_t code = b[at + 3];
    std::size_t length = 4;  // the program end code
    if (code == 0xBA) {
      // Breaking out leaves the bytes from at onward in the carry, to be tried again with the next
      // sample. An MPEG-2 pack with 3 in the low bits of its last fixed byte is 14 + 3 = 17 bytes
      // long.
      if (at + 14 > n) break;
      // MPEG-2 packs carry stuffing after 14 bytes; MPEG-1 packs are 12 bytes long.
      length = (b[at + 4] & 0xC0) == 0x40 ? 14 + std::size_t(b[at + 13] & 7) : 12;
    } else if (code != 0xB9) {
      if (at + 6 > n) break;
      // The length field counts the bytes after itself: 07 EC (hex) is 2028, so the packet takes
      // 2034 bytes.
      length = 6 + (std::size_t(b[at + 4]) << 8 | b[at + 5]);
    }
    if (at + length > n) break;
    // Leaves out the end code (B9), the pack header (BA) and the system header (BB), which hold no
    // stream data.
    if (code > 0xBB) programPes(b + at, length);
    at += length;
  }
  // Erased only after the loop, because b and the pointers given to programPes point into FCarry.
  FCarry.erase(FCarry.begin(), FCarry.begin() + std::ptrdiff_t(at));
  // Bytes that never become a packet are not kept for ever.
  if (FCarry.size() > 2 * 65542) FCarry.clear();
}

void TMpeg2Demultiplexer::programPes(const std::uint8_t* p, std::size_t size) {
  const ULONG id = p[3];
  std::size_t header = 6;
  std::int64_t pts = -1;
  // The top bits 10 mark an MPEG-2 header. Byte 8 gives the length of its optional part: 5 bytes,
  // room for one stamp, puts the payload at 14.
  if (size >= 9 && (p[6] & 0xC0) == 0x80) {
    header = 9 + std::size_t(p[8]);
    if ((p[7] & 0x80) && size >= 14) pts = pesTime(p + 9);
  } else {
    // An MPEG-1 header: stuffing, the buffer size, then the time stamps.
    while (header < size && p[header] == 0xFF) ++header;
    if (header + 2 <= size && (p[header] & 0xC0) == 0x40) header += 2;
    // Matches 0010 (one stamp, 5 bytes) and 0011 (two stamps, 10 bytes) in the top four bits.
    // Without a stamp a single byte closes the header.
    if (header + 5 <= size && (p[header] & 0xE0) == 0x20) {
      pts = pesTime(p + header);
      header += (p[header] & 0x10) ? 10 : 5;
    } else {
      ++header;
    }
  }
  // Stops packets that are all header, and keeps size - header below from wrapping.
  if (header >= size) return;
  const REFERENCE_TIME start = pts >= 0 ? timeOf(pts) : -1;
  for (const auto& out : FOutputs)
    if (out->TakesStreamId(id)) out->Send(p + header, size - header, start, false);
}

void TMpeg2Demultiplexer::demuxTransport(const std::uint8_t* data, std::size_t size) {
  // A packet cut by the last sample's end is completed from this one first.
  std::size_t at = 0;
  if (!FCarry.empty()) {
    // A sample of 1000 bytes starting on a packet holds five packets (940 bytes) and leaves 60 in
    // the carry, so the next sample first gives 128. If it has fewer, they are added and the wait
    // goes on.
    const std::size_t need = std::min(kPacket - FCarry.size(), size);
    FCarry.insert(FCarry.end(), data, data + need);
    at = need;
    if (FCarry.size() < kPacket) return;
    if (FCarry[0] == 0x47) packet(FCarry.data());
    FCarry.clear();
  }
  while (at < size) {
    if (data[at] != 0x47) {
      ++at;
      continue;
    }
    if (size - at < kPacket) {
      FCarry.assign(data + at, data + size);
      return;
    }
    // A sync byte the next packet does not confirm is a byte of payload.
    if (size - at >= 2 * kPacket && data[at + kPacket] != 0x47) {
      ++at;
      continue;
    }
    packet(data + at);
    at += kPacket;
  }
}

// Ends a unit and resets the record for the next. Start goes back to -1 so that a unit without a
// stamp does not inherit the previous time.
void TMpeg2Demultiplexer::flushPes(TMpeg2DemuxOutputPin* pin, TMpeg2DemuxOutputPin::TPes& pes) {
  if (pes.Open && !pes.Data.empty()) pin->Send(pes.Data.data(), pes.Data.size(), pes.Start, false);
  pes.Data.clear();
  pes.Open = false;
  pes.Start = -1;
}

void TMpeg2Demultiplexer::packet(const std::uint8_t* p) {
  if (p[1] & 0x80) return;  // the transport error indicator
  // The id has 13 bits across two bytes: 41 00 (hex) is id 256, with the 0x40 bit marking the
  // start of a unit.
  const ULONG pid = ULONG((p[1] & 0x1F) << 8 | p[2]);
  const bool start = (p[1] & 0x40) != 0;
  const int control = (p[3] >> 4) & 3;
  std::size_t payload = 4;
  // An adaptation field precedes the payload, and its length byte does not count itself: a length
  // of 7 puts the payload at 12 and leaves 176 bytes. A length that reaches the packet's end
  // leaves no payload.
  if (control & 2) payload = 5 + std::size_t(p[4]);
  const bool hasPayload = (control & 1) && payload < kPacket;
  for (const auto& out : FOutputs) {
    MEDIA_SAMPLE_CONTENT content{};
    if (!out->Content(pid, content)) continue;
    // Whole packets are passed on even when they have no payload, so this comes before the payload
    // test.
    if (content == MEDIA_TRANSPORT_PACKET) {
      out->Send(p, kPacket, -1, false);
      continue;
    }
    if (!hasPayload) continue;
    const std::uint8_t* body = p + payload;
    std::size_t length = kPacket - payload;
    if (content != MEDIA_ELEMENTARY_STREAM) {
      out->Send(body, length, -1, false);
      continue;
    }
    TMpeg2DemuxOutputPin::TPes& pes = out->FPes[pid];
    if (start) {
      // The start of a unit is what ends the one before, so a unit goes out only when its
      // successor begins or at the end of the stream. This must come before the new time is set,
      // because flushPes resets it. If the header below is then rejected, the record stays closed
      // and its payload is ignored until the next start.
      flushPes(out.get(), pes);
      // A PES header: start code, stream id, length, flags and the header's own length.
      if (length < 9 || body[0] != 0 || body[1] != 0 || body[2] != 1) continue;
      const std::size_t header = 9 + std::size_t(body[8]);
      if ((body[7] & 0x80) && length >= 14) {
        pes.Start = timeOf(pesTime(body + 9));
      }
      pes.Open = true;
      if (header >= length) continue;
      body += header;
      length -= header;
    }
    // Payload that arrives before the first start of a unit is dropped, as its beginning is
    // missing.
    if (pes.Open) pes.Data.insert(pes.Data.end(), body, body + length);
  }
}

void TMpeg2Demultiplexer::EndOfStream() {
  {
    // The last units have no successor to push them out, so they are sent here, before the end of
    // stream is delivered.
    std::lock_guard lock(FStreamLock);
    for (const auto& out : FOutputs)
      for (auto& [pid, pes] : out->FPes) flushPes(out.get(), pes);
  }
  for (const auto& out : FOutputs) out->DeliverEndOfStream();
}

void TMpeg2Demultiplexer::Flush() {
  std::lock_guard lock(FStreamLock);
  // Bytes from before a seek must not be joined with those after it, so the carry and the
  // half-built units go, and each pin marks its next sample as a discontinuity.
  FCarry.clear();
  for (const auto& out : FOutputs) {
    out->FPes.clear();
    out->FDiscontinuity = true;
  }
}

void RegisterMpeg2Demultiplexer() {
  static std::once_flag once;
  // Repeated calls, even from several threads, register the class a single time.
  std::call_once(once, [] { RegisterClassFactory(CLSID_MPEG2Demultiplexer, &createDemultiplexer); });
}
