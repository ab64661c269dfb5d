#pragma once
// Classification of media types: raw RGB and YUV video by subtype or FourCC, PCM audio, the
// compressed audio family of a type, and names for compression codes.
#include <QString>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/Interfaces.h"

// Audio format types besides FORMAT_WaveFormatEx that carry a wave format.
inline constexpr GUID FORMAT_VorbisFormat2 = "{B36E107F-A938-4387-93C7-55E966757473}"_guid;
inline constexpr GUID FORMAT_VorbisFormatIll = "{44E04F43-58B3-4DE1-9BAA-8901F852DAE4}"_guid;
// {6BDDFA7E-...} is FORMAT_VorbisFormat of the platform headers.

bool IsRGB8Video(const AM_MEDIA_TYPE* mt);
bool IsRGB565Video(const AM_MEDIA_TYPE* mt);
bool IsRGB555Video(const AM_MEDIA_TYPE* mt);
bool IsRGB24Video(const AM_MEDIA_TYPE* mt);
bool IsRGB32Video(const AM_MEDIA_TYPE* mt);
bool IsARGB32Video(const AM_MEDIA_TYPE* mt);
bool IsRGBVideo(const AM_MEDIA_TYPE* mt);

// Video under FORMAT_VideoInfo or FORMAT_VideoInfo2 whose bitmap header names the FourCC.
bool IsYV12Video(const AM_MEDIA_TYPE* mt);
bool IsNV12Video(const AM_MEDIA_TYPE* mt);
bool IsDXVAVideo(const AM_MEDIA_TYPE* mt);
bool IsDONTVideo(const AM_MEDIA_TYPE* mt);
bool IsY41PVideo(const AM_MEDIA_TYPE* mt);
bool IsIYUVVideo(const AM_MEDIA_TYPE* mt);
bool IsI420Video(const AM_MEDIA_TYPE* mt);
bool IsYUY2Video(const AM_MEDIA_TYPE* mt);
bool IsUYVYVideo(const AM_MEDIA_TYPE* mt);
bool IsYVYUVideo(const AM_MEDIA_TYPE* mt);
bool IsYVU9Video(const AM_MEDIA_TYPE* mt);
bool IsY800Video(const AM_MEDIA_TYPE* mt);
bool Is444PVideo(const AM_MEDIA_TYPE* mt);
bool Is422PVideo(const AM_MEDIA_TYPE* mt);
bool Is411PVideo(const AM_MEDIA_TYPE* mt);
bool IsYUVVideo(const AM_MEDIA_TYPE* mt);
bool IsUncompressedVideo(const AM_MEDIA_TYPE* mt);

bool IsPCMAudio(const AM_MEDIA_TYPE* mt);
bool IsPCMAudioBits(const AM_MEDIA_TYPE* mt);
bool IsUncompressedAudio(const AM_MEDIA_TYPE* mt);

// Equal as four characters, letters a-z compared without regard to case.
bool SameFourCC(DWORD a, DWORD b);
// The bitmap header of a VideoInfo, VideoInfo2, MPEG-1 or MPEG-2 video format block.
bool GetBitmapInfoHeader(const AM_MEDIA_TYPE* mt, BITMAPINFOHEADER& header);
// The average frame time (100 ns) of a VideoInfo, VideoInfo2 or MPEG video format; 0 when none.
REFERENCE_TIME GetAvgTimePerFrame(const AM_MEDIA_TYPE* mt);
QString GetCompressionName(DWORD code);

// Compressed audio families of GetAudioFormatName.
enum TAudioFormatKind : int {
  afkNone = 0,
  afkMP3 = 1,
  afkMP2 = 2,
  afkAC3 = 3,
  afkDTS = 4,
  afkWMA = 5,
  afkOgg = 6,
  afkLPCM = 7,
  afkAAC = 8,
};
// Classifies an audio type: kind, the code in lower-case hex and a file extension.
void GetAudioFormatName(const AM_MEDIA_TYPE* mt, int& kind, QString& code, QString& ext);

// First offset where pattern occurs in buffer; -1 when none.
int FindBytes(const BYTE* buffer, int length, const BYTE* pattern, int patternLength);
