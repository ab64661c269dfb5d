// The outside subtitle library in the model (caption mode 2): found and bound by name, loads
// from files, memory and streams, the lookup through its caption-rendering interface, and the
// caption style handed over before it draws.
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include "foundation/baseutils/BaseUtils.h"
#include "foundation/options/OptionHelpers.h"
#include "platform/com/ComApi.h"
#include "platform/win32/Library.h"
#include "platform/win32/Path.h"
#include "subtitles/CaptionRendering.h"
#include "subtitles/ExternalWideStrings.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// Sum of the widths of the text's characters, each measured alone, at size 100.
int measureTextWidth(const QString& font, const QString& text) {
  if (text.isEmpty()) return 0;
  // Fonts need a running QGuiApplication; without one each character counts as 50, so four
  // characters give 200.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 50 * int(text.size());
  QFont f(font);
  f.setPixelSize(100);
  const QFontMetrics m(f);
  int w = 0;
  for (QChar c : text) w += m.horizontalAdvance(c);
  return w;
}

// The result carries the reference taken by QueryInterface, so the caller must release it. Null
// when there is no stream or it lacks the interface.
ISubRenderCaption* renderOf(IUnknown* stream) {
  ISubRenderCaption* r = nullptr;
  if (!stream || FAILED(stream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&r)))) return nullptr;
  return r;
}

}  // namespace

bool TSmiAnalysis::TExternalStyleArgs::operator==(const TExternalStyleArgs& o) const {
  // The margins are compared as raw bytes, which works because a RECT is four integers with no
  // padding.
  return std::memcmp(&margin, &o.margin, sizeof margin) == 0 && font == o.font && align == o.align && pos == o.pos &&
         ow == o.ow && sd == o.sd && col1 == o.col1 && col2 == o.col2 && col3 == o.col3 && alp1 == o.alp1 &&
         alp2 == o.alp2 && alp3 == o.alp3 && charset == o.charset && fontsize == o.fontsize &&
         videowidth == o.videowidth && fsx == o.fsx && fsy == o.fsy && fsp == o.fsp && fw == o.fw && fi == o.fi &&
         fu == o.fu && fs == o.fs && fb == o.fb && force == o.force;
}

// Callers must neither release the result nor keep it longer than FSubStream.
ISubStream* TSmiAnalysis::SubStream() const {
  ISubStream* s = nullptr;
  if (!FSubStream || FAILED(FSubStream->QueryInterface(ISubStream::iid, reinterpret_cast<void**>(&s))) || !s)
    return nullptr;
  s->Release();  // the model holds the object; the caller borrows it
  return s;
}

// Loads once. After a failed load FSubDLL stays null, so the next call tries again, and callers
// test each function pointer before use.
void TSmiAnalysis::BindSubtitleLibrary() {
  if (FSubDLL) return;
  FSubDLL = LoadAppLibrary(QStringLiteral("/Core/utils.dll"));
  if (!FSubDLL) return;
  BindProc(FSubDLL, OpenSubtitleByFile, "OpenSubtitleByFile");
  BindProc(FSubDLL, OpenSubtitleByMem, "OpenSubtitleByMem");
  BindProc(FSubDLL, AddSubtitle, "AddSubtitle");
  BindProc(FSubDLL, GetSubCount, "GetSubCount");
  BindProc(FSubDLL, GetSubText, "GetSubText");
  BindProc(FSubDLL, ApplySubStyle, "ApplySubStyle");
  BindProc(FSubDLL, GetSubKind, "GetSubKind");
  BindProc(FSubDLL, NewSubtitle, "NewSubtitle");
}

void TSmiAnalysis::releaseSubtitleLibrary() {
  // The object's code lives in the library, so it has to be released before FreeLibrary.
  if (FSubStream && FSubDLL) FSubStream->Release();
  if (FSubDLL) FSubStream = nullptr;
  if (FSubDLL) FreeLibrary(FSubDLL);
  FSubDLL = nullptr;
  // Nothing may call into an unloaded library.
  OpenSubtitleByFile = nullptr, OpenSubtitleByMem = nullptr, AddSubtitle = nullptr, GetSubCount = nullptr;
  GetSubText = nullptr, ApplySubStyle = nullptr, GetSubKind = nullptr, NewSubtitle = nullptr;
}

