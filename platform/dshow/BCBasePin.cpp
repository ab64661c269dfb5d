/*
 * Negotiates connections between DirectShow pins and moves samples over them once they are
 * connected. Connect looks for a media type through AgreeMediaType and TryMediaTypes.
 * AttemptConnection then runs the hooks CheckConnect, CheckMediaType, SetMediaType and
 * CompleteConnect around the peer's ReceiveConnection, and BreakConnect undoes a failed try. The
 * output pin uses these hooks to fetch the peer's IMemInputPin and settle on an allocator, which
 * Active later commits; the input pin keeps that allocator and checks arriving samples. Connecting
 * and disconnecting run under FLock, while a type change waiting to go downstream has a lock of
 * its own.
 */
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCTypeChangeAllocator.h"

#include <algorithm>
#include <cstring>
#include "platform/dshow/BCEnum.h"
#include "platform/com/ComApi.h"

namespace {
// Failures that only mean "this type was refused": the search goes on without remembering them.
bool isTypeRefusal(HRESULT hr) {
  // A code outside this list, such as E_OUTOFMEMORY, is kept by the callers and returned if no
  // later type succeeds; when there are several, the last one wins.
  return hr == E_FAIL || hr == E_INVALIDARG || hr == VFW_E_TYPE_NOT_ACCEPTED || hr == S_FALSE;
}
}  // namespace

// ---- TBCBasePin ----

TBCBasePin::TBCBasePin(const char* objectName, TBCBaseFilter* filter, TBCCritSec* lock, HRESULT*,
                       const QString& name, PIN_DIRECTION dir)
    : TBCUnknown(QString::fromLatin1(objectName), nullptr), FName(name), FDir(dir), FLock(lock), FFilter(filter) {}

TBCBasePin::~TBCBasePin() {
  if (FConnected) FConnected->Release();
}

HRESULT TBCBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // The casts matter: IPin and IQualityControl are separate bases with their own vtables, so the
  // caller must get the address of the matching one.
  if (riid == IPin::iid) return GetInterface(static_cast<IPin*>(this), ppv);
  if (riid == IQualityControl::iid) return GetInterface(static_cast<IQualityControl*>(this), ppv);
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Whoever holds a pin holds its filter. Two connected pins of this kind therefore keep each
// other's filters alive until both have been disconnected.
ULONG TBCBasePin::NonDelegatingAddRef() { return FFilter->GetOwner()->AddRef(); }

ULONG TBCBasePin::NonDelegatingRelease() { return FFilter->GetOwner()->Release(); }

// FLock stays held for the whole negotiation, including the calls into the receiving pin. pmt may
// be null (any type), partial (a filter for the enumerated types) or complete.
HRESULT TBCBasePin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
  if (!pReceivePin) return E_POINTER;
  TBCAutoLock l(FLock);
  if (FConnected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !FCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  return AgreeMediaType(pReceivePin, pmt);
}

HRESULT TBCBasePin::AgreeMediaType(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
  // A complete type is tried as it is.
  if (pmt) {
    TBCMediaType given(*pmt);
    // For a complete type this result is final: there is no fallback to the enumerated types.
    if (!given.IsPartiallySpecified()) return AttemptConnection(pReceivePin, pmt);
  }
  HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
  // With FTryMyTypesFirst false, pass 0 gives (true == false), so the peer's types are tried; pass
  // 1 gives (false == false), so ours are. With it true the order is reversed.
  for (int pass = 0; pass < 2; ++pass) {
    // Without FTryMyTypesFirst the receiving pin's types come first.
    const bool mine = (pass == 0) == FTryMyTypesFirst;
    IEnumMediaTypes* types = nullptr;
    HRESULT hr = mine ? EnumMediaTypes(&types) : pReceivePin->EnumMediaTypes(&types);
    if (SUCCEEDED(hr) && types) {
      hr = TryMediaTypes(pReceivePin, pmt, types);
      types->Release();
      if (SUCCEEDED(hr)) return S_OK;
      // "No match" and plain refusals must not hide a more telling error from the other pass.
      if (hr != VFW_E_NO_ACCEPTABLE_TYPES && !isTypeRefusal(hr)) failure = hr;
    }
  }
  return failure;
}

