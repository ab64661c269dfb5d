#pragma once
// Helpers shared by the option loaders, the options dialog, the player and the graph builder.
#include <QString>
#include <QStringList>
#include <cstdint>

// The words of a list option: split at blanks, commas and semicolons, empty parts left out.
QStringList SplitOptionWords(const QString& text);
// The vertical-position setting of caption line 0 to 3.
std::int32_t GetCaptionPos(int line);
// The style set a caption slot (0 to 2) draws with: slot 0's for slots 1 and 2 when
// "CaptionSecDefault" / "CaptionThrDefault" say so.
int CaptionStyleRow(int slot);
// The captions' opacity: "CaptionBlendVal" with "CaptionTrans", else 255.
int CaptionOpacity();
// SubtitleExtList from "SubtitleExtFilterMsg": each part lower-cased with a "." in front.
void BuildSubtitleExtList();
// "description|*.a;*.b|all files|*.*" for the subtitle (or audio) types.
QString GetExtraFileFilter(bool subtitles);
// Both gain forms of the ten loaded bands; marks them changed for the audio transform.
void ApplyEqualizerBands();
// The ten bands read from the open option area ("EqFreq80" .. "EqFreq16000"), then applied.
void LoadEqualizerBands();
// A picture ratio of the extension lists ("4 : 3"): each term in general format, 5 digits.
QString RatioPairText(double x, double y);
// The program's CPU-feature byte in the feature bits of DScaler plug-ins.
std::int32_t GetDScalerCpuFlags(std::uint8_t programCpuFlags);
// "1분 5초" style texts with the unit words of the message texts.
QString SecondsToMinSecText(std::int32_t seconds, bool Padded);
std::int32_t GetDefaultVideoRenderDevice();
bool IsProgramFilesX86();

// The program's message texts (section "InternalMessage"), supplied by the message-text module;
// until one is set, built-in texts answer.
using TInternalMessageProc = QString (*)(const QString& key);
void SetInternalMessageProc(TInternalMessageProc proc);
QString InternalMessageText(const QString& key);
