/*
 * Presents a track of an audio CD as a WAV file: a 44-byte header built in memory, followed by raw
 * sectors read from the drive on demand. Loading turns the track name into a drive and number,
 * reads the table of contents and fixes the sector range and byte length, on which reading,
 * seeking and the size then depend. The read position is shared under a lock. The reader class
 * hands such a stream to the asynchronous file engine, and free functions list a disc's audio
 * tracks and fetch their titles.
 */
#include "sources/disc/CDDAReader.h"

#include <cstring>
#include <limits>
#include "platform/win32/Handle.h"
#include "sources/disc/CDText.h"
#include "sources/disc/StreamMediaType.h"

namespace {
// Disc addresses start two seconds, or 150 frames of 1/75 s, before logical sector 0. Address
// 00:02:00 is frame 150 and thus sector 0.
constexpr std::uint32_t kPregap = 150;

// Lowest byte first, as RIFF wants it, whatever the byte order of the machine: 44100 becomes 44 AC
// 00 00 in hex.
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

// Fills exactly 44 bytes at h. The RIFF size leaves out its own first 8 bytes, hence the 36 added.
// The format is 16-bit stereo PCM: 44100 * 4 = 176,400 bytes a second.
void buildWaveHeader(std::uint8_t* h, std::uint32_t dataLength) {
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, dataLength + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, 2);
  put32(h + 24, 44100);
  put32(h + 28, 176400);
  put16(h + 32, 4);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, dataLength);
}

// Bit 2 marks a data track and bit 0 pre-emphasis, which audio may have. So 0x10 and 0x11 are
// audio, while 0x14 gives 4 and is data.
bool isAudioTrack(const TRACK_DATA& t) { return (t.ControlAdr & 5) <= 1; }

// The TOC entry of track n; the drive lists the tracks from its first one on.
const TRACK_DATA& entryOf(const CDROM_TOC& toc, int n) { return toc.TrackData[n - toc.FirstTrack]; }

// Gives a device path such as \\.\D:, which opens the drive itself and not its root folder.
QString driveName(QChar letter) { return QStringLiteral("\\\\.\\%1:").arg(letter); }

bool readToc(HANDLE drive, CDROM_TOC& toc) {
  DWORD got = 0;
  std::memset(&toc, 0, sizeof(toc));
  // Four bytes are the length and the first and last track numbers; with less, the track range
  // would be unknown.
  return DeviceIoControl(drive, IOCTL_CDROM_READ_TOC, nullptr, 0, &toc, sizeof(toc), &got, nullptr) && got >= 4;
}

// The track number and drive letter of "D:\Track05.cda" or "CDA://D:05"; -1 when unreadable.
int parseTrackName(const QString& name, QChar& drive) {
  const QString upper = name.toUpper();
  if (const qsizetype cda = upper.indexOf(QLatin1String(".CDA")); cda >= 0) {
    // Walks back over the digits before the extension: "D:\TRACK05.CDA" yields "05" and so 5.
    // Without digits the conversion fails and the result is -1.
    qsizetype from = cda;
    while (from > 0 && upper[from - 1].isDigit() && upper[from - 1].unicode() < 128) --from;
    drive = upper.isEmpty() ? QChar() : upper[0];
    bool ok = false;
    const int n = upper.mid(from, cda - from).toInt(&ok);
    return ok ? n : -1;
  }
  if (upper.startsWith(QLatin1String("CDA://"))) {
    drive = upper.size() > 6 ? upper[6] : QChar();
    bool ok = false;
    const int n = upper.mid(8, 3).trimmed().toInt(&ok);
    return ok ? n : -1;
  }
  return -1;
}
}  // namespace

TCDDAStream::TCDDAStream() { buildWaveHeader(Fheader, 0); }

TCDDAStream::~TCDDAStream() { CloseDrive(); }

void TCDDAStream::CloseDrive() {
  if (FhDrive != INVALID_HANDLE_VALUE) CloseHandle(FhDrive);
  FhDrive = INVALID_HANDLE_VALUE;
}

