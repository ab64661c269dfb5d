/*
 * Declares the facade and the two interfaces through which other code reaches it. IGraphBuilder2
 * adds pin and filter helpers to IFilterGraph2, so code holding just a graph pointer can query for
 * them. IGetCustomGraphBuilder opens the way to the builder, the C++ object and the lock.
 * FreeGraphBuilder ends a facade's working life by dropping the builder and the system graph.
 */
#pragma once
// The program's own filter graph: a facade over the system graph manager in which every request
// to connect or render pins (also from filters using the standard graph interfaces during a
// build) goes through the custom graph builder; everything else is passed on under one lock.
#include "pipeline/builder/CustomGraphBuilder.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/BCSync.h"
#include "platform/dshow/GraphInterfaces.h"

class TFilterGraphBuilder;

// Passes plain C++ pointers and a shared pointer, so it suits only code in the same process that
// is built with these classes.
struct IGetCustomGraphBuilder : IUnknown {
  static constexpr GUID iid = "{2DFBB2B9-2AC3-42B2-B447-5D8B8AD8A037}"_guid;
  // The pointer is borrowed from the facade; SetCustomGraphBuilder or FreeGraphBuilder can end its
  // life.
  virtual TCustomGraphBuilder* GetCustomGraphBuilder() = 0;
  // Lets the current builder go and keeps Builder (nil allowed).
  virtual HRESULT SetCustomGraphBuilder(PCustomGraphBuilder Builder) = 0;
  virtual TFilterGraphBuilder* GetFilterGraphBuilder() = 0;
  virtual HRESULT FreeGraphBuilder() = 0;
  virtual HRESULT LockGraph() = 0;
  virtual HRESULT UnlockGraph() = 0;
};

// Forms a single inheritance chain with the standard graph interfaces, which lets
// NonDelegatingQueryInterface answer four interface ids with one pointer.
struct IGraphBuilder2 : IFilterGraph2 {
  static constexpr GUID iid = "{165BE9D6-0929-4363-9BA3-580D735AA0F6}"_guid;
  using BaseInterface = IFilterGraph2;
  virtual HRESULT IsPinDirection(IPin* pPin, PIN_DIRECTION dir) = 0;
  virtual HRESULT IsPinConnected(IPin* pPin) = 0;
  virtual HRESULT ConnectFilter1(IBaseFilter* pBF, IPin* pPinIn) = 0;
  virtual HRESULT ConnectFilter2(IPin* pPinOut, IBaseFilter* pBF) = 0;
  virtual HRESULT ConnectFilterDirect(IPin* pPinOut, IBaseFilter* pBF, const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT NukeDownstream(IUnknown* pUnk) = 0;
  // TFilterGraphBuilder ignores bRemove.
  virtual HRESULT FindInterface(REFIID iid, void** ppv, BOOL bRemove) = 0;
  virtual HRESULT AddToROT() = 0;
  virtual HRESULT RemoveFromROT() = 0;
};

// Inherits IUnknown through two interface branches. The three IUnknown methods forward to
// GetOwner(), so both branches share one reference count and one identity.
class TFilterGraphBuilder : public TBCUnknown, public IGraphBuilder2, public IGetCustomGraphBuilder {
 public:
  // Throws Exception("FilterGraph Error") when there is no system graph manager.
  explicit TFilterGraphBuilder(bool isDVD);
  ~TFilterGraphBuilder() override;

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return GetOwner()->QueryInterface(riid, ppv); }
  ULONG AddRef() override { return GetOwner()->AddRef(); }
  ULONG Release() override { return GetOwner()->Release(); }
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IFilterGraph
  HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
  HRESULT RemoveFilter(IBaseFilter* pFilter) override;
  HRESULT EnumFilters(IEnumFilters** ppEnum) override;
  HRESULT FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) override;
  HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) override;
  HRESULT Reconnect(IPin* ppin) override;
  HRESULT Disconnect(IPin* ppin) override;
  HRESULT SetDefaultSyncSource() override;
  // IGraphBuilder
  HRESULT Connect(IPin* ppinOut, IPin* ppinIn) override;
  HRESULT Render(IPin* ppinOut) override;
  HRESULT RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) override;
  HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter** ppFilter) override;
  HRESULT SetLogFile(DWORD_PTR hFile) override;
  HRESULT Abort() override;
  HRESULT ShouldOperationContinue() override;
  // IFilterGraph2
  HRESULT AddSourceFilterForMoniker(IMoniker* pMoniker, IBindCtx* pCtx, LPCWSTR lpcwstrFilterName,
                                    IBaseFilter** ppFilter) override;
  HRESULT ReconnectEx(IPin* ppin, const AM_MEDIA_TYPE* pmt) override;
  HRESULT RenderEx(IPin* pPinOut, DWORD dwFlags, DWORD* pvContext) override;
  // IGraphBuilder2
  HRESULT IsPinDirection(IPin* pPin, PIN_DIRECTION dir) override;
  HRESULT IsPinConnected(IPin* pPin) override;
  HRESULT ConnectFilter1(IBaseFilter* pBF, IPin* pPinIn) override;
  HRESULT ConnectFilter2(IPin* pPinOut, IBaseFilter* pBF) override;
  HRESULT ConnectFilterDirect(IPin* pPinOut, IBaseFilter* pBF, const AM_MEDIA_TYPE* pmt) override;
  HRESULT NukeDownstream(IUnknown* pUnk) override;
  HRESULT FindInterface(REFIID iid, void** ppv, BOOL bRemove) override;
  HRESULT AddToROT() override;
  HRESULT RemoveFromROT() override;
  // IGetCustomGraphBuilder
  TCustomGraphBuilder* GetCustomGraphBuilder() override { return FGraphRender.get(); }
  HRESULT SetCustomGraphBuilder(PCustomGraphBuilder Builder) override;
  TFilterGraphBuilder* GetFilterGraphBuilder() override { return this; }
  HRESULT FreeGraphBuilder() override;
  HRESULT LockGraph() override;
  HRESULT UnlockGraph() override;

 private:
  // Defined in the .cpp file, so it can be used only there.
  template <class F>
  HRESULT locked(F&& f);
  HRESULT connectToFilter(IPin* pPinOut, IBaseFilter* pBF, const AM_MEDIA_TYPE* pmt, bool direct);
  bool createsCycle(IPin* ppinOut, IPin* ppinIn);

  // Null after FreeGraphBuilder, which each use has to allow for.
  ComPtr<IGraphBuilder> FFilterGraph;
  // Cookie from the running object table; 0 means not registered.
  DWORD FRegister = 0;
  // The builder refers back to this facade, a ring of ownership that FreeGraphBuilder opens.
  PCustomGraphBuilder FGraphRender;
  // Nested calls take it again on the same thread, so it has to be a re-entrant lock.
  TBCCritSec FLock;
};

// A new facade's IGraphBuilder (with the only reference); nil when there is no graph manager.
ComPtr<IGraphBuilder> CreateFilterGraphBuilder(bool isDVD);
