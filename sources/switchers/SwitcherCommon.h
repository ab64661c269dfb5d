// What both audio stream switchers share: the audio types they pass, the filters they refuse as
// neighbours, the readable name of an input, and the answers of IAMStreamSelect.Info.
#pragma once
#include <QString>
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"

// PCM, float or S/PDIF AC-3 of 8, 16, 24 or 32 bits at a known rate; more than two channels
// only as WAVE_FORMAT_EXTENSIBLE. The copy switcher also wants channels and at least 4000 Hz.
HRESULT CheckSwitcherAudioType(const AM_MEDIA_TYPE* mt, bool copySwitcher);

// E_FAIL when the pin belongs to one of the outside switchers.
HRESULT CheckSwitcherInputPeer(IPin* pin);
// VFW_E_CANNOT_CONNECT for a downstream filter that is unknown, or one of the renderers the
// switchers cannot feed.
HRESULT CheckSwitcherOutputPeer(IPin* pin);

struct TSwitcherInputName {
  QString name;          // empty: keep the pin's own
  bool mayBlock = false; // the copy switcher may hold the upstream thread of an inactive input
};
// Walks upstream from the input to the source: the file's name without folder, " / " and the
// name of the last splitter pin passed (at most 50 characters).
TSwitcherInputName NameSwitcherInput(IPin* input);

// IAMStreamSelect.Info's outputs for one stream.
void FillSwitcherStreamInfo(const AM_MEDIA_TYPE& outputType, bool selected, const QString& pinName, AM_MEDIA_TYPE** ppmt,
                            DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup, WCHAR** ppszName, IUnknown** ppObject,
                            IUnknown** ppUnk);

// The graph's state and position read before a switch.
struct TGraphPosition {
  ComPtr<IMediaControl> control;  // nil when the graph has none
  FILTER_STATE state = State_Running;
  LONGLONG position = 0;
  bool havePosition = false;
};
TGraphPosition ReadGraphPosition(IFilterGraph* graph);
// Seeks the whole graph: the flush restarts every input at that media time.
void SeekGraph(IFilterGraph* graph, LONGLONG position);
