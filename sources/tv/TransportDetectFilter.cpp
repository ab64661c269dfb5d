/*
 * Samples pass through Transform, which searches them for transport packets and gives those that
 * parse to examine. That lists each new video or audio packet id and maps the first of a kind
 * through the id maps findMaps takes from the demultiplexer's output pins. Count, Info and Enable
 * serve the lists as one run of indexes, videos before audios. OnEvent empties the lists and the
 * byte count, so detection begins again. Lists, indexes and maps are shared between streaming and
 * control calls, so these methods hold FMyLock while they use them.
 */
#include "sources/tv/TransportDetectFilter.h"

#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {

// The program tables a fresh channel is read from.
constexpr ULONG kTablePIDs[] = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x1C, 0x1D, 0x1E, 0x1F};

// The first output pins (at most max) of the filter a pin is connected to.
std::vector<ComPtr<IPin>> downstreamOutputs(IPin* connected, std::size_t max) {
  std::vector<ComPtr<IPin>> pins, outputs;
  EnumFilterPins(GetFilterFromPin(connected).Get(), pins);
  for (const ComPtr<IPin>& pin : pins) {
    PIN_DIRECTION dir{};
    // The pins keep their enumeration order, so a max of 1 yields the demultiplexer's first
    // output, which OnEvent relies on.
    if (outputs.size() < max && PinDirection(pin.Get(), dir) && dir == PINDIR_OUTPUT) outputs.push_back(pin);
  }
  return outputs;
}

}  // namespace

TTransportDetectFilter::TTransportDetectFilter()
    : TBCTransInPlaceFilter("Transport Detect Filter", nullptr, CLSID_TransportDetectFilter, nullptr, true) {}

HRESULT TTransportDetectFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IAMTunerNotification::iid) return GetInterface(static_cast<IAMTunerNotification*>(this), ppv);
  if (riid == IAMStreamSelect::iid) return GetInterface(static_cast<IAMStreamSelect*>(this), ppv);
  return TBCTransInPlaceFilter::NonDelegatingQueryInterface(riid, ppv);
}

int TTransportDetectFilter::find(const std::vector<TStream>& list, ULONG pid) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].PID == pid) return int(i);
  return -1;
}

// Does nothing without a map. The old id is read only when unmapFirst is set, so callers with
// nothing to unmap pass 0.
void TTransportDetectFilter::remap(IMPEG2PIDMap* map, ULONG from, ULONG to, bool unmapFirst) {
  if (!map) return;
  if (unmapFirst) map->UnmapPID(1, &from);
  map->MapPID(1, &to, MEDIA_ELEMENTARY_STREAM);
}

void TTransportDetectFilter::findMaps() {
  for (const ComPtr<IPin>& pin : downstreamOutputs(OutputPin() ? OutputPin()->GetConnected() : nullptr, 4)) {
    AM_MEDIA_TYPE mt{};
    // An output that is not connected has no media type and is skipped.
    if (FAILED(pin->ConnectionMediaType(&mt))) continue;
    const GUID major = mt.majortype;
    // The format block is released before the next step that can skip to another pin, so no path
    // leaks it.
    FreeMediaType(mt);
    ComPtr<IMPEG2PIDMap> map;
    if (FAILED(pin.As(map))) continue;
    if (major == MEDIATYPE_Video && !FVideoMap) FVideoMap = map;
    else if (major == MEDIATYPE_Audio && !FAudioMap) FAudioMap = map;
  }
}

