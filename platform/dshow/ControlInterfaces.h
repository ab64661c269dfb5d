/*
 * Lays down the COM contracts through which a client steers a filter graph: it runs and stops the
 * graph, seeks, waits for events, adjusts sound and picture, and picks files or streams. There are
 * no bodies here; a client asks an object for an interface by its iid and then calls through the
 * vtable. Declaration order is therefore part of the binary contract, and an inserted or moved
 * method shifts the slots of those after it. Values come back through pointer parameters, while
 * the HRESULT reports success and, in some yes-or-no methods, the answer itself.
 */
#pragma once
// Seeking, automation-style control interfaces of the graph and its renderers, and the
// source/sink/stream-selection interfaces of filters.
#include "platform/dshow/DShowTypes.h"

// Names alone are enough because IDispatch takes these by pointer; code that reads their members
// needs DispatchTypeInfo.h, which defines all three.
struct ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;

// Automation base; the pipeline never calls it by name (see TBCBaseDispatch).
struct IDispatch : IUnknown {
  static constexpr GUID iid = "{00020400-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  // Turns names into the ids that Invoke takes, so a late-bound caller comes here first and may
  // keep the ids for later calls.
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
  // By automation convention the arguments in pDispParams are stored last to first, so rgvarg[0]
  // is the rightmost one.
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

// Positions are integers in the current time format. In the default media time format one unit is
// 100 ns, so 2.5 seconds is 25,000,000.
struct IMediaSeeking : IUnknown {
  static constexpr GUID iid = "{36B73880-C2C8-11CF-8B46-00805F6CEF60}"_guid;
  virtual HRESULT GetCapabilities(DWORD* pCapabilities) = 0;
  // The mask goes both ways: the caller sets the bits it wants and gets back those that are
  // supported. S_FALSE means only some are, so a plain SUCCEEDED test is not enough.
  virtual HRESULT CheckCapabilities(DWORD* pCapabilities) = 0;
  virtual HRESULT IsFormatSupported(const GUID* pFormat) = 0;
  virtual HRESULT QueryPreferredFormat(GUID* pFormat) = 0;
  virtual HRESULT GetTimeFormat(GUID* pFormat) = 0;
  // The answer is S_OK for yes and S_FALSE for no. Both count as success, so compare with S_OK.
  virtual HRESULT IsUsingTimeFormat(const GUID* pFormat) = 0;
  // Changes the unit of the positions in later calls; values read earlier must be converted before
  // they are used again.
  virtual HRESULT SetTimeFormat(const GUID* pFormat) = 0;
  virtual HRESULT GetDuration(LONGLONG* pDuration) = 0;
  virtual HRESULT GetStopPosition(LONGLONG* pStop) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* pCurrent) = 0;
  // A null format pointer stands for the format currently set.
  virtual HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                    const GUID* pSourceFormat) = 0;
  // Each flags word holds one positioning mode in its low two bits, with modifiers above them. For
  // example 0x9 is absolute positioning (0x1) plus ReturnTime (0x8), which writes the resulting
  // time back through the pointer. An incremental stop counts from the current position: current
  // 50,000,000 with a stop of 20,000,000 ends at 70,000,000.
  virtual HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) = 0;
  virtual HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) = 0;
  virtual HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) = 0;
  virtual HRESULT SetRate(double dRate) = 0;
  virtual HRESULT GetRate(double* pdRate) = 0;
  virtual HRESULT GetPreroll(LONGLONG* pllPreroll) = 0;
};

