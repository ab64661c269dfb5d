/*
 * Runs a transform directly on the arriving sample and negotiates so that the neighbours on both
 * sides can share buffers. Each pin answers questions about types by asking the peer of the other
 * pin. NotifyAllocator and DecideAllocator settle which allocator each pin holds; Receive compares
 * the two and calls Copy only when they differ. CompleteConnect has the graph reconnect the other
 * side when the types disagree. FSampleSkipped and FQualityChanged carry the news of a dropped
 * sample from one Receive to the next.
 */
#include "platform/dshow/BCTransInPlace.h"

#include <cstring>
#include "platform/dshow/GraphInterfaces.h"

// ---- TBCTransInPlaceInputPin ----

TBCTransInPlaceInputPin::TBCTransInPlaceInputPin(const char* objectName, TBCTransInPlaceFilter* filter, HRESULT* phr,
                                                 const QString& name)
    : TBCTransformInputPin(objectName, filter, phr, name), FTIPFilter(filter) {}

// Upstream is shown the types of the downstream peer. Without an output connection there is nobody
// to ask, so the caller gets an error and a null enumerator.
HRESULT TBCTransInPlaceInputPin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  TBCTransInPlaceOutputPin* out = FTIPFilter->TIPOutput();
  if (!out->IsConnected()) return VFW_E_NOT_CONNECTED;
  return out->GetConnected()->EnumMediaTypes(ppEnum);
}

HRESULT TBCTransInPlaceInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  HRESULT hr = FTIPFilter->CheckInputType(pmt);
  if (hr != S_OK) return hr;
  TBCTransInPlaceOutputPin* out = FTIPFilter->TIPOutput();
  // QueryAccept refuses with S_FALSE, which is a success code, so the result is compared with S_OK
  // and not tested with FAILED.
  if (out->IsConnected()) return out->GetConnected()->QueryAccept(pmt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

// Tries three sources in order: the connected downstream pin, then the pin given to
// SetAllocatorSource, and last the base class.
HRESULT TBCTransInPlaceInputPin::GetAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  TBCAutoLock l(FLock);
  TBCTransInPlaceOutputPin* out = FTIPFilter->TIPOutput();
  if (out->IsConnected() && out->ConnectedIMemInputPin()) {
    // Hand upstream the downstream allocator, so the sample can pass without a copy.
    HRESULT hr = out->ConnectedIMemInputPin()->GetAllocator(ppAllocator);
    // The output pin records the same allocator, so that UsingDifferentAllocators finds equal
    // pointers if upstream settles on it.
    if (SUCCEEDED(hr)) out->SetAllocator(*ppAllocator);
    return hr;
  }
  if (IMemInputPin* source = FTIPFilter->AllocatorSource()) return source->GetAllocator(ppAllocator);
  return TBCTransformInputPin::GetAllocator(ppAllocator);
}

// Takes upstream's choice of allocator and settles the downstream side in the same call. With the
// output connected, FAllocator changes only after downstream has agreed, so a failure leaves this
// pin with the allocator it had.
HRESULT TBCTransInPlaceInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) {
  if (!pAllocator) return E_POINTER;
  TBCAutoLock l(FLock);
  FReadOnly = bReadOnly != FALSE;
  TBCTransInPlaceOutputPin* out = FTIPFilter->TIPOutput();
  if (!out->IsConnected()) return TBCTransformInputPin::NotifyAllocator(pAllocator, bReadOnly);
  IMemInputPin* downstream = out->ConnectedIMemInputPin();
  HRESULT hr = S_OK;
  if (bReadOnly && FTIPFilter->ModifiesData()) {
    // We may not write into upstream's buffers: downstream gets an allocator of its own.
    IMemAllocator* outAlloc = out->PeekAllocator();
    if (!outAlloc) {
      IMemAllocator* a = nullptr;
      // Downstream's own allocator is preferred and a new one is created only if it has none to
      // give. The local reference is dropped once the output pin has the allocator, and the
      // pointer is then read back from the pin.
      if (FAILED(downstream->GetAllocator(&a)) || !a) a = TBCMemAllocator::CreateInstance();
      out->SetAllocator(a);
      a->Release();
      outAlloc = out->PeekAllocator();
    }
    // With one allocator on both sides Receive would make no copy, and Transform would write into
    // the read-only buffers.
    if (outAlloc == pAllocator) return E_FAIL;
    ALLOCATOR_PROPERTIES props{}, actual{};
    hr = pAllocator->GetProperties(&props);
    // The output buffers must hold whatever upstream can send, since Copy gives up on a sample
    // that does not fit. If upstream has 4 buffers of 1000 bytes and the answer is 4 of 800, the
    // call fails.
    if (SUCCEEDED(hr)) hr = outAlloc->SetProperties(&props, &actual);
    if (SUCCEEDED(hr) && (props.cBuffers > actual.cBuffers || props.cbBuffer > actual.cbBuffer ||
                          props.cbAlign > actual.cbAlign))
      hr = E_FAIL;
    // These buffers will hold our copies, so downstream is told they are writable even though
    // upstream's are not.
    if (SUCCEEDED(hr)) hr = downstream->NotifyAllocator(outAlloc, FALSE);
  } else {
    hr = downstream->NotifyAllocator(pAllocator, bReadOnly);
    if (SUCCEEDED(hr)) out->SetAllocator(pAllocator);
  }
  if (SUCCEEDED(hr)) {
    // AddRef comes before Release because both pointers may be the same allocator, whose last
    // reference could otherwise go.
    pAllocator->AddRef();
    if (FAllocator) FAllocator->Release();
    FAllocator = pAllocator;
  }
  return hr;
}