void TTransportDetectFilter::examine(const TTransportPacket& packet) {
  // Repeated for each packet until both maps are known, so outputs connected later, or again after
  // BreakConnect, are still picked up.
  if (!FVideoMap || !FAudioMap) findMaps();
  // Elementary streams lie on every id above the tables (0x15 carries none) up to the null packets.
  const ULONG pid = packet.FPID;
  if (pid == 0x15 || pid < 0x10 || pid >= 0x1FFF) return;
  // The id is 0 unless the packet starts a PES packet, so continuation packets match neither range
  // below.
  const std::uint8_t id = packet.FPESPacket.FStreamID;
  if (id >= 0xE0 && id <= 0xEF) {
    if (find(FVideoList, pid) >= 0) return;
    // The number is the list size before the insertion: id 0x44 with stream id 0xE0 found first
    // becomes "MPEG Video #0(0044:E0)".
    FVideoList.push_back({QString::asprintf("MPEG Video #%d(%.4X:%.2X)", int(FVideoList.size()), unsigned(pid), unsigned(id)), pid});
    if (FVideoList.size() == 1) {
      remap(FVideoMap.Get(), 0, pid, false);
      FVideoIndex = 0;
    }
  } else if ((id >= 0xC0 && id <= 0xDF) || id == 0xBD) {
    // 0xBD is MPEG private stream 1, the usual carrier of AC-3, hence its place among the audio
    // ids.
    if (find(FAudioList, pid) >= 0) return;
    FAudioList.push_back({QString::asprintf("MPEG Audio #%d(%.4X:%.2X)", int(FAudioList.size()), unsigned(pid), unsigned(id)), pid});
    const int added = int(FAudioList.size()) - 1;
    if (added == 0) {
      remap(FAudioMap.Get(), 0, pid, false);
      FAudioIndex = 0;
    } else if (FAudioIndex >= 0 && FAudioIndex < added && pid < FAudioList[std::size_t(FAudioIndex)].PID) {
      // The lowest audio id plays unless the user chose another.
      remap(FAudioMap.Get(), FAudioList[std::size_t(FAudioIndex)].PID, pid, true);
      // With 0x52 found first and 0x51 next, 0x52 is unmapped, 0x51 is mapped and the index goes
      // from 0 to 1.
      FAudioIndex = added;
    }
  }
}

HRESULT TTransportDetectFilter::Transform(IMediaSample* pSample) {
  std::lock_guard lock(FMyLock);
  // Tested before the sample is added, so the sample that crosses the limit is still searched in
  // full. S_OK lets the sample travel on in every case.
  if (FDetectedSize >= DetectLimit) return S_OK;
  FDetectedSize += pSample->GetActualDataLength();
  BYTE* data = nullptr;
  if (FAILED(pSample->GetPointer(&data)) || !data) return S_OK;
  const long size = pSample->GetActualDataLength();
  for (long at = 0; size - at >= TransportPacketSize;) {
    if (!FPacket.ParseBuffer(data + at, TransportPacketSize)) {
      // A refused position advances by a single byte until a packet parses again: two junk bytes
      // in front cost two failed attempts.
      ++at;
      continue;
    }
    at += TransportPacketSize;
    examine(FPacket);
  }
  return S_OK;
}

HRESULT TTransportDetectFilter::BreakConnect(PIN_DIRECTION dir) {
  if (dir == PINDIR_OUTPUT) {
    // The maps belong to the demultiplexer being disconnected. Dropping them releases its pins and
    // makes findMaps look again after the next connection.
    std::lock_guard lock(FMyLock);
    FVideoMap.Reset();
    FAudioMap.Reset();
  }
  return TBCTransInPlaceFilter::BreakConnect(dir);
}

HRESULT TTransportDetectFilter::Count(DWORD* pcStreams) {
  if (!pcStreams) return E_POINTER;
  std::lock_guard lock(FMyLock);
  *pcStreams = DWORD(FVideoList.size() + FAudioList.size());
  return S_OK;
}

