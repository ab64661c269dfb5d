/*
 * Keeps a ledger of lent frames: each loan adds one entry and its deleter takes one out, so a
 * frame lent twice stays out until both loans end.
 */
#include "platform/dshow/renderers/FrameLoans.h"

#include <algorithm>

TFrameLoans::TFrameLoans() : FLedger(std::make_shared<TLedger>()) {}

std::shared_ptr<TRawVideoFrame> TFrameLoans::Lend(const std::shared_ptr<TRawVideoFrame>& frame) {
  {
    std::lock_guard<std::mutex> l(FLedger->lock);
    FLedger->out.push_back(frame.get());
  }
  // The deleter frees nothing itself; the captured `frame` keeps the bytes alive and `ledger`
  // keeps the lock.
  return std::shared_ptr<TRawVideoFrame>(frame.get(), [ledger = FLedger, frame](TRawVideoFrame* f) {
    std::lock_guard<std::mutex> l(ledger->lock);
    ledger->out.erase(std::find(ledger->out.begin(), ledger->out.end(), f));
  });
}

bool TFrameLoans::Out(const TRawVideoFrame* frame) const {
  std::lock_guard<std::mutex> l(FLedger->lock);
  return std::find(FLedger->out.begin(), FLedger->out.end(), frame) != FLedger->out.end();
}
