#pragma once
// Sub-picture units written the way a DVD authoring tool writes them, for the tests.
#include <cstdint>
#include <vector>

struct TSpuRun {
  int length;  // 0: to the end of the line
  int value;   // 0..3
};

class TSpuWriter {
 public:
  // One line of runs; lines go to the top and bottom fields in turn.
  void Line(const std::vector<TSpuRun>& runs) {
    std::vector<std::uint8_t>& f = (FLines++ % 2 == 0) ? FTop : FBottom;
    std::vector<int> nibbles;
    for (const TSpuRun& r : runs) {
      const int code = r.length << 2 | r.value;
      const int count = r.length == 0 ? 4 : r.length < 4 ? 1 : r.length < 16 ? 2 : r.length < 64 ? 3 : 4;
      for (int i = count - 1; i >= 0; --i) nibbles.push_back((code >> (4 * i)) & 15);
    }
    if (nibbles.size() % 2) nibbles.push_back(0);
    for (std::size_t i = 0; i < nibbles.size(); i += 2) f.push_back(std::uint8_t(nibbles[i] << 4 | nibbles[i + 1]));
  }
  // The unit: pixel data, then one control sequence (forced or started, colours, contrasts,
  // area, offsets) and, with stopDelay >= 0, a second one that stops the display.
  std::vector<std::uint8_t> Unit(int x1, int y1, int x2, int y2, std::uint16_t colours, std::uint16_t contrasts,
                                 bool forced, int stopDelay = -1) const {
    std::vector<std::uint8_t> u(4);
    const std::size_t top = u.size();
    u.insert(u.end(), FTop.begin(), FTop.end());
    const std::size_t bottom = u.size();
    u.insert(u.end(), FBottom.begin(), FBottom.end());
    const std::size_t ctrl = u.size();
    const std::size_t second = ctrl + 24;  // after the first sequence
    auto put16 = [&](std::size_t v) { u.push_back(std::uint8_t(v >> 8)), u.push_back(std::uint8_t(v)); };
    put16(0);
    put16(stopDelay >= 0 ? second : ctrl);
    u.push_back(forced ? 0x00 : 0x01);
    u.push_back(0x03), put16(colours);
    u.push_back(0x04), put16(contrasts);
    u.push_back(0x05);
    u.push_back(std::uint8_t(x1 >> 4)), u.push_back(std::uint8_t((x1 & 15) << 4 | x2 >> 8)), u.push_back(std::uint8_t(x2));
    u.push_back(std::uint8_t(y1 >> 4)), u.push_back(std::uint8_t((y1 & 15) << 4 | y2 >> 8)), u.push_back(std::uint8_t(y2));
    u.push_back(0x06), put16(top), put16(bottom);
    u.push_back(0xFF);
    if (stopDelay >= 0) {
      put16(std::size_t(stopDelay));
      put16(second);
      u.push_back(0x02);
      u.push_back(0xFF);
    }
    u[0] = std::uint8_t(u.size() >> 8), u[1] = std::uint8_t(u.size());
    u[2] = std::uint8_t(ctrl >> 8), u[3] = std::uint8_t(ctrl);
    return u;
  }

 private:
  int FLines = 0;
  std::vector<std::uint8_t> FTop, FBottom;
};
