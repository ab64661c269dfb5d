/*
 * Opens a media source with the container parser registered for the filter's class id and turns
 * its streams into output pins. A source arrives by name through Load, which tries a disk file, a
 * network transport, a cached http stream and a codec-library reader in turn, or as an
 * asynchronous reader through the input pin's CompleteConnect. Both ways store a Tdemuxer in
 * FDemuxer and finish in CreateOutputPins, and a source that yields no pin counts as a failure.
 * The earlier source is torn down first, pins before demuxers. The query methods then read
 * chapters, progress and network state from FDemuxer under FDataLock.
 */
#include "demux/splitter/MultiSplitter.h"
#include <sys/socket.h>
#include <unistd.h>
#include "demux/splitter/SplitterNetStreams.h"
#include <QFileInfo>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "demux/splitter/SplitterFormats.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/Int64List.h"
#include "foundation/streams/MyWideFileStream.h"
#include "platform/dshow/MediaGuids.h"
#include "foundation/streams/ASyncReaderStream.h"
#include "platform/win32/LocalFiles.h"

namespace {
constexpr std::int32_t kReadBufferSize = 0x10000;
constexpr std::uint32_t kOpenReadShareAll = 64;
}  // namespace

WCHAR* SplitterTaskString(const QString& text) {
  // Three characters make a five-character block whose last two stay zero, so the copy is
  // terminated. The caller owns it and frees it with CoTaskMemFree.
  const std::size_t n = std::size_t(text.size()) + 2;
  auto* p = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
  if (!p) return nullptr;
  std::memset(p, 0, n * sizeof(WCHAR));
  std::memcpy(p, text.utf16(), std::size_t(text.size()) * sizeof(WCHAR));
  return p;
}

void FreeQueuedSample(TQueuedSample* sample) {
  if (!sample) return;
  // The buffer came from malloc and the record from new, so each needs its own way of being freed.
  std::free(sample->buffer);
  delete sample;
}

// ---- input pin ----

TMultiInputPin::TMultiInputPin(TMultiSplitter* filter, TBCCritSec* lock, HRESULT* phr)
    : TBCBasePin("MultiInputPin", filter, lock, phr, QStringLiteral("Input"), PINDIR_INPUT), FSplitter(filter) {}

TMultiInputPin::~TMultiInputPin() {
  if (FpAsyncReader) FpAsyncReader->Release();
}

HRESULT TMultiInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  GUID clsid;
  FSplitter->GetClassID(&clsid);
  // Only the MPEG audio id checks the offered type. Under other ids any type passes here, and a
  // wrong format shows up when the parser opens the stream in CompleteConnect.
  if (clsid == CLSID_SplitterMPEGAudio &&
      (pmt->majortype != MEDIATYPE_Stream || pmt->subtype != MEDIASUBTYPE_MPEG1Audio))
    return E_FAIL;
  return S_OK;
}

HRESULT TMultiInputPin::CheckConnect(IPin* pPin) {
  if (!pPin) return E_POINTER;
  // A splitter that opened a file by name is that file's source: another file's reader (an
  // external sound track rendered after it) must not replace its streams.
  if (FSplitter->FLoadedByName) return VFW_E_ALREADY_CONNECTED;
  // A probe only: the reference is dropped at once, and CompleteConnect asks again for the one the
  // pin keeps.
  IAsyncReader* reader = nullptr;
  HRESULT hr = pPin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(&reader));
  if (reader) reader->Release();
  if (FAILED(hr)) return hr;
  return TBCBasePin::CheckConnect(pPin);
}

HRESULT TMultiInputPin::CompleteConnect(IPin* pReceivePin) {
  if (!pReceivePin) return E_POINTER;
  if (FpAsyncReader) {
    FpAsyncReader->Release();
    FpAsyncReader = nullptr;
  }
  HRESULT hr = pReceivePin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(&FpAsyncReader));
  if (FAILED(hr) || !FpAsyncReader) {
    FpAsyncReader = nullptr;
    return E_NOINTERFACE;
  }
  // FpAsyncReader must be set by now, because the filter fetches it back through GetAsyncReader.
  return FSplitter->CompleteConnect(PINDIR_INPUT, this);
}

