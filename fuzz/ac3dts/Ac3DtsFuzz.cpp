// The AC-3/DTS first-frame header and the DTS-in-WAVE scan over arbitrary bytes (the header
// parser's path: no DTS library is loaded here), then a few runs read as the pin delivers them.
#include <cstddef>
#include <cstdint>
#include "platform/dshow/BCAllocator.h"
#include "platform/vcl/MemoryStream.h"
#include "sources/ac3dts/WavAc3DtsSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TAc3DtsFormat f;
  ParseAc3DtsHeader(data, int(size), f);
  auto* source = new TWavAC3DTSSource(QStringLiteral("fuzz"));
  source->NonDelegatingAddRef();
  TWavAC3DTSStreamOutput* out = source->MakeOutput();
  auto stream = std::make_unique<TMemoryStream>();
  stream->Write(data, std::int32_t(size));
  if (out->LoadFormStream(std::move(stream))) {
    HRESULT hr = S_OK;
    auto* alloc = new TBCMemAllocator("fuzz", nullptr, &hr);
    alloc->NonDelegatingAddRef();
    ALLOCATOR_PROPERTIES want{1, std::min(out->FFormat.bytesPerFrame, 1 << 20) + 70, 1, 0}, got{};
    alloc->SetProperties(&want, &got);
    alloc->Commit();
    for (int i = 0; i < 3; ++i) {
      IMediaSample* sample = nullptr;
      if (alloc->GetBuffer(&sample, nullptr, nullptr, 0) != S_OK) break;
      out->FillBuffer(sample);
      sample->Release();
    }
    alloc->Decommit();
    alloc->NonDelegatingRelease();
  }
  source->NonDelegatingRelease();
  return 0;
}