// One class per library stream (or only the first), all with the library's entry count.
bool TSmiAnalysis::openedExternal(bool allStreams) {
  // The shared last step of the three loads, run right after the library was asked to fill
  // FSubStream.
  ISubStream* s = SubStream();
  if (!s) {
    // An object without the stream interface is of no use here; dropping it leaves no half-opened
    // subtitle behind.
    if (FSubStream) FSubStream->Release();
    FSubStream = nullptr;
    return false;
  }
  // At least one class is made, even when the library reports no languages.
  const int streams = allStreams ? std::max(1, s->GetLanguageCount()) : 1;
  const int count = GetSubCount ? GetSubCount(FSubStream) : 0;
  TBCAutoLock lock(FSubLock);
  for (int i = 0; i < streams; ++i) {
    TCaptionClassList cls;
    char16_t* name = nullptr;
    int lcid = 0;
    if (SUCCEEDED(s->GetLanguageInfo(i, &name, &lcid)) && name) cls.ClassName = QString::fromUtf16(name);
    // The library allocates the name and the caller frees it, each round; CoTaskMemFree accepts
    // null.
    CoTaskMemFree(name);
    cls.SmiList = std::make_unique<TExternalWideStrings>(this);
    cls.SmiList->SetCount(count);
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    cls.StyList.resize(std::size_t(std::max(count, 0)));
    FClassList.push_back(std::move(cls));
  }
  FCaptionMode = 2;
  FExternalSubKind = GetSubKind ? GetSubKind(FSubStream) : 0;
  return true;
}

bool TSmiAnalysis::LoadExternalSubByFile(const QString& SmiFileName, int charset) {
  Clear();
  BindSubtitleLibrary();
  if (!OpenSubtitleByFile) return false;
  // Cleared before the call, so if the library sets nothing, openedExternal sees null and reports
  // failure.
  if (FSubStream) FSubStream->Release(), FSubStream = nullptr;
  OpenSubtitleByFile(reinterpret_cast<const char16_t*>(SmiFileName.utf16()), &FSubStream, charset);
  if (!openedExternal(true)) return false;
  FSmiFileName = SmiFileName;
  // SubStream() cannot be null here, because openedExternal has just obtained it.
  FDefaultIndex = FClassIndex = SubStream()->GetLanguage();
  FSmiType = 1;
  return true;
}

bool TSmiAnalysis::LoadExternalSubByMem(int _type, const char* mem, int len, const QString& name, int charset) {
  Clear();
  // Type 1 is passed to the library as 0. The value is kept because addExternalSample hands it
  // over again.
  FExternalType = _type == 1 ? 0 : _type;
  BindSubtitleLibrary();
  if (!OpenSubtitleByMem) return false;
  if (FSubStream) FSubStream->Release(), FSubStream = nullptr;
  OpenSubtitleByMem(FExternalType, mem, len, reinterpret_cast<const char16_t*>(name.utf16()), &FSubStream, charset);
  if (!openedExternal(false)) return false;
  FDefaultIndex = FClassIndex = 0;
  // Forces the next SetExternalStyle through even if the style is unchanged, since the new object
  // has not received it.
  FOldAlign = -1;
  FSmiType = 1;
  return true;
}

// Opens an object from a media type alone; its entries arrive later through addExternalSample.
bool TSmiAnalysis::LoadExternalSubCreate(int _type, int charset, const AM_MEDIA_TYPE& aMT) {
  Clear();
  FExternalType = _type;
  BindSubtitleLibrary();
  if (!NewSubtitle) return false;
  if (FSubStream) FSubStream->Release(), FSubStream = nullptr;
  NewSubtitle(&FSubStream, charset, aMT);
  if (!openedExternal(false)) return false;
  FDefaultIndex = FClassIndex = 0;
  FOldAlign = -1;
  return true;
}

void TSmiAnalysis::addExternalSample(const void* Stream, int len, std::int32_t sms, std::int32_t ems) {
  if (!FSubDLL || !AddSubtitle || !FSubStream) return;
  // An end before the start is replaced by ten seconds of display: start 5000 with end 0 ends at
  // 15000.
  if (sms > ems) ems = sms + 10000;
  // Milliseconds become 100-ns units, widened first because the product soon passes 32 bits.
  AddSubtitle(FExternalType, FSubStream, Stream, len, std::int64_t(sms) * 10000, std::int64_t(ems) * 10000);
  if (FClassList.empty() || !GetSubCount) return;
  // The library decides how many entries a sample makes, so its count is read again and both lists
  // follow it. Only the first class is updated.
  const int count = GetSubCount(FSubStream);
  FClassList.front().SmiList->SetCount(count);
  FClassList.front().StyList.resize(std::size_t(std::max(count, 0)));
}

bool TSmiAnalysis::IsExternalFile(const QString& gext, const QString& filename) {
  // The list is split again only when the option text changes. Both sides are upper-cased, so the
  // case of an extension does not matter.
  if (gext != FOldExternalString) {
    FExternalExtList = SplitOptionWords(gext.toUpper());
    FOldExternalString = gext;
  }
  const QString ext = ExtractFileExt(filename).toUpper();
  return !ext.isEmpty() && FExternalExtList.contains(ext);
}

