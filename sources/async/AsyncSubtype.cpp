/*
 * Finds a loaded file's stream subtype in three stages: fixed signatures in its first bytes,
 * masked byte patterns from the registry, then real parsers run over the stream. The first stage
 * with a hit ends the search and its answer lands in the stream's Fsubtype. The stages share one
 * stream and move its position, so DetectAsyncStreamSubtype holds the stream lock from start to
 * end and rewinds before the parsers run.
 */
#include "sources/async/AsyncSubtype.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <cstring>
#include "demux/common/Demuxer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "platform/com/ClassesRootValues.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Guid.h"

namespace {
constexpr DWORD kHeadBytes = 2324;
constexpr int kMaxCheckBytes = 512;

// Does no bounds check: pos plus the tag's length must stay inside the head. The furthest use here
// ends at byte 218. A tag cannot hold a zero byte, since strlen measures it.
bool at(const std::array<std::uint8_t, kHeadBytes>& h, std::size_t pos, const char* tag) {
  return std::memcmp(h.data() + pos, tag, std::strlen(tag)) == 0;
}

// The signatures that need no table; true when one matched.
bool detectBuiltIn(TAsyncFileStream* stream, const std::array<std::uint8_t, kHeadBytes>& h) {
  GUID& subtype = stream->Fsubtype;
  if (at(h, 0, "OggS")) {
    subtype = kSubtypeOgg;
  } else if (at(h, 0, "\x1A\x45\xDF\xA3")) {
    subtype = kSubtypeMatroska;
  } else if (at(h, 0, "RIFF") && at(h, 8, "AVI ")) {
    subtype = MEDIASUBTYPE_Avi;
  } else if (at(h, 4, "ftyp") || at(h, 4, "moov") || at(h, 4, "wide")) {
    subtype = MEDIASUBTYPE_QTMovie;
  } else if (at(h, 185, "ftyp")) {
    // Files with a fixed lead-in before their first box are read from the box on.
    subtype = MEDIASUBTYPE_QTMovie;
    // A box starts with a four-byte size ahead of its type, so the box begins at 185 - 4 = 181.
    stream->FHeadSize = 181;
  } else if (at(h, 214, "ftyp")) {
    subtype = MEDIASUBTYPE_QTMovie;
    stream->FHeadSize = 210;
  } else if (at(h, 0, "RIFF") && at(h, 8, "CDXA")) {
    // A Video CD image: MPEG-1 unless its first sequence header is larger than SIF.
    subtype = MEDIASUBTYPE_MPEG1System;
    int width = 0, height = 0;
    // Only the head is searched, so a sequence header further in leaves the type at MPEG-1.
    // 352x288 stays MPEG-1 too, while 480x576 becomes an MPEG-2 program stream.
    if (FindMpegSequenceSize(h.data(), h.size(), width, height) && (width > 384 || height > 288))
      subtype = MEDIASUBTYPE_MPEG2_PROGRAM;
  } else {
    return false;
  }
  return true;
}

bool groupMatches(TAsyncStream* stream, std::int64_t length, std::int64_t offset, std::int64_t count,
                  const std::vector<std::uint8_t>& value, const std::vector<std::uint8_t>& mask) {
  // With a length of 1000, offset -128 gives position 872. An offset of -1200 stays negative and
  // fails the group.
  const std::int64_t pos = offset < 0 ? length + offset : offset;
  if (pos < 0 || stream->SetPointer(pos) != S_OK) return false;
  std::array<std::uint8_t, kMaxCheckBytes> got{};
  DWORD read = 0;
  // count fits the buffer because ParseCheckBytes refuses more than kMaxCheckBytes. A pattern that
  // runs past the end of the data reads short and does not match.
  if (stream->Read(got.data(), DWORD(count), TRUE, read) != S_OK || read != DWORD(count)) return false;
  // The mask is applied to the stream's byte alone: mask F0 with value 40 accepts 40 to 4F, but
  // value 45 under that mask can never match.
  for (std::int64_t i = 0; i < count; ++i)
    if ((got[std::size_t(i)] & mask[std::size_t(i)]) != value[std::size_t(i)]) return false;
  return true;
}

// One registry alternative: at least one group, and every group matches.
bool valueMatches(TAsyncStream* stream, std::int64_t length, QString text) {
  int groups = 0;
  // ParseCheckBytes cuts each group it accepts off the front of text, a private copy, and that is
  // what ends the loop.
  while (!text.trimmed().isEmpty()) {
    std::int64_t offset = 0, count = 0;
    std::vector<std::uint8_t> value, mask;
    if (!ParseCheckBytes(text, offset, count, value, mask)) return false;
    if (!groupMatches(stream, length, offset, count, value, mask)) return false;
    ++groups;
  }
  return groups > 0;
}

}  // namespace

