/*
 * Walks the RIFF structure of an AVI or AMV stream, either to collect headers and index copies or
 * to lead a chunk scanner to the 'movi' data. Process() runs over the top-level chunks,
 * ParseList() over those nested in a list, and EnterList() decides by mode whether a list is
 * walked, scanned or just noted. ScanIndex() and ScanData() set a mode pointer, run the same walk
 * again from position 0 and clear the pointer. A plain header pass has to come first, since
 * BuildIndex() and ScanIndex() look streams up in the headers it stored.
 */
#include "sources/avi/AviHeaderWalk.h"

#include <algorithm>
#include <cstring>
#include "sources/avi/AviListStack.h"
#include "foundation/streams/FileListStream.h"

namespace {

constexpr std::uint32_t kRIFF = AviFourCC("RIFF"), kLIST = AviFourCC("LIST"), kJUNK = AviFourCC("JUNK"),
                        kJUNQ = AviFourCC("JUNQ"), kIndx = AviFourCC("indx"), kIdx1 = AviFourCC("idx1"),
                        kAvih = AviFourCC("avih"), kAmvh = AviFourCC("amvh"), kStrh = AviFourCC("strh"),
                        kStrf = AviFourCC("strf"), kStrd = AviFourCC("strd"), kStrn = AviFourCC("strn"),
                        kMovi = AviFourCC("movi"), kAVI = AviFourCC("AVI "), kAVIX = AviFourCC("AVIX"),
                        kAVI19 = AviFourCC("AVI\x19"), kAMV = AviFourCC("AMV ");


bool readChunk(TStream& s, std::uint32_t& id, std::uint32_t& size) {
  std::uint8_t h[8];
  if (s.Read(h, 8) != 8) return false;
  id = AviLe32(h);
  size = AviLe32(h + 4);
  return true;
}

bool readCode(TStream& s, std::uint32_t& code) {
  std::uint8_t c[4];
  if (s.Read(c, 4) != 4) return false;
  code = AviLe32(c);
  return true;
}

}  // namespace

// Reads from the current position. A size beyond the end of the stream is cut to what is left, so
// a damaged size cannot ask for a buffer far larger than the stream: 1000 claimed with 600 left
// reads 600. Bytes that a short read did not deliver, and the spare ones at the end, are 0.
std::vector<std::uint8_t> ReadAviChunkData(TStream& s, std::uint32_t size, std::int64_t streamSize, int spare) {
  const std::int64_t room = std::max<std::int64_t>(0, streamSize - s.GetPosition());
  const std::int64_t n = std::min<std::int64_t>(size, room);
  std::vector<std::uint8_t> data(std::size_t(n + spare), 0);
  if (n > 0) {
    const int got = s.Read(data.data(), int(n));
    if (got < n) std::fill(data.begin() + std::max(0, got), data.end(), 0);
  }
  return data;
}

