#pragma once
// The pictures a renderer receives, as ffmpeg's framemd5 lines or as the raw pictures themselves:
// the visible picture as ffmpeg's yuv420p (Y, U, V without stride padding, the chroma of an odd
// width or height rounded up), packed 4:2:2 and RGB through the system's own conversion; the
// checksums take packed RGB as rgb24, top row first, instead. Times in 100 ns units.
#include <QString>
#include <cstdio>
#include <mutex>
#include "platform/dshow/Interfaces.h"

class TPictureWriter {
 public:
  // raw: the pictures' bytes instead of their checksums.
  explicit TPictureWriter(bool raw = false) : FRaw(raw) {}
  // "-" writes to standard output.
  bool Open(const QString& path);
  ~TPictureWriter();
  // False (and a message) for a sample that is neither 4:2:0, packed 4:2:2 nor packed RGB.
  bool Add(IMediaSample* sample, const AM_MEDIA_TYPE& mt);
  bool Failed() const { return FFailed; }

 private:
  std::mutex FLock;
  FILE* FOut = nullptr;
  bool FOwn = false;
  bool FHeader = false;
  bool FFailed = false;
  bool FRaw;
};
