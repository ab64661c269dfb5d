#pragma once
// Line-21 closed captions (field 1 byte pairs) to caption text, posted to a window.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include "platform/win32/messages/WindowMessages.h"

// The block a caption message carries: wParam points at text.c_str(), lines joined by U+000D.
// The receiver takes it with TakeMessagePayload; otherwise the message layer frees it.
struct TCaptionText {
  std::u16string text;
};

// Time the producers pass: "now" to the receiver (0xFF676980 as lParam).
inline constexpr std::int64_t CaptionTimeNow = -10000000;
inline constexpr UINT MsgCaptionText = 6224;

struct TCCsubtitle {
  static constexpr int MaxLines = 300;
  static constexpr int MaxColumn = 100;  // the cursor stays here: a line holds 101 characters
  int lines = 0;                         // lines in use, 0 = empty
  std::array<std::unique_ptr<std::array<char16_t, 256>>, MaxLines + 1> text;
};

class TCCDecoder {
 public:
  TCCDecoder(HWND han, UINT msg);

  // One buffer of caption user data: 2 lead bytes, then records of a type byte and a pair.
  void DecodeCC(const std::uint8_t* buff, int len, std::int64_t time);

 private:
  void handlePair(std::uint8_t b1, std::uint8_t b2, std::int64_t time);
  void append(char16_t c);
  void lineBreak();
  void post(const TCCsubtitle& s, std::int64_t time) const;
  static void clear(TCCsubtitle& s);

  HWND FHandle;
  UINT FMsg;
  std::uint16_t Flastcode = 0;
  std::array<char16_t, 128> chartbl;
  TCCsubtitle buf1, buf2;
  TCCsubtitle* fb = &buf1;
  TCCsubtitle* bb = &buf2;
  int cursor_pos = 0;
  std::array<std::uint32_t, 256> table;
};
