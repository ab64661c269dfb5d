#pragma once
// The header walk of an AVI (or AMV) file: the main and stream headers, where each 'movi' list
// lies, and copies of the stored indexes; then the per-stream index built from those copies.
// It reads the bytes and knows nothing of pins or threads.
#include <QString>
#include <atomic>
#include <functional>
#include <vector>
#include "platform/vcl/Stream.h"
#include "sources/avi/AviChunkScanner.h"
#include "sources/avi/AviFormat.h"

// A stream that is played: one output pin each.
struct TAVIPlayableStream {
  QString name;
  std::uint32_t bufferSize = 0;
  QString fcc;          // the type text
  int streamIndex = 0;  // the stream's number in its file
  std::vector<TAVIIndexEntry> index;
  std::int64_t totalSize = 0;
};

class TFileListStream;

class TAVIHeaderWalk {
 public:
  // Walks from the stream's position to the end of the last RIFF.
  void Process(TStream& s, bool isAmv);
  // The streams that get a pin, in header order: video, audio, MIDI and interleaved DV, not
  // subtitles carried as video.
  std::vector<TAVIPlayableStream> PlayableStreams() const;
  // Fills the streams' index lists from the OpenDML indexes when every stream has one, else
  // from 'idx1'.
  void BuildIndex(TStream& s, std::vector<TAVIPlayableStream>& streams);
  // The index thread's walk: every 'movi' list scanned chunk by chunk into the streams' index
  // lists, from where the stored indexes ended (FIndexPos); the headers are passed over.
  // add, when given, enters each new entry in place of the walk (under the caller's lock).
  using TAddEntry = std::function<void(TAVIPlayableStream& stream, const TAVIIndexEntry& entry)>;
  void ScanIndex(TStream& s, std::vector<TAVIPlayableStream>& streams, std::function<bool()> stopping,
                 std::atomic<bool>* growing, TAddEntry add = {}, std::function<void(int ms)> wait = {});
  // A reader thread's walk: every 'movi' list read for the pins until told to stop.
  void ScanData(TStream& s, const TAviDataScan& scan);
  // How many stream headers carry an 'indx' copy.
  int SuperIndexCount() const;
  void FreeIndexCopies();

  TMainAVIHeader FAVImheader{};
  std::int64_t FAVImheaderOff = 0;
  std::vector<TStreamHeader> FAVIsheader;
  std::vector<std::vector<std::uint8_t>> FIndexHeader;  // each 'idx1' (10 spare zero bytes)
  std::vector<std::int64_t> FMoviePos = std::vector<std::int64_t>(100, 0);
  std::vector<std::vector<std::uint8_t>> FAVISuperIndex;  // per stream header; empty for none
  std::vector<std::int64_t> FSuperIndexOff;
  std::vector<int> FSuperIndexIdx;
  std::int64_t FIndexPos = 0;
  std::int64_t FTotalLastEnd = 0;
  // The files of a list, when the stream walked is one: chunks and indexes per file.
  TFileListStream* FList = nullptr;
  int FileCount() const;
  int HeadersPerFile() const;
  bool FIsAmv = false;

 private:
  void ParseList(TStream& s, std::int64_t endPos);
  // Reads the list type at the position and handles the lists walked no deeper ('movi',
  // 'rec '); true when its chunks are to be walked.
  bool EnterList(TStream& s, std::int64_t endPos);
  void ScanList(TStream& s, std::int64_t start, std::int64_t end);
  void StoreSuperIndex(std::vector<std::uint8_t> data);
  void BuildFromSuperIndex(TStream& s, std::vector<TAVIPlayableStream>& streams);
  void BuildFromIdx1(TStream& s, std::vector<TAVIPlayableStream>& streams);
  TAVIPlayableStream* StreamOf(std::vector<TAVIPlayableStream>& streams, int number);

  std::int64_t FStreamSize = 0;
  int FFileIndex = 0;
  // While the index thread walks: where its chunks go.
  std::vector<TAVIPlayableStream>* FScanStreams = nullptr;
  std::function<bool()> FStopping;
  std::atomic<bool>* FGrowing = nullptr;
  TAddEntry FAdd;
  const TAviDataScan* FDataScan = nullptr;
  bool Scanning() const { return FScanStreams || FDataScan; }
  std::function<void(int ms)> FWait;
  TAviKeyFrameSignature FKeyFrames;
  std::int64_t FResvSize = 0;

 public:
  // The position the index scan has reached.
  std::int64_t IndexScanReached() const { return FResvSize; }
};

// A chunk's data read whole (never more than the stream holds), with extra zero bytes after.
std::vector<std::uint8_t> ReadAviChunkData(TStream& s, std::uint32_t size, std::int64_t streamSize, int spare = 10);

// One OpenDML standard index ('ix##') named by a super index entry.
struct TAviStandardIndex {
  std::int64_t base = 0;  // the offset its entries count from
  std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;  // offset, size word (bit 31: not a key frame)
  bool whole = false;     // read to the size the super index gave, with entries, and no more of them than fit
};
// The standard indexes of one stream's super index copy, in order (those past the stream's end
// are left out); offsets shift by fileOffset.
std::vector<TAviStandardIndex> ReadStandardIndexes(TStream& s, const std::vector<std::uint8_t>& super,
                                                   std::int64_t fileOffset, std::int64_t streamSize);