void TAVIHeaderWalk::Process(TStream& s, bool isAmv) {
  FStreamSize = s.GetSize();
  std::uint32_t id = 0, size = 0, form = 0;
  if (!readChunk(s, id, size)) return;
  if (!isAmv && size == 0) return;
  if (!readCode(s, form)) return;
  if (isAmv) {
    if (form != kAMV) return;
    FIsAmv = true;
  } else if (form != kAVI && form != kAVIX && form != kAVI19) {
    return;
  }
  for (;;) {
    std::int64_t at = s.GetPosition();
    if (FList && FList->Count() > 0) {
      // Crossed into the next file of a list: its first chunk lies at its start.
      const int file = FList->SizeToIndex(at);
      if (file != FFileIndex) {
        // The walk goes on at the new file's first byte, so it meets that file's own RIFF header
        // and passes it in the kRIFF branch below. A second pass from position 0 gets back to the
        // first file the same way.
        FFileIndex = file;
        at = FList->IndexToOffset(file);
        if (s.Seek(at, soBeginning) != at) break;
      }
    }
    if (!readChunk(s, id, size)) break;
    const std::int64_t data = at + 8;
    // An AMV chunk without a size is taken to reach the end of the stream.
    if (FIsAmv && size == 0) size = std::uint32_t(std::clamp<std::int64_t>(FStreamSize - at - 8, 0, 0xFFFFFFFF));
    // Tested before the zero size, so an empty filler chunk does not end the walk.
    if (id == kJUNK || id == kJUNQ) {
      // skipped
    } else if (size == 0) {
      // A chunk of size 0 ends the current file. With a file list the walk jumps to the next one,
      // and the top of the loop then updates FFileIndex.
      if (!FList || FFileIndex + 1 >= FList->Count()) break;
      const std::int64_t next = FList->IndexToOffset(FFileIndex + 1);
      if (s.Seek(next, soBeginning) != next) break;
      continue;
    } else if (id == kLIST) {
      ParseList(s, data + size);
      // Scans run inside ParseList(). After a stop request the walk must not reach the next list,
      // where a new scan would begin.
      if (FStopping && FStopping()) break;
    } else if (id == kIndx && !Scanning()) {
      StoreSuperIndex(ReadAviChunkData(s, size, FStreamSize));
    } else if (id == kIdx1 && !Scanning()) {
      FIndexHeader.push_back(ReadAviChunkData(s, size, FStreamSize));
    } else if (id == kRIFF) {
      // Into the next RIFF (OpenDML 'AVIX'): its chunks follow its form code.
      if (!readCode(s, form)) break;
      continue;
    }
    // An odd size is followed by a pad byte, except in AMV, where chunks lie end to end.
    const std::int64_t next = data + size + ((size & 1) && !FIsAmv ? 1 : 0);
    if (next <= at || s.Seek(next, soBeginning) != next) break;
  }
}

// Reads the type code at the stream's position and acts on it. True means that the caller has to
// walk the list's chunks itself; false means that the list was scanned, noted or left out.
bool TAVIHeaderWalk::EnterList(TStream& s, std::int64_t endPos) {
  const std::int64_t typeAt = s.GetPosition();
  std::uint32_t type = 0;
  if (!readCode(s, type)) return false;
  if (FDataScan && type == kMovi) {
    TAviChunkScanner(s, FIsAmv).ScanForData(typeAt + 4, endPos, *FDataScan);
    return false;
  }
  if (FScanStreams && (type == kMovi || type == AviFourCC("rec "))) {
    ScanList(s, typeAt + 4, endPos);
    return false;
  }
  if (type == kMovi) {
    // The position kept is that of the type code, not of the list's header: an 'idx1' offset of 4
    // then means the chunk right behind the code.
    if (std::size_t(FFileIndex) >= FMoviePos.size()) FMoviePos.resize(std::size_t(FFileIndex) + 1, 0);
    // 'idx1' counts from the first RIFF's 'movi': the lists of later 'AVIX' RIFFs do not move it.
    if (FMoviePos[std::size_t(FFileIndex)] == 0) FMoviePos[std::size_t(FFileIndex)] = typeAt;
    FTotalLastEnd = endPos;
    return false;
  }
  return type != AviFourCC("rec ");
}