HRESULT TBCBasePin::TryMediaTypes(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt, IEnumMediaTypes* pEnum) {
  // The enumerator may come from the other pin, so its position is not taken for granted.
  if (FAILED(pEnum->Reset())) return VFW_E_NO_ACCEPTABLE_TYPES;
  HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
  for (;;) {
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG got = 0;
    if (pEnum->Next(1, &mt, &got) != S_OK || got != 1) break;
    // Next hands over ownership of the structure. Copying it and freeing it at once means that no
    // later exit from the loop has to clean it up.
    TBCMediaType candidate(*mt);
    DeleteMediaType(mt);
    // With a partial pmt, say one that names only the major type, candidates that contradict it
    // are skipped before the costly attempt.
    if (!candidate.MatchesPartial(pmt)) continue;
    HRESULT hr = AttemptConnection(pReceivePin, &candidate);
    if (SUCCEEDED(hr)) return hr;
    if (!isTypeRefusal(hr) && hr != VFW_E_NO_ACCEPTABLE_TYPES) failure = hr;
  }
  return failure;
}

// One full try with one type. On success both pins are connected; on failure this pin is back to
// unconnected, so the caller can go on with the next candidate.
HRESULT TBCBasePin::AttemptConnection(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
  HRESULT hr = CheckConnect(pReceivePin);
  if (FAILED(hr)) {
    // CheckConnect may have picked up resources before it failed (an override can hold interfaces
    // of the peer), so the cleanup hook runs here too.
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(pmt);
  // Only S_OK accepts. S_FALSE passes SUCCEEDED but is a refusal, and is turned into
  // VFW_E_TYPE_NOT_ACCEPTED below so that the caller does not take it for a connection.
  if (hr == S_OK) {
    // Set before SetMediaType and the peer's ReceiveConnection, so hooks and calls back from the
    // peer already see this pin as connected.
    FConnected = pReceivePin;
    FConnected->AddRef();
    hr = SetMediaType(pmt);
    if (SUCCEEDED(hr)) {
      hr = pReceivePin->ReceiveConnection(this, pmt);
      if (SUCCEEDED(hr)) {
        hr = CompleteConnect(pReceivePin);
        if (SUCCEEDED(hr)) return hr;
        // The peer has already accepted and holds a reference to us, so it has to be told that the
        // connection fell through.
        pReceivePin->Disconnect();
      }
    }
  } else if (SUCCEEDED(hr) || hr == E_FAIL) {
    hr = VFW_E_TYPE_NOT_ACCEPTED;
  }
  // After a failed attempt BreakConnect runs with FConnected already null, while
  // DisconnectInternal calls it with the peer still set. Overrides must cope with both.
  if (FConnected) {
    FConnected->Release();
    FConnected = nullptr;
  }
  BreakConnect();
  return hr;
}

// The receiving half of AttemptConnection, called by the connecting pin. It runs the same hooks in
// the same order but never calls back to the peer to undo anything: a failure code is enough for
// the connector to give up.
HRESULT TBCBasePin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
  if (!pConnector || !pmt) return E_POINTER;
  TBCAutoLock l(FLock);
  if (FConnected) {
    // The same peer may change the type of a live connection; anyone else is refused.
    if (FConnected != pConnector) return VFW_E_ALREADY_CONNECTED;
    // Checked before anything is stored, so a refused change leaves the old type and the
    // connection as they were.
    if (CheckMediaType(pmt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    return SetMediaType(pmt);
  }
  if (!IsStopped() && !FCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(pConnector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(pmt);
  if (hr != S_OK) {
    BreakConnect();
    // S_FALSE, E_FAIL and E_INVALIDARG all become "type not accepted", which lets the connector
    // try another type. Other errors, such as E_OUTOFMEMORY, pass through unchanged.
    return (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  }
  FConnected = pConnector;
  FConnected->AddRef();
  hr = SetMediaType(pmt);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(pConnector);
    if (SUCCEEDED(hr)) return S_OK;
  }
  FConnected->Release();
  FConnected = nullptr;
  BreakConnect();
  return hr;
}

HRESULT TBCBasePin::Disconnect() {
  TBCAutoLock l(FLock);
  if (!IsStopped() && !FCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  return DisconnectInternal();
}

// Takes no lock itself; Disconnect calls it with FLock held. Only this side is cut: the peer needs
// its own Disconnect.
HRESULT TBCBasePin::DisconnectInternal() {
  if (!FConnected) return S_FALSE;
  HRESULT hr = BreakConnect();
  // If the hook fails, the pin stays connected and keeps its reference to the peer.
  if (FAILED(hr)) return hr;
  FConnected->Release();
  FConnected = nullptr;
  return S_OK;
}

HRESULT TBCBasePin::ConnectedTo(IPin** pPin) {
  if (!pPin) return E_POINTER;
  // No lock: seeking calls come from streaming threads holding other filters' locks, and
  // connections only change while the graph is stopped.
  IPin* peer = FConnected;
  *pPin = peer;
  if (!peer) return VFW_E_NOT_CONNECTED;
  peer->AddRef();
  return S_OK;
}

HRESULT TBCBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  TBCAutoLock l(FLock);
  if (!FConnected) {
    // Zeroed so that a caller that reads or frees the structure despite the error finds no stale
    // pointers.
    std::memset(pmt, 0, sizeof(*pmt));
    return VFW_E_NOT_CONNECTED;
  }
  // The copy has its own format block, which the caller must free.
  return CopyMediaType(pmt, &FMT);
}

HRESULT TBCBasePin::QueryPinInfo(PIN_INFO* pInfo) {
  if (!pInfo) return E_POINTER;
  pInfo->pFilter = FFilter;
  // The reference belongs to the caller, who must release pFilter.
  FFilter->AddRef();
  pInfo->dir = FDir;
  CopyToWChars(pInfo->achName, FName);
  return S_OK;
}

HRESULT TBCBasePin::QueryDirection(PIN_DIRECTION* pPinDir) {
  if (!pPinDir) return E_POINTER;
  *pPinDir = FDir;
  return S_OK;
}

// The pin's name doubles as its id. The string comes from the COM task allocator, and the caller
// frees it.
HRESULT TBCBasePin::QueryId(LPWSTR* Id) {
  if (!Id) return E_POINTER;
  *Id = CoTaskMemAllocString(FName);
  return *Id ? S_OK : E_OUTOFMEMORY;
}

HRESULT TBCBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  HRESULT hr = CheckMediaType(pmt);
  // Errors are folded into S_FALSE, so the caller learns only yes or no.
  return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT TBCBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = new TBCEnumMediaTypes(this);
  return S_OK;
}

HRESULT TBCBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }
HRESULT TBCBasePin::EndOfStream() { return S_OK; }

HRESULT TBCBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  FStart = tStart;
  FStop = tStop;
  FRate = dRate;
  return S_OK;
}

HRESULT TBCBasePin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

// No reference is taken, so the sink must outlive its use here. Passing null sends quality
// messages back to the connected pin; see PassNotify.
HRESULT TBCBasePin::SetSink(IQualityControl* piqc) {
  TBCAutoLock l(FLock);
  FQSink = piqc;
  return S_OK;
}

// An output only connects to an input: equal directions are refused. Overrides should call this
// first.
HRESULT TBCBasePin::CheckConnect(IPin* pPin) {
  PIN_DIRECTION dir;
  HRESULT hr = pPin->QueryDirection(&dir);
  if (FAILED(hr)) return hr;
  return dir == FDir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT TBCBasePin::BreakConnect() { return S_OK; }
HRESULT TBCBasePin::CompleteConnect(IPin*) { return S_OK; }

HRESULT TBCBasePin::SetMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  FMT = *pmt;
  return S_OK;
}

// TBCEnumMediaTypes stops at the first result other than S_OK, so a pin that does not override
// this offers an empty list and relies on the peer's types.
HRESULT TBCBasePin::GetMediaType(int, TBCMediaType*) { return E_UNEXPECTED; }

// ---- TBCBaseOutputPin ----

TBCBaseOutputPin::TBCBaseOutputPin(const char* objectName, TBCBaseFilter* filter, TBCCritSec* lock, HRESULT* phr,
                                   const QString& name)
    : TBCBasePin(objectName, filter, lock, phr, name, PINDIR_OUTPUT) {}

// Samples travel over IMemInputPin, so a peer without it cannot be connected. The interface
// fetched here is kept until BreakConnect.
HRESULT TBCBaseOutputPin::CheckConnect(IPin* pPin) {
  HRESULT hr = TBCBasePin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  IMemInputPin* input = nullptr;
  hr = pPin->QueryInterface(IMemInputPin::iid, reinterpret_cast<void**>(&input));
  if (FAILED(hr) || !input) return E_NOINTERFACE;
  // This runs once per attempted type, so a reference left from an earlier check is dropped before
  // it is overwritten.
  if (FInputPin) FInputPin->Release();
  FInputPin = input;
  return S_OK;
}

// Also runs after failed attempts, when some or none of these members are set; hence the null
// checks.
HRESULT TBCBaseOutputPin::BreakConnect() {
  DropPendingType();
  if (FAllocator) {
    HRESULT hr = FAllocator->Decommit();
    // An early return keeps the allocator and the input pin, and DisconnectInternal then keeps the
    // connection.
    if (FAILED(hr)) return hr;
    FAllocator->Release();
    FAllocator = nullptr;
  }
  if (FInputPin) {
    FInputPin->Release();
    FInputPin = nullptr;
  }
  return S_OK;
}

// Runs after the peer has accepted the type, as the allocator's buffer size usually depends on it.
// A failure here makes AttemptConnection disconnect the peer.
HRESULT TBCBaseOutputPin::CompleteConnect(IPin*) {
  if (!FInputPin) return E_UNEXPECTED;
  HRESULT hr = DecideAllocator(FInputPin, &FAllocator);
  // The type set while connecting was agreed with the peer: nothing is pending.
  if (SUCCEEDED(hr)) DropPendingType();
  return hr;
}

HRESULT TBCBaseOutputPin::SetMediaType(const AM_MEDIA_TYPE* pmt) {
  HRESULT hr = TBCBasePin::SetMediaType(pmt);
  // FConnected is already set during AttemptConnection, so the first type is recorded as pending
  // too; CompleteConnect drops it again.
  if (FAILED(hr) || !IsConnected()) return hr;
  std::lock_guard l(FPendingLock);
  // Replaces an older change that was not sent yet: only the latest type goes downstream.
  FPendingType.emplace(*pmt);
  return hr;
}

void TBCBaseOutputPin::DropPendingType() {
  std::lock_guard l(FPendingLock);
  FPendingType.reset();
  FTypeCarriers.clear();
}

// Picks the allocator for the connection and leaves it in *ppAlloc with one reference, or null on
// failure.
HRESULT TBCBaseOutputPin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) {
  auto drop = [ppAlloc] {
    if (*ppAlloc) {
      (*ppAlloc)->Release();
      *ppAlloc = nullptr;
    }
  };
  // CompleteConnect passes &FAllocator, which the calls below overwrite, so an old reference must
  // go first.
  drop();
  ALLOCATOR_PROPERTIES prop{};
  // The result is ignored because an input pin may have no wishes; TBCBaseInputPin answers
  // E_NOTIMPL. The fields then stay 0, apart from the alignment, which is raised to 1.
  pPin->GetAllocatorRequirements(&prop);
  if (prop.cbAlign == 0) prop.cbAlign = 1;
  // Sizes the allocator in *ppAlloc and offers it downstream.
  auto agree = [&](HRESULT got) {
    if (FAILED(got) || !*ppAlloc) return FAILED(got) ? got : E_FAIL;
    // Both rounds share prop, so whatever the first DecideBufferSize writes into it is what the
    // second one sees.
    HRESULT hr = DecideBufferSize(*ppAlloc, &prop);
    return SUCCEEDED(hr) ? pPin->NotifyAllocator(*ppAlloc, FALSE) : hr;
  };
  // First the downstream pin's own allocator, then ours.
  if (SUCCEEDED(agree(pPin->GetAllocator(ppAlloc)))) return S_OK;
  // The downstream allocator failed at some step and may still be in *ppAlloc. From here on only
  // the error of our own allocator is reported.
  drop();
  const HRESULT hr = agree(InitAllocator(ppAlloc));
  if (SUCCEEDED(hr)) return S_OK;
  drop();
  return hr;
}

