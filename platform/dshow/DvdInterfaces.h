#pragma once
// The DVD navigator's control and information interfaces (the new and the old generation) and
// its state object, as far as the player drives them.
#include "platform/com/Persist.h"
#include "platform/dshow/DShowTypes.h"

constexpr HRESULT VFW_E_DVD_OPERATION_INHIBITED = MakeHResult(0x80040276);
constexpr HRESULT VFW_E_DVD_INVALIDDOMAIN = MakeHResult(0x80040277);
constexpr HRESULT VFW_E_DVD_NO_BUTTON = MakeHResult(0x80040278);
constexpr HRESULT VFW_E_DVD_GRAPHNOTREADY = MakeHResult(0x80040279);
constexpr HRESULT VFW_E_DVD_RENDERFAIL = MakeHResult(0x8004027A);
constexpr HRESULT VFW_E_DVD_DECNOTENOUGH = MakeHResult(0x8004027B);
constexpr HRESULT VFW_E_DVD_STATE_CORRUPT = MakeHResult(0x80040290);

// The navigator's domains (EC_DVD_DOMAIN_CHANGE's first parameter).
enum DVD_DOMAIN : int {
  DVD_DOMAIN_FirstPlay = 1,
  DVD_DOMAIN_VideoManagerMenu = 2,
  DVD_DOMAIN_VideoTitleSetMenu = 3,
  DVD_DOMAIN_Title = 4,
  DVD_DOMAIN_Stop = 5,
};

// Why the navigator stopped the disc (EC_DVD_ERROR's first parameter).
enum DVD_ERROR : int {
  DVD_ERROR_Unexpected = 1,
};

enum DVD_OPTION_FLAG : int {
  DVD_ResetOnStop = 1,
  DVD_NotifyParentalLevelChange = 2,
  DVD_HMSF_TimeCodeEvents = 3,
};

enum DVD_MENU_ID : int {
  DVD_MENU_Title = 2,
  DVD_MENU_Root = 3,
  DVD_MENU_Subpicture = 4,
  DVD_MENU_Audio = 5,
  DVD_MENU_Angle = 6,
  DVD_MENU_Chapter = 7,
};

enum DVD_RELATIVE_BUTTON : int {
  DVD_Relative_Upper = 1,
  DVD_Relative_Lower = 2,
  DVD_Relative_Left = 3,
  DVD_Relative_Right = 4,
};

constexpr DWORD DVD_CMD_FLAG_None = 0;
constexpr DWORD DVD_CMD_FLAG_Flush = 1;
constexpr DWORD DVD_CMD_FLAG_SendEvents = 2;
constexpr DWORD DVD_CMD_FLAG_Block = 4;

// A command the navigator runs; WaitForEnd returns when it finished.
struct IDvdCmd : IUnknown {
  static constexpr GUID iid = "{5A4A97E4-94EE-4A55-9751-74B5643AA27D}"_guid;
  virtual HRESULT WaitForStart() = 0;
  virtual HRESULT WaitForEnd() = 0;
};

// Runs a navigator command and waits until it finished (a command that gives back no command
// object has finished already). The call's result is returned.
template <class Call>
HRESULT RunDvdCommand(Call call) {
  ComPtr<IDvdCmd> cmd;
  const HRESULT hr = call(cmd.GetAddressOf());
  if (SUCCEEDED(hr) && cmd) cmd->WaitForEnd();
  return hr;
}

// The navigator's whole playback state; it saves and loads itself through IPersistStream.
struct IDvdState : IUnknown {
  static constexpr GUID iid = "{86303D6D-1C4A-4087-AB42-F711167048EF}"_guid;
  virtual HRESULT GetDiscID(ULONGLONG* discId) = 0;
};

// A title time: hours, minutes, seconds and frames.
struct DVD_HMSF_TIMECODE {
  BYTE bHours = 0, bMinutes = 0, bSeconds = 0, bFrames = 0;
};

struct IDvdControl : IUnknown {
  static constexpr GUID iid = "{A70EFE61-E2A3-11D0-A9BE-00AA0061BE93}"_guid;
  virtual HRESULT SetRoot(LPCWSTR pszPath) = 0;
  // A title time in binary-coded decimal digits, hours in the high byte.
  virtual HRESULT TimeSearch(ULONG bcdTime) = 0;
  // Activates or highlights the menu button under a point of the video window.
  virtual HRESULT MouseActivate(POINT point) = 0;
  virtual HRESULT MouseSelect(POINT point) = 0;
  virtual HRESULT PrevPGSearch() = 0;
  virtual HRESULT NextPGSearch() = 0;
  virtual HRESULT MenuCall(DVD_MENU_ID menu) = 0;
  virtual HRESULT Resume() = 0;
  virtual HRESULT ForwardScan(double speed) = 0;
  virtual HRESULT BackwardScan(double speed) = 0;
  virtual HRESULT SubpictureStreamChange(ULONG stream, BOOL display) = 0;
  virtual HRESULT AudioStreamChange(ULONG stream) = 0;
  virtual HRESULT AngleChange(ULONG angle) = 0;
  virtual HRESULT ChapterPlay(ULONG title, ULONG chapter) = 0;
};

