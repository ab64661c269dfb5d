#pragma once
// libpostproc over planes in place: the picture is copied aside and filtered back, with a
// context kept for its size and the mode made from its text kept until the text changes.
#include <cstdint>
#include <string>
#include <vector>

class TPostprocPass {
 public:
  TPostprocPass() = default;
  ~TPostprocPass();
  TPostprocPass(const TPostprocPass&) = delete;
  TPostprocPass& operator=(const TPostprocPass&) = delete;

  // 4:2:0 planes through the mode text ("hb:y:32:39", "dr:c"); qp nil for none.
  bool Run(std::uint8_t* const planes[3], const std::int32_t strides[3], int width, int height, const std::string& mode,
           const std::int8_t* qp, int qpStride);
  // One plane as the luma of a picture its size (the chroma left grey).
  bool RunPlane(std::uint8_t* plane, std::int32_t stride, int width, int height, const std::string& mode,
                const std::int8_t* qp, int qpStride);

 private:
  bool ready(int width, int height, const std::string& mode);

  void* FContext = nullptr;
  void* FMode = nullptr;
  std::string FModeText;
  int FWidth = 0, FHeight = 0;
  std::vector<std::uint8_t> FCopy, FGrey;
};
