/*
 * Collects sub-picture units from a stream, times them and blends those due onto planar pictures.
 * Receive passes samples to Transform, which strips the pack and packet headers and starts or
 * extends a unit in Fsps; RenderSubpics later drops expired units and draws those that are due.
 * Set changes palette, highlight and composition between the two. FcsReceive guards this shared
 * state, and EndFlush empties the list.
 */
#include "codecs/dvd/SubpicInputPin.h"

#include <cstring>
#include "codecs/video/BaseVideoCodec.h"
#include "platform/dshow/MediaGuids.h"

namespace {
// Turns 90 kHz ticks into 100 ns units, rounding down: 90 gives 10000, 1 gives 111. The product
// needs 64 bits, as it outgrows 32 from about 430,000 ticks.
std::int64_t ptmTo100ns(std::uint32_t ptm) { return std::int64_t(ptm) * 10000 / 90; }
}  // namespace

TBCSubpicInputPin::TBCSubpicInputPin(TBCTransformFilter* filter, HRESULT* phr)
    : TBCMpeg2DecInputPin("SubPic", filter, phr, QStringLiteral("SubPicture")) {
  const std::uint8_t defaults[4][3] = {{0, 128, 128}, {224, 128, 128}, {255, 128, 128}, {32, 128, 128}};
  for (int i = 0; i < 4; ++i) std::memcpy(&Fsppal[i][1], defaults[i], 3);
}

HRESULT TBCSubpicInputPin::CheckConnect(IPin* pPin) { return TBCBaseInputPin::CheckConnect(pPin); }
HRESULT TBCSubpicInputPin::CompleteConnect(IPin* pReceivePin) { return TBCBaseInputPin::CompleteConnect(pReceivePin); }
HRESULT TBCSubpicInputPin::BreakConnect() { return TBCBaseInputPin::BreakConnect(); }

HRESULT TBCSubpicInputPin::CheckMediaType(const AM_MEDIA_TYPE* mtIn) {
  if (!mtIn || mtIn->subtype != MEDIASUBTYPE_DVD_SUBPICTURE) return VFW_E_TYPE_NOT_ACCEPTED;
  const GUID& major = mtIn->majortype;
  if (major != MEDIATYPE_Video && major != MEDIATYPE_DVD_ENCRYPTED_PACK && major != MEDIATYPE_MPEG2_PACK &&
      major != MEDIATYPE_MPEG2_PES)
    return VFW_E_TYPE_NOT_ACCEPTED;
  // The main input has to be connected first, or every type is refused here.
  TBCTransformInputPin* main = FTransformFilter->InputPin();
  return main && main->IsConnected() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TBCSubpicInputPin::SetMediaType(const AM_MEDIA_TYPE* mt) { return TBCBasePin::SetMediaType(mt); }

HRESULT TBCSubpicInputPin::Receive(IMediaSample* pSample) {
  HRESULT hr = TBCBaseInputPin::Receive(pSample);
  if (hr != S_OK) return hr;
  // Transform's S_FALSE is dropped, because returned from Receive it would tell the upstream
  // filter to stop sending.
  Transform(pSample);
  return S_OK;
}

HRESULT TBCSubpicInputPin::BeginFlush() { return S_OK; }
HRESULT TBCSubpicInputPin::EndOfStream() { return S_OK; }
HRESULT TBCSubpicInputPin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) { return S_OK; }

HRESULT TBCSubpicInputPin::EndFlush() {
  TBCAutoLock l(&FcsReceive);
  // Palette, composition switch and a highlight still waiting for its unit outlive the flush.
  Fsps.clear();
  return S_OK;
}

HRESULT TBCSubpicInputPin::Transform(IMediaSample* pSample) {
  BYTE* p = nullptr;
  if (!pSample || FAILED(pSample->GetPointer(&p)) || !p) return S_FALSE;
  long len = pSample->GetActualDataLength();
  if (len <= 0) return S_FALSE;
  if (len >= 14 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBA) {
    // The pack header is 14 bytes plus up to 7 stuffing bytes, counted in the low three bits of
    // byte 13.
    const long skip = 14 + (p[13] & 7);
    p += std::min(skip, len), len -= std::min(skip, len);
  }
  if (len >= 9 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBD &&
      CurrentMediaType().subtype == MEDIASUBTYPE_DVD_SUBPICTURE) {
    // Nine fixed bytes, p[8] bytes of optional header and one sub-stream byte: with p[8] = 5 the
    // unit starts at byte 15.
    const long skip = 8 + p[8] + 2;
    p += std::min(skip, len), len -= std::min(skip, len);
  }
  if (len <= 0) return S_FALSE;
  TBCAutoLock l(&FcsReceive);
  REFERENCE_TIME start = 0, stop = 0;
  if (FAILED(pSample->GetTime(&start, &stop))) {
    // Bytes without a time continue the newest unit; with none stored there is nothing to
    // continue.
    if (Fsps.empty()) return S_FALSE;
    Fsps.back().data.insert(Fsps.back().data.end(), p, p + len);
  } else {
    // Only the newest open-ended unit is closed by this start; one ended by its own stop command
    // keeps that end.
    for (auto it = Fsps.rbegin(); it != Fsps.rend(); ++it)
      if (it->rtStop == kSubpicOpenEnd) {
        it->rtStop = start;
        break;
      }
    TSubpicture sp;
    sp.rtStart = start;
    sp.data.assign(p, p + len);
    if (Fsphli.size() >= sizeof(TSpHli)) {
      TSpHli h;
      std::memcpy(&h, Fsphli.data(), sizeof h);
      // A waiting highlight is taken only on an exact match of start times; otherwise it goes on
      // waiting.
      if (ptmTo100ns(h.StartPTM) == start) sp.hli = std::move(Fsphli), Fsphli.clear();
    }
    Fsps.push_back(std::move(sp));
  }
  TSpHli record;
  std::uint32_t offset[2];
  // Run for its effect on bForced and rtStop; a unit still short of bytes fails and is parsed
  // again when more arrive.
  ParseSubpicture(Fsps.back(), record, offset);
  return S_FALSE;
}

