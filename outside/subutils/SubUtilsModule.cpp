/*
 * Puts the subtitle library behind C entry points and registers them as a virtual module.
 * OpenSubtitleByFile, OpenSubtitleByMem and NewSubtitle build a script or picture stream object
 * and pass it through handOut, which gives the caller one reference or null. The other calls turn
 * the caller's IUnknown back into that object with own and forward to its virtual methods. The two
 * open calls need the whole subtitle at once, while NewSubtitle starts from a stream's header and
 * AddSubtitle then brings the samples.
 */
#include "outside/subutils/SubUtilsModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include "demux/common/CaptionPosts.h"
#include "outside/pproc/PProcModules.h"
#include "outside/subutils/AssSubStream.h"
#include "outside/subutils/BitmapSubStream.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"
#include "subtitles/SubtitleMediaTypes.h"

namespace {

// 67,108,864 bytes. A file of exactly this size still opens; one byte more leaves the stream null.
constexpr qint64 kMaxSubtitleFile = qint64(64) << 20;

// Finds our object behind a caller's pointer. The query alone is not enough, as another class may
// implement ISubStream too; the dynamic_cast gives null for those. The result is borrowed and
// lasts as long as the caller's own reference.
TLibSubStream* own(IUnknown* stream) {
  ISubStream* s = nullptr;
  if (!stream || FAILED(stream->QueryInterface(ISubStream::iid, reinterpret_cast<void**>(&s))) || !s) return nullptr;
  s->Release();  // the caller holds the object
  return dynamic_cast<TLibSubStream*>(s);
}

// Hands the object out with one reference, or nothing when it read nothing.
template <class T>
void handOut(T* object, bool valid, IUnknown** out) {
  if (!out) return;
  *out = nullptr;
  // No reference has been handed out yet, so a rejected object is deleted directly instead of
  // released.
  if (!valid) {
    delete object;
    return;
  }
  object->NonDelegatingAddRef();
  *out = static_cast<ISubStream*>(object);
}

void openSub(int type, const QByteArray& bytes, const QString& name, int codePage, IUnknown** out) {
  if (type == stSSA || type == stASS || type == stASS2) {
    auto* s = new TAssSubStream(bytes, codePage, false, name);
    // A complete script must hold at least one event to count as opened. NewSubtitle asks just for
    // Valid, because a stream's events come later.
    handOut(s, s->Valid() && s->Count() > 0, out);
  } else if (type == stHDMVSUB) {
    auto* s = new TBitmapSubStream(AV_CODEC_ID_HDMV_PGS_SUBTITLE, QByteArray(), name);
    handOut(s, s->Valid() && s->LoadSup(bytes), out);
  } else if (out) {
    *out = nullptr;  // SSF, USF and the rest belong to the player's own loaders
  }
}

extern "C" void OpenSubtitleByFile(const char16_t* fileName, IUnknown** stream, int codePage) {
  if (stream) *stream = nullptr;
  if (!fileName || !stream) return;
  const QString name = QString::fromUtf16(fileName);
  const QString ext = QFileInfo(name).suffix().toLower();
  // The extension alone picks the type, in lower case, with "ass2" opening as stASS. Others give
  // -1, which the check below tests before it tries to open the file.
  const int type = ext == u"ass" || ext == u"ass2" ? stASS : ext == u"ssa" ? stSSA : ext == u"sup" ? stHDMVSUB : -1;
  QFile f(name);
  if (type < 0 || !f.open(QIODevice::ReadOnly) || f.size() > kMaxSubtitleFile) return;
  openSub(type, f.readAll(), QStringLiteral("Default"), codePage, stream);
}

extern "C" void OpenSubtitleByMem(int type, const char* data, int length, const char16_t* name, IUnknown** stream,
                                  int codePage) {
  if (stream) *stream = nullptr;
  if (!data || length <= 0 || !stream) return;
  openSub(type, QByteArray(data, length), name ? QString::fromUtf16(name) : QString(), codePage, stream);
}

extern "C" void NewSubtitle(IUnknown** stream, int codePage, AM_MEDIA_TYPE mt) {
  if (!stream) return;
  *stream = nullptr;
  TSubTitleType kind = stText;
  if (!SubtitleKindOfSubtype(mt.subtype, kind)) return;
  const QByteArray header = SubtitleHeaderOf(mt);
  QString language;
  // The language code is three Latin-1 characters after the first four bytes of the format block.
  // Zero padding is removed, so "en" followed by a zero byte reads as "en".
  if (mt.formattype == FORMAT_SubtitleInfo && mt.pbFormat && mt.cbFormat >= kSubtitleInfoSize)
    language = QString::fromLatin1(reinterpret_cast<const char*>(mt.pbFormat) + 4, 3).remove(QChar(0));
  if (kind == stSSA || kind == stASS || kind == stASS2) {
    auto* s = new TAssSubStream(header, codePage, true, language);
    handOut(s, s->Valid(), stream);
  } else if (kind == stHDMVSUB || kind == stVOBSUB) {
    const bool pgs = kind == stHDMVSUB;
    // DVD pictures pass the media type's header on as the decoder's extradata; PGS gets none.
    auto* s = new TBitmapSubStream(pgs ? AV_CODEC_ID_HDMV_PGS_SUBTITLE : AV_CODEC_ID_DVD_SUBTITLE,
                                   pgs ? QByteArray() : header, language);
    handOut(s, s->Valid(), stream);
  }
}

extern "C" void AddSubtitle(int, IUnknown* stream, const void* data, int length, std::int64_t start,
                            std::int64_t stop) {
  if (TLibSubStream* s = own(stream)) s->Add(data, length, start, stop);
}

extern "C" int GetSubCount(IUnknown* stream) {
  TLibSubStream* s = own(stream);
  return s ? s->Count() : 0;
}

// The index counts from 0 here, unlike the caption interface's. Outputs are cleared first, so a
// foreign stream or a bad index reads as empty text with zero times.
extern "C" void GetSubText(IUnknown* stream, int index, double, char16_t* text, int* start, int* stop) {
  if (text) text[0] = 0;
  if (start) *start = 0;
  if (stop) *stop = 0;
  TLibSubStream* s = own(stream);
  if (!s || index < 0 || index >= s->Count()) return;
  std::int64_t a = 0, b = 0;
  s->Times(index, a, b);
  // Times are 64-bit ms inside and 32-bit outside: 3,000,000,000 is reported as 2,147,483,647 and
  // does not wrap to a negative time.
  if (start) *start = int(std::clamp<std::int64_t>(a, INT32_MIN, INT32_MAX));
  if (stop) *stop = int(std::clamp<std::int64_t>(b, INT32_MIN, INT32_MAX));
  if (!text) return;
  // One place is kept for the terminator, so the caller's buffer must have room for
  // kSubTextBufferSize UTF-16 units. Longer text is cut.
  const QString t = s->Text(index).left(kSubTextBufferSize - 1);
  std::memcpy(text, t.utf16(), std::size_t(t.size()) * 2);
  text[t.size()] = 0;
}

extern "C" int GetSubKind(IUnknown* stream) {
  TLibSubStream* s = own(stream);
  return s ? s->Kind() : 0;
}

// The unnamed parameters are ignored but must keep their places, since callers bind this by
// address and match arguments by position.
extern "C" void ApplySubStyle(IUnknown* stream, const RECT* margin, int align, int, double outline, double shadow,
                              int colour1, int, int colour2, int colour3, int alpha1, int, int alpha2, int alpha3, int,
                              const char16_t* font, double scale, double scaleX, double scaleY, double spacing,
                              int weight, BOOL italic, BOOL underline, BOOL strikeOut, BOOL, BOOL) {
  TLibSubStream* s = own(stream);
  if (!s) return;
  TLibSubStyle style;
  if (margin) style.margin = *margin;
  style.alignment = align;
  style.outline = outline, style.shadow = shadow;
  style.primary = std::uint32_t(colour1), style.outlineColour = std::uint32_t(colour2);
  style.shadowColour = std::uint32_t(colour3);
  style.primaryAlpha = alpha1, style.outlineAlpha = alpha2, style.shadowAlpha = alpha3;
  style.font = font ? QString::fromUtf16(font) : QString();
  style.scale = scale, style.scaleX = scaleX, style.scaleY = scaleY, style.spacing = spacing;
  // A weight of 600 draws as regular, 700 as bold.
  style.bold = weight >= 700, style.italic = italic, style.underline = underline, style.strikeOut = strikeOut;
  s->ApplyStyle(style);
}

}  // namespace

void RegisterSubUtilsModule() {
  VirtualModuleExports exports{
      {"OpenSubtitleByFile", ExportAddress(&OpenSubtitleByFile)},
      {"OpenSubtitleByMem", ExportAddress(&OpenSubtitleByMem)},
      {"AddSubtitle", ExportAddress(&AddSubtitle)},
      {"GetSubCount", ExportAddress(&GetSubCount)},
      {"GetSubText", ExportAddress(&GetSubText)},
      {"ApplySubStyle", ExportAddress(&ApplySubStyle)},
      {"GetSubKind", ExportAddress(&GetSubKind)},
      {"NewSubtitle", ExportAddress(&NewSubtitle)},
  };
  // Added to the same list before registration, so the rasterizer's functions are found under the
  // same module name.
  AddPProcRasterizerExports(exports);
  RegisterVirtualModule(QStringLiteral("utils.dll"), exports);
}
