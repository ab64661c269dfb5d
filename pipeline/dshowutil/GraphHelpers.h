#pragma once
// Searching a graph, listing its filters, connecting and disconnecting filters without letting
// an exception escape, and the names of crossbar connectors.
#include <QString>
#include <vector>
#include "pipeline/dshowutil/DShowExtras.h"
#include "platform/dshow/ControlInterfaces.h"

// First filter of the graph (in its EnumFilters order) with that class id.
// A new filter of the class (in-process); nil when it cannot be made.
ComPtr<IBaseFilter> CreateFilterInstance(REFCLSID clsid);
// The graph's filters now, in its enumeration order; a filter's name in the graph.
std::vector<ComPtr<IBaseFilter>> GraphFilters(IFilterGraph* graph);
QString FilterName(IBaseFilter* filter);
ComPtr<IBaseFilter> FindFilterByCLSID(IFilterGraph* graph, REFCLSID clsid);
// First filter that answers riid; *ppv holds that interface. False when none does.
bool FindFilterInterface(IFilterGraph* graph, REFIID riid, void** ppv);
template <class I>
ComPtr<I> FindFilterInterface(IFilterGraph* graph) {
  ComPtr<I> out;
  FindFilterInterface(graph, I::iid, reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
  return out;
}
ComPtr<IBaseFilter> FindVideoRenderer(IFilterGraph* graph);
ComPtr<IBaseFilter> FindAudioRenderer(IFilterGraph* graph);
ComPtr<IBaseFilter> FindOverlayMixer(IFilterGraph* graph);
// The overlay mixer's colour key on its first input pin: set to colour (palette index 129, RGB
// low and high) unless colour is 0x1FFFFFFF, then read back, set again and answered, the pin
// stretching the picture. 0x1FFFFFFF when the filter has no such pin or the key cannot be read.
std::uint32_t SetOverlayMixerColorKey(IBaseFilter* filter, std::uint32_t colour);
// IBasicVideo, or the class id of one of the mixing or enhanced video renderers.
bool IsVideoRenderer(IBaseFilter* filter);

// One line of GetGraphFilterNames; the graph, not the line, holds the filter.
struct TGraphFilterName {
  QString name;
  IBaseFilter* filter = nullptr;
};
// One line per filter: a file source by its bare file name, the AVI decompressor and the ACM
// wrapper with their input's compression. The null text renderer is never listed, the caption
// renderer only with includeCaptionRenderer.
void GetGraphFilterNames(IFilterGraph* graph, std::vector<TGraphFilterName>& list, bool includeCaptionRenderer);
// The caption render filter objects of the graph.
void GetCaptionRendererList(IFilterGraph* graph, std::vector<TCaptionRenderFilter*>& list);

// The graph's Connect / ConnectDirect (no media type); an exception gives E_FAIL.
HRESULT SafeConnect(IGraphBuilder* graph, IPin* output, IPin* input);
HRESULT SafeConnectDirect(IFilterGraph* graph, IPin* output, IPin* input);
// First free output of upstream to first free input of downstream.
bool ConnectFilters(IGraphBuilder* graph, IBaseFilter* upstream, IBaseFilter* downstream);
// The same, direct; refuses to offer RGB8 to the overlay mixer.
bool ConnectFiltersDirect(IFilterGraph* graph, IBaseFilter* upstream, IBaseFilter* downstream);

// Every pin of that direction, and its peer, disconnected through the graph and by itself.
bool DisconnectPinsByDirection(PIN_DIRECTION direction, IFilterGraph* graph, IBaseFilter* filter);
// As DisconnectPinsByDirection, stopping after the first pin that had a peer.
bool DisconnectFirstConnectedPin(PIN_DIRECTION direction, IFilterGraph* graph, IBaseFilter* filter);
// Isolates filter; each neighbour also loses all its pins on the far side.
bool DisconnectFilter(IFilterGraph* graph, IBaseFilter* filter);
// Every pin of the filter is disconnected from its peer; the neighbours keep their other links.
bool DisconnectAllPins(IFilterGraph* graph, IBaseFilter* filter);
// Disconnects and removes the graph's filters (at most 999).
void RemoveAllFilters(IFilterGraph* graph);

// Reads (read true) or writes the overlay colour controls through the first input pin of filter;
// a control that cannot be read gets its default. Nothing when the pin has no such controls.
void AccessOverlayColorControls(bool read, IBaseFilter* filter, DDCOLORCONTROL& controls);

// The name of a crossbar physical connector type; empty for an unknown type.
QString GetPhysicalConnectorName(LONG connectorType);

// The streams a stream-select interface offers, in order: the name ("Unknown Stream n" when it
// gives none), the flags (bit 0 or 1: selected) and the group. Empty when it cannot count them.
struct TSelectableStream {
  long index = 0;
  QString name;
  DWORD flags = 0, group = 0;
};
std::vector<TSelectableStream> SelectableStreams(IAMStreamSelect* select);