// The same control as IMediaSeeking, but in seconds held in a double: 2.5 here is 25,000,000 there
// in media time.
struct IMediaPosition : IDispatch {
  static constexpr GUID iid = "{56A868B2-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT get_Duration(REFTIME* plength) = 0;
  virtual HRESULT put_CurrentPosition(REFTIME llTime) = 0;
  virtual HRESULT get_CurrentPosition(REFTIME* pllTime) = 0;
  virtual HRESULT get_StopTime(REFTIME* pllTime) = 0;
  virtual HRESULT put_StopTime(REFTIME llTime) = 0;
  virtual HRESULT get_PrerollTime(REFTIME* pllTime) = 0;
  virtual HRESULT put_PrerollTime(REFTIME llTime) = 0;
  virtual HRESULT put_Rate(double dRate) = 0;
  virtual HRESULT get_Rate(double* pdRate) = 0;
  // Automation booleans use -1 for true, so test for nonzero and do not compare with 1.
  virtual HRESULT CanSeekForward(LONG* pCanSeekForward) = 0;
  virtual HRESULT CanSeekBackward(LONG* pCanSeekBackward) = 0;
};

// State changes may finish after the call returns, because filters move to the new state on their
// own threads; GetState is the way to wait for the end of one.
struct IMediaControl : IDispatch {
  static constexpr GUID iid = "{56A868B1-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  // S_FALSE is a success code too: the graph is on its way to running but some filter has not got
  // there yet.
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  // Waits up to msTimeout milliseconds for a pending change. A success code other than S_OK can
  // still mean that the change is unfinished, or that a paused graph has no data to cue, as with a
  // live source.
  virtual HRESULT GetState(LONG msTimeout, OAFilterState* pfs) = 0;
  // The name must be a real BSTR with its length prefix, not a plain wide literal, and it stays
  // the caller's to free.
  virtual HRESULT RenderFile(BSTR strFilename) = 0;
  virtual HRESULT AddSourceFilter(BSTR strFilename, IDispatch** ppUnk) = 0;
  virtual HRESULT get_FilterCollection(IDispatch** ppUnk) = 0;
  virtual HRESULT get_RegFilterCollection(IDispatch** ppUnk) = 0;
  // Passes through pause before it stops, so that after a seek in a stopped graph the renderer
  // gets and shows the frame at the new position.
  virtual HRESULT StopWhenReady() = 0;
};

struct IMediaEvent : IDispatch {
  static constexpr GUID iid = "{56A868B6-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  // The event belongs to the graph: wait on it, but do not close or reset it.
  virtual HRESULT GetEventHandle(OAEVENT* hEvent) = 0;
  // Takes the next event off the queue, and fails with E_ABORT when none arrives within the
  // timeout. The parameters can carry a BSTR or an interface reference, so pair each successful
  // call with FreeEventParams, passing the same three values.
  virtual HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) = 0;
  virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) = 0;
  // Some events are handled by the graph itself and kept from the application; this hands the
  // given code to the application instead, until RestoreDefaultHandling.
  virtual HRESULT CancelDefaultHandling(LONG lEvCode) = 0;
  virtual HRESULT RestoreDefaultHandling(LONG lEvCode) = 0;
  virtual HRESULT FreeEventParams(LONG lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;
};

struct IMediaEventEx : IMediaEvent {
  static constexpr GUID iid = "{56A868C0-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  // The posted message is only a prompt and carries no event. One message can stand for several
  // events, so its handler calls GetEvent until that fails. Pass a null window before the window
  // is destroyed.
  virtual HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) = 0;
  virtual HRESULT SetNotifyFlags(LONG lNoNotifyFlags) = 0;
  virtual HRESULT GetNotifyFlags(LONG* lplNoNotifyFlags) = 0;
};
constexpr LONG AM_MEDIAEVENT_NONOTIFY = 0x01;

// Both scales are logarithmic. A volume of -600 is -6 dB, about half the amplitude, and 0 is full
// volume. A negative balance turns down the right channel, a positive one the left.
struct IBasicAudio : IDispatch {
  static constexpr GUID iid = "{56A868B3-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT put_Volume(LONG lVolume) = 0;  // hundredths of a dB, -10000..0
  virtual HRESULT get_Volume(LONG* plVolume) = 0;
  virtual HRESULT put_Balance(LONG lBalance) = 0;  // -10000..10000
  virtual HRESULT get_Balance(LONG* plBalance) = 0;
};

