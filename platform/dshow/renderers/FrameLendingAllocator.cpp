#include "platform/dshow/renderers/FrameLendingAllocator.h"

namespace {
// Frames kept for reuse beyond the buffers themselves: the window's pending and shown pictures,
// the last frame and one the frame log may still write.
constexpr std::size_t kSpareFrames = 4;
}  // namespace

TFrameLendingAllocator::TFrameLendingAllocator(HRESULT* phr) : TBCTypeChangeAllocator("FrameLendingAllocator", nullptr, phr) {}

TFrameLendingAllocator::~TFrameLendingAllocator() {
  std::lock_guard<std::mutex> g(FMutex);
  DropSamples();
}

IMemAllocator* TFrameLendingAllocator::CreateInstance() {
  HRESULT hr = S_OK;
  auto* a = new TFrameLendingAllocator(&hr);
  a->NonDelegatingAddRef();
  return static_cast<IMemAllocator*>(a);
}

void TFrameLendingAllocator::DropSamples() {
  for (TBCMediaSample* s : FFree) delete s;
  FFree.clear();
  FAllocated = 0;
  std::lock_guard<std::mutex> l(FLendLock);
  FBuffers.clear();
}

HRESULT TFrameLendingAllocator::Alloc() {
  // A prefix or spare bytes around the data do not fit a frame's bytes: one block then.
  if (FPrefix != 0 || FSpare != 0) {
    if (!FpBuffer) DropSamples();
    return TBCTypeChangeAllocator::Alloc();
  }
  if (FpBuffer) ReallyFree();
  const bool changed = FChanged;
  HRESULT hr = TBCBaseAllocator::Alloc();
  if (FAILED(hr)) return hr;
  if (FAllocated == FCount && !changed) return S_FALSE;
  DropSamples();
  for (LONG i = 0; i < FCount; ++i) {
    std::shared_ptr<TRawVideoFrame> frame;
    {
      std::lock_guard<std::mutex> l(FLendLock);
      frame = FreshFrame();
    }
    HRESULT shr = S_OK;
    auto* s = new TBCMediaSample("TBCMediaSample", this, &shr, frame->bytes.data(), FSize);
    FFree.push_back(s);
    ++FAllocated;
    std::lock_guard<std::mutex> l(FLendLock);
    FBuffers[s].frame = std::move(frame);
  }
  return S_OK;
}

std::shared_ptr<TRawVideoFrame> TFrameLendingAllocator::FreshFrame() {
  std::shared_ptr<TRawVideoFrame> frame;
  for (auto it = FSpareFrames.begin(); it != FSpareFrames.end(); ++it)
    if (!FLoans.Out(it->get())) {
      frame = std::move(*it);
      FSpareFrames.erase(it);
      break;
    }
  if (!frame) frame = std::make_shared<TRawVideoFrame>();
  // Within the capacity a frame had, this neither moves nor clears its bytes.
  frame->bytes.resize(std::size_t(FSize));
  return frame;
}

std::shared_ptr<TRawVideoFrame> TFrameLendingAllocator::Lend(IMediaSample* sample, const TVideoFrameFormat& format) {
  std::lock_guard<std::mutex> l(FLendLock);
  const auto it = FBuffers.find(static_cast<TBCMediaSample*>(sample));
  if (it == FBuffers.end()) return nullptr;
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || data != it->second.frame->bytes.data()) return nullptr;
  TBuffer& b = it->second;
  if (!b.lent) {
    // Holders see the picture's own length, as a copy of it would have.
    const LONG actual = sample->GetActualDataLength();
    if (actual >= 0 && std::size_t(actual) < b.frame->bytes.size()) b.frame->bytes.resize(std::size_t(actual));
    b.frame->format = format;
    b.lent = true;
  } else if (std::shared_ptr<TRawVideoFrame> held = b.loan.lock()) {
    return held;
  }
  std::shared_ptr<TRawVideoFrame> held = FLoans.Lend(b.frame);
  b.loan = held;
  return held;
}

HRESULT TFrameLendingAllocator::ReleaseBuffer(IMediaSample* pBuffer) {
  if (!pBuffer) return E_POINTER;
  {
    std::lock_guard<std::mutex> l(FLendLock);
    const auto it = FBuffers.find(static_cast<TBCMediaSample*>(pBuffer));
    if (it != FBuffers.end() && it->second.lent) {
      TBuffer& b = it->second;
      b.lent = false;
      b.loan.reset();
      if (FLoans.Out(b.frame.get())) {
        // Someone still shows or logs the picture: the sample is written into another frame.
        if (FSpareFrames.size() < kSpareFrames) FSpareFrames.push_back(b.frame);
        b.frame = FreshFrame();
      } else {
        b.frame->bytes.resize(std::size_t(FSize));
      }
      static_cast<TBCMediaSample*>(pBuffer)->SetPointer(b.frame->bytes.data(), FSize);
    }
  }
  return TBCTypeChangeAllocator::ReleaseBuffer(pBuffer);
}
