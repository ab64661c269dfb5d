// Fonts, text output and measuring of the GDI layer.
#include <QFontMetricsF>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <vector>
#include "platform/gfx/GdiDC.h"
#include "platform/gfx/ShapedText.h"
#include "platform/gfx/TextOutlines.h"

namespace {

// Maps GDI font requests to installed Qt fonts, measures text through a replaceable measurer, and
// draws it as outlines mixed into the DC's bitmap. Text passes from the exported calls through a
// bounds-checked copy to cumulative character ends, from which extents, fitting and line breaks
// are taken. DrawTextW breaks and places lines, then hands each to TextOutW, which builds a path
// and mixes its coverage. The DC holds the shared state: font, measurer, colours, character extra
// and cached Qt fonts, which are compared with the current font at each use, so setting a font
// needs no other step.
struct TFaceAlias {
  const char16_t* face;
  const char* family;
};
// Windows faces the program and its skins name, and the installed families that stand in for them.
constexpr TFaceAlias kAliases[] = {
    {u"굴림", "NanumGothic"},          {u"굴림체", "NanumGothicCoding"}, {u"gulim", "NanumGothic"},
    {u"gulimche", "NanumGothicCoding"}, {u"돋움", "NanumGothic"},        {u"돋움체", "NanumGothicCoding"},
    {u"dotum", "NanumGothic"},          {u"새굴림", "NanumGothic"},      {u"맑은 고딕", "NanumBarunGothic"},
    {u"malgun gothic", "NanumBarunGothic"}, {u"바탕", "NanumMyeongjo"},  {u"바탕체", "NanumMyeongjo"},
    {u"batang", "NanumMyeongjo"},       {u"궁서", "NanumMyeongjo"},      {u"궁서체", "NanumMyeongjo"},
    {u"tahoma", "DejaVu Sans"},         {u"arial", "DejaVu Sans"},       {u"verdana", "DejaVu Sans"},
    {u"segoe ui", "DejaVu Sans"},       {u"ms sans serif", "DejaVu Sans"}, {u"microsoft sans serif", "DejaVu Sans"},
    {u"times new roman", "DejaVu Serif"}, {u"courier new", "DejaVu Sans Mono"}, {u"courier", "DejaVu Sans Mono"},
};

// The font's own metrics, laid out by Qt.
class TQtTextMeasurer final : public ITextMeasurer {
 public:
  // The caller's array must have room for all the ends; characterEnds sizes it by the UTF-16 units
  // of the text.
  void Extents(const TGdiFont& font, const QString& text, int* ends) override {
    const std::shared_ptr<const TShapedText> shaped = ShapedText(QtFontFor(font), text);
    std::copy(shaped->ends.begin(), shaped->ends.end(), ends);
  }
  TEXTMETRICW Metrics(const TGdiFont& font) override {
    const QFont f = QtFontFor(font);
    const QFontMetricsF m(f);
    TEXTMETRICW t;
    // Ascent and descent are rounded up separately and then added, so baseline and cell height
    // agree: 11.2 and 2.9 give 12, 3 and a height of 15.
    t.tmAscent = LONG(std::ceil(m.ascent()));
    t.tmDescent = LONG(std::ceil(m.descent()));
    t.tmHeight = t.tmAscent + t.tmDescent;
    // With a height of 15 and a pixel size of 12 the leading is 3; a cell smaller than the pixel
    // size gives 0.
    t.tmInternalLeading = std::max<LONG>(0, t.tmHeight - f.pixelSize());
    t.tmAveCharWidth = LONG(std::lround(m.averageCharWidth()));
    t.tmMaxCharWidth = LONG(std::lround(m.maxWidth()));
    return t;
  }
};

std::shared_ptr<ITextMeasurer> qtMeasurer() {
  static const std::shared_ptr<ITextMeasurer> m = std::make_shared<TQtTextMeasurer>();
  return m;
}

// Copies the text; null or a count of zero or less gives an empty string, so callers check for bad
// arguments themselves.
QString wide(const char16_t* text, int count) {
  if (!text || count <= 0) return {};
  return QString(reinterpret_cast<const QChar*>(text), count);
}

// Ends of each character with the DC's character extra added after every character.
std::vector<int> characterEnds(HDC__& dc, const QString& text) {
  std::vector<int> ends(size_t(text.size()));
  if (ends.empty()) return ends;
  dc.TextMeasurer().Extents(dc.Font, text, ends.data());
  // The ends are cumulative, so the extra grows with the position: ends 7 and 15 with an extra of
  // 2 become 9 and 19.
  for (size_t i = 0; i < ends.size(); ++i) ends[i] += dc.CharExtra * int(i + 1);
  return ends;
}

// One line of DrawTextW: the text and its width.
struct TLine {
  QString text;
  int width = 0;
};

// Splits at line breaks and, with DT_WORDBREAK, after blanks where a line grows past width; a
// word longer than the width stays whole, as GDI leaves it.
std::vector<TLine> breakLines(HDC__& dc, const QString& text, int width, UINT format) {
  std::vector<TLine> lines;
  auto measure = [&](const QString& s) { return s.isEmpty() ? 0 : characterEnds(dc, s).back(); };
  // On a single line "a\r\nb" becomes "a b"; otherwise it splits into two. Empty text still gives
  // one empty line, which counts towards the height.
  const QStringList paragraphs = (format & DT_SINGLELINE) ? QStringList{QString(text).replace(u'\n', u' ').remove(u'\r')}
                                                           : QString(text).remove(u'\r').split(u'\n');
  for (const QString& para : paragraphs) {
    if (!(format & DT_WORDBREAK) || para.isEmpty()) {
      lines.push_back({para, measure(para)});
      continue;
    }
    const std::vector<int> ends = characterEnds(dc, para);
    qsizetype start = 0;
    while (start < para.size()) {
      // The ends run from the start of the paragraph, so the end before this line is subtracted to
      // get widths within it.
      const int base = start > 0 ? ends[size_t(start - 1)] : 0;
      qsizetype lastBreak = -1, i = start;
      for (; i < para.size(); ++i) {
        if (para[i] == u' ') lastBreak = i;
        // A blank may hang past the width; the break waits for a visible character. With 10-pixel
        // characters and a width of 55, "aa bb cc" overflows at the first c (70), and the line
        // ends at the blank before it.
        if (ends[size_t(i)] - base > width && para[i] != u' ' && lastBreak >= start) break;
      }
      if (i >= para.size()) {
        lines.push_back({para.mid(start), measure(para.mid(start))});
        break;
      }
      QString piece = para.mid(start, lastBreak - start);
      while (piece.endsWith(u' ')) piece.chop(1);
      // The piece is measured again without its trailing blanks, since alignment uses the width of
      // what is drawn.
      lines.push_back({piece, measure(piece)});
      start = lastBreak + 1;
      while (start < para.size() && para[start] == u' ') ++start;
    }
  }
  return lines;
}

QString withoutPrefixes(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the mark and keeps what follows, so "&File" gives "File" and "A&&B" gives "A&B"; a
    // lone mark at the end is dropped.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

// The key is trimmed and lowercased, so faces in the table must be lower case to match. An
// unlisted face is returned as it came.
QString InstalledFamilyFor(const QString& face) {
  const QString key = face.trimmed().toLower();
  for (const TFaceAlias& a : kAliases)
    if (key == QStringView(a.face)) return QString::fromLatin1(a.family);
  return face;
}

QFont QtFontFor(const TGdiFont& font) {
  QFont f(InstalledFamilyFor(font.Face));
  const int height = font.Height == 0 ? 16 : font.Height;
  // A negative height is the character height itself: -12 gives 12 pixels.
  if (height < 0) {
    f.setPixelSize(std::max(1, -height));
  } else {
    // A cell height: the character height is the cell less the internal leading.
    QFont probe = f;
    // Measures the cell at 100 pixels and scales: if it is 125 there, a cell height of 20 gives a
    // pixel size of 16.
    probe.setPixelSize(100);
    const QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    f.setPixelSize(std::max(1, int(std::lround(height * 100.0 / std::max(1.0, cell)))));
  }
  f.setWeight(font.Weight >= 600 ? QFont::Bold : QFont::Normal);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.StrikeOut);
  f.setKerning(true);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

const QFont& HDC__::QtFont() {
  // The flag is needed because a default key could equal the DC's font before anything was made.
  if (!FMade || !(FMadeFor == Font)) {
    FQtFont = QtFontFor(Font);
    FMadeFor = Font;
    FMade = true;
  }
  return FQtFont;
}

const QRawFont& HDC__::RawFont() {
  // Keeps its own key: QtFont may already have been refreshed for the new font by another call
  // while the raw font is still the old one.
  if (!FRawMade || !(FRawFor == Font)) {
    FRaw = QRawFont::fromFont(QtFont());
    FRawFor = Font;
    FRawMade = true;
  }
  return FRaw;
}

ITextMeasurer& HDC__::TextMeasurer() {
  // A null measurer, at first or set later, is replaced here by the shared Qt one.
  if (!Measurer) Measurer = qtMeasurer();
  return *Measurer;
}

QPainterPath TextPath(HDC__& dc, double x, double y, const QString& text) {
  QPainterPath path;
  // With the winding rule, overlapping contours of the same direction stay filled instead of
  // cancelling out.
  path.setFillRule(Qt::WindingFill);
  if (text.isEmpty()) return path;
  const QFont& font = dc.QtFont();
  // The ascent comes from the DC's measurer, so a replaced measurer also moves the baseline: y 20
  // and ascent 12 give 32.
  const double baseline = y + dc.TextMeasurer().Metrics(dc.Font).tmAscent;
  AddTextOutline(path, x, baseline, font, text, dc.CharExtra);
  path.setFillRule(Qt::WindingFill);
  return path;
}

void SetDCFont(HDC dc, const TGdiFont& font) {
  if (dc) dc->Font = font;
}
TGdiFont GetDCFont(HDC dc) { return dc ? dc->Font : TGdiFont{}; }
void SetDCTextMeasurer(HDC dc, std::shared_ptr<ITextMeasurer> measurer) {
  if (dc) dc->Measurer = std::move(measurer);
}
COLORREF SetTextColor(HDC dc, COLORREF colour) {
  // Stored colours have their top byte cleared, so this failure value cannot be mistaken for a
  // previous colour.
  if (!dc) return 0xFFFFFFFF;
  return std::exchange(dc->TextColour, colour & 0xFFFFFF);
}
COLORREF GetTextColor(HDC dc) { return dc ? dc->TextColour : 0; }
int SetBkMode(HDC dc, int mode) {
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->BkMode, mode);
}
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  if (!dc) return 0xFFFFFFFF;
  return std::exchange(dc->BkColour, colour & 0xFFFFFF);
}
int SetTextCharacterExtra(HDC dc, int extra) {
  if (!dc) return int(0x80000000);
  return std::exchange(dc->CharExtra, extra);
}
int GetTextCharacterExtra(HDC dc) { return dc ? dc->CharExtra : 0; }

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  if (!dc || !metrics) return FALSE;
  *metrics = dc->TextMeasurer().Metrics(dc->Font);
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  const QString s = wide(text, count);
  const std::vector<int> ends = characterEnds(*dc, s);
  size->cx = ends.empty() ? 0 : ends.back();
  size->cy = dc->TextMeasurer().Metrics(dc->Font).tmHeight;
  return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  const std::vector<int> ends = characterEnds(*dc, wide(text, count));
  if (dx) std::copy(ends.begin(), ends.end(), dx);
  // Counts the ends not above the limit: with ends 9, 19, 30 and a limit of 19, two fit. The
  // binary search needs ends that do not decrease. The limit does not shorten dx or size.
  if (fit) *fit = int(std::upper_bound(ends.begin(), ends.end(), maxExtent) - ends.begin());
  if (size) {
    size->cx = ends.empty() ? 0 : ends.back();
    size->cy = dc->TextMeasurer().Metrics(dc->Font).tmHeight;
  }
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  const QString s = wide(text, count);
  // Inside a path the outline is only collected: neither background nor text reaches the bitmap.
  if (dc->InPath) {
    dc->Path.addPath(TextPath(*dc, x, y, s));
    return TRUE;
  }
  if (s.isEmpty()) return TRUE;
  // The background must be filled before the glyphs are mixed in, or it would cover them.
  if (dc->BkMode == OPAQUE) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, count, &extent);
    const RECT cell{x, y, x + extent.cx, y + extent.cy};
    FillSolidRect(dc, cell, dc->BkColour);
  }
  MixCoverage(*dc, PathCoverage(*dc, TextPath(*dc, x, y, s), true), dc->TextColour);
  return TRUE;
}

