/*
 * Turns the codec header bytes of a media type into the extradata a libavcodec decoder is opened
 * with. MPEG-1/2 headers are cut before the first picture, and H.264 parameter sets behind 16-bit
 * lengths are split into units, then rebuilt as an avcC record or as start-code units, depending
 * on dwFlags. A header that fits neither case, or yields no usable units, comes back as an
 * unchanged copy.
 */
#include "outside/libcodec/DecoderExtradata.h"

#include <cstring>
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {

// Points into the caller's header, so it holds only while those bytes live; lengthPrefixedUnits
// makes none that is empty.
struct TNalUnit {
  const std::uint8_t* data;
  std::uint32_t size;
};

// Units behind 16-bit big-endian lengths; a length past the end stops the list.
std::vector<TNalUnit> lengthPrefixedUnits(const std::uint8_t* p, std::int32_t length) {
  std::vector<TNalUnit> units;
  std::int32_t pos = 0;
  while (pos + 2 <= length) {
    const std::uint32_t n = std::uint32_t(p[pos]) << 8 | p[pos + 1];
    // Ten bytes 00 04 67 64 00 1F 00 02 68 EE give a unit of 4 at offset 2 and one of 2 at offset
    // 8. Units read before a zero or overlong length are kept.
    if (n == 0 || pos + 2 + std::int32_t(n) > length) break;
    units.push_back({p + pos + 2, n});
    pos += 2 + std::int32_t(n);
  }
  return units;
}

void appendUnit16(std::vector<std::uint8_t>& out, const TNalUnit& u) {
  out.push_back(std::uint8_t(u.size >> 8));
  out.push_back(std::uint8_t(u.size));
  out.insert(out.end(), u.data, u.data + u.size);
}

std::vector<std::uint8_t> avcRecord(const std::vector<TNalUnit>& units, int nalLengthSize) {
  std::vector<TNalUnit> sps, pps;
  for (const TNalUnit& u : units) {
    const int type = u.data[0] & 0x1F;
    // The record repeats bytes 1 to 3 of the first SPS, so a shorter one is left out.
    if (type == 7 && u.size >= 4) sps.push_back(u);
    else if (type == 8) pps.push_back(u);
  }
  // The SPS count has 5 bits in the record and the PPS count 8; an empty result makes the caller
  // keep the header as it was.
  if (sps.empty() || sps.size() > 31 || pps.size() > 255) return {};
  // With 4-byte lengths and one SPS the last two bytes are FC | 3 = FF and E0 | 1 = E1.
  std::vector<std::uint8_t> out{1, sps[0].data[1], sps[0].data[2], sps[0].data[3],
                                std::uint8_t(0xFC | (nalLengthSize - 1)), std::uint8_t(0xE0 | sps.size())};
  for (const TNalUnit& u : sps) appendUnit16(out, u);
  out.push_back(std::uint8_t(pps.size()));
  for (const TNalUnit& u : pps) appendUnit16(out, u);
  return out;
}

std::vector<std::uint8_t> annexB(const std::vector<TNalUnit>& units) {
  std::vector<std::uint8_t> out;
  for (const TNalUnit& u : units) {
    static const std::uint8_t startCode[] = {0, 0, 0, 1};
    out.insert(out.end(), startCode, startCode + 4);
    out.insert(out.end(), u.data, u.data + u.size);
  }
  return out;
}

bool startsWithStartCode(const std::uint8_t* p, std::int32_t length) {
  return (length >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1) ||
         (length >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1);
}

// An MPEG-1/2 header block may run on into the first picture (a splitter keeps a fixed count of
// bytes from the sequence header on): the decoder would decode that cut picture, so the block
// ends before the first start code that is neither a sequence header nor an extension.
std::vector<std::uint8_t> mpegSequenceHeaders(const std::uint8_t* p, std::int32_t length) {
  std::int32_t end = length;
  // Starting at 4 passes the start code the block opens with, in its 3-byte or 4-byte form.
  for (std::int32_t i = 4; i + 4 <= length; ++i)
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] != 0xB3 && p[i + 3] != 0xB5) {
      end = i;
      break;
    }
  return std::vector<std::uint8_t>(p, p + end);
}

}  // namespace

std::vector<std::uint8_t> DecoderExtradata(AVCodecID id, const std::uint8_t* header, std::int32_t length,
                                           const AM_MEDIA_TYPE* mt) {
  if (!header || length <= 0) return {};
  std::vector<std::uint8_t> asIs(header, header + length);
  if ((id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO) && startsWithStartCode(header, length))
    return mpegSequenceHeaders(header, length);
  if (id != AV_CODEC_ID_H264 || !mt || mt->formattype != FORMAT_MPEG2Video || !mt->pbFormat ||
      mt->cbFormat < offsetof(MPEG2VIDEOINFO, dwSequenceHeader))
    return asIs;
  if (header[0] == 1 || startsWithStartCode(header, length)) return asIs;  // avcC or start codes already
  DWORD flags;
  std::memcpy(&flags, mt->pbFormat + offsetof(MPEG2VIDEOINFO, dwFlags), sizeof flags);
  const std::vector<TNalUnit> units = lengthPrefixedUnits(header, length);
  if (units.empty()) return asIs;
  if (flags >= 1 && flags <= 4) {
    std::vector<std::uint8_t> record = avcRecord(units, int(flags));
    return record.empty() ? asIs : record;
  }
  return annexB(units);
}
