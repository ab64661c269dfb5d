/*
 * Takes samples from several input pins and sends those of the input the filter currently names as
 * active through one output pin. An upstream thread enters Receive, may be held at a gate while
 * its input is inactive, then takes the receive lock and has the sample transformed into a buffer
 * of the output's allocator. Type questions cross the filter both ways, so an input agrees only to
 * what downstream can take, and the output offers what the active input's upstream lists. Flushes
 * run under the filter's state lock, while samples, segments and end of stream run under the
 * input's receive lock.
 */
#include <algorithm>
#include <chrono>
#include <thread>
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/BCTransform.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Sync.h"
#include "sources/switchers/StreamSwitcher.h"
#include "sources/switchers/SwitcherCommon.h"

namespace {

// Compares the format blocks byte for byte. Two empty blocks match without their pointers being
// read, and a block with a size but no pointer matches nothing.
bool sameType(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
  return a.majortype == b.majortype && a.subtype == b.subtype && a.formattype == b.formattype &&
         a.cbFormat == b.cbFormat && (a.cbFormat == 0 || (a.pbFormat && b.pbFormat && std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0));
}

// A null allocator yields all zeros, which DeliverCopy then treats as zero buffers of zero bytes.
ALLOCATOR_PROPERTIES propertiesOf(IMemAllocator* a) {
  ALLOCATOR_PROPERTIES p{};
  if (a) a->GetProperties(&p);
  return p;
}

}  // namespace

// ---- input ----

TStreamSwitcherInputPin::TStreamSwitcherInputPin(TStreamSwitcherFilter* filter, HRESULT* phr, const QString& name)
    : TBCBaseInputPin("StreamSwitcherInputPin", filter, filter->StateLock(), phr, name), FpFilter(filter) {
  // Lets the pin take a connection while the filter is not stopped. Without it the base class
  // would refuse the change of type on a live connection that ReceiveConnection below allows.
  SetReconnectWhenActive(true);
}

HRESULT TStreamSwitcherInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IPinConnection::iid) return GetInterface(static_cast<IPinConnection*>(this), ppv);
  return TBCBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

bool TStreamSwitcherInputPin::IsActiveInput() { return FpFilter->GetInputPin() == this; }

// Resetting the event closes the gate in Receive and setting it opens the gate. The gate is
// consulted only when FfCanBlock is set, so closing it has no effect on other inputs.
void TStreamSwitcherInputPin::Block(bool hold) {
  if (hold) FevBlock.Reset();
  else FevBlock.Set();
}

HRESULT TStreamSwitcherInputPin::CheckConnect(IPin* pPin) {
  if (!pPin) return E_POINTER;
  // Refuses the filter's own output, which would make the stream run in a circle.
  if (pPin == static_cast<IPin*>(FpFilter->GetOutputPin())) return E_FAIL;
  const HRESULT hr = CheckSwitcherInputPeer(pPin);
  return FAILED(hr) ? hr : TBCBaseInputPin::CheckConnect(pPin);
}

HRESULT TStreamSwitcherInputPin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
  if (!pConnector || !pmt) return E_POINTER;
  TStreamSwitcherOutputPin* out = FpFilter->GetOutputPin();
  // Whatever comes in must also be able to go out.
  if (out->IsConnected()) {
    IPin* down = out->GetConnected();
    // A downstream pin with IPinConnection is asked whether it can change type while running. If
    // it lacks that interface or declines, a plain QueryAccept can still let the type through.
    const HRESULT dyn = out->PinConnection() ? out->PinConnection()->DynamicQueryAccept(pmt) : E_FAIL;
    if (dyn != S_OK && down->QueryAccept(pmt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The same upstream pin again is a change of type on the live connection: the base pin keeps
  // the connection and its allocator (dropping it first would leave upstream without buffers).
  if (IsConnected() && GetConnected() != pConnector) return VFW_E_ALREADY_CONNECTED;
  // Folds the base pin's result into two answers: any failure becomes E_FAIL and any success S_OK.
  return FAILED(TBCBaseInputPin::ReceiveConnection(pConnector, pmt)) ? E_FAIL : S_OK;
}

HRESULT TStreamSwitcherInputPin::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = TBCBaseInputPin::CompleteConnect(pReceivePin);
  if (FAILED(hr)) return hr;
  FpFilter->CompleteConnect(PINDIR_INPUT, this, pReceivePin);
  // The name is found by walking upstream from this pin, so it can be asked for only once the
  // connection stands. The same walk decides whether Receive may hold this input's upstream
  // thread. An empty result leaves the present name alone.
  const TSwitcherInputName n = NameSwitcherInput(this);
  if (!n.name.isEmpty()) SetName(n.name);
  FfCanBlock = n.mayBlock;
  FhNotifyEvent = nullptr;
  return S_OK;
}

HRESULT TStreamSwitcherInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return FpFilter->CheckMediaType(pmt); }

