/*
 * Implements pooled media samples and the allocators that hand them out. Commit calls Alloc to
 * fill the free list, GetBuffer takes a sample from it, and the sample's last Release sends it
 * back through ReleaseBuffer. FMutex guards the pool state, and FWait wakes threads waiting for a
 * sample or for a decommit. A sample that is out holds a reference on its allocator, so the
 * allocator cannot be destroyed before the sample returns. Properties can change only while the
 * pool is decommitted and all samples are back.
 */
#include "platform/dshow/BCAllocator.h"

#include <cstddef>
#include <cstring>
#include "platform/dshow/MediaGuids.h"

// ---- TBCMediaSample ----

TBCMediaSample::TBCMediaSample(const char*, TBCBaseAllocator* allocator, HRESULT* phr, BYTE* buffer,
                               LONG length)
    : FpBuffer(buffer), FcbBuffer(length), FpAllocator(allocator) {
  // A constructor has no return value, so a negative length is reported through phr when one is
  // given.
  if (length < 0 && phr) *phr = VFW_E_BUFFER_OVERFLOW;
}

TBCMediaSample::~TBCMediaSample() { DeleteMediaType(FpMediaType); }

HRESULT TBCMediaSample::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IMediaSample::iid || riid == IMediaSample2::iid)
    return GetInterface(static_cast<IMediaSample2*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TBCMediaSample::AddRef() { return ULONG(++FcRef); }

ULONG TBCMediaSample::Release() {
  // The count is kept in a local because the sample may already be deleted once ReleaseBuffer
  // returns.
  LONG r = --FcRef;
  if (r == 0) {
    ResetProperties();
    // The allocator takes the sample back on its free list (and may delete it).
    FpAllocator->ReleaseBuffer(this);
  }
  return ULONG(r);
}

// Clearing the flags also makes the old sample and media times count as unset, so the next user of
// this pooled sample does not inherit them.
void TBCMediaSample::ResetProperties() {
  FdwFlags = 0;
  FdwTypeSpecificFlags = 0;
  FdwStreamId = AM_STREAM_MEDIA;
  DeleteMediaType(FpMediaType);
  FpMediaType = nullptr;
}

HRESULT TBCMediaSample::SetPointer(BYTE* buffer, LONG length) {
  if (length < 0) return VFW_E_BUFFER_OVERFLOW;
  FpBuffer = buffer;
  FcbBuffer = length;
  // The whole new buffer counts as valid data until SetActualDataLength says otherwise.
  FlActual = length;
  return S_OK;
}

HRESULT TBCMediaSample::GetPointer(BYTE** ppBuffer) {
  if (!ppBuffer) return E_POINTER;
  *ppBuffer = FpBuffer;
  return S_OK;
}

HRESULT TBCMediaSample::GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
  if (!pTimeStart || !pTimeEnd) return E_POINTER;
  // With only a start time set, the end is made up as one unit later: a start of 500 gives 500 and
  // 501 with VFW_S_NO_STOP_TIME, which is still a success code.
  if (!(FdwFlags & AM_SAMPLE_STOPVALID)) {
    if (!(FdwFlags & AM_SAMPLE_TIMEVALID)) return VFW_E_SAMPLE_TIME_NOT_SET;
    *pTimeStart = FStart;
    *pTimeEnd = FStart + 1;
    return VFW_S_NO_STOP_TIME;
  }
  *pTimeStart = FStart;
  *pTimeEnd = FEnd;
  return S_OK;
}

HRESULT TBCMediaSample::SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
  // A null start clears both times, whatever pTimeEnd holds.
  if (!pTimeStart) {
    FdwFlags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
    return S_OK;
  }
  FStart = *pTimeStart;
  FdwFlags |= AM_SAMPLE_TIMEVALID;
  if (pTimeEnd) {
    FEnd = *pTimeEnd;
    FdwFlags |= AM_SAMPLE_STOPVALID;
  } else {
    // Without this, a stop time from an earlier call would be paired with the new start.
    FdwFlags &= ~AM_SAMPLE_STOPVALID;
  }
  return S_OK;
}

