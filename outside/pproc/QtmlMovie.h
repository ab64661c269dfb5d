#pragma once
// A movie of the QuickTime stand-in over FFmpeg: a thread demuxes and decodes ahead, the sound
// plays through the platform's sound output, and each MoviesTask hands the picture that is due
// over to the movie's graphics world. The movie's clock runs while it is started.
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "outside/quicktime/QtmlRecords.h"

struct AVFormatContext;
struct AVCodecContext;
struct SwsContext;
struct SwrContext;
struct AVFrame;
class TAudioSink;

struct TQtmlGWorld {
  std::uint8_t* Buffer = nullptr;
  int RowBytes = 0, Width = 0, Height = 0;
};

struct TQtmlMovie {
  // Nil when the file or address holds no picture FFmpeg can decode.
  static TQtmlMovie* Open(const QString& nameOrUrl);
  ~TQtmlMovie();

  QTRect Box{0, 0, 0, 0};
  std::int32_t TimeScale = 600;
  std::int32_t Duration = 0;

  void SetWorld(TQtmlGWorld* world);
  void SetDrawComplete(QTDrawCompleteProc proc, std::intptr_t refCon);
  void Start();
  void Stop();
  // Draws the picture that is due, when there is a new one; the first after an open or a seek
  // is waited for (a second at most), as QuickTime draws it within the call.
  void Task();
  void SeekTo(std::int32_t value);
  bool Done();
  void SetVolume(int volume);  // 0..256

 private:
  struct TPicture {
    std::int64_t Ms;
    std::vector<std::uint8_t> Pixels;  // BGRA rows of the box's width
  };
  TQtmlMovie() = default;
  bool open(const QString& nameOrUrl);
  void run();
  void decodeVideo(AVFrame* frame);
  void playSound(AVFrame* frame);
  std::int64_t clockMs() const;

  AVFormatContext* FFormat = nullptr;
  AVCodecContext* FVideo = nullptr;
  AVCodecContext* FAudio = nullptr;
  SwsContext* FScale = nullptr;
  SwrContext* FResample = nullptr;
  int FVideoStream = -1, FAudioStream = -1;
  std::unique_ptr<TAudioSink> FSink;
  int FSinkRate = 0;

  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TPicture> FPictures;
  TQtmlGWorld* FWorld = nullptr;
  QTDrawCompleteProc FDrawComplete = nullptr;
  std::intptr_t FRefCon = 0;
  bool FRunning = false, FShowNext = true, FEnd = false, FQuit = false;
  bool FSeekPending = false;
  std::int64_t FSeekMs = 0, FDropBeforeMs = 0;
  std::int64_t FBaseMs = 0;
  std::chrono::steady_clock::time_point FStartedAt;
  std::thread FThread;
};