// The source rectangle selects a part of the video in video pixels, and the destination rectangle
// says where that part lands in the window. Different sizes make the renderer stretch the picture.
struct IBasicVideo : IDispatch {
  static constexpr GUID iid = "{56A868B5-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT get_AvgTimePerFrame(REFTIME* pAvgTimePerFrame) = 0;
  virtual HRESULT get_BitRate(LONG* pBitRate) = 0;
  virtual HRESULT get_BitErrorRate(LONG* pBitErrorRate) = 0;
  virtual HRESULT get_VideoWidth(LONG* pVideoWidth) = 0;
  virtual HRESULT get_VideoHeight(LONG* pVideoHeight) = 0;
  virtual HRESULT put_SourceLeft(LONG v) = 0;
  virtual HRESULT get_SourceLeft(LONG* v) = 0;
  virtual HRESULT put_SourceWidth(LONG v) = 0;
  virtual HRESULT get_SourceWidth(LONG* v) = 0;
  virtual HRESULT put_SourceTop(LONG v) = 0;
  virtual HRESULT get_SourceTop(LONG* v) = 0;
  virtual HRESULT put_SourceHeight(LONG v) = 0;
  virtual HRESULT get_SourceHeight(LONG* v) = 0;
  virtual HRESULT put_DestinationLeft(LONG v) = 0;
  virtual HRESULT get_DestinationLeft(LONG* v) = 0;
  virtual HRESULT put_DestinationWidth(LONG v) = 0;
  virtual HRESULT get_DestinationWidth(LONG* v) = 0;
  virtual HRESULT put_DestinationTop(LONG v) = 0;
  virtual HRESULT get_DestinationTop(LONG* v) = 0;
  virtual HRESULT put_DestinationHeight(LONG v) = 0;
  virtual HRESULT get_DestinationHeight(LONG* v) = 0;
  // Sets the four values in one step. Through the single properties the rectangle passes through
  // intermediate shapes, one of which may reach outside the video and be refused.
  virtual HRESULT SetSourcePosition(LONG Left, LONG Top, LONG Width, LONG Height) = 0;
  virtual HRESULT GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) = 0;
  virtual HRESULT SetDefaultSourcePosition() = 0;
  virtual HRESULT SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) = 0;
  virtual HRESULT GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) = 0;
  virtual HRESULT SetDefaultDestinationPosition() = 0;
  virtual HRESULT GetVideoSize(LONG* pWidth, LONG* pHeight) = 0;
  virtual HRESULT GetVideoPaletteEntries(LONG StartIndex, LONG Entries, LONG* pRetrieved, LONG* pPalette) = 0;
  // Used in two calls: with a null image it gives the size needed, then it fills a buffer of that
  // size with a bitmap header followed by the pixels.
  virtual HRESULT GetCurrentImage(LONG* pBufferSize, LONG* pDIBImage) = 0;
  virtual HRESULT IsUsingDefaultSource() = 0;
  virtual HRESULT IsUsingDefaultDestination() = 0;
};

// The ratio can differ from width to height. A 720x576 picture meant for 4:3 should be shown 576 *
// 4 / 3 = 768 wide.
struct IBasicVideo2 : IBasicVideo {
  static constexpr GUID iid = "{329BB360-F6EA-11D1-9038-00A0C9697298}"_guid;
  virtual HRESULT GetPreferredAspectRatio(LONG* plAspectX, LONG* plAspectY) = 0;
};

