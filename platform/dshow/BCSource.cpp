#include "platform/dshow/BCSource.h"

#include <algorithm>
#include "platform/com/ComApi.h"

// ---- TBCSource ----

TBCSource::TBCSource(const char* objectName, IUnknown* outer, REFCLSID clsid, HRESULT* phr)
    : TBCBaseFilter(objectName, outer, &FStateLock, clsid, phr) {}

TBCSource::~TBCSource() {
  // Each pin removes itself from the list as it goes.
  while (!FStreams.empty()) delete FStreams.back();
}

int TBCSource::GetPinCount() {
  TBCAutoLock l(&FStateLock);
  return int(FStreams.size());
}

TBCBasePin* TBCSource::GetPin(int n) {
  TBCAutoLock l(&FStateLock);
  return n >= 0 && n < int(FStreams.size()) ? FStreams[std::size_t(n)] : nullptr;
}

HRESULT TBCSource::FindPin(LPCWSTR Id, IPin** ppPin) {
  if (!ppPin) return E_POINTER;
  *ppPin = nullptr;
  if (!Id) return E_POINTER;
  bool ok = false;
  const int i = WCharsToString(Id).toInt(&ok);
  // The pin ids are their positions, counted from 1.
  TBCBasePin* pin = ok ? GetPin(i - 1) : nullptr;
  if (!pin) return TBCBaseFilter::FindPin(Id, ppPin);
  *ppPin = pin;
  pin->AddRef();
  return S_OK;
}

HRESULT TBCSource::Stop() {
  TBCAutoLock stopping(&FStopLock);
  std::vector<TBCSourceStream*> streams;
  {
    TBCAutoLock l(&FStateLock);
    if (FState == State_Stopped) return S_OK;
    streams = FStreams;
  }
  // The filter stays active until its threads are gone.
  HRESULT hr = S_OK;
  for (TBCSourceStream* stream : streams) {
    if (!stream->IsConnected()) continue;
    HRESULT h = stream->Inactive();
    if (FAILED(h) && SUCCEEDED(hr)) hr = h;
  }
  TBCAutoLock l(&FStateLock);
  FState = State_Stopped;
  return hr;
}

int TBCSource::FindPinNumber(IPin* iPin) {
  TBCAutoLock l(&FStateLock);
  for (std::size_t i = 0; i < FStreams.size(); ++i)
    if (static_cast<IPin*>(FStreams[i]) == iPin) return int(i);
  return -1;
}

HRESULT TBCSource::AddPin(TBCSourceStream* pStream) {
  TBCAutoLock l(&FStateLock);
  FStreams.push_back(pStream);
  IncrementPinVersion();
  return S_OK;
}

HRESULT TBCSource::RemovePin(TBCSourceStream* pStream) {
  TBCAutoLock l(&FStateLock);
  auto it = std::find(FStreams.begin(), FStreams.end(), pStream);
  if (it == FStreams.end()) return S_FALSE;
  FStreams.erase(it);
  IncrementPinVersion();
  return S_OK;
}

// ---- TBCSourceStream ----

TBCSourceStream::TBCSourceStream(const char* objectName, HRESULT* phr, TBCSource* ms, const QString& name)
    : TBCBaseOutputPin(objectName, ms, ms->StateLock(), phr, name), FSourceFilter(ms) {
  ms->AddPin(this);
}

TBCSourceStream::~TBCSourceStream() {
  // A pin destroyed while streaming ends its thread first.
  if (ThreadExists()) {
    Stop();
    Exit();
    Close();
  }
  FSourceFilter->RemovePin(this);
}

HRESULT TBCSourceStream::Active() {
  TBCAutoLock l(FSourceFilter->StateLock());
  if (FSourceFilter->IsActive()) return S_FALSE;
  if (!IsConnected()) return S_OK;
  HRESULT hr = TBCBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  if (ThreadExists()) return S_FALSE;
  if (!Create()) return E_FAIL;
  hr = Init();
  if (FAILED(hr)) return hr;
  return Pause();
}

