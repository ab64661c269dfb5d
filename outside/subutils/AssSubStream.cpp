/*
 * Turns a script or stream header into a libass track, then answers queries about its events and
 * blends its images into the caller's pixels. One process-wide engine supplies the library, the
 * renderer and the mutex that guards both and the tracks. Script text becomes UTF-8 before
 * parsing, and sizes are capped after each parse, before anything is drawn. Event indexes from
 * callers count in order of start time and go through order() to reach libass's own event array.
 * Callers give times in 100 ns units for adding and drawing, while libass and Times() work in
 * milliseconds.
 */
#include "outside/subutils/AssSubStream.h"

#include <ass/ass.h>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <mutex>
#include "platform/win32/CodePage.h"

namespace {

// One library and renderer for every script: font set-up is slow, and drawing happens on one
// caption thread at a time anyway.
struct TAssEngine {
  // Held around work on the library, the renderer or a track. It is not recursive, so helpers such
  // as order() and holdSizes() rely on the caller's lock and must not take it.
  std::mutex lock;
  ASS_Library* library = nullptr;
  ASS_Renderer* renderer = nullptr;
  TAssEngine() {
    library = ass_library_init();
    // After a failed start the pointers stay null: without a library no track is made, and without
    // a renderer Render returns E_FAIL.
    if (!library) return;
    // An empty callback keeps libass from printing its messages to stderr.
    ass_set_message_cb(library, [](int, const char*, va_list, void*) {}, nullptr);
    renderer = ass_renderer_init(library);
    if (renderer) ass_set_fonts(renderer, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
  }
};
TAssEngine& engine() {
  // Built on the first call; the language makes this initialisation happen once even when threads
  // race for it.
  static TAssEngine e;
  return e;
}

QByteArray asUtf8(const QByteArray& bytes, int codePage) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return bytes.mid(3);
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return DecodeCodePage(1200, bytes).toUtf8();
  // Text that reads as UTF-8 stays; anything else is in the subtitle's code page.
  const QString utf8 = QString::fromUtf8(bytes);
  if (!utf8.contains(QChar::ReplacementCharacter)) return bytes;
  return DecodeCodePage(UINT(codePage > 0 ? codePage : 949), bytes).toUtf8();
}

// libass keeps the old SSA alignment values: bottom 1-3, top 5-7, middle 9-11.
int legacyAlignment(int numpad) {
  // Keypad 2 (bottom centre) gives 2, keypad 5 (middle) gives 10 and keypad 8 (top centre) gives
  // 6.
  numpad = std::clamp(numpad, 1, 9);
  return (numpad - 1) % 3 + 1 + (numpad >= 7 ? 4 : numpad >= 4 ? 8 : 0);
}

// Turns 0x00BBGGRR into the RRGGBBAA order of libass, whose last byte is transparency: pure red
// 0x0000FF with transparency 0 becomes 0xFF000000.
std::uint32_t assColour(std::uint32_t bgr, int transparency) {
  const std::uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return r << 24 | g << 16 | b << 8 | std::uint32_t(std::clamp(transparency, 0, 255));
}

// Scales and font sizes a script may ask for: libass draws each glyph at its full size, so one
// event with \fscx300000 takes gigabytes. Past these a glyph is larger than any picture.
constexpr double kMaxScalePercent = 500;
// In script pixels, the script's height (libass's default height when it names none).
double maxFontSize(const ASS_Track* t) { return t->PlayResY > 0 ? t->PlayResY : 288; }

// The number after an override tag, held to its limit; the text is unchanged within them.
QByteArray heldOverrides(const QByteArray& text, double maxFont) {
  // A number must follow the tag name directly, so \fsp is not taken for \fs.
  static const QRegularExpression tag(QStringLiteral(R"(\\(fscx|fscy|fs)([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?))"));
  QString out;
  const QString in = QString::fromUtf8(text);
  qsizetype done = 0;
  bool changed = false;
  // Only inside override blocks: "{...}".
  for (qsizetype open = in.indexOf(u'{'); open >= 0; open = in.indexOf(u'{', open + 1)) {
    const qsizetype close = in.indexOf(u'}', open);
    // A brace that is never closed ends the search, and the text from there on is copied as it is.
    if (close < 0) break;
    QString block = in.mid(open, close - open + 1);
    QRegularExpressionMatchIterator it = tag.globalMatch(block);
    QString rebuilt;
    qsizetype at = 0;
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      const double limit = m.captured(1) == u"fs" ? maxFont : kMaxScalePercent;
      const double value = m.captured(2).toDouble();
      // Copies what lies between the last number and this one, tag name included, so only the
      // digits are replaced: {\fscx300000\b1} becomes {\fscx500\b1}.
      rebuilt += block.mid(at, m.capturedStart(2) - at);
      if (value > limit) {
        rebuilt += QString::number(limit);
        changed = true;
      } else {
        rebuilt += m.captured(2);
      }
      at = m.capturedEnd(2);
    }
    rebuilt += block.mid(at);
    out += in.mid(done, open - done) + rebuilt;
    done = close + 1;
    open = close;
  }
  // Returning the original bytes lets holdSizes() see equality and leave the event's string alone.
  if (!changed) return text;
  out += in.mid(done);
  return out.toUtf8();
}

