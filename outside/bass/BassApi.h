#pragma once
// The entry points of the audio library "bass.dll" that the player binds by name, with the
// records they exchange. Handles are 32-bit; 0 is no handle.
#include <cstdint>

namespace bass {
using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using BOOL = int;

struct BASS_CHANNELINFO {
  DWORD freq;   // sample rate
  DWORD chans;  // channel count
  DWORD flags;  // bit 0: 8-bit samples
  DWORD ctype;
  DWORD origres;
  DWORD plugin;
  DWORD sample;
  const char* filename;
};

using FILECLOSEPROC = void (*)(void* user);
using FILELENPROC = QWORD (*)(void* user);
using FILEREADPROC = DWORD (*)(void* buffer, DWORD length, void* user);
using FILESEEKPROC = BOOL (*)(QWORD offset, void* user);
struct BASS_FILEPROCS {
  FILECLOSEPROC close;
  FILELENPROC length;
  FILEREADPROC read;
  FILESEEKPROC seek;
};
// A buffer of length 0 carries the server's status text.
using DOWNLOADPROC = void (*)(const void* buffer, DWORD length, void* user);
// data: 0; the text of a metadata sync is read with BASS_ChannelGetTags (type 5).
using SYNCPROC = void (*)(DWORD handle, DWORD channel, DWORD data, void* user);

constexpr DWORD BASS_STREAM_DECODE = 0x200000;
constexpr DWORD BASS_STREAM_PRESCAN = 0x20000;
constexpr DWORD BASS_UNICODE = 0x80000000;
constexpr DWORD BASS_STREAM_STATUS = 0x800000;
constexpr DWORD BASS_SAMPLE_8BITS = 1;
constexpr DWORD BASS_ATTRIB_FREQ = 1;
constexpr DWORD BASS_POS_BYTE = 0;
constexpr DWORD BASS_TAG_OGG = 2;
constexpr DWORD BASS_TAG_HTTP = 4;
constexpr DWORD BASS_TAG_META = 5;
constexpr DWORD BASS_SYNC_META = 4;
// Music: a sync at every row (data: order in the low 16 bits, row in the next 16).
constexpr DWORD BASS_SYNC_POS = 0;
constexpr DWORD BASS_MUSIC_NOSAMPLE = 0x100000;
constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_FILEOPEN = 2;
constexpr int BASS_ERROR_HANDLE = 5;
constexpr int BASS_ERROR_POSITION = 7;
constexpr int BASS_ERROR_ILLPARAM = 20;
constexpr int BASS_ERROR_FILEFORM = 41;
constexpr int BASS_ERROR_ENDED = 45;
}  // namespace bass

extern "C" {
bass::BOOL BASS_Init(int device, bass::DWORD freq, bass::DWORD flags, void* window, const void* clsid);
bass::BOOL BASS_Free();
bass::BOOL BASS_Stop();
int BASS_ErrorGetCode();
bass::DWORD BASS_MusicLoad(bass::BOOL mem, const void* file, bass::QWORD offset, bass::DWORD length, bass::DWORD flags, bass::DWORD freq);
bass::BOOL BASS_MusicFree(bass::DWORD handle);
bass::QWORD BASS_ChannelSeconds2Bytes(bass::DWORD handle, double pos);
bass::BOOL BASS_ChannelStop(bass::DWORD handle);
bass::DWORD BASS_StreamCreateFile(bass::BOOL mem, const void* file, bass::QWORD offset, bass::QWORD length, bass::DWORD flags);
bass::DWORD BASS_StreamCreateURL(const char* url, bass::DWORD offset, bass::DWORD flags, bass::DOWNLOADPROC proc, void* user);
bass::DWORD BASS_StreamCreateFileUser(bass::DWORD system, bass::DWORD flags, const bass::BASS_FILEPROCS* procs, void* user);
bass::BOOL BASS_StreamFree(bass::DWORD handle);
bass::DWORD BASS_PluginLoad(const char* file, bass::DWORD flags);
bass::BOOL BASS_PluginFree(bass::DWORD handle);
bass::BOOL BASS_ChannelGetInfo(bass::DWORD handle, bass::BASS_CHANNELINFO* info);
bass::BOOL BASS_ChannelGetAttribute(bass::DWORD handle, bass::DWORD attrib, float* value);
bass::QWORD BASS_ChannelGetLength(bass::DWORD handle, bass::DWORD mode);
bass::BOOL BASS_ChannelSetPosition(bass::DWORD handle, bass::QWORD pos, bass::DWORD mode);
bass::DWORD BASS_ChannelGetData(bass::DWORD handle, void* buffer, bass::DWORD length);
const char* BASS_ChannelGetTags(bass::DWORD handle, bass::DWORD tags);
bass::DWORD BASS_ChannelSetSync(bass::DWORD handle, bass::DWORD type, bass::QWORD param, bass::SYNCPROC proc, void* user);
}
