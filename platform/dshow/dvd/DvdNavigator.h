#pragma once
// The DVD navigator (CLSID_DVDNavigator): plays a VIDEO_TS folder, a disc image or a drive
// through libdvdnav, its menus, titles and chapters included, and hands the packs of the video,
// the chosen audio stream and the sub-pictures to three pins. It answers both generations of
// the control and information interfaces and reports its domains, titles, chapters and the
// title time as EC_DVD events. A disc whose commands would run on without reading a cell stops
// with EC_DVD_ERROR (DVD_ERROR_Unexpected) instead.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/DvdInterfaces.h"
#include "platform/dshow/dvd/DvdFacts.h"
#include "platform/dshow/dvd/DvdNavigatorPins.h"
#include "platform/dshow/dvd/DvdState.h"

namespace dvdlib {
struct dvdnav_s;
}

class TDvdNavigator : public TBCBaseFilter, public IDvdControl2, public IDvdControl, public IDvdInfo2, public IDvdInfo {
 public:
  explicit TDvdNavigator(IUnknown* outer = nullptr);
  ~TDvdNavigator() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override { return 3; }
  TBCBasePin* GetPin(int n) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  // IDvdControl2
  HRESULT SetDVDDirectory(LPCWSTR pszwPath) override;
  HRESULT SetOption(DVD_OPTION_FLAG flag, BOOL fState) override;
  HRESULT PlayPrevChapter(DWORD flags, IDvdCmd** cmd) override;
  HRESULT PlayNextChapter(DWORD flags, IDvdCmd** cmd) override;
  HRESULT ShowMenu(DVD_MENU_ID menu, DWORD flags, IDvdCmd** cmd) override;
  HRESULT Resume(DWORD flags, IDvdCmd** cmd) override;
  HRESULT PlayForwards(double speed, DWORD flags, IDvdCmd** cmd) override;
  HRESULT PlayBackwards(double speed, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SetSubpictureState(BOOL enable, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON direction) override;
  HRESULT ActivateButton() override;
  HRESULT SetState(IDvdState* state, DWORD flags, IDvdCmd** cmd) override;
  HRESULT PlayAtTime(DVD_HMSF_TIMECODE* time, DWORD flags, IDvdCmd** cmd) override;
  HRESULT ActivateAtPosition(POINT point) override;
  HRESULT SelectAtPosition(POINT point) override;
  HRESULT SelectAudioStream(ULONG stream, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SelectSubpictureStream(ULONG stream, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SelectAngle(ULONG angle, DWORD flags, IDvdCmd** cmd) override;
  HRESULT PlayChapterInTitle(ULONG title, ULONG chapter, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SelectDefaultMenuLanguage(LCID language) override;
  HRESULT SelectDefaultAudioLanguage(LCID language, int extension) override;
  HRESULT SelectDefaultSubpictureLanguage(LCID language, int extension) override;

  // IDvdControl
  HRESULT SetRoot(LPCWSTR pszPath) override { return SetDVDDirectory(pszPath); }
  HRESULT TimeSearch(ULONG bcdTime) override;
  HRESULT MouseActivate(POINT point) override { return ActivateAtPosition(point); }
  HRESULT MouseSelect(POINT point) override { return SelectAtPosition(point); }
  HRESULT PrevPGSearch() override { return PlayPrevChapter(0, nullptr); }
  HRESULT NextPGSearch() override { return PlayNextChapter(0, nullptr); }
  HRESULT MenuCall(DVD_MENU_ID menu) override { return ShowMenu(menu, 0, nullptr); }
  HRESULT Resume() override { return Resume(0, nullptr); }
  HRESULT ForwardScan(double speed) override { return PlayForwards(speed, 0, nullptr); }
  HRESULT BackwardScan(double speed) override { return PlayBackwards(speed, 0, nullptr); }
  HRESULT SubpictureStreamChange(ULONG stream, BOOL display) override;
  HRESULT AudioStreamChange(ULONG stream) override { return SelectAudioStream(stream, 0, nullptr); }
  HRESULT AngleChange(ULONG angle) override { return SelectAngle(angle, 0, nullptr); }
  HRESULT ChapterPlay(ULONG title, ULONG chapter) override { return PlayChapterInTitle(title, chapter, 0, nullptr); }

  // IDvdInfo2 and IDvdInfo
  HRESULT GetDVDDirectory(LPWSTR pszwPath, ULONG cbMaxSize, ULONG* pcbActualSize) override;
  HRESULT GetCurrentButton(ULONG* buttonsAvailable, ULONG* currentButton) override;
  HRESULT GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* disabled) override;
  HRESULT GetState(IDvdState** state) override;
  HRESULT GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) override;
  HRESULT GetAudioAttributes(ULONG stream, DVD_AudioAttributes* attributes) override;
  HRESULT GetCurrentAngle(ULONG* anglesAvailable, ULONG* currentAngle) override;
  HRESULT GetNumberOfTitles(ULONG* titles) override;
  HRESULT GetNumberOfChapters(ULONG title, ULONG* chapters) override;
  HRESULT GetAudioLanguage(ULONG stream, LCID* language) override;
  HRESULT GetSubpictureLanguage(ULONG stream, LCID* language) override;
  HRESULT GetSubpictureAttributes(ULONG stream, DVD_SubpictureAttributes* attributes) override;
  HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* totalTime, ULONG* timeCodeFlags) override;
  HRESULT GetTotalTitleTime(ULONG* bcdTotalTime) override;
  HRESULT GetCurrentVideoAttributes(DVD_VideoAttributes* attributes) override;

  // The disc's location as libdvdnav opens it (a folder, an image or a device).
  QString DiscPath() const { return FDiscPath; }

 private:
  bool OpenDisc();  // FNavLock held
  // The information interfaces' answers as last published, and their update from the disc's
  // place (FNavLock held).
  TDvdFacts Facts() const;
  TDvdFacts OpenedFacts();
  void PublishPlace();
  // The disc's machine would loop or fail: the disc stops (FNavLock held); the streaming thread
  // ends the streams and reports it.
  void FailDisc();
  void ReportFailure();
  // Whether the disc has the saved place's title and chapter, and its time within the title.
  bool HasPlace(const TDvdPlace& place);  // FNavLock held, the disc open
  // Runs a change of place on the disc under the navigator's lock, once a trial on a copy has
  // shown the disc's machine gets to a cell; then has the streaming thread flush downstream and
  // start a new segment.
  HRESULT Jump(const std::function<bool(dvdlib::dvdnav_s*)>& change);
  // The machine's next event (FNavLock held); false when a trial shows it would loop.
  bool NextEvent(BYTE* buffer, int& event, int& length);
  void StreamLoop();
  void RoutePack(const BYTE* pack, int length);
  // A sub-picture property (palette, highlight, shown or not) set on the decoder behind the
  // sub-picture pin, as the system navigator does.
  void TellSubpictureDecoder(DWORD id, const void* data, DWORD size);
  void TellSubpictureShown();
  void EndStreams();
  void ReportTime();
  void Notify(LONG code, LONG_PTR p1, LONG_PTR p2) { NotifyEvent(code, p1, p2); }

  TBCCritSec FLock;
  std::recursive_mutex FNavLock;  // libdvdnav is for one thread at a time
  dvdlib::dvdnav_s* FNav = nullptr;
  QString FDirectory, FDiscPath;
  std::unique_ptr<TDvdNavPin> FPins[3];
  std::thread FThread;
  std::atomic<bool> FStopThread{false};
  std::atomic<bool> FJumped{false};  // the place changed: flush and new segment
  bool FDelivered = false;            // the streaming thread's: something went downstream since the last flush
  // Written under FNavLock: blocks were read since the disc opened; the title ended; a change of
  // place that waits for the machine to run.
  std::atomic<bool> FStarted{false};
  bool FEnded = false;
  std::function<bool(dvdlib::dvdnav_s*)> FPending;
  std::atomic<bool> FFailed{false};  // the machine would loop: the streaming thread stops the disc
  bool FHmsfEvents = false, FResetOnStop = true;
  std::atomic<int> FAudioStream{0}, FSubpictureStream{0};
  // Set by the window's thread, read by the streaming thread.
  std::atomic<bool> FSubpictureOn{false};
  // Title time = packet time + FTimeOffset (90 kHz); times handed out count from FSegmentBase.
  std::int64_t FTimeOffset = 0, FSegmentBase = -1;
  REFERENCE_TIME FStreamOffset = 0;  // the stream time the segment's first packet plays at
  std::atomic<int> FLastTitle{-1}, FLastChapter{-1};
  std::atomic<int> FLastDomain{0};
  std::int64_t FLastSecond = -1;
  std::atomic<std::int64_t> FShownTime{-1};  // title time of the picture on screen (90 kHz)
  // Title time of the last timed packet read (90 kHz); read by the window's thread too.
  std::atomic<std::int64_t> FLastPacketTime{-1};
  std::atomic<std::int64_t> FSoughtTime{-1};  // the title time the last change of place sought
  ULONGLONG FDiscId = 0;
  ULONG FTimeCodeFlags = 1;
  TDvdStreamFormat FFormat;  // the first title set's, read when the disc opened
  mutable std::mutex FFactsLock;
  TDvdFacts FFacts;
};

// Makes the navigator known under CLSID_DVDNavigator.
void RegisterDvdNavigator();

// The first drive that holds a DVD (its disc's location), empty when none does.
QString FindDvdDisc();
