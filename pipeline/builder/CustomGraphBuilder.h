#pragma once
// Connecting and rendering the output pins of a filter graph by the system's own rules: for each
// pin, the registered filters for its media types and the builder's own candidates, blocked ones
// removed, tried by merit (exact media-type matches first at equal merit). A failed attempt is
// taken out of the graph again; a pin nothing could take is kept as a dead end.
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>
#include "pipeline/builder/CustomGraphBuilderRef.h"
#include "pipeline/candidates/CandidateOrder.h"
#include "pipeline/mapper/FakeFilterMapper.h"
#include "platform/dshow/GraphInterfaces.h"

struct TDeadEnd {
  int nStream = 0;
  QString clsid;   // owner filter's class id, in braces
  QString filter;  // owner filter's name
  QString pin;
  std::vector<AM_MEDIA_TYPE*> mts;  // every distinct type the pin offers; owned
  QStringList path;                 // "Stream n", then the chain's filter names, source first
};
using PDeadEnd = TDeadEnd*;

using TBaseFilterList = std::vector<ComPtr<IBaseFilter>>;

// Set by the graph-building policy while the program's own cached reader may serve the source.
extern bool OwnAsyncReaderInUse;

// Seams to the user interface and the renderer layer; unset, the builder does without them.
struct TFilterInfoDialogRequest {
  QString caption;
  bool highlightFirstLabel = false;
  QString filterName;
  GUID clsid = GUID_NULL;
};
struct TFilterInfoDialogAnswer {
  bool ignoreFurther = false;    // "이번만 무시하기"
  bool stopDebugMode = false;    // "디버그 모드 사용하지 않음"
};
// Shows the filter information dialog modally on the main thread and waits for it.
using TFilterInfoDialogFunc = void (*)(const TFilterInfoDialogRequest&, TFilterInfoDialogAnswer&);
// A task-modal Yes/No question; true for Yes.
using TAskYesNoFunc = bool (*)(const QString& text, const QString& caption);
// The VMR-7 renderer, mixing when asked; nil when it cannot be made.
using TCreateVMRFilterFunc = ComPtr<IBaseFilter> (*)(bool mixing);
extern TFilterInfoDialogFunc CustomGraphFilterInfoDialog;
extern TAskYesNoFunc CustomGraphAskYesNo;
extern TCreateVMRFilterFunc CustomGraphCreateVMRFilter;

// Where the result of AddDefaultFilter goes when it is not added to the candidate list: a list
// of checkable filter entries (the user interface implements it).
class TFilterCheckList {
 public:
  virtual ~TFilterCheckList() = default;
  virtual int Count() const = 0;
  virtual const TFakeFilter* Filter(int index) const = 0;
  // Appends a checked item that owns f, makes it the current and selected one and runs the
  // list's click handler.
  virtual void AddCheckedFilter(const QString& caption, TFakeFilter* f) = 0;
};
// The xListBox value that asks AddDefaultFilter for the filter itself.
inline TFilterCheckList* const DefaultFilterToCaller = reinterpret_cast<TFilterCheckList*>(1);

class TCustomGraphBuilder {
 public:
  explicit TCustomGraphBuilder(IGraphBuilder* pGB);
  virtual ~TCustomGraphBuilder();
  TCustomGraphBuilder(const TCustomGraphBuilder&) = delete;
  TCustomGraphBuilder& operator=(const TCustomGraphBuilder&) = delete;

  // Takes ownership; nil is ignored.
  void AddFilter(TBaseGraphFilter* pFilter);
  void RemoveFilters();

  // Every free output pin of the filter: S_OK, S_FALSE when it had none, VFW_S_PARTIAL_RENDER,
  // VFW_E_CANNOT_RENDER.
  HRESULT Render(IBaseFilter* pBF, IPin* Inpin);
  // One output pin, to Inpin when given, else to whatever renders it.
  HRESULT Render(IPin* pPin, IPin* Inpin);
  HRESULT ConnectDirect(IPin* pPin, IBaseFilter* pBF, const AM_MEDIA_TYPE* pmt);
  HRESULT SafeAddFilter(IBaseFilter* pBF, LPCWSTR pName);

  void SaveFilters(TBaseFilterList& bfl);
  void RestoreFilters(TBaseFilterList& bfl);
  void FreeFilters(TBaseFilterList& bfl);

  // Distinct (major type, subtype) pairs, or distinct whole types (the list owns them).
  static void ExtractMediaTypes(IPin* pPin, TArrayOFGuid& guids);
  static void ExtractMediaTypes(IPin* pPin, std::vector<AM_MEDIA_TYPE*>& mts);

  HRESULT FindInterface(REFIID iid, void** ppv);
  int GetDeadEndCount() const { return int(FDeadEnds.size()); }
  PDeadEnd GetDeadEnd(int i) const;
  // Hands the dead ends (and their media types) to the caller, who gives them to another builder.
  std::vector<PDeadEnd> TakeDeadEnds() { return std::exchange(FDeadEnds, {}); }
  void AdoptDeadEnds(std::vector<PDeadEnd> deadEnds) {
    FDeadEnds.insert(FDeadEnds.end(), deadEnds.begin(), deadEnds.end());
  }
  void Reset();

