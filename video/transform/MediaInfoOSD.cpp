/*
 * Renders the playback panel and the time display into one 32-bit picture. The panel comes first
 * and sizes the picture from its font's row height; the time display then draws over it, enlarging
 * it if it is too short, or sizes it itself when alone. Texts come from the two structs the caller
 * fills, from global options and, for audio, from the pins' current connections. A canvas is built
 * on the picture's pixels, so sizing has to be finished before one is made.
 */
#include "video/transform/MediaInfoOSD.h"
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/utils/ZuvUtils.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/vcl/Canvas.h"
#include "video/picture/DIBCopy.h"
#include "video/text/TextDrawing.h"
#include "video/transform/OSDFonts.h"

namespace {

// Transparent wins over the colour, and a negative colour selects the caption key colour. Colours
// arrive with red in the low byte while the picture keeps blue there, hence the swap: 0x0000FF
// becomes 0xFF0000.
void Clear(TFastDIB& dib, bool transparent, std::int64_t colour) {
  const std::uint32_t fill = transparent ? 0xFF000000u
                             : colour < 0 ? SwapRedBlue(CaptionKeyColor(0))
                                          : SwapRedBlue(std::uint32_t(colour) & 0xFFFFFF);
  dib.FillRect(0, 0, dib.Width(), dib.Height(), fill);
}

// The label before the first ":" in white at x = w, the rest at x = 16 w in the line's colour.
void DrawLabelValueLine(TCanvas& canvas, int w, int y, const QString& text, COLORREF colour) {
  // Only the first colon splits, so a time such as 01:20 in the value stays whole. The colon is
  // drawn with the value, which lines the colons up in one column.
  const qsizetype colon = text.indexOf(u':');
  if (colon < 0) {
    canvas.Font.Color = colour;
    canvas.TextOut(w, y, text);
    return;
  }
  canvas.Font.Color = 0xFFFFFF;
  canvas.TextOut(w, y, text.left(colon));
  canvas.Font.Color = colour;
  canvas.TextOut(16 * w, y, text.mid(colon));
}

QString PersistText(const TMediaInfoOSDSource& s) {
  // A zero divisor, as when no picture size is known yet, gives the "none" text instead of a
  // division by zero. 4 and 3 give 1.33:1.
  auto ratio = [](double a, double b) { return b != 0 ? FormatMessageText(QStringLiteral("%.2n:1"), a / b) : OSDNoneStr; };
  switch (s.PersistScreen) {
    case 1: return ratio(s.VideoPixWidth, s.VideoPixHeight);
    case 2: return ratio(s.VideoWidth, s.VideoHeight);
    case 3: return ratio(4, 3);
    case 4: return ratio(16, 9);
    case 5: return ratio(1.85, 1);
    case 6: return ratio(2.35, 1);
    case 7: return ratio(s.CustomWidth, s.CustomHeight);
    default: return OSDNoneStr;
  }
}

QString TimeText(const TMediaInfoOSDSource& s, int mode) {
  // Both have to be zero: a medium of unknown length that is already running still shows its
  // position.
  if (s.Total == 0 && s.Current == 0) return OSDNoTimeInfoStr;
  return FormatProgressText(mode, DisplayPercent, false, false, s.Current, s.Total);
}

// A canvas on the whole picture with the bold clear-brush font of a face.
std::unique_ptr<TCanvas> FontCanvas(TFastDIB& dib, const QString& face, bool bold) {
  auto canvas = std::make_unique<TCanvas>(dib.PBits(), dib.Width(), dib.Height(), dib.Width() * 4);
  canvas->Font.Name = face;
  canvas->Font.Charset = BYTE(LanguageCharset);
  canvas->Font.Style = bold ? fsBold : 0;
  canvas->Brush.Style = TBrushStyle::bsClear;
  return canvas;
}

void DrawPanel(TFastDIB& dib, int width, int height, bool transparent, std::int64_t colour,
               const TMediaInfoOSDSource& s, const TMediaInfoOSDVideo& v, IPin* soundPin) {
  // The picture's height depends on the font, so the font is chosen on a tiny scratch picture
  // before dib is sized.
  TFastDIB probeDib;
  probeDib.SetSize(2, 2);
  auto probe = FontCanvas(probeDib, PlaybackInfoFont, false);
  SetOSDFontSizeForWidth(*probe, width, true);
  if (width >= 300) {
    const int cx = WidestAt100(*probe);
    // The size grows with the width and shrinks as the setting rises: width 1280, cx 100 and
    // setting 40 give 256000 / 4000 = 64. If 13 rows of that would not fit the height, the size is
    // taken as for a setting of 100, here 25.
    probe->Font.SetSize(int(std::int64_t(width) * 2 * 100 / (std::int64_t(cx) * std::max(1, PlaybackInfoAutoSzVal))));
    if (probe->TextExtent(QStringLiteral("A")).cy * 13 > height)
      probe->Font.SetSize(int(std::int64_t(width) * 100 / (std::int64_t(cx) * 50)));
    if (probe->Font.Size() < 7) probe->Font.SetSize(7);
  }
  const SIZE a = probe->TextExtent(QStringLiteral("A"));
  // The row height is rounded up to even, 17 to 18, so that a half row is a whole number of
  // pixels.
  const int h = int(a.cy) + (a.cy % 2), w = int(a.cx);
  dib.SetSize(width, 15 * h);
  Clear(dib, transparent, colour);
  auto canvas = FontCanvas(dib, PlaybackInfoFont, false);
  canvas->Font = probe->Font;
  // Row r at w + r h; a half row adds h / 2.
  auto at = [&](double row) { return w + int(row * 2) / 2 * h + (int(row * 2) % 2 ? h / 2 : 0); };
  auto put = [&](double row, const QString& text, COLORREF c) { DrawLabelValueLine(*canvas, w, at(row), text, c); };
  put(0, OSDFileNameStr + s.FileName, 0x00FFFF);
  put(1, OSDTrackStr + TimeText(s, 2), 0xFFFF00);
  QString codec = FormatMessageText(OSDVideoCodecStr, s.VideoCodec);
  if (!s.VideoCodecNameEX.isEmpty()) codec += QStringLiteral(" (") + s.VideoCodecNameEX + u')';
  // With h = 20 and w = 10, row 2.5 lies at 10 + 40 + 10 = 60.
  put(2.5, codec, 0x0000FF);
  put(3.5, QStringLiteral("Video Renderer : ") + (s.RendererName.isEmpty() ? QStringLiteral("Unknown") : s.RendererName),
      0x0000FF);
  put(4.5, FormatMessageText(OSDVideoInputStr, v.InputName, v.InputWidth, v.InputHeight, v.BitRates), 0xFFFFFF);
  put(5.5, v.OutInfo, 0xFFFFFF);
  put(6.5, v.PlayInfo, 0x00FF00);
  const double d = s.VideoHeight != 0 ? double(s.VideoWidth) / s.VideoHeight : 0;
  put(7.5, FormatMessageText(OSDARInfoStr, v.Aspect, d, PersistText(s)), 0xFFFF00);
  put(9, FormatMessageText(OSDAudioCodecStr, s.AudioCodec, QString()), 0xFF00FF);
  put(10, AudioPinInfoLine(s.AudioCodecInPin, OSDAudioInputStr, OSDAudioNoInputStr), 0xFFFFFF);
  put(11, AudioPinInfoLine(s.AudioCodecOutPin, OSDAudioOutputStr, OSDAudioNoOutputStr), 0xFFFFFF);
  put(12, AudioPinInfoLine(soundPin, OSDSoundCardStr, OSDNoSoundCardStr), 0xFFFFFF);
  // The optional lines close up: pitch or tempo takes row 14 below the normaliser, or row 13
  // without it.
  int row = 13;
  if (s.HasAudioTransform && AudioUseAutoGain_2 && s.HasAutoGain)
    put(row++, FormatMessageText(OSDNormalizerStr, FormatMessageText(QStringLiteral("%.0n"), s.AutoGainLevel / 100)),
        0x00FFFF);
  // AudioPitch is in tenths of a percent, so 1000 means unchanged and shows no line; 1050 is shown
  // as 105.
  if (s.HasAudioTransform && AudioPitch != 1000) {
    const QString value = FormatMessageText(QStringLiteral("%.0n"), AudioPitch / 10.0);
    put(row, FormatMessageText(AudioUseDSPTempo ? OSDTempoStr : OSDPitchStr, value), 0xFFFFFF);
  }
}

void DrawTimeDisplay(TFastDIB& dib, int width, int height, bool transparent, std::int64_t colour, bool withPanel,
                     const TMediaInfoOSDSource& s) {
  QString text;
  // Mode 3 leaves the text empty, so only a repeat range or the clock can appear.
  if (TimeDisplay != 3) text = TimeText(s, TimeDisplay);
  // An active repeat replaces the time text in every mode. The 100-ns bounds become whole seconds,
  // and the index counts from 0, so the first of three reads (1/3).
  if (s.UseRepeat) {
    text = FormatPlayTime(s.RepeatStart / 10'000'000, false, false) + QStringLiteral(" - ") +
           FormatPlayTime(s.RepeatEnd / 10'000'000, false, false) +
           QStringLiteral("(%1/%2)").arg(s.RepeatIndex + 1).arg(s.RepeatCount);
  }
  // 30 percent of the height, at least 50 and made even: 1080 gives 324, 185 gives 55 and then 54.
  int t = std::max(50, height * 30 / 100);
  t -= t % 2;
  if (!withPanel) {
    dib.SetSize(width, t);
    Clear(dib, transparent, colour);
  } else if (dib.Height() < t) {
    // Taller for the time: the panel's rows are kept.
    TFastDIB taller;
    taller.SetSize(width, t);
    Clear(taller, transparent, colour);
    CopyDIBRect(dib, 0, 0, dib.Width(), dib.Height(), taller, 0, 0);
    taller.Clone(dib);
  }
  auto canvas = FontCanvas(dib, TimeDisplayFont, true);
  SetOSDFontSizeForWidth(*canvas, width, false);
  if (width >= 300) {
    const int cx = WidestAt100(*canvas);
    canvas->Font.SetSize(std::max(
        7, int(std::int64_t(width) * 2 * 100 / (std::int64_t(cx) * std::max(1, TimeDisplayAutoSizeVal)))));
  }
  canvas->Font.Color = COLORREF(TimeDisplayColor);
  auto measure = [&](const QString& line) {
    if (!transparent) return canvas->TextExtent(line);
    // Measured at 64 times the size, as the smooth drawing places it.
    const int size = canvas->Font.Size();
    canvas->Font.SetSize(size * 64);
    SIZE big = canvas->TextExtent(line);
    // The real size has to be back before TextOut, which draws with this same font.
    canvas->Font.SetSize(size);
    return SIZE{big.cx / 64, big.cy / 64};
  };
  // Right-aligns a line by its measured width and returns its height, from which the clock's
  // position is worked out.
  auto right = [&](const QString& line, int y) {
    const SIZE e = measure(line);
    canvas->TextOut(width - int(e.cx) - 4 - TimeDisplayHMargin, y, line);
    return int(e.cy);
  };
  int textHeight = 0;
  if (!text.isEmpty()) textHeight = right(text, TimeDisplayVMargin + 4);
  if (DisplayNowTime) {
    const QDateTime now = QDateTime::currentDateTime();
    QString clock = DisplayTimeFormat.isEmpty() ? QString() : now.toString(DisplayTimeFormat);
    // Covers both an unset format and one that yields no text.
    if (clock.isEmpty()) clock = now.time().toString();
    // With a text 40 high, margin 10 and height 1080 the clock is at 40 + 10 + 216 + 4 = 270;
    // without a text it is at 14.
    const int y = (!text.isEmpty() ? textHeight + TimeDisplayVMargin + height * 20 / 100 : TimeDisplayVMargin) + 4;
    right(clock, y);
  }
}

}  // namespace

