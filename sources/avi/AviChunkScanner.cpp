/*
 * Walks the chunk headers of an AVI file from one to the next and searches for the next plausible
 * one where a header makes no sense. ScanForIndex reports positions and sizes and returns at the
 * end; ScanForData delivers the contents and waits at the end for a seek, more data or a stop. In
 * both, B is the window's place in the file, O the offset inside it and W its length. Setting W to
 * -1 asks for a new window, which moves B on by O.
 */
#include "sources/avi/AviChunkScanner.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>
#include "sources/avi/AviFormat.h"

namespace {

// A window is a range of positions; its bytes are loaded into memory only by Resync.
constexpr std::int64_t kWindow = 2 * 1024 * 1024;
// A window is replaced once O passes W minus this rest, for a full window 2097152 - 108 = 2097044.
constexpr std::int64_t kWindowRest = 108;
constexpr std::uint32_t kMaxChunk = 64 * 1024 * 1024;

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The stream number of a chunk id's first two characters; 0 when they are not decimal.
int streamNumber(const std::uint8_t* id) { return isDigit(id[0]) && isDigit(id[1]) ? (id[0] - '0') * 10 + (id[1] - '0') : 0; }

// Index chunks of type "ix" are turned down, so a search ends on a stream's own chunk.
bool plausibleId(const std::uint8_t* p) {
  int number = -1;
  QString type;
  SplitChunkId(AviLe32(p), number, type);
  return type != QLatin1String("ix") && IsAVIChunkId(type, number);
}

}  // namespace

bool TAviKeyFrameSignature::IsKeyFrame(std::uint32_t size, std::uint32_t first) {
  const std::uint8_t b0 = std::uint8_t(first);
  // The first call fixes the type for all later ones. A first value of 0x00000010 has bit 0x40
  // clear and gives type 3, after which a chunk starting with byte 0x50 is no key frame. Type 4
  // reports no key frames at all.
  if (FType < 0) FType = first == 0x00010000u ? 1 : first == 0xB0010000u ? 2 : (b0 & 0x40) == 0 ? 3 : 4;
  if (size < 4) return false;
  switch (FType) {
    case 1: return first == 0x00010000u;
    case 2: return first == 0xB0010000u;
    case 3: return (b0 & 0x40) == 0;
    default: return false;
  }
}

std::int64_t TAviChunkScanner::FindChunkId(const std::uint8_t* buf, std::size_t len, std::size_t from, std::size_t limit) {
  std::size_t i = from;
  while (i < limit && i + 4 <= len) {
    const std::uint32_t v = AviLe32(buf + i);
    // None of these four bytes can be a digit, so no id starts inside them and all four can be
    // skipped at once.
    if (v == 0 || v == 0xFFFFFFFFu) {
      i += 4;
      continue;
    }
    if (isDigit(buf[i]) && plausibleId(buf + i)) return std::int64_t(i);
    ++i;
  }
  return -1;
}

// Loads the window and searches it from O, returning an offset inside the window or -1. limit
// tells the caller how far the search could go.
std::int64_t TAviChunkScanner::Resync(std::int64_t B, std::int64_t O, std::int64_t W, std::int64_t& limit) {
  FWindow.assign(std::size_t(std::max<std::int64_t>(0, W + 10)), 0);
  FStream.Seek(B, soBeginning);
  const int got = FStream.Read(FWindow.data(), int(FWindow.size()));
  limit = std::max<std::int64_t>(0, W - 10);
  return FindChunkId(FWindow.data(), std::size_t(std::max(0, got)), std::size_t(O), std::size_t(limit));
}