// Styles and the events from first on, held to the limits.
void holdSizes(ASS_Track* t, int first) {
  if (!t) return;
  const double maxFont = maxFontSize(t);
  for (int i = 0; i < t->n_styles; ++i) {
    ASS_Style& style = t->styles[i];
    style.FontSize = std::min(style.FontSize, maxFont);
    // Style scales are fractions, 1.0 being 100 percent, unlike the percentages in override tags;
    // the cap is therefore 5.0.
    style.ScaleX = std::min(style.ScaleX, kMaxScalePercent / 100);
    style.ScaleY = std::min(style.ScaleY, kMaxScalePercent / 100);
  }
  // Add() passes the event count from before its chunk, so events already held are not scanned
  // again.
  for (int i = std::max(first, 0); i < t->n_events; ++i) {
    char*& text = t->events[i].Text;
    if (!text || !std::strchr(text, '{')) continue;
    const QByteArray held = heldOverrides(QByteArray(text), maxFont);
    if (held == text) continue;
    // The track owns this string and libass releases it with free(), so its replacement must come
    // from malloc, as strdup's does.
    std::free(text);
    text = strdup(held.constData());
  }
}

}  // namespace

TAssSubStream::TAssSubStream(const QByteArray& script, int codePage, bool stream, const QString& language)
    : TLibSubStream(language) {
  TAssEngine& e = engine();
  std::lock_guard<std::mutex> l(e.lock);
  if (!e.library) return;
  QByteArray text = asUtf8(script, codePage);
  if (stream) {
    // A stream's track exists even with an empty header, so Valid() holds and events can still be
    // added; an empty whole script leaves no track.
    FTrack = ass_new_track(e.library);
    if (FTrack && !text.isEmpty()) ass_process_codec_private(FTrack, text.data(), int(text.size()));
  } else {
    FTrack = text.isEmpty() ? nullptr : ass_read_memory(e.library, text.data(), std::size_t(text.size()), nullptr);
  }
  holdSizes(FTrack, 0);
}

TAssSubStream::~TAssSubStream() {
  // The track belongs to the shared library, so it is freed under the same lock that drawing uses.
  std::lock_guard<std::mutex> l(engine().lock);
  if (FTrack) ass_free_track(FTrack);
}

CLSID TAssSubStream::ClassId() const { return "{6C0B5F8E-3A1D-4E7B-9C52-1F0D3E8A7B21}"_guid; }

const std::vector<int>& TAssSubStream::order() const {
  // The event count is the cache key: it suffices while events are only appended, but a change to
  // a start time in place would go unnoticed. The initial -1 forces the first build.
  if (FTrack && FOrderedEvents != FTrack->n_events) {
    FOrder.resize(std::size_t(FTrack->n_events));
    for (int i = 0; i < FTrack->n_events; ++i) FOrder[std::size_t(i)] = i;
    // Stable, so events with equal starts keep their script order: starts 5000, 1000, 5000 give
    // indexes 1, 0, 2.
    std::stable_sort(FOrder.begin(), FOrder.end(),
                     [&](int a, int b) { return FTrack->events[a].Start < FTrack->events[b].Start; });
    FOrderedEvents = FTrack->n_events;
  }
  return FOrder;
}

int TAssSubStream::Count() const {
  std::lock_guard<std::mutex> l(engine().lock);
  return FTrack ? int(order().size()) : 0;
}

void TAssSubStream::Times(int i, std::int64_t& start, std::int64_t& stop) const {
  std::lock_guard<std::mutex> l(engine().lock);
  // Both times are zeroed first, so an index out of range yields 0 and 0.
  start = stop = 0;
  if (!FTrack || i < 0 || i >= int(order().size())) return;
  const ASS_Event& ev = FTrack->events[order()[std::size_t(i)]];
  start = ev.Start;
  stop = ev.Start + ev.Duration;
}

QString TAssSubStream::Text(int i) const {
  std::lock_guard<std::mutex> l(engine().lock);
  if (!FTrack || i < 0 || i >= int(order().size())) return QString();
  const char* raw = FTrack->events[order()[std::size_t(i)]].Text;
  QString text = QString::fromUtf8(raw ? raw : "");
  static const QRegularExpression tags(QStringLiteral("\\{[^}]*\\}"));
  text.remove(tags);
  // Both kinds of line break become a carriage return, after the override blocks are gone.
  text.replace(QLatin1String("\\N"), QStringLiteral("\r")).replace(QLatin1String("\\n"), QStringLiteral("\r"));
  text.replace(QLatin1String("\\h"), QStringLiteral(" "));
  return text;
}

