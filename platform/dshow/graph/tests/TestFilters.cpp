/*
 * Provides the filters of a small test graph and registers them. The source stream writes each
 * sample's number into its first four bytes and stamps it relative to the current segment. The
 * transform accepts the same two video subtypes, and the renderer appends what it receives to a
 * log that tests copy out under a mutex. A seek arrives at the stream's SetPositions, which halts
 * the worker thread, moves the segment start and next sample number, then starts it again.
 * Registration covers both the class table and the filter mapper.
 */
#include <chrono>
#include <thread>
#include "TestFilters.h"

#include <cstring>
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/graph/FilterMapper.h"

// Four bytes is the size of the sample number that FillBuffer writes; there is no format block.
TBCMediaType TestMediaType(const GUID& subtype) {
  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_None);
  mt.SetSampleSize(4);
  return mt;
}

namespace {
// Runs during static initialisation, so the environment is known before the tests start.
// GoogleTest takes ownership of the object and deletes it itself.
const auto* const gRegistry = ::testing::AddGlobalTestEnvironment(new TempRegistryEnvironment);

bool isTestType(const AM_MEDIA_TYPE* pmt) {
  return pmt && pmt->majortype == MEDIATYPE_Video &&
         (pmt->subtype == MEDIASUBTYPE_Test1 || pmt->subtype == MEDIASUBTYPE_Test2);
}
}  // namespace

// ---- source ----

TTestStream::TTestStream(HRESULT* phr, TTestSource* source)
    : TBCSourceStream("TestStream", phr, source, QStringLiteral("Out")),
      FOwner(source),
      FType(TestMediaType(MEDIASUBTYPE_Test1)) {}

HRESULT TTestStream::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaSeeking::iid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return TBCSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

// Announces the range from the seek position to the stream's end, 50 * 20000 = 1000000 units (100
// ms) by default. FillBuffer subtracts the same FSegmentStart, so both must stay in step.
HRESULT TTestStream::OnThreadStartPlay() { return DeliverNewSegment(FSegmentStart, FCount * kPeriod, 1.0); }

HRESULT TTestStream::FillBuffer(IMediaSample* pSample) {
  // Each call claims one number. With FCount at 50 the last sample is 49, and the next call
  // returns S_FALSE to end the stream.
  const int i = FNext++;
  if (i >= FCount) return S_FALSE;
  // The delay belongs to sample 0, so a seek back to the start meets it again while a seek further
  // in skips it.
  if (i == 0 && FFirstDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(FFirstDelayMs));
  // Times count from the segment start. After a seek to 50000 the first sample is number 3,
  // stamped 60000 - 50000 = 10000 to 30000.
  REFERENCE_TIME start = i * kPeriod - FSegmentStart, stop = start + kPeriod;
  pSample->SetTime(&start, &stop);
  pSample->SetSyncPoint(i % FSyncEvery == 0);
  BYTE* p = nullptr;
  pSample->GetPointer(&p);
  std::memcpy(p, &i, 4);
  pSample->SetActualDataLength(4);
  return S_OK;
}

HRESULT TTestStream::GetMediaType(TBCMediaType* pMediaType) {
  std::lock_guard l(FTypeLock);
  *pMediaType = FType;
  return S_OK;
}

HRESULT TTestStream::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return isTestType(pmt) ? S_OK : E_FAIL; }

HRESULT TTestStream::SetMediaType(const AM_MEDIA_TYPE* pmt) {
  // The base class goes first, so a type it refuses leaves the offered FType unchanged.
  HRESULT hr = TBCSourceStream::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  // Later connections offer the type last set.
  std::lock_guard l(FTypeLock);
  FType = *pmt;
  return S_OK;
}

HRESULT TTestStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  // Larger requests from the other pin are kept; these are only lower bounds. The check on the
  // actual size below protects the four-byte copy in FillBuffer.
  pProps->cBuffers = std::max<LONG>(pProps->cBuffers, 4);
  pProps->cbBuffer = std::max<LONG>(pProps->cbBuffer, 64);
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = pAlloc->SetProperties(pProps, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < 4 ? E_FAIL : S_OK;
}

