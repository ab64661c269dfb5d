// The audio and video stream headers from the first tags, and the `onMetaData` script tag.
#include "codecs/bitstream/BitStream.h"
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/FourCC.h"
#include "demux/common/StreamReaders.h"
#include "demux/common/VideoSequenceHeaders.h"
#include "demux/flv/FlvInternal.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A negative count gives an empty vector and a short read a shorter one, so callers compare the
// size to detect missing data.
std::vector<std::uint8_t> readBytes(TStream* s, std::int64_t n) {
  std::vector<std::uint8_t> b(std::size_t(std::max<std::int64_t>(n, 0)));
  if (!b.empty()) b.resize(std::size_t(std::max(StreamRead(s, b.data(), std::int32_t(b.size())), 0)));
  return b;
}

BITMAPINFOHEADER* newBih(std::int32_t width, std::int32_t height, std::uint32_t compression, WORD planes,
                         const std::uint8_t* extra = nullptr, std::int32_t extraLen = 0) {
  return NewBitmapHeader(width, height, compression, 24, planes, extra, extraLen);
}

// The values are thrown away; they are decoded because their number of bits depends on them. Once
// next becomes 0, the rest of the list repeats last and takes no bits.
void skipScalingList(TBitStream& bs, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    if (next != 0) next = (last + BitStreamReadSE(bs) + 256) % 256;
    last = next == 0 ? last : next;
  }
}

// Width and height from an AVCDecoderConfigurationRecord's first sequence parameter set, without
// cropping.
bool avcSize(const std::vector<std::uint8_t>& record, std::int32_t& width, std::int32_t& height) {
  TBitStream bs(record.data(), std::int32_t(record.size()));
  // Nine bytes: six of the record up to the set count, two of set length and one NAL header. The
  // profile follows.
  bs.BitRead(72);
  const std::uint32_t profile = bs.get_bits(8);
  bs.BitRead(16);
  BitStreamReadUE(bs);
  if (profile >= 100) {
    // Chroma format 3 carries one extra flag; missing it would shift all later fields by a bit.
    if (BitStreamReadUE(bs) == 3) bs.BitRead(1);
    BitStreamReadUE(bs);
    BitStreamReadUE(bs);
    bs.BitRead(1);
    if (bs.get_bits(1))
      for (int i = 0; i < 8; ++i)
        if (bs.get_bits(1)) skipScalingList(bs, i < 6 ? 16 : 64);
  }
  BitStreamReadUE(bs);
  const std::uint32_t pocType = BitStreamReadUE(bs);
  if (pocType == 0) {
    BitStreamReadUE(bs);
  } else if (pocType == 1) {
    bs.BitRead(1);
    BitStreamReadSE(bs);
    BitStreamReadSE(bs);
    // 255 is the largest count the standard allows, and the cap bounds the loop on damaged data.
    const std::uint32_t cycle = std::min<std::uint32_t>(BitStreamReadUE(bs), 255);
    for (std::uint32_t i = 0; i < cycle; ++i) BitStreamReadSE(bs);
  }
  BitStreamReadUE(bs);
  bs.BitRead(1);
  const std::uint32_t w = BitStreamReadUE(bs), h = BitStreamReadUE(bs);
  const std::uint32_t frameMbsOnly = bs.get_bits(1);
  // The range test comes before the arithmetic, and the overrun test rejects values made up past
  // the end of the record.
  if (bs.Overrun() || w > 1024 || h > 1024) return false;
  // Sizes are stored in 16-pixel units less one: 119 and 67 give 1920 by 1088. Without the
  // frame-only flag the height counts field rows and is doubled, so 33 also gives 1088.
  width = std::int32_t(w + 1) * 16;
  height = std::int32_t(2 - frameMbsOnly) * std::int32_t(h + 1) * 16;
  return true;
}

bool hevcSize(const std::vector<std::uint8_t>& record, std::int32_t& width, std::int32_t& height) {
  TBitStream bs(record.data(), std::int32_t(record.size()));
  bs.BitRead(57);
  bs.BitRead(39);
  BitStreamReadUE(bs);
  BitStreamReadUE(bs);
  bs.BitRead(3);
  const std::uint32_t w = BitStreamReadUE(bs), h = BitStreamReadUE(bs);
  if (bs.Overrun() || w > 16384 || h > 16384) return false;
  width = std::int32_t(w);
  height = std::int32_t(h);
  return true;
}

bool screenSize(TStream* s, std::int32_t& width, std::int32_t& height) {
  std::uint8_t b[4];
  if (StreamRead(s, b, 4) != 4) return false;
  // Each size is the low 12 bits of two bytes: 02 80 01 E0 is 640 by 480. The upper four bits are
  // dropped.
  width = ((b[0] & 0x0F) << 8) | b[1];
  height = ((b[2] & 0x0F) << 8) | b[3];
  return true;
}

