/*
 * Turns each type's texts into one run of zero-terminated strings and cuts it into 12-byte pieces,
 * each wrapped in a pack with its own header and CRC. A short length header goes in front, and no
 * usable text gives an empty result.
 */
#include "platform/cdrom/CdTextPacks.h"

#include <cstdint>
#include "platform/win32/CodePage.h"

namespace {
constexpr int kPackSize = 18, kTextBytes = 12;

// CRC-16 (x^16 + x^12 + x^5 + 1) over the first 16 bytes, stored inverted.
std::uint16_t packCrc(const std::uint8_t* p) {
  std::uint16_t crc = 0;
  for (int i = 0; i < 16; ++i) {
    crc ^= std::uint16_t(p[i] << 8);
    for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
  }
  return std::uint16_t(~crc);
}
}  // namespace

QByteArray BuildCdTextPacks(const TCdTextFields& texts, int lastTrack, unsigned codePage) {
  QByteArray packs;
  int sequence = 0;
  for (const auto& [type, tracks] : texts) {
    if (type < 0x80 || type > 0x8F) continue;
    // The type's texts one after another, each ending in a zero; every byte knows its track and
    // its place in its text.
    QByteArray run;
    std::vector<int> trackOf, indexInText;
    for (int t = 0; t <= lastTrack && t < int(tracks.size()); ++t) {
      QByteArray text = EncodeCodePage(codePage, tracks[std::size_t(t)]);
      // A zero inside a text would end it early for the reader.
      text.replace('\0', '?');
      text.append('\0');
      for (int i = 0; i < text.size(); ++i) {
        trackOf.push_back(t);
        indexInText.push_back(i);
      }
      run += text;
    }
    // The sequence runs on across types and has one byte in the pack, so building stops after 256
    // packs.
    for (int at = 0; at < run.size() && sequence < 256; at += kTextBytes, ++sequence) {
      std::uint8_t pack[kPackSize] = {};
      pack[0] = std::uint8_t(type);
      // Track and position describe the pack's first text byte. With "AB" for the disc and
      // "CDEFGHIJKLMN" for track 1, the second pack starts at byte 12, which is track 1, position
      // 9.
      pack[1] = std::uint8_t(trackOf[std::size_t(at)]);
      pack[2] = std::uint8_t(sequence);
      pack[3] = std::uint8_t(std::min(indexInText[std::size_t(at)], 15));
      for (int i = 0; i < kTextBytes && at + i < run.size(); ++i) pack[4 + i] = std::uint8_t(run[at + i]);
      const std::uint16_t crc = packCrc(pack);
      pack[16] = std::uint8_t(crc >> 8);
      pack[17] = std::uint8_t(crc);
      packs.append(reinterpret_cast<const char*>(pack), kPackSize);
    }
  }
  if (packs.isEmpty()) return {};
  // The length leaves out its own two bytes: two packs give 36 + 2 = 38 in a 40-byte result.
  const int length = int(packs.size()) + 2;
  QByteArray header(4, '\0');
  header[0] = char(length >> 8);
  header[1] = char(length);
  return header + packs;
}