void TSmiAnalysis::SetExternalStyle(const TExternalCaptionStyle& style) {
  TExternalStyleArgs a;
  a.margin = style.margin;
  a.font = style.font;
  a.align = style.align;
  a.pos = style.position;
  a.ow = style.outlineDepth;
  a.sd = style.shadowDepth;
  a.col1 = style.primaryColour, a.col2 = style.outlineColour, a.col3 = style.shadowColour;
  a.alp1 = style.primaryTrans, a.alp2 = style.outlineTrans, a.alp3 = style.shadowTrans;
  a.charset = style.codePage;
  a.fontsize = style.lineCount;
  a.videowidth = style.videoWidth;
  a.fsx = style.scaleX, a.fsy = style.scaleY, a.fsp = style.spacing;
  a.fw = style.bold, a.fi = style.italic, a.fu = style.underline, a.fs = style.strikeOut, a.fb = style.effect;
  a.force = style.force;
  // Skips a style identical to the last one, unless a load has reset FOldAlign to -1.
  if (FOldAlign != -1 && a == FOldStyle) return;
  // Numbers the places like a numeric keypad: bases 7, 4 and 1 are the rows, and align steps along
  // the row. The defaults, position 2 and align 1, give 2, the bottom centre.
  const int alignment = (a.pos == 0 ? 7 : a.pos == 1 ? 4 : 1) + a.align;
  const int measured = measureTextWidth(a.font, style.widest);
  // Fits the widest text, measured at size 100, to the video width: width 1920, 20 lines and a
  // measure of 200 give 384000 / 4000 = 96. With nothing to measure it stays 100.
  const int scale = a.fontsize > 0 && measured > 0 ? (a.videowidth * 2 * 100) / (a.fontsize * measured) : 100;
  const QString name = FSmiFileName.toUpper();
  // Searches the whole stored name, folders included. A match keeps the script's own styles unless
  // force is set.
  const bool ownStyles = name.contains(u"ASS") || name.contains(u"SSA") || name.contains(u"SSF");
  if (FSubDLL && ApplySubStyle && FSubStream && (!ownStyles || a.force)) {
    // Outline depth counts in quarters and shadow depth in halves, so an outline of 6 is passed as
    // 1.5 and a shadow of 3 also as 1.5.
    ApplySubStyle(FSubStream, &a.margin, alignment, 0, a.ow / 4.0, a.sd / 2.0, a.col1, 0, a.col2, a.col3, a.alp1, 0,
                  a.alp2, a.alp3, a.charset, reinterpret_cast<const char16_t*>(a.font.utf16()), double(scale),
                  double(a.fsx), double(a.fsy), double(a.fsp), a.fw ? 700 : 400, a.fi, a.fu, a.fs, a.fb, a.force);
  }
  FOldStyle = a;
  FOldAlign = a.align;
}

// Asks the library which entry is due at mediatime (100-ns units), then translates that into an
// entry of the model's own list to get its text. Img points to this model whenever an external
// object exists.
void TSmiAnalysis::externalLookup(std::int64_t mediatime, QString& CaptionText, TCaptionStyleList& CaptionStyle,
                                  TSmiArrayOfInt& CaptionNormalIndex, TSmiArrayOfInt& CaptionForceIndex,
                                  TSmiAnalysis*& Img) {
  if (!FSubStream) return;
  Img = this;
  ISubRenderCaption* render = renderOf(FSubStream);
  if (!render) return;
  int index = render->GetSubIndexAt(mediatime, SubtitleFrameRate);
  // Holds the library's own index; CaptionForceIndex later gets the one translated to the model's
  // list.
  CaptionNormalIndex[0] = index;
  if (index > 0) {
    std::int64_t start = 0, stop = 0;
    render->GetSubTimes(index, &start, &stop);
    // A stop before the start counts as equal to it, and equal times skip the range test below.
    stop = std::max(stop, start);
    if (stop > start && (mediatime < start || mediatime > stop)) index = -1;
    CLSID id{};
    ISubStream* s = SubStream();
    if (s) s->GetClassID(&id);
    TMyWideStrings& entries = *FClassList.front().SmiList;
    // For these three classes the library's index is used as it is. For others, the first entry
    // whose start lies within the due interval is taken, and -1 remains if there is none.
    if (index >= 0 && id != CLSID_IndexedSubStreamA && id != CLSID_IndexedSubStreamB && id != CLSID_OpaqueSubStream) {
      index = -1;
      for (int k = 0; k < entries.GetCount(); ++k) {
        const std::int64_t ms = EntryStart(entries, k);
        // Entry starts are in milliseconds, hence the division by 10000.
        if (ms >= start / 10000 && ms <= stop / 10000) {
          index = k;
          break;
        }
      }
    }
    if (id != CLSID_OpaqueSubStream) {
      try {
        if (index < 0 || entries.GetCount() == 0) {
          // A single space stands for a caption without text.
          CaptionText = QStringLiteral(" ");
        } else {
          if (index >= entries.GetCount()) index = entries.GetCount() - 1;
          CaptionText = entries.Get(index);
          if (CaptionText.isEmpty()) CaptionText = QStringLiteral(" ");
        }
      } catch (...) {
        // A failed read leaves the text empty, and catching it here lets the interface still be
        // released at the end.
        CaptionText.clear();
      }
    }
    CaptionForceIndex[0] = index;
  }
  CaptionStyle.clear();
  // Gives back the reference that renderOf took.
  render->Release();
}
