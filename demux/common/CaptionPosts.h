#pragma once
// Records with which parsers hand subtitle streams and samples to the main window. Each is
// posted with the record as wParam and lParam and travels as the message's payload, so the
// receiver takes it (TakeMessagePayload) or the message layer frees it.
#include "platform/dshow/MediaType.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/messages/WindowMessages.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

constexpr UINT WM_POSTTEXTCAPTION = 6025;
constexpr UINT WM_POSTVOBSUBCAPTION = 6026;
constexpr UINT WM_POSTCAPTIONINIT = 6027;
constexpr UINT WM_POSTSUBTITLEFILE = 6029;
constexpr UINT WM_POSTXSUBCAPTION = 6030;

enum TSubTitleType : std::int32_t {
  stText, stUTF8, stSSA, stASS, stASS2, stUSF, stSSF, stVOBSUB, stXSUB, stHDMVSUB
};

// The source of a record: 0 the stream the user has selected, 1..4095 a stream number of the
// system's splitter, any other value the address of the caption render filter that posted it.
using TCaptionSource = std::intptr_t;

struct TCaptionInitPost {
  TCaptionSource stream = 0;
  std::int32_t type = stText;
  QString lang;
  QByteArray init;  // VobSub index text, a script header, or empty
  TBCMediaType mediaType;  // a copy of the stream's type when a graph filter announced it
};

struct TVobSubCaptionPost {
  TCaptionSource stream = 0;
  QByteArray data;
  std::int64_t start = 0, stop = 0;  // ms
};

struct TTextCaptionPost {
  TCaptionSource stream = 0;
  QString text;
  QByteArray ansi;
  std::int64_t start = 0, stop = 0;  // ms; a negative stop: none known
  std::int32_t type = stText;
};

// A whole subtitle file carried in the medium (stream -1).
struct TSubtitleFilePost {
  TCaptionSource stream = -1;
  QString fileName;
  QByteArray contents;  // nil (empty) contents are ignored
  std::int32_t type = stText;
};

// Posts the record to the window; nothing when the window is nil.
template <class T>
void PostCaption(HWND window, UINT message, std::unique_ptr<T> record) {
  if (!window || !record) return;
  const auto param = reinterpret_cast<WPARAM>(record.get());
  PostMessageWithPayload(window, message, param, LPARAM(param), MakeMessagePayload(std::move(record)));
}

// Posts to the current stream (0) first when the track is current, then to its number n; fill
// completes each record.
template <class T, class Fill>
void PostCaptionTwice(HWND window, UINT message, bool current, TCaptionSource n, Fill fill) {
  for (TCaptionSource stream : {TCaptionSource(0), n}) {
    if (stream == 0 && !current) continue;
    auto record = std::make_unique<T>();
    record->stream = stream;
    fill(*record);
    PostCaption(window, message, std::move(record));
  }
}

// The file-list entry now playing (wParam = lParam = its index), from a splitter in list mode.
constexpr UINT WM_POSTSEAMLESSINDEX = 6124;

// A stream or file title for the main window: wParam = lParam = the zero-terminated text of an
// owned copy that travels as the payload.
constexpr UINT WM_POSTSTREAMTITLE = 2274;
inline void PostStreamTitle(HWND window, const QString& title) {
  if (!window) return;
  auto text = std::make_unique<std::u16string>(reinterpret_cast<const char16_t*>(title.utf16()), title.size());
  const auto param = reinterpret_cast<WPARAM>(text->c_str());
  PostMessageWithPayload(window, WM_POSTSTREAMTITLE, param, LPARAM(param), MakeMessagePayload(std::move(text)));
}