HRESULT TTestStream::GetCapabilities(DWORD* p) {
  *p = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
       AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetStopPos;
  return S_OK;
}
HRESULT TTestStream::CheckCapabilities(DWORD* p) {
  DWORD have;
  GetCapabilities(&have);
  // S_OK needs every requested bit. S_FALSE also passes SUCCEEDED, so callers must compare with
  // S_OK.
  return (*p & have) == *p ? S_OK : S_FALSE;
}
HRESULT TTestStream::IsFormatSupported(const GUID* f) { return *f == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE; }
HRESULT TTestStream::QueryPreferredFormat(GUID* f) {
  *f = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}
HRESULT TTestStream::GetTimeFormat(GUID* f) { return QueryPreferredFormat(f); }
HRESULT TTestStream::IsUsingTimeFormat(const GUID* f) { return IsFormatSupported(f); }
HRESULT TTestStream::SetTimeFormat(const GUID* f) { return *f == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG; }
HRESULT TTestStream::GetDuration(LONGLONG* d) {
  *d = FCount * kPeriod;
  return S_OK;
}
HRESULT TTestStream::GetStopPosition(LONGLONG* s) { return GetDuration(s); }
HRESULT TTestStream::SetPositions(LONGLONG* pCurrent, DWORD curFlags, LONGLONG*, DWORD) {
  // Anything but an absolute start position succeeds without effect and is not counted in FSeeks.
  // The stop arguments are ignored, since the stream runs to its end.
  if ((curFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_AbsolutePositioning || !pCurrent) return S_OK;
  if (FRefuseSeeks) return E_FAIL;
  ++FSeeks;
  // Read before the flush, so the value is the graph's position as the seek came in.
  if (auto seeking = QueryAs<IMediaSeeking>(FOwner->GetFilterGraph())) seeking->GetCurrentPosition(&FGraphPositionAtSeek);
  const bool active = FOwner->IsActive() && ThreadExists();
  // The flush begins first to release a worker blocked downstream; otherwise Stop could wait on
  // it. It ends only after the worker has stopped, so no old sample follows it. The position
  // fields below then change while nothing is being delivered.
  if (active) {
    DeliverBeginFlush();
    Stop();
    DeliverEndFlush();
  }
  // With FKeyEvery at 10 a key frame comes every 200000 units, so a request for 450000 lands on
  // 400000. The result goes back through pCurrent.
  if (FKeyEvery > 0 && (curFlags & AM_SEEKING_SeekToKeyFrame))
    *pCurrent = *pCurrent / (FKeyEvery * kPeriod) * (FKeyEvery * kPeriod);  // the position reached
  FSegmentStart = *pCurrent;
  // Rounds up to the first sample starting at or after the position: 50000 gives 3, while 40000
  // gives exactly 2.
  FNext = int((*pCurrent + kPeriod - 1) / kPeriod);
  // Delivery resumes only if it was running before; a seek on an idle stream just stores the
  // position for the next start.
  if (active) Pause();
  return S_OK;
}
HRESULT TTestStream::GetPositions(LONGLONG* c, LONGLONG* s) {
  if (c) *c = FSegmentStart;
  if (s) *s = FCount * kPeriod;
  return S_OK;
}
HRESULT TTestStream::GetAvailable(LONGLONG* e, LONGLONG* l) {
  if (e) *e = 0;
  if (l) *l = FCount * kPeriod;
  return S_OK;
}
HRESULT TTestStream::SetRate(double r) { return r == 1.0 ? S_OK : E_INVALIDARG; }
HRESULT TTestStream::GetRate(double* r) {
  *r = 1.0;
  return S_OK;
}
HRESULT TTestStream::GetPreroll(LONGLONG* p) {
  *p = 0;
  return S_OK;
}

TTestSource::TTestSource(IUnknown* outer) : TBCSource("TestSource", outer, CLSID_TestSource) {
  HRESULT hr = S_OK;
  FStream = new TTestStream(&hr, this);
}

// ---- transform ----

TTestTransform::TTestTransform(IUnknown* outer)
    : TBCTransInPlaceFilter("TestTransform", outer, CLSID_TestTransform, nullptr, false) {}

HRESULT TTestTransform::CheckInputType(const AM_MEDIA_TYPE* mtIn) {
  return isTestType(mtIn) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// ---- renderer ----

TTestRenderer::TTestRenderer(IUnknown* outer) : TBCBaseRenderer(CLSID_TestRenderer, "TestRenderer", outer, nullptr) {}

HRESULT TTestRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return isTestType(pmt) ? S_OK : E_FAIL; }

HRESULT TTestRenderer::DoRenderSample(IMediaSample* s) {
  TRenderedSample r;
  REFERENCE_TIME stop;
  s->GetTime(&r.start, &stop);
  r.sync = s->IsSyncPoint() == S_OK;
  AM_MEDIA_TYPE* mt = nullptr;
  // A sample carries a type only when the format changes. The caller owns the returned copy and
  // must delete it; without one, typeChange stays GUID_NULL.
  if (s->GetMediaType(&mt) == S_OK && mt) {
    r.typeChange = mt->subtype;
    DeleteMediaType(mt);
  }
  std::lock_guard l(FMutex);
  FSamples.push_back(r);
  return S_OK;
}

HRESULT TTestRenderer::BeginFlush() {
  ++FFlushes;
  {
    std::lock_guard l(FMutex);
    FSamples.push_back(TRenderedSample{-100, false, GUID_NULL});  // marks the flush
  }
  return TBCBaseRenderer::BeginFlush();
}

HRESULT TTestRenderer::EndOfStream() { return TBCBaseRenderer::EndOfStream(); }

// Returns a copy, so a test can examine it while streaming goes on adding to the log.
std::vector<TRenderedSample> TTestRenderer::Samples() {
  std::lock_guard l(FMutex);
  return FSamples;
}

// Leaves the flush counter alone; Flushes() keeps counting across clears.
void TTestRenderer::ClearSamples() {
  std::lock_guard l(FMutex);
  FSamples.clear();
}

void RegisterTestFilterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClassFactory(CLSID_TestSource, &CreateInstanceOf<TTestSource>);
  RegisterClassFactory(CLSID_TestTransform, &CreateInstanceOf<TTestTransform>);
  RegisterClassFactory(CLSID_TestRenderer, &CreateInstanceOf<TTestRenderer>);
}