HRESULT TBCBaseOutputPin::InitAllocator(IMemAllocator** ppAlloc) {
  *ppAlloc = TBCMemAllocator::CreateInstance();
  return *ppAlloc ? S_OK : E_OUTOFMEMORY;
}

void TBCBaseOutputPin::SetAllocator(IMemAllocator* alloc) {
  // The new reference is taken before the old one goes, so setting the allocator already in use
  // cannot destroy it. Null just clears it.
  if (alloc) alloc->AddRef();
  if (FAllocator) FAllocator->Release();
  FAllocator = alloc;
}

HRESULT TBCBaseOutputPin::Active() {
  if (!FAllocator) return VFW_E_NO_ALLOCATOR;
  return FAllocator->Commit();
}

// Decommitting also makes a GetBuffer call that waits for a free sample return with an error, so a
// blocked streaming thread can end.
HRESULT TBCBaseOutputPin::Inactive() {
  if (!FAllocator) return VFW_E_NO_ALLOCATOR;
  return FAllocator->Decommit();
}

HRESULT TBCBaseOutputPin::GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                            REFERENCE_TIME* pEndTime, DWORD dwFlags) {
  if (!FAllocator) return VFW_E_NO_ALLOCATOR;
  // May wait for a free buffer, so it runs before FPendingLock is taken; otherwise SetMediaType
  // would be stuck behind it.
  HRESULT hr = FAllocator->GetBuffer(ppSample, pStartTime, pEndTime, dwFlags);
  if (FAILED(hr) || !ppSample || !*ppSample) return hr;
  IMediaSample* sample = *ppSample;
  std::lock_guard l(FPendingLock);
  // A buffer that comes back from the allocator is a fresh one, whatever it carried before.
  std::erase_if(FTypeCarriers, [sample](const auto& c) { return c.first == sample; });
  // FPendingType stays set, since this buffer may never be delivered. Several buffers can thus
  // carry the same change until Deliver sorts them out.
  if (FPendingType && SUCCEEDED(sample->SetMediaType(&*FPendingType)))
    FTypeCarriers.emplace_back(sample, *FPendingType);
  return hr;
}

