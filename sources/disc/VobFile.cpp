/*
 * Joins the VOB files of a title set into one run of blocks. Opening by IFO name checks the
 * signature, gathers the numbered files and hands them to the list overload, which opens no VOB;
 * the first Read or Seek does. Fpos counts from the first block of the first file, while positions
 * and lengths given to callers are less by Foffset, so Seek(0) is what moves past the hidden
 * blocks.
 */
#include "sources/disc/VobFile.h"

#include <QFileInfo>
#include <cstring>
#include "platform/win32/Path.h"

bool TLBAFile::Open(const QString& path) {
  Close();
  try {
    FStream = std::make_unique<TFileStream>(ToNativePath(path), fmOpenRead | fmShareDenyNone);
  } catch (...) {
    FStream.reset();
  }
  return IsOpen();
}

std::int64_t TLBAFile::GetLength() { return FStream ? FStream->GetSize() / kDvdBlockSize : 0; }

std::int64_t TLBAFile::GetPosition() { return FStream ? FStream->GetPosition() / kDvdBlockSize : 0; }

std::int64_t TLBAFile::Seek(std::int64_t lba) {
  if (!FStream) return 0;
  return FStream->Seek(lba * kDvdBlockSize, TSeekOrigin::soBeginning) / kDvdBlockSize;
}

bool TLBAFile::Read(void* buff) { return FStream && FStream->Read(buff, kDvdBlockSize) == kDvdBlockSize; }

void TVobFile::Close() {
  Ffiles.clear();
  FiFile = -1;
  Fpos = Fsize = Foffset = 0;
  Ffile.Close();
}

bool TVobFile::Open(const QString& fn, TVobList& files) {
  try {
    char head[12] = {};
    TFileStream ifo(ToNativePath(fn), fmOpenRead | fmShareDenyNone);
    if (ifo.Read(head, 12) != 12 || std::memcmp(head, "DVDVIDEO-VTS", 12) != 0) return false;
  } catch (...) {
    return false;
  }
  files.clear();
  // VTS_01_0.IFO gives the stem VTS_01_: the dot, what follows and the digit before it go.
  const QString folder = ExtractFilePath(fn);
  QString stem = ExtractFileName(fn);
  const qsizetype dot = stem.lastIndexOf(u'.');
  if (dot >= 0) stem.truncate(std::max<qsizetype>(dot - 1, 0));
  std::int64_t offset = 0;
  for (int n = 0; n <= 99; ++n) {
    const QString path = FindFileNoCase(folder, QStringLiteral("%1%2.vob").arg(stem).arg(n));
    if (path.isEmpty()) {
      // File 0 may be missing; the first gap after it ends the list.
      if (n == 0) continue;
      break;
    }
    const std::int64_t size = QFileInfo(path).size();
    // One file that is not a whole number of blocks rejects the set, because the emptied list
    // makes the final Open fail.
    if (size % kDvdBlockSize != 0) {
      files.clear();
      break;
    }
    // With 100 blocks in file 0 and 500 in file 1, Fsize becomes 600 and GetLength gives 500.
    if (n == 0) offset = size / kDvdBlockSize;
    if (size == 0) continue;
    files.push_back({path, size / kDvdBlockSize});
  }
  return Open(files, offset);
}

bool TVobFile::Open(const TVobList& files, std::int64_t offset) {
  Close();
  if (files.empty()) return false;
  // A lone file is played whole, even when it is file 0.
  if (files.size() == 1) offset = -1;
  Ffiles = files;
  for (const TVobEntry& e : Ffiles) Fsize += e.blocks;
  Foffset = offset < 1 ? 0 : offset;
  return true;
}

bool TVobFile::Read(void* buff) {
  if (Fpos >= Fsize) return false;
  // Closing a file read to its end makes the code below open the next one in the list.
  if (Ffile.IsOpen() && Ffile.GetPosition() == Ffile.GetLength()) Ffile.Close();
  if (!Ffile.IsOpen()) {
    if (FiFile + 1 >= int(Ffiles.size())) return false;
    ++FiFile;
    if (!Ffile.Open(Ffiles[std::size_t(FiFile)].name)) {
      FiFile = -1;
      return false;
    }
  }
  if (!Ffile.Read(buff)) return false;
  ++Fpos;
  return true;
}

std::int64_t TVobFile::Seek(std::int64_t pos) {
  if (Fsize <= 0) return GetPosition();
  // With files of 100, 500 and 300 blocks and Foffset 100, Seek(550) gives target 650. The walk
  // stops at index 2 with before = 600, so block 50 of the third file is next.
  const std::int64_t target = std::clamp(Foffset + pos, Foffset, Fsize - 1);
  std::int64_t before = 0;
  int index = 0;
  while (index + 1 < int(Ffiles.size()) && before + Ffiles[std::size_t(index)].blocks <= target)
    before += Ffiles[std::size_t(index++)].blocks;
  if (index != FiFile || !Ffile.IsOpen()) {
    // Opened aside, so a file that cannot be opened leaves the open one as it was.
    TLBAFile next;
    if (!next.Open(Ffiles[std::size_t(index)].name)) return GetPosition();
    Ffile.Swap(next);
    FiFile = index;
  }
  Fpos = target;
  Ffile.Seek(target - before);
  return GetPosition();
}
