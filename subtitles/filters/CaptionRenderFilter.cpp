/*
 * Turns the samples arriving on one input pin into records posted to the window in FHandle. The
 * connection fixes the subtitle kind, the language name and the header. Receive then stores a
 * sample's caption or picture with its times in the pin's fields, and the Post methods build their
 * records from those fields, so the fields have to be filled before a Post call. SetSelected and
 * NewSegment only raise FNeedInit; the announcement goes out from the next Receive.
 */
#include "subtitles/filters/CaptionRenderFilter.h"

#include <algorithm>
#include <cstring>
#include "foundation/options/OptionVariables.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/CodePage.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/SubtitleMediaTypes.h"
#include "subtitles/filters/GabBlocks.h"
#include "subtitles/filters/SubtitleCodePages.h"

namespace {

// A function-local static is built at its first use, so the setter works whatever the start-up
// order of other globals.
std::function<TSmiAnalysis*()>& shownModel() {
  static std::function<TSmiAnalysis*()> f;
  return f;
}

// The subtype of plain text carried under any major type.
constexpr GUID kAnyTextSubtype = "{00000000-0000-0010-8000-00AA00389B71}"_guid;

// Kinds whose samples are read as UTF-8 text. stText is not among them: its samples may be GAB
// blocks or text in the default code page.
bool textKind(TSubTitleType k) { return k == stUTF8 || k == stSSA || k == stASS || k == stASS2 || k == stUSF; }

// Built from single bytes, so p needs no alignment: the bytes 34 12 (hex) give 0x1234.
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(le16(p)) | std::uint32_t(le16(p + 2)) << 16; }

// A zero-terminated text inside n bytes (no terminator: up to the end).
QByteArray narrowText(const std::uint8_t* p, std::int64_t n) {
  // The cast makes a negative n huge, so callers pass n >= 0: receiveGab1 refuses entries under 8
  // bytes before it subtracts 8, and Receive refuses a negative length.
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, std::size_t(n)));
  return QByteArray(reinterpret_cast<const char*>(p), end ? end - p : qsizetype(n));
}
QString wideText(const std::uint8_t* p, std::int64_t n) {
  QString s;
  // An odd last byte is ignored: n = 5 reads the units at 0 and 2.
  for (std::int64_t i = 0; i + 1 < n; i += 2) {
    const char16_t c = le16(p + i);
    if (!c) break;
    s += QChar(c);
  }
  return s;
}

}  // namespace

// An empty function switches the preparation off, as CompleteConnect tests it before calling.
void SetShownSubtitleModel(std::function<TSmiAnalysis*()> shown) { shownModel() = std::move(shown); }

TCaptionRenderFilterInputPin::TCaptionRenderFilterInputPin(HRESULT* hr, TCaptionRenderFilter* Filter, const QString& Name)
    : TBCBaseInputPin("Caption Render Filter", Filter, &Filter->FLock, hr, Name), FOwner(Filter) {}

HRESULT TCaptionRenderFilterInputPin::CheckMediaType(const AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  if (mt->majortype == MEDIATYPE_Text && mt->subtype == GUID_NULL) return S_OK;
  if (mt->subtype == kAnyTextSubtype) return S_OK;
  // Only the result of the lookup counts here; CompleteConnect looks the kind up again and keeps
  // it.
  TSubTitleType kind = stText;
  if (mt->majortype == MEDIATYPE_Subtitle && SubtitleKindOfSubtype(mt->subtype, kind)) return S_OK;
  return E_FAIL;
}

HRESULT TCaptionRenderFilterInputPin::CompleteConnect(IPin* ReceivePin) {
  const AM_MEDIA_TYPE& mt = CurrentMediaType();
  // A pin can be connected again, so nothing of an earlier stream may remain when the new type has
  // no format block.
  FSUBTITLEINFO = TSUBTITLEINFO{};
  FSubTitleType = stText;
  FInitCaption.clear();
  if (mt.majortype != MEDIATYPE_Text && !SubtitleKindOfSubtype(mt.subtype, FSubTitleType)) FSubTitleType = stText;
  if (mt.formattype == FORMAT_SubtitleInfo && mt.pbFormat) {
    // Only what the block really holds is read.
    std::memcpy(&FSUBTITLEINFO, mt.pbFormat, std::min<std::size_t>(sizeof FSUBTITLEINFO, mt.cbFormat));
    // The block may fill both arrays without a terminator, and the conversions below read up to a
    // zero.
    FSUBTITLEINFO.IsoLang[3] = 0;
    FSUBTITLEINFO.TrackName[255] = 0;
    // dwOffset counts from the start of the block: offset 520 in a block of 533 bytes leaves a
    // header of 13. An offset at or past the end leaves the header empty.
    const std::size_t o = FSUBTITLEINFO.dwOffset, size = mt.cbFormat;
    if (size > o) FInitCaption = QByteArray(reinterpret_cast<const char*>(mt.pbFormat) + o, qsizetype(size - o));
    // Script headers carry a UTF-8 mark; a header too close to the block's start has no room.
    if ((FSubTitleType == stUTF8 || FSubTitleType == stSSA || FSubTitleType == stASS || FSubTitleType == stASS2) &&
        o >= 3 && o < size && !FInitCaption.startsWith("\xEF\xBB\xBF"))
      FInitCaption.prepend("\xEF\xBB\xBF");
    if ((FSubTitleType == stVOBSUB || FSubTitleType == stHDMVSUB) && shownModel())
      if (TSmiAnalysis* m = shownModel()()) {
        // The graph's thread: the caption thread reads this model under its lock.
        TBCAutoLock lock(m->FSubLock);
        m->LoadExternalSubCreate(FSubTitleType, DetectSubtitleCodePage(CaptionCharset[0], QString()), mt);
      }
  }
  // "kor" with track "Signs" becomes "kor(Signs)"; without a language it becomes "English(Signs)".
  FLangName = QString::fromLatin1(FSUBTITLEINFO.IsoLang);
  if (FLangName.isEmpty()) FLangName = QStringLiteral("English");
  const QString track = QString::fromUtf16(FSUBTITLEINFO.TrackName);
  if (!track.isEmpty()) FLangName += u'(' + track + u')';
  return TBCBaseInputPin::CompleteConnect(ReceivePin);
}

