/*
 * Serves arbitrary byte ranges from a VOB set that can only be read in whole blocks. SetPointer
 * splits a position into a block and the offset FOff inside it, and Read carries on from there,
 * stepping back one block whenever it stops in the middle of one. TVTSReader offers the stream as
 * an MPEG-2 program stream without probing it.
 */
#include "sources/disc/VTSReader.h"

#include <cstring>
#include "sources/disc/StreamMediaType.h"

bool TVTSStream::Load(const QString& FileName) {
  try {
    TVobList files;
    return FVob.Open(FileName, files);
  } catch (...) {
    return false;
  }
}

HRESULT TVTSStream::SetPointer(std::int64_t llPos) {
  if (llPos < 0) return S_FALSE;
  TBCAutoLock l(&FLock);
  FOff = llPos % kDvdBlockSize;
  const std::int64_t block = llPos / kDvdBlockSize;
  // FVob.Seek clamps to the last block, so a position past the end comes back as another block.
  // Byte 5000 is block 2, offset 904; in a set of two blocks Seek returns 1 and the result is
  // S_FALSE.
  return FVob.Seek(block) == block ? S_OK : S_FALSE;
}

HRESULT TVTSStream::Read(void* pbBuffer, DWORD dwBytesToRead, BOOL, DWORD& pdwBytesRead) {
  TBCAutoLock l(&FLock);
  auto* out = static_cast<BYTE*>(pbBuffer);
  DWORD done = 0;
  BYTE block[kDvdBlockSize];
  while (done < dwBytesToRead && FVob.Read(block)) {
    const DWORD n = std::min<DWORD>(DWORD(kDvdBlockSize - FOff), dwBytesToRead - done);
    std::memcpy(out + done, block + FOff, n);
    done += n;
    FOff = (FOff + n) % kDvdBlockSize;
    // A block not used up is delivered again by the next read.
    if (FOff != 0) FVob.Seek(FVob.GetPosition() - 1);
  }
  pdwBytesRead = done;
  return S_OK;
}

std::int64_t TVTSStream::Size(std::int64_t& pSizeAvailable) {
  TBCAutoLock l(&FLock);
  pSizeAvailable = FVob.GetLength() * kDvdBlockSize;
  return pSizeAvailable;
}

TVTSReader::TVTSReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr)
    : TAsyncFileReader(pName, pUnk, aStream, phr, 0) {}

HRESULT TVTSReader::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(pszFileName);
  TBCAutoLock l(&FcsFilter);
  SetStreamMediaType(Fmt, MEDIASUBTYPE_MPEG2_PROGRAM);
  try {
    auto* stream = new TVTSStream;
    FIo->SetStream(stream);  // the stream stays with the engine, loaded or not
    return stream->Load(FFileName) ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}
