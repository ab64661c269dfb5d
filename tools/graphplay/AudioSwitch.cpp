/*
 * Enables audio streams at planned playback positions and logs each attempt as JSON. Attach sorts
 * the parsed plans and picks the selector; Poll, called repeatedly during playback, then walks
 * them with FNext. Attach must come first, as Poll does nothing without FSeeking.
 */
#include "tools/graphplay/AudioSwitch.h"

#include <QJsonObject>
#include <algorithm>
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaType.h"

namespace {

QJsonArray streamsOf(IAMStreamSelect* select) {
  QJsonArray list;
  DWORD count = 0;
  if (FAILED(select->Count(&count))) return list;
  for (DWORD i = 0; i < count; ++i) {
    AM_MEDIA_TYPE* mt = nullptr;
    DWORD flags = 0;
    WCHAR* name = nullptr;
    // A stream whose Info fails is left out, so a position in this list can differ from the stream
    // index.
    if (FAILED(select->Info(LONG(i), &mt, &flags, nullptr, nullptr, &name, nullptr, nullptr))) continue;
    list.append(QJsonObject{{"name", name ? QString::fromUtf16(reinterpret_cast<const char16_t*>(name)) : QString()},
                            {"flags", qint64(flags)}});
    if (name) CoTaskMemFree(name);
    if (mt) DeleteMediaType(mt);
  }
  return list;
}

}  // namespace

bool ParseAudioSwitch(const QString& text, TAudioSwitchPlan& plan) {
  const QStringList parts = text.split(u':');
  bool a = false, b = false;
  if (parts.size() != 2) return false;
  plan.seconds = parts[0].toDouble(&a);
  plan.index = parts[1].toInt(&b);
  return a && b && plan.seconds >= 0;
}

void TAudioSwitches::Attach(IGraphBuilder* graph) {
  std::sort(FPlans.begin(), FPlans.end(), [](auto& x, auto& y) { return x.seconds < y.seconds; });
  FSeeking = QueryAs<IMediaSeeking>(graph);
  ComPtr<IAMStreamSelect> splitter;
  for (ComPtr<IBaseFilter>& f : GraphFilters(graph)) {
    ComPtr<IAMStreamSelect> s = QueryAs<IAMStreamSelect>(f.Get());
    if (!s) continue;
    DWORD count = 0;
    // A switcher with one input (the graph fed it a single stream) switches nothing.
    if (IsAudioStreamSwitcher(GetFilterClassID(f.Get()))) {
      // When several switchers qualify, the last one wins; without one, the first other filter
      // with a selector is used.
      if (SUCCEEDED(s->Count(&count)) && count >= 2) FSelect = s;
    } else if (!splitter) {
      splitter = s;
    }
  }
  if (!FSelect) FSelect = splitter;
}

void TAudioSwitches::Poll() {
  if (FNext >= FPlans.size() || !FSeeking) return;
  LONGLONG position = 0;
  // Positions are in 100 ns units: 15,000,000 is 1.5 s. One call makes at most one switch, so
  // plans for 1 s and 1.5 s found due together take two calls.
  if (FAILED(FSeeking->GetCurrentPosition(&position)) || double(position) / 1e7 < FPlans[FNext].seconds) return;
  const TAudioSwitchPlan& p = FPlans[FNext++];
  // FNext has moved on already, so a failed switch is logged with its code and not tried again.
  const HRESULT hr = FSelect ? FSelect->Enable(p.index, AMSTREAMSELECTENABLE_ENABLE) : E_NOINTERFACE;
  FDone.append(QJsonObject{{"at", p.seconds},
                           {"index", p.index},
                           {"position", qint64(position)},
                           {"hr", qint64(hr)},
                           {"streams", FSelect ? streamsOf(FSelect.Get()) : QJsonArray()}});
}