HRESULT TCaptionRenderFilterInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  // After a seek the receiver starts the stream's model afresh.
  if (FOwner->FSelected) FOwner->FNeedInit = true;
  return TBCBaseInputPin::NewSegment(tStart, tStop, dRate);
}

// Calls each once per target because PostCaption takes the record over, so every target needs its
// own. The filter's address serves as the number of its own stream.
template <class Post>
void TCaptionRenderFilterInputPin::post(bool toSelected, Post each) {
  if (toSelected || FOwner->FSelected) each(TCaptionSource(0));
  if (!toSelected) each(reinterpret_cast<TCaptionSource>(FOwner));
}

void TCaptionRenderFilterInputPin::AnnounceStream() {
  post(false, [&](TCaptionSource source) {
    auto r = std::make_unique<TCaptionInitPost>();
    r->stream = source;
    r->type = FSubTitleType;
    r->lang = FLangName;
    r->init = FInitCaption;
    r->mediaType = CurrentMediaType();
    PostCaption(FOwner->FHandle, WM_POSTCAPTIONINIT, std::move(r));
  });
  // Lowered only after posting; it takes SetSelected, or a new segment on a selected stream, to
  // raise it again.
  FOwner->FNeedInit = false;
}

void TCaptionRenderFilterInputPin::PostTextCaption(bool toSelected) {
  if (FLastWideCaption.isEmpty() && FLastAnsiCaption.isEmpty()) return;
  post(toSelected, [&](TCaptionSource source) {
    auto r = std::make_unique<TTextCaptionPost>();
    r->stream = source;
    r->text = FLastWideCaption;
    // The record carries bytes in the system's ANSI page, encoded anew from the decoded text, not
    // the sample's own bytes.
    if (!FLastAnsiCaption.isEmpty()) r->ansi = EncodeCodePage(GetACP(), FLastAnsiCaption);
    // From units of 100 ns to milliseconds: 150,000,000 becomes 15000. A stop of -1000 marks a
    // caption whose end is not known.
    r->start = FLastTime / 10000;
    r->stop = FHasEnd ? FEndTime / 10000 : -1000;
    r->type = FSubTitleType;
    PostCaption(FOwner->FHandle, WM_POSTTEXTCAPTION, std::move(r));
  });
}

void TCaptionRenderFilterInputPin::PostVobSubCaption(bool toSelected) {
  if (FVobStream.empty()) return;
  post(toSelected, [&](TCaptionSource source) {
    auto r = std::make_unique<TVobSubCaptionPost>();
    r->stream = source;
    // A deep copy, since the next sample overwrites FVobStream while this record may still wait in
    // the queue.
    r->data = QByteArray(reinterpret_cast<const char*>(FVobStream.data()), qsizetype(FVobStream.size()));
    r->start = FLastTime / 10000;
    r->stop = FHasEnd ? FEndTime / 10000 : -1000;
    PostCaption(FOwner->FHandle, WM_POSTVOBSUBCAPTION, std::move(r));
  });
}

void TCaptionRenderFilterInputPin::receiveGab1(const std::uint8_t* p, std::int64_t n) {
  ForEachGab1Entry(p, n, [&](int kind, const std::uint8_t* e, std::int64_t size) {
    // The first 8 bytes hold the two times, so a shorter entry cannot be read and is skipped, as
    // are other kinds.
    if ((kind != 1 && kind != 3) || size < 8) return;
    FLastTime = std::int32_t(le32(e));
    FEndTime = std::int32_t(le32(e + 4));
    FHasEnd = true;
    // PostTextCaption sends both fields, so text of the previous entry must not remain in the
    // other one.
    FLastWideCaption.clear();
    FLastAnsiCaption.clear();
    if (kind == 1) FLastAnsiCaption = DecodeCodePage(GetDefaultCodePage(), narrowText(e + 8, size - 8));
    else FLastWideCaption = wideText(e + 8, size - 8);
    PostTextCaption(false);
  });
}

