/*
 * Counts the opens and teardowns under way and queues what arrives meanwhile; the last scope to
 * end posts one wake message, whose handler collects the queue through TakeWaiting.
 */
#include "player/session/MediaGate.h"

#include "platform/win32/messages/WindowMessages.h"

TMediaGate::TScope::TScope(TMediaGate& gate, HWND wake) : FGate(gate), FWake(wake) { ++FGate.Busy; }

TMediaGate::TScope::~TScope() {
  if (--FGate.Busy > 0 || FGate.Posted || (FGate.Queue.empty() && !FGate.CloseAfter)) return;
  FGate.Posted = true;
  PostMessage(FWake, MsgRunDeferredCommands, 0, 0);
}

void TMediaGate::Defer(std::function<void()> run) { Queue.push_back({false, QString(), std::move(run)}); }

void TMediaGate::DeferOpen(const QString& source, std::function<void()> run) {
  // Only an open at the very end is replaced: open, command, open keeps all three in order.
  if (!Queue.empty() && Queue.back().open) Queue.pop_back();
  Queue.push_back({true, source, std::move(run)});
}

QString TMediaGate::PendingOpen() const {
  for (auto it = Queue.rbegin(); it != Queue.rend(); ++it)
    if (it->open) return it->source;
  return {};
}

std::deque<TMediaGate::TDeferred> TMediaGate::TakeWaiting(bool& closeInstead) {
  // Cleared even when busy, so that the next scope to end can post again.
  Posted = false;
  closeInstead = false;
  std::deque<TDeferred> batch;
  if (IsBusy()) return batch;
  batch.swap(Queue);
  if (CloseAfter) {
    CloseAfter = false;
    closeInstead = true;
    batch.clear();
  }
  return batch;
}
