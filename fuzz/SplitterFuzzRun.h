#pragma once
// Any bytes as a file of one container through the whole splitter: the reader thread and both
// delivery threads must bring every output pin to its end. A stream that never ends is a
// failure: the watchdog aborts the run.
#include <cstdio>
#include <cstdlib>
#include "demux/splitter/tests/SplitterRig.h"

inline int RunSplitterOnBytes(REFCLSID clsid, const std::uint8_t* data, std::size_t size) {
  constexpr int kWatchdogSeconds = 20;
  SplitterRig rig(clsid);
  rig.reader = new TTestReader(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  rig.readerRef = static_cast<IBaseFilter*>(rig.reader);
  if (rig.reader->GetPin(0)->Connect(rig.splitter->FInput.get(), nullptr) != S_OK) return 0;
  if (!rig.ConnectSinks() || !rig.Pause()) return 0;
  for (std::size_t i = 0; i < rig.sinks.size(); ++i) {
    TTestSinkPin* pin = rig.Sink(int(i));
    if (!pin->WaitFor([pin] { return pin->endOfStream > 0; }, kWatchdogSeconds)) {
      std::fprintf(stderr, "stall: output pin %zu reached no end of stream in %d s\n", i, kWatchdogSeconds);
      std::abort();
    }
  }
  return 0;
}
