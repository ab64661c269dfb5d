#pragma once
// The transport- and program-stream recorder: a sink in the playing graph that drops the stream
// it receives until a recording starts, then writes it to the recording's file.
#include "platform/dshow/filters/FileWriter.h"

class TTPWriteFilter : public TFileWriter {
 public:
  TTPWriteFilter(REFCLSID clsid, const QString& name);
  HRESULT StartRecording(const QString& file) { return BeginFile(file); }
  void StopRecording() { EndFile(); }
  bool Recording() { return FileOpen(); }
  qint64 RecordedBytes() { return FileBytes(); }
};

// Makes the recording filters available to graph building by their class ids.
void RegisterCaptureFilters();
