/*
 * Copies a loaded reader's bytes to a file by running reader, pass filter and writer as one graph,
 * and prints the outcome. Each setup step runs only while hr is a success, so the first failure
 * falls through to the stop, the JSON line and the exit status. The reader must already be in the
 * graph.
 */
#include "tools/graphplay/CopyStream.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include "platform/com/ComPtr.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/filters/FileWriter.h"
#include "platform/dshow/graph/PinUtil.h"
#include "sources/streampass/StreamDriveThru.h"

int RunCopyStream(IGraphBuilder* g, IBaseFilter* reader, const QString& out) {
  ComPtr<IBaseFilter> pass(static_cast<IBaseFilter*>(new TStreamDriveThruFilter));
  ComPtr<IBaseFilter> writer(static_cast<IBaseFilter*>(new TFileWriter));
  HRESULT hr = g->AddFilter(pass.Get(), u"Stream Pass");
  if (SUCCEEDED(hr)) hr = g->AddFilter(writer.Get(), u"File Writer");
  if (SUCCEEDED(hr)) hr = QueryAs<IFileSinkFilter2>(writer.Get())->SetFileName(reinterpret_cast<LPCOLESTR>(out.utf16()), nullptr);
  const auto outputs = FilterPins(reader, PINDIR_OUTPUT);
  if (SUCCEEDED(hr)) hr = outputs.empty() ? VFW_E_NOT_FOUND : g->ConnectDirect(outputs[0].Get(), FilterPins(pass.Get(), PINDIR_INPUT)[0].Get(), nullptr);
  if (SUCCEEDED(hr))
    hr = g->ConnectDirect(FilterPins(pass.Get(), PINDIR_OUTPUT)[0].Get(), FilterPins(writer.Get(), PINDIR_INPUT)[0].Get(), nullptr);
  if (SUCCEEDED(hr)) hr = QueryAs<IMediaControl>(g)->Run();
  if (SUCCEEDED(hr)) {
    auto events = QueryAs<IMediaEvent>(g);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    // E_ABORT stands for still running: EC_COMPLETE replaces it and ends the loop, and it stays as
    // the result when the ten minutes run out.
    hr = E_ABORT;
    while (hr == E_ABORT && std::chrono::steady_clock::now() < limit) {
      QCoreApplication::processEvents();
      LONG code;
      LONG_PTR p1, p2;
      if (events->GetEvent(&code, &p1, &p2, 10) != S_OK) continue;
      events->FreeEventParams(code, p1, p2);
      if (code == EC_COMPLETE) hr = S_OK;
      // p1 is a plain value for these codes, so it can be read after the parameters are freed; a
      // success code in it becomes E_FAIL.
      if (code == EC_ERRORABORT || code == EC_USERABORT) hr = FAILED(HRESULT(p1)) ? HRESULT(p1) : E_FAIL;
    }
  }
  // total starts at -1, a value no copied count reaches, so a length left unread counts as a
  // mismatch.
  LONGLONG copied = 0, total = -1;
  auto seeking = QueryAs<IMediaSeeking>(pass.Get());
  seeking->GetCurrentPosition(&copied);
  seeking->GetDuration(&total);
  QueryAs<IMediaControl>(g)->Stop();
  if (SUCCEEDED(hr) && copied != total) hr = E_FAIL;  // the copy ended early
  std::printf("{\"hr\": %ld, \"bytes\": %lld}\n", long(hr), static_cast<long long>(copied));
  return SUCCEEDED(hr) ? 0 : 1;
}
