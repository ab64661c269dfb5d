// The key frames of the playing file: from the seamless control, the splitter, the own AVI
// reader or an AVI file's index, into the session's store.
#include <algorithm>
#include <vector>
#include "demux/common/AviKeyFrames.h"
#include "demux/sniffer/MoreMediaTypeInterfaces.h"
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/vcl/HandleStream.h"
#include "player/session/PlaybackSession.h"

namespace {

// The seamless control's key frames, else the splitter's, else (a stream given) an AVI index's.
// The first filter offering the key-frame information interface: its count, then its times.
void keyFramesOfInterface(IGraphBuilder* graph, TInt64List& kfs) {
  for (ComPtr<IBaseFilter>& f : GraphFilters(graph)) {
    auto info = QueryAs<IKeyFrameInfo>(f.Get());
    if (!info) continue;
    UINT count = 0;
    if (SUCCEEDED(info->GetKeyFrameCount(count)) && count > 0 && count < (1u << 24)) {
      std::vector<REFERENCE_TIME> times(count);
      if (SUCCEEDED(info->GetKeyFrames(&TIME_FORMAT_MEDIA_TIME, times.data(), count)))
        for (UINT i = 0; i < std::min<UINT>(count, UINT(times.size())); ++i) kfs.Add(times[i]);
    }
    return;
  }
}

// The own AVI reader's first video stream: frame n at n times the frame duration, rounded up to
// an even number of 100-ns units, for frame 0 and every key frame.
void keyFramesOfAviSource(IBaseFilter* source, TInt64List& kfs) {
  auto avi = QueryAs<IZuvAVIMediaSource>(source);
  std::uint32_t scale = 0, rate = 0;
  std::vector<bool> keys;
  if (!avi || !avi->FirstVideoIndex(scale, rate, keys) || rate == 0) return;
  std::int64_t d = (std::int64_t(10000000) * scale + rate / 2) / rate;
  if (d % 2) ++d;
  for (std::size_t n = 0; n < keys.size(); ++n)
    if (n == 0 || keys[n]) kfs.Add(std::int64_t(n) * d);
}

bool collectKeyFrames(ISeamlessControl* seamless, IGraphBuilder* graph, IBaseFilter* aviSource, TStream* stream,
                      TInt64List& kfs) {
  kfs.Clear();
  if (seamless) seamless->GetKeyFrame(&kfs);
  if (kfs.Count() == 0) keyFramesOfInterface(graph, kfs);
  if (kfs.Count() == 0)
    for (ComPtr<IBaseFilter>& f : GraphFilters(graph))
      if (auto d = QueryAs<IZuvGetDemxer>(f.Get()); d && d->GetSplitter())
        if (auto splitter = QueryAs<ISeamlessControl>(f.Get())) {
          splitter->GetKeyFrame(&kfs);
          break;
        }
  if (kfs.Count() == 0 && aviSource) keyFramesOfAviSource(aviSource, kfs);
  if (kfs.Count() == 0) return stream && GetAVIKeyFrameTimes(*stream, kfs);
  return true;
}

bool collectFileKeyFrames(ISeamlessControl* seamless, IGraphBuilder* graph, IBaseFilter* aviSource, const QString& name,
                          TInt64List& list) {
  bool loaded = collectKeyFrames(seamless, graph, aviSource, nullptr, list);
  // Files the splitter gives no key frames for: an AVI file's own index.
  if (!loaded && !name.contains(QStringLiteral("://")) && name.endsWith(QStringLiteral(".avi"), Qt::CaseInsensitive)) {
    try {
      TFileStream file(name, fmOpenRead | fmShareDenyNone);
      loaded = collectKeyFrames(seamless, graph, aviSource, &file, list);
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  }
  return loaded;
}

// Collects through the references it holds and publishes only while the medium it was made for
// is open. The job holds the store: it may run on the open's thread after the window is gone.
std::function<void()> keyFrameJob(std::shared_ptr<TKeyFrames> store, ComPtr<ISeamlessControl> seamless,
                                  ComPtr<IGraphBuilder> graph, ComPtr<IBaseFilter> aviSource, QString name) {
  std::uint64_t generation;
  {
    std::lock_guard<std::mutex> g(store->Lock);
    generation = store->Generation;
  }
  return [store = std::move(store), seamless = std::move(seamless), graph = std::move(graph),
          aviSource = std::move(aviSource), name = std::move(name), generation] {
    TInt64List list;
    const bool loaded = collectFileKeyFrames(seamless.Get(), graph.Get(), aviSource.Get(), name, list);
    std::lock_guard<std::mutex> g(store->Lock);
    if (generation != store->Generation) return;
    store->List.Clear();
    for (int i = 0; i < list.Count(); ++i) store->List.Add(list[i]);
    store->Loaded = loaded;
  };
}

}  // namespace

bool TPlaybackSession::MyGetKeyFrames(TStream* FStream, TInt64List* kfs) {
  return kfs && collectKeyFrames(FSeamlessControl.Get(), FMediaGraphBuilder.Get(), FAVIMediaSource.Get(), FStream, *kfs);
}

// The key frames of the file now open, into the shared list.
void TPlaybackSession::LoadKeyFrames(const QString& name) {
  keyFrameJob(KeyFrames, FSeamlessControl, FMediaGraphBuilder, FAVIMediaSource, name)();
}

std::function<void()> TPlaybackSession::KeyFrameJob() {
  return keyFrameJob(KeyFrames, FSeamlessControl, FMediaGraphBuilder, FAVIMediaSource, FCurrentMediaFile);
}
