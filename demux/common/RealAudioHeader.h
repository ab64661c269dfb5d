#pragma once
// The RealAudio header (".ra" and 0xFD, then a version) that RealMedia stream descriptions and
// plain RealAudio files begin with, read from memory, and the RealAudio codec table.
#include <cstddef>
#include <cstdint>
#include <vector>

// Big-endian reads over memory; past the end they give zeros and clear ok.
struct TByteCursor {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool ok = true;

  TByteCursor(const std::uint8_t* d, std::size_t n) : data(d), size(n) {}
  std::uint32_t u8();
  std::uint32_t u16();
  std::uint32_t u32();
  void skip(std::size_t n);
  // The next n bytes, or nil (and ok cleared) when fewer remain.
  const std::uint8_t* take(std::size_t n);
  std::size_t left() const { return at < size ? size - at : 0; }
};

constexpr std::uint32_t RealAudioMagic = 0xFD61722E;  // ".ra" 0xFD in memory order

struct TRealAudioHeader {
  std::uint32_t version = 0;  // 3, 4 or 5 (versions 4 and 5: the inner version)
  std::uint32_t data_size = 0;
  std::uint32_t header_size = 0;
  std::uint32_t flavor = 0;
  std::uint32_t bytes_per_minute = 0;  // versions 4 and 5; 0 when not given
  std::uint32_t coded_frame_size = 0;
  std::uint32_t sub_packet_h = 0;
  std::uint32_t frame_size = 0;
  std::uint32_t sub_packet_size = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t samplesize = 0;  // bytes per sample (16 for version 3, as stored)
  std::uint32_t channels = 0;
  std::uint32_t interleaver = 0;  // FourCCs in memory order
  std::uint32_t codec = 0;
};

// Reads the header from the magic on, up to and with the codec id; the cursor is left behind
// it. realMedia picks the stream-description form of version 3 (three strings, not four) and
// of version 4's interleaver (a string, not a length byte and four bytes). False when the magic
// or the version is not one of these.
bool ReadRealAudioHeader(TByteCursor& c, TRealAudioHeader& h, bool realMedia);
// The same from the version on (the four bytes of the magic already passed, whatever they are).
bool ReadRealAudioHeaderBody(TByteCursor& c, TRealAudioHeader& h, bool realMedia);
// The codec data behind a stream description's header (versions 4 and 5); false when the cursor
// runs out before its length.
bool ReadRealAudioCodecData(TByteCursor& c, const TRealAudioHeader& h, std::vector<std::uint8_t>& data);

// Whether the interleaver's superblocks are de-interleaved ("Int4", "genr", "sipr").
bool RealInterleaved(std::uint32_t interleaver);
// Whether every write of an h x w superblock's de-interleaving stays inside it and blocks of b
// bytes cut from it are whole (always true for other interleavers).
bool RealSuperblockFits(std::uint32_t interleaver, std::int64_t h, std::int64_t w, std::int64_t c, std::int64_t s,
                        std::int64_t b);

// Exchanges the nibble groups of an h x w sipr superblock in place (38 pairs of 96 groups).
void RealSiprReorder(std::uint8_t* buf, std::int64_t h, std::int64_t w);

// The wave format tag of a RealAudio codec id (0 for one the table does not know).
std::uint16_t RealAudioFormatTag(std::uint32_t codec);
// Whether the codec's format carries codec data behind the header.
bool RealAudioHasCodecData(std::uint32_t codec);
