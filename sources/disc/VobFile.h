#pragma once
// A DVD video title set's numbered VOB files read as one run of 2048-byte blocks: one file
// (TLBAFile) and the set (TVobFile), whose menu part (file 0) stays hidden in front.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/vcl/HandleStream.h"

inline constexpr int kDvdBlockSize = 2048;

class TLBAFile {
 public:
  TLBAFile() = default;
  ~TLBAFile() { Close(); }
  TLBAFile(const TLBAFile&) = delete;
  TLBAFile& operator=(const TLBAFile&) = delete;

  bool Open(const QString& path);
  void Close() { FStream.reset(); }
  bool IsOpen() const { return FStream != nullptr; }
  std::int64_t GetLength();
  std::int64_t GetPosition();
  std::int64_t Seek(std::int64_t lba);
  // True only when all 2048 bytes arrived.
  bool Read(void* buff);
  void Swap(TLBAFile& other) { FStream.swap(other.FStream); }

 private:
  std::unique_ptr<TFileStream> FStream;
};

// The files of a set in order, each with its length in blocks.
struct TVobEntry {
  QString name;
  std::int64_t blocks = 0;
};
using TVobList = std::vector<TVobEntry>;

class TVobFile {
 public:
  TVobFile() { Close(); }
  void Close();
  // Lists the set from its IFO name (VTS_01_0.IFO: VTS_01_0.VOB … VTS_01_99.VOB) into files.
  bool Open(const QString& fn, TVobList& files);
  // Takes a prepared list; offset is the hidden leading blocks (below 1: none).
  bool Open(const TVobList& files, std::int64_t offset);
  std::int64_t GetLength() const { return Fsize - Foffset; }
  std::int64_t GetPosition() const { return Fpos - Foffset; }
  std::int64_t Seek(std::int64_t pos);
  bool Read(void* buff);

 private:
  TVobList Ffiles;
  int FiFile = -1;
  std::int64_t Fpos = 0;
  std::int64_t Fsize = 0;
  std::int64_t Foffset = 0;
  TLBAFile Ffile;
};
