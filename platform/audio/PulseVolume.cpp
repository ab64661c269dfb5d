/*
 * Sets the volume of the default output over a connection made for that one call. TPulseCall
 * connects on a loop driven by the calling thread, so callbacks run only inside iterate and need
 * no locking. SetPulseDefaultSinkVolume first asks the sink for its channel count, then sends a
 * volume of that width. Connecting and both requests draw on the same time allowance.
 */
#include "platform/audio/PulseVolume.h"

#include <pulse/pulseaudio.h>
#include <algorithm>
#include <chrono>
#include "platform/audio/SoundLibrary.h"

namespace {

struct TPulseVolumeApi {
  decltype(&pa_mainloop_new) loopNew = nullptr;
  decltype(&pa_mainloop_free) loopFree = nullptr;
  decltype(&pa_mainloop_get_api) loopApi = nullptr;
  decltype(&pa_mainloop_iterate) iterate = nullptr;
  decltype(&pa_context_new) contextNew = nullptr;
  decltype(&pa_context_unref) contextUnref = nullptr;
  decltype(&pa_context_connect) connect = nullptr;
  decltype(&pa_context_disconnect) disconnect = nullptr;
  decltype(&pa_context_get_state) state = nullptr;
  decltype(&pa_context_get_sink_info_by_name) sinkInfo = nullptr;
  decltype(&pa_context_set_sink_volume_by_name) setVolume = nullptr;
  decltype(&pa_operation_get_state) opState = nullptr;
  decltype(&pa_operation_unref) opUnref = nullptr;
  decltype(&pa_cvolume_set) cvolumeSet = nullptr;
  bool ok = false;
};

const TPulseVolumeApi& Api() {
  static const TPulseVolumeApi api = [] {
    TPulseVolumeApi a;
    void* l = OpenSoundLibrary("libpulse.so.0");
#define ZUV_PA(field, name) ResolveNativeSymbol(l, #name, a.field)
    // The first missing symbol ends the chain, so the pointers are usable only when ok is true.
    a.ok = ZUV_PA(loopNew, pa_mainloop_new) && ZUV_PA(loopFree, pa_mainloop_free) && ZUV_PA(loopApi, pa_mainloop_get_api) &&
           ZUV_PA(iterate, pa_mainloop_iterate) && ZUV_PA(contextNew, pa_context_new) &&
           ZUV_PA(contextUnref, pa_context_unref) && ZUV_PA(connect, pa_context_connect) &&
           ZUV_PA(disconnect, pa_context_disconnect) && ZUV_PA(state, pa_context_get_state) &&
           ZUV_PA(sinkInfo, pa_context_get_sink_info_by_name) && ZUV_PA(setVolume, pa_context_set_sink_volume_by_name) &&
           ZUV_PA(opState, pa_operation_get_state) && ZUV_PA(opUnref, pa_operation_unref) &&
           ZUV_PA(cvolumeSet, pa_cvolume_set);
#undef ZUV_PA
    return a;
  }();
  return api;
}

constexpr auto kDeadline = std::chrono::seconds(2);
// A name the server itself resolves to the current default sink.
const char* const kDefaultSink = "@DEFAULT_SINK@";

// One short-lived connection on a private loop: the caller waits for at most the deadline.
class TPulseCall {
 public:
  // Each early return leaves FReady false, and the destructor copes with whatever had been created
  // by then.
  TPulseCall() : a(Api()) {
    if (!a.ok || !(FLoop = a.loopNew())) return;
    FContext = a.contextNew(a.loopApi(FLoop), "Rerudoza");
    if (!FContext || a.connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    // The allowance is counted from here and is not restarted by Finish: if connecting takes 0.5
    // s, 1.5 s remain for both requests together.
    FStart = std::chrono::steady_clock::now();
    while (Alive()) {
      const pa_context_state_t s = a.state(FContext);
      if (s == PA_CONTEXT_READY) {
        FReady = true;
        break;
      }
      if (!PA_CONTEXT_IS_GOOD(s)) break;
      a.iterate(FLoop, 1, nullptr);
    }
  }
  ~TPulseCall() {
    // The context works on the loop's API, so it goes before the loop is freed.
    if (FContext) {
      a.disconnect(FContext);
      a.contextUnref(FContext);
    }
    if (FLoop) a.loopFree(FLoop);
  }
  bool Ready() const { return FReady; }
  // Runs the loop until the operation ends; false on the deadline.
  bool Finish(pa_operation* op) {
    // Null means the request could not be sent.
    if (!op) return false;
    bool done = false;
    while (Alive()) {
      if (a.opState(op) != PA_OPERATION_RUNNING) {
        done = true;
        break;
      }
      a.iterate(FLoop, 1, nullptr);
    }
    // Our reference is dropped on the deadline too, so the caller must not use op afterwards.
    a.opUnref(op);
    return done;
  }
  pa_context* Context() const { return FContext; }

 private:
  bool Alive() const { return std::chrono::steady_clock::now() - FStart < kDeadline; }
  const TPulseVolumeApi& a;
  pa_mainloop* FLoop = nullptr;
  pa_context* FContext = nullptr;
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
  bool FReady = false;
};

}  // namespace

bool SetPulseDefaultSinkVolume(int value) {
  TPulseCall call;
  if (!call.Ready()) return false;
  const TPulseVolumeApi& a = Api();
  // The sink's own channel count: the server refuses a volume of another width.
  struct TFound {
    int channels = 0;
    bool seen = false;
  } found;
  // Called with eol 0 for the sink and again with a nonzero eol and no data to end the list. It
  // captures nothing, as the library takes a plain function pointer, and so reports through user.
  auto onInfo = [](pa_context*, const pa_sink_info* info, int eol, void* user) {
    auto* f = static_cast<TFound*>(user);
    if (eol == 0 && info) f->channels = info->channel_map.channels, f->seen = true;
  };
  // The operation also ends when no sink was found, so seen is checked besides Finish.
  if (!call.Finish(a.sinkInfo(call.Context(), kDefaultSink, onInfo, &found)) || !found.seen || found.channels <= 0) return false;
  pa_cvolume volume;
  // 65535 maps to PA_VOLUME_NORM (65536), and 32768 gives 32768 after rounding down. Input is
  // clamped first: -5 counts as 0 and 70000 as 65535.
  const auto level = pa_volume_t((long long)std::clamp(value, 0, 65535) * PA_VOLUME_NORM / 65535);
  // Each channel gets the same level, which replaces any balance between them.
  a.cvolumeSet(&volume, unsigned(found.channels), level);
  struct TResult {
    bool ok = false;
  } result;
  auto onDone = [](pa_context*, int success, void* user) { static_cast<TResult*>(user)->ok = success != 0; };
  // Finish tells only that the operation ended; result.ok tells whether the server accepted it.
  return call.Finish(a.setVolume(call.Context(), kDefaultSink, &volume, onDone, &result)) && result.ok;
}
