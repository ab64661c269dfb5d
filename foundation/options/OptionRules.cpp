/*
 * Holds the small functions that the option table attaches to single options: corrections of a
 * value just read, conditions for reading at all, and actions that follow a read. ReadOptionValue
 * asks the condition first, passes each element through the correction, stores the result and then
 * runs the action, so an action finds the new value already in memory. Options kept by a window or
 * list have no variable here and are reached by name through held and setHeld. Actions that need
 * the windows do nothing while OptionWindows() gives null.
 */
#include "foundation/options/OptionRules.h"
#include <algorithm>
#include "platform/win32/CodePage.h"
#include <sys/resource.h>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionWindows.h"
#include "foundation/settings/SettingsStore.h"

namespace {

// A value of another type counts as 0; so does an unknown option name, for which GetNamedOption
// gives a value holding false.
std::int32_t asInt(const TOptionValue& v) {
  const auto* i = std::get_if<std::int32_t>(&v);
  return i ? *i : 0;
}

TOptionValue held(const char* name) { return GetNamedOption(QString::fromLatin1(name)); }
void setHeld(const char* name, const TOptionValue& value) { SetNamedOption(QString::fromLatin1(name), value); }

TMainFormState* state() { return OptionWindows() ? &OptionWindows()->MainState() : nullptr; }

}  // namespace

// A stored -1 becomes 152. Because the result differs from what was read, ReadOptionValue also
// writes 152 back, and the next read finds it.
TOptionValue CorrectAudioHeight(const TOptionValue& read) {
  return asInt(read) == -1 ? TOptionValue{std::int32_t(152)} : read;
}

TOptionValue CorrectPlayNextMode(const TOptionValue& read) {
  const std::int32_t mode = asInt(read);
  return mode == 4 || mode == 5 ? TOptionValue{std::int32_t(0)} : read;
}

TOptionValue CorrectCompOperation(const TOptionValue& read) {
  return asInt(read) == 4 ? TOptionValue{std::int32_t(2)} : read;
}

bool PersistScreenIsRead() {
  // The value is kept in a local because get_if returns a pointer into it. Only a held true
  // prevents the read, so AutoCalPersist has to be loaded before this is asked.
  const TOptionValue autoCal = held("AutoCalPersist");
  const auto* on = std::get_if<bool>(&autoCal);
  return !(on && *on);
}

// Negative values are clamped before the unsigned conversion: -1 would otherwise turn into
// 4294967295.
void AfterSystemAnsiCodePage() { SetSystemAnsiCodePage(UINT(std::max(SystemAnsiCodePage, 0))); }

void AfterCaptureFolder() {
  // Expanded first, so that the browse folder receives the full path too.
  CaptureFolder = ExpandProgramPath(CaptureFolder);
  if (OptionWindows()) OptionWindows()->SetBrowseFolder(CaptureFolder);
}

void AfterCaption3DMode() {
  if (TMainFormState* s = state()) s->FStereo3DMode = 0;
}

void AfterCaptionDefLang2() {
  if (OptionWindows()) OptionWindows()->SetDefaultSubtitleClass(CaptionDefLang2);
}

void AfterCaptionVMRBiLiner2() {
  if (TMainFormState* s = state()) s->FCaptionDrawType = 4;
}

void AfterAudioPitchReset() {
  // The pitch read next starts from unity again.
  if (AudioPitchReset && SettingsStore) SettingsStore->WriteInteger(QStringLiteral("AudioPitch"), 1000);
}

void AfterFastestMode() {
  if (TMainFormState* s = state()) s->FStartWithMax = s->FStartWithFull = false;
}

void AfterShowThumbnail() {
  if (TMainFormState* s = state()) s->FSliderThumbnailTime = -1;
}

void AfterShowThumbnailHeight() {
  if (TMainFormState* s = state()) s->FThumbnailRetryConverter = true;
}

// *nice is written only on success. Class 3 gives -5, classes 4 and 5 both give -10, and 6 returns
// false with *nice untouched.
bool PriorityClassNice(std::int32_t priorityClass, int* nice) {
  // idle, below normal, normal, above normal, high, realtime: never a real-time scheduling class.
  static const int niceOf[] = {19, 10, 0, -5, -10, -10};
  if (priorityClass < 0 || priorityClass > 5) return false;
  *nice = niceOf[priorityClass];
  return true;
}

void ApplyPlayPriorityClass() {
  int nice = 0;
  if (!PriorityClassNice(PlayPriorityClass, &nice)) return;
  // Raising needs a privilege; a refused change leaves the priority as it is.
  (void)setpriority(PRIO_PROCESS, 0, nice);
}

// Derives the remote key set from the key set: the first character is dropped and the suffix
// added, so "XGame" gives "GameZuvRemoteKey". An empty name is first replaced by the default set.
void ApplyKeySetRule() {
  if (CurrentKeyName.isEmpty() || CurrentKeyName == QStringLiteral("ZuvKey")) {
    CurrentKeyName = QStringLiteral("ZuvKey");
    CurrentRemoteKeyName = QStringLiteral("ZuvRemoteKey");
  } else {
    CurrentRemoteKeyName = CurrentKeyName.mid(1) + QStringLiteral("ZuvRemoteKey");
  }
}

void ApplyMainFormAlpha() {
  if (OptionWindows()) OptionWindows()->SetAlphaBlend(false, asInt(held("MWAlphaValue")));
}

void ApplyPlayListAlpha() {
  if (OptionWindows()) OptionWindows()->SetAlphaBlend(true, asInt(held("PLAlphaValue")));
}

void AfterVisTimeVal() {
  if (TMainFormState* s = state()) s->FVisTimerCount = VisTimeVal;
}

void AfterVisOnImagePlay() {
  if (TMainFormState* s = state()) s->FVisCounters = 0;
}

// Only the variable receives the expanded path; the stored text stays as it was read.
void ExpandWinampInPlugInPath() { WinampInPlugInPath = ExpandProgramPath(WinampInPlugInPath); }
void ExpandWinampGPPlugInPath() { WinampGPPlugInPath = ExpandProgramPath(WinampGPPlugInPath); }
void ExpandDScalerFilterPath() { DScalerFilterPath = ExpandProgramPath(DScalerFilterPath); }

void ExpandWinampVisPlugInPath() {
  const TOptionValue path = held("WinampVisPlugInPath");
  if (const auto* text = std::get_if<QString>(&path)) setHeld("WinampVisPlugInPath", ExpandProgramPath(*text));
}

// The folder, priority and rate read (in this order), the plug-in list is set up from them.
void ApplyVisualPluginOptions() {
  if (!OptionWindows()) return;
  TVisualPluginOptionFields options;
  const TOptionValue path = held("WinampVisPlugInPath");
  if (const auto* text = std::get_if<QString>(&path)) options.Directory = *text;
  options.ThreadPriority = asInt(held("ThreadPrioty"));
  options.FPS = asInt(held("VisFPS"));
  OptionWindows()->ConfigureVisualPlugins(options);
}

// Passes name and size together, so both must have been read before this runs.
void ApplyPlayListFont() {
  if (!OptionWindows()) return;
  const TOptionValue name = held("PlayListFontName");
  const auto* text = std::get_if<QString>(&name);
  OptionWindows()->SetPlayListFont(text ? *text : QString(), asInt(held("PlayListFontSize")));
}

// The caller must have the option area open, the key that OptionGroupKey gives for this group.
void LoadVideoFilterOption() { ReadOptionGroup(TOptionGroup::VideoFilter); }