bool TCDDAStream::Load(const QString& FileName, bool ReadTocEx) {
  QChar drive;
  const int track = parseTrackName(FileName, drive);
  if (track < 1 || track > 100 || drive.isNull()) return false;
  if (FhDrive != INVALID_HANDLE_VALUE) {  // a stream is loaded once
    CloseDrive();
    return false;
  }
  FhDrive = OpenDriveDevice(driveName(drive));
  // The order matters: the table is read only from an open drive, and the range test keeps the
  // index in entryOf from going negative.
  if (FhDrive == INVALID_HANDLE_VALUE || !readToc(FhDrive, FTOC) || FTOC.FirstTrack < 1 || track < FTOC.FirstTrack ||
      track > FTOC.LastTrack) {
    CloseDrive();
    return false;
  }
  // A data track is passed for the next audio one, at most four steps on.
  int at = track;
  for (int step = 0; step < 4 && !isAudioTrack(entryOf(FTOC, at)) && at < FTOC.LastTrack && at < 100; ++step) ++at;
  // The entry after the chosen track is read below for its end, so it too must lie within the
  // table.
  if (!isAudioTrack(entryOf(FTOC, at)) || at - FTOC.FirstTrack + 1 >= MAXIMUM_NUMBER_TRACKS) {
    CloseDrive();
    return false;
  }
  FTrackNumber = track;
  const std::uint32_t start = MSFToFrames(entryOf(FTOC, at).Address);
  // A track ends where the next entry starts; after the last track that entry is the lead-out.
  const std::uint32_t stop = MSFToFrames(entryOf(FTOC, at + 1).Address);
  // Computed in 64 bits so that an oversized range is caught below and not wrapped. A track of 4
  // minutes has 18,000 sectors of 2352 bytes, or 42,336,000 bytes.
  const std::uint64_t bytes = (std::uint64_t(stop) - start) * kRawSectorSize;
  if (start < kPregap || stop < kPregap || stop < start || bytes > std::numeric_limits<std::uint32_t>::max()) {
    CloseDrive();
    return false;
  }
  FnStartSector = start - kPregap;
  FnStopSector = stop - kPregap;
  FllLength = std::uint32_t(bytes);
  buildWaveHeader(Fheader, FllLength);
  if (ReadTocEx) ReadCDText();
  return true;
}

// Asks twice: first for the two length bytes, then for the whole block. A failure just leaves the
// titles unset, and Load still succeeds.
void TCDDAStream::ReadCDText() {
  CDROM_READ_TOC_EX request{};
  request.FormatMsf = CDROM_READ_TOC_EX_FORMAT_CDTEXT;
  std::uint8_t head[2] = {};
  DWORD got = 0;
  if (!DeviceIoControl(FhDrive, IOCTL_CDROM_READ_TOC_EX, &request, sizeof(request), head, sizeof(head), &got, nullptr))
    return;
  // The length is stored high byte first and does not count its own two bytes: 01 22 in hex is
  // 290, so 292 bytes are requested.
  const DWORD total = std::max<DWORD>(DWORD(head[0] << 8 | head[1]) + 2, 44);
  std::vector<std::uint8_t> data(total);
  if (!DeviceIoControl(FhDrive, IOCTL_CDROM_READ_TOC_EX, &request, sizeof(request), data.data(), total, &got, nullptr))
    return;
  const TCDTextTables tables = ReadCDTextTables(data.data(), std::min<std::size_t>(got, data.size()), FTOC.LastTrack);
  // Index 0 is the disc and index n is track n. An index outside the table gives a null string.
  const auto entry = [&](int type, int index) {
    const std::vector<QString>& t = tables[std::size_t(type - 0x80)];
    return index >= 0 && index < int(t.size()) ? t[std::size_t(index)] : QString();
  };
  FdiscTitle = entry(0x80, 0);
  FtrackTitle = entry(0x80, FTrackNumber);
  FdiscArtist = entry(0x81, 0);
  FtrackArtist = entry(0x81, FTrackNumber);
}

HRESULT TCDDAStream::SetPointer(std::int64_t llPos) {
  TBCAutoLock l(&FLock);
  // The position just past the last byte is allowed, as an end-of-file position. Anything beyond
  // it returns S_FALSE and leaves the old position.
  if (llPos < 0 || llPos > std::int64_t(FllLength) + kWaveHeaderSize) return S_FALSE;
  FllPosition = std::uint32_t(llPos);
  return S_OK;
}

