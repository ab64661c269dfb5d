// "Unrardll.dll": RAR archives read through libarchive, an entry at a time, its data handed to
// the caller's callback in blocks.
#include "foundation/zip/UnrarApi.h"
#include <archive.h>
#include <archive_entry.h>
#include <QString>
#include <cstring>
#include <vector>
#include "platform/win32/Library.h"

namespace {
// Upper bound on what one callback call receives: an entry of 150000 bytes can arrive as 65536,
// 65536 and 18928.
constexpr std::size_t kBlock = 65536;

// The handle the caller holds: openArchiveEx allocates it, closeArchive frees it together with the
// libarchive reader.
struct TArchive {
  archive* a = nullptr;
  unrar::TCallback callback = nullptr;
  std::intptr_t user = 0;
  bool headerRead = false;  // an entry was read and is not processed yet
};

// OpenResult is set to BadArchive first, so a failed open leaves that code beside the null return.
// The wide name wins when both are given.
void* openArchiveEx(unrar::TOpenArchiveData* data) {
  if (!data) return nullptr;
  data->OpenResult = unrar::BadArchive;
  const QString name = data->ArcNameW ? QString::fromUtf16(data->ArcNameW) : QString::fromLocal8Bit(data->ArcName);
  auto* h = new TArchive();
  h->a = archive_read_new();
  // Just the RAR and RAR5 readers are enabled, so libarchive does not recognise a zip or tar file
  // here.
  archive_read_support_format_rar(h->a);
  archive_read_support_format_rar5(h->a);
  if (archive_read_open_filename(h->a, name.toLocal8Bit().constData(), 1 << 16) != ARCHIVE_OK) {
    archive_read_free(h->a);
    delete h;
    return nullptr;
  }
  data->OpenResult = 0;
  return h;
}

int closeArchive(void* handle) {
  auto* h = static_cast<TArchive*>(handle);
  if (!h) return unrar::BadArchive;
  archive_read_free(h->a);
  delete h;
  return 0;
}

// Must come before processFile, which works on the entry read here. A warning still counts as a
// read entry; the end of the archive or an error clears headerRead, so processFile then refuses.
int readHeaderEx(void* handle, unrar::THeaderData* header) {
  auto* h = static_cast<TArchive*>(handle);
  if (!h || !header) return unrar::BadArchive;
  if (h->headerRead) archive_read_data_skip(h->a);
  archive_entry* e = nullptr;
  const int r = archive_read_next_header(h->a, &e);
  h->headerRead = r == ARCHIVE_OK || r == ARCHIVE_WARN;
  if (r == ARCHIVE_EOF) return unrar::EndOfArchive;
  if (!h->headerRead) return unrar::BadData;
  // Zeroing supplies the terminators of both names, as the copies below bring none.
  std::memset(header, 0, sizeof *header);
  const QString name = QString::fromUtf8(archive_entry_pathname_utf8(e) ? archive_entry_pathname_utf8(e) : "");
  const std::u16string wide = name.left(1023).toStdU16String();
  std::memcpy(header->FileNameW, wide.data(), wide.size() * 2);
  const QByteArray local = name.toLocal8Bit().left(1023);
  std::memcpy(header->FileName, local.constData(), std::size_t(local.size()));
  // The size goes out in two halves: 5368709120 bytes (5 GiB) give UnpSizeHigh 1 and UnpSize
  // 1073741824.
  const std::uint64_t size = std::uint64_t(archive_entry_size(e));
  header->UnpSize = std::uint32_t(size);
  header->UnpSizeHigh = std::uint32_t(size >> 32);
  return 0;
}

// Uses up the entry: a second call without a new header returns BadArchive. The two path arguments
// are ignored; without a callback the data is read and dropped.
int processFile(void* handle, int operation, char*, char*) {
  auto* h = static_cast<TArchive*>(handle);
  if (!h || !h->headerRead) return unrar::BadArchive;
  h->headerRead = false;
  if (operation == int(unrar::SkipEntry)) return archive_read_data_skip(h->a) == ARCHIVE_OK ? 0 : unrar::BadData;
  std::vector<char> block(kBlock);
  for (;;) {
    const la_ssize_t n = archive_read_data(h->a, block.data(), block.size());
    if (n == 0) return 0;
    if (n < 0) return unrar::BadData;
    // The callback returns 1 to go on; any other value ends the entry with BadData, the same code
    // as a read error. The block is reused, so the callback must copy what it wants to keep.
    if (h->callback && h->callback(unrar::ProcessData, h->user, std::intptr_t(block.data()), n) != 1) return unrar::BadData;
  }
}

void setCallback(void* handle, unrar::TCallback callback, std::intptr_t user) {
  if (auto* h = static_cast<TArchive*>(handle)) {
    h->callback = callback;
    h->user = user;
  }
}
}  // namespace

void RegisterUnrarModule() {
  RegisterVirtualModule(QStringLiteral("Unrardll.dll"), {{"RAROpenArchiveEx", ExportAddress(&openArchiveEx)},
                                                         {"RARCloseArchive", ExportAddress(&closeArchive)},
                                                         {"RARReadHeaderEx", ExportAddress(&readHeaderEx)},
                                                         {"RARProcessFile", ExportAddress(&processFile)},
                                                         {"RARSetCallback", ExportAddress(&setCallback)}});
}
