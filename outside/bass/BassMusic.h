#pragma once
// One tracker music of the library, rendered by libopenmpt to interleaved 16-bit stereo. A music
// in an Unreal package (UMX) is measured and positioned in its order list (length = orders,
// position = order + row x 65536) and plays that list round: whoever set its row sync decides
// where it goes and when it ends. Other musics play once and are positioned in bytes.
#include <cstdint>
#include <mutex>
#include "outside/bass/BassApi.h"

struct openmpt_module;

class TBassMusic {
 public:
  TBassMusic() = default;
  ~TBassMusic();
  TBassMusic(const TBassMusic&) = delete;
  TBassMusic& operator=(const TBassMusic&) = delete;

  // false when libopenmpt does not take the bytes; they may be released afterwards.
  bool Open(const void* data, std::size_t size, int rate);

  int Rate() const { return FRate; }
  bool IsPackage() const { return FPackage; }
  std::uint64_t Length() const;
  bool SetPosition(std::uint64_t pos);
  std::uint64_t SecondsToBytes(double seconds) const;
  // Bytes written; -1 at the end.
  std::int64_t GetData(void* buffer, std::uint32_t length);
  void SetRowSync(bass::SYNCPROC proc, void* user, bass::DWORD channel, bass::DWORD handle);

  // Recursive: the row sync runs inside GetData and may reposition the music.
  std::recursive_mutex Lock;

 private:
  void reportRow();

  openmpt_module* FModule = nullptr;
  int FRate = 44100;
  bool FPackage = false;
  std::int64_t FLengthFrames = 0;
  bass::SYNCPROC FSyncProc = nullptr;
  void* FSyncUser = nullptr;
  bass::DWORD FChannel = 0, FSyncHandle = 0;
  std::int32_t FLastOrder = -1, FLastRow = -1;
};