// The AMF value at the stream's position, bounded by end; false when it cannot be parsed.
// depth counts ECMA arrays (where the duration is named), nesting every container.
bool parseAmfValue(Tdemuxer* d, std::int64_t end, int depth, const std::string& name, int nesting = 0) {
  TStream* s = d->stream;
  // Containers call this function again, so both limits keep deeply nested data from exhausting
  // the stack.
  if (depth > 16 || nesting > MaxNestingDepth || StreamTell(s) >= end) return false;
  const std::int32_t type = StreamReadChar(s);
  auto readString = [&](std::string& out) {
    const std::uint32_t len = StreamReadWordBE(s);
    // Refused before anything is read or allocated for it.
    if (len >= 257) return false;
    std::vector<std::uint8_t> b = readBytes(s, len);
    out.assign(b.begin(), b.end());
    return b.size() == len;
  };
  switch (type) {
    case 0: {
      const std::uint64_t bits = StreamReadQwordBE(s);
      double v;
      std::memcpy(&v, &bits, 8);
      // Accepts the name directly inside the outermost ECMA array and nowhere deeper. The test v
      // == v turns away NaN, and the bounds turn away negative and absurd lengths.
      if (depth == 1 && name == "duration" && v == v && v >= 0 && v < 1e9) FlvPriv(d)->duration = v;
      return true;
    }
    case 1: return StreamReadChar(s) >= 0;
    case 2: {
      std::string skipped;
      return readString(skipped);
    }
    case 3:
    case 8: {
      // The stored count is ignored; the end marker closes the array.
      if (type == 8) StreamReadDwordBE(s);
      while (StreamTell(s) + 2 < end) {
        const std::uint32_t keyLen = StreamReadWordBE(s);
        // An empty key announces the end, and the byte behind it must be 9.
        if (keyLen < 1) break;
        if (type == 8 && keyLen >= 257) return false;
        std::vector<std::uint8_t> key = readBytes(s, keyLen);
        // An ECMA array passes its key and a deeper level on; a plain object passes an empty name,
        // so nothing inside it can be taken for the duration.
        if (!parseAmfValue(d, end, type == 8 ? depth + 1 : depth, type == 8 ? std::string(key.begin(), key.end()) : "",
                           nesting + 1))
          return false;
      }
      return StreamReadChar(s) == 9;
    }
    // These types consist of the type byte alone.
    case 5:
    case 6:
    case 13: return true;
    case 10: {
      const std::uint32_t count = StreamReadDwordBE(s);
      // The count comes from the file, so the tag's end bounds the loop too.
      for (std::uint32_t i = 0; i < count && StreamTell(s) + 1 < end; ++i)
        if (!parseAmfValue(d, end, depth, "", nesting + 1)) return false;
      return true;
    }
    // A date: an 8-byte number and a 2-byte time zone.
    case 11: return StreamSkip(s, 10);
    // The length of an unknown type cannot be told, so nothing behind it could be read reliably.
    default: return false;
  }
}

}  // namespace

// Returns the number of bytes the sets take, lengths included; with a null dest it merely counts.
// Sets of 25 and 4 bytes make 27 + 6 = 33. A buffer as long as the record is large enough.
std::int32_t flv_copy_parameter_sets(const std::uint8_t* record, std::int32_t length, std::uint8_t* dest) {
  if (length < 7 || record[5] < 0xE0) return 0;
  std::int32_t at = 6, copied = 0;
  auto copySets = [&](std::int32_t count) {
    for (std::int32_t i = 0; i < count && at + 2 <= length; ++i) {
      const std::int32_t n = record[at] << 8 | record[at + 1];
      // A set that runs past the record ends the copy; complete sets before it are kept.
      if (at + 2 + n > length) return false;
      if (dest) std::memcpy(dest + copied, record + at, std::size_t(n + 2));
      copied += n + 2;
      at += n + 2;
    }
    return true;
  };
  // The low five bits count the sequence sets. The picture set count is the byte right behind the
  // last of them, wherever that falls.
  if (!copySets(record[5] & 0x1F) || at >= length) return copied;
  const std::int32_t pps = record[at++];
  copySets(pps);
  return copied;
}

