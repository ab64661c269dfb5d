#pragma once
// The records the command message reads and fills through a pointer, byte for byte as callers
// lay them out.
#include <cstdint>
#include "platform/win32/WinTypes.h"

class TOptionAreaKey;
struct IPin;

#pragma pack(push, 1)
struct TSubtitleStyleRecord {
  std::int32_t DrawMode, RenderMode;
  char16_t FontNameMain[100], FontNameSub[100];
  std::int32_t LineNum, Charset, ChWidth, ChHeight, PrimColor, PrimTrans;
  std::int32_t Bkgnd, BakColor, BakTrans, Outline, OutlineColor, OutlineTrans, OutlineDepth;
  std::int32_t Shadow, ShadowColor, ShadowTrans, ShadowDepth, Bold, Underline, Italian;
  double GBlur;
};
static_assert(sizeof(TSubtitleStyleRecord) == 496);

struct TBitmapInfoHeaderRecord {
  std::uint32_t biSize;
  std::int32_t biWidth, biHeight;
  std::uint16_t biPlanes, biBitCount;
  std::uint32_t biCompression, biSizeImage;
  std::int32_t biXPelsPerMeter, biYPelsPerMeter;
  std::uint32_t biClrUsed, biClrImportant;
};
struct TWaveFormatRecord {
  std::uint16_t wFormatTag, nChannels;
  std::uint32_t nSamplesPerSec, nAvgBytesPerSec;
  std::uint16_t nBlockAlign, wBitsPerSample, cbSize;
};
struct TStreamFormatRecord {
  TBitmapInfoHeaderRecord Video;
  TWaveFormatRecord Audio;
  char16_t AudioName[51];
};
#pragma pack(pop)
static_assert(sizeof(TBitmapInfoHeaderRecord) == 40 && sizeof(TWaveFormatRecord) == 18);
static_assert(sizeof(TStreamFormatRecord) == 160);

constexpr std::uint32_t FourCC(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// How a command takes its second parameter. Value: a number. PanelPlace: a skin panel by its
// place and the skin's generation; a stale one does nothing. Address: memory of this process
// (a record read or written there, or an address answered), so another program is refused.
enum class TCommandParam { Value, PanelPlace, Address };
TCommandParam CommandParamOf(WPARAM wParam, LPARAM lParam);
// Queries that read or write a record at lParam (or answer with an address).
inline bool IsPointerCommandQuery(WPARAM wParam, LPARAM lParam) {
  return CommandParamOf(wParam, lParam) == TCommandParam::Address;
}
void FillSubtitleStyleRecord(TSubtitleStyleRecord& record);
// Takes the style into the in-memory values and writes them into the open option area.
void ApplySubtitleStyleRecord(const TSubtitleStyleRecord& record, TOptionAreaKey& key);
void FillStreamFormatRecord(TStreamFormatRecord& record, IPin* videoIn, IPin* audioIn, int audioBitrate,
                            int audioChannels);