// Expects the stream at the list's type code. Format, extra data, name and super index go to the
// latest 'strh', so the order in the file decides their owner, and those before the first 'strh'
// are ignored.
void TAVIHeaderWalk::ParseList(TStream& s, std::int64_t endPos) {
  if (!EnterList(s, endPos)) return;
  TAviListStack lists(std::min(endPos, FStreamSize));
  while (!lists.Empty()) {
    const std::int64_t at = s.GetPosition();
    std::uint32_t id = 0, size = 0;
    if (at >= lists.End() || !readChunk(s, id, size)) {
      lists.Finish(s);
      continue;
    }
    const std::int64_t data = at + 8;
    const std::int64_t next = data + size + ((size & 1) && !FIsAmv ? 1 : 0);
    if ((id == kAvih || id == kAmvh) && !Scanning()) {
      FAVImheaderOff = data;
      std::memset(&FAVImheader, 0, sizeof FAVImheader);
      s.Read(&FAVImheader, std::min<int>(56, int(size)));
    } else if (Scanning() && id != kLIST) {
      // The index walk stores no headers.
    } else if (id == kStrh) {
      TStreamHeader h;
      h.SHeaderOff = data;
      s.Read(&h.SHeader, std::min<int>(48, int(size)));
      if (FIsAmv) {
        h.SHeader.fccType = FAVIsheader.empty() ? AviFourCC("vids") : AviFourCC("AMVA");
        // The main header has to be read before the stream headers for this: a dwScale of 16 there
        // gives 16000 / 1000, or 16 frames a second.
        h.SHeader.dwRate = FAVImheader.dwScale * 1000;
        h.SHeader.dwScale = 1000;
      }
      FAVIsheader.push_back(std::move(h));
    } else if (id == kStrf && !FAVIsheader.empty()) {
      TStreamHeader& h = FAVIsheader.back();
      h.FormatOff = data;
      h.Format = ReadAviChunkData(s, size, FStreamSize, 0);
      if (FIsAmv && FAVIsheader.size() == 1) {
        // The AMV picture is described by the main header.
        std::vector<std::uint8_t> bih(40, 0);
        auto put32 = [&](int at, std::uint32_t v) { std::memcpy(bih.data() + at, &v, 4); };
        // These are the fields of a 40-byte bitmap header; a picture of 160 by 120 gets an image
        // size of 57600. PlayableStreams() later reads the code at offset 16.
        put32(0, 40);
        put32(4, FAVImheader.dwWidth);
        put32(8, FAVImheader.dwHeight);
        bih[12] = 1;
        bih[14] = 24;
        put32(16, AviFourCC("AMVV"));
        put32(20, FAVImheader.dwWidth * FAVImheader.dwHeight * 3);
        h.Format = bih;
      } else if (FIsAmv && FAVIsheader.size() == 2) {
        h.Format.resize(18, 0);
        h.Format[0] = 0x41, h.Format[1] = 0x4D;
      }
    } else if (id == kStrd && !FAVIsheader.empty()) {
      FAVIsheader.back().AddData = ReadAviChunkData(s, size, FStreamSize, 0);
    } else if (id == kStrn && !FAVIsheader.empty()) {
      FAVIsheader.back().Name = ReadAviChunkData(s, size, FStreamSize, 0);
    } else if (id == kIndx) {
      StoreSuperIndex(ReadAviChunkData(s, size, FStreamSize));
    } else if (id == kLIST && FIsAmv && size == 0) {
      // AMV leaves its list sizes 0: a list's chunks simply follow it, and 'movi' runs to the end
      // and ends the list that holds it.
      std::uint32_t listType = 0;
      if (!readCode(s, listType)) {
        lists.Finish(s);
        continue;
      }
      if (listType == kMovi) {
        // EnterList() reads the type code itself, so the stream goes back in front of it.
        if (s.Seek(data, soBeginning) == data) EnterList(s, FStreamSize);
        lists.Finish(s);
      }
      continue;
    } else if (id == kLIST && lists.MayEnter()) {
      if (EnterList(s, data + size)) {
        lists.Enter(data + size, FStreamSize, next);
        continue;
      }
    }
    if (next <= at || s.Seek(next, soBeginning) != next) lists.Finish(s);
  }
}

// Needs the headers of an earlier Process() run. The scan resumes at FIndexPos, which BuildIndex()
// sets, so building the index first keeps its chunks from being listed twice.
void TAVIHeaderWalk::ScanIndex(TStream& s, std::vector<TAVIPlayableStream>& streams, std::function<bool()> stopping,
                               std::atomic<bool>* growing, TAddEntry add, std::function<void(int ms)> wait) {
  FScanStreams = &streams;
  FStopping = std::move(stopping);
  FGrowing = growing;
  FAdd = std::move(add);
  FWait = std::move(wait);
  if (s.Seek(0, soBeginning) == 0) Process(s, FIsAmv);
  FScanStreams = nullptr;
}