HRESULT TBCSourceStream::Inactive() {
  HRESULT hr = S_OK;
  {
    TBCAutoLock l(FSourceFilter->StateLock());
    if (!IsConnected()) return S_OK;
    // Decommit first: a thread blocked in GetBuffer wakes with an error and can take the request.
    hr = TBCBaseOutputPin::Inactive();
    if (FAILED(hr)) return hr;
  }
  // The thread is waited for without the state lock, which FillBuffer may need to finish.
  if (ThreadExists()) {
    hr = Stop();
    if (FAILED(hr)) return hr;
    hr = Exit();
    if (FAILED(hr)) return hr;
    Close();
  }
  return S_OK;
}

DWORD TBCSourceStream::ThreadProc() {
  DWORD cmd;
  do {
    cmd = GetRequest();
    if (cmd != CMD_INIT) Reply(DWORD(E_UNEXPECTED));
  } while (cmd != CMD_INIT);
  HRESULT hr = OnThreadCreate();
  if (FAILED(hr)) {
    OnThreadDestroy();
    Reply(DWORD(hr));
    return 1;
  }
  Reply(DWORD(S_OK));
  do {
    cmd = GetRequest();
    switch (cmd) {
      case CMD_EXIT:
        Reply(DWORD(S_OK));
        break;
      case CMD_RUN:
      case CMD_PAUSE:
        Reply(DWORD(S_OK));
        DoBufferProcessingLoop();
        break;
      case CMD_STOP:
        Reply(DWORD(S_OK));
        break;
      default:
        Reply(DWORD(E_NOTIMPL));
        break;
    }
  } while (cmd != CMD_EXIT);
  OnThreadDestroy();
  return 0;
}

HRESULT TBCSourceStream::DoBufferProcessingLoop() {
  OnThreadStartPlay();
  DWORD cmd = 0;
  do {
    while (!CheckRequest(&cmd)) {
      OnBeforeDeliveryBuffer();
      IMediaSample* sample = nullptr;
      HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
      if (FAILED(hr)) {
        // Decommitted: wait (briefly) for the request that normally follows.
        WaitForRequest(10);
        continue;
      }
      hr = FillBuffer(sample);
      if (hr == S_OK) {
        hr = Deliver(sample);
        sample->Release();
        // Downstream asked us to stop (S_FALSE) or failed: leave the loop and wait for a request.
        if (hr != S_OK) return S_OK;
      } else if (hr == S_FALSE) {
        sample->Release();
        DeliverEndOfStream();
        return S_OK;
      } else if (hr == S_FILLBUFFER_RETRY) {
        sample->Release();
      } else {
        sample->Release();
        FFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
        DeliverEndOfStream();
        return hr;
      }
    }
    // Run and Pause change nothing here; a Stop ends the loop.
    if (cmd == CMD_RUN || cmd == CMD_PAUSE)
      Reply(DWORD(S_OK));
    else if (cmd != CMD_STOP) {
      Reply(DWORD(E_UNEXPECTED));
    }
  } while (cmd != CMD_STOP);
  return S_FALSE;
}

HRESULT TBCSourceStream::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // No state lock: downstream pins ask this (through QueryAccept) while holding their own
  // filter's lock, and connecting takes ours first and theirs second. GetMediaType is called
  // without it by the type enumerator as well.
  TBCMediaType mt;
  if (FAILED(GetMediaType(&mt))) return E_FAIL;
  return MediaTypesEqual(mt, *pmt) ? S_OK : E_FAIL;
}

HRESULT TBCSourceStream::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (iPosition < 0) return E_INVALIDARG;
  if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
  return GetMediaType(pMediaType);
}

HRESULT TBCSourceStream::GetMediaType(TBCMediaType*) { return E_UNEXPECTED; }

HRESULT TBCSourceStream::QueryId(LPWSTR* Id) {
  if (!Id) return E_POINTER;
  const int i = FSourceFilter->FindPinNumber(this);
  if (i < 0) return VFW_E_NOT_FOUND;
  *Id = CoTaskMemAllocString(QString::number(i + 1));
  return *Id ? S_OK : E_OUTOFMEMORY;
}
