#pragma once
// One decoding channel: a container opened by libavformat (a file, an address or the caller's
// procedures), its first audio stream decoded and converted to interleaved 16-bit PCM, handed
// out by byte counts and positioned by byte offsets.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "outside/bass/BassApi.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct SwrContext;
struct AVFrame;
struct AVPacket;

class TBassChannel {
 public:
  TBassChannel() = default;
  ~TBassChannel();
  TBassChannel(const TBassChannel&) = delete;
  TBassChannel& operator=(const TBassChannel&) = delete;

  // false when nothing playable opens; prescan counts the samples when the container does not.
  bool OpenFile(const std::string& path, bool prescan);
  bool OpenUrl(const std::string& url, bass::DOWNLOADPROC status, void* user);
  bool OpenProcs(const bass::BASS_FILEPROCS& procs, void* user, bool prescan);

  int Channels() const { return FChannels; }
  int Rate() const { return FRate; }
  // Decoded bytes; 0 when unknown.
  std::uint64_t LengthBytes() const { return FTotalSamples > 0 ? std::uint64_t(FTotalSamples) * FChannels * 2 : 0; }
  bool SetPosition(std::uint64_t byte);
  // Bytes written; -1 at the end.
  std::int64_t GetData(void* buffer, std::uint32_t length);
  // Zero-terminated strings ended by an empty one (types 2 and 4), or one text (type 5); null
  // when the channel has none.
  const char* Tags(bass::DWORD type);
  void SetMetaSync(bass::SYNCPROC proc, void* user, bass::DWORD handle);

  std::mutex Lock;

 private:
  bool openInput(const char* url, AVIOContext* io, bool network);
  bool decodeMore();
  void pollMetadata();
  static std::int64_t countSamples(const char* url, AVIOContext* io);
  AVIOContext* newIo();
  static void freeIo(AVIOContext*& io);

  AVFormatContext* FFormat = nullptr;
  AVCodecContext* FCodec = nullptr;
  SwrContext* FResampler = nullptr;
  AVIOContext* FIo = nullptr;
  AVPacket* FPacket = nullptr;
  AVFrame* FFrame = nullptr;
  int FStream = -1;
  int FChannels = 0, FRate = 0;
  std::int64_t FTotalSamples = 0;
  std::vector<std::uint8_t> FPending;  // converted bytes not yet handed out
  std::size_t FPendingAt = 0;
  std::int64_t FSkipSamples = 0;       // dropped after a seek to land on the asked sample
  std::int64_t FSeekTarget = -1;
  bool FEnded = false, FDrained = false;
  bass::BASS_FILEPROCS FProcs{};
  void* FUser = nullptr;
  bass::SYNCPROC FMetaProc = nullptr;
  void* FMetaUser = nullptr;
  bass::DWORD FHandle = 0;
  std::string FOggTags, FHttpTags, FMeta;
};