HRESULT TMultiInputPin::BreakConnect() {
  // A refused attempt breaks the connection it never made: the streams of a file opened by
  // name stay.
  if (!FSplitter->FLoadedByName) FSplitter->BreakConnect(PINDIR_INPUT, this);
  if (FpAsyncReader) {
    FpAsyncReader->Release();
    FpAsyncReader = nullptr;
  }
  return S_OK;
}

HRESULT TMultiInputPin::GetAsyncReader(IAsyncReader** ppAsyncReader) {
  if (!ppAsyncReader) return E_POINTER;
  *ppAsyncReader = FpAsyncReader;
  // The output has already been set to null in this case. On success the caller receives a
  // reference of its own and must release it.
  if (!FpAsyncReader) return VFW_E_NOT_CONNECTED;
  FpAsyncReader->AddRef();
  return S_OK;
}

// ---- filter ----

namespace {
// IAMNetworkStatus's properties by name, in the order the interface lists them.
template <HRESULT (IAMNetworkStatus::*Get)(LONG*)>
HRESULT longProperty(void* self, VARIANT* v) {
  // The value starts at 0 and is stored even when the getter fails, so ReceivedPackets, whose
  // getter returns E_NOTIMPL, gives a VT_I4 of 0 together with that error. self must have been
  // made from an IAMNetworkStatus pointer, since a cast from void cannot adjust between the
  // filter's many bases.
  LONG value = 0;
  const HRESULT hr = (static_cast<IAMNetworkStatus*>(self)->*Get)(&value);
  v->vt = VT_I4;
  v->lVal = value;
  return hr;
}
HRESULT isBroadcast(void* self, VARIANT* v) {
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = static_cast<IAMNetworkStatus*>(self)->get_IsBroadcast(&value);
  v->vt = VT_BOOL;
  v->boolVal = value;
  return hr;
}
// Each row holds a property name, its dispatch id and its getter. IsBroadcast needs its own
// function because its getter takes a VARIANT_BOOL, not a LONG.
const TDispatchMember kNetworkStatusMembers[] = {
    {u"ReceivedPackets", 1, &longProperty<&IAMNetworkStatus::get_ReceivedPackets>},
    {u"RecoveredPackets", 2, &longProperty<&IAMNetworkStatus::get_RecoveredPackets>},
    {u"LostPackets", 3, &longProperty<&IAMNetworkStatus::get_LostPackets>},
    {u"ReceptionQuality", 4, &longProperty<&IAMNetworkStatus::get_ReceptionQuality>},
    {u"BufferingCount", 5, &longProperty<&IAMNetworkStatus::get_BufferingCount>},
    {u"IsBroadcast", 6, &isBroadcast},
    {u"BufferingProgress", 7, &longProperty<&IAMNetworkStatus::get_BufferingProgress>},
};
}  // namespace

TMultiSplitter::TMultiSplitter(const GUID& clsid, HWND Wnd)
    : TBCBaseFilter("Multi Reader", nullptr, &FFilterLock, clsid),
      FMainWnd(Wnd),
      FThread(this),
      FBasedisp(kNetworkStatusMembers, std::size(kNetworkStatusMembers)) {
  HRESULT hr = S_OK;
  FInput = std::make_unique<TMultiInputPin>(this, &FFilterLock, &hr);
}

TMultiSplitter::~TMultiSplitter() {
  {
    TBCAutoLock l(&FDataLock);
    FVideoPin = nullptr;
  }
  // A read blocked on a network socket wakes only when the socket is shut down.
  if (FDemuxer && FDemuxer->sockhan > 0) ::shutdown(FDemuxer->sockhan, SHUT_RDWR);
  // The demux thread works on FDemuxer, so it has to end before the pins and demuxers below are
  // destroyed.
  if (FThread.ThreadExists()) {
    FFlushing = true;
    FThread.CallWorker(RequestExit);
    FThread.Close();
  }
  FInput.reset();
  // This only moves the pins to FRetiredPins; the clear that follows deletes them.
  RemoveOutputPins();
  FRetiredPins.clear();
  // The socket handle is stored in the demuxer, so it is closed before FreeDemuxers discards it.
  ShutDownDemuxerSocket();
  FreeDemuxers();
}