void TAVIHeaderWalk::ScanData(TStream& s, const TAviDataScan& scan) {
  FDataScan = &scan;
  FStopping = scan.stopping;
  if (s.Seek(0, soBeginning) == 0) Process(s, FIsAmv);
  FDataScan = nullptr;
}

void TAVIHeaderWalk::ScanList(TStream& s, std::int64_t start, std::int64_t end) {
  TAviChunkScanner scanner(s, FIsAmv);
  TAviIndexScan scan;
  scan.stopping = FStopping;
  scan.growing = FGrowing;
  scan.wait = FWait;
  scan.chunk = [&](int number, std::int64_t position, std::uint32_t size, std::uint32_t first) {
    FResvSize = position;
    TAVIPlayableStream* p = StreamOf(*FScanStreams, number);
    if (!p) return;
    const TStreamHeader& sh = FAVIsheader[std::size_t(p->streamIndex)];
    TAVIIndexEntry e;
    e.Position = position;
    e.Size = std::int32_t(std::min<std::int64_t>(sh.IsAudio() ? RoundToBlocks(size, sh.BlockAlign()) : size, 0x7FFFFFFF));
    e.KeyFrame = sh.IsVideo() ? FKeyFrames.IsKeyFrame(size, first) : true;
    // With FAdd set, the callback takes the entry over, and neither index nor totalSize is changed
    // here.
    if (FAdd) {
      FAdd(*p, e);
      return;
    }
    p->index.push_back(e);
    p->totalSize += e.Size;
  };
  scanner.ScanForIndex(start, end, FIndexPos, scan);
}

void TAVIHeaderWalk::StoreSuperIndex(std::vector<std::uint8_t> data) {
  if (FAVIsheader.empty()) return;
  const std::size_t n = FAVIsheader.size();
  // The three arrays grow along with FAVIsheader, and the newest header owns the data. Streams
  // without a super index keep an empty entry, which SuperIndexCount() leaves out.
  FAVISuperIndex.resize(n);
  FSuperIndexOff.resize(n, 0);
  FSuperIndexIdx.resize(n, 0);
  FSuperIndexIdx[n - 1] = FFileIndex;
  // Offsets in a super index count from the start of its own file; this is added later to get
  // positions in the joined stream.
  FSuperIndexOff[n - 1] = FList ? FList->IndexToOffset(FFileIndex) : 0;
  FAVISuperIndex[n - 1] = std::move(data);
}

std::vector<TAVIPlayableStream> TAVIHeaderWalk::PlayableStreams() const {
  std::vector<TAVIPlayableStream> list;
  for (std::size_t i = 0; i < FAVIsheader.size(); ++i) {
    const TStreamHeader& h = FAVIsheader[i];
    const QString type = h.TypeText();
    if (type != QLatin1String("vids") && type != QLatin1String("auds") && type != QLatin1String("mids") &&
        type != QLatin1String("iavs") && type != QLatin1String("AMVA"))
      continue;
    if (h.IsVideo() && h.Format.size() >= 20 &&
        FourCCText(AviLe32(h.Format.data() + 16)).compare(QLatin1String("DXSB"), Qt::CaseInsensitive) == 0)
      continue;
    TAVIPlayableStream p;
    const auto zero = std::find(h.Name.begin(), h.Name.end(), 0);
    p.name = h.Name.empty() || zero == h.Name.begin()
                 ? QStringLiteral("Stream %1").arg(i)
                 : QString::fromLocal8Bit(reinterpret_cast<const char*>(h.Name.data()), qsizetype(zero - h.Name.begin()));
    p.bufferSize = h.SHeader.dwSuggestedBufferSize;
    p.fcc = type;
    // This is the place in FAVIsheader, which chunk ids use too, not the place in this list: with
    // 'vids', 'txts' and 'auds' streams, the audio is entry 1 but stream 2.
    p.streamIndex = int(i);
    list.push_back(std::move(p));
  }
  return list;
}