HRESULT TBCMediaSample::IsSyncPoint() { return (FdwFlags & AM_SAMPLE_SPLICEPOINT) ? S_OK : S_FALSE; }
HRESULT TBCMediaSample::SetSyncPoint(BOOL b) { SetFlag(AM_SAMPLE_SPLICEPOINT, b); return S_OK; }
HRESULT TBCMediaSample::IsPreroll() { return (FdwFlags & AM_SAMPLE_PREROLL) ? S_OK : S_FALSE; }
HRESULT TBCMediaSample::SetPreroll(BOOL b) { SetFlag(AM_SAMPLE_PREROLL, b); return S_OK; }
HRESULT TBCMediaSample::IsDiscontinuity() { return (FdwFlags & AM_SAMPLE_DATADISCONTINUITY) ? S_OK : S_FALSE; }
HRESULT TBCMediaSample::SetDiscontinuity(BOOL b) { SetFlag(AM_SAMPLE_DATADISCONTINUITY, b); return S_OK; }

HRESULT TBCMediaSample::SetActualDataLength(LONG len) {
  if (len < 0 || len > FcbBuffer) return VFW_E_BUFFER_OVERFLOW;
  FlActual = len;
  return S_OK;
}

HRESULT TBCMediaSample::GetMediaType(AM_MEDIA_TYPE** ppMediaType) {
  if (!ppMediaType) return E_POINTER;
  *ppMediaType = nullptr;
  // The caller gets its own copy and has to free it. S_FALSE with a null pointer means the type
  // has not changed.
  if (!(FdwFlags & AM_SAMPLE_TYPECHANGED) || !FpMediaType) return S_FALSE;
  *ppMediaType = CreateMediaType(FpMediaType);
  return *ppMediaType ? S_OK : E_OUTOFMEMORY;
}

HRESULT TBCMediaSample::SetMediaType(AM_MEDIA_TYPE* pMediaType) {
  // The old type goes first, so running out of memory below leaves the sample with no type and the
  // flag cleared.
  DeleteMediaType(FpMediaType);
  FpMediaType = nullptr;
  if (!pMediaType) {
    FdwFlags &= ~AM_SAMPLE_TYPECHANGED;
    return S_OK;
  }
  FpMediaType = CreateMediaType(pMediaType);
  if (!FpMediaType) {
    FdwFlags &= ~AM_SAMPLE_TYPECHANGED;
    return E_OUTOFMEMORY;
  }
  FdwFlags |= AM_SAMPLE_TYPECHANGED;
  return S_OK;
}

HRESULT TBCMediaSample::GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
  if (!pTimeStart || !pTimeEnd) return E_POINTER;
  if (!(FdwFlags & Sample_MediaTimeValid)) return VFW_E_MEDIA_TIME_NOT_SET;
  *pTimeStart = FMediaStart;
  *pTimeEnd = FMediaEnd;
  return S_OK;
}

HRESULT TBCMediaSample::SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
  if (!pTimeStart) {
    FdwFlags &= ~Sample_MediaTimeValid;
    return S_OK;
  }
  // Media times are set as a pair; a start without an end is refused and the earlier values stay.
  if (!pTimeEnd) return E_POINTER;
  FMediaStart = *pTimeStart;
  FMediaEnd = *pTimeEnd;
  FdwFlags |= Sample_MediaTimeValid;
  return S_OK;
}

HRESULT TBCMediaSample::GetProperties(DWORD cbProperties, BYTE* pbProperties) {
  if (cbProperties == 0) return S_OK;
  if (!pbProperties) return E_POINTER;
  AM_SAMPLE2_PROPERTIES p{};
  p.cbData = std::min<DWORD>(cbProperties, sizeof(p));
  p.dwTypeSpecificFlags = FdwTypeSpecificFlags;
  // The media-time bit is private to this class and is hidden from callers.
  p.dwSampleFlags = FdwFlags & ~Sample_MediaTimeValid;
  p.lActual = FlActual;
  p.tStart = FStart;
  p.tStop = FEnd;
  p.dwStreamId = FdwStreamId;
  // This is the sample's own pointer, not a copy, so the caller must not free it or use it after
  // the type changes or the sample is released.
  p.pMediaType = (FdwFlags & AM_SAMPLE_TYPECHANGED) ? FpMediaType : nullptr;
  p.pbBuffer = FpBuffer;
  p.cbBuffer = FcbBuffer;
  std::memcpy(pbProperties, &p, p.cbData);
  return S_OK;
}