void TMultiSplitter::FreeDemuxers() {
  TBCAutoLock l(&FDataLock);
  // The thumbnail copy shares its source demuxer's stream, so it goes before the source.
  FreeThumbnailDemuxer();
  // In list mode FDemuxer is normally one of the list's entries and must not be freed twice. With
  // a list of A and B and FDemuxer equal to B, the loop frees both and the check below skips B;
  // with an empty list, FDemuxer is freed on its own.
  bool currentInList = false;
  for (Tdemuxer* d : FDemuxerList) {
    currentInList |= d == FDemuxer;
    FreeDemuxer(d);
  }
  if (!currentInList) FreeDemuxer(FDemuxer);
  FDemuxerList.clear();
  FDurationList.clear();
  FDemuxer = nullptr;
}

HRESULT TMultiSplitter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  if (riid == IAMOpenProgress::iid) return GetInterface(static_cast<IAMOpenProgress*>(this), ppv);
  if (riid == IAMStreamSelect::iid) return GetInterface(static_cast<IAMStreamSelect*>(this), ppv);
  if (riid == IDSMChapterBag::iid) return GetInterface(static_cast<IDSMChapterBag*>(this), ppv);
  if (riid == IZuvGetDemxer::iid) return GetInterface(static_cast<IZuvGetDemxer*>(this), ppv);
  if (riid == ISeamlessControl::iid) return GetInterface(static_cast<ISeamlessControl*>(this), ppv);
  if (riid == IZuvFileListSource::iid) return GetInterface(static_cast<IZuvFileListSource*>(this), ppv);
  // IAMNetworkStatus derives from IDispatch, so one pointer answers both ids, and automation calls
  // arrive at this class's Invoke.
  if (riid == IAMNetworkStatus::iid || riid == IDispatch::iid)
    return GetInterface(static_cast<IAMNetworkStatus*>(this), ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int TMultiSplitter::GetPinCount() { return int(FpOutputs.size()) + 1; }

// Outputs come first and the input pin last. With two outputs, 0 and 1 are outputs, 2 is the input
// and 3 gives null; with none, the input is pin 0.
TBCBasePin* TMultiSplitter::GetPin(int n) {
  TBCAutoLock l(&FFilterLock);
  const int outputs = int(FpOutputs.size());
  if (n >= 0 && n < outputs) return FpOutputs[std::size_t(n)];
  if (n == outputs) return FInput.get();
  return nullptr;
}

// The list is emptied under the filter lock, so GetPin no longer offers these pins, and the
// disconnecting, which calls into other filters, runs after that lock is released. The pins are
// not deleted here, as someone outside may still hold one.
void TMultiSplitter::RemoveOutputPins() {
  std::vector<TMultiOutputPin*> pins;
  {
    TBCAutoLock l(&FFilterLock);
    pins.swap(FpOutputs);
    FVideoPin = FAudioPin = nullptr;
    FSeekerPin = nullptr;
    FDurationPos = 0;
  }
  for (TMultiOutputPin* pin : pins) {
    if (IPin* peer = pin->GetConnected()) {
      peer->Disconnect();
      pin->Disconnect();
    }
    pin->FlushQueue();
    FRetiredPins.emplace_back(pin);
  }
  // Tells pin enumerators made earlier that their view is out of date.
  IncrementPinVersion();
}

HRESULT TMultiSplitter::CompleteConnect(PIN_DIRECTION dir, TBCBasePin* Pin) {
  if (!Pin) return E_POINTER;
  if (dir == PINDIR_OUTPUT) return S_OK;
  if (dir != PINDIR_INPUT) return E_UNEXPECTED;
  IAsyncReader* reader = nullptr;
  if (FAILED(FInput->GetAsyncReader(&reader)) || !reader) return E_UNEXPECTED;
  // Pins point to the demuxer they were made from, so they are disconnected before it is freed.
  RemoveOutputPins();
  FreeDemuxers();
  auto* stream = new TBufferedStreamReader(new TASyncReaderStream(reader), kReadBufferSize);
  // Gives back only the reference GetAsyncReader added; the input pin still holds its own.
  reader->Release();
  stream->Seek(0, soBeginning);
  return OpenDemuxer(stream, EntryInputPin) ? S_OK : E_UNEXPECTED;
}

HRESULT TMultiSplitter::BreakConnect(PIN_DIRECTION dir, TBCBasePin* Pin) {
  if (!Pin) return E_POINTER;
  if (dir == PINDIR_OUTPUT) {
    TBCAutoLock l(&FFilterLock);
    FSeekerPin = nullptr;
  } else {
    // Only the pins go; the demuxer stays in FDemuxer until a later open or the destructor frees
    // it.
    RemoveOutputPins();
  }
  return S_OK;
}

bool TMultiSplitter::OpenDemuxer(TStream* stream, std::uint32_t entry, bool seekable) {
  TSplitterFormat format{};
  Tdemuxer* d = NewDemuxer(stream, 0, -1, -1, -1);
  d->seekable = seekable;
  d->mainwnd = FMainWnd;
  d->clsid = FCLSID;
  {
    // The demuxer, with its stream, is stored before any check can fail. After a false return it
    // is still in FDemuxer, where FreeDemuxers, or Load when it parks an http stream, can find it.
    TBCAutoLock l(&FDataLock);
    FDemuxer = d;
  }
  try {
    // entries is a bit mask of the ways a format may be opened, so a known class id is still
    // refused when the bit for this entry is missing.
    if (!FindSplitterFormat(FCLSID, format) || !format.open || !(format.entries & entry)) return false;
    TBCAutoLock l(&FDataLock);
    if (format.open(d) != 1) return false;
    if (!d->read_header || d->read_header(d) != 1) return false;
  } catch (...) {
    // A parser that fails on damaged data fails the open, nothing more.
    return false;
  }
  // FDataLock was released at the end of the try block. CreateOutputPins takes the filter lock
  // first, so calling it with FDataLock held would reverse the lock order.
  CreateOutputPins();
  return !FpOutputs.empty();
}

void TMultiSplitter::CreateOutputPins() {
  // Lock order everywhere: the filter lock before the data lock.
  TBCAutoLock fl(&FFilterLock);
  TBCAutoLock l(&FDataLock);
  Tdemuxer* d = FDemuxer;
  FVideoPin = FAudioPin = nullptr;
  FDurationPos = 0;
  // A source that cannot seek is not asked for its length; its duration stays 0, which also clears
  // FUseSeek below.
  if (d->seekable && d->demux_control) {
    double seconds = 0;
    try {
      d->demux_control(d, DemuxCtrlTimeLength, &seconds);
    } catch (...) {
      seconds = 0;
    }
    // Seconds become units of 100 ns: 12.5 gives 125000000. The bound keeps the product at or
    // under 9.2e18, just below the largest signed 64-bit value, about 9.223e18; infinities, NaN
    // and negative lengths leave the duration at 0.
    if (std::isfinite(seconds) && seconds > 0 && seconds < 9.2e11) FDurationPos = std::int64_t(std::nearbyint(seconds * 1e7));
  }
  FrtStop = FrtNewStop = FDurationPos;
  if (FDurationPos <= 0) FUseSeek = false;
  // Reading the header and asking for the length may have moved the stream, so it goes back to
  // where the media data starts. Demuxers opened by name or over a network may have no stream.
  if (d->stream) d->stream->Seek(d->movi_start, soBeginning);

  // Makes a pin only for a selected stream with a usable header. A selected stream without one
  // gets id -1, the mark for no stream, so later code does not take it as selected.
  auto makePin = [&](Tdemux_stream* ds, bool valid, const QString& name, int pinType) -> TMultiOutputPin* {
    if (!ds || ds->id < 0) return nullptr;
    if (!valid) {
      ds->id = -1;
      return nullptr;
    }
    HRESULT hr = S_OK;
    auto* pin = new TMultiOutputPin("MultiOutputPin", this, &FFilterLock, &hr, name, ds->id, pinType);
    pin->FDemuxer = d;
    FpOutputs.push_back(pin);
    return pin;
  };
  Tdemux_stream* vs = d->video;
  // The id indexes v_streams, so its range is checked first. An id outside it, whether too large
  // or negative, ends up as -1.
  if (vs && vs->id >= 0 && vs->id < Tdemuxer::MaxStreamIds) {
    Tdemux_video_header* sh = d->v_streams[vs->id];
    if ((FVideoPin = makePin(vs, sh && sh->bih, QStringLiteral("Video Out"), PinTypeVideo))) {
      // A pin exists only if the header was found, so sh is not null here. Stream and header are
      // linked both ways.
      vs->sh = sh;
      sh->ds = vs;
    }
  } else if (vs) {
    vs->id = -1;
  }
  // Audio comes second, so when both pins exist video is pin 0 and audio pin 1.
  Tdemux_stream* as = d->audio;
  if (as && as->id >= 0 && as->id < Tdemuxer::MaxStreamIds) {
    Tdemux_audio_header* sh = d->a_streams[as->id];
    if ((FAudioPin = makePin(as, sh && sh->wf, QStringLiteral("Audio Out"), PinTypeAudio))) {
      as->sh = sh;
      sh->ds = as;
    }
  } else if (as) {
    as->id = -1;
  }
  // Subtitles get no pin; only a negative id is normalised to -1.
  if (d->sub && d->sub->id < 0) d->sub->id = -1;
  IncrementPinVersion();
}

HRESULT TMultiSplitter::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  const QString name = QString::fromUtf16(pszFileName);
  // Set before anything can fail and not cleared here, so the input pin refuses readers even after
  // an unsuccessful load.
  FLoadedByName = true;
  RemoveOutputPins();
  ShutDownDemuxerSocket();
  FreeDemuxers();
  FCurrentFile = name;
  FUseSeek = true;
  const bool isFile = !name.toLower().contains(QStringLiteral("://")) && FileFacts(name).IsFile;
  TStream* stream = nullptr;
  if (isFile) {
    try {
      stream = new TBufferedStreamReader(new TMyWideFileStream(name, kOpenReadShareAll), kReadBufferSize);
    } catch (...) {
      stream = nullptr;
    }
  }
  // On failure stream stays non-null, which skips the network attempt below and leaves only the
  // open by name.
  bool ok = stream && OpenDemuxer(stream, EntryFileLoad);
  if (!stream) {
    TBCAutoLock l(&FDataLock);
    // OpenNetworkDemuxer uses FDemuxer without a null check, so an empty demuxer is put there
    // first.
    FDemuxer = NewDemuxer(nullptr, 0, -1, -1, -1);
  }
  TSplitterFormat format{};
  // Not a file, under the ASF id: a network address.
  if (!ok && !stream && FindSplitterFormat(FCLSID, format) && format.startNetwork && format.open) ok = OpenNetworkDemuxer(name, format);
  // An http or https address: read as it arrives, through a 5 MiB cache, without seeking.
  const QString lower = name.toLower();
  if (!ok && !isFile && (lower.contains(QStringLiteral("http://")) || lower.contains(QStringLiteral("https://")))) {
    // A splitter with another class id may have tried this address already and parked its
    // transfer; taking it over avoids a second one.
    TStreammingCachedStream* cached = TakeParkedHttpStream(name);
    if (!cached) {
      try {
        cached = new TStreammingCachedStream(new THTTPTempStream(name), HttpStreamCacheSize, FMainWnd);
      } catch (...) {
        cached = nullptr;
      }
    }
    if (cached) {
      // The network attempt may have left a socket and a demuxer behind, and OpenDemuxer would
      // overwrite the only pointer to them.
      ShutDownDemuxerSocket();
      FreeDemuxers();
      ok = OpenDemuxer(cached, EntryStreamedLoad, false);
      if (!ok) {
        // Kept for the next splitter of the chain, instead of a new transfer of the same address.
        TBCAutoLock l(&FDataLock);
        if (FDemuxer && FDemuxer->stream == cached) {
          // The pointer is cleared so that the stream is not held by both this demuxer and the
          // parking place; freeing the demuxer later then cannot touch it.
          FDemuxer->stream = nullptr;
          ParkHttpStream(name, cached);
        }
      }
    }
  }
  if (!ok && FindSplitterFormat(FCLSID, format) && format.openByName) {
    // The codec-library fallback reads the file itself, without seeking.
    FreeDemuxers();
    Tdemuxer* d = NewDemuxer(nullptr, 0, -1, -1, -1);
    d->mainwnd = FMainWnd;
    d->clsid = FCLSID;
    d->seekable = false;
    {
      TBCAutoLock l(&FDataLock);
      FDemuxer = d;
      try {
        ok = format.openByName(d, name) == 1 && d->read_header && d->read_header(d) == 1;
      } catch (...) {
        ok = false;
      }
    }
    // Called after the block that held FDataLock, to keep the filter lock first.
    if (ok) CreateOutputPins();
    // The pins decide the result: a header that parsed but gave no usable stream fails, and so
    // does a failed open, which leaves the list empty.
    ok = !FpOutputs.empty();
  }
  return ok ? S_OK : E_FAIL;
}

