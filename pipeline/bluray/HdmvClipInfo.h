#pragma once
// The navigation files of a Blu-ray BDMV folder: the movie playlists with their play items and
// marks, and the stream list of a clip-information file. Every multi-byte value is big-endian;
// every time is 45 kHz ticks, turned into 100 ns units.
#include <QFile>
#include <QString>
#include <vector>
#include "platform/win32/WinTypes.h"

struct TBDMV_Stream {
  std::int16_t _PID = 0;
  std::int32_t _Type = 0;
  QString _LanguageCode;
  std::uint32_t _LCID = 0;
  std::int32_t _VideoFormat = 0, _FrameRate = 0, _AspectRatio = 0;
  std::int32_t _ChannelLayout = 0, _SampleRate = 0;
};
using PBDMV_Stream = TBDMV_Stream*;

struct TBDMVPlayItem {
  QString FileName;
  std::int64_t rtIn = 0;
  std::int64_t rtOut = 0;
};

struct TBDMVMark {
  std::int16_t PlayItemIndex = 0;
  std::int32_t MarkType = 0;
  std::int64_t rtTime = 0;
  std::uint16_t EntryPID = 0;
  std::int64_t rtMarkDuration = 0;
};

// Lists of records the caller owns once handed out (free them with FreePointerList).
using TPlayItemList = std::vector<TBDMVPlayItem*>;
using TMarkList = std::vector<TBDMVMark*>;
template <class T>
void FreePointerList(std::vector<T*>& list) {
  for (T* p : list) delete p;
  list.clear();
}

class THdmvClipInfo {
 public:
  THdmvClipInfo() = default;
  ~THdmvClipInfo() { CloseClipFile(S_OK); }
  THdmvClipInfo(const THdmvClipInfo&) = delete;
  THdmvClipInfo& operator=(const THdmvClipInfo&) = delete;

  // S_FALSE when a clip file occurs twice in Playlist (records there before count too).
  HRESULT ReadPlaylist(const QString& wsPlaylistFile, std::int64_t& rtDuration, TPlayItemList& Playlist);
  // PlaylistItems: the play items of the same playlist, as ReadPlaylist gave them.
  HRESULT ReadChapters(const QString& wsPlaylistFile, const TPlayItemList& PlaylistItems, TMarkList& Chapters);
  // wsFolder: the BDMV folder, with its separator at the end. E_FAIL when no playlist qualified.
  HRESULT FindMainMovie(const QString& wsFolder, QString& wsPlaylistFile, TPlayItemList& MainPlaylist,
                        TPlayItemList& MPLSPlaylists);
  HRESULT ReadInfo(const QString& wsFile);
  PBDMV_Stream FindStream(std::int16_t wPID);
  PBDMV_Stream GetStreamByIndex(std::int32_t nIndex);
  std::int32_t GetStreamNumber() const { return std::int32_t(_Streams.size()); }
  bool IsHdmv() const { return _bIsHdmv; }

  std::uint32_t SequenceInfo_start_address = 0;
  std::uint32_t ProgramInfo_start_address = 0;

 private:
  HRESULT OpenFile(const QString& name);
  HRESULT CloseClipFile(HRESULT hr);
  std::uint8_t ReadU8();
  std::uint16_t ReadBE16();
  std::uint32_t ReadBE32();
  void ReadRaw(char* buffer, int count);
  bool Seek(std::int64_t pos) { return _hFile.seek(pos); }
  bool CheckHeader(const char* magic);
  HRESULT ReadStreamList();

  QFile _hFile;
  std::vector<TBDMV_Stream> _Streams;
  bool _bIsHdmv = false;
};

// The Windows primary language identifier of an ISO 639-2 code (any case); 0 when unknown.
std::int32_t LanguageCodeToLangId(const QString& code);
