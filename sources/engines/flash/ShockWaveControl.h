#pragma once
// A Flash movie in a panel that answers the playback interfaces a filter graph would: the player
// drives it with the code it uses for graphs. Positions are the movie's frames; the volume is the
// program's wave-out level. The panel's lifetime is its owner's: references are not counted.
#include <QWidget>
#include <functional>
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/vcl/Controls.h"
#include "sources/engines/flash/ShockwaveFlash.h"

class TPopupMenu;

class TShockWaveControl : public QWidget, public IMediaControl, public IMediaSeeking, public IBasicVideo2, public IBasicAudio {
 public:
  explicit TShockWaveControl(QWidget* owner);
  ~TShockWaveControl() override;

  // A new control for the movie (the previous one goes); false when it could not be loaded.
  bool LoadMovie(const QString& FileName);
  // The movie's answer to an external-interface request; empty when it gave none.
  QString _CallFunction(const QString& request);

  TShockwaveFlash* FFlash = nullptr;
  TFlashWndMethod FoldFlashWnd;
  FILTER_STATE Ffs = State_Stopped;
  std::function<void(TShockwaveFlash*, const QString&)> FOnFlashCall;
  std::function<void(TShockwaveFlash*, const QString&, const QString&)> FOnFSCommand;
  // Shown by a right-button press over the movie; nil leaves the press to the movie.
  TPopupMenu* FPopupMenu = nullptr;
  // The panel's mouse handlers; the movie's window calls them.
  std::function<void(TShockWaveControl*, TMouseButton, TShiftState, int, int)> OnMouseDown, OnMouseUp;
  std::function<void(TShockWaveControl*, TShiftState, int, int)> OnMouseMove;
  std::function<void(TShockWaveControl*)> OnDblClick;

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // IDispatch
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  // IMediaControl
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG msTimeout, OAFilterState* pfs) override;
  HRESULT RenderFile(BSTR strFilename) override;
  HRESULT AddSourceFilter(BSTR, IDispatch** ppUnk) override;
  HRESULT get_FilterCollection(IDispatch** ppUnk) override;
  HRESULT get_RegFilterCollection(IDispatch** ppUnk) override;
  HRESULT StopWhenReady() override { return E_NOTIMPL; }
  // IMediaSeeking
  HRESULT GetCapabilities(DWORD*) override { return E_NOTIMPL; }
  HRESULT CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
  HRESULT IsFormatSupported(const GUID* pFormat) override;
  HRESULT QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT GetTimeFormat(GUID* pFormat) override;
  HRESULT IsUsingTimeFormat(const GUID*) override { return E_NOTIMPL; }
  HRESULT SetTimeFormat(const GUID*) override { return E_NOTIMPL; }
  HRESULT GetDuration(LONGLONG* pDuration) override;
  HRESULT GetStopPosition(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;
  HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
  HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
  HRESULT GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT SetRate(double) override { return E_NOTIMPL; }
  HRESULT GetRate(double*) override { return E_NOTIMPL; }
  HRESULT GetPreroll(LONGLONG*) override { return E_NOTIMPL; }
  // IBasicVideo2: a fixed size; the destination is the movie's place in the panel.
  HRESULT get_AvgTimePerFrame(REFTIME*) override { return E_NOTIMPL; }
  HRESULT get_BitRate(LONG*) override { return E_NOTIMPL; }
  HRESULT get_BitErrorRate(LONG*) override { return E_NOTIMPL; }
  HRESULT get_VideoWidth(LONG* pVideoWidth) override;
  HRESULT get_VideoHeight(LONG* pVideoHeight) override;
  HRESULT put_SourceLeft(LONG) override { return E_NOTIMPL; }
  HRESULT get_SourceLeft(LONG*) override { return E_NOTIMPL; }
  HRESULT put_SourceWidth(LONG) override { return E_NOTIMPL; }
  HRESULT get_SourceWidth(LONG*) override { return E_NOTIMPL; }
  HRESULT put_SourceTop(LONG) override { return E_NOTIMPL; }
  HRESULT get_SourceTop(LONG*) override { return E_NOTIMPL; }
  HRESULT put_SourceHeight(LONG) override { return E_NOTIMPL; }
  HRESULT get_SourceHeight(LONG*) override { return E_NOTIMPL; }
  HRESULT put_DestinationLeft(LONG) override { return E_NOTIMPL; }
  HRESULT get_DestinationLeft(LONG*) override { return E_NOTIMPL; }
  HRESULT put_DestinationWidth(LONG) override { return E_NOTIMPL; }
  HRESULT get_DestinationWidth(LONG*) override { return E_NOTIMPL; }
  HRESULT put_DestinationTop(LONG) override { return E_NOTIMPL; }
  HRESULT get_DestinationTop(LONG*) override { return E_NOTIMPL; }
  HRESULT put_DestinationHeight(LONG) override { return E_NOTIMPL; }
  HRESULT get_DestinationHeight(LONG*) override { return E_NOTIMPL; }
  HRESULT SetSourcePosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetSourcePosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT SetDefaultSourcePosition() override { return E_NOTIMPL; }
  HRESULT SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
  HRESULT GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
  HRESULT SetDefaultDestinationPosition() override;
  HRESULT GetVideoSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetVideoPaletteEntries(LONG, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetCurrentImage(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT IsUsingDefaultSource() override { return E_NOTIMPL; }
  HRESULT IsUsingDefaultDestination() override { return E_NOTIMPL; }
  HRESULT GetPreferredAspectRatio(LONG*, LONG*) override { return E_NOTIMPL; }
  // IBasicAudio: the wave-out level of device 0 for both channels.
  HRESULT put_Volume(LONG lVolume) override;
  HRESULT get_Volume(LONG* plVolume) override;
  HRESULT put_Balance(LONG) override { return E_NOTIMPL; }
  HRESULT get_Balance(LONG*) override { return E_NOTIMPL; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FlashWndProc(TFlashMessage& message);
  void freeFlash();
  // The movie follows the reported state (a seek may have stopped or started it).
  void restoreState();
  bool FFlashAligned = true;
};
