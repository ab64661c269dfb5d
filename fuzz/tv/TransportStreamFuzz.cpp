// A tuner's transport stream as the stream detection and the demultiplexer read it: packets found
// by resynchronising over arbitrary bytes, their streams listed, a channel change in the middle,
// the elementary streams of mapped ids put together. The same bytes then go to the demultiplexer
// as a capture card's program stream, packs and PES packets cut across the two samples.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/mpeg2demux/Mpeg2Demultiplexer.h"
#include "sources/tv/TransportDetectFilter.h"
#include "tests/support/PushSourceFilter.h"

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

  auto* demux = new TMpeg2Demultiplexer;
  demux->NonDelegatingAddRef();
  TBCMediaType mt{MEDIATYPE_Video};
  WCHAR name[] = {u'v', 0};
  ComPtr<IPin> pin;
  demux->CreateOutputPin(&mt, name, pin.ReleaseAndGetAddressOf());
  ComPtr<IMPEG2PIDMap> map;
  if (pin && SUCCEEDED(pin.As(map))) {
    // The ids of the first packets' headers, as elementary streams and as payload.
    ULONG ids[] = {0x44, 0x45, 0x100, size > 2 ? ULONG((data[1] & 0x1F) << 8 | data[2]) : 0x20};
    map->MapPID(3, ids, MEDIA_ELEMENTARY_STREAM);
    map->MapPID(1, ids + 3, MEDIA_TRANSPORT_PAYLOAD);
  }
  demux->Demux(bytes.data(), half);
  demux->Demux(bytes.data() + half, size - half);
  demux->EndOfStream();
  pin.Reset();
  map.Reset();
  demux->NonDelegatingRelease();

  auto* source = new TPushSource(MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_PROGRAM);
  source->NonDelegatingAddRef();
  auto* program = new TMpeg2Demultiplexer;
  program->NonDelegatingAddRef();
  TBCMediaType ps(MEDIATYPE_Stream);
  ps.SetSubtype(&MEDIASUBTYPE_MPEG2_PROGRAM);
  if (SUCCEEDED(source->FPin->Connect(program->GetPin(0), &ps))) {
    program->CreateOutputPin(&mt, name, pin.ReleaseAndGetAddressOf());
    if (auto ids = QueryAs<IMPEG2StreamIdMap>(pin.Get())) {
      ids->MapStreamId(0xE0, MEDIA_ELEMENTARY_STREAM, 0, 0);
      ids->MapStreamId(size > 3 ? data[3] : 0xC0, MEDIA_ELEMENTARY_STREAM, 0, 0);
    }
    program->Demux(bytes.data(), half);
    program->Demux(bytes.data() + half, size - half);
    program->EndOfStream();
    pin.Reset();
    source->FPin->Disconnect();
    program->GetPin(0)->Disconnect();
  }
  program->NonDelegatingRelease();
  source->NonDelegatingRelease();
  return 0;
}
