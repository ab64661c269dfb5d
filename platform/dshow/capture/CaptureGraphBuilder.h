#pragma once
// The capture graph builder (CLSID_CaptureGraphBuilder2) over a filter graph: it finds the
// tuner, crossbar and decoder interfaces of a capture device among the filters around it.
void RegisterCaptureGraphBuilder();