// Expects the stream just behind the tag's first data byte, which is passed as first. A false
// answer leaves the stream unset, and the caller tries again with the next audio tag.
bool flv_setup_audio(Tdemuxer* d, const TFlvTag& tag, std::int32_t first) {
  Tdemux_audio_header* sh = d->a_streams[0];
  if (!sh) return false;
  const std::int32_t soundFormat = first >> 4, rateIndex = (first >> 2) & 3, sizeBit = (first >> 1) & 1, stereo = first & 1;
  // Index 3 gives 44100, index 0 gives 5512. Some formats below replace this rate with a fixed
  // one.
  sh->samplerate = (1 << rateIndex) * 44100 / 8;
  sh->samplesize = sizeBit + 1;
  sh->channels = stereo + 1;
  std::vector<std::uint8_t> config;
  switch (soundFormat) {
    case 0: case 3: sh->format = 1; break;
    case 1: sh->format = 0xF17B; break;
    case 2: sh->format = 0x55; break;
    case 4: sh->format = 0xABFD; sh->samplerate = 16000; break;
    case 5: sh->format = 0xABFD; sh->samplerate = 8000; break;
    case 6: sh->format = 0xABFD; break;
    case 10: {
      // AAC needs its configuration packet, type 0; sound packets are refused until one has been
      // seen.
      if (tag.size < 2 || StreamReadChar(d->stream) != 0) return false;
      config = readBytes(d->stream, std::int64_t(tag.size) - 2);
      if (config.size() < 2) return false;
      // The rate index straddles two bytes: 12 10 gives index 4 and 2 channels.
      const std::int32_t index = ((config[0] & 7) << 1) | (config[1] >> 7);
      const std::int32_t channels = (config[1] >> 3) & 15;
      // Indexes from 13 up are reserved or announce an explicit rate, which is not read here.
      if (index >= 13 || channels >= 8) return false;
      sh->samplerate = AacSampleRate(index);
      // Channel configuration 7 means eight channels; 1 to 6 stand for themselves.
      sh->channels = channels == 7 ? 8 : channels;
      sh->format = UseAudioCodecKind != 0 ? 0xAAC0 : FourCCOf("MP4A");
      break;
    }
    case 11: sh->format = 0xA109; sh->samplerate = 16000; break;
    default: sh->format = 0; break;
  }
  constexpr std::size_t kExtra = 100;
  auto* wf = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + kExtra));
  if (!wf) return false;
  // The tag keeps just the low 16 bits of the format, and the branches below compare that
  // shortened value.
  wf->wFormatTag = WORD(sh->format & 0xFFFF);
  wf->nChannels = WORD(sh->channels);
  wf->nSamplesPerSec = DWORD(sh->samplerate);
  if (wf->wFormatTag == 1) {
    wf->wBitsPerSample = WORD((sizeBit + 1) * 8);
    wf->nBlockAlign = WORD(wf->wBitsPerSample * wf->nChannels / 8);
    wf->nAvgBytesPerSec = DWORD(wf->nBlockAlign) * wf->nSamplesPerSec;
  } else if (wf->wFormatTag == 0xAAC0) {
    wf->wBitsPerSample = 16;
    // The configuration goes right behind the structure, cut to the 100 bytes reserved there.
    wf->cbSize = WORD(std::min(config.size(), kExtra));
    std::memcpy(wf + 1, config.data(), wf->cbSize);
  }
  // Replaced after the new block is complete, so a failed allocation leaves the old one in place.
  std::free(sh->wf);
  sh->wf = wf;
  sh->wf_len = std::int32_t(sizeof(WAVEFORMATEX) + kExtra);
  return true;
}