HRESULT TTransportDetectFilter::Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup,
                                     WCHAR** ppszName, IUnknown** ppObject, IUnknown** ppUnk) {
  std::lock_guard lock(FMyLock);
  const LONG videos = LONG(FVideoList.size());
  if (lIndex < 0 || lIndex >= videos + LONG(FAudioList.size())) return E_INVALIDARG;
  const bool video = lIndex < videos;
  // With two videos, index 3 is audio 1.
  const int index = video ? int(lIndex) : int(lIndex - videos);
  const TStream& stream = video ? FVideoList[std::size_t(index)] : FAudioList[std::size_t(index)];
  // Every stream reports the output pin's current type, not one of its own. The caller frees this
  // type and the name below.
  if (ppmt) *ppmt = OutputPin() ? CreateMediaType(&OutputPin()->CurrentMediaType()) : nullptr;
  if (pdwFlags) *pdwFlags = index == (video ? FVideoIndex : FAudioIndex) ? AMSTREAMSELECTINFO_EXCLUSIVE : 0;
  if (plcid) *plcid = 0;
  if (pdwGroup) *pdwGroup = video ? 0 : 1;
  if (ppszName) *ppszName = reinterpret_cast<WCHAR*>(CoTaskMemAllocString(stream.Name));
  if (ppObject) *ppObject = nullptr;
  if (ppUnk) *ppUnk = nullptr;
  return S_OK;
}

HRESULT TTransportDetectFilter::Enable(LONG lIndex, DWORD) {
  std::lock_guard lock(FMyLock);
  const LONG videos = LONG(FVideoList.size());
  if (lIndex < 0 || lIndex >= videos + LONG(FAudioList.size())) return E_INVALIDARG;
  const bool video = lIndex < videos;
  const int index = video ? int(lIndex) : int(lIndex - videos);
  std::vector<TStream>& list = video ? FVideoList : FAudioList;
  int& current = video ? FVideoIndex : FAudioIndex;
  IMPEG2PIDMap* map = video ? FVideoMap.Get() : FAudioMap.Get();
  if (index != current) {
    if (map && current >= 0 && current < int(list.size())) {
      // The old id goes first, or the output would carry both streams.
      ULONG old = list[std::size_t(current)].PID;
      map->UnmapPID(1, &old);
    }
    remap(map, 0, list[std::size_t(index)].PID, false);
    current = index;
  }
  return S_OK;
}

HRESULT TTransportDetectFilter::OnEvent(AMTunerEventType) {
  std::lock_guard lock(FMyLock);
  const auto unmapCurrent = [](IMPEG2PIDMap* map, const std::vector<TStream>& list, int current) {
    // The indexes survive the clearing of the lists, so a second event before any stream is found
    // is stopped by the size test.
    if (!map || current < 0 || current >= int(list.size())) return;
    ULONG pid = list[std::size_t(current)].PID;
    map->UnmapPID(1, &pid);
  };
  // Unmapping must come before the lists are cleared, because only they know the ids.
  unmapCurrent(FVideoMap.Get(), FVideoList, FVideoIndex);
  unmapCurrent(FAudioMap.Get(), FAudioList, FAudioIndex);
  FVideoList.clear();
  FAudioList.clear();
  FDetectedSize = 0;
  // The demultiplexer's first output forgets every id and reads the new channel's tables.
  const std::vector<ComPtr<IPin>> outputs = downstreamOutputs(OutputPin() ? OutputPin()->GetConnected() : nullptr, 1);
  ComPtr<IMPEG2PIDMap> map;
  if (!outputs.empty() && SUCCEEDED(outputs.front().As(map))) {
    // The ids are gathered first and unmapped in one call, so the map does not change under its
    // own enumerator.
    std::vector<ULONG> mapped;
    ComPtr<IEnumPIDMap> e;
    if (SUCCEEDED(map->EnumPIDMap(e.ReleaseAndGetAddressOf())) && e) {
      PID_MAP batch[50];
      ULONG got = 0;
      while (SUCCEEDED(e->Next(50, batch, &got)) && got > 0) {
        for (ULONG i = 0; i < got; ++i) mapped.push_back(batch[i].ulPID);
        // A batch that is not full is the last one.
        if (got < 50) break;
      }
    }
    if (!mapped.empty()) map->UnmapPID(ULONG(mapped.size()), mapped.data());
    ULONG tables[std::size(kTablePIDs)];
    std::copy(std::begin(kTablePIDs), std::end(kTablePIDs), tables);
    map->MapPID(ULONG(std::size(tables)), tables, MEDIA_MPEG2_PSI);
  }
  return S_OK;
}
