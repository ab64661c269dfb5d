#pragma once
// The corrections, read conditions and actions that the option table names for single options.
#include "foundation/options/OptionVariables.h"

TOptionValue CorrectAudioHeight(const TOptionValue& read);
TOptionValue CorrectPlayNextMode(const TOptionValue& read);
TOptionValue CorrectCompOperation(const TOptionValue& read);
bool PersistScreenIsRead();
void AfterCaptureFolder();
// An unknown page leaves the system's page as it was.
void AfterSystemAnsiCodePage();
void AfterCaption3DMode();
void AfterCaptionDefLang2();
void AfterCaptionVMRBiLiner2();
void AfterAudioPitchReset();
void AfterFastestMode();
void AfterShowThumbnail();
void AfterShowThumbnailHeight();
void ApplyPlayPriorityClass();
void ApplyKeySetRule();
void ApplyMainFormAlpha();
void ApplyPlayListAlpha();
void AfterVisTimeVal();
void AfterVisOnImagePlay();
void ExpandWinampInPlugInPath();
void ExpandWinampGPPlugInPath();
void ExpandDScalerFilterPath();
void ExpandWinampVisPlugInPath();
void ApplyVisualPluginOptions();
void ApplyPlayListFont();

// The video effect options, on the key SettingsStore has open.
void LoadVideoFilterOption();

// The nice value a "PlayPriorityClass" stands for; false outside 0 to 5.
bool PriorityClassNice(std::int32_t priorityClass, int* nice);