HRESULT TStreamSwitcherInputPin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
  HRESULT hr = TBCBaseInputPin::QueryAccept(pmt);
  if (hr != S_OK) return hr;
  TStreamSwitcherOutputPin* out = FpFilter->GetOutputPin();
  // With no output connected there is nobody downstream to ask, so the base pin's answer stands.
  if (!out->IsConnected()) return S_OK;
  if (out->PinConnection() && out->PinConnection()->DynamicQueryAccept(pmt) == S_OK) return S_OK;
  return out->GetConnected()->QueryAccept(pmt);
}

HRESULT TStreamSwitcherInputPin::GetAllocator(IMemAllocator** ppAllocator) {
  // Read before the base call, since that call creates an allocator when the pin has none. Only an
  // allocator made that way is remembered as the pin's own; NotifyAllocator later compares against
  // it.
  const bool fresh = Allocator() == nullptr;
  const HRESULT hr = TBCBaseInputPin::GetAllocator(ppAllocator);
  if (SUCCEEDED(hr) && fresh) FOwnAllocator = *ppAllocator;
  return hr;
}

HRESULT TStreamSwitcherInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) {
  FbUsingOwnAllocator = pAllocator && pAllocator == FOwnAllocator;
  return TBCBaseInputPin::NotifyAllocator(pAllocator, bReadOnly);
}

// A type attached to the sample becomes the pin's current type before anything else, so
// DeliverCopy sees it when it works out the output type. The sample then has to pass the gate, two
// looks at the active input and the base pin's own checks before it is copied.
HRESULT TStreamSwitcherInputPin::Receive(IMediaSample* pSample) {
  if (!pSample) return E_POINTER;
  AM_MEDIA_TYPE* attached = nullptr;
  if (pSample->GetMediaType(&attached) == S_OK && attached) {
    SetMediaType(attached);
    DeleteMediaType(attached);
  }
  // Waits before taking FcsReceive. A thread held here with the lock taken would stall
  // EndOfStream, NewSegment, DynamicDisconnect and WaitForReceive on this pin.
  if (FfCanBlock) FevBlock.Wait();
  auto refuse = [this] {
    // The short sleep keeps an upstream that goes on sending to an inactive input from spinning.
    // An input that may be held answers S_FALSE, another one E_FAIL.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return FfCanBlock ? S_FALSE : E_FAIL;
  };
  if (!IsActiveInput()) return refuse();
  TBCAutoLock l(&FcsReceive);
  // A switch may have come between the look above and the lock: it waits for this lock, so a
  // second look settles it.
  if (!IsActiveInput()) return refuse();
  HRESULT hr = TBCBaseInputPin::Receive(pSample);
  if (hr != S_OK) return hr;
  // Samples of a stream other than the media stream go on as they are, without a copy or a
  // transform.
  if (SampleProps()->dwStreamId != AM_STREAM_MEDIA) return FpFilter->GetOutputPin()->Deliver(pSample);
  return DeliverCopy(pSample);
}