int TAVIHeaderWalk::SuperIndexCount() const {
  return int(std::count_if(FAVISuperIndex.begin(), FAVISuperIndex.end(), [](auto& c) { return !c.empty(); }));
}

// BuildIndex() has nothing to build from after this, so it has to run first.
void TAVIHeaderWalk::FreeIndexCopies() {
  FAVISuperIndex.clear();
  FIndexHeader.clear();
}

TAVIPlayableStream* TAVIHeaderWalk::StreamOf(std::vector<TAVIPlayableStream>& streams, int number) {
  for (TAVIPlayableStream& p : streams)
    if (p.streamIndex == number) return &p;
  return nullptr;
}

int TAVIHeaderWalk::FileCount() const { return FList ? std::max(1, int(FList->Count())) : 1; }

// Three files of two streams each leave six headers and give 2. The minimum of 1 keeps the modulo
// in BuildFromSuperIndex() from dividing by 0.
int TAVIHeaderWalk::HeadersPerFile() const { return std::max(1, int(FAVIsheader.size()) / FileCount()); }

void TAVIHeaderWalk::BuildIndex(TStream& s, std::vector<TAVIPlayableStream>& streams) {
  FStreamSize = s.GetSize();
  const int perFile = SuperIndexCount() / FileCount();
  // Super indexes are chosen when their number per file equals dwStreams: six for three files of
  // two streams give 2. Otherwise the 'idx1' copies are used, and without those no entries are
  // added.
  if (perFile == int(FAVImheader.dwStreams) && perFile > 0) BuildFromSuperIndex(s, streams);
  else if (!FIndexHeader.empty()) BuildFromIdx1(s, streams);
}

std::vector<TAviStandardIndex> ReadStandardIndexes(TStream& s, const std::vector<std::uint8_t>& super,
                                                   std::int64_t fileOffset, std::int64_t streamSize) {
  std::vector<TAviStandardIndex> list;
  if (super.size() < 24) return list;
  const std::size_t entries = std::min<std::size_t>(AviLe32(super.data() + 4), (super.size() - 24) / 16);
  for (std::size_t e = 0; e < entries; ++e) {
    const std::uint8_t* se = super.data() + 24 + 16 * e;
    const std::int64_t offset = std::int64_t(AviLe64(se)) + fileOffset;
    const std::uint32_t size = AviLe32(se + 8);
    if (offset < 0 || offset >= streamSize || s.Seek(offset, soBeginning) != offset) continue;
    const std::vector<std::uint8_t> chunk = ReadAviChunkData(s, size, streamSize, 0);
    if (chunk.size() < 32) continue;
    TAviStandardIndex ix;
    // Offsets into this chunk include its own 8-byte header: the count is at 12, the base at 20
    // and the first entry at 32.
    const std::uint32_t count = AviLe32(chunk.data() + 12);
    ix.base = std::int64_t(AviLe64(chunk.data() + 20)) + fileOffset;
    // An index that is cut off or has an implausible count is still returned with the entries that
    // fit. GetAVIKeyFrameTimes() skips it by this flag, while BuildFromSuperIndex() takes its
    // entries.
    ix.whole = chunk.size() >= size && count > 0 && std::uint64_t(count) * 8 < size;
    const std::size_t n = std::min<std::size_t>(count, (chunk.size() - 32) / 8);
    for (std::size_t i = 0; i < n; ++i) ix.entries.emplace_back(AviLe32(chunk.data() + 32 + 8 * i), AviLe32(chunk.data() + 36 + 8 * i));
    list.push_back(std::move(ix));
  }
  return list;
}

