#pragma once
// Questions about pins and the filters they belong to. Every interface handed out carries its
// own reference; nothing found (or a nil argument) gives nil, GUID_NULL, 0 or false.
#include <QString>
#include <mutex>
#include <vector>
#include "platform/dshow/Interfaces.h"

ComPtr<IBaseFilter> GetFilterFromPin(IPin* pin);
GUID GetFilterClassID(IBaseFilter* filter);
GUID GetPinFilterClassID(IPin* pin);
ComPtr<IPin> GetConnectedPin(IBaseFilter* filter, IPin* pin);
QString GetPinName(IPin* pin);

ComPtr<IPin> FindPinByDirection(IBaseFilter* filter, PIN_DIRECTION direction);
// The n-th (from 0) pin of that direction.
ComPtr<IPin> GetPinByDirection(PIN_DIRECTION direction, int n, IBaseFilter* filter);
ComPtr<IPin> GetInputPin(IBaseFilter* filter, int n);
ComPtr<IPin> GetOutputPin(IBaseFilter* filter, int n);
ComPtr<IPin> GetUnconnectedPin(PIN_DIRECTION direction, IBaseFilter* filter);
ComPtr<IPin> GetConnectedPinByDirection(PIN_DIRECTION direction, IBaseFilter* filter);
int CountConnectedPins(PIN_DIRECTION direction, IBaseFilter* filter);
// Inputs + outputs; a pin whose direction cannot be read is not counted.
int CountFilterPins(IBaseFilter* filter, int& inputs, int& outputs, int& connectedInputs, int& connectedOutputs);
// More than one output pin (with connectedOnly: more than one connected output pin).
bool HasMultiplePins(IBaseFilter* filter, bool connectedOnly);

// The peer of the first connected input pin, or of exactly pin when one is given.
ComPtr<IPin> GetUpstreamPin(IBaseFilter* filter, IPin* pin = nullptr);
ComPtr<IBaseFilter> GetUpstreamFilter(IBaseFilter* filter, IPin* pin = nullptr);
// The filter on the other side of the first input (resp. output) pin; later pins are not tried.
ComPtr<IBaseFilter> GetPrevFilter(IFilterGraph* graph, IBaseFilter* filter);
ComPtr<IBaseFilter> GetNextFilter(IFilterGraph* graph, IBaseFilter* filter);

// Asks the filters beyond pin for riid: upstream from an input pin, downstream from an output
// pin. E_NOINTERFACE when pin has no peer; otherwise the last answer obtained.
HRESULT FindInterfaceThroughPin(IPin* pin, REFIID riid, void** ppv);

// The pins of one filter in enumeration order. Safe to use from several threads.
class TDSPinList {
 public:
  TDSPinList() = default;
  explicit TDSPinList(IBaseFilter* BaseFilter);
  TDSPinList(const TDSPinList&) = delete;
  TDSPinList& operator=(const TDSPinList&) = delete;

  // Appends the filter's pins.
  void Update();
  void Assign(IBaseFilter* BaseFilter);
  IBaseFilter* Filter() const { return FFilter.Get(); }

  int Count() const;
  // nil when out of range.
  ComPtr<IPin> GetPin(int index) const;
  void PutPin(int index, IPin* pin);
  ComPtr<IPin> Items(int index) const { return GetPin(index); }
  ComPtr<IPin> First() const;
  ComPtr<IPin> Last() const;
  int IndexOf(IPin* pin) const;
  int Add(IPin* pin);
  void Insert(int index, IPin* pin);
  int Remove(IPin* pin);
  void Clear();
  // The pin's QueryPinInfo record; its pFilter carries a reference the caller releases.
  // False when out of range or when the query fails.
  bool GetPinInfo(int index, PIN_INFO& info) const;
  std::vector<ComPtr<IPin>> Snapshot() const;

 private:
  mutable std::mutex FLock;
  ComPtr<IBaseFilter> FFilter;
  std::vector<ComPtr<IPin>> FPins;
};

// The next item of an enumerator (Next with a count of 1), with its own reference; nil at the end.
template <class Item, class Enum>
ComPtr<Item> NextItem(Enum* e) {
  Item* raw = nullptr;
  ULONG fetched = 0;
  ComPtr<Item> item;
  HRESULT hr = e->Next(1, &raw, &fetched);
  if (raw) item.Attach(raw);
  if (hr != S_OK) item.Reset();
  return item;
}

// Every item the enumerator still gives.
template <class Item, class Enum>
std::vector<ComPtr<Item>> RemainingItems(Enum* e) {
  std::vector<ComPtr<Item>> items;
  while (ComPtr<Item> item = NextItem<Item>(e)) items.push_back(std::move(item));
  return items;
}

// The filter's pins now (empty for nil or a failed enumeration); false when enumeration failed.
bool EnumFilterPins(IBaseFilter* filter, std::vector<ComPtr<IPin>>& pins);
// The pin's direction; false when it cannot be read.
bool PinDirection(IPin* pin, PIN_DIRECTION& direction);

// A capture pin whose first type is VBI (closed captions and teletext of an analogue card), or
// raw YUV (also when its types cannot be listed).
bool IsVbiPin(IPin* pin);
bool IsRawCapturePin(IPin* pin);