// Updates only the fields that cbProperties covers in full. Every check and the type copy come
// before the first change to the sample, so a failing call leaves it as it was.
HRESULT TBCMediaSample::SetProperties(DWORD cbProperties, const BYTE* pbProperties) {
  if (cbProperties == 0) return S_OK;
  if (!pbProperties) return E_POINTER;
  // A caller may pass only the leading fields; each field is taken when it lies inside cb.
  AM_SAMPLE2_PROPERTIES p{};
  std::memcpy(&p, pbProperties, std::min<DWORD>(cbProperties, sizeof(p)));
  // The cb argument decides, not the cbData inside the block. With 12 bytes, dwSampleFlags (offset
  // 8, size 4) is taken, but lActual (offset 12) would need 16.
  auto has = [cbProperties](std::size_t offset, std::size_t size) { return cbProperties >= offset + size; };
  const bool hasFlags = has(offsetof(AM_SAMPLE2_PROPERTIES, dwSampleFlags), sizeof(DWORD));
  const bool hasActual = has(offsetof(AM_SAMPLE2_PROPERTIES, lActual), sizeof(LONG));
  const bool hasType = has(offsetof(AM_SAMPLE2_PROPERTIES, pMediaType), sizeof(void*));
  if (hasActual && (p.lActual < 0 || p.lActual > FcbBuffer)) return VFW_E_BUFFER_OVERFLOW;
  if (hasFlags) {
    if (p.dwSampleFlags & AM_SAMPLE_TYPECHANGED) {
      if (hasType) {
        if (!p.pMediaType) return E_INVALIDARG;
        // A block filled by GetProperties carries the sample's own type pointer; it is then kept
        // as it is, neither copied nor deleted.
        if (p.pMediaType != FpMediaType) {
          AM_MEDIA_TYPE* copy = CreateMediaType(p.pMediaType);
          if (!copy) return E_OUTOFMEMORY;
          DeleteMediaType(FpMediaType);
          FpMediaType = copy;
        }
      } else if (!FpMediaType) {
        // The flag is dropped when the block is too short to carry a type and the sample has none,
        // so the flag never stands without a type.
        p.dwSampleFlags &= ~AM_SAMPLE_TYPECHANGED;
      }
    } else {
      DeleteMediaType(FpMediaType);
      FpMediaType = nullptr;
    }
    // The private media-time bit keeps its present state, whatever the caller passes in that
    // position.
    FdwFlags = (p.dwSampleFlags & ~Sample_MediaTimeValid) | (FdwFlags & Sample_MediaTimeValid);
  }
  if (has(offsetof(AM_SAMPLE2_PROPERTIES, dwTypeSpecificFlags), sizeof(DWORD)))
    FdwTypeSpecificFlags = p.dwTypeSpecificFlags;
  if (hasActual) FlActual = p.lActual;
  if (has(offsetof(AM_SAMPLE2_PROPERTIES, tStart), sizeof(REFERENCE_TIME))) FStart = p.tStart;
  if (has(offsetof(AM_SAMPLE2_PROPERTIES, tStop), sizeof(REFERENCE_TIME))) FEnd = p.tStop;
  if (has(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId), sizeof(DWORD))) FdwStreamId = p.dwStreamId;
  return S_OK;
}

// ---- TBCBaseAllocator ----

TBCBaseAllocator::TBCBaseAllocator(const char* objectName, IUnknown* outer, HRESULT*)
    : TBCUnknown(QString::fromLatin1(objectName), outer) {}

TBCBaseAllocator::~TBCBaseAllocator() = default;

HRESULT TBCBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMemAllocator::iid) return GetInterface(static_cast<IMemAllocator*>(this), ppv);
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) {
  if (!pRequest || !pActual) return E_POINTER;
  std::lock_guard<std::mutex> g(FMutex);
  if (FCommitted) return VFW_E_ALREADY_COMMITTED;
  // Some samples are still out. They point into the current buffers, so the sizes must not change
  // yet.
  if (FAllocated != LONG(FFree.size())) return VFW_E_BUFFERS_OUTSTANDING;
  *pActual = *pRequest;
  FCount = pRequest->cBuffers;
  FSize = pRequest->cbBuffer;
  FAlignment = pRequest->cbAlign;
  FPrefix = pRequest->cbPrefix;
  // Tells the next Alloc that buffers kept from an earlier commit no longer fit.
  FChanged = true;
  return S_OK;
}

