#pragma once
// Fixtures made by the ffmpeg tool, ffprobe's packet lists as the oracle, and a demuxer opened
// over a file the way the splitter opens one.
#include "demux/common/Demuxer.h"
#include "demux/mp4/MovDemuxer.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct TProbePacket {
  std::int64_t pts100ns;
  std::int32_t size;
  bool key;
};

struct TProbeStream {
  QString codecType;  // "video", "audio", "subtitle"
  std::vector<TProbePacket> packets;
};

// Folder with the fixtures (made once per test program); empty when ffmpeg is missing.
QString FixtureDir();
QString Fixture(const char* name);
// ffprobe's packets by stream index, in file order per stream.
std::map<int, TProbeStream> ProbePackets(const QString& path);

struct TDemuxerDeleter {
  void operator()(Tdemuxer* d) const { FreeDemuxer(d); }
};
using TDemuxerPtr = std::unique_ptr<Tdemuxer, TDemuxerDeleter>;

// Opened and header read; nullptr when either step fails. *opened tells which.
TDemuxerPtr OpenMovFile(const QString& path, bool* opened = nullptr, HWND mainwnd = nullptr);
TDemuxerPtr OpenMovBytes(const QByteArray& bytes, bool* opened = nullptr);

struct TDemuxedPacket {
  double pts;
  std::int32_t len;
  std::int32_t flags;
  QByteArray data;
};
// Every packet of the stream from where it stands, at most limit.
std::vector<TDemuxedPacket> DrainStream(Tdemux_stream* ds, std::size_t limit = 100000);

QByteArray ReadWholeFile(const QString& path);
// Offset of the first atom of that type in the bytes, -1 when none.
qsizetype FindAtom(const QByteArray& bytes, const char* type);
