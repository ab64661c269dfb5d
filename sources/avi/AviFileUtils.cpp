/*
 * Answers questions about AVI files, and changes their frame rate, without keeping state between
 * calls. Key-frame times, list trimming and the rate change first run walk() from the start of the
 * stream, then work from the headers and index copies that TAVIHeaderWalk holds afterwards. The
 * structure check does without that walk: it steps over chunk heads with readHead() and hands the
 * first list to CheckAVIHeaderList(), which goes into nested lists through a TAviListStack. A
 * stream passed in is left wherever the last read or seek put it.
 */
#include "sources/avi/AviFileUtils.h"

#include <QFileInfo>
#include <cstring>
#include <memory>
#include "platform/vcl/HandleStream.h"
#include "sources/avi/AviListStack.h"
#include "sources/avi/AviHeaderWalk.h"

namespace {


// A file that cannot be opened gives nullptr instead of an exception, so callers test the pointer.
// Other programs may keep the file open meanwhile.
std::unique_ptr<TStream> openShared(const QString& name, std::uint32_t mode = fmOpenRead) {
  try {
    return std::make_unique<TFileStream>(name, mode | fmShareDenyNone);
  } catch (...) {
    return nullptr;
  }
}

// The header walk of a whole file.
bool walk(TStream& s, TAVIHeaderWalk& w) {
  // True only says that the walk was run: Process() returns early on a foreign form code, and the
  // header lists are then empty.
  if (s.Seek(0, soBeginning) != 0) return false;
  w.Process(s, false);
  return true;
}

// Frame time for key frames: rounded, and made even.
std::int64_t keyFrameTime(const TAVIStreamHeader& h) {
  // A rate of 30000 and a scale of 1001 round to 333667, which is odd and becomes 333668. A zero
  // rate gives 0, which GetAVIKeyFrameTimes() refuses.
  if (h.dwRate == 0) return 0;
  std::int64_t f = (10'000'000LL * h.dwScale + h.dwRate / 2) / h.dwRate;
  if (f & 1) ++f;
  return f;
}

struct TChunkHead {
  std::uint32_t id = 0, size = 0;
};
TChunkHead readHead(TStream& s) {
  // The buffer starts zeroed, so at the end of the data the id and size come out as 0, an id that
  // matches no code tested here.
  std::uint8_t h[8] = {};
  s.Read(h, 8);
  return {AviLe32(h), AviLe32(h + 4)};
}

}  // namespace

bool GetAVIKeyFrameTimes(TStream* Stream, std::vector<std::int64_t>* List) {
  if (!List) return false;
  List->clear();
  if (!Stream) return false;
  TAVIHeaderWalk w;
  if (!walk(*Stream, w)) return false;
  std::size_t video = 0;
  for (std::size_t i = 0; i < w.FAVIsheader.size(); ++i)
    if (w.FAVIsheader[i].IsVideo()) {
      video = i;
      break;
    }
  if (video >= w.FAVIsheader.size()) return false;
  const std::int64_t F = keyFrameTime(w.FAVIsheader[video].SHeader);
  if (F <= 0) return false;
  const std::int64_t size = Stream->GetSize();
  // Super indexes are used when as many streams have one as the main header counts; otherwise the
  // 'idx1' copies serve.
  if (w.SuperIndexCount() != int(w.FAVImheader.dwStreams)) {
    for (const std::vector<std::uint8_t>& copy : w.FIndexHeader) {
      const std::size_t bytes = copy.size() >= 10 ? copy.size() - 10 : 0;
      std::int64_t n = 0;
      for (std::size_t e = 0; e < bytes / 16; ++e) {
        TIndexHeader h;
        std::memcpy(&h, copy.data() + 16 * e, 16);
        int number = -1;
        QString type;
        SplitChunkId(h.dwChunkId, number, type);
        if (number != int(video) || type == QLatin1String("ix")) continue;
        // n counts the video stream's chunks, key frame or not, so a key frame's time is its chunk
        // number times F: with F = 400000, chunk 12 is at 4800000. The first chunk is listed
        // whatever its flag says.
        if (n == 0 || (h.dwFlags & 0x10)) List->push_back(n * F);
        ++n;
      }
    }
  } else if (video < w.FAVISuperIndex.size() && !w.FAVISuperIndex[video].empty()) {
    std::int64_t n = 0;
    for (const TAviStandardIndex& ix : ReadStandardIndexes(*Stream, w.FAVISuperIndex[video], 0, size)) {
      if (!ix.whole) continue;
      for (const auto& entry : ix.entries) {
        // The sense is reversed against 'idx1': bit 31 of the size word marks a chunk that is not
        // a key frame.
        if (n == 0 || !(entry.second & 0x80000000u)) List->push_back(n * F);
        ++n;
      }
    }
  }
  return !List->empty();
}