// Runs under FcsReceive, taken by Receive. It settles the output type, enlarges the downstream
// buffers if they no longer fit, fills a fresh output sample and delivers it.
HRESULT TStreamSwitcherInputPin::DeliverCopy(IMediaSample* pSample) {
  TStreamSwitcherOutputPin* output = FpFilter->GetOutputPin();
  IMemAllocator* outAlloc = output->PeekAllocator();
  if (!output->IsConnected() || !outAlloc) return VFW_E_NOT_CONNECTED;
  ALLOCATOR_PROPERTIES propIn = propertiesOf(Allocator()), propOut = propertiesOf(outAlloc);
  REFERENCE_TIME start = 0, stop = 0;
  pSample->GetTime(&start, &stop);
  // The filter derives the output type from the input's current type, with the sample size set to
  // the input allocator's buffer size, and from the sample's duration.
  TBCMediaType mt = FpFilter->CreateNewOutputMediaType([&] {
    TBCMediaType t(CurrentMediaType());
    t.SetSampleSize(ULONG(propIn.cbBuffer));
    return t;
  }(), stop - start);
  const LONG length = pSample->GetActualDataLength();
  // A sample that outgrows the output buffers counts as a change of type even when the formats
  // agree. With output buffers of 8820 bytes and a sample of 17640, the branch below asks for
  // buffers of 17640 bytes and the type is attached again.
  const bool typeChanged = !sameType(output->CurrentMediaType(), mt) || propOut.cbBuffer < length;
  if (typeChanged) {
    SampleProps()->dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
    // Audio gets at least 8 buffers, the same floor DecideBufferSize applies, so a change of type
    // does not shrink the queue agreed at connection.
    if (mt.majortype == MEDIATYPE_Audio && propIn.cBuffers < 8) propIn.cBuffers = 8;
    propIn.cbBuffer = length;
    if (propOut.cbAlign != propIn.cbAlign || propOut.cbPrefix != propIn.cbPrefix || propOut.cBuffers < propIn.cBuffers ||
        propOut.cbBuffer < length) {
      // Bigger buffers downstream: nothing of the old ones may still be queued there.
      FpFilter->DeliverBeginFlush();
      FpFilter->DeliverEndFlush();
      // An allocator takes new properties only while it is decommitted and none of its buffers are
      // out, hence the flush before and the commit after.
      outAlloc->Decommit();
      ALLOCATOR_PROPERTIES actual{};
      outAlloc->SetProperties(&propIn, &actual);
      outAlloc->Commit();
    }
  }
  IMediaSample* out = nullptr;
  HRESULT hr = InitializeOutputSample(output, SampleProps(), pSample, FbSampleSkipped, &out);
  // A success code without a sample is treated as a failure too, since the code below needs a
  // buffer to write to.
  if (FAILED(hr) || !out) {
    if (out) out->Release();
    return E_FAIL;
  }
  if (SampleProps()->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) FbSampleSkipped = false;
  // Samples are reused from a pool and may still carry a type from an earlier round. It is cleared
  // here and attached again only when the type changes with this sample.
  out->SetMediaType(nullptr);
  if (typeChanged) {
    output->QueryAccept(&mt);
    // The output pin and the filter learn the new type before Transform runs, so the data is
    // written in the format that the sample announces.
    output->TakeType(&mt);
    FpFilter->OnNewOutputMediaType(CurrentMediaType(), mt);
    out->SetMediaType(&mt);
  }
  hr = FpFilter->Transform(pSample, out);
  if (hr == S_OK) {
    hr = output->Deliver(out);
    // S_FALSE from Transform means the sample is dropped. Upstream is told S_OK so that it keeps
    // sending, and FbSampleSkipped is handed to InitializeOutputSample for the next sample.
    // FbQualityChanged keeps a run of dropped samples from raising the quality event again and
    // again.
    FbSampleSkipped = false;
  } else if (hr == S_FALSE) {
    hr = S_OK;
    FbSampleSkipped = true;
    if (!FbQualityChanged) {
      FpFilter->NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
      FbQualityChanged = true;
    }
  }
  out->Release();
  return hr;
}

// The active input passes the flush on downstream. For an inactive one the gate is opened instead,
// so a thread held in Receive can leave; it then finds its input inactive and is refused.
// Downstream hears nothing of that flush.
HRESULT TStreamSwitcherInputPin::BeginFlush() {
  TBCAutoLock l(FpFilter->StateLock());
  if (!IsConnected() || !FpFilter->GetOutputPin()->IsConnected()) return VFW_E_NOT_CONNECTED;
  HRESULT hr = TBCBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  if (IsActiveInput()) return FpFilter->DeliverBeginFlush();
  Block(false);
  return S_OK;
}