void TAVIHeaderWalk::BuildFromSuperIndex(TStream& s, std::vector<TAVIPlayableStream>& streams) {
  for (std::size_t k = 0; k < FAVISuperIndex.size(); ++k) {
    if (FAVISuperIndex[k].empty()) continue;
    FIndexPos = 0;
    // Headers of later files map back to the first file's streams: with 2 per file, header 3 is
    // stream 1.
    TAVIPlayableStream* p = StreamOf(streams, int(k) % HeadersPerFile());
    if (!p) continue;
    const bool audio = FAVIsheader[k].IsAudio();
    const int align = FAVIsheader[k].BlockAlign();
    for (const TAviStandardIndex& ix : ReadStandardIndexes(s, FAVISuperIndex[k], FSuperIndexOff[k], FStreamSize))
      for (const auto& [offset, word] : ix.entries) {
        TAVIIndexEntry entry;
        // The index points at a chunk's data, 8 bytes behind the header that Position means: base
        // 1000 and offset 508 give 1500.
        entry.Position = ix.base + offset - 8;
        entry.Size = std::int32_t(word & 0x7FFFFFFF);
        if (audio) entry.Size = std::int32_t(std::min<std::int64_t>(RoundToBlocks(entry.Size, align), 0x7FFFFFFF));
        entry.KeyFrame = audio || !(word & 0x80000000u);
        // Entries that do not move forward, such as repeats, are dropped, so the positions taken
        // from one super index rise strictly.
        if (entry.Position <= FIndexPos) continue;
        p->index.push_back(entry);
        p->totalSize += entry.Size;
        FIndexPos = entry.Position;
      }
  }
}

void TAVIHeaderWalk::BuildFromIdx1(TStream& s, std::vector<TAVIPlayableStream>& streams) {
  FIndexPos = 0;
  for (std::size_t i = 0; i < FIndexHeader.size(); ++i) {
    const std::vector<std::uint8_t>& copy = FIndexHeader[i];
    // The last 10 bytes of a copy are not read as entries: a copy of 170 bytes gives 160, or 10
    // entries.
    const std::size_t bytes = copy.size() >= 10 ? copy.size() - 10 : 0;
    if (bytes <= 15) continue;
    if (i >= FMoviePos.size()) FMoviePos.resize(i + 1, 0);
    for (std::size_t e = 0; e < bytes / 16; ++e) {
      TIndexHeader h;
      std::memcpy(&h, copy.data() + 16 * e, 16);
      int number = -1;
      QString type;
      SplitChunkId(h.dwChunkId, number, type);
      TAVIPlayableStream* p = number >= 0 ? StreamOf(streams, number) : nullptr;
      if (!p) continue;
      const TStreamHeader& sh = FAVIsheader[std::size_t(p->streamIndex)];
      const bool audio = sh.IsAudio();
      std::int64_t size = audio ? RoundToBlocks(h.dwSize, sh.BlockAlign()) : h.dwSize;
      // Tested until an entry has set FIndexPos. With the 'movi' code at 2048 and an offset of 4,
      // the id is looked for at 2052; if it is not there, the base becomes 0 for the entries that
      // follow too.
      if (FIndexPos == 0) {
        // Offsets count from 'movi' unless the chunk id is not found there: then from the file start.
        std::uint32_t there = 0;
        const std::int64_t at = FMoviePos[i] + h.dwOffset;
        if (s.Seek(at, soBeginning) != at || s.Read(&there, 4) != 4 || there != h.dwChunkId) FMoviePos[i] = 0;
      }
      TAVIIndexEntry entry;
      entry.Position = FMoviePos[i] + h.dwOffset;
      entry.Size = std::int32_t(std::min<std::int64_t>(size, 0x7FFFFFFF));
      entry.KeyFrame = audio || (h.dwFlags & 0x10);
      p->index.push_back(entry);
      p->totalSize += entry.Size;
      // Entries of all streams are mixed here, so the furthest position is kept for a later scan
      // to resume from.
      FIndexPos = std::max(FIndexPos, entry.Position);
    }
  }
}