bool CheckAVIHeaderList(TStream& Stream, std::int64_t EndPos) {
  std::uint8_t type[4];
  if (Stream.Read(type, 4) != 4) return true;
  TAVIStreamHeader strh{};
  bool haveStrh = false;
  const std::int64_t size = Stream.GetSize();
  TAviListStack lists(std::min(EndPos, size));
  while (!lists.Empty()) {
    const std::int64_t end = lists.End();
    const std::int64_t at = Stream.GetPosition();
    // A list that claims more than the file holds ends with the file.
    if (at >= end || end - at < 8) {
      lists.Finish(Stream);
      continue;
    }
    const TChunkHead c = readHead(Stream);
    const std::int64_t data = at + 8;
    if (c.id == AviFourCC("GDAT")) return false;
    const std::int64_t next = data + c.size + (c.size & 1);
    if (c.id == AviFourCC("LIST") && lists.MayEnter()) {
      if (Stream.Read(type, 4) == 4) {
        lists.Enter(data + c.size, size, next);
        continue;
      }
    } else if (c.id == AviFourCC("strh")) {
      std::memset(&strh, 0, sizeof strh);
      Stream.Read(&strh, 48);
      // Remembered for the 'strf' that follows, whose bytes are a bitmap header only in a 'vids'
      // stream.
      haveStrh = true;
    } else if (c.id == AviFourCC("strf") && haveStrh && strh.fccType == AviFourCC("vids")) {
      std::uint8_t b[40] = {};
      Stream.Read(b, 40);
      const std::uint32_t biSize = AviLe32(b), biClrUsed = AviLe32(b + 32);
      const std::int32_t width = std::int32_t(AviLe32(b + 4)), height = std::int32_t(AviLe32(b + 8));
      const int bits = b[14] | b[15] << 8;
      // Width and height are signed, so a negative height, which marks a top-down picture, passes.
      // Any palette count but 0 refuses the list.
      if (biClrUsed != 0 || biSize > 0x80000 || width > 0x80000 || height > 0x80000 || bits > 32) return false;
    }
    // next comes from the chunk's size, so it does not matter how much of the chunk was read
    // above.
    if (Stream.Seek(next, soBeginning) != next) lists.Finish(Stream);
  }
  return true;
}

int CheckAVIStructure(const QString& FileName) {
  try {
    std::unique_ptr<TStream> s = openShared(FileName);
    if (!s) return 0;
    const std::int64_t end = s->GetSize();
    TChunkHead riff = readHead(*s);
    std::uint8_t form[4] = {};
    s->Read(form, 4);
    const std::int64_t firstAt = s->GetPosition();
    TChunkHead chunk = readHead(*s);
    (void)riff;
    // A file too short for these heads reads as zeros and ends here with 1, while one that cannot
    // be opened gives 0.
    if (chunk.id != AviFourCC("LIST")) return 1;
    if (!CheckAVIHeaderList(*s, firstAt + 8 + chunk.size)) return 1;
    s->Seek(firstAt + 8, soBeginning);
    const std::uint32_t formCode = AviLe32(form);
    if (formCode == AviFourCC("AVI\x19")) return 1;
    if (formCode != AviFourCC("AVI ") && formCode != AviFourCC("AVIX")) return 0;
    int result = 0;
    std::int64_t chunkAt = firstAt;
    for (int step = 0; step < 11; ++step) {
      const std::int64_t next = chunkAt + 8 + chunk.size + (chunk.size & 1);
      if (next >= end || s->Seek(next, soBeginning) != next) return result;
      chunkAt = next;
      chunk = readHead(*s);
      if (step == 0 && chunk.size == 0) return 1;
      // The index may claim up to 1024 bytes more than the file holds and still count.
      if (chunk.id == AviFourCC("idx1") && chunkAt + 8 + std::int64_t(chunk.size) - 1024 <= end) {
        s->Seek(chunkAt + 8 + chunk.size + (chunk.size & 1), soBeginning);
        readHead(*s);  // the next RIFF's header and form, zero at the end of the file
        std::uint8_t nextForm[4] = {};
        s->Read(nextForm, 4);
        const TChunkHead first = readHead(*s);
        result = first.size == 0 ? 3 : 2;
        return result;
      }
    }
    return result;
  } catch (...) {
    return 0;
  }
}

