#include "tools/graphplay/PacketLog.h"
#include <QJsonValue>
#include "platform/dshow/filters/SampleCounter.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "demux/splitter/SplitterFormats.h"

namespace {
// The multi-format splitter, under any of its format class ids, or a source that demuxes
// itself (outputs and no input).
bool isSplitter(IBaseFilter* f) {
  CLSID id = GUID_NULL;
  TSplitterFormat format{};
  if (SUCCEEDED(f->GetClassID(&id)) && FindSplitterFormat(id, format)) return true;
  return FilterPins(f, PINDIR_INPUT).empty();
}

// An output that hands out bytes to be pulled (IAsyncReader), not samples.
bool isStreamReader(IPin* output) {
  AM_MEDIA_TYPE mt{};
  if (FAILED(output->ConnectionMediaType(&mt))) return false;
  const bool stream = mt.majortype == MEDIATYPE_Stream;
  FreeMediaType(mt);
  return stream;
}

IBaseFilter* ownerOf(IPin* pin) {
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return nullptr;
  return info.pFilter;  // a reference
}
}  // namespace

void TPacketLog::Add(IMediaSample* s) {
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(s->GetTime(&start, &stop));
  BYTE* data = nullptr;
  const long len = s->GetActualDataLength();
  std::lock_guard l(FLock);
  // A flush ends what came before only when samples follow it (the stop at the end flushes too).
  if (FFlushed) {
    FPackets = QJsonArray();
    FHash.reset();
    FFlushed = false;
  }
  if (SUCCEEDED(s->GetPointer(&data)) && data && len > 0) FHash.addData(QByteArrayView(data, len));
  FPackets.append(QJsonArray{qint64(len), s->IsSyncPoint() == S_OK ? 1 : 0,
                             timed ? QJsonValue(qint64(start)) : QJsonValue(QJsonValue::Null)});
}

void TPacketLog::Flush() {
  std::lock_guard l(FLock);
  FFlushed = true;
}

QJsonArray TPacketLog::Packets() {
  std::lock_guard l(FLock);
  return FPackets;
}

QString TPacketLog::Md5() {
  std::lock_guard l(FLock);
  return QString::fromLatin1(FHash.result().toHex());
}

TSampleCounterFilter* LogSplitterPacketsFor(IGraphBuilder* g, IPin* rendererInput, TPacketLog& log) {
  auto logAt = [&](IPin* input) -> TSampleCounterFilter* {
    TSampleCounterFilter* counter = nullptr;
    if (FAILED(InsertSampleCounter(g, input, &counter))) return nullptr;
    counter->SetSampleHook([&log](IMediaSample* s, const AM_MEDIA_TYPE&) { log.Add(s); });
    counter->SetFlushHook([&log] {
      log.Flush();
      return true;
    });
    return counter;
  };
  ComPtr<IPin> in(rendererInput), below;
  for (int hops = 0; hops < 16 && in; ++hops) {
    ComPtr<IPin> up = ConnectedPeer(in.Get());
    if (!up) return nullptr;
    ComPtr<IBaseFilter> owner;
    owner.Attach(ownerOf(up.Get()));
    if (!owner) return nullptr;
    // A reader the filter above pulls bytes from (a parser over a file source): the packets are
    // what that parser hands on, and no sample passes the pulled connection to be logged.
    if (isStreamReader(up.Get())) return below ? logAt(below.Get()) : nullptr;
    if (isSplitter(owner.Get())) return logAt(in.Get());
    below = in;
    auto inputs = FilterPins(owner.Get(), PINDIR_INPUT);
    in = inputs.empty() ? nullptr : inputs.front();
  }
  return nullptr;
}