// Works on the empty demuxer Load has just stored. A failure leaves it and any open socket in
// place for the next teardown.
bool TMultiSplitter::OpenNetworkDemuxer(const QString& name, const TSplitterFormat& format) {
  {
    TBCAutoLock l(&FDataLock);
    Tdemuxer* d = FDemuxer;
    d->mainwnd = FMainWnd;
    d->clsid = FCLSID;
    try {
      // The success values differ: startNetwork returns 0, while open and read_header return 1.
      // The order matters too, since the parser reads over the transport that startNetwork set up.
      if (format.startNetwork(d, name) != 0 || format.open(d) != 1 || !d->read_header || d->read_header(d) != 1)
        return false;
    } catch (...) {
      return false;
    }
    if (!d->seekable) FUseSeek = false;
  }
  CreateOutputPins();
  return !FpOutputs.empty();
}

void TMultiSplitter::ShutDownDemuxerSocket() {
  TBCAutoLock l(&FDataLock);
  if (!FDemuxer || FDemuxer->sockhan <= 0) return;
  ::shutdown(FDemuxer->sockhan, SHUT_RDWR);
  ::close(FDemuxer->sockhan);
  // Zero means no socket, so a second call does nothing. Without the reset it could close a
  // descriptor number the system has since given to something else.
  FDemuxer->sockhan = 0;
}

