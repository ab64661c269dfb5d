/*
 * Extracts one archive member into FStream through library functions looked up at run time.
 * Loading opens the archive and registers onData with the reader's address; extract then walks the
 * headers and processes the chosen member, while onData appends the unpacked blocks. Listing and
 * extracting share the archive's one forward-moving position, so LoadRarFile has to run again
 * before earlier entries can be reached.
 */
#include "foundation/zip/RarReader.h"
#include <cstring>
#include "foundation/zip/UnZipManager.h"
#include "platform/win32/Library.h"

namespace {
// Members are extracted into memory: one larger than a ZIP member may be ends the extraction.
int onData(std::uint32_t msg, std::intptr_t user, std::intptr_t address, std::intptr_t size) {
  auto* reader = reinterpret_cast<TRARReader*>(user);
  if (msg == unrar::ProcessData && reader && reader->FStream && size > 0) {
    // Checked before the write, so FStream stays within the limit. The -1 stops the library, and
    // extract then drops what had arrived.
    if (reader->FStream->GetSize() + std::int64_t(size) > TUnZipManager::MaxEntrySize) return -1;
    reader->FStream->Write(reinterpret_cast<const void*>(address), std::int32_t(size));
  }
  return 1;
}
}  // namespace

TRARReader::TRARReader() : FStream(std::make_unique<TMemoryStream>()) {}

TRARReader::~TRARReader() { close(); }

void TRARReader::close() {
  // Closing calls into the library, so it has to come before FreeLibrary.
  if (FRarHan && RARCloseArchive) RARCloseArchive(FRarHan);
  FRarHan = nullptr;
  if (FHandle) FreeLibrary(FHandle);
  FHandle = nullptr;
}

bool TRARReader::LoadRarFile(const QString& FileName) {
  close();
  // The current folder is no place to load a library from.
  SetDllDirectoryW(QString());
  FHandle = LoadLibraryW(QStringLiteral("Unrardll.dll"));
  if (!FHandle) return false;
  BindProc(FHandle, RARCloseArchive, "RARCloseArchive");
  BindProc(FHandle, RARReadHeaderEx, "RARReadHeaderEx");
  BindProc(FHandle, RARProcessFile, "RARProcessFile");
  BindProc(FHandle, RARSetCallback, "RARSetCallback");
  // Only this function is required here; the code tests the others for null before calling them.
  if (!BindProc(FHandle, RAROpenArchiveEx, "RAROpenArchiveEx")) return false;
  unrar::TOpenArchiveData data{};
  std::u16string name = FileName.toStdU16String();
  data.ArcNameW = name.data();
  data.OpenMode = unrar::OpenModeExtract;
  FRarHan = RAROpenArchiveEx(&data);
  if (FRarHan && RARSetCallback) RARSetCallback(FRarHan, &onData, reinterpret_cast<std::intptr_t>(this));
  return FRarHan != nullptr;
}

bool TRARReader::GetFileList(QStringList& List) {
  List.clear();
  if (!FRarHan || !RARReadHeaderEx || !RARProcessFile) return false;
  auto header = std::make_unique<unrar::THeaderData>();
  while (RARReadHeaderEx(FRarHan, header.get()) == 0) {
    List << QString::fromUtf16(header->FileNameW);
    // Each header read needs a process call after it, as that is what moves on to the next entry.
    if (RARProcessFile(FRarHan, int(unrar::SkipEntry), nullptr, nullptr) != 0) break;
  }
  return false;
}

// Index 0 is the current entry: after a fresh load, asking for index 0 twice gives the first
// member, then the second.
bool TRARReader::extract(const std::function<bool(const QString&, int)>& chosen) {
  // FStream is null once a caller has taken it over.
  if (!FStream) FStream = std::make_unique<TMemoryStream>();
  FStream->Clear();
  if (!FRarHan || !RARReadHeaderEx || !RARProcessFile) return false;
  auto header = std::make_unique<unrar::THeaderData>();
  for (int index = 0; RARReadHeaderEx(FRarHan, header.get()) == 0; ++index) {
    if (chosen(QString::fromUtf16(header->FileNameW), index)) {
      FStream->Clear();
      // The size is only a hint: the blocks are appended as they come.
      const bool ok = RARProcessFile(FRarHan, int(unrar::TestEntry), nullptr, nullptr) == 0;
      if (!ok) FStream->Clear();
      FStream->Seek(0, soBeginning);
      return ok;
    }
    if (RARProcessFile(FRarHan, int(unrar::SkipEntry), nullptr, nullptr) != 0) return false;
  }
  return false;
}

bool TRARReader::OpenFileAtArchive(const QString& ext) {
  const QString wanted = ext.toUpper();
  return extract([&](const QString& name, int) { return name.toUpper().contains(wanted); });
}

bool TRARReader::OpenFileAtArchiveByIndex(int index) {
  return extract([&](const QString&, int i) { return i == index; });
}
