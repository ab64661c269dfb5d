// The PES header of a payload unit start, and what its stream id says the payload is.
#include "demux/mpegts/TsInternal.h"

bool TsParsePes(const std::uint8_t* p, std::int32_t len, std::uint32_t pmtFormat, TTsPes& pes, std::int64_t& rawPts,
                const Tts_mp4_es* mp4, Tts_pid_stream* rec) {
  rawPts = -1;
  if (len < 9 || len > 184) return false;  // the fixed header alone takes 9 bytes
  if (p[0] != 0 || p[1] != 0 || p[2] != 1) return false;
  const std::int32_t streamId = p[3];
  const std::int32_t pesLen = (p[4] << 8) | p[5];
  const bool aligned = (p[6] & 0x04) != 0;
  const std::int32_t hlen = p[8];
  if (hlen + 9 > len) return false;
  // The 33-bit time lies in five bytes with marker bits between: 21 00 05 BF 21 gives 65536 +
  // 24448 + 16 = 90000, one second. hlen >= 5 keeps those bytes inside the header.
  if ((p[7] & 0x80) && hlen >= 5)
    rawPts = (std::int64_t((p[9] >> 1) & 7) << 30) | (std::int64_t(p[10]) << 22) | (std::int64_t(p[11] >> 1) << 15) |
             (std::int64_t(p[12]) << 7) | (p[13] >> 1);
  pes.pts = rawPts >= 0 ? double(rawPts) / 90000 : 0;
  pes.unbounded = pesLen == 0;
  // pesLen counts from byte 6, so three fixed bytes and the hlen optional ones come off.
  std::int32_t expected = pesLen - (hlen + 3);
  pes.start = 9 + hlen;
  pes.size = len - pes.start;
  const std::uint8_t* d = p + pes.start;
  const std::int32_t n = pes.size;
  const bool known = pmtFormat != EsUnknown;
  std::uint32_t format = EsUnknown;
  // Order matters here: the table's word and the AC-3 sync come before the looser first-byte
  // ranges, and an aligned 0x20 is DVB before the DVD range can claim it.
  if (streamId == 0xBD) {
    if (pmtFormat == EsPgsSubtitle) {
      format = EsPgsSubtitle;
    } else if (pmtFormat == EsAC3Audio || (n >= 2 && d[0] == 0x0B && d[1] == 0x77)) {
      format = EsAC3Audio;
    } else if (pmtFormat == EsDvbSubtitle || (n >= 1 && d[0] == 0x20 && aligned)) {
      format = EsDvbSubtitle;
    } else if (aligned && n >= 1 && d[0] >= 0x20 && d[0] <= 0x3F) {
      format = EsDvdSubpicture;
      pes.start += 1;
      pes.size -= 1;
    } else if (n >= 1 && d[0] >= 0x80 && d[0] <= 0x87) {
      format = EsAC3Audio;
      pes.start += 4;
      pes.size -= 4;
    } else if (aligned && n >= 1 && d[0] >= 0xA0 && d[0] <= 0xAF) {
      format = EsLpcmAudio;
      for (std::int32_t i = 1; i + 1 < n; ++i)
        if (d[i] == 0x01 && d[i + 1] == 0x80) {
          pes.start += i + 2;
          pes.size -= i + 2;
          break;
        }
    } else {
      format = known ? pmtFormat : EsPrivateStream1;
    }
  } else if ((streamId >= 0xE0 && streamId <= 0xEF) || (streamId == 0xFD && known)) {
    format = known ? pmtFormat : EsMpeg2Video;
  } else if (streamId == 0xFA) {
    if (!known) return false;
    format = pmtFormat;
    if (format == EsMpeg4SLStream && mp4 && rec) {
      double cts = -1;
      std::int32_t auLength = 0;
      bool auStart = false;
      const std::int32_t header = TsParseSlHeader(*mp4, *rec, d, n, cts, auLength, auStart);
      if (header >= 0) {
        pes.start += header;
        pes.size -= header;
        if (cts >= 0) {
          rawPts = std::int64_t(cts * 90000 + 0.5);
          pes.pts = cts;
        }
        // The packet's payload length is added because it is subtracted again below: an access
        // unit of 500 with 165 bytes here leaves 335.
        if (auLength > 0 && auLength < expected) expected = auLength + (len - 9 - hlen) - pes.size;
      }
    }
  } else if (streamId == 0xFE) {
    format = known ? pmtFormat : EsHevcVideo;
  } else if (streamId >= 0xC0 && streamId <= 0xDF) {
    // The mask skips the ID and protection bits but demands layer 0, which MPEG audio frames never
    // have.
    const bool adts = n >= 2 && d[0] == 0xFF && (d[1] & 0xF6) == 0xF0;
    const std::uint32_t guess = adts ? EsAacAudio : EsMpegAudio;
    format = !known || pmtFormat == guess || pmtFormat == EsAacAudio ? guess : pmtFormat;
  } else {
    if (!known) return false;
    format = pmtFormat;
  }
  if (pes.size < 0) pes.size = 0;
  pes.format = format;
  // What the PES holds beyond this packet, sub-stream headers included.
  pes.expected = expected - (len - 9 - hlen);
  // An unbounded PES, whose pesLen is 0, comes out negative and ends as 0 here; pes.unbounded
  // tells it from a finished one.
  if (pes.expected < 0) pes.expected = 0;
  return true;
}
