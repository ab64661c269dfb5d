/*
 * Presents the payload of raw XA sectors as one continuous byte stream. Load picks the source and
 * counts its whole sectors; DetectCDXASubtype then probes it through SetPointer and Read, and
 * where it finds a signature it makes that sector position 0. Read turns positions into sectors
 * and copies out of a one-sector buffer that ReadSector fills. The filters put a TCDXAStream into
 * the engine first and then take over the subtype it found.
 */
#include "sources/disc/CDXAReader.h"

#include <cstring>
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/HandleStream.h"
#include "platform/win32/Path.h"
#include "sources/archive/ContainerReaders.h"
#include "sources/async/AsyncSubtype.h"
#include "sources/disc/CdromEdc.h"

namespace {
constexpr int kScanSectors = 1000, kEdcAt = 2348, kReadsPerSector = 3;

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
}  // namespace

// The sum is done in 64 bits, so a data size near 4 GiB cannot wrap. Two sectors of data give 4704
// at offset 40 and 4740 at offset 4.
bool IsCDXAHeader(const std::uint8_t* h) {
  return std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "CDXA", 4) == 0 &&
         std::uint64_t(le32(h + 4)) == std::uint64_t(le32(h + 40)) + 36;
}

TCDXAStream::TCDXAStream() = default;

TCDXAStream::~TCDXAStream() { CloseSource(); }

void TCDXAStream::CloseSource() {
  FFile.reset();
  FStream.reset();
}

bool TCDXAStream::Load(const QString& FileName, TStream* aStream) {
  TBCAutoLock l(&FLock);
  CloseSource();
  std::uint8_t head[kXaHeaderSize] = {};
  std::int64_t sectors = 0;
  if (aStream) {
    FStream.reset(aStream);
    FStream->Seek(0, soBeginning);
    const bool header = FStream->Read(head, kXaHeaderSize) == kXaHeaderSize && IsCDXAHeader(head);
    // A member without the header is taken as bare sectors from its first byte on; a file opened
    // by name is refused without it.
    FHeaderSize = header ? kXaHeaderSize : 0;
    sectors = (FStream->GetSize() - FHeaderSize) / kXaSectorSize;
  } else {
    try {
      FFile = std::make_unique<TFileStream>(ToNativePath(FileName), fmOpenRead | fmShareDenyNone);
    } catch (...) {
      return false;
    }
    if (FFile->Read(head, kXaHeaderSize) != kXaHeaderSize || !IsCDXAHeader(head)) {
      CloseSource();
      return false;
    }
    FHeaderSize = kXaHeaderSize;
    sectors = (FFile->GetSize() - kXaHeaderSize) / kXaSectorSize;
  }
  FnFirstSector = 0;
  // The buffer may still hold a sector of the previous source. No sector has the number -1, so the
  // next Read has to fetch its own.
  FnBufferedSector = -1;
  // The division above dropped a trailing partial sector: ten sectors and 100 odd bytes after the
  // header give 23240 bytes of payload.
  FllLength = std::max<std::int64_t>(sectors, 0) * kXaPayloadSize;
  if (DetectCDXASubtype()) {
    FllPosition = 0;
    FnBufferedSector = -1;
    return true;
  }
  FllPosition = FllLength = 0;
  CloseSource();
  return false;
}

bool TCDXAStream::DetectCDXASubtype() {
  // Load already holds FLock and SetPointer and Read take it once more, so the lock has to be
  // re-entrant.
  TBCAutoLock l(&FLock);
  Fsubtype = GUID_NULL;
  std::uint8_t block[kXaPayloadSize];
  DWORD got = 0;
  // Read adds FnFirstSector to each sector it computes, so position 0 becomes sector k and the
  // length has to shrink with it. With 100 sectors and a start at sector 3 it falls from 232400 to
  // 225428.
  auto skipTo = [&](std::int64_t k) {
    FnFirstSector = k;
    FllLength -= k * kXaPayloadSize;
  };
  for (std::int64_t k = 0; k < kScanSectors; ++k) {
    if (SetPointer(k * kXaPayloadSize) != S_OK || Read(block, kXaPayloadSize, FALSE, got) != S_OK) break;
    if (std::memcmp(block, "\x00\x00\x01\xBA", 4) == 0) {
      skipTo(k);
      Fsubtype = MEDIASUBTYPE_MPEG1System;
      // Positions now count from the pack start, so s = 0 reads sector k again, this time to find
      // the picture size.
      for (std::int64_t s = 0; s < kScanSectors; ++s) {
        if (SetPointer(s * kXaPayloadSize) != S_OK || Read(block, kXaPayloadSize, FALSE, got) != S_OK) break;
        int width = 0, height = 0;
        if (!FindMpegSequenceSize(block, kXaPayloadSize, width, height)) continue;
        // One side over the limit is enough: 352x288 stays MPEG-1, 352x480 becomes a program
        // stream.
        if (width > 384 || height > 288) Fsubtype = MEDIASUBTYPE_MPEG2_PROGRAM;
        return true;
      }
      return false;
    }
    if (std::memcmp(block, "OggS", 4) == 0 || std::memcmp(block, "\x1A\x45\xDF\xA3", 4) == 0) {
      skipTo(k);
      Fsubtype = block[0] == 'O' ? kSubtypeOgg : kSubtypeMatroska;
      return true;
    }
    if (std::memcmp(block, "RIFF", 4) == 0 && std::memcmp(block + 8, "AVI ", 4) == 0) {
      // The file ends where its RIFF size says, within the sectors from its start on.
      skipTo(k);
      FllLength = std::min<std::int64_t>(FllLength, std::int64_t(le32(block + 4)) + 8);
      Fsubtype = MEDIASUBTYPE_Avi;
      return true;
    }
  }
  // Reached only when no scanned sector began with a signature above, so the whole payload is
  // matched.
  FnFirstSector = 0;
  if (MatchStreamCheckBytes(this, FllLength, Fsubtype)) return true;
  Fsubtype = GUID_NULL;
  return false;
}

