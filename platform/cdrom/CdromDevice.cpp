/*
 * Answers three device control codes through libcdio. OpenDriveDevice resolves a letter to a path,
 * opens it and puts a DriveDevice into the handle table. DeviceIoControl looks the object up by
 * handle, takes its lock and passes the request to one reader per code. The readers check the
 * caller's buffer sizes before touching the buffers, and report trouble through fail, which sets
 * the last error and returns FALSE. The libcdio handle is owned by the DriveDevice and closed in
 * its destructor.
 */
#include "platform/cdrom/CdromDevice.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include "platform/cdrom/CdTextPacks.h"
#include "platform/cdrom/Drives.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/KernelObject.h"
#include "platform/win32/LastError.h"

using namespace zuv::win32;

namespace {
class DriveDevice : public KernelObject {
 public:
  ~DriveDevice() override {
    if (cdio) cdio_destroy(cdio);
  }
  std::mutex lock;  // libcdio objects are not for several threads at once
  CdIo_t* cdio = nullptr;
};

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Minutes and seconds count from 150 frames before sector 0, so sector 0 is 0:02:00. Sector 10000
// gives 10150 frames, which is 2:15:25.
void putMsf(std::uint8_t* address, lba_t lba) {
  const lba_t frames = lba + CDIO_PREGAP_SECTORS;
  address[0] = 0;
  address[1] = std::uint8_t(frames / (60 * 75));
  address[2] = std::uint8_t(frames / 75 % 60);
  address[3] = std::uint8_t(frames % 75);
}

BOOL readToc(CdIo_t* cdio, void* out, DWORD outSize, DWORD* returned) {
  // The smallest accepted buffer is 12 bytes: the 4-byte head and one track entry.
  if (!out || outSize < 4 + sizeof(TRACK_DATA)) return fail(ERROR_INSUFFICIENT_BUFFER);
  const track_t first = cdio_get_first_track_num(cdio), last = cdio_get_last_track_num(cdio);
  if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK || last < first) return fail(ERROR_NOT_READY);
  CDROM_TOC toc{};
  toc.FirstTrack = first;
  toc.LastTrack = last;
  int n = 0;
  // Runs one step past the last track to add the lead-out, whose address tells the reader where
  // the last track ends. 99 tracks and the lead-out just fill the array.
  for (int t = first; t <= last + 1 && n < MAXIMUM_NUMBER_TRACKS; ++t, ++n) {
    TRACK_DATA& d = toc.TrackData[n];
    const track_t track = t > last ? CDIO_CDROM_LEADOUT_TRACK : track_t(t);
    d.TrackNumber = track;
    std::uint8_t control = 0;
    if (track != CDIO_CDROM_LEADOUT_TRACK) {
      // Control bits: 4 marks a data track, 2 permits copying, 1 means pre-emphasis. The lead-out
      // keeps 0.
      if (cdio_get_track_format(cdio, track) != TRACK_FORMAT_AUDIO) control |= 4;
      if (cdio_get_track_preemphasis(cdio, track) == CDIO_TRACK_FLAG_TRUE) control |= 1;
      if (cdio_get_track_copy_permit(cdio, track) == CDIO_TRACK_FLAG_TRUE) control |= 2;
    }
    d.ControlAdr = std::uint8_t(0x10 | control);  // address type 1: a position
    // libcdio's LBA already includes the 150 pregap sectors and putMsf adds them again, so they
    // come off here.
    putMsf(d.Address, cdio_get_track_lba(cdio, track) - CDIO_PREGAP_SECTORS);
  }
  const DWORD size = DWORD(4 + n * sizeof(TRACK_DATA));
  // Ten tracks and the lead-out make 4 + 11 * 8 = 92 bytes, and the stored length is 90, without
  // the field itself.
  toc.Length[0] = std::uint8_t((size - 2) >> 8);
  toc.Length[1] = std::uint8_t(size - 2);
  // A short buffer gets the front part and the call still succeeds; the length inside still tells
  // the full size.
  const DWORD copied = std::min(size, outSize);
  std::memcpy(out, &toc, copied);
  if (returned) *returned = copied;
  return TRUE;
}

QByteArray cdTextOf(CdIo_t* cdio) {
  // The drive's own packs are preferred. Their first two bytes count what follows them, hence the
  // + 2, and the buffer libcdio allocated is freed once copied.
  if (uint8_t* raw = cdio_get_cdtext_raw(cdio)) {
    const int length = (raw[0] << 8 | raw[1]) + 2;
    QByteArray packs(reinterpret_cast<const char*>(raw), length);
    std::free(raw);
    return packs;
  }
  // Without raw packs, the texts libcdio has parsed are packed again.
  const cdtext_t* text = cdio_get_cdtext(cdio);
  const track_t last = cdio_get_last_track_num(cdio);
  if (!text || last == CDIO_INVALID_TRACK) return {};
  static const std::pair<int, cdtext_field_t> kFields[] = {
      {0x80, CDTEXT_FIELD_TITLE},    {0x81, CDTEXT_FIELD_PERFORMER}, {0x82, CDTEXT_FIELD_SONGWRITER},
      {0x83, CDTEXT_FIELD_COMPOSER}, {0x84, CDTEXT_FIELD_ARRANGER},  {0x85, CDTEXT_FIELD_MESSAGE},
      {0x86, CDTEXT_FIELD_DISCID},   {0x8E, CDTEXT_FIELD_UPC_EAN}};
  TCdTextFields fields;
  for (const auto& [type, field] : kFields) {
    // Index 0 is the disc itself, so the vector is one longer than the last track number.
    std::vector<QString> tracks(std::size_t(last) + 1);
    bool any = false;
    for (int t = 0; t <= last; ++t)
      if (const char* s = cdtext_get_const(text, field, track_t(t)); s && *s) {
        tracks[std::size_t(t)] = QString::fromUtf8(s);
        any = true;
      }
    // A type without any text is left out; otherwise it would yield packs holding nothing but
    // terminators.
    if (any) fields[type] = std::move(tracks);
  }
  return BuildCdTextPacks(fields, last, CP_ACP);
}

