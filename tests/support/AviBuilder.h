#pragma once
// OpenDML AVI files built for tests: the chunks a test names spread over an 'AVI ' RIFF and
// further 'AVIX' RIFFs, each RIFF's 'movi' ending in a standard index per stream, a super index
// in every stream list, and optionally an 'idx1' for the first RIFF.
#include <QByteArray>
#include <cstdint>
#include <vector>

struct TAviTestStream {
  bool video = true;
  std::uint32_t rate = 25, scale = 1;
  QByteArray format;  // 'strf' data
  QByteArray name;    // 'strn' text; none when empty
};

struct TAviTestChunk {
  int stream = 0;
  QByteArray data;
  bool key = true;
};

struct TAviTestFile {
  std::vector<TAviTestStream> streams;
  std::vector<TAviTestChunk> chunks;  // in file order
  int riffs = 1;                      // the 'AVI ' RIFF and riffs - 1 'AVIX' RIFFs
  bool superIndex = true;
  bool idx1 = false;
};

QByteArray AviTestFile(const TAviTestFile& f);
// A bitmap header of the fourcc and size, and a PCM wave format.
QByteArray AviVideoFormat(const char* fourcc, int width, int height);
QByteArray AviPcmFormat(int channels, int rate, int bits);