BOOL TAssSubStream::IsAnimated(int index) {
  std::lock_guard<std::mutex> l(engine().lock);
  // The index counts from 1 here, but from 0 in Times() and Text().
  if (!FTrack || index < 1 || index > int(order().size())) return FALSE;
  const char* raw = FTrack->events[order()[std::size_t(index - 1)]].Text;
  const QByteArray t(raw ? raw : "");
  // Prefixes cover whole families: \fad also finds \fade, and \k finds \kf and \ko.
  for (const char* tag : {"\\move", "\\fad", "\\t(", "\\k", "\\K"})
    if (t.contains(tag)) return TRUE;
  return FALSE;
}

void TAssSubStream::Add(const void* data, int length, std::int64_t start, std::int64_t stop) {
  if (!data || length <= 0) return;
  // The player hands stream events over as UTF-16.
  const QString text = QString::fromUtf16(static_cast<const char16_t*>(data), length / 2);
  QByteArray chunk = text.toUtf8();
  std::lock_guard<std::mutex> l(engine().lock);
  if (!FTrack) return;
  // Whole milliseconds, at least one: 12340000 to 12345000 gives ms 1234 and a difference of 0,
  // raised to 1 so the event can still be shown.
  const long long ms = start / 10000, duration = std::max<long long>(stop / 10000 - ms, 1);
  const int before = FTrack->n_events;
  ass_process_chunk(FTrack, chunk.data(), int(chunk.size()), ms, duration);
  holdSizes(FTrack, before);
}

void TAssSubStream::ApplyStyle(const TLibSubStyle& s) {
  std::lock_guard<std::mutex> l(engine().lock);
  if (!FTrack || FTrack->n_styles <= 0) return;
  // Only the default style is changed; events that name another style keep the script's look.
  const int d = std::clamp(FTrack->default_style, 0, FTrack->n_styles - 1);
  ASS_Style& style = FTrack->styles[d];
  if (!s.font.isEmpty()) {
    // Allocated with strdup for the same reason as event text: libass frees it with the track.
    std::free(style.FontName);
    style.FontName = strdup(s.font.toUtf8().constData());
  }
  style.PrimaryColour = assColour(s.primary, s.primaryAlpha);
  style.OutlineColour = assColour(s.outlineColour, s.outlineAlpha);
  style.BackColour = assColour(s.shadowColour, s.shadowAlpha);
  style.Bold = s.bold ? 700 : 400;
  style.Italic = s.italic;
  style.Underline = s.underline;
  style.StrikeOut = s.strikeOut;
  style.Outline = s.outline;
  style.Shadow = s.shadow;
  style.ScaleX = s.scaleX / 100.0;
  style.ScaleY = s.scaleY / 100.0;
  style.Spacing = s.spacing;
  style.Alignment = legacyAlignment(s.alignment);
  style.MarginL = int(s.margin.left);
  style.MarginR = int(s.margin.right);
  style.MarginV = int(s.margin.bottom);
}

HRESULT TAssSubStream::Render(std::uint32_t* bits, int width, int height, int pitch, const RECT& videoRect,
                              const RECT&, std::int64_t time, double) {
  if (!bits || width <= 0 || height <= 0) return E_INVALIDARG;
  TAssEngine& e = engine();
  std::lock_guard<std::mutex> l(e.lock);
  if (!FTrack || !e.renderer) return E_FAIL;
  // The renderer is shared by all tracks, so size and margins are set again on each call, before
  // the frame is rendered.
  ass_set_frame_size(e.renderer, width, height);
  const bool video = videoRect.right > videoRect.left && videoRect.bottom > videoRect.top;
  // Margins are distances from the target's edges: video rows 140 to 940 in a height of 1080 give
  // 140 above and 140 below.
  if (video)
    ass_set_margins(e.renderer, int(videoRect.top), int(height - videoRect.bottom), int(videoRect.left),
                    int(width - videoRect.right));
  else
    ass_set_margins(e.renderer, 0, 0, 0, 0);
  int changed = 0;
  const std::ptrdiff_t stride = pitch / 4;
  // The image list belongs to the renderer and lasts only until its next frame, so the lock stays
  // held until blending is done.
  for (ASS_Image* img = ass_render_frame(e.renderer, FTrack, time / 10000, &changed); img; img = img->next) {
    // libass colours are RRGGBBAA with AA the transparency; the layer's pixels are 00RRGGBB.
    const std::uint32_t pixel = img->color >> 8;
    const unsigned opacity = 255 - (img->color & 0xFF);
    for (int y = 0; y < img->h; ++y) {
      const int dy = img->dst_y + y;
      if (dy < 0 || dy >= height) continue;
      const unsigned char* src = img->bitmap + std::ptrdiff_t(y) * img->stride;
      std::uint32_t* out = bits + std::ptrdiff_t(dy) * stride;
      for (int x = 0; x < img->w; ++x) {
        const int dx = img->dst_x + x;
        // Images may reach past the target, so columns are clipped here and rows above; zero
        // coverage is skipped.
        if (dx < 0 || dx >= width || !src[x]) continue;
        // Glyph coverage is scaled by the colour's opacity: 128 with opacity 128 gives 64.
        BlendIntoCaptionLayer(out[dx], pixel, src[x] * opacity / 255);
      }
    }
  }
  return S_OK;
}
