/*
 * Plays the first media member of a disc image through the bound PProc functions. Load opens the
 * image, looks through its directory for a name that IsISOMediaFile accepts, and sets a TISOStream
 * over that member into the engine. The stream works on the image handle in FISOHandle, so the
 * stream has to go before the handle is closed.
 */
#include "foundation/pproc/ISOStream.h"
#include "foundation/pproc/PProcBindings.h"
#include "sources/archive/ContainerReaders.h"
#include <vector>

namespace {
// A member's name: 260 UTF-16 characters at byte 520 of its file record.
constexpr std::size_t kRecordSize = 2048, kNameAt = 520, kNameChars = 260;
}  // namespace

TISOFileReader::TISOFileReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr)
    : TAsyncFileReader(pName, pUnk, aStream, phr, 0) {}

TISOFileReader::~TISOFileReader() {
  // Stream first, then the image it reads from.
  FIo->SetStream(nullptr);
  CloseISOArchive(FISOHandle);
}

TStream* OpenFirstISOMediaMember(const QString& path, void*& isoHandle, std::int32_t israwsize) {
  LoadPProcDLL();
  const TPProcBindings& b = PProcBindings();
  const std::u16string name16 = path.toStdU16String();
  if (!b.OpenArchive || !b.CanYouHandleThisFile || !b.LoadDirectory || !b.GetFileRecord ||
      !b.CanYouHandleThisFile(name16.c_str()))
    return nullptr;
  // Reached only after the new file was accepted; a refused one leaves the image opened before
  // untouched.
  if (isoHandle && b.CloseArchive) b.CloseArchive(isoHandle);
  isoHandle = b.OpenArchive(name16.c_str());
  const std::int32_t count = isoHandle ? b.LoadDirectory(isoHandle) : 0;
  std::vector<std::uint8_t> record(kRecordSize);
  for (std::int32_t i = 0; i < count; ++i) {
    // Cleared for each member, so no name of the one before can remain.
    std::fill(record.begin(), record.end(), 0);
    if (b.GetFileRecord(isoHandle, record.data(), i) <= 0) continue;
    const auto* name = reinterpret_cast<const char16_t*>(record.data() + kNameAt);
    // The name ends at a zero or after 260 characters, at byte 520 + 520 = 1040 of the 2048-byte
    // record.
    std::size_t n = 0;
    while (n < kNameChars && name[n]) ++n;
    if (IsISOMediaFile(QString::fromUtf16(name, qsizetype(n)))) return new TISOStream(isoHandle, i, israwsize);
  }
  // The image stays open in isoHandle even without a match; the next open or CloseISOArchive
  // closes it.
  return nullptr;
}

void CloseISOArchive(void*& isoHandle) {
  if (isoHandle && PProcBindings().CloseArchive) PProcBindings().CloseArchive(isoHandle);
  isoHandle = nullptr;
}

HRESULT TISOFileReader::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(pszFileName);
  TBCAutoLock l(&FcsFilter);
  // The open below may close the image that the old stream reads from.
  FIo->SetStream(nullptr);
  TAsyncFileStream* stream = nullptr;
  try {
    if (TStream* member = OpenFirstISOMediaMember(FFileName, FISOHandle, 0)) stream = new TAsyncFileStream(member);
  } catch (...) {
    stream = nullptr;
  }
  if (!stream) return E_FAIL;
  FIo->SetStream(stream);
  SetLoadedMediaType(stream, pmt);
  return S_OK;
}
