#pragma once
// ffmpeg's framemd5 lines over the pictures a renderer receives: the visible picture as packed
// 4:2:0 (Y, U, V without stride padding) or, for packed RGB, as rgb24 top row first; times in
// 100 ns units.
#include <QString>
#include <cstdio>
#include <mutex>
#include "platform/dshow/Interfaces.h"

class TFrameMd5Writer {
 public:
  // "-" writes to standard output.
  bool Open(const QString& path);
  ~TFrameMd5Writer();
  // False (and a message) for a sample that is neither planar 4:2:0 nor packed RGB.
  bool Add(IMediaSample* sample, const AM_MEDIA_TYPE& mt);
  bool Failed() const { return FFailed; }

 private:
  std::mutex FLock;
  FILE* FOut = nullptr;
  bool FOwn = false;
  bool FHeader = false;
  bool FFailed = false;
};
