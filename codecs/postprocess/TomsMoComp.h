#pragma once
// The motion-compensated deinterlacer of "PProcDLL.dll": an object made by its "createI",
// set up for a picture size, then given each picture with the previous one as its history.
// Planes are 4:2:0, luma rows width bytes apart and chroma rows width / 2.
#include <cstdint>

class ITomsMoComp {
 public:
  // False when it cannot work at that size or with those settings.
  virtual bool SetParams(std::int32_t searchEffort, bool verticalFilter, std::int32_t cpuCaps, std::int32_t width,
                         std::int32_t height) = 0;
  // Picture frameNumber of the run (0 has no history); planar 1 for 4:2:0 planes.
  virtual void ProcessFrame(std::int32_t frameNumber, std::int32_t planar, const std::uint8_t* const src[3],
                            std::uint8_t* const dst[3], const std::uint8_t* const history[3]) = 0;
  virtual void Release() = 0;

 protected:
  ~ITomsMoComp() = default;
};

using TCreateTomsMoComp = ITomsMoComp* (*)();
