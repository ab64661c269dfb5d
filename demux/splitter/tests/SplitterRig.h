/*
 * Builds a small filter graph for one test, runs it and takes it apart. A test opens a TFakeFile
 * through OpenThroughReader or Load, then calls ConnectSinks, Pause and WaitForEnd in that order;
 * PlayToEnd does the reader route in one call. The raw pointers are shortcuts to objects held by
 * the ComPtr members, so TearDown clears both together. Sink can be indexed once ConnectSinks has
 * run.
 */
#pragma once
// A fake-format file behind the system asynchronous file reader, the splitter, and one
// recording sink per output pin.
#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <vector>
#include "FakeFormat.h"
#include "TestSink.h"
#include "demux/splitter/MultiSplitter.h"
#include "platform/com/ComPtr.h"
#include "TestReader.h"

inline int ThreadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

inline constexpr std::uint32_t kFourCC_H264 = MAKEFOURCC('H', '2', '6', '4');

// n video packets at 25 fps (a key frame every 5) and n audio packets of 1024 samples at 44.1 kHz.
inline TFakeFile AvFile(int n = 20) {
  // Packets alternate, so video frame i is packets[2 * i] and audio packet i is packets[2 * i +
  // 1]. Sizes differ within a stream, which lets a test tell packets apart. The default of 20
  // gives 0.8 s, or 8000000 units of 100 ns.
  TFakeFile f;
  f.duration = n * 0.04;
  f.streams.push_back({0, 0, kFourCC_H264, 0, 64, 48, 0.04, 0, 0, {}, {}});
  f.streams.push_back({1, 1, 0xFF, 0xFF, 2, 44100, 0, 0, 0, QByteArray("\x12\x10", 2), QStringLiteral("eng")});
  for (int i = 0; i < n; ++i) {
    f.packets.push_back({0, 0, i * 0.04, i % 5 == 0 ? 1 : 0, QByteArray(100 + i, char('a' + i % 26))});
    f.packets.push_back({1, 1, i * 1024 / 44100.0, 1, QByteArray(50 + i, char('A' + i % 26))});
  }
  return f;
}

struct SplitterRig {
  QTemporaryDir dir;
  ComPtr<IBaseFilter> readerRef;
  TTestReader* reader = nullptr;
  ComPtr<IBaseFilter> splitterRef;
  TMultiSplitter* splitter = nullptr;
  std::vector<ComPtr<IBaseFilter>> sinkRefs;
  std::vector<TTestSink*> sinks;

  explicit SplitterRig(const GUID& clsid = CLSID_TestFakeSplitter) {
    RegisterFakeFormat();
    splitter = new TMultiSplitter(clsid, HWND(0));
    splitterRef = static_cast<IBaseFilter*>(splitter);
  }
  // Runs also when an ASSERT leaves the test early.
  ~SplitterRig() { TearDown(); }

  // Connects the file through the asynchronous reader; the connection result.
  HRESULT OpenThroughReader(const TFakeFile& f) {
    reader = new TTestReader(f.Bytes());
    readerRef = static_cast<IBaseFilter*>(reader);
    return reader->GetPin(0)->Connect(splitter->FInput.get(), nullptr);
  }
  HRESULT Load(const TFakeFile& f, const QString& fileName = QStringLiteral("movie.fak")) {
    const std::u16string name = f.Write(dir.path(), fileName).toStdU16String();
    return splitter->Load(reinterpret_cast<LPCOLESTR>(name.c_str()), nullptr);
  }
  // A sink on every output pin.
  bool ConnectSinks() {
    // The input pin comes last and is left out: with three pins i takes 0 and 1.
    for (int i = 0; i + 1 < splitter->GetPinCount(); ++i) {
      auto* sink = new TTestSink();
      // Held before connecting, so a sink whose connection fails is still released by TearDown.
      sinkRefs.emplace_back(static_cast<IBaseFilter*>(sink));
      sinks.push_back(sink);
      if (FAILED(splitter->GetPin(i)->Connect(sink->Pin(), nullptr))) return false;
    }
    return true;
  }
  TTestSinkPin* Sink(int i) { return sinks[std::size_t(i)]->Pin(); }
  TMultiOutputPin* Out(int i) { return static_cast<TMultiOutputPin*>(splitter->GetPin(i)); }

  bool Pause() {
    // Sinks first, so they are ready before the splitter starts to deliver.
    for (TTestSink* s : sinks) s->Pause();
    return SUCCEEDED(splitter->Pause());
  }
  void Stop() {
    splitter->Stop();
    for (TTestSink* s : sinks) s->Stop();
  }
  // Opens f behind the reader, connects a sink to every pin, pauses and waits for every end.
  bool PlayToEnd(const TFakeFile& f) {
    if (OpenThroughReader(f) != S_OK || !ConnectSinks() || !Pause()) return false;
    for (std::size_t i = 0; i < sinks.size(); ++i)
      if (!WaitForEnd(int(i))) return false;
    return true;
  }
  bool WaitForEnd(int pin) {
    return Sink(pin)->WaitFor([&] { return Sink(pin)->endOfStream > 0; });
  }

  void TearDown() {
    if (!splitter) return;
    Stop();
    for (int i = 0; i + 1 < splitter->GetPinCount(); ++i) {
      TBCBasePin* pin = splitter->GetPin(i);
      // Disconnect breaks one end at a time, so both pins are told.
      if (IPin* peer = pin->GetConnected()) {
        peer->Disconnect();
        pin->Disconnect();
      }
    }
    // Null when the file was opened by name and not through a reader.
    if (reader) {
      TBCBasePin* out = reader->GetPin(0);
      if (out->IsConnected()) {
        splitter->FInput->Disconnect();
        out->Disconnect();
      }
    }
    sinkRefs.clear();
    sinks.clear();
    // References go after the pins are apart; the null splitter makes a second TearDown return at
    // once.
    splitterRef = nullptr;
    splitter = nullptr;
    readerRef = nullptr;
    reader = nullptr;
  }
};