void TAviChunkScanner::ScanForIndex(std::int64_t start, std::int64_t end, std::int64_t resumeAt, const TAviIndexScan& scan) {
  auto growing = [&] { return scan.growing && scan.growing->load(); };
  auto pause100ms = [&] {
    if (scan.wait) scan.wait(100);
    else std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  std::int64_t B = start, O = 0, W = -1, E = end;
  bool skipFirst = false;
  if (resumeAt > 0) {
    B = resumeAt;
    // The chunk at resumeAt is read again to find its successor, but it is not reported a second
    // time.
    skipFirst = true;
  }
  while (!(scan.stopping && scan.stopping())) {
    if (B + O >= E) return;
    const std::int64_t size = FStream.GetSize();
    if (W < 0 || O > W - kWindowRest) {
      B += O;
      O = 0;
      W = std::min(size - B, kWindow);
      // Near a finished file's end the window is what is left; only a growing file waits for more.
      if (W < kWindowRest && (growing() || W < 8)) {
        if (!growing()) return;
        W = -1;
        pause100ms();
        continue;
      }
    }
    std::uint8_t h[8];
    const std::int64_t at = B + O;
    if (FStream.Seek(at, soBeginning) != at || FStream.Read(h, 8) != 8) return;
    O += 8;
    const std::uint32_t id = AviLe32(h), chunkSize = AviLe32(h + 4);
    const QString text = FourCCText(id);
    if (id == AviFourCC("LIST") || id == AviFourCC("RIFF")) {
      O += 4;  // into the list: its chunks follow its type
      continue;
    }
    // Chunks take up an even number of bytes, so a size of 5 moves on by 6; with FAmv set there is
    // no such padding.
    const std::int64_t padded = std::int64_t(chunkSize) + ((chunkSize & 1) && !FAmv ? 1 : 0);
    if (id != AviFourCC("JUNK") && !text.contains(QLatin1String("ix"))) {
      int number = -1;
      QString type;
      SplitChunkId(id, number, type);
      if (!IsAVIChunkId(type, number)) {
        std::int64_t limit = 0;
        const std::int64_t found = Resync(B, O - 8, W, limit);
        if (found >= 0) {
          O = found;
        } else if (growing()) {
          // O is already past the header, so 8 is taken off to try the same place again with a
          // fresh window and file size.
          B += O - 8;
          O = 0;
          W = -1;
          pause100ms();
        } else {
          // The window is spent: the next pass moves it on.
          O = std::max(O - 7, limit);
        }
        continue;
      }
      // Complete only when the data lies inside the file (a growing file: before its end).
      const bool incomplete = growing() ? B + O + chunkSize >= size : B + O + chunkSize > size;
      if (incomplete) {
        if (!growing()) return;
        B += O - 8;
        O = 0;
        W = -1;
        pause100ms();
        continue;
      }
      FReached = B + O;
      if (skipFirst) {
        skipFirst = false;
      } else if (scan.chunk) {
        // Stays zero for chunks under four bytes. Reading here moves the stream, but each pass
        // seeks to its own header.
        std::uint8_t first[4] = {};
        if (chunkSize >= 4) FStream.Read(first, 4);
        scan.chunk(streamNumber(h), B + O - 8, chunkSize, AviLe32(first));
      }
    }
    skipFirst = false;
    O += padded;
  }
}

void TAviChunkScanner::ScanForData(std::int64_t start, std::int64_t end, const TAviDataScan& scan) {
  auto growing = [&] { return scan.growing && scan.growing->load(); };
  std::int64_t B = start, O = 0, W = -1, E = end;
  int retries = 0;
  std::int64_t retryBase = -1;
  auto backTo = [&](std::int64_t at) {
    B = at;
    O = 0;
    W = -1;
  };
  while (!scan.stopping()) {
    std::int64_t seekTo = 0;
    // Seeks are picked up at the top of each pass, so a seek that ends a wait takes effect before
    // anything else is read.
    if (scan.takeSeek(seekTo)) backTo(seekTo);
    const std::int64_t size = FStream.GetSize();
    if (B + O >= E) {
      // A growing file's list ends where the file does for now; later RIFFs continue it.
      if (growing() && size > E) {
        E = size;
        continue;
      }
      const std::int64_t last = scan.lastEnd();
      if (last > E) {
        E = last;
        continue;
      }
      scan.ended();
      // A finished file cannot change: the reader sleeps until a seek or a stop.
      scan.wait(growing() ? 50 : kUntilWoken);
      continue;
    }
    if (W < 0 || O > W - kWindowRest) {
      B += O;
      O = 0;
      W = std::min(size - B, kWindow);
      if (W < kWindowRest && (growing() || W < 8)) {
        W = -1;
        // A finished file has no more chunks here: the data is over until a seek.
        if (!growing()) scan.ended();
        scan.wait(growing() ? 100 : kUntilWoken);
        continue;
      }
    }
    std::uint8_t h[8];
    const std::int64_t at = B + O;
    if (FStream.Seek(at, soBeginning) != at || FStream.Read(h, 8) != 8) {
      W = -1;
      scan.wait(100);
      continue;
    }
    O += 8;
    const std::uint32_t id = AviLe32(h), chunkSize = AviLe32(h + 4);
    if (id == AviFourCC("LIST") || id == AviFourCC("RIFF")) {
      O += 4;
      continue;
    }
    const std::int64_t padded = std::int64_t(chunkSize) + ((chunkSize & 1) && !FAmv ? 1 : 0);
    if (id == AviFourCC("JUNK") || FourCCText(id).contains(QLatin1String("ix"))) {
      O += padded;
      continue;
    }
    int number = -1;
    QString type;
    SplitChunkId(id, number, type);
    if (!IsAVIChunkId(type, number)) {
      // A chunk position already known is preferred to searching the damaged bytes.
      const std::int64_t indexed = scan.nextIndexed(B + O);
      if (indexed >= 0) {
        backTo(indexed);
        continue;
      }
      std::int64_t limit = 0;
      const std::int64_t found = Resync(B, O - 8, W, limit);
      if (found >= 0) {
        O = found;
      } else if (growing()) {
        backTo(B + O - 8);
        // backTo has changed B by now, so the fetch starts at the header that failed.
        scan.fetchFrom(B);
        scan.wait(100);
      } else {
        O = std::max(O - 7, limit);
      }
      continue;
    }
    if (growing()) {
      // A chunk still being written has no header after it yet.
      std::uint8_t next[8] = {};
      const std::int64_t after = B + O + padded;
      bool ok = FStream.Seek(after, soBeginning) == after && FStream.Read(next, 8) == 8;
      if (ok) {
        const std::uint32_t nextId = AviLe32(next);
        int n = -1;
        QString t;
        SplitChunkId(nextId, n, t);
        ok = nextId == AviFourCC("LIST") || nextId == AviFourCC("JUNK") || nextId == AviFourCC("RIFF") ||
             IsAVIChunkId(t, n);
      }
      if (!ok) {
        // The first failure at a place sets retries to 0 and each repeat there adds one. Beyond
        // 500 the file is treated as finished, and the flag is cleared for all who share it.
        if (retries > 500) scan.growing->store(false);
        backTo(B + O - 8);
        if (B == retryBase) {
          ++retries;
        } else {
          retries = 0;
          retryBase = B;
        }
        scan.fetchFrom(B);
        scan.wait(100);
        continue;
      }
    }
    retries = 0;
    const bool incomplete = growing() ? B + O + chunkSize >= size : B + O + chunkSize > size;
    if (incomplete) {
      backTo(B + O - 8);
      // Outside a growing file the data cannot come: a cut file ends here.
      if (!growing()) scan.ended();
      scan.wait(100);
      continue;
    }
    const int n = streamNumber(h);
    // Larger than any sample buffer may grow: damage, never delivered.
    if (scan.wanted(n) && chunkSize <= kMaxChunk) {
      std::vector<std::uint8_t> data(chunkSize);
      // The look at the following header may have moved the stream, so it is set back to the start
      // of the data.
      if (FStream.Seek(B + O, soBeginning) != B + O ||
          (chunkSize > 0 && FStream.Read(data.data(), int(chunkSize)) != int(chunkSize))) {
        backTo(B + O - 8);
        if (!growing()) scan.ended();
        scan.wait(100);
        continue;
      }
      scan.deliver(n, B + O - 8, data);
    }
    // Chunks that are unwanted or too large are stepped over in the same way as delivered ones.
    O += padded;
  }
}
