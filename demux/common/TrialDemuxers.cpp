/*
 * Keeps one list of trial parsers under a mutex; setting it replaces the whole list, and asking
 * returns a copy, so parsers run without the lock held.
 */
#include "demux/common/TrialDemuxers.h"

#include <mutex>

namespace {
std::mutex trialsLock;
std::vector<TAsyncTrialDemuxer> trialDemuxers;
}  // namespace

void SetAsyncTrialDemuxers(std::vector<TAsyncTrialDemuxer> trials) {
  std::lock_guard<std::mutex> l(trialsLock);
  trialDemuxers = std::move(trials);
}

std::vector<TAsyncTrialDemuxer> AsyncTrialDemuxers() {
  std::lock_guard<std::mutex> l(trialsLock);
  return trialDemuxers;
}