HRESULT TStreamSwitcherInputPin::EndFlush() {
  TBCAutoLock l(FpFilter->StateLock());
  if (!IsConnected() || !FpFilter->GetOutputPin()->IsConnected()) return VFW_E_NOT_CONNECTED;
  HRESULT hr = TBCBaseInputPin::EndFlush();
  if (FAILED(hr)) return hr;
  if (IsActiveInput()) return FpFilter->DeliverEndFlush();
  // Closes the gate that BeginFlush opened, so an inactive input is held again from its next
  // sample on.
  Block(true);
  return S_OK;
}

// The receive lock makes the end wait for a sample still being delivered. A registered event takes
// the place of the downstream notice and is used up by the exchange, so it fires once. Without an
// event, the end of an inactive input is swallowed, and the playing stream goes on.
HRESULT TStreamSwitcherInputPin::EndOfStream() {
  if (!IsConnected() || !FpFilter->GetOutputPin()->IsConnected()) return VFW_E_NOT_CONNECTED;
  TBCAutoLock l(&FcsReceive);
  if (FhNotifyEvent) {
    SetEvent(std::exchange(FhNotifyEvent, nullptr));
    return S_OK;
  }
  return IsActiveInput() ? FpFilter->DeliverEndOfStream() : S_OK;
}

HRESULT TStreamSwitcherInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  if (!IsConnected()) return S_OK;
  // Under the receive lock a new segment cannot cut into a sample this pin is still delivering.
  TBCAutoLock l(&FcsReceive);
  if (!FpFilter->GetOutputPin()->IsConnected()) return VFW_E_NOT_CONNECTED;
  TBCBasePin::NewSegment(tStart, tStop, dRate);
  return FpFilter->DeliverNewSegment(tStart, tStop, dRate);
}

HRESULT TStreamSwitcherInputPin::Active() {
  // The gate is set before the base pin becomes active, so the first sample already meets it: open
  // for the active input, closed for the others.
  Block(!IsActiveInput());
  return TBCBaseInputPin::Active();
}

HRESULT TStreamSwitcherInputPin::Inactive() {
  // No upstream thread stays held while the graph stops.
  Block(false);
  return TBCBaseInputPin::Inactive();
}

HRESULT TStreamSwitcherInputPin::NotifyEndOfStream(HANDLE hNotifyEvent) {
  // A caller still waiting on an earlier event is released before that event is replaced;
  // otherwise it could wait for an end of stream that now signals another handle.
  if (FhNotifyEvent) SetEvent(FhNotifyEvent);
  FhNotifyEvent = hNotifyEvent;
  return S_OK;
}

// Taking and dropping the lock is the whole point: the call returns once a sample, segment or end
// of stream in progress on this pin is done. After a switch, a later sample on the old input fails
// the second look in Receive.
void TStreamSwitcherInputPin::WaitForReceive() { TBCAutoLock l(&FcsReceive); }

HRESULT TStreamSwitcherInputPin::DynamicDisconnect() {
  // Waits for a sample in progress, so the connection is not taken away in the middle of a
  // delivery.
  TBCAutoLock l(&FcsReceive);
  Disconnect();
  return S_OK;
}

// ---- output ----

TStreamSwitcherOutputPin::TStreamSwitcherOutputPin(TStreamSwitcherFilter* filter, HRESULT* phr)
    : TBCBaseOutputPin("StreamSwitcherOutputPin", filter, filter->StateLock(), phr, QStringLiteral("Out")), FpFilter(filter) {}

TStreamSwitcherOutputPin::~TStreamSwitcherOutputPin() {
  // The helper was counted with NonDelegatingAddRef in QuerySwitcherSeeking. An ordinary Release
  // would go to its outer object and leave the helper's own count untouched.
  if (FpStreamSwitcherPassThru) FpStreamSwitcherPassThru->NonDelegatingRelease();
}

HRESULT TStreamSwitcherOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IMediaPosition::iid || riid == IMediaSeeking::iid) {
    TStreamSwitcherFilter* f = FpFilter;
    // The inputs are gathered anew at each call of the lambda, so a seek after a switch sees the
    // input active by then.
    return QuerySwitcherSeeking(FpStreamSwitcherPassThru, GetOwner(), this, [f] {
      TSwitcherInputs inputs;
      for (TStreamSwitcherInputPin* p : f->Inputs()) inputs.all.push_back(p);
      inputs.active = f->GetInputPin();
      return inputs;
    }, riid, ppv);
  }
  return TBCBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TStreamSwitcherOutputPin::CheckConnect(IPin* pPin) {
  const HRESULT hr = CheckSwitcherOutputPeer(pPin);
  return FAILED(hr) ? hr : TBCBaseOutputPin::CheckConnect(pPin);
}