// LONG flags such as Visible and AutoShow are automation booleans, -1 for true and 0 for false.
struct IVideoWindow : IDispatch {
  static constexpr GUID iid = "{56A868B4-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT put_Caption(BSTR strCaption) = 0;
  virtual HRESULT get_Caption(BSTR* strCaption) = 0;
  virtual HRESULT put_WindowStyle(LONG v) = 0;
  virtual HRESULT get_WindowStyle(LONG* v) = 0;
  virtual HRESULT put_WindowStyleEx(LONG v) = 0;
  virtual HRESULT get_WindowStyleEx(LONG* v) = 0;
  virtual HRESULT put_AutoShow(LONG v) = 0;
  virtual HRESULT get_AutoShow(LONG* v) = 0;
  virtual HRESULT put_WindowState(LONG v) = 0;
  virtual HRESULT get_WindowState(LONG* v) = 0;
  virtual HRESULT put_BackgroundPalette(LONG v) = 0;
  virtual HRESULT get_BackgroundPalette(LONG* v) = 0;
  virtual HRESULT put_Visible(LONG v) = 0;
  virtual HRESULT get_Visible(LONG* v) = 0;
  virtual HRESULT put_Left(LONG v) = 0;
  virtual HRESULT get_Left(LONG* v) = 0;
  virtual HRESULT put_Width(LONG v) = 0;
  virtual HRESULT get_Width(LONG* v) = 0;
  virtual HRESULT put_Top(LONG v) = 0;
  virtual HRESULT get_Top(LONG* v) = 0;
  virtual HRESULT put_Height(LONG v) = 0;
  virtual HRESULT get_Height(LONG* v) = 0;
  // Makes the video window a child of the given window. Hide the video and set the owner back to
  // null before that window goes away, or the video window is destroyed along with it.
  virtual HRESULT put_Owner(OAHWND Owner) = 0;
  virtual HRESULT get_Owner(OAHWND* Owner) = 0;
  // Sends the mouse and keyboard messages of the video window to another window, which then
  // handles clicks on the picture.
  virtual HRESULT put_MessageDrain(OAHWND Drain) = 0;
  virtual HRESULT get_MessageDrain(OAHWND* Drain) = 0;
  virtual HRESULT get_BorderColor(LONG* Color) = 0;
  virtual HRESULT put_BorderColor(LONG Color) = 0;
  virtual HRESULT get_FullScreenMode(LONG* FullScreenMode) = 0;
  virtual HRESULT put_FullScreenMode(LONG FullScreenMode) = 0;
  virtual HRESULT SetWindowForeground(LONG Focus) = 0;
  // An owner passes on messages that only top-level windows receive, such as palette and display
  // changes, since the child video window would miss them.
  virtual HRESULT NotifyOwnerMessage(OAHWND hwnd, LONG uMsg, LONG_PTR wParam, LONG_PTR lParam) = 0;
  virtual HRESULT SetWindowPosition(LONG Left, LONG Top, LONG Width, LONG Height) = 0;
  virtual HRESULT GetWindowPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) = 0;
  virtual HRESULT GetMinIdealImageSize(LONG* pWidth, LONG* pHeight) = 0;
  virtual HRESULT GetMaxIdealImageSize(LONG* pWidth, LONG* pHeight) = 0;
  virtual HRESULT GetRestorePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) = 0;
  virtual HRESULT HideCursor(LONG HideCursor) = 0;
  virtual HRESULT IsCursorHidden(LONG* CursorHidden) = 0;
};

// Streams are numbered from 0 to the count less one. Those with the same group number are
// alternatives to each other, such as audio languages.
struct IAMStreamSelect : IUnknown {
  static constexpr GUID iid = "{C1960960-17F5-11D1-ABE1-00A0C905F375}"_guid;
  virtual HRESULT Count(DWORD* pcStreams) = 0;
  // Pass null for any output that is not wanted. The media type and the name are task-allocated
  // and the objects carry references, so the caller releases what it asked for.
  virtual HRESULT Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup,
                       WCHAR** ppszName, IUnknown** ppObject, IUnknown** ppUnk) = 0;
  // Flags of 0 disable the whole group of the given stream, not just that stream.
  virtual HRESULT Enable(LONG lIndex, DWORD dwFlags) = 0;
};

