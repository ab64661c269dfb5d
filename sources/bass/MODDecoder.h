#pragma once
// A tracker module (MOD, S3M, XM, IT, MTM, MO3, or the music of a UMX package) rendered to PCM
// by the audio library "bass.dll", which each decoder loads, initialises and frees by itself.
// The module may be the first member of a ZIP or RAR archive. A package is first played through
// silently to learn its length and the order in which its positions are reached, so that a time
// can be turned into an order and a row.
#include <QString>
#include <cstdint>
#include <vector>
#include "outside/bass/BassApi.h"
#include "platform/win32/WinTypes.h"

class TMODDecoder {
 public:
  TMODDecoder(const QString& Filename, HRESULT& hr);
  ~TMODDecoder();
  TMODDecoder(const TMODDecoder&) = delete;
  TMODDecoder& operator=(const TMODDecoder&) = delete;

  // PCM bytes placed in Buffer; 0 or less when nothing more comes.
  int GetBuffer(void* Buffer, int Blocks);
  // Seeks to a time in 100 ns units (whole seconds reach the library).
  void SetPosition(std::int64_t value);

  std::int64_t Duration() const { return fDuration; }
  int BitsPerSample() const { return fBitsPerSample; }
  int BytesPerSample() const { return fBytesPerSample; }
  int Frequency() const { return fFrequency; }
  int Channels() const { return fChannels; }
  bool IsPackage() const { return fIsUMX; }
  // The package's visit table and measures, for its seeks.
  const std::vector<int>& VisitOrder() const { return fUMXArr2; }
  std::int64_t PackageSeconds() const { return fUMXLen; }
  int PackageRows() const { return fUMXrLen; }
  int PackageOrders() const { return fUMXaLen; }

  QString Title;  // nothing fills it

  // The library's row sync.
  static void UMXPositionSync(bass::DWORD handle, bass::DWORD channel, bass::DWORD data, void* user);

 private:
  bool LoadBass(int rate);
  void FreeBass();
  bass::DWORD LoadMusic(bass::DWORD flags, const QString& name);
  bass::DWORD LoadMusicFromMemory(const void* data, std::int64_t size, bass::DWORD flags);
  void ReadFormat();
  bool ScanUMX(const QString& name);
  void positionReached(int order, int row, bass::DWORD channel);

  decltype(&::BASS_Init) BASS_Init = nullptr;
  decltype(&::BASS_Stop) BASS_Stop = nullptr;
  decltype(&::BASS_Free) BASS_Free = nullptr;
  decltype(&::BASS_ErrorGetCode) BASS_ErrorGetCode = nullptr;
  decltype(&::BASS_MusicLoad) BASS_MusicLoad = nullptr;
  decltype(&::BASS_MusicFree) BASS_MusicFree = nullptr;
  decltype(&::BASS_ChannelGetInfo) BASS_ChannelGetInfo = nullptr;
  decltype(&::BASS_ChannelGetAttribute) BASS_ChannelGetAttribute = nullptr;
  decltype(&::BASS_ChannelGetLength) BASS_ChannelGetLength = nullptr;
  decltype(&::BASS_ChannelSetPosition) BASS_ChannelSetPosition = nullptr;
  decltype(&::BASS_ChannelGetData) BASS_ChannelGetData = nullptr;
  decltype(&::BASS_ChannelSetSync) BASS_ChannelSetSync = nullptr;
  decltype(&::BASS_ChannelSeconds2Bytes) BASS_ChannelSeconds2Bytes = nullptr;
  decltype(&::BASS_ChannelStop) BASS_ChannelStop = nullptr;

  std::int64_t fDuration = 0;
  int fBitsPerSample = 16, fBytesPerSample = 2, fFrequency = 44100, fChannels = 2;
  bass::DWORD fChan = 0;
  HMODULE fLib = nullptr;
  bool fIsUMX = false;
  std::int64_t fUMXLen = 0;
  int fUMXaLen = 0, fUMXrLen = 0, fUMXLast = -1;
  std::vector<bool> fUMXArr1;
  std::vector<int> fUMXArr2;
  std::vector<bool> fUMXArr3;
  bool fUMXbr = false;
  bool fUMXChecking = false;
  // The order a jump went for: when the next row is elsewhere, that order cannot be reached.
  int fUMXJump = -1;
};
