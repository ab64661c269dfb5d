/*
 * Walks the 18-byte packs and appends the twelve text bytes of each to the table its type selects.
 * A zero character ends one track's text and moves on to the next track, so one pack can serve
 * several tracks and a long text can run over several packs.
 */
#include "sources/disc/CDText.h"

#include <QByteArray>
#include "platform/win32/CodePage.h"

namespace {
constexpr std::size_t kHeader = 4, kPack = 18;

// The text collected so far: bytes in the system code page, or 16-bit characters.
struct TCollected {
  QByteArray bytes;
  QString wide;
  QString take() {
    QString text = wide.isEmpty() ? DecodeCodePage(CP_ACP, bytes) : wide;
    bytes.clear();
    wide.clear();
    return text;
  }
};
}  // namespace

TCDTextTables ReadCDTextTables(const std::uint8_t* data, std::size_t count, int lastTrack) {
  TCDTextTables tables;
  if (lastTrack < 0) return tables;
  for (auto& t : tables) t.resize(std::size_t(lastTrack) + 1);
  if (!data || count < kHeader) return tables;
  for (std::size_t at = kHeader; at + kPack <= count; at += kPack) {
    const std::uint8_t* pack = data + at;
    int track = pack[1] & 0x7F;
    if (track > lastTrack || pack[0] < 0x80 || pack[0] > 0x8F) continue;
    std::vector<QString>& table = tables[std::size_t(pack[0] - 0x80)];
    const bool wide = (pack[3] & 0x80) != 0;
    TCollected text;
    auto flush = [&] {
      if (track <= lastTrack) table[std::size_t(track)] += text.take();
      else text.take();
    };
    for (int i = 0; i < 12; i += wide ? 2 : 1) {
      const std::uint8_t* c = pack + 4 + i;
      const char16_t ch = wide ? char16_t(c[0] | c[1] << 8) : char16_t(c[0]);
      if (ch == 0) {
        flush();
        // What follows in this pack belongs to the next track; once that passes lastTrack, flush
        // drops the text instead of indexing past the table.
        ++track;
        continue;
      }
      if (wide) text.wide += QChar(ch);
      else text.bytes += char(c[0]);
    }
    flush();
  }
  return tables;
}
