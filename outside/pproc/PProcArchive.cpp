// "PProcDLL.dll"'s disc-image archive interface: the files of an ISO image (2048-byte sectors)
// or of a BIN/CUE or NRG image (raw 2352-byte sectors, readable raw for video CDs), through
// libiso9660 and libcdio.
#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "outside/pproc/PProcModules.h"

namespace {

constexpr int kCooked = ISO_BLOCKSIZE, kRaw = CDIO_CD_FRAMESIZE_RAW;

struct TMember {
  std::u16string name;  // folders joined with backslashes
  lsn_t lsn;
  std::uint32_t size;
  std::uint32_t sectors;
};

// A successful open sets exactly one of iso and cdio, and the methods choose their library calls
// by which one it is. The members are filled by LoadDirectory, and their positions in the vector
// are the indexes callers use.
struct TArchive {
  iso9660_t* iso = nullptr;  // an ISO image
  CdIo_t* cdio = nullptr;    // a CD image
  std::int64_t physical = 0;
  std::vector<TMember> members;
  ~TArchive() {
    if (iso) iso9660_close(iso);
    if (cdio) cdio_destroy(cdio);
  }

  // The caller frees the list with iso9660_filelist_free; null means the folder could not be read.
  CdioList_t* readdir(const std::string& path) {
    return iso ? iso9660_ifs_readdir(iso, path.c_str()) : iso9660_fs_readdir(cdio, path.c_str());
  }
  // Every file below path, depth first in directory order; depth bounds a looping image.
  void walk(const std::string& path, const QString& prefix, int depth) {
    // Both bounds are tested on entering a folder, so a folder already being listed is finished
    // even when it passes the member bound.
    if (depth > 32 || members.size() > 100000) return;
    CdioList_t* entries = readdir(path);
    if (!entries) return;
    for (CdioListNode_t* n = _cdio_list_begin(entries); n; n = _cdio_list_node_next(n)) {
      const auto* st = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(n));
      QString name = QString::fromLocal8Bit(st->filename);
      if (name == QLatin1String(".") || name == QLatin1String("..") || name.isEmpty()) continue;
      // The path for the library keeps the name just as the image gave it, while the name shown
      // loses its version: "README.TXT;1" becomes "README.TXT".
      const std::string inner = path + st->filename;
      if (const qsizetype version = name.indexOf(u';'); version >= 0) name.truncate(version);
      if (st->type == iso9660_stat_s::_STAT_DIR) {
        // The library's path uses slashes and the prefix backslashes, each ending in its separator
        // so that the next name can simply be appended.
        walk(inner + "/", prefix + name + u'\\', depth + 1);
      } else {
        const QString full = prefix + name;
        members.push_back({full.toStdU16String(), st->lsn, st->size, st->secsize});
      }
    }
    // Freed after the loop only, since st points into the list.
    iso9660_filelist_free(entries);
  }

  // count bytes of member m from pos (cooked or raw sectors) into out; bytes delivered.
  int read(const TMember& m, std::int64_t pos, int count, std::uint8_t* out, bool raw) {
    // Raw reading exists for CD images only; for an ISO image the request falls back to cooked
    // sectors.
    raw = raw && cdio;
    const int sector = raw ? kRaw : kCooked;
    // In raw mode whole sectors count, not the file's length: a file of 5000 bytes in 3 sectors
    // has 7056 raw bytes but 5000 cooked ones. Position and count are measured in the same mode.
    const std::int64_t size = raw ? std::int64_t(m.sectors) * kRaw : m.size;
    if (pos < 0 || count <= 0 || pos >= size) return 0;
    count = int(std::min<std::int64_t>(count, size - pos));
    // One raw sector, which also has room for a cooked one.
    std::vector<std::uint8_t> buf(kRaw);
    int done = 0;
    while (done < count) {
      const std::int64_t at = pos + done;
      const lsn_t lsn = m.lsn + lsn_t(at / sector);
      // Only the first sector can start in the middle. Cooked position 5000 lies in the file's
      // third sector (5000 / 2048 = 2) with 904 bytes to skip, so at most 1144 are taken from it;
      // later rounds start at 0.
      const int skip = int(at % sector), take = std::min(count - done, sector - skip);
      bool ok;
      if (iso) ok = iso9660_iso_seek_read(iso, buf.data(), lsn, 1) == kCooked;
      else if (raw) ok = cdio_read_audio_sectors(cdio, buf.data(), lsn, 1) == DRIVER_OP_SUCCESS;
      else ok = cdio_read_data_sectors(cdio, buf.data(), lsn, kCooked, 1) == DRIVER_OP_SUCCESS;
      // An unreadable sector ends the read, and the caller gets the count of bytes delivered
      // before it, which may be 0.
      if (!ok) break;
      std::memcpy(out + done, buf.data() + skip, size_t(take));
      done += take;
    }
    return done;
  }
};