HRESULT TBCTransInPlaceInputPin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
  if (!pConnector || !pmt) return E_POINTER;
  TBCTransInPlaceOutputPin* out = FTIPFilter->TIPOutput();
  // Only a new type from the pin already connected, while the output is connected too, takes the
  // path below; anything else is an ordinary connection.
  if (!IsConnected() || pConnector != GetConnected() || !out->IsConnected())
    return TBCTransformInputPin::ReceiveConnection(pConnector, pmt);
  if (FTIPFilter->CheckInputType(pmt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  // Downstream is asked before either pin here changes, so its refusal leaves both on the old
  // type.
  const HRESULT hr = out->GetConnected()->ReceiveConnection(out, pmt);
  if (FAILED(hr)) return hr;
  out->SetMediaType(pmt);
  return TBCTransformInputPin::ReceiveConnection(pConnector, pmt);
}

HRESULT TBCTransInPlaceInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) {
  if (!pProps) return E_POINTER;
  TBCTransInPlaceOutputPin* out = FTIPFilter->TIPOutput();
  if (out->IsConnected() && out->ConnectedIMemInputPin())
    return out->ConnectedIMemInputPin()->GetAllocatorRequirements(pProps);
  return E_NOTIMPL;
}

// ---- TBCTransInPlaceOutputPin ----

TBCTransInPlaceOutputPin::TBCTransInPlaceOutputPin(const char* objectName, TBCTransInPlaceFilter* filter,
                                                   HRESULT* phr, const QString& name)
    : TBCTransformOutputPin(objectName, filter, phr, name), FTIPFilter(filter) {}

HRESULT TBCTransInPlaceOutputPin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  TBCTransInPlaceInputPin* in = FTIPFilter->TIPInput();
  if (!in->IsConnected()) return VFW_E_NOT_CONNECTED;
  return in->GetConnected()->EnumMediaTypes(ppEnum);
}

HRESULT TBCTransInPlaceOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  // With a copy between the pins a running filter cannot change its type.
  if (FTIPFilter->UsingDifferentAllocators() && !FFilter->IsStopped())
    return MediaTypesEqual(*pmt, FMT) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  // Reached when the filter is stopped or both pins share an allocator. Upstream must accept the
  // type as well, because the data is not converted between the pins.
  HRESULT hr = FTIPFilter->CheckInputType(pmt);
  if (hr != S_OK) return hr;
  TBCTransInPlaceInputPin* in = FTIPFilter->TIPInput();
  if (in->IsConnected()) return in->GetConnected()->QueryAccept(pmt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT TBCTransInPlaceOutputPin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) {
  // Offer downstream the allocator upstream already uses, so samples pass without a copy.
  TBCTransInPlaceInputPin* in = FTIPFilter->TIPInput();
  IMemAllocator* inAlloc = in->PeekAllocator();
  // A read-only allocator is not offered when Transform writes into the sample; the base class
  // then negotiates one for the output, and Receive copies into it if it differs.
  if (inAlloc && !(in->IsReadOnly() && FTIPFilter->ModifiesData())) {
    if (SUCCEEDED(pPin->NotifyAllocator(inAlloc, in->IsReadOnly()))) {
      // The caller's earlier allocator is released before it is overwritten, and the caller
      // receives a reference of its own to the shared one.
      if (*ppAlloc) (*ppAlloc)->Release();
      *ppAlloc = inAlloc;
      inAlloc->AddRef();
      return S_OK;
    }
  }
  return TBCTransformOutputPin::DecideAllocator(pPin, ppAlloc);
}