QString AudioPinInfoLine(IPin* pin, const QString& format, const QString& unknown) {
  if (!pin) return unknown;
  AM_MEDIA_TYPE mt{};
  // An unconnected pin fails here, before there is a format block to free.
  if (FAILED(pin->ConnectionMediaType(&mt))) return unknown;
  QString line = unknown;
  if (mt.formattype == FORMAT_WaveFormatEx && mt.pbFormat && mt.cbFormat >= 16 /* the wave format without its extra size */) {
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
    // DVD LPCM is recognised by its subtype, not by the format tag.
    const QString name = mt.subtype == MEDIASUBTYPE_DVD_LPCM_AUDIO ? QStringLiteral("LPCM") : WaveFormatTagName(wf->wFormatTag);
    // The bit rate comes from bytes per second: 192000 * 8 / 1000 = 1536.
    line = FormatMessageText(format, name, double(wf->nSamplesPerSec), int(wf->nChannels), int(wf->wBitsPerSample),
                             double(wf->nAvgBytesPerSec) * 8 / 1000);
  }
  // The format block belongs to the caller after a successful query, so it is freed for formats
  // other than wave too. The line is already built and no longer needs it.
  FreeMediaType(mt);
  return line;
}

bool DrawMediaInfoOSD(TFastDIB& dib, int width, int height, bool transparent, std::int64_t colour,
                      const TMediaInfoOSDSource& source, const TMediaInfoOSDVideo& video, IPin* soundPin) {
  // dib is left untouched on this path.
  if ((!source.Panel && !source.TimeDisplay) || width <= 0 || height <= 0) return false;
  if (source.Panel) DrawPanel(dib, width, height, transparent, colour, source, video, soundPin);
  if (source.TimeDisplay) DrawTimeDisplay(dib, width, height, transparent, colour, source.Panel, source);
  return !dib.Empty();
}