// Meant to be called from another thread while a source is still opening its file, since the
// loading call itself blocks.
struct IAMOpenProgress : IUnknown {
  static constexpr GUID iid = "{8E1C39A1-DE53-11CF-AA63-0080C744528D}"_guid;
  virtual HRESULT QueryProgress(LONGLONG* pllTotal, LONGLONG* pllCurrent) = 0;
  virtual HRESULT AbortOperation() = 0;
};

// Counters of a network source; they change while it plays, so values from separate calls need not
// belong to the same moment.
struct IAMNetworkStatus : IDispatch {
  static constexpr GUID iid = "{FA2AA8F3-8B62-11D0-A520-000000000000}"_guid;
  virtual HRESULT get_ReceivedPackets(LONG* pReceivedPackets) = 0;
  virtual HRESULT get_RecoveredPackets(LONG* pRecoveredPackets) = 0;
  virtual HRESULT get_LostPackets(LONG* pLostPackets) = 0;
  virtual HRESULT get_ReceptionQuality(LONG* pReceptionQuality) = 0;
  virtual HRESULT get_BufferingCount(LONG* pBufferingCount) = 0;
  virtual HRESULT get_IsBroadcast(VARIANT_BOOL* pIsBroadcast) = 0;
  virtual HRESULT get_BufferingProgress(LONG* pBufferingProgress) = 0;
};

// Texts about the medium; each a new BSTR the caller frees.
struct IAMMediaContent : IDispatch {
  static constexpr GUID iid = "{FA2AA8F4-8B62-11D0-A520-000000000000}"_guid;
  virtual HRESULT get_AuthorName(BSTR* pbstrAuthorName) = 0;
  virtual HRESULT get_Title(BSTR* pbstrTitle) = 0;
  virtual HRESULT get_Rating(BSTR* pbstrRating) = 0;
  virtual HRESULT get_Description(BSTR* pbstrDescription) = 0;
  virtual HRESULT get_Copyright(BSTR* pbstrCopyright) = 0;
  virtual HRESULT get_BaseURL(BSTR* pbstrBaseURL) = 0;
  virtual HRESULT get_LogoURL(BSTR* pbstrLogoURL) = 0;
  virtual HRESULT get_LogoIconURL(BSTR* pbstrLogoURL) = 0;
  virtual HRESULT get_WatermarkURL(BSTR* pbstrWatermarkURL) = 0;
  virtual HRESULT get_MoreInfoURL(BSTR* pbstrMoreInfoURL) = 0;
  virtual HRESULT get_MoreInfoBannerImage(BSTR* pbstrMoreInfoBannerImage) = 0;
  virtual HRESULT get_MoreInfoBannerURL(BSTR* pbstrMoreInfoBannerURL) = 0;
  virtual HRESULT get_MoreInfoText(BSTR* pbstrMoreInfoText) = 0;
};

// GetCurFile hands out a task-allocated name; the media type record is filled in place.
struct IFileSourceFilter : IUnknown {
  static constexpr GUID iid = "{56A868A6-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  // The media type may be null, which leaves the filter to work out the format itself.
  virtual HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) = 0;
};

struct IFileSinkFilter : IUnknown {
  static constexpr GUID iid = "{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}"_guid;
  virtual HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) = 0;
};

// Adds the open mode to the sink; ask for this iid separately, as a filter may offer just the base
// interface.
struct IFileSinkFilter2 : IFileSinkFilter {
  static constexpr GUID iid = "{00855B90-CE1B-11D0-BD4F-00A0C911CE86}"_guid;
  // Takes AM_FILE_OVERWRITE, declared in DShowTypes.h.
  virtual HRESULT SetMode(DWORD dwFlags) = 0;
  virtual HRESULT GetMode(DWORD* pdwFlags) = 0;
};