bool FindMpegSequenceSize(const std::uint8_t* p, std::size_t n, int& width, int& height) {
  // Written as i + 8 <= n because n - 8 would wrap around for a buffer shorter than eight bytes.
  for (std::size_t i = 0; i + 8 <= n; ++i) {
    if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1 || p[i + 3] != 0xB3) continue;
    // Width and height are 12 bits each and share the middle byte: 16 01 20 gives 0x160 = 352 and
    // 0x120 = 288.
    width = p[i + 4] << 4 | p[i + 5] >> 4;
    height = (p[i + 5] & 0x0F) << 8 | p[i + 6];
    return true;
  }
  return false;
}

bool MatchStreamCheckBytes(TAsyncStream* stream, std::int64_t length, GUID& found) {
  const QString key = QString::fromLatin1(kStreamCheckBytesKey);
  stream->SetPointer(0);
  for (const QString& name : ClassesRootSubKeys(key)) {
    GUID subtype{};
    if (!GuidFromString(name, subtype)) continue;
    const QString subkey = key + QLatin1Char('\\') + name;
    // The alternatives are values named 0, 1, 2 and so on. The first number that cannot be read
    // ends the subkey, so entries after a gap are not tried.
    for (int i = 0;; ++i) {
      DWORD type = 0;
      QByteArray data;
      if (!ReadClassesRootValue(subkey, QString::number(i), type, data)) break;
      if (valueMatches(stream, length, RegistryStringFromData(data))) {
        // found is written on a match only; otherwise the caller's value stays.
        found = subtype;
        return true;
      }
    }
  }
  return false;
}

namespace {
// The file source's stream as the trial parsers see it, without owning it.
class TBorrowedStream : public TStream {
 public:
  // Freeing this wrapper leaves the wrapped stream alive, but reads and seeks through it move that
  // stream's real position.
  explicit TBorrowedStream(TStream* s) : FStream(s) {}
  std::int32_t Read(void* buffer, std::int32_t count) override { return FStream->Read(buffer, count); }
  std::int32_t Write(const void* buffer, std::int32_t count) override { return FStream->Write(buffer, count); }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return FStream->Seek(offset, origin); }
  std::int64_t GetSize() override { return FStream->GetSize(); }

 private:
  TStream* FStream;
};

// Runs one parser over the wrapped stream and leaves the stream alone when done. The parsers read
// a few bytes at a time: through a buffer, not one system call each.
GUID runTrial(TAsyncFileStream* stream, const TAsyncTrialDemuxer& trial) {
  // Declared outside the try so that a demuxer whose parser threw is still freed below.
  Tdemuxer* demuxer = nullptr;
  GUID subtype = GUID_NULL;
  try {
    demuxer = NewDemuxer(new TBufferedStreamReader(new TBorrowedStream(stream->Stream()), 0x10000), 0, -1, -1, -1);
    // Opening alone does not prove the format: the header must be read with result 1 as well
    // before the subtype is asked for.
    if (trial.open(demuxer) == 1 && demuxer->read_header && demuxer->read_header(demuxer) == 1)
      subtype = trial.subtypeOf(demuxer);
  } catch (...) {
    subtype = GUID_NULL;  // a parser giving up on damaged data
  }
  if (demuxer) {
    // An exception while freeing is dropped, so it cannot replace the result already found.
    try {
      FreeDemuxer(demuxer);
    } catch (...) {
    }
  }
  return subtype;
}

