#pragma once
// The caption sink: ends a subtitle stream of a graph and posts each sample to the main window
// as a record (text, picture, a whole file), announcing the stream first and again after a
// seek. It draws nothing.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>
#include "demux/common/CaptionPosts.h"
#include "pipeline/dshowutil/DShowExtras.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/BCBasePin.h"

class TSmiAnalysis;

// The stream's subtitle information block, as the format block carries it.
struct TSUBTITLEINFO {
  std::uint32_t dwOffset = 0;
  char IsoLang[4] = {};
  char16_t TrackName[256] = {};
};
static_assert(sizeof(TSUBTITLEINFO) == 520);

// The model shown, prepared at once for picture streams (set by the main window).
void SetShownSubtitleModel(std::function<TSmiAnalysis*()> shown);

class TCaptionRenderFilter;

class TCaptionRenderFilterInputPin : public TBCBaseInputPin {
 public:
  TCaptionRenderFilterInputPin(HRESULT* hr, TCaptionRenderFilter* Filter, const QString& Name);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override;
  HRESULT CompleteConnect(IPin* ReceivePin) override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  HRESULT Receive(IMediaSample* pSample) override;

  // toSelected: to the stream shown (source 0) only; otherwise to source 0 when the filter is
  // the selected one, then to the filter's own model.
  void PostTextCaption(bool toSelected);
  void PostVobSubCaption(bool toSelected);
  void AnnounceStream();

  TSUBTITLEINFO FSUBTITLEINFO;
  QString FLastWideCaption;
  QString FLastAnsiCaption;
  std::int64_t FLastTime = 0, FEndTime = 0;
  bool FHasEnd = true;
  std::vector<std::uint8_t> FVobStream;  // the current picture sample (empty: none)
  QString FLangName;
  QByteArray FInitCaption;
  TSubTitleType FSubTitleType = stText;

 private:
  template <class Post>
  void post(bool toSelected, Post each);
  void receiveGab1(const std::uint8_t* p, std::int64_t n);
  void receiveGab2(const std::uint8_t* p, std::int64_t n);
  TCaptionRenderFilter* FOwner;
  QString FStreamLanguage;
};

class TCaptionRenderFilter : public TBCBaseFilter, public IZuvGetCaptionRender {
 public:
  TCaptionRenderFilter(const GUID& RenderClass, const QString& pName, HWND han);
  ~TCaptionRenderFilter() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override;
  TCaptionRenderFilter* GetFilter() override { return this; }

  // The user picked (or left) this stream: it is announced again before its next sample.
  void SetSelected(bool sel);
  TCaptionRenderFilterInputPin* Input() { return FInput.get(); }

  TBCCritSec FLock;
  HWND FHandle;
  bool FSelected = false;
  bool FNeedInit = true;

 private:
  std::unique_ptr<TCaptionRenderFilterInputPin> FInput;
};

// The null text renderer: takes text, script and sub-picture streams nobody shows.
class TNullTextRenderer : public TBCBaseFilter {
 public:
  TNullTextRenderer();
  ~TNullTextRenderer() override;
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override;

 private:
  class TTextInputPin;
  TBCCritSec FLock;
  std::unique_ptr<TTextInputPin> FInput;
};

// Installs both classes in the filter factory.
void RegisterSubtitleFilters();
