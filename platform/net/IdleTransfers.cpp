#include "platform/net/IdleTransfers.h"
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kKept = 4;

struct TIdle {
  std::mutex lock;
  std::vector<CURL*> handles;
};

// Never destroyed: a transfer closed on another thread while the program ends still finds it.
TIdle& idle() {
  static TIdle* kept = new TIdle;
  return *kept;
}

}  // namespace

CURL* TakeIdleTransfer() {
  TIdle& kept = idle();
  CURL* curl = nullptr;
  {
    std::lock_guard l(kept.lock);
    if (!kept.handles.empty()) {
      // The last one kept: its connection is the most likely still open.
      curl = kept.handles.back();
      kept.handles.pop_back();
    }
  }
  if (!curl) return curl_easy_init();
  curl_easy_reset(curl);
  return curl;
}

void KeepIdleTransfer(CURL* curl) {
  if (!curl) return;
  // The options pointed at the finished transfer's own buffers and callbacks.
  curl_easy_reset(curl);
  TIdle& kept = idle();
  {
    std::lock_guard l(kept.lock);
    if (kept.handles.size() < kKept) {
      kept.handles.push_back(curl);
      return;
    }
  }
  curl_easy_cleanup(curl);
}