// Makes sure that one type change goes downstream once. Say samples A and B were both fetched
// after a change: delivering A sends the type and clears the pending one, and B, found among the
// carriers, has its copy removed.
HRESULT TBCBaseOutputPin::Deliver(IMediaSample* pSample) {
  if (!FInputPin) return VFW_E_NOT_CONNECTED;
  if (!pSample) return E_POINTER;
  {
    std::lock_guard l(FPendingLock);
    auto carrier = std::find_if(FTypeCarriers.begin(), FTypeCarriers.end(),
                                [pSample](const auto& c) { return c.first == pSample; });
    if (FPendingType) {
      // Set again here: filling the sample may have replaced its properties.
      HRESULT hr = pSample->SetMediaType(&*FPendingType);
      // The pending type is still set, so the next sample tries again.
      if (FAILED(hr)) return hr;
      FPendingType.reset();
    } else if (carrier != FTypeCarriers.end()) {
      // Another sample already took the change downstream.
      AM_MEDIA_TYPE* carried = nullptr;
      // Only the type attached by GetDeliveryBuffer is removed. If the sample now carries a
      // different one, it was set on purpose and stays.
      if (pSample->GetMediaType(&carried) == S_OK && carried && MediaTypesEqual(*carried, carrier->second))
        pSample->SetMediaType(nullptr);
      DeleteMediaType(carried);
    }
    // The iterator is still valid: FPendingLock has been held since the search and the vector was
    // not touched.
    if (carrier != FTypeCarriers.end()) FTypeCarriers.erase(carrier);
  }
  // Called outside FPendingLock, as the downstream pin may block for a long time.
  return FInputPin->Receive(pSample);
}