bool flv_setup_video(Tdemuxer* d, const TFlvTag& tag, std::int32_t first) {
  Tdemux_video_header* sh = d->v_streams[0];
  TStream* s = d->stream;
  if (!sh) return false;
  const std::int32_t frameType = first >> 4, codec = first & 15;
  std::int32_t width = 0, height = 0;
  BITMAPINFOHEADER* bih = nullptr;
  bool counts = true;
  switch (codec) {
    case 2: {
      std::vector<std::uint8_t> b = readBytes(s, 48);
      if (b.size() < 8 || GetBits16(b.data(), std::int32_t(b.size()), 0, 16) != 0 || GetBits(b.data(), std::int32_t(b.size()), 16, 1) != 1)
        return false;
      // 17 bits of start code (0000 0000 0000 0000 1), 13 bits skipped, then the size code.
      std::int32_t pos = 30;
      const std::int32_t code = std::int32_t(GetBits(b.data(), std::int32_t(b.size()), pos, 3));
      pos += 3;
      static const std::int32_t kSizes[][2] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
      if (code == 0 || code == 1) {
        // Code 0 stores width and height in 8 bits each, code 1 in 16; codes 2 to 6 pick a fixed
        // size from the table.
        const std::int32_t bits = code == 0 ? 8 : 16;
        width = std::int32_t(GetBits16(b.data(), std::int32_t(b.size()), pos, bits));
        height = std::int32_t(GetBits16(b.data(), std::int32_t(b.size()), pos + bits, bits));
      } else if (code <= 6) {
        width = kSizes[code - 2][0];
        height = kSizes[code - 2][1];
      }
      bih = newBih(width, height, FourCCOf("FLV1"), 0);
      break;
    }
    case 3:
      if (!screenSize(s, width, height)) return false;
      bih = newBih(width, height, 0, 1);
      sh->format = FourCCOf("FSV1");
      counts = false;
      break;
    case 4:
    case 5: {
      if (frameType != 1) return false;
      std::vector<std::uint8_t> b = readBytes(s, 48);
      // The same lead that the fill callback strips from the packets; its first byte holds the
      // size adjustment.
      const std::size_t lead = codec == 5 ? 4 : 1;
      if (b.size() < lead + 8) return false;
      const std::uint8_t adjust = b[0];
      const std::uint8_t* f = b.data() + lead;
      const std::int32_t n = std::int32_t(b.size() - lead);
      if (GetBits(f, n, 0, 1)) return false;  // an inter frame: the size comes with a key frame
      const std::int32_t marker = std::int32_t(GetBits(f, n, 7, 1));
      const std::int32_t version2 = std::int32_t(GetBits(f, n, 13, 2));
      std::int32_t pos = 16;
      // In these two cases a 16-bit offset stands before the dimensions, moving them from bit 16
      // to bit 32.
      if (marker == 1 || version2 == 0) pos += 16;
      const std::int32_t rows = std::int32_t(GetBits(f, n, pos, 8)), cols = std::int32_t(GetBits(f, n, pos + 8, 8));
      const std::int32_t drows = std::int32_t(GetBits(f, n, pos + 16, 8)), dcols = std::int32_t(GetBits(f, n, pos + 24, 8));
      height = rows * 16;
      width = cols * 16;
      // The display size is recorded just when it differs from the coded one.
      if (width != dcols * 16 || height != drows * 16) {
        sh->disp_w = dcols * 16;
        sh->disp_h = drows * 16;
      }
      // The high nibble is cropped from the width, the low one from the height: 12 rows give 192,
      // and an adjustment of 0x0C makes that 180.
      width -= adjust >> 4;
      height -= adjust & 15;
      if (height & 1) --height;
      bih = newBih(width, height, FourCCOf("FLV4"), 0);
      break;
    }
    case 7:
    case 11: {
      if (tag.size < 4 || StreamReadChar(s) != 0) return false;
      StreamSkip(s, 3);
      // Five bytes are gone by now: the first byte, the packet type and three of composition time.
      // The size test below rejects a cut-off record, and also a tag of 4 bytes, whose count here
      // is negative.
      const std::vector<std::uint8_t> record = readBytes(s, std::int64_t(tag.size) - 5);
      if (record.size() + 5 != tag.size) return false;
      if (codec == 7 ? !avcSize(record, width, height) : !hevcSize(record, width, height)) return false;
      if (codec == 7) {
        bih = newBih(width, height, FourCCOf("AVC1"), 1, record.data(), std::int32_t(record.size()));
      } else {
        std::vector<std::uint8_t> sets(record.size());
        const std::int32_t n = flv_copy_parameter_sets(record.data(), std::int32_t(record.size()), sets.data());
        bih = newBih(width, height, FourCCOf("HVC1"), 1, sets.data(), n);
      }
      break;
    }
    case 12:
    case 13:
    case 14:
      if (!screenSize(s, width, height)) return false;
      bih = newBih(width, height, 0, 1);
      sh->format = FourCCOf("HVC1");
      counts = false;
      break;
    default: return false;
  }
  if (!bih) return false;
  std::free(sh->bih);
  sh->bih = bih;
  if (counts) sh->format = bih->biCompression;
  sh->width = width;
  sh->height = height;
  return counts;
}

// Reads the event name, then the single value behind it. The stream may be left anywhere in the
// tag, as the caller seeks to its end.
void flv_read_metadata(Tdemuxer* d, std::int64_t end) {
  TStream* s = d->stream;
  if (StreamReadChar(s) != 2) return;
  const std::uint32_t len = StreamReadWordBE(s);
  if (len >= 101) return;
  const std::vector<std::uint8_t> name = readBytes(s, len);
  if (std::string(name.begin(), name.end()) != "onMetaData") return;
  // The result is ignored on purpose of keeping what was found: a duration read before a parse
  // error stays set.
  parseAmfValue(d, end, 0, "");
}
