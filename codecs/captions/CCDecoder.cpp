/*
 * Turns byte pairs into caption lines and posts finished captions to a window. DecodeCC() checks
 * parity and hands each pair to handlePair(), which adds characters to the back buffer or runs a
 * control code. End of caption swaps the two buffers, posts the front one and clears the other.
 * Buffers, cursor and last code persist between DecodeCC() calls, so a caption may span several
 * buffers.
 */
#include "codecs/captions/CCDecoder.h"
#include <utility>

TCCDecoder::TCCDecoder(HWND han, UINT msg) : FHandle(han), FMsg(msg) {
  for (int c = 0; c < 128; ++c) chartbl[c] = char16_t(c);
  for (int b = 0; b < 256; ++b) {
    int bits = 0;
    for (int v = b; v; v >>= 1) bits += v & 1;
    table[b] = bits & 1;
  }
}

void TCCDecoder::DecodeCC(const std::uint8_t* buff, int len, std::int64_t time) {
  if (!buff) return;
  // Each record is read whole only when the buffer holds it: a record cut by the end is dropped.
  int pos = 2;
  while (len - pos >= 3) {
    const std::uint8_t t = buff[pos], b1 = buff[pos + 1], b2 = buff[pos + 2];
    if (t == 0xFF) {
      // One bad pair ends the buffer, but text already collected stays.
      if (!table[b1] || !table[b2]) return;
      handlePair(b1, b2, time);
      pos += 6;
    } else if (t == 1) {
      pos += (b2 & 0x80) ? 3 : 6;
    } else {
      pos += 3;
    }
  }
}

void TCCDecoder::handlePair(std::uint8_t b1, std::uint8_t b2, std::int64_t time) {
  const std::uint16_t code = std::uint16_t(b2 << 8 | b1);
  const std::uint8_t c1 = b1 & 0x7F, c2 = b2 & 0x7F;
  if (c1 >= 0x20) {
    append(chartbl[c1]);
    if (c2 >= 0x20) append(chartbl[c2]);
  } else if (c1 >= 0x10 && code != Flastcode) {
    if (c2 >= 0x40) {
      lineBreak();  // preamble address code
    } else if ((c1 & ~0x08) == 0x14) {
      switch (c2) {
        case 0x2C:  // erase displayed memory
          post(*bb, time);
          clear(*bb);
          break;
        case 0x2D:  // carriage return
          lineBreak();
          break;
        case 0x2E:  // erase non-displayed memory
          clear(*bb);
          break;
        case 0x2F:  // end of caption
          std::swap(fb, bb);
          post(*fb, time);
          clear(*bb);
          break;
        default:
          break;
      }
    }
  }
  // Text pairs are recorded too, so a control code is skipped only when it directly repeats the
  // pair before it.
  Flastcode = code;
}

void TCCDecoder::append(char16_t c) {
  TCCsubtitle& s = *bb;
  if (s.lines == 0) {
    s.lines = 1;
    cursor_pos = 0;
  }
  auto& line = s.text[s.lines - 1];
  if (!line) {
    line = std::make_unique<std::array<char16_t, 256>>();
    // The zeros end the string that post() reads: the cursor stops at 100, so later positions are
    // never written.
    line->fill(0);
    cursor_pos = 0;
  }
  (*line)[cursor_pos] = c;
  if (cursor_pos < TCCsubtitle::MaxColumn) ++cursor_pos;
}

void TCCDecoder::lineBreak() {
  TCCsubtitle& s = *bb;
  if (s.lines == 0 || !s.text[s.lines - 1] || (*s.text[s.lines - 1])[0] == 0) return;
  // Past the last line the caption stays on it: later text joins line 300.
  if (s.lines >= TCCsubtitle::MaxLines) return;
  ++s.lines;
  cursor_pos = 0;
}

void TCCDecoder::post(const TCCsubtitle& s, std::int64_t time) const {
  if (s.lines == 0 || !s.text[0]) return;
  auto block = std::make_unique<TCaptionText>();
  for (int i = 0; i < s.lines && i < TCCsubtitle::MaxLines && s.text[i]; ++i) {
    if (i > 0) block->text += u'\r';
    block->text += s.text[i]->data();
  }
  // Moving the unique_ptr below leaves the TCaptionText where it is, so this pointer stays good.
  const WPARAM wParam = reinterpret_cast<WPARAM>(block->text.c_str());
  PostMessageWithPayload(FHandle, FMsg, wParam, LPARAM(std::uint32_t(std::uint64_t(time))),
                         MakeMessagePayload(std::move(block)));
}

void TCCDecoder::clear(TCCsubtitle& s) {
  s.lines = 0;
  for (auto& line : s.text) line.reset();
}