BOOL readTocEx(CdIo_t* cdio, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) {
  if (!in || inSize < sizeof(CDROM_READ_TOC_EX)) return fail(ERROR_INVALID_PARAMETER);
  CDROM_READ_TOC_EX request{};
  // Copied out because the caller's pointer need not be aligned for the struct.
  std::memcpy(&request, in, sizeof(request));
  if ((request.FormatMsf & 0x0F) != CDROM_READ_TOC_EX_FORMAT_CDTEXT) return fail(ERROR_INVALID_FUNCTION);
  // Two bytes are enough for the length field, so a caller can ask for the size first and then
  // call again with length + 2 bytes.
  if (!out || outSize < 2) return fail(ERROR_INSUFFICIENT_BUFFER);
  const QByteArray packs = cdTextOf(cdio);
  if (packs.isEmpty()) return fail(ERROR_INVALID_DATA);  // no CD-Text on the disc
  const DWORD copied = std::min(DWORD(packs.size()), outSize);
  std::memcpy(out, packs.constData(), copied);
  if (returned) *returned = copied;
  return TRUE;
}

BOOL rawRead(CdIo_t* cdio, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) {
  if (!in || inSize < sizeof(RAW_READ_INFO)) return fail(ERROR_INVALID_PARAMETER);
  RAW_READ_INFO info{};
  std::memcpy(&info, in, sizeof(info));
  // Offsets count 2048 bytes per sector although each sector delivers 2352: offset 20480 means
  // sector 10.
  const std::int64_t first = info.DiskOffset.QuadPart / 2048;
  // The limit of 64 sectors also keeps the size computed below small, at most 150528 bytes, and
  // the upper bound on first makes the later cast to lsn_t lossless.
  if (info.SectorCount == 0 || info.SectorCount > 64 || first < 0 || first > 0x7FFFFFFF) return fail(ERROR_INVALID_PARAMETER);
  if (!out || outSize < info.SectorCount * DWORD(kRawSectorSize)) return fail(ERROR_INSUFFICIENT_BUFFER);
  const lsn_t end = cdio_get_disc_last_lsn(cdio);
  // The sum is done in 64 bits, so a start near the upper bound cannot wrap and pass the check.
  if (end == CDIO_INVALID_LSN || first + info.SectorCount > std::int64_t(end)) return fail(ERROR_INVALID_PARAMETER);
  if (cdio_read_audio_sectors(cdio, out, lsn_t(first), info.SectorCount) != DRIVER_OP_SUCCESS) return fail(ERROR_READ_FAULT);
  if (returned) *returned = info.SectorCount * DWORD(kRawSectorSize);
  return TRUE;
}
}  // namespace

HANDLE OpenDriveDevice(const QString& name) {
  const QChar letter = DriveLetterOf(name);
  const QString target = letter.isNull() ? QString() : DriveTarget(letter);
  // DriveTarget returns a mapped path unchecked, so existence is tested here.
  if (target.isEmpty() || !QFileInfo::exists(target)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (QFileInfo(target).isDir()) {  // a folder stands for a mounted disc, not a drive
    SetLastError(ERROR_NOT_READY);
    return INVALID_HANDLE_VALUE;
  }
  // The log level is a libcdio global, so it is set once, before the first open.
  static std::once_flag quiet;
  std::call_once(quiet, [] { cdio_loglevel_default = CDIO_LOG_ERROR; });
  auto device = std::make_shared<DriveDevice>();
  // DRIVER_UNKNOWN lets libcdio find the driver itself, since the target may be a device or an
  // image.
  device->cdio = cdio_open(QFile::encodeName(target).constData(), DRIVER_UNKNOWN);
  if (!device->cdio) {
    SetLastError(ERROR_NOT_READY);
    return INVALID_HANDLE_VALUE;
  }
  return insertHandle(device);
}

BOOL DeviceIoControl(HANDLE handle, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                     DWORD* bytesReturned, void*) {
  // Cleared first, so every failing path leaves a count of zero.
  if (bytesReturned) *bytesReturned = 0;
  const auto device = lookupHandleAs<DriveDevice>(handle);
  if (!device) return fail(ERROR_INVALID_HANDLE);
  // The mutex belongs to one DriveDevice: calls on the same handle take turns, while a separately
  // opened drive is not held up.
  std::lock_guard l(device->lock);
  switch (code) {
    case IOCTL_CDROM_READ_TOC: return readToc(device->cdio, out, outSize, bytesReturned);
    case IOCTL_CDROM_READ_TOC_EX: return readTocEx(device->cdio, in, inSize, out, outSize, bytesReturned);
    case IOCTL_CDROM_RAW_READ: return rawRead(device->cdio, in, inSize, out, outSize, bytesReturned);
    default: return fail(ERROR_INVALID_FUNCTION);
  }
}