void TrimAVISeamlessList(QStringList& Files) {
  if (Files.size() < 2) return;
  auto parse = [](const QString& name, TAVIHeaderWalk& w) {
    std::unique_ptr<TStream> s = openShared(name);
    return s && walk(*s, w);
  };
  TAVIHeaderWalk first;
  if (!parse(Files.front(), first)) {
    Files = QStringList{Files.front()};
    return;
  }
  const std::size_t pins = first.PlayableStreams().size();
  auto formatWord = [](const std::vector<std::uint8_t>& f, std::size_t at, int bytes) -> std::uint32_t {
    // Two formats that are both too short give the same value here and so compare as equal.
    if (f.size() < at + std::size_t(bytes)) return 0xFFFFFFFF;
    std::uint32_t v = 0;
    std::memcpy(&v, f.data() + at, std::size_t(bytes));
    return v;
  };
  for (int i = 1; i < Files.size(); ++i) {
    TAVIHeaderWalk other;
    bool match = parse(Files[i], other) && other.PlayableStreams().size() == pins &&
                 other.FAVIsheader.size() == first.FAVIsheader.size();
    for (std::size_t j = 0; match && j < first.FAVIsheader.size(); ++j) {
      // Type, handler and rate must agree for each stream. Beyond that, video is compared by
      // width, height and compression code, audio by format tag, channels and block alignment,
      // other streams by the whole format.
      const TStreamHeader &a = first.FAVIsheader[j], &b = other.FAVIsheader[j];
      match = a.SHeader.fccType == b.SHeader.fccType && a.SHeader.fccHandler == b.SHeader.fccHandler &&
              a.SHeader.dwScale == b.SHeader.dwScale && a.SHeader.dwRate == b.SHeader.dwRate;
      if (!match) break;
      if (a.IsVideo())
        match = formatWord(a.Format, 4, 4) == formatWord(b.Format, 4, 4) && formatWord(a.Format, 8, 4) == formatWord(b.Format, 8, 4) &&
                formatWord(a.Format, 16, 4) == formatWord(b.Format, 16, 4);
      else if (a.IsAudio())
        match = formatWord(a.Format, 0, 2) == formatWord(b.Format, 0, 2) && formatWord(a.Format, 2, 2) == formatWord(b.Format, 2, 2) &&
                formatWord(a.Format, 12, 2) == formatWord(b.Format, 12, 2);
      else
        match = a.Format == b.Format;
    }
    if (!match) {
      // The list is cut at the first file that differs, even if later ones match: A, B, C, D with
      // C different leaves A and B.
      Files.erase(Files.begin() + i, Files.end());
      return;
    }
  }
}

void SetAVIFrameRate(const QString& FileName, std::uint32_t Rate, std::uint32_t Scale) {
  // Rate is the divisor of the frame time below, so 0 is refused before the file is opened.
  if (!QFileInfo::exists(FileName) || Rate == 0) return;
  std::unique_ptr<TStream> s = openShared(FileName, fmOpenReadWrite);
  if (!s) return;
  TAVIHeaderWalk w;
  if (!walk(*s, w)) return;
  for (TStreamHeader& h : w.FAVIsheader) {
    if (!h.IsVideo() || h.SHeaderOff <= 0) continue;
    h.SHeader.dwRate = Rate;
    h.SHeader.dwScale = Scale;
    if (s->Seek(h.SHeaderOff, soBeginning) == h.SHeaderOff) s->Write(&h.SHeader, 48);
  }
  if (w.FAVImheaderOff <= 0) return;
  w.FAVImheader.dwRate = Rate;
  w.FAVImheader.dwScale = Scale;
  // The fraction is cut off: 30000 / 1001 gives 33366. The 64-bit constant keeps the product from
  // wrapping at 32 bits.
  w.FAVImheader.dwMicroSecPerFrame = std::uint32_t(1'000'000ULL * Scale / Rate);
  if (s->Seek(w.FAVImheaderOff, soBeginning) == w.FAVImheaderOff) s->Write(&w.FAVImheader, 56);
}