// Stream control (end of stream, flushes, segments) goes over the peer's IPin, whereas samples go
// over its IMemInputPin.
HRESULT TBCBaseOutputPin::DeliverEndOfStream() {
  if (!FConnected) return VFW_E_NOT_CONNECTED;
  return FConnected->EndOfStream();
}

HRESULT TBCBaseOutputPin::DeliverBeginFlush() {
  if (!FConnected) return VFW_E_NOT_CONNECTED;
  return FConnected->BeginFlush();
}

HRESULT TBCBaseOutputPin::DeliverEndFlush() {
  if (!FConnected) return VFW_E_NOT_CONNECTED;
  return FConnected->EndFlush();
}

HRESULT TBCBaseOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  if (!FConnected) return VFW_E_NOT_CONNECTED;
  return FConnected->NewSegment(tStart, tStop, dRate);
}

// ---- TBCBaseInputPin ----

TBCBaseInputPin::TBCBaseInputPin(const char* objectName, TBCBaseFilter* filter, TBCCritSec* lock, HRESULT* phr,
                                 const QString& name)
    : TBCBasePin(objectName, filter, lock, phr, name, PINDIR_INPUT) {}

TBCBaseInputPin::~TBCBaseInputPin() {
  // GetAllocator can create an allocator for a connection that never comes about, so one may
  // remain here.
  if (FAllocator) FAllocator->Release();
}