HRESULT TCDXAStream::SetPointer(std::int64_t llPos) {
  TBCAutoLock l(&FLock);
  // The end itself is refused. An empty stream rejects even position 0, and the detection loops
  // stop by themselves after the last sector.
  if (llPos < 0 || llPos >= FllLength) return S_FALSE;
  FllPosition = llPos;
  return S_OK;
}

// Fails only when there is no source. A sector whose code is still wrong after three reads is
// delivered as it came, and a short read leaves zeros behind the bytes that arrived, so one bad
// sector does not end the stream.
bool TCDXAStream::ReadSector(std::int64_t sector) {
  TStream* source = FStream ? FStream.get() : FFile.get();
  if (!source) return false;
  for (int attempt = 0; attempt < kReadsPerSector; ++attempt) {
    std::memset(Fsector, 0, sizeof(Fsector));
    if (source->Seek(sector * kXaSectorSize + FHeaderSize, soBeginning) < 0 ||
        source->Read(Fsector, kXaSectorSize) != kXaSectorSize)
      break;
    // A stored code of 0 means the sector carries none.
    if (le32(Fsector + kEdcAt) == 0 || CdromEdc(Fsector + 16, kXaSectorSize - 16) == 0) break;
  }
  FnBufferedSector = sector;
  return true;
}

HRESULT TCDXAStream::Read(void* pbBuffer, DWORD dwBytesToRead, BOOL, DWORD& pdwBytesRead) {
  TBCAutoLock l(&FLock);
  auto* out = static_cast<std::uint8_t*>(pbBuffer);
  DWORD done = 0;
  while (FllPosition < FllLength && done < dwBytesToRead) {
    // Position 5000 with FnFirstSector 3 gives sector 2 + 3 = 5 and offset 352, leaving 1972
    // payload bytes to copy from that sector.
    const std::int64_t sector = FllPosition / kXaPayloadSize + FnFirstSector;
    const int offset = int(FllPosition % kXaPayloadSize);
    if (sector != FnBufferedSector && !ReadSector(sector)) break;
    const DWORD n = DWORD(std::min<std::int64_t>({kXaPayloadSize - offset, dwBytesToRead - done, FllLength - FllPosition}));
    std::memcpy(out + done, Fsector + kXaPayloadAt + offset, n);
    done += n;
    FllPosition += n;
  }
  pdwBytesRead = done;
  return done == dwBytesToRead ? S_OK : S_FALSE;
}

std::int64_t TCDXAStream::Size(std::int64_t& pSizeAvailable) {
  TBCAutoLock l(&FLock);
  pSizeAvailable = FllLength;
  return FllLength;
}

TCDXAReader::TCDXAReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr)
    : TAsyncFileReader(pName, pUnk, aStream, phr, 0) {}

HRESULT TCDXAReader::LoadStream(TStream* member) {
  Fmt = TBCMediaType();
  std::memset(static_cast<AM_MEDIA_TYPE*>(&Fmt), 0, sizeof(AM_MEDIA_TYPE));
  Fmt.majortype = MEDIATYPE_Stream;
  Fmt.bFixedSizeSamples = TRUE;
  Fmt.lSampleSize = 1;
  auto* stream = new TCDXAStream;
  // The engine has the stream before Load runs, so a failed load needs no cleanup here.
  FIo->SetStream(stream);
  if (!stream->Load(FFileName, member)) return E_FAIL;
  Fmt.subtype = stream->Subtype();
  return S_OK;
}

HRESULT TCDXAReader::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(pszFileName);
  TBCAutoLock l(&FcsFilter);
  try {
    return LoadStream(nullptr);
  } catch (...) {
    return E_FAIL;
  }
}

TISOCDXAReader::TISOCDXAReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr)
    : TCDXAReader(pName, pUnk, aStream, phr) {}

TISOCDXAReader::~TISOCDXAReader() {
  FIo->SetStream(nullptr);  // the member streams read from the image
  CloseISOArchive(FISOHandle);
}

HRESULT TISOCDXAReader::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(pszFileName);
  TBCAutoLock l(&FcsFilter);
  FIo->SetStream(nullptr);  // before the image it reads from may close
  try {
    TStream* member = OpenFirstISOMediaMember(FFileName, FISOHandle, 1);
    if (!member) return E_FAIL;
    return LoadStream(member);
  } catch (...) {
    return E_FAIL;
  }
}
