#pragma once
// The 3-D denoise: smooths a planar 4:2:0 picture along each row, down each column and towards
// the previous output, with strengths for luma, chroma and time. Two engines behind one front
// end: 8-bit tables, or 16-bit precision with finer tables.
#include <array>
#include <cstdint>
#include <vector>

// One engine's previous output of a plane and its running column values.
template <class Sample, class Running>
struct TDenoisePlaneState {
  std::vector<Sample> prev;
  std::vector<Running> line;
  int width = 0, height = 0, stride = 0;
};

class TDenoise3DNormal {
 public:
  // Tables 0 luma spatial, 1 luma temporal, 2 chroma spatial, 3 chroma temporal; entry i
  // (-256..255) at 256 + i.
  std::array<std::array<std::int32_t, 512>, 4> Coefs{};
  void BuildTable(int table, double strength);
  void process(int ddx, int ddy, const std::uint8_t* sy, const std::uint8_t* su, const std::uint8_t* sv,
               std::uint8_t* dy, std::uint8_t* du, std::uint8_t* dv, int stride);

 private:
  void plane(TDenoisePlaneState<std::uint8_t, std::uint8_t>& s, const std::uint8_t* src, std::uint8_t* dst, int w,
             int h, int stride, const std::int32_t* spatial, const std::int32_t* temporal);
  TDenoisePlaneState<std::uint8_t, std::uint8_t> FPlanes[3];
};

class TDenoise3DHighQuality {
 public:
  // The same four tables with entries i = -4096..4095 at 4096 + i.
  std::array<std::array<std::int32_t, 8192>, 4> Coefs{};
  void BuildTable(int table, double strength);
  void process(int ddx, int ddy, const std::uint8_t* sy, const std::uint8_t* su, const std::uint8_t* sv,
               std::uint8_t* dy, std::uint8_t* du, std::uint8_t* dv, int stride);

 private:
  void plane(TDenoisePlaneState<std::uint16_t, std::uint32_t>& s, const std::uint8_t* src, std::uint8_t* dst, int w,
             int h, int stride, const std::int32_t* spatial, const std::int32_t* temporal);
  TDenoisePlaneState<std::uint16_t, std::uint32_t> FPlanes[3];
};

class TDenoise3D {
 public:
  // Luma, Chroma and Time in hundredths; the luma strength must not be 0.
  void peocess(int ddx, int ddy, const std::uint8_t* sy, const std::uint8_t* su, const std::uint8_t* sv,
               std::uint8_t* dy, std::uint8_t* du, std::uint8_t* dv, int stride, int luma, int chroma, int time,
               bool usehq);
  // How many times the tables were built (each build makes all four in both engines).
  int TableBuilds() const { return FTableBuilds; }
  TDenoise3DNormal LQ;
  TDenoise3DHighQuality HQ;
  std::int32_t oldLuma = -1, oldChroma = -1, oldTime = -1;

 private:
  int FTableBuilds = 0;
};
