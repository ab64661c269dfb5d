#pragma once
// The GDI of this platform, as far as caption and on-screen text need it: a device context on a
// 32-bit top-down bitmap in plain memory, with a font, text colour, background mode, brush, pen
// and character extra; text output and measuring; path brackets that record text outlines; and
// stroke and fill of a path. Drawing follows GDI on a 32-bit DIB: colours mix into the pixels and
// every pixel drawn gets a fourth byte of 0. Fonts are faces at pixel heights (negative: the
// character height, positive: the cell height); the Windows faces map to installed fonts.
#include <QString>
#include <memory>
#include "platform/win32/WinTypes.h"

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;

constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 0x1;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

constexpr BYTE PT_CLOSEFIGURE = 0x1;
constexpr BYTE PT_LINETO = 0x2;
constexpr BYTE PT_BEZIERTO = 0x4;
constexpr BYTE PT_MOVETO = 0x6;

// A font as a DC holds it (the fields of a LOGFONT the program sets).
struct TGdiFont {
  QString Face = QStringLiteral("tahoma");
  int Height = -11;  // 8 points at 96 DPI
  int Weight = FW_NORMAL;
  bool Italic = false, Underline = false, StrikeOut = false;
  BYTE Charset = 1;  // DEFAULT_CHARSET
  bool operator==(const TGdiFont&) const = default;
};

struct TEXTMETRICW {
  LONG tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmAveCharWidth = 0, tmMaxCharWidth = 0;
};

// How a DC measures text: the font's own metrics, or a fake of fixed advances in tests.
class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  // The x of each character's end in text (advances summed as the font lays the run out).
  virtual void Extents(const TGdiFont& font, const QString& text, int* ends) = 0;
  virtual TEXTMETRICW Metrics(const TGdiFont& font) = 0;
};

// The installed family that stands for a Windows face ("굴림", "tahoma", ...).
QString InstalledFamilyFor(const QString& face);

// A DC on width x height 32-bit pixels at bits (stride bytes per row); the caller keeps the
// memory alive until DeleteDC.
HDC CreateBitmapDC(void* bits, int width, int height, int stride);

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
// Recorded; every stretch takes the nearest source pixel (COLORONCOLOR).
int SetStretchBltMode(HDC dc, int mode);
// Copies (SRCCOPY only) a source rectangle onto a destination rectangle of another size, clipped
// to both bitmaps.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop);
BOOL DeleteDC(HDC dc);
void SetDCFont(HDC dc, const TGdiFont& font);
TGdiFont GetDCFont(HDC dc);
// Nil: the font's own metrics.
void SetDCTextMeasurer(HDC dc, std::shared_ptr<ITextMeasurer> measurer);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF colour);
// A solid brush of the colour, or none (clear).
void SetDCBrush(HDC dc, bool solid, COLORREF colour);
// A solid pen of the colour and width, or none.
void SetDCPen(HDC dc, bool solid, COLORREF colour, int width);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
RECT GetClipBox(HDC dc);

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count);
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);
BOOL GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
DWORD GetGlyphIndicesW(HDC dc, const char16_t* text, int count, WORD* glyphs, DWORD flags);
// Fills the rectangle with a colour, whatever brush is selected.
BOOL FillSolidRect(HDC dc, const RECT& rect, COLORREF colour);

BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL AbortPath(HDC dc);
// The path's points and their PT_ types; with size 0 the number of points.
int GetPath(HDC dc, POINT* points, BYTE* types, int size);
BOOL StrokeAndFillPath(HDC dc);
BOOL StrokePath(HDC dc);
BOOL FillPath(HDC dc);

// QString helpers for the wide-string calls.
inline BOOL TextOutW(HDC dc, int x, int y, const QString& text) {
  return TextOutW(dc, x, y, reinterpret_cast<const char16_t*>(text.utf16()), int(text.size()));
}
inline SIZE TextExtent(HDC dc, const QString& text) {
  SIZE s{0, 0};
  GetTextExtentPoint32W(dc, reinterpret_cast<const char16_t*>(text.utf16()), int(text.size()), &s);
  return s;
}