void TCaptionRenderFilterInputPin::receiveGab2(const std::uint8_t* p, std::int64_t n) {
  ForEachGab2Entry(p, n, [&](int kind, const std::uint8_t* e, std::int64_t size) {
    if (kind == 2) {
      // Kept for a later kind 4 entry, which uses it as the file name; the order of the entries
      // therefore matters. Without a kind 2 entry the name is the "Eng" set by Receive.
      FStreamLanguage = wideText(e, size);
    } else if (kind == 4) {
      auto r = std::make_unique<TSubtitleFilePost>();
      // Neither the shown stream's 0 nor a filter's number, and posted once even when the filter
      // is selected.
      r->stream = -1;
      r->fileName = FStreamLanguage;
      r->contents = QByteArray(reinterpret_cast<const char*>(e), qsizetype(size));
      r->type = FSubTitleType;
      PostCaption(FOwner->FHandle, WM_POSTSUBTITLEFILE, std::move(r));
    }
  });
}

HRESULT TCaptionRenderFilterInputPin::Receive(IMediaSample* pSample) {
  // Comes first so that the window gets the announcement ahead of the sample's own records.
  if (FOwner->FNeedInit) AnnounceStream();
  if (!pSample) return E_POINTER;
  const HRESULT hr = TBCBaseInputPin::Receive(pSample);
  // Any result but S_OK, S_FALSE included, goes back to the sender and nothing is posted.
  if (hr != S_OK) return hr;
  BYTE* data = nullptr;
  const LONG len = pSample->GetActualDataLength();
  if (FAILED(pSample->GetPointer(&data)) || !data || len < 0) return S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT timed = pSample->GetTime(&start, &stop);
  // A sample with a start but no stop keeps its start.
  if (timed == VFW_S_NO_STOP_TIME) stop = start;
  else if (timed != S_OK) start = stop = 0;
  // True only when the sample has both times; otherwise the Post methods send -1000 as the stop.
  FHasEnd = timed == S_OK;
  // DirectShow sample times count from the start of the segment, so that start is added to place
  // the caption in the whole stream.
  FLastTime = start + CurrentStartTime();
  FEndTime = stop + CurrentStartTime();
  FLastWideCaption.clear();
  FLastAnsiCaption.clear();
  FStreamLanguage = QStringLiteral("Eng");
  // Pictures leave before the GAB test, so their bytes are not searched for a signature.
  if (FSubTitleType == stVOBSUB || FSubTitleType == stHDMVSUB) {
    FVobStream.assign(data, data + len);
    PostVobSubCaption(false);
    return S_OK;
  }
  if (textKind(FSubTitleType)) {
    FLastWideCaption = QString::fromUtf8(reinterpret_cast<const char*>(data), len);
    PostTextCaption(false);
    return S_OK;
  }
  if (len >= 4 && std::memcmp(data, "GAB1", 4) == 0) {
    receiveGab1(data, len);
  } else if (len >= 4 && std::memcmp(data, "GAB2", 4) == 0) {
    receiveGab2(data, len);
  } else {
    // For any other kind left here both captions stay empty, and PostTextCaption then posts
    // nothing.
    if (FSubTitleType == stText) FLastAnsiCaption = DecodeCodePage(GetDefaultCodePage(), narrowText(data, len));
    PostTextCaption(false);
  }
  return S_OK;
}

TCaptionRenderFilter::TCaptionRenderFilter(const GUID& RenderClass, const QString& pName, HWND han)
    : TBCBaseFilter(pName.toUtf8().constData(), nullptr, &FLock, RenderClass), FHandle(han) {
  HRESULT hr = S_OK;
  FInput = std::make_unique<TCaptionRenderFilterInputPin>(&hr, this, QStringLiteral("in"));
  // A pin that failed to build is dropped; GetPin(0) and Input() then return null.
  if (FAILED(hr)) FInput.reset();
}

TCaptionRenderFilter::~TCaptionRenderFilter() {
  // The pin uses FLock too, so it is released here, while the lock still exists and is held.
  TBCAutoLock lock(&FLock);
  FInput.reset();
}

HRESULT TCaptionRenderFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IZuvGetCaptionRender::iid) return GetInterface(static_cast<IZuvGetCaptionRender*>(this), ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

TBCBasePin* TCaptionRenderFilter::GetPin(int n) { return n == 0 ? FInput.get() : nullptr; }

// Raised on leaving as well as on picking, since the set of targets changes either way.
void TCaptionRenderFilter::SetSelected(bool sel) {
  FSelected = sel;
  FNeedInit = true;
}