HRESULT TStreamSwitcherOutputPin::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = TBCBaseOutputPin::CompleteConnect(pReceivePin);
  if (FAILED(hr)) return hr;
  // Stays empty when the downstream pin has no IPinConnection; the input pins test for that and
  // fall back to QueryAccept.
  FpPinConnection = QueryAs<IPinConnection>(pReceivePin);
  return FpFilter->CompleteConnect(PINDIR_OUTPUT, this, pReceivePin);
}

HRESULT TStreamSwitcherOutputPin::BreakConnect() {
  // Lets go of the downstream pin's interface so that no reference outlives the connection.
  FpPinConnection.Reset();
  return TBCBaseOutputPin::BreakConnect();
}

HRESULT TStreamSwitcherOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return FpFilter->CheckMediaType(pmt); }

// Offers the types that the upstream pin of the active input lists. Position 2 skips two entries
// and reads the third; a negative position, or one past the end, gives VFW_S_NO_MORE_ITEMS.
HRESULT TStreamSwitcherOutputPin::GetMediaType(int iPosition, TBCMediaType* pmt) {
  if (!pmt) return E_POINTER;
  TStreamSwitcherInputPin* active = FpFilter->GetInputPin();
  if (!active || !active->IsConnected()) return E_UNEXPECTED;
  ComPtr<IEnumMediaTypes> types;
  if (FAILED(active->GetConnected()->EnumMediaTypes(types.GetAddressOf())) || !types) return VFW_S_NO_MORE_ITEMS;
  if (iPosition < 0 || (iPosition > 0 && types->Skip(ULONG(iPosition)) != S_OK)) return VFW_S_NO_MORE_ITEMS;
  AM_MEDIA_TYPE* mt = nullptr;
  ULONG got = 0;
  if (types->Next(1, &mt, &got) != S_OK || !mt) return VFW_S_NO_MORE_ITEMS;
  *pmt = TBCMediaType(*mt);
  DeleteMediaType(mt);
  return S_OK;
}

// Asks for the active input's buffer layout, with at least 8 buffers for audio. An input with 4
// buffers of 17640 bytes leads to a request for 8 of 17640, and an allocator that grants fewer or
// smaller ones is refused. The input must therefore be connected and have its allocator first.
HRESULT TStreamSwitcherOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) {
  if (!pAlloc || !pRequest) return E_POINTER;
  TStreamSwitcherInputPin* active = FpFilter->GetInputPin();
  if (!active || !active->IsConnected() || !active->Allocator()) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES want = propertiesOf(active->Allocator());
  if (active->CurrentMediaType().majortype == MEDIATYPE_Audio) want.cBuffers = std::max<LONG>(want.cBuffers, 8);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAlloc->SetProperties(&want, &actual);
  if (FAILED(hr)) return hr;
  return actual.cBuffers < want.cBuffers || actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT TStreamSwitcherOutputPin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
  HRESULT hr = TBCBaseOutputPin::QueryAccept(pmt);
  if (hr != S_OK) return hr;
  TStreamSwitcherInputPin* active = FpFilter->GetInputPin();
  if (!active || !active->IsConnected()) return S_FALSE;
  TBCMediaType current(active->CurrentMediaType());
  // A type other than the current one can pass only while the active input uses the allocator it
  // made itself. Even then the upstream pin has the last word.
  if (!active->UsingOwnAllocator() && !(current == TBCMediaType(*pmt))) return S_FALSE;
  IPin* up = active->GetConnected();
  if (!up) return S_FALSE;
  return up->QueryAccept(pmt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Quality messages from downstream concern what is playing, so they go to the active input alone.
HRESULT TStreamSwitcherOutputPin::Notify(IBaseFilter*, Quality q) {
  TStreamSwitcherInputPin* active = FpFilter->GetInputPin();
  if (!active || !active->IsConnected()) return VFW_E_NOT_CONNECTED;
  return active->PassNotify(q);
}