  TBaseGraphFilter* AddDefaultFilter(const TGUIDArray& guids, TFilterCheckList* xListBox);
  // The reader failure fallback; true when it ran (the own reader was in use).
  bool AsyncFilterReaderError();
  void ShowFilterInfo();
  void WriteFilterLog(const QString& text);

  IGraphBuilder* GraphBuilder() const { return FpGB.Get(); }
  LONGLONG MaxVRMerit() const { return FMaxVRMerit; }
  LONGLONG MaxARMerit() const { return FMaxARMerit; }
  int GetStreamCount() const { return FnTotalStreams; }
  // The reader failure fallback ran during this builder's work: the open is to fail.
  bool ReaderFailed() const { return FReaderFailed; }
  const std::vector<TBaseGraphFilter*>& Candidates() const { return FpMoreFilters; }

  bool FIgnoreInfo = false;
  bool FUse_CC = false;
  bool FUseWaveOutSPDIF = false;
  bool FUseDecoderRender = false;
  bool FFixWMVCodec = false;
  int FDetailType = 0;
  bool FWMAAudioMulti = false;

 protected:
  // Collected for FindInterface (a nil entry is kept as such).
  void AppendInterface(IUnknown* unk) { FpUnks.push_back(ComPtr<IUnknown>(unk)); }

 private:
  struct TPinContext;
  LONGLONG HighestRendererMerit(const GUID& majorType, bool withAudioDevices);
  void EnumRegistered(const TArrayOFGuid& pairs, bool render, bool outputNeeded, std::vector<TRegGraphFilter*>& out);
  bool IsBlockedByList(TRegGraphFilter* c) const;
  void AdjustPinTypes(IPin* pPin, const GUID& P, TArrayOFGuid& List) const;
  bool SkipCandidate(const TBaseGraphFilter* c, const GUID& P, const TArrayOFGuid& List) const;
  void SubstituteRenderer(TBaseGraphFilter* c, IPin* pPin, const GUID& P);
  // Steps of rendering one pin; each returns true when the pin is done with *hr.
  bool TryStreamBuilder(IPin* pPin, HRESULT* hr);
  bool TryCachedFilters(IPin* pPin, IPin* Inpin, bool& deadEnd, HRESULT* hr);
  bool TryGraphFilters(IPin* pPin, IPin* Inpin, const GUID& P, bool& deadEnd, HRESULT* hr);
  bool TryCandidate(TBaseGraphFilter* c, IPin* pPin, IPin* Inpin, const TArrayOFGuid& List, bool& deadEnd,
                    HRESULT* hr);
  HRESULT ConnectCandidate(IPin* pPin, IBaseFilter* filter, const TArrayOFGuid& List);
  void AfterConnected(TBaseGraphFilter* c, IPin* pPin);
  void RecordDeadEnd(IPin* pPin, const GUID& P);
  void ReaderFailure();
  void OpenFilterLog();
  void LogCandidate(const char* what, const TBaseGraphFilter* c);

  ComPtr<IGraphBuilder> FpGB;
  ComPtr<IFilterMapper2> FpFM;
  LONGLONG FMaxVRMerit = 0;
  LONGLONG FMaxARMerit = 0;
  int FnTotalStreams = 0;
  int FnCurrentStream = 0;
  std::vector<ComPtr<IUnknown>> FpUnks;
  std::vector<TBaseGraphFilter*> FpMoreFilters;
  std::vector<TBaseGraphFilter*> Fchain;
  std::vector<PDeadEnd> FDeadEnds;
  TBaseGraphFilter* Fbgf = nullptr;
  int FMode = 0;
  bool FLinkedByCLDA = false;
  int FFilterLog = -1;  // file descriptor
  bool FReaderFailed = false;
  std::map<QString, bool> FCreatable;  // default-filter searches: could the registration be made
};

// CheckPinConnected: E_POINTER for nil, S_OK when connected, else S_FALSE.
HRESULT CheckPinConnected(IPin* pin);
// E_POINTER for nil, E_FAIL when the direction cannot be read, S_OK when it is dir, else S_FALSE.
HRESULT CheckPinDirection(IPin* pin, PIN_DIRECTION dir);
// The name, or a single blank for nil, a failed query or an empty name.
QString GetFilterNameOrSpace(IBaseFilter* filter);
QString GetPinNameOrSpace(IPin* pin);
void ClearMediaTypeList(std::vector<AM_MEDIA_TYPE*>& list);
void FreeDeadEnd(PDeadEnd p);

// The first registered filter that accepts exactly one of the codec kind's pairs, can be created
// and has a merit above every system merit; nil when there is none. The caller owns the result.
TBaseGraphFilter* GetDefaultCodecFilter(int kind);
