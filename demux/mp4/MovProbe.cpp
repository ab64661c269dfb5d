// The open routine: installs the callbacks and walks the top-level atoms to decide whether
// the stream is an MP4/QuickTime file and where its movie and media data lie.
#include "demux/common/StreamReaders.h"
#include "demux/mp4/MovInternal.h"
#include "platform/vcl/Stream.h"
#include <cctype>
#include <cstring>

namespace {

// Decides whether a stream is an MP4/QuickTime file by walking its top-level atoms, and notes
// where the movie and media data lie. OpenMovDemuxer installs the callbacks before it looks at the
// stream, so they are set even when it answers false. On success the demuxer takes over the new
// Tmov_priv, whose moov_start and moov_end mov_read_header needs; on a refusal the record is
// deleted and demuxer->priv is not touched.
const TDemuxCallbacks kMovCallbacks = {
    mov_read_header, mov_demux_fill_buffer, mov_demux_seek,  mov_demux_control,
    mov_demux_close, nullptr,               mov_demux_clone, mov_demux_keyframe,
};

// Size word of a file that starts with a wrapper in front of the real atoms.
constexpr std::uint32_t kWrapperMark = MovFourCC("QSMD");
constexpr std::int32_t kWrapperScan = 4096;

// Finds the first "ftyp" or "mdat" in the wrapper's first bytes and moves to that atom.
void skipWrapper(TStream* s) {
  std::uint8_t buf[kWrapperScan] = {};
  StreamSeek(s, 8);
  const std::int32_t got = StreamRead(s, buf, kWrapperScan);
  for (std::int32_t off = 0; off + 4 <= got && off <= kWrapperScan - 4; ++off) {
    if (std::memcmp(buf + off, "ftyp", 4) == 0 || std::memcmp(buf + off, "mdat", 4) == 0) {
      // buf starts at file offset 8 and the size word stands 4 bytes before the type: a type at
      // buf offset 20 is at 28 in the file, so its atom starts at 24.
      StreamSeek(s, off + 4);
      return;
    }
  }
  StreamSeek(s, 188);
}

// The children of a reference-movie atom; false when one is malformed.
bool walkReferenceMovie(TStream* s, std::int64_t end, bool& dataReference) {
  while (StreamTell(s) < end && !StreamEof(s)) {
    const std::int64_t start = StreamTell(s);
    const std::uint32_t size = StreamReadDwordBE(s);
    const std::uint32_t type = StreamReadDwordLE(s);
    if (size < 8) return false;
    if (type == MovFourCC("rmda")) continue;  // its children follow
    if (type == MovFourCC("rdrf")) {
      StreamReadDwordBE(s);
      StreamReadDwordLE(s);
      const std::uint32_t refSize = StreamReadDwordBE(s);
      // A reference that cannot be skipped ends the walk without being counted, but the atom is
      // not called malformed.
      if (!StreamSkip(s, refSize)) return true;
      dataReference = true;
    } else if (type == MovFourCC("rmdr")) {
      StreamReadDwordBE(s);
      StreamReadDwordBE(s);
    } else if (type == MovFourCC("rmqu")) {
      StreamReadDwordBE(s);
    }
    const std::int64_t next = start + size;
    if (next > StreamTell(s) && !StreamSeek(s, next)) return true;
  }
  return true;
}

}  // namespace

std::int64_t MovStreamRemaining(TStream* s) {
  const std::int64_t size = s->GetSize();
  const std::int64_t pos = StreamTell(s);
  return size > pos ? size - pos : 0;
}

bool OpenMovDemuxer(Tdemuxer* demuxer) {
  if (!demuxer) return false;
  SetDemuxCallbacks(demuxer, kMovCallbacks);
  TStream* s = demuxer->stream;
  if (!s) return false;
  auto* priv = new Tmov_priv();
  bool moov = false, mdat = false, dataReference = false;
  bool first = true, wrapped = false, passed = false, failed = false, done = false;

  StreamReset(s);
  while (!done && !failed) {
    if (StreamEof(s)) break;
    const std::int64_t start = StreamTell(s);
    std::int64_t headerLen = 8;
    std::uint64_t size = StreamReadDwordBE(s);
    const std::uint32_t type = StreamReadDwordLE(s);
    // The size is read big-endian while the mark keeps its first letter lowest, so such a file
    // begins with the bytes D, M, S, Q.
    if (first && size == kWrapperMark) {
      first = false;
      wrapped = true;
      skipWrapper(s);
      continue;
    }
    if (size == 1) {
      size = StreamReadQwordBE(s);
      headerLen = 16;
    }
    // A bad size, 0 included, ends the walk but does not refuse the file; the atoms found so far
    // still count.
    if (size < 8 || size > std::uint64_t(INT64_MAX / 2)) break;
    const auto atomSize = std::int64_t(size);

    if (type == MovFourCC("PICT") || type == MovFourCC("free") || type == MovFourCC("junk") ||
        type == MovFourCC("pnot") || type == MovFourCC("skip")) {
    } else if (type == MovFourCC("ftyp")) {
      StreamReadDwordLE(s);
      StreamReadDwordBE(s);
      for (std::int64_t i = 0; i < (atomSize - 16) / 4 && !StreamEof(s); ++i) StreamReadDwordLE(s);
    } else if (type == MovFourCC("mdat") || type == MovFourCC("wide")) {
      if (type == MovFourCC("wide") && mdat) {
        // Only its header is consumed; the next atom follows.
        first = false;
        passed = true;
        continue;
      }
      // A later mdat overwrites this range as long as no moov has been seen.
      priv->mdat_start = StreamTell(s);
      priv->mdat_end = priv->mdat_start + atomSize - headerLen;
      mdat = true;
      if (moov) done = true;
    } else if (type == MovFourCC("moov")) {
      priv->moov_start = StreamTell(s);
      priv->moov_end = priv->moov_start + atomSize - headerLen;
      const std::uint32_t childSize = StreamReadDwordBE(s);
      const std::uint32_t childType = StreamReadDwordLE(s);
      if (childSize < 8) {
        failed = true;
        break;
      }
      if (childType == MovFourCC("rmra") &&
          !walkReferenceMovie(s, StreamTell(s) + std::int64_t(childSize) - 8, dataReference)) {
        failed = true;
        break;
      }
      moov = true;
    } else if (wrapped && !passed) {
      // Behind a wrapper the first atom must be of a known type; later unknown atoms are skipped
      // as in a plain file.
      failed = true;
      break;
    }
    if (done) break;
    const std::int64_t consumed = StreamTell(s) - start;
    if (atomSize > consumed && !StreamSkip(s, atomSize - consumed)) break;
    // The reads may pass the end of a short atom: a moov of 8 bytes has 16 consumed, so the walk
    // goes back to its end.
    if (atomSize < consumed && !StreamSeek(s, start + atomSize)) break;
    first = false;
    passed = true;
  }

  // A movie needs media data in the file or, as a reference movie, a data reference to follow.
  const bool accepted = !failed && ((moov && mdat && priv->moov_start > 0) || (moov && dataReference && !mdat) ||
                                    (moov && mdat && dataReference));
  if (!accepted) {
    delete priv;
    return false;
  }
  demuxer->priv = priv;
  return true;
}