struct IDvdControl2 : IUnknown {
  static constexpr GUID iid = "{33BC7430-EEC0-11D2-8201-00A0C9D74842}"_guid;
  virtual HRESULT SetDVDDirectory(LPCWSTR pszwPath) = 0;
  virtual HRESULT SetOption(DVD_OPTION_FLAG flag, BOOL fState) = 0;
  virtual HRESULT PlayPrevChapter(DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT PlayNextChapter(DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT ShowMenu(DVD_MENU_ID menu, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT Resume(DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT PlayForwards(double speed, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT PlayBackwards(double speed, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT SetSubpictureState(BOOL enable, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON direction) = 0;
  virtual HRESULT ActivateButton() = 0;
  virtual HRESULT SetState(IDvdState* state, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT PlayAtTime(DVD_HMSF_TIMECODE* time, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT ActivateAtPosition(POINT point) = 0;
  virtual HRESULT SelectAtPosition(POINT point) = 0;
  virtual HRESULT SelectAudioStream(ULONG stream, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT SelectSubpictureStream(ULONG stream, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT SelectAngle(ULONG angle, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT PlayChapterInTitle(ULONG title, ULONG chapter, DWORD flags, IDvdCmd** cmd) = 0;
  // The languages the disc's menus, audio and sub-pictures start in (a locale id); the
  // extension 0 leaves it unspecified.
  virtual HRESULT SelectDefaultMenuLanguage(LCID language) = 0;
  virtual HRESULT SelectDefaultAudioLanguage(LCID language, int extension) = 0;
  virtual HRESULT SelectDefaultSubpictureLanguage(LCID language, int extension) = 0;
};
constexpr int DVD_AUD_EXT_NotSpecified = 0;
constexpr int DVD_SP_EXT_NotSpecified = 0;

// The counts both generations of the information interface give.
struct IDvdInfo : IUnknown {
  static constexpr GUID iid = "{A70EFE60-E2A3-11D0-A9BE-00AA0061BE93}"_guid;
  virtual HRESULT GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* disabled) = 0;
  virtual HRESULT GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) = 0;
  virtual HRESULT GetCurrentAngle(ULONG* anglesAvailable, ULONG* currentAngle) = 0;
  virtual HRESULT GetNumberOfTitles(ULONG* titles) = 0;
  virtual HRESULT GetNumberOfChapters(ULONG title, ULONG* chapters) = 0;
  virtual HRESULT GetAudioLanguage(ULONG stream, LCID* language) = 0;
  virtual HRESULT GetSubpictureLanguage(ULONG stream, LCID* language) = 0;
  // The title's length as binary-coded decimal digits hh mm ss ff, hours in the high byte.
  virtual HRESULT GetTotalTitleTime(ULONG* bcdTotalTime) = 0;
};

// The picture of the current title: its aspect ratio and frame rate.
struct DVD_VideoAttributes {
  ULONG ulAspectX = 4, ulAspectY = 3;
  ULONG ulFrameRate = 25;
  ULONG ulSourceResolutionX = 720, ulSourceResolutionY = 576;
};

// Frame-rate flags of a title time (EC_DVD_CURRENT_HMSF_TIME's second parameter).
constexpr ULONG DVD_TC_FLAG_25fps = 1, DVD_TC_FLAG_30fps = 2, DVD_TC_FLAG_DropFrame = 4;

// What a DVD audio stream is: its coding (0 AC-3, 1/2 MPEG-1, 3/4 MPEG-2, 5 LPCM, 6 DTS, 7 SDDS,
// 8 other) and its channel count.
// LanguageExtension: 1 captions, 2 visually impaired, 3 and 4 director's comments.
struct DVD_AudioAttributes {
  int AudioFormat = 0;
  BYTE bNumberOfChannels = 0;
  int LanguageExtension = 0;
  DWORD dwFrequency = 0;
  BYTE bQuantization = 0;
};

// LanguageExtension: 2 big, 3 children, 5-7 captions, 9 forced, 13-15 director's comments.
struct DVD_SubpictureAttributes {
  int LanguageExtension = 0;
};

struct IDvdInfo2 : IUnknown {
  static constexpr GUID iid = "{34151510-EEC0-11D2-8201-00A0C9D74842}"_guid;
  virtual HRESULT GetDVDDirectory(LPWSTR pszwPath, ULONG cbMaxSize, ULONG* pcbActualSize) = 0;
  virtual HRESULT GetCurrentButton(ULONG* buttonsAvailable, ULONG* currentButton) = 0;
  virtual HRESULT GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* disabled) = 0;
  virtual HRESULT GetState(IDvdState** state) = 0;
  virtual HRESULT GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) = 0;
  virtual HRESULT GetAudioAttributes(ULONG stream, DVD_AudioAttributes* attributes) = 0;
  virtual HRESULT GetCurrentAngle(ULONG* anglesAvailable, ULONG* currentAngle) = 0;
  virtual HRESULT GetNumberOfTitles(ULONG* titles) = 0;
  virtual HRESULT GetNumberOfChapters(ULONG title, ULONG* chapters) = 0;
  virtual HRESULT GetAudioLanguage(ULONG stream, LCID* language) = 0;
  virtual HRESULT GetSubpictureLanguage(ULONG stream, LCID* language) = 0;
  virtual HRESULT GetSubpictureAttributes(ULONG stream, DVD_SubpictureAttributes* attributes) = 0;
  virtual HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* totalTime, ULONG* timeCodeFlags) = 0;
  virtual HRESULT GetCurrentVideoAttributes(DVD_VideoAttributes* attributes) = 0;
};

// The line-21 caption decoder's service switch.
enum AM_LINE21_CCSTATE : int { AM_L21_CCSTATE_Off = 0, AM_L21_CCSTATE_On = 1 };
struct IAMLine21Decoder : IUnknown {
  static constexpr GUID iid = "{6E8D4A21-310C-11D0-B79A-00AA003767A7}"_guid;
  virtual HRESULT GetServiceState(AM_LINE21_CCSTATE* state) = 0;
  virtual HRESULT SetServiceState(AM_LINE21_CCSTATE state) = 0;
};
