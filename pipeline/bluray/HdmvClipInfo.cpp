/*
 * Reads Blu-ray playlists and clip information through one file handle that is opened and closed
 * within each public read. Playlist and clip data are reached by offsets stored after an
 * eight-byte header, and lengths in the records lead from one to the next. ReadPlaylist yields
 * play items, which ReadChapters needs to place marks on the movie's time line; FindMainMovie runs
 * ReadPlaylist over a folder and keeps the longest result. ReadInfo fills the stream list that the
 * lookup methods search.
 */
#include "pipeline/bluray/HdmvClipInfo.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include "platform/win32/Path.h"

namespace {

// The code must be in lower case, because the lookup lowers its argument before comparing.
struct TIsoLanguage {
  const char* code;
  const char16_t* name;
  std::int32_t langId;
};
const TIsoLanguage IsoLanguageTable[] = {
#include "pipeline/bluray/IsoLanguageTable.inc"
};

// Returned for a wrong magic or version, and for a play item whose codec is not M2TS.
constexpr HRESULT kInvalidFileFormat = HRESULT(0x8004022F);

// 45 kHz ticks to 100 ns units, multiplied first.
std::int64_t ticksToTime(std::uint32_t ticks) { return std::int64_t(ticks) * 20000 / 90; }

// Both separators count; a name is built with the one the folder uses.
QChar separatorOf(const QString& path) { return path.contains(u'/') && !path.contains(u'\\') ? u'/' : u'\\'; }

QString folderOf(const QString& file) {
  // The later of the two separators wins and stays in the result. A name without either gives an
  // empty folder.
  const int cut = std::max(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
  return cut < 0 ? QString() : file.left(cut + 1);
}

}  // namespace

HRESULT THdmvClipInfo::OpenFile(const QString& name) {
  // Closing first lets one object read several files in turn.
  CloseClipFile(S_OK);
  _hFile.setFileName(ToNativePath(name));
  if (_hFile.open(QIODevice::ReadOnly)) return S_OK;
  // The system's error as an HRESULT: file not found, path not found, access denied.
  switch (_hFile.error()) {
    case QFileDevice::OpenError:
      // Qt reports a general open error for both cases, so existence decides between access denied
      // and file not found.
      return QFileInfo::exists(ToNativePath(name)) ? HRESULT(0x80070005) : HRESULT(0x80070002);
    case QFileDevice::PermissionsError: return HRESULT(0x80070005);
    default: return HRESULT(0x80004005);
  }
}

// Hands its argument back, so an exit can close the file and return its result in one statement.
HRESULT THdmvClipInfo::CloseClipFile(HRESULT hr) {
  if (_hFile.isOpen()) _hFile.close();
  return hr;
}

std::uint8_t THdmvClipInfo::ReadU8() {
  char c = 0;
  // A failed read counts as 0, and the wider readers built on this one therefore also see zeros
  // past the end of the file.
  return _hFile.read(&c, 1) == 1 ? std::uint8_t(c) : 0;
}
std::uint16_t THdmvClipInfo::ReadBE16() {
  // Read in its own statement, since C++ does not fix the order in which the operands of | are
  // evaluated. Bytes 0x12 0x34 give 0x1234.
  const std::uint16_t hi = ReadU8();
  return std::uint16_t((hi << 8) | ReadU8());
}
std::uint32_t THdmvClipInfo::ReadBE32() {
  const std::uint32_t hi = ReadBE16();
  return (hi << 16) | ReadBE16();
}
void THdmvClipInfo::ReadRaw(char* buffer, int count) {
  // Clears the buffer so a short read leaves zeros. No terminator is added; callers that want a
  // string pass one byte less than the array holds.
  std::fill(buffer, buffer + count, 0);
  _hFile.read(buffer, count);
}

// Consumes eight bytes, so it must come right after opening; the addresses follow at offset 8.
bool THdmvClipInfo::CheckHeader(const char* magic) {
  char head[4], version[4];
  ReadRaw(head, 4);
  ReadRaw(version, 4);
  const QByteArray v(version, 4);
  return QByteArray(head, 4) == magic && (v == "0200" || v == "0100");
}

// Appends to Playlist and sums the play times. After a failure the items read so far stay in the
// list, for the caller to free.
HRESULT THdmvClipInfo::ReadPlaylist(const QString& wsPlaylistFile, std::int64_t& rtDuration, TPlayItemList& Playlist) {
  rtDuration = 0;
  bool repeated = false;
  QString base = folderOf(wsPlaylistFile);
  const QChar sep = separatorOf(base.isEmpty() ? wsPlaylistFile : base);
  for (const QString& mark : {QStringLiteral("\\BDMV\\"), QStringLiteral("/BDMV/")}) {
    const int at = base.lastIndexOf(mark);
    if (at >= 0) {
      base = base.left(at + mark.size());
      break;
    }
  }
  HRESULT hr = OpenFile(wsPlaylistFile);
  if (FAILED(hr)) return hr;
  if (!CheckHeader("MPLS")) return CloseClipFile(kInvalidFileFormat);
  const std::uint32_t playlistStart = ReadBE32();
  ReadBE32();  // marks
  Seek(playlistStart);
  ReadBE32();  // length
  ReadBE16();  // reserved
  const std::uint16_t items = ReadBE16();
  ReadBE16();  // sub-paths
  // The ten bytes are the fields just read: 4 + 2 + 2 + 2.
  std::int64_t pos = std::int64_t(playlistStart) + 10;
  for (std::uint16_t i = 0; i < items; ++i) {
    Seek(pos);
    // The stored length leaves out its own two bytes. An item at 100 with length 80 puts the next
    // at 182, however much of it is read here.
    pos += ReadBE16() + 2;
    auto* item = new TBDMVPlayItem;
    char clip[6] = {}, codec[5] = {};
    ReadRaw(clip, 5);
    item->FileName = base + QStringLiteral("STREAM") + sep + QString::fromLatin1(clip) + QStringLiteral(".M2TS");
    // A disc copied to a case-sensitive file system keeps whatever case it had.
    if (IsAbsolutePath(item->FileName) && !IsDrivePath(item->FileName) && !FileExists(item->FileName)) {
      const QString found = ResolvePathNoCase(item->FileName);
      if (!found.isEmpty()) item->FileName = found;
    }
    ReadRaw(codec, 4);
    if (QByteArray(codec) != "M2TS") {
      // Not in the list yet, so nobody else would free it.
      delete item;
      return CloseClipFile(kInvalidFileFormat);
    }
    // Skips three bytes to reach the times; the buffer is just scratch space here.
    ReadRaw(codec, 3);
    // 45000 ticks become 10000000 units, one second.
    item->rtIn = ticksToTime(ReadBE32());
    item->rtOut = ticksToTime(ReadBE32());
    rtDuration += item->rtOut - item->rtIn;
    // Runs before the item is added, or it would match itself.
    for (const TBDMVPlayItem* other : Playlist)
      if (other->FileName == item->FileName) repeated = true;
    Playlist.push_back(item);
  }
  return CloseClipFile(repeated ? S_FALSE : S_OK);
}

HRESULT THdmvClipInfo::ReadChapters(const QString& wsPlaylistFile, const TPlayItemList& PlaylistItems,
                                    TMarkList& Chapters) {
  HRESULT hr = OpenFile(wsPlaylistFile);
  if (FAILED(hr)) return hr;
  std::vector<std::int64_t> offsets;
  std::int64_t total = 0;
  for (const TBDMVPlayItem* item : PlaylistItems) {
    // Turns a clip's own time into movie time. With items of 10 to 30 s and 5 to 25 s the offsets
    // are -10 and 15 s, so a mark at 8 s in the second lands at 23 s.
    offsets.push_back(total - item->rtIn);
    total += item->rtOut - item->rtIn;
  }
  if (!CheckHeader("MPLS")) return CloseClipFile(kInvalidFileFormat);
  ReadBE32();
  const std::uint32_t marksStart = ReadBE32();
  Seek(marksStart);
  ReadBE32();
  const std::uint16_t marks = ReadBE16();
  for (std::uint16_t i = 0; i < marks; ++i) {
    auto* m = new TBDMVMark;
    // Mark records are read back to back, 14 bytes each, so unneeded bytes must be consumed too.
    ReadU8();
    m->MarkType = ReadU8();
    m->PlayItemIndex = std::int16_t(ReadBE16());
    const std::int64_t raw = ticksToTime(ReadBE32());
    // A mark of a play item the list does not hold stays at its own time.
    const int index = m->PlayItemIndex;
    m->rtTime = raw + (index >= 0 && index < int(offsets.size()) ? offsets[size_t(index)] : 0);
    m->EntryPID = ReadBE16();
    m->rtMarkDuration = ticksToTime(ReadBE32());
    Chapters.push_back(m);
  }
  return CloseClipFile(S_OK);
}

HRESULT THdmvClipInfo::FindMainMovie(const QString& wsFolder, QString& wsPlaylistFile, TPlayItemList& MainPlaylist,
                                     TPlayItemList& MPLSPlaylists) {
  HRESULT result = E_FAIL;
  FreePointerList(MPLSPlaylists);
  std::int64_t best = 0;
  const QChar sep = separatorOf(wsFolder);
  QString playlistFolder = ToNativePath(wsFolder + QStringLiteral("PLAYLIST"));
  if (!DirectoryExists(playlistFolder)) {
    const QString found = ResolvePathNoCase(playlistFolder);
    if (!found.isEmpty()) playlistFolder = found;
  }
  QDir dir(playlistFolder);
  // Names match without regard to case; the order is the file system's.
  const QStringList files = dir.entryList({QStringLiteral("*.mpls")}, QDir::Files | QDir::Hidden | QDir::System,
                                          QDir::Unsorted);
  for (const QString& file : files) {
    const QString full = wsFolder + QStringLiteral("PLAYLIST") + sep + file;
    TPlayItemList items;
    std::int64_t duration = 0;
    // S_FALSE is turned away as well, so a playlist that repeats a clip cannot become the main
    // movie.
    if (ReadPlaylist(full, duration, items) != S_OK) {
      FreePointerList(items);
      continue;
    }
    // Strictly greater: the first of equally long playlists wins, and one of zero length does not
    // qualify.
    if (duration > best) {
      best = duration;
      wsPlaylistFile = full;
      FreePointerList(MainPlaylist);
      MainPlaylist = std::move(items);
      // Ownership has moved to MainPlaylist. The list must be empty before it is freed below, or
      // the same items would be deleted.
      items.clear();
      result = S_OK;
    }
    FreePointerList(items);
    // Lists playlists of at least 180 seconds. The record stands for a whole playlist, with its
    // path as the file name and its duration as the out time.
    if (duration >= 1800000000) MPLSPlaylists.push_back(new TBDMVPlayItem{full, 0, duration});
  }
  // Longest first; equal lengths keep the enumeration order.
  std::stable_sort(MPLSPlaylists.begin(), MPLSPlaylists.end(), [](const TBDMVPlayItem* a, const TBDMVPlayItem* b) {
    return a->rtOut - a->rtIn > b->rtOut - b->rtIn;
  });
  return result;
}

HRESULT THdmvClipInfo::ReadInfo(const QString& wsFile) {
  // Reset first and set only at the end, so a failed read leaves it false.
  _bIsHdmv = false;
  HRESULT hr = OpenFile(wsFile);
  if (FAILED(hr)) return hr;
  if (!CheckHeader("HDMV")) return CloseClipFile(kInvalidFileFormat);
  SequenceInfo_start_address = ReadBE32();
  ProgramInfo_start_address = ReadBE32();
  hr = ReadStreamList();
  if (FAILED(hr)) return CloseClipFile(hr);
  _bIsHdmv = true;
  return CloseClipFile(S_OK);
}

HRESULT THdmvClipInfo::ReadStreamList() {
  _Streams.clear();
  Seek(ProgramInfo_start_address);
  ReadBE32();
  ReadU8();
  const std::uint8_t programs = ReadU8();
  for (std::uint8_t p = 0; p < programs; ++p) {
    ReadBE32();
    ReadBE16();
    const std::uint8_t streams = ReadU8();
    ReadU8();
    // The end check stops a cut-off file from filling the list with zero records.
    for (std::uint8_t s = 0; s < streams && !_hFile.atEnd(); ++s) {
      TBDMV_Stream st;
      st._PID = std::int16_t(ReadBE16());
      // The length byte counts what follows it. With 21 at position 200 the next stream starts at
      // 222, whichever branch below ran and however much it read.
      const std::int64_t lengthPos = _hFile.pos();
      const std::uint8_t n = ReadU8();
      st._Type = ReadU8();
      // Reads three letters at the current position, so each branch must first consume the bytes
      // before them.
      auto language = [&] {
        char code[4] = {};
        ReadRaw(code, 3);
        st._LanguageCode = QString::fromLatin1(code);
        st._LCID = std::uint32_t(LanguageCodeToLangId(st._LanguageCode));
      };
      switch (st._Type) {
        case 0x01: case 0x02: case 0x1B: case 0xEA: {
          // Two values share a byte: 0x61 gives format 6 and rate 1.
          const std::uint8_t a = ReadU8();
          st._VideoFormat = a >> 4;
          st._FrameRate = a & 0xF;
          st._AspectRatio = ReadU8() >> 4;
          break;
        }
        case 0x03: case 0x04: case 0x80: case 0x81: case 0x82: case 0x83: case 0x84: case 0x85: case 0x86:
        case 0xA1: case 0xA2: {
          const std::uint8_t a = ReadU8();
          st._ChannelLayout = a >> 4;
          st._SampleRate = a & 0xF;
          language();
          break;
        }
        case 0x90: case 0x91: language(); break;
        case 0x92:
          ReadU8();
          language();
          break;
        // Other types are still listed, with just their PID and type.
        default: break;
      }
      _Streams.push_back(st);
      Seek(lengthPos + 1 + n);
    }
  }
  return S_OK;
}

// The pointer leads into the stream list and is valid until the next ReadInfo rebuilds it.
PBDMV_Stream THdmvClipInfo::FindStream(std::int16_t wPID) {
  for (TBDMV_Stream& s : _Streams)
    if (s._PID == wPID) return &s;
  return nullptr;
}

PBDMV_Stream THdmvClipInfo::GetStreamByIndex(std::int32_t nIndex) {
  return nIndex >= 0 && nIndex < std::int32_t(_Streams.size()) ? &_Streams[size_t(nIndex)] : nullptr;
}

std::int32_t LanguageCodeToLangId(const QString& code) {
  const QByteArray lower = code.toLower().toLatin1();
  for (const TIsoLanguage& row : IsoLanguageTable)
    if (lower == row.code) return row.langId;
  return 0;
}
