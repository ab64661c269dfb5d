// Any caption user data: decoding ends, and every posted caption is freed by the message layer.
#include <cstddef>
#include <cstdint>
#include "codecs/captions/CCDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TCCDecoder* decoder = new TCCDecoder(nullptr, MsgCaptionText);  // state carries across inputs
  decoder->DecodeCC(data, int(size), CaptionTimeNow);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  return 0;
}
