#include "demux/common/AviKeyFrames.h"
#include "demux/common/Demuxer.h"
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t Tag(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

struct TChunk {
  std::uint32_t id = 0, size = 0;
};

bool ReadChunk(TStream& s, TChunk& c) {
  std::uint32_t head[2];
  if (s.Read(head, 8) != 8) return false;
  c.id = head[0];
  c.size = head[1];
  return true;
}

struct TVideo {
  int stream = -1;
  std::uint32_t scale = 0, rate = 0;
};

// Looks through the header list for the first video stream header. Nested lists are walked
// with a stack of their ends rather than by recursion; lists nested too deep are passed over.
void ScanHeaders(TStream& s, std::int64_t end, TVideo& video, int& streams) {
  std::vector<std::int64_t> ends{end};
  TChunk c;
  while (!ends.empty()) {
    if (s.GetPosition() + 8 > ends.back() || !ReadChunk(s, c)) {
      const std::int64_t listEnd = ends.back();
      ends.pop_back();
      if (ends.empty()) return;
      s.SetPosition(listEnd);
      continue;
    }
    const std::int64_t next = s.GetPosition() + c.size + (c.size & 1);
    if (next > ends.back()) return;
    if (c.id == Tag("LIST") && c.size >= 4) {
      std::uint32_t type = 0;
      s.Read(&type, 4);
      if (type == Tag("strl")) ++streams;
      if (ends.size() <= std::size_t(MaxNestingDepth)) {
        ends.push_back(next);
        continue;
      }
    } else if (c.id == Tag("strh") && c.size >= 28 && video.stream < 0) {
      std::uint8_t h[28];
      s.Read(h, 28);
      std::uint32_t type, scale, rate;
      std::memcpy(&type, h, 4);
      std::memcpy(&scale, h + 20, 4);
      std::memcpy(&rate, h + 24, 4);
      if (type == Tag("vids") && rate > 0) video = {streams - 1, scale, rate};
    }
    s.SetPosition(next);
  }
}

}  // namespace

bool GetAVIKeyFrameTimes(TStream& s, TInt64List& list) {
  try {
    s.SetPosition(0);
    const std::int64_t size = s.GetSize();
    TChunk riff;
    std::uint32_t form = 0;
    if (!ReadChunk(s, riff) || riff.id != Tag("RIFF") || s.Read(&form, 4) != 4 || form != Tag("AVI ")) return false;
    const std::int64_t end = std::min<std::int64_t>(size, 8 + std::int64_t(riff.size));
    TVideo video;
    int streams = 0;
    TChunk c;
    while (s.GetPosition() + 8 <= end && ReadChunk(s, c)) {
      const std::int64_t next = s.GetPosition() + c.size + (c.size & 1);
      if (c.id == Tag("LIST") && c.size >= 4) {
        std::uint32_t type = 0;
        s.Read(&type, 4);
        if (type == Tag("hdrl")) ScanHeaders(s, std::min(next, end), video, streams);
      } else if (c.id == Tag("idx1")) {
        if (video.stream < 0 || video.stream > 99) return false;
        std::int64_t frame = (std::int64_t(10000000) * video.scale + video.rate / 2) / video.rate;
        if (frame & 1) ++frame;
        const char digits[3] = {char('0' + video.stream / 10), char('0' + video.stream % 10), 0};
        const std::uint32_t entries = std::uint32_t(std::min<std::int64_t>(c.size, end - s.GetPosition()) / 16);
        std::vector<std::uint32_t> index(std::size_t(entries) * 4);
        if (entries && s.Read(index.data(), std::int32_t(entries * 16)) != std::int32_t(entries * 16)) return false;
        std::int64_t n = 0;
        for (std::uint32_t i = 0; i < entries; ++i) {
          const std::uint32_t id = index[i * 4], flags = index[i * 4 + 1];
          if (char(id & 0xFF) != digits[0] || char((id >> 8) & 0xFF) != digits[1]) continue;
          const char kind = char((id >> 16) & 0xFF);
          if (kind != 'd') continue;  // "dc" and "db" frames; palette changes are no frames
          if (n == 0 || (flags & 0x10)) list.Add(n * frame);
          ++n;
        }
        return list.Count() > 0;
      }
      if (next <= s.GetPosition() - 8) return false;
      s.SetPosition(next);
    }
  } catch (...) {
  }
  return false;
}