HRESULT TMultiSplitter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE*) {
  if (!ppszFileName) return E_POINTER;
  *ppszFileName = SplitterTaskString(FCurrentFile);
  return *ppszFileName ? S_OK : E_OUTOFMEMORY;
}

HRESULT TMultiSplitter::QueryProgress(LONGLONG* pllTotal, LONGLONG* pllCurrent) {
  TBCAutoLock l(&FDataLock);
  // A total of 0 means the demuxer reports no progress. Otherwise either pointer may be null when
  // the caller wants just one value.
  if (!FDemuxer || FDemuxer->llTotal == 0) return E_NOTIMPL;
  if (pllTotal) *pllTotal = FDemuxer->llTotal;
  if (pllCurrent) *pllCurrent = FDemuxer->llCurrent;
  return S_OK;
}

DWORD TMultiSplitter::ChapGetCount() {
  TBCAutoLock l(&FDataLock);
  // A negative count would turn into a huge unsigned one, -1 into 4294967295, so it is raised to
  // 0.
  return FDemuxer ? DWORD(std::max(0, FDemuxer->num_chapters)) : 0;
}

HRESULT TMultiSplitter::ChapGet(DWORD iIndex, REFERENCE_TIME* prt, BSTR* ppName) {
  TBCAutoLock l(&FDataLock);
  // The index must pass both the declared count and the records present. With num_chapters 5 but 3
  // records, index 3 fails although ChapGetCount reports 5. The negative test comes before the
  // cast, which would otherwise let nearly any index through.
  if (!FDemuxer || FDemuxer->num_chapters < 0 || iIndex >= DWORD(FDemuxer->num_chapters) ||
      iIndex >= FDemuxer->chapters.size())
    return E_FAIL;
  const Tmkv_chapter& c = FDemuxer->chapters[iIndex];
  if (prt) *prt = c.start;
  // The title inside the chapter record: it lives as long as the demuxer, and is not the
  // caller's to free.
  if (ppName) *ppName = const_cast<BSTR>(reinterpret_cast<const OLECHAR*>(c.title));
  return S_OK;
}