QString pathOf(const char16_t* path) { return path ? QString::fromUtf16(path) : QString(); }

bool isCdImage(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("cue") || suffix == QLatin1String("bin") || suffix == QLatin1String("nrg");
}

// Judges by suffix and by the file being there, without looking inside, so OpenArchive can still
// return null for a file accepted here.
int CanYouHandleThisFile(const char16_t* path) {
  const QString p = pathOf(path);
  const QString suffix = QFileInfo(p).suffix().toLower();
  return (suffix == QLatin1String("iso") || isCdImage(p)) && QFileInfo(p).isFile();
}

// The library's own handler ends the process on an error ("not a CUE file" for any .bin that is
// no disc image): a failed open must only fail.
void quietCdioLog(cdio_log_level_t, const char*) {}

void* OpenArchive(const char16_t* path) {
  const QString p = pathOf(path);
  const QByteArray native = p.toLocal8Bit();
  auto* a = new TArchive;
  if (isCdImage(p)) {
    // A static's initialiser runs once, so the handler is installed at the first CD image and
    // before cdio_open can log anything. It applies to the whole process.
    static const cdio_log_handler_t previous = cdio_log_set_handler(quietCdioLog);
    (void)previous;
    a->cdio = cdio_open(native.constData(), DRIVER_UNKNOWN);
    // The size is worked out in raw sectors from the disc's last sector number, whereas an ISO
    // image reports the size of its file.
    if (a->cdio) a->physical = std::int64_t(cdio_get_disc_last_lsn(a->cdio)) * kRaw;
  } else {
    a->iso = iso9660_open_ext(native.constData(), ISO_EXTENSION_ALL);
    a->physical = QFileInfo(p).size();
  }
  if (!a->iso && !a->cdio) {
    delete a;
    return nullptr;
  }
  return a;
}

int LoadDirectory(void* h) {
  auto* a = static_cast<TArchive*>(h);
  if (!a) return 0;
  // Cleared first, so a second call lists afresh instead of doubling the members. Until the first
  // call the list is empty and the functions that take an index return 0.
  a->members.clear();
  a->walk("/", QString(), 0);
  return int(a->members.size());
}

// The record: the name at byte 520 (260 UTF-16 characters), the size at byte 1048.
int GetFileRecord(void* h, std::uint8_t* record, int index) {
  auto* a = static_cast<TArchive*>(h);
  if (!a || !record || index < 0 || size_t(index) >= a->members.size()) return 0;
  const TMember& m = a->members[size_t(index)];
  // The field is zeroed before the copy, and at most 259 characters (518 of its 520 bytes) are
  // copied, so the name always ends in a zero. The record must have at least 1052 bytes.
  std::memset(record + 520, 0, 520);
  std::memcpy(record + 520, m.name.data(), std::min<size_t>(m.name.size(), 259) * 2);
  // The field is a signed 32-bit number, so larger sizes are held at 0x7FFFFFFF instead of turning
  // negative.
  const std::int32_t size = std::int32_t(std::min<std::uint32_t>(m.size, 0x7FFFFFFF));
  std::memcpy(record + 1048, &size, 4);
  return 1;
}

int ReadArchiveData(void* h, int index, std::int64_t position, int count, void* buffer, int raw) {
  auto* a = static_cast<TArchive*>(h);
  if (!a || !buffer || index < 0 || size_t(index) >= a->members.size()) return 0;
  return a->read(a->members[size_t(index)], position, count, static_cast<std::uint8_t*>(buffer), raw != 0);
}

std::int64_t GetBlockSize(void* h, int index) {
  auto* a = static_cast<TArchive*>(h);
  if (!a || index < 0 || size_t(index) >= a->members.size()) return 0;
  const TMember& m = a->members[size_t(index)];
  // For a CD image this is the member's length in raw sectors, the same figure that read() uses as
  // its end in raw mode; for an ISO image it is the file's length in bytes.
  return a->cdio ? std::int64_t(m.sectors) * kRaw : m.size;
}

std::int64_t GetPhySile(void* h) { return h ? static_cast<TArchive*>(h)->physical : 0; }

// The destructor closes whichever image is open; null is accepted.
void CloseArchive(void* h) { delete static_cast<TArchive*>(h); }

}  // namespace

void AddPProcArchiveExports(VirtualModuleExports& exports) {
  exports["CanYouHandleThisFile"] = ExportAddress(&CanYouHandleThisFile);
  exports["OpenArchive"] = ExportAddress(&OpenArchive);
  exports["LoadDirectory"] = ExportAddress(&LoadDirectory);
  exports["GetFileRecord"] = ExportAddress(&GetFileRecord);
  exports["ReadArchiveData"] = ExportAddress(&ReadArchiveData);
  exports["GetBlockSize"] = ExportAddress(&GetBlockSize);
  exports["GetPhySile"] = ExportAddress(&GetPhySile);
  exports["CloseArchive"] = ExportAddress(&CloseArchive);
}
