#pragma once
// The subtitle library's subtitle object: one parsed subtitle (its language streams, entries and
// renderer) behind the stream and caption-rendering interfaces the player reads it through.
#include <QString>
#include <cstdint>
#include "platform/com/ComObject.h"
#include "subtitles/CaptionRendering.h"
#include "subtitles/SubStream.h"

// The style the player hands over when the subtitle brings none of its own.
struct TLibSubStyle {
  RECT margin{0, 0, 0, 0};
  int alignment = 2;  // numeric-keypad position
  double outline = 0, shadow = 0;
  std::uint32_t primary = 0xFFFFFF, outlineColour = 0, shadowColour = 0;  // 0x00BBGGRR
  int primaryAlpha = 0, outlineAlpha = 0, shadowAlpha = 0;                 // 255 = transparent
  QString font;
  double scale = 100, scaleX = 100, scaleY = 100, spacing = 0;
  bool bold = false, italic = false, underline = false, strikeOut = false;
};

class TLibSubStream : public TComObject<TBCUnknown, ISubStream, ISubRenderCaption> {
 public:
  explicit TLibSubStream(const QString& language) : FLanguage(language) {}

  // ISubStream: one language stream per object.
  HRESULT GetClassID(CLSID* classId) override;
  int GetLanguageCount() override { return 1; }
  HRESULT GetLanguageInfo(int i, char16_t** Name, int* Lcid) override;
  int GetLanguage() override { return 0; }
  HRESULT SetLanguage(int i) override { return i == 0 ? S_OK : E_INVALIDARG; }
  HRESULT Reserved() override { return E_NOTIMPL; }

  // ISubRenderCaption: indexes are entry numbers from 1; 0 is none.
  int GetSubIndexAt(std::int64_t time, double frameRate) override;
  HRESULT GetSubTimes(int index, std::int64_t* start, std::int64_t* stop) override;

  // Entries in start order, times in ms.
  virtual int Count() const = 0;
  virtual void Times(int i, std::int64_t& start, std::int64_t& stop) const = 0;
  virtual QString Text(int i) const = 0;
  virtual int Kind() const = 0;
  // One sample of a stream: text in UTF-16 or a picture packet, times in 100-ns units.
  virtual void Add(const void* data, int length, std::int64_t start, std::int64_t stop) = 0;
  virtual void ApplyStyle(const TLibSubStyle&) {}

 protected:
  virtual CLSID ClassId() const = 0;
  QString FLanguage;
};

// The caption layer: colour premultiplied by alpha, the fourth byte transparency. Lays a
// colour of the given opacity (0..255 per pixel in cover) over one pixel.
inline void BlendIntoCaptionLayer(std::uint32_t& dst, std::uint32_t rgb, unsigned cover) {
  if (!cover) return;
  const unsigned keep = 255 - cover;
  auto ch = [&](int s) {
    return ((((rgb >> s) & 0xFF) * cover + ((dst >> s) & 0xFF) * keep) / 255) << s;
  };
  const unsigned transparency = (dst >> 24) * keep / 255;
  dst = transparency << 24 | ch(16) | ch(8) | ch(0);
}