HRESULT TBCBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* pProps) {
  if (!pProps) return E_POINTER;
  std::lock_guard<std::mutex> g(FMutex);
  pProps->cBuffers = FCount;
  pProps->cbBuffer = FSize;
  pProps->cbAlign = FAlignment;
  pProps->cbPrefix = FPrefix;
  return S_OK;
}

HRESULT TBCBaseAllocator::Commit() {
  std::lock_guard<std::mutex> g(FMutex);
  if (FCommitted) return S_OK;
  // A decommit still waiting for buffers is simply cancelled: they stay.
  FDecommitInProgress = false;
  // Alloc may answer S_FALSE for reused buffers; that is a success, and Commit still returns S_OK.
  // On failure FCommitted stays false.
  HRESULT hr = Alloc();
  if (FAILED(hr)) return hr;
  FCommitted = true;
  return S_OK;
}

HRESULT TBCBaseAllocator::Decommit() {
  {
    std::lock_guard<std::mutex> g(FMutex);
    if (!FCommitted) return S_OK;
    FCommitted = false;
    // With every sample back, the buffers can go now; otherwise ReleaseBuffer does it when the
    // last one returns.
    if (FAllocated == LONG(FFree.size()))
      Free();
    else
      FDecommitInProgress = true;
  }
  // Whoever waits in GetBuffer now fails with VFW_E_NOT_COMMITTED.
  FWait.notify_all();
  return S_OK;
}

HRESULT TBCBaseAllocator::GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME*, REFERENCE_TIME*, DWORD dwFlags) {
  if (!ppBuffer) return E_POINTER;
  *ppBuffer = nullptr;
  TBCMediaSample* s = nullptr;
  {
    std::unique_lock<std::mutex> l(FMutex);
    // The state is tested again after each wake-up, because the pool may have been decommitted or
    // another thread may have taken the sample.
    for (;;) {
      if (!FCommitted) return VFW_E_NOT_COMMITTED;
      if (!FFree.empty()) break;
      if (dwFlags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
      FWait.wait(l);
    }
    // The sample returned last is handed out first. Its count starts at 1, which is the caller's
    // reference.
    s = FFree.back();
    FFree.pop_back();
    s->FcRef = 1;
  }
  // Every sample handed out keeps the allocator alive until it comes back.
  AddRef();
  *ppBuffer = s;
  return S_OK;
}

HRESULT TBCBaseAllocator::ReleaseBuffer(IMediaSample* pBuffer) {
  if (!pBuffer) return E_POINTER;
  {
    std::lock_guard<std::mutex> g(FMutex);
    FFree.push_back(static_cast<TBCMediaSample*>(pBuffer));
    if (FDecommitInProgress && FAllocated == LONG(FFree.size())) {
      Free();
      FDecommitInProgress = false;
    }
  }
  // One returned sample can serve one waiter. This must come before Release, which may destroy the
  // allocator and FWait with it.
  FWait.notify_one();
  // Drops the reference GetBuffer took. FMutex is already unlocked here, as it has to be: the
  // TBCMemAllocator destructor locks it again.
  Release();
  return S_OK;
}

HRESULT TBCBaseAllocator::Alloc() {
  // A pool whose properties were never set has zeros here, so Commit fails on it.
  if (FCount <= 0 || FSize <= 0 || FAlignment <= 0) return VFW_E_SIZENOTSET;
  FChanged = false;
  return S_OK;
}

bool TBCBaseAllocator::IsCommitted() const {
  std::lock_guard<std::mutex> g(FMutex);
  return FCommitted;
}

LONG TBCBaseAllocator::OutstandingCount() const {
  std::lock_guard<std::mutex> g(FMutex);
  return FAllocated - LONG(FFree.size());
}

// ---- TBCMemAllocator ----

TBCMemAllocator::TBCMemAllocator(const char* objectName, IUnknown* outer, HRESULT* phr)
    : TBCBaseAllocator(objectName, outer, phr) {}

// Free keeps the buffers, so the real release happens here. No sample can still be out, since each
// one holds a reference on the allocator.
TBCMemAllocator::~TBCMemAllocator() {
  std::lock_guard<std::mutex> g(FMutex);
  ReallyFree();
}

IMemAllocator* TBCMemAllocator::CreateInstance() {
  HRESULT hr = S_OK;
  auto* a = new TBCMemAllocator("TBCMemAllocator", nullptr, &hr);
  a->NonDelegatingAddRef();
  return a;
}

HRESULT TBCMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) {
  if (!pRequest || !pActual) return E_POINTER;
  LONG align = pRequest->cbAlign;
  // A power of two shares no bit with the number below it: 16 & 15 is 0, while 24 & 23 is 16 and
  // is refused. This also keeps zero away from the remainder below.
  if (align <= 0 || (align & (align - 1)) != 0) return VFW_E_BADALIGN;
  if (pRequest->cbBuffer < 0 || pRequest->cbPrefix < 0 || pRequest->cBuffers < 0) return E_INVALIDARG;
  ALLOCATOR_PROPERTIES req = *pRequest;
  // Prefix plus buffer is rounded up to the alignment.
  LONG total = req.cbBuffer + req.cbPrefix;
  // For a buffer of 1000, prefix 10 and alignment 16, the total 1010 leaves remainder 2 and grows
  // by 14 to 1024. The buffer becomes 1014, which the caller sees in pActual; pRequest is not
  // altered.
  if (LONG rem = total % align) total += align - rem;
  req.cbBuffer = total - req.cbPrefix;
  return TBCBaseAllocator::SetProperties(&req, pActual);
}