void TMultiSplitter::GetKeyFrame(TInt64List* kfs) {
  if (!kfs) return;
  kfs->Clear();
  TBCAutoLock l(&FDataLock);
  // The list is cleared once above, not per file, so the files of a list add to the same result.
  // FDurationList is indexed without a check and needs an entry for each demuxer visited.
  if (!InListMode()) {
    if (FDemuxer && FDemuxer->demux_keyframe) FDemuxer->demux_keyframe(FDemuxer, kfs, 0);
    return;
  }
  for (std::size_t i = 0; i < FDemuxerList.size(); ++i) {
    Tdemuxer* d = FDemuxerList[i];
    // Stops at the first file that cannot report key frames, so the result covers only the files
    // before it.
    if (!d || !d->demux_keyframe) break;
    d->demux_keyframe(d, kfs, FDurationList[i]);
  }
}

std::int64_t TMultiSplitter::GetIndexDuration(std::int32_t index) {
  // An index outside the list, such as -1, or 2 with two entries, gets the filter's own duration.
  // The sign is tested before the cast to an unsigned type.
  if (index >= 0 && std::size_t(index) < FDurationList.size()) return FDurationList[std::size_t(index)];
  return FDurationPos;
}

HRESULT TMultiSplitter::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* excep, UINT* argErr) {
  // The interface id is a reserved argument of IDispatch and must be GUID_NULL.
  if (riid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = nullptr;
  HRESULT hr = GetTypeInfo(0, lcid, &info);
  if (FAILED(hr)) return hr;
  // The cast matters: the getters in kNetworkStatusMembers turn the object pointer back into an
  // IAMNetworkStatus.
  hr = info->Invoke(static_cast<IAMNetworkStatus*>(this), id, flags, params, result, excep, argErr);
  info->Release();
  return hr;
}

// streaming_ctrl marks a network source. With no demuxer the answer is a plain false with S_OK,
// whereas get_BufferingProgress returns an error for the same state.
HRESULT TMultiSplitter::get_IsBroadcast(VARIANT_BOOL* pIsBroadcast) {
  if (!pIsBroadcast) return E_POINTER;
  TBCAutoLock l(&FDataLock);
  *pIsBroadcast = FDemuxer && FDemuxer->streaming_ctrl ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT TMultiSplitter::get_BufferingProgress(LONG* pBufferingProgress) {
  if (!pBufferingProgress) return E_POINTER;
  TBCAutoLock l(&FDataLock);
  // Progress is a fixed 100 for a network source, not a measurement. For other sources 0 is
  // written and the call fails with E_UNEXPECTED.
  const bool network = FDemuxer && FDemuxer->streaming_ctrl;
  *pBufferingProgress = network ? 100 : 0;
  return network ? S_OK : E_UNEXPECTED;
}