HRESULT TCDDAStream::Read(void* pbBuffer, DWORD dwBytesToRead, BOOL, DWORD& pdwBytesRead) {
  TBCAutoLock l(&FLock);
  auto* out = static_cast<std::uint8_t*>(pbBuffer);
  DWORD done = 0;
  std::uint64_t pos = FllPosition;
  while (done < dwBytesToRead && pos < kWaveHeaderSize) out[done++] = Fheader[pos++];
  std::uint8_t sector[kRawSectorSize];
  // The count is tested first: pos can still be inside the header only when the request is already
  // filled, so the subtraction cannot wrap.
  while (done < dwBytesToRead && pos - kWaveHeaderSize < FllLength) {
    const std::uint64_t d = pos - kWaveHeaderSize;
    RAW_READ_INFO info{};
    // The drive expects the offset in 2048-byte sectors, even though a raw audio sector delivers
    // 2352 bytes.
    info.DiskOffset.QuadPart = LONGLONG(FnStartSector + d / kRawSectorSize) * 2048;
    info.SectorCount = 1;
    info.TrackMode = CDDA;
    // Clears the buffer so that a short read leaves silence and not bytes of the previous sector.
    std::memset(sector, 0, sizeof(sector));
    DWORD got = 0;
    if (!DeviceIoControl(FhDrive, IOCTL_CDROM_RAW_READ, &info, sizeof(info), sector, sizeof(sector), &got, nullptr) ||
        got == 0) {
      // A failure reports no bytes, even if some were copied, and FllPosition stays put, so a
      // repeated call starts at the same place.
      pdwBytesRead = 0;
      return E_FAIL;
    }
    const std::uint32_t offset = std::uint32_t(d % kRawSectorSize);
    // The smallest of the room left, the rest of the sector and the rest of the track. At d = 5000
    // the sector is the third, the offset 296, and at most 2056 bytes are copied.
    const DWORD n = DWORD(std::min<std::uint64_t>({dwBytesToRead - done, std::uint64_t(kRawSectorSize - offset), FllLength - d}));
    std::memcpy(out + done, sector + offset, n);
    done += n;
    pos += n;
  }
  // At the end of the track the count is short or zero while the result is still S_OK, so callers
  // must look at the count.
  pdwBytesRead = done;
  FllPosition = std::uint32_t(pos);
  return S_OK;
}

std::int64_t TCDDAStream::Size(std::int64_t& pSizeAvailable) {
  pSizeAvailable = std::int64_t(FllLength) + kWaveHeaderSize;
  return pSizeAvailable;
}

TCDDAReader::TCDDAReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr)
    : TAsyncFileReader(pName, pUnk, aStream, phr, 0) {}

HRESULT TCDDAReader::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(pszFileName);
  TBCAutoLock l(&FcsFilter);
  SetStreamMediaType(Fmt, MEDIASUBTYPE_WAVE);
  // Exceptions must not cross the COM boundary, so they become E_FAIL.
  try {
    auto* stream = new TCDDAStream;
    FIo->SetStream(stream);  // the stream stays with the engine, loaded or not
    return stream->Load(FFileName, false) ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

// Uses only the first character of path, as the drive letter. The drive is closed again whether or
// not the table could be read.
bool ReadDriveToc(const QString& path, CDROM_TOC& toc) {
  if (path.isEmpty()) return false;
  const HANDLE drive = OpenDriveDevice(driveName(path[0].toUpper()));
  if (drive == INVALID_HANDLE_VALUE) return false;
  const bool read = readToc(drive, toc) && toc.FirstTrack >= 1 && toc.LastTrack >= toc.FirstTrack;
  CloseHandle(drive);
  return read;
}

// The path must end in a backslash: "D:\" gives "D:\Track05.cda", a name that TCDDAStream::Load
// can read back. Data tracks are left out, and an unreadable disc adds nothing.
void ListCDAudioTracks(const QString& path, TMyWideStrings& strings) {
  CDROM_TOC toc{};
  if (!ReadDriveToc(path, toc)) return;
  for (int t = toc.FirstTrack; t <= toc.LastTrack && t - toc.FirstTrack < MAXIMUM_NUMBER_TRACKS; ++t)
    if (isAudioTrack(entryOf(toc, t))) strings.Add(path + QStringLiteral("Track%1.cda").arg(t, 2, 10, QChar(u'0')));
}

// Opens the drive just for this call; the stream's destructor closes it. True means that the track
// loaded, so title and artist may still be empty on a disc without CD-Text.
bool GetCDTrackInfo(const QString& fileName, QString& title, QString& artist, QString& trackNo) {
  TCDDAStream stream;
  if (!stream.Load(fileName, true)) return false;
  title = stream.FtrackTitle;
  artist = stream.FtrackArtist;
  trackNo = QString::number(stream.TrackNumber());
  return true;
}
