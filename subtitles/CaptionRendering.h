#pragma once
// The caption-rendering side of the outside subtitle library's subtitle object: which entry is
// due at a time, its times, whether it moves, the picture size it draws for, and drawing it
// into a 32-bit picture (the fourth byte is transparency); and the caption style handed to the
// library before it draws.
#include <QString>
#include <cstdint>
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

struct ISubRenderCaption : IUnknown {
  static constexpr GUID iid = "{D62B9A1A-879A-42DB-AB04-88AA8F243CFD}"_guid;
  // The entry due at time (100-ns units) for a frame rate; 0 or less: none.
  virtual int GetSubIndexAt(std::int64_t time, double frameRate) = 0;
  // The entry's start and stop (100-ns units).
  virtual HRESULT GetSubTimes(int index, std::int64_t* start, std::int64_t* stop) = 0;
  virtual BOOL IsAnimated(int index) = 0;
  // Nonzero: the object draws for the caller's area; zero: for the size it gives. A picture
  // subtitle drawn for the area still gives the frame it was made for.
  virtual BOOL GetPictureSize(SIZE* size) = 0;
  // Draws what is due at time into bits (width x height, pitch in bytes); videoRect is the video
  // inside the picture, margins the room kept free at its edges.
  virtual HRESULT Render(std::uint32_t* bits, int width, int height, int pitch, const RECT& videoRect,
                         const RECT& margins, std::int64_t time, double frameRate) = 0;
};

// The caption style the video transform hands over before the library draws.
struct TExternalCaptionStyle {
  RECT margin{0, 0, 0, 0};
  QString font;
  int align = 1, position = 2, vertical = 0, outlineDepth = 0, shadowDepth = 0;
  int primaryColour = 0xFFFFFF, outlineColour = 0, shadowColour = 0;
  int primaryTrans = 0, outlineTrans = 0, shadowTrans = 0;
  int codePage = 0, lineCount = 45, videoWidth = 0, scaleX = 100, scaleY = 100, spacing = 0;
  QString widest;
  bool effect = true, italic = false, underline = false, bold = false, strikeOut = false, force = false;
};