// ---- TBCTransInPlaceFilter ----

TBCTransInPlaceFilter::TBCTransInPlaceFilter(const char* objectName, IUnknown* outer, REFCLSID clsid, HRESULT*,
                                             bool modifiesData)
    : TBCTransformFilter(objectName, outer, clsid), FModifiesData(modifiesData) {}

// The pin names are Input and Output, but the ids that FindPin matches are still In and Out,
// inherited from the transform pins.
void TBCTransInPlaceFilter::CreatePins() {
  HRESULT hr = S_OK;
  FInput = new TBCTransInPlaceInputPin("TransInPlace input pin", this, &hr, QStringLiteral("Input"));
  FOutput = new TBCTransInPlaceOutputPin("TransInPlace output pin", this, &hr, QStringLiteral("Output"));
}

// Compares pointers, so two pins without an allocator count as equal. The const_cast is needed
// because the pin accessors may create the pins.
bool TBCTransInPlaceFilter::UsingDifferentAllocators() const {
  auto* self = const_cast<TBCTransInPlaceFilter*>(this);
  return self->TIPInput()->PeekAllocator() != self->TIPOutput()->PeekAllocator();
}

HRESULT TBCTransInPlaceFilter::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) {
  ALLOCATOR_PROPERTIES request{}, actual{};
  // Start from what upstream's allocator has, so a shared allocator fits both sides.
  if (TIPInput()->IsConnected() && TIPInput()->PeekAllocator()) {
    HRESULT hr = TIPInput()->PeekAllocator()->GetProperties(&request);
    if (FAILED(hr)) return hr;
  }
  // Each property takes the larger of the two wishes: upstream with 4 buffers of 1000 bytes and a
  // request for 1 of 2000 gives 4 of 2000. A value that neither side set becomes 1 below.
  request.cBuffers = std::max(request.cBuffers, pProperties->cBuffers);
  request.cbBuffer = std::max(request.cbBuffer, pProperties->cbBuffer);
  request.cbAlign = std::max(request.cbAlign, pProperties->cbAlign);
  request.cbPrefix = std::max(request.cbPrefix, pProperties->cbPrefix);
  if (request.cBuffers <= 0) request.cBuffers = 1;
  if (request.cbBuffer <= 0) request.cbBuffer = 1;
  if (request.cbAlign <= 0) request.cbAlign = 1;
  HRESULT hr = pAlloc->SetProperties(&request, &actual);
  if (FAILED(hr)) return hr;
  // SetProperties can succeed and still grant less than was asked, so the count and size are
  // checked against the actual values.
  if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer) return E_FAIL;
  return S_OK;
}

HRESULT TBCTransInPlaceFilter::ReconnectPin(IPin* pPin, const AM_MEDIA_TYPE* pmt) {
  if (!FGraph) return VFW_E_NOT_IN_GRAPH;
  IFilterGraph2* g2 = nullptr;
  if (SUCCEEDED(FGraph->QueryInterface(IFilterGraph2::iid, reinterpret_cast<void**>(&g2))) && g2) {
    HRESULT hr = g2->ReconnectEx(pPin, pmt);
    g2->Release();
    return hr;
  }
  // Plain Reconnect takes no type, so on a graph without IFilterGraph2 pmt is dropped and the pins
  // negotiate again.
  return FGraph->Reconnect(pPin);
}

HRESULT TBCTransInPlaceFilter::CompleteConnect(PIN_DIRECTION dir, IPin*) {
  TBCTransInPlaceInputPin* in = TIPInput();
  TBCTransInPlaceOutputPin* out = TIPOutput();
  // Both sides must end with one type; the side connected first is reconnected when it differs.
  if (dir == PINDIR_OUTPUT) {
    // The reconnection brings CompleteConnect back for the other pin; once the types are equal it
    // returns S_OK and the exchange ends.
    if (in->IsConnected() && !MediaTypesEqual(in->CurrentMediaType(), out->CurrentMediaType()))
      return ReconnectPin(in, &out->CurrentMediaType());
    return S_OK;
  }
  if (out->IsConnected() && !MediaTypesEqual(in->CurrentMediaType(), out->CurrentMediaType()))
    return ReconnectPin(out, &in->CurrentMediaType());
  return S_OK;
}

