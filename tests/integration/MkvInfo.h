#pragma once
// What mkvinfo (of mkvtoolnix) reads from a Matroska file: the tracks, the first cluster's time
// and every block with its frames, from `mkvinfo -v`.
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct TMkvInfoTrack {
  int number = 0;
  QString type;  // "video", "audio", "subtitles"
  QString codecId;
  std::int64_t defaultDurationNs = 0;
  bool defaultFlag = true;
};

struct TMkvInfoBlock {
  int track = 0;
  std::int64_t timestampNs = 0;
  bool key = false;  // a simple block marked key, or a block without references
  bool simple = false;
  std::int64_t durationNs = 0;  // a block group's duration, 0 when none
  std::vector<int> frames;  // sizes
  std::int64_t position = -1;  // the block element's file position
};

struct TMkvInfo {
  std::vector<TMkvInfoTrack> tracks;
  std::optional<std::int64_t> firstClusterNs;
  std::vector<TMkvInfoBlock> blocks;  // in file order
  int clusters = 0;
  const TMkvInfoTrack* FirstOfType(const QString& type) const;
};

bool MkvToolsAvailable();
// Runs mkvinfo; nothing when it is missing or fails (error says why).
std::optional<TMkvInfo> ReadMkvInfo(const QString& path, QString* error = nullptr);