HRESULT TBCBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMemInputPin::iid) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
  return TBCBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCBaseInputPin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
  // The base method takes FLock again on the same thread, so the lock has to be recursive.
  TBCAutoLock l(FLock);
  // Worked out before the base call: afterwards the peer is connected in either case, and a new
  // connection could not be told from a type change.
  const bool live = pConnector && IsConnected() && pConnector == GetConnected();
  FLiveReconnect = live;
  const HRESULT hr = TBCBasePin::ReceiveConnection(pConnector, pmt);
  FLiveReconnect = false;
  IZuvTypeChangeAllocator* a = nullptr;
  // Asked by interface, since the allocator may come from upstream and know nothing of type
  // changes; then it is simply not told.
  if (live && SUCCEEDED(hr) && FAllocator &&
      SUCCEEDED(FAllocator->QueryInterface(IZuvTypeChangeAllocator::iid, reinterpret_cast<void**>(&a))) && a) {
    a->NotifyMediaType(pmt);
    a->Release();
  }
  return hr;
}

IMemAllocator* TBCBaseInputPin::CreateAllocator() { return TBCTypeChangeAllocator::CreateInstance(); }

HRESULT TBCBaseInputPin::GetAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  TBCAutoLock l(FLock);
  // Created on first request and kept, so repeated calls offer the same allocator. One reference
  // stays here and another goes to the caller.
  if (!FAllocator) FAllocator = CreateAllocator();
  if (!FAllocator) return E_OUTOFMEMORY;
  *ppAllocator = FAllocator;
  FAllocator->AddRef();
  return S_OK;
}

HRESULT TBCBaseInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) {
  if (!pAllocator) return E_POINTER;
  TBCAutoLock l(FLock);
  // Often the very allocator that GetAllocator handed out, so it is referenced before the old
  // pointer is released.
  pAllocator->AddRef();
  if (FAllocator) FAllocator->Release();
  FAllocator = pAllocator;
  FReadOnly = bReadOnly != FALSE;
  return S_OK;
}

HRESULT TBCBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

HRESULT TBCBaseInputPin::BreakConnect() {
  if (FAllocator) {
    // The result is ignored, so unlike the output pin this side cannot refuse to disconnect. A
    // later GetAllocator creates a new allocator.
    FAllocator->Decommit();
    FAllocator->Release();
    FAllocator = nullptr;
  }
  return S_OK;
}

HRESULT TBCBaseInputPin::Inactive() {
  // Reset ahead of the allocator check, so the next run does not inherit an error or a flush even
  // if there is no allocator.
  FRunTimeError = false;
  FFlushing = false;
  if (!FAllocator) return VFW_E_NO_ALLOCATOR;
  return FAllocator->Decommit();
}