// The caller owns the one reference returned. A sample longer than the output buffer gives null
// and is not cut short.
IMediaSample* TBCTransInPlaceFilter::Copy(IMediaSample* pSource) {
  AM_SAMPLE2_PROPERTIES* const props = FInput->SampleProps();
  IMediaSample* dest = nullptr;
  DWORD flags = FSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
  HRESULT hr = FOutput->GetDeliveryBuffer(&dest, (props->dwSampleFlags & AM_SAMPLE_TIMEVALID) ? &props->tStart : nullptr,
                                          (props->dwSampleFlags & AM_SAMPLE_STOPVALID) ? &props->tStop : nullptr, flags);
  if (FAILED(hr) || !dest) return nullptr;
  const LONG len = pSource->GetActualDataLength();
  if (len > dest->GetSize()) {
    dest->Release();
    return nullptr;
  }
  IMediaSample2* dest2 = nullptr;
  if (SUCCEEDED(dest->QueryInterface(IMediaSample2::iid, reinterpret_cast<void**>(&dest2))) && dest2) {
    AM_SAMPLE2_PROPERTIES p = *props;
    // Ends the block before pbBuffer, so the destination keeps its own buffer pointer and size
    // while taking the flags, times and media type of the input.
    p.cbData = offsetof(AM_SAMPLE2_PROPERTIES, pbBuffer);
    p.lActual = len;
    hr = dest2->SetProperties(p.cbData, reinterpret_cast<BYTE*>(&p));
    dest2->Release();
    if (FAILED(hr)) {
      dest->Release();
      return nullptr;
    }
  } else {
    if (props->dwSampleFlags & AM_SAMPLE_TIMEVALID)
      dest->SetTime(&props->tStart, (props->dwSampleFlags & AM_SAMPLE_STOPVALID) ? &props->tStop : nullptr);
    dest->SetSyncPoint((props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT) ? TRUE : FALSE);
    dest->SetDiscontinuity((props->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) || FSampleSkipped ? TRUE : FALSE);
    dest->SetPreroll((props->dwSampleFlags & AM_SAMPLE_PREROLL) ? TRUE : FALSE);
    if (props->dwSampleFlags & AM_SAMPLE_TYPECHANGED) dest->SetMediaType(props->pMediaType);
    dest->SetActualDataLength(len);
  }
  LONGLONG ms = 0, me = 0;
  // Media time is not among the sample properties, so it is copied separately on both paths.
  if (pSource->GetMediaTime(&ms, &me) == S_OK) dest->SetMediaTime(&ms, &me);
  BYTE* src = nullptr;
  BYTE* dst = nullptr;
  pSource->GetPointer(&src);
  dest->GetPointer(&dst);
  if (len > 0 && src && dst) std::memcpy(dst, src, std::size_t(len));
  return dest;
}

HRESULT TBCTransInPlaceFilter::Receive(IMediaSample* pSample) {
  AM_SAMPLE2_PROPERTIES* const props = FInput->SampleProps();
  // Anything other than media data goes downstream as it is, without a copy or a Transform.
  if (props->dwStreamId != AM_STREAM_MEDIA) return FOutput->Deliver(pSample);
  const bool copied = UsingDifferentAllocators();
  if (copied) {
    pSample = Copy(pSample);
    if (!pSample) return E_UNEXPECTED;
  }
  HRESULT hr = Transform(pSample);
  if (hr == S_OK) {
    hr = FOutput->Deliver(pSample);
    FSampleSkipped = false;
  } else if (hr == S_FALSE) {
    FSampleSkipped = true;
    // One event is sent however many samples are dropped; Pause clears the flag.
    if (!FQualityChanged) {
      NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
      FQualityChanged = true;
    }
    // A drop is no error, and upstream must go on sending, so S_FALSE is not passed back.
    hr = S_OK;
  }
  // Only our copy is released here; the original sample belongs to the caller.
  if (copied) pSample->Release();
  return hr;
}