bool TBCSubpicInputPin::HasAnythingToRender(std::int64_t rt) {
  if (!IsConnected()) return false;
  TBCAutoLock l(&FcsReceive);
  for (const TSubpicture& sp : Fsps)
    if (due(sp, rt) && (sp.bForced || Fspon)) return true;
  return false;
}

// Under the receive lock, so a flush or a new unit cannot change the list while it is drawn.
void TBCSubpicInputPin::RenderSubpics(std::int64_t rt, std::uint8_t* yy, std::uint8_t* uu, std::uint8_t* vv, int w,
                                      int h) {
  TBCAutoLock l(&FcsReceive);
  for (auto it = Fsps.end(); it != Fsps.begin();) {
    --it;
    // erase returns the element after the gap, which the next decrement steps back over, so the
    // walk stays valid.
    if (it->rtStop <= rt) it = Fsps.erase(it);
  }
  for (TSubpicture& sp : Fsps)
    if (due(sp, rt) && (Fspon || (sp.bForced && !sp.hli.empty()))) DrawSubpicture(sp, Fsppal, yy, uu, vv, w, h);
}

void TBCSubpicInputPin::repeatLastPicture() {
  ComPtr<IVideoDelever> deliver;
  if (SUCCEEDED(FTransformFilter->QueryInterface(IVideoDelever::iid,
                                                 reinterpret_cast<void**>(deliver.ReleaseAndGetAddressOf()))) &&
      deliver)
    deliver->RepeatSample();
}

HRESULT TBCSubpicInputPin::Set(REFGUID set, DWORD id, void* instance, DWORD cbInstance, void* data, DWORD cbData) {
  if (set != AM_KSPROPSETID_DvdSubPic) return TBCMpeg2DecInputPin::Set(set, id, instance, cbInstance, data, cbData);
  bool repeat = false;
  {
    TBCAutoLock l(&FcsReceive);
    switch (id) {
      case AM_PROPERTY_DVDSUBPIC_PALETTE:
        if (!data || cbData < sizeof Fsppal) return E_INVALIDARG;
        std::memcpy(Fsppal, data, sizeof Fsppal);
        break;
      case AM_PROPERTY_DVDSUBPIC_HLI: {
        if (!data || cbData < sizeof(TSpHli)) return E_INVALIDARG;
        TSpHli h;
        std::memcpy(&h, data, sizeof h);
        Fsphli.clear();
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (h.HLISS) {
          const std::int64_t at = ptmTo100ns(h.StartPTM);
          bool attached = false;
          for (TSubpicture& sp : Fsps)
            if (sp.rtStart <= at && at < sp.rtStop) sp.hli.assign(bytes, bytes + sizeof h), attached = true;
          // No stored unit covers the highlight's start, so it waits for Transform.
          if (!attached) Fsphli.assign(bytes, bytes + sizeof h);
          repeat = attached;
        } else {
          // Read before the highlights are cleared, since afterwards the answer would be lost.
          repeat = !Fsps.empty() && !Fsps.back().hli.empty();
          for (TSubpicture& sp : Fsps) sp.hli.clear();
        }
        break;
      }
      case AM_PROPERTY_DVDSUBPIC_COMPOSIT_ON:
        if (!data || cbData < sizeof Fspon) return E_INVALIDARG;
        std::memcpy(&Fspon, data, sizeof Fspon);
        break;
      default: return E_PROP_ID_UNSUPPORTED;
    }
  }
  // The lock is released by now, so the filter is not called while FcsReceive is held.
  if (repeat) repeatLastPicture();
  return S_OK;
}

HRESULT TBCSubpicInputPin::QuerySupported(REFGUID set, DWORD id, DWORD* pTypeSupport) {
  if (set != AM_KSPROPSETID_DvdSubPic) return TBCMpeg2DecInputPin::QuerySupported(set, id, pTypeSupport);
  if (id > AM_PROPERTY_DVDSUBPIC_COMPOSIT_ON) return E_PROP_ID_UNSUPPORTED;
  if (pTypeSupport) *pTypeSupport = KSPROPERTY_SUPPORT_SET;
  return S_OK;
}
