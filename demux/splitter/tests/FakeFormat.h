#pragma once
// A tiny container of our own for driving the splitter in tests: a header listing streams and
// chapters, then packets. Its parser is registered under a test class id like any real one.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>
#include "demux/common/Demuxer.h"

inline constexpr GUID CLSID_TestFakeSplitter = "{5E1D0C0A-77A2-4C4B-9E0E-2B55A1F0C001}"_guid;
// The same parser taken for a program or a transport stream, for what the splitter does only there.
inline constexpr GUID CLSID_TestFakePsSplitter = "{5E1D0C0A-77A2-4C4B-9E0E-2B55A1F0C011}"_guid;
inline constexpr GUID CLSID_TestFakeTsSplitter = "{5E1D0C0A-77A2-4C4B-9E0E-2B55A1F0C012}"_guid;

struct TFakeStream {
  int kind;  // 0 video, 1 audio, 2 subtitle
  int id;
  std::uint32_t format;  // video: biCompression; audio: the header's format
  std::uint16_t tag;     // audio: wFormatTag
  int a, b;              // video: width, height; audio: channels, sample rate
  double frametime;      // video
  int disp_w, disp_h;
  QByteArray extra;      // video: after the bitmap header; audio: after the WAVEFORMATEX
  QString lang;
};

struct TFakePacket {
  int kind;
  int id;
  double pts;
  int flags;
  QByteArray data;
  bool fail = false;  // the parser throws when it reaches this packet
};

struct TFakeChapter {
  std::int64_t start;
  QString title;
};

struct TFakeFile {
  double duration = 0;
  std::vector<TFakeStream> streams;
  std::vector<TFakeChapter> chapters;
  std::vector<TFakePacket> packets;
  // Bytes cut from the end of the file, to make a truncated one.
  int truncate = 0;

  QByteArray Bytes() const;
  // Writes into dir and answers the path.
  QString Write(const QString& dir, const QString& name) const;
};

// Registers the fake parser under CLSID_TestFakeSplitter (input pin and file Load).
void RegisterFakeFormat();
std::int32_t OpenFakeDemuxer(Tdemuxer* demuxer);
