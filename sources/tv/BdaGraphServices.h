#pragma once
// What the digital-TV graph needs of the BDA objects: a filter by class id, the control-node
// interfaces and device controls of the graph's devices, and the player's own tuning spaces.
#include "platform/dshow/GraphInterfaces.h"
#include "sources/tv/BDATVTuner.h"

// Nil when the class cannot be created in-process.
ComPtr<IBaseFilter> CreateFilterByCLSID(REFCLSID clsid);
// The wanted interface of every control node, of every device in the graph, that offers it.
TInterfaceList GetBDANodeInterfaces(IFilterGraph* graph, REFIID wanted);
// The device control of every filter of the graph but the MPEG-2 demultiplexer.
TInterfaceList GetBDADeviceControls(IFilterGraph* graph);
// Adds "Zuv-DVBt", "Zuv-DVBc", "Zuv-DVBs" and "Zuv-ATSC" to the system's tuning spaces when
// they are not there yet.
void RegisterTuningSpaces();
// The registered space of that unique name; nil when there is none.
ComPtr<ITuningSpace> FindTuningSpace(const QString& uniqueName);