// The order decides the answer: a pin that is flushing reports S_FALSE even when it is stopped or
// has failed. Callers must compare with S_OK, as FAILED would let the flush through.
HRESULT TBCBaseInputPin::CheckStreaming() {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (FFlushing) return S_FALSE;
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (FRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

// Fills FSampleProps for the derived class. A new type is only checked here, not set; acting on it
// is left to the derived class.
HRESULT TBCBaseInputPin::Receive(IMediaSample* pSample) {
  if (!pSample) return E_POINTER;
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  IMediaSample2* s2 = nullptr;
  if (SUCCEEDED(pSample->QueryInterface(IMediaSample2::iid, reinterpret_cast<void**>(&s2))) && s2) {
    hr = s2->GetProperties(sizeof(FSampleProps), reinterpret_cast<BYTE*>(&FSampleProps));
    s2->Release();
    if (FAILED(hr)) return hr;
  } else {
    // A sample without IMediaSample2: gather the same properties one by one.
    FSampleProps = {};
    FSampleProps.cbData = sizeof(FSampleProps);
    hr = pSample->GetTime(&FSampleProps.tStart, &FSampleProps.tStop);
    if (SUCCEEDED(hr)) {
      FSampleProps.dwSampleFlags |= AM_SAMPLE_TIMEVALID;
      // GetTime also succeeds when a sample has a start but no stop time (VFW_S_NO_STOP_TIME).
      // Then only TIMEVALID is set and tStop must not be used.
      if (hr == S_OK) FSampleProps.dwSampleFlags |= AM_SAMPLE_STOPVALID;
    }
    if (pSample->IsSyncPoint() == S_OK) FSampleProps.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
    if (pSample->IsPreroll() == S_OK) FSampleProps.dwSampleFlags |= AM_SAMPLE_PREROLL;
    if (pSample->IsDiscontinuity() == S_OK) FSampleProps.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
    AM_MEDIA_TYPE* mt = nullptr;
    if (pSample->GetMediaType(&mt) == S_OK && mt) {
      // Copied into a member because pMediaType must stay valid after mt is freed.
      FReceivedType = *mt;
      DeleteMediaType(mt);
      FSampleProps.dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
      FSampleProps.pMediaType = &FReceivedType;
    }
    FSampleProps.lActual = pSample->GetActualDataLength();
    FSampleProps.cbBuffer = pSample->GetSize();
    pSample->GetPointer(&FSampleProps.pbBuffer);
  }
  if ((FSampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) && FSampleProps.pMediaType) {
    if (CheckMediaType(FSampleProps.pMediaType) != S_OK) {
      // A type we cannot take ends the stream with an error, as a broken stream would.
      EndOfStream();
      FFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
      // From now on CheckStreaming refuses samples, until EndFlush or Inactive clears the flag.
      FRunTimeError = true;
      return VFW_E_INVALIDMEDIATYPE;
    }
  }
  return S_OK;
}

// Stops at the first sample that does not return S_OK. If the second of three fails,
// *nSamplesProcessed is 1 and its code is returned; with no samples the result is S_OK and 0.
HRESULT TBCBaseInputPin::ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) {
  if (!pSamples || !nSamplesProcessed) return E_POINTER;
  HRESULT hr = S_OK;
  *nSamplesProcessed = 0;
  while (nSamples-- > 0) {
    hr = Receive(pSamples[*nSamplesProcessed]);
    if (hr != S_OK) break;
    ++*nSamplesProcessed;
  }
  return hr;
}

HRESULT TBCBaseInputPin::ReceiveCanBlock() {
  // We can block when any connected output of our filter leads to a pin that can.
  int outputs = 0;
  for (int i = 0, n = FFilter->GetPinCount(); i < n; ++i) {
    TBCBasePin* pin = FFilter->GetPin(i);
    if (!pin || pin->Direction() != PINDIR_OUTPUT) continue;
    ++outputs;
    IPin* peer = pin->GetConnected();
    if (!peer) continue;
    IMemInputPin* input = nullptr;
    if (SUCCEEDED(peer->QueryInterface(IMemInputPin::iid, reinterpret_cast<void**>(&input))) && input) {
      HRESULT hr = input->ReceiveCanBlock();
      input->Release();
      // An error counts as "can block" too: only a clear S_FALSE rules it out.
      if (hr != S_FALSE) return S_OK;
    } else {
      // A peer without IMemInputPin cannot be asked, so the cautious answer is given.
      return S_OK;
    }
  }
  // Without outputs the samples end in this filter, which may hold them up itself. Outputs that
  // are all unconnected or cannot block give S_FALSE.
  return outputs == 0 ? S_OK : S_FALSE;
}

HRESULT TBCBaseInputPin::BeginFlush() {
  TBCAutoLock l(FLock);
  // The flag is atomic because Receive reads it through CheckStreaming without taking FLock.
  FFlushing = true;
  return S_OK;
}

HRESULT TBCBaseInputPin::EndFlush() {
  TBCAutoLock l(FLock);
  FFlushing = false;
  // A flush also ends the error state, so the stream can start again, for example after a seek.
  FRunTimeError = false;
  return S_OK;
}

HRESULT TBCBaseInputPin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

// A sink set by SetSink takes precedence; otherwise the connected upstream pin is asked for
// IQualityControl, which is held only for this call.
HRESULT TBCBaseInputPin::PassNotify(Quality& q) {
  if (FQSink) return FQSink->Notify(FFilter, q);
  if (!FConnected) return VFW_E_NOT_FOUND;
  IQualityControl* qc = nullptr;
  HRESULT hr = FConnected->QueryInterface(IQualityControl::iid, reinterpret_cast<void**>(&qc));
  if (FAILED(hr) || !qc) return VFW_E_NOT_FOUND;
  hr = qc->Notify(FFilter, q);
  qc->Release();
  return hr;
}