HRESULT RegisterTestFiltersInMapper(DWORD transformMerit, DWORD rendererMerit) {
  TFilterMapper* mapper = new TFilterMapper();
  ComPtr<IFilterMapper2> fm;
  mapper->NonDelegatingQueryInterface(IFilterMapper2::iid, reinterpret_cast<void**>(fm.ReleaseAndGetAddressOf()));
  // The transform is registered for the first subtype only, though its CheckInputType takes both.
  // The renderer is registered for both, so the two differ in what a mapper search by type can
  // match.
  static const REGPINTYPES one[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_Test1}};
  static const REGPINTYPES both[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_Test1}, {&MEDIATYPE_Video, &MEDIASUBTYPE_Test2}};
  const REGFILTERPINS2 tpins[] = {{0, 1, 1, one, 0, nullptr, nullptr},
                                  {REG_PINFLAG_B_OUTPUT, 1, 1, one, 0, nullptr, nullptr}};
  REGFILTER2 t{};
  t.dwVersion = 2;
  t.dwMerit = transformMerit;
  t.cPins2 = 2;
  t.rgPins2 = tpins;
  const REGFILTERPINS2 rpins[] = {{REG_PINFLAG_B_RENDERER, 1, 2, both, 0, nullptr, nullptr}};
  REGFILTER2 r{};
  r.dwVersion = 2;
  r.dwMerit = rendererMerit;
  r.cPins2 = 1;
  r.rgPins2 = rpins;
  // The REGFILTER2 structures point into the local arrays above, which must live until these calls
  // return. A failed first registration skips the second.
  HRESULT hr = fm->RegisterFilter(CLSID_TestTransform, u"Test Transform", nullptr, nullptr, nullptr, &t);
  if (SUCCEEDED(hr)) hr = fm->RegisterFilter(CLSID_TestRenderer, u"Test Renderer", nullptr, nullptr, nullptr, &r);
  return hr;
}