int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
  if (!dc || !rect) return 0;
  if (count < 0) {
    count = 0;
    if (text)
      while (text[count]) ++count;
  }
  QString s = wide(text, count);
  if (!(format & DT_NOPREFIX)) s = withoutPrefixes(s);
  const int width = std::max<LONG>(0, rect->right - rect->left);
  const std::vector<TLine> lines = breakLines(*dc, s, width, format);
  const int lineHeight = dc->TextMeasurer().Metrics(dc->Font).tmHeight;
  const int height = lineHeight * int(lines.size());
  // Measuring only: the top-left corner stays, right and bottom are moved to fit the lines, and
  // nothing is drawn.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const TLine& l : lines) widest = std::max(widest, l.width);
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
    else if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  }
  for (const TLine& l : lines) {
    int left = rect->left;
    if (format & DT_CENTER) left += (width - l.width) / 2;
    else if (format & DT_RIGHT) left = rect->right - l.width;
    TextOutW(dc, left, top, reinterpret_cast<const char16_t*>(l.text.utf16()), int(l.text.size()));
    top += lineHeight;
  }
  return height;
}

DWORD GetGlyphIndicesW(HDC dc, const char16_t* text, int count, WORD* glyphs, DWORD flags) {
  if (!dc || !glyphs || count < 0 || (count > 0 && !text)) return GDI_ERROR;
  const QRawFont& raw = dc->RawFont();
  const QList<quint32> indices = raw.glyphIndexesForString(wide(text, count));
  for (int i = 0; i < count; ++i) {
    // Surrogate pairs can make the list shorter than count; the remaining entries are treated as
    // glyph 0, the missing glyph.
    const quint32 g = i < indices.size() ? indices[i] : 0;
    glyphs[i] = g == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS) ? WORD(0xFFFF) : WORD(g);
  }
  return DWORD(count);
}