HRESULT TBCMemAllocator::Alloc() {
  // Read before the base Alloc runs, because that clears FChanged.
  const bool changed = FChanged;
  HRESULT hr = TBCBaseAllocator::Alloc();
  if (FAILED(hr)) return hr;
  if (FpBuffer) {
    // The same properties as last time: keep the buffers we have.
    if (FAllocated == FCount && !changed) return S_FALSE;
    ReallyFree();
  }
  const LONG align = FAlignment;
  // Spare bytes stay zero behind each buffer, so a reader may run past the data.
  const LONG stride = FSize + FPrefix + FSpare;
  // The extra align bytes leave room to move the first buffer up to an aligned address.
  const std::size_t total = std::size_t(stride) * std::size_t(FCount) + std::size_t(align);
  FpBuffer = static_cast<BYTE*>(FSpare ? std::calloc(total, 1) : std::malloc(total));
  if (!FpBuffer) return E_OUTOFMEMORY;
  // Align the first data byte (after the prefix).
  auto base = reinterpret_cast<std::uintptr_t>(FpBuffer) + std::uintptr_t(FPrefix);
  // For a block at 0x1000 with prefix 10 and alignment 16, base is 0x100A and rounds up to 0x1010.
  // The prefix lies just before that address.
  std::uintptr_t aligned = (base + std::uintptr_t(align) - 1) & ~(std::uintptr_t(align) - 1);
  BYTE* first = FpBuffer + (aligned - reinterpret_cast<std::uintptr_t>(FpBuffer));
  for (LONG i = 0; i < FCount; ++i) {
    HRESULT shr = S_OK;
    // New samples go straight on the free list with a count of zero; GetBuffer sets it to 1.
    auto* s = new TBCMediaSample("TBCMediaSample", this, &shr, first + std::size_t(i) * std::size_t(stride), FSize);
    FFree.push_back(s);
    ++FAllocated;
  }
  return S_OK;
}

void TBCMemAllocator::Free() {
  // Buffers stay allocated for the next Commit; they go when properties change or we die.
}

// Deletes only samples on the free list, so it must run with none handed out and with FMutex held.
// FpBuffer becomes null, which makes the next Alloc build a new block.
void TBCMemAllocator::ReallyFree() {
  for (TBCMediaSample* s : FFree) delete s;
  FFree.clear();
  FAllocated = 0;
  std::free(FpBuffer);
  FpBuffer = nullptr;
}
