#pragma once
// The transport-stream writer of recordings: a sink that writes the stream it receives to the
// file named through IFileSinkFilter2.
#include "platform/dshow/filters/FileWriter.h"

class TTPWriteFilter : public TFileWriter {
 public:
  TTPWriteFilter(REFCLSID clsid, const QString& name);
};

// Makes the recording filters available to graph building by their class ids.
void RegisterCaptureFilters();