bool detectByTrials(TAsyncFileStream* stream) {
  for (const TAsyncTrialDemuxer& trial : AsyncTrialDemuxers()) {
    if (!trial.open || !trial.subtypeOf) continue;
    const GUID subtype = runTrial(stream, trial);
    if (subtype != GUID_NULL) {
      // The parser left the position wherever it stopped reading.
      stream->SetPointer(0);
      stream->Fsubtype = subtype;
      return true;
    }
  }
  return false;
}

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Fills bytes from the front with the text's hex pairs (an unreadable pair gives 0); false when
// the text holds more pairs than there are bytes.
bool fillHexPairs(const QString& text, std::vector<std::uint8_t>& bytes) {
  // Rounds up, so a lone last digit counts as an unreadable pair: "ABC" gives AB 00. Bytes after
  // the last pair keep what the caller put there.
  const qsizetype pairs = (text.size() + 1) / 2;
  if (pairs > qsizetype(bytes.size())) return false;
  for (qsizetype p = 0; p < pairs; ++p) {
    const int hi = hexDigit(text[2 * p]);
    const int lo = 2 * p + 1 < text.size() ? hexDigit(text[2 * p + 1]) : -1;
    bytes[std::size_t(p)] = (hi < 0 || lo < 0) ? 0 : std::uint8_t(hi * 16 + lo);
  }
  return true;
}
}  // namespace

bool ParseCheckBytes(QString& Text, std::int64_t& Offset, std::int64_t& Count, std::vector<std::uint8_t>& Value,
                     std::vector<std::uint8_t>& Mask) {
  Offset = 0;
  Count = 0;
  Value.clear();
  Mask.clear();
  // A missing comma passes -1 down the chain, so testing c3 covers all three.
  const qsizetype c1 = Text.indexOf(QLatin1Char(','));
  const qsizetype c2 = c1 < 0 ? -1 : Text.indexOf(QLatin1Char(','), c1 + 1);
  const qsizetype c3 = c2 < 0 ? -1 : Text.indexOf(QLatin1Char(','), c2 + 1);
  if (c3 < 0) return false;
  // The fourth comma, if there is one, starts the next group. "0,4,,52494646,8,4,,41564920" yields
  // offset 0, count 4, an empty mask and value 52494646, and leaves "8,4,,41564920" in Text.
  qsizetype end = Text.indexOf(QLatin1Char(','), c3 + 1);
  if (end < 0) end = Text.size();

  bool ok = false;
  Offset = Text.left(c1).trimmed().toLongLong(&ok);
  if (!ok) Offset = 0;
  Count = Text.mid(c1 + 1, c2 - c1 - 1).trimmed().toLongLong(&ok);
  // An unreadable count becomes 0 and is refused below, whereas an unreadable offset just means 0.
  if (!ok) Count = 0;
  const QString maskText = Text.mid(c2 + 1, c3 - c2 - 1).trimmed();
  const QString valueText = Text.mid(c3 + 1, end - c3 - 1).trimmed();
  // Checked before Count sizes the vectors. Text is still uncut on this return, so a caller must
  // stop rather than retry.
  if (Count < 1 || Count > kMaxCheckBytes) return false;

  // Mask pairs beyond the count are ignored; value pairs beyond it make the group invalid.
  Mask.assign(std::size_t(Count), 0xFF);
  // The result can be ignored: text cut to two digits per byte never holds too many pairs.
  fillHexPairs(maskText.left(qsizetype(Count) * 2), Mask);
  Text.remove(0, end < Text.size() ? end + 1 : end);
  Value.assign(std::size_t(Count), 0);
  return fillHexPairs(valueText, Value);
}

bool DetectAsyncStreamSubtype(TAsyncFileStream* stream) {
  if (!stream) return false;
  TAsyncStreamLock hold(stream);
  stream->Fsubtype = GUID_NULL;
  // Zero-filled because a file shorter than the head fills only part of it, and zeros match none
  // of the signatures.
  std::array<std::uint8_t, kHeadBytes> head{};
  DWORD read = 0;
  stream->SetPointer(0);
  stream->Read(head.data(), kHeadBytes, TRUE, read);
  stream->SetPointer(0);
  if (detectBuiltIn(stream, head)) return true;
  if (MatchStreamCheckBytes(stream, stream->FllLength, stream->Fsubtype)) return true;
  // The pattern checks left the position at the last group they tried.
  stream->SetPointer(0);
  return detectByTrials(stream);
}
