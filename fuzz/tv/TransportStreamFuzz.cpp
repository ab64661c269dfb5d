// A tuner's transport stream as the stream detection reads it: packets found by resynchronising
// over arbitrary bytes, their streams listed, a channel change in the middle.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "platform/dshow/BCAllocator.h"
#include "sources/tv/TransportDetectFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto* filter = new TTransportDetectFilter;
  filter->NonDelegatingAddRef();
  std::vector<BYTE> bytes(data, data + size);
  const std::size_t half = size / 2;
  const auto feed = [&](std::size_t from, std::size_t to) {
    if (to <= from) return;
    TBCMediaSample sample("fuzz", nullptr, nullptr, bytes.data() + from, LONG(to - from));
    sample.SetActualDataLength(LONG(to - from));
    filter->Transform(&sample);
  };
  feed(0, half);
  DWORD count = 0;
  filter->Count(&count);
  for (DWORD i = 0; i < count; ++i) filter->Enable(LONG(i), 0);
  filter->OnEvent(AMTUNER_EVENT_CHANGED);
  feed(half, size);
  filter->NonDelegatingRelease();
  return 0;
}
