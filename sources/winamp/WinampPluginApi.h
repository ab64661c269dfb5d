/* The binary interface of input plug-ins ("in_*.so" in the plug-in folder): the module record a
 * plug-in hands out through its export winampGetInModule2, and the output module the host gives
 * it. The fields keep the published order; types are native (int is 32 bits, pointers and
 * handles pointer-sized). File names and titles are 8-bit text in the system code page, or
 * UTF-16 when the version's bits 24 to 27 are not all zero (WINAMP_IN_UNICODE). */
#ifndef ZUV_WINAMP_PLUGIN_API_H
#define ZUV_WINAMP_PLUGIN_API_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void* WA_HWND;
typedef void* WA_HINSTANCE;

#define WINAMP_IN_VER 0x100
#define WINAMP_IN_UNICODE 0x0F000000
#define WINAMP_OUT_VER 0x10

typedef struct WinampOutModule {
  int version;
  const char* description;
  int id;
  WA_HWND hMainWindow;
  WA_HINSTANCE hDllInstance;
  void (*Config)(WA_HWND hwndParent);
  void (*About)(WA_HWND hwndParent);
  void (*Init)(void);
  void (*Quit)(void);
  /* Returns the output's latency in milliseconds. */
  int (*Open)(int samplerate, int numchannels, int bitspersamp, int bufferlenms, int prebufferms);
  void (*Close)(void);
  /* 0 when the block was taken. */
  int (*Write)(char* buf, int len);
  /* Bytes that may be written now. */
  int (*CanWrite)(void);
  int (*IsPlaying)(void);
  int (*Pause)(int pause);
  void (*SetVolume)(int volume);
  void (*SetPan)(int pan);
  void (*Flush)(int t);
  int (*GetOutputTime)(void);
  int (*GetWrittenTime)(void);
} WinampOutModule;

/* The name arguments are const char* or const char16_t* by the version flag. */
typedef struct WinampInModule {
  int version;
  const char* description;
  WA_HWND hMainWindow;
  WA_HINSTANCE hDllInstance;
  /* Pairs of zero-terminated strings ("MP3;MP2", "MPEG Audio"), ended by an empty one. */
  const char* FileExtensions;
  int is_seekable;
  int UsesOutputPlug;
  void (*Config)(WA_HWND hwndParent);
  void (*About)(WA_HWND hwndParent);
  void (*Init)(void);
  void (*Quit)(void);
  void (*GetFileInfo)(const void* file, void* title, int* length_in_ms);
  int (*InfoBox)(const void* file, WA_HWND hwndParent);
  int (*IsOurFile)(const void* fn);
  /* 0 when playing. */
  int (*Play)(const void* fn);
  void (*Pause)(void);
  void (*UnPause)(void);
  int (*IsPaused)(void);
  void (*Stop)(void);
  int (*GetLength)(void);
  int (*GetOutputTime)(void);
  void (*SetOutputTime)(int time_in_ms);
  void (*SetVolume)(int volume);
  void (*SetPan)(int pan);
  void (*SAVSAInit)(int maxlatency_in_ms, int srate);
  void (*SAVSADeInit)(void);
  void (*SAAddPCMData)(void* PCMData, int nch, int bps, int timestamp);
  int (*SAGetMode)(void);
  int (*SAAdd)(void* data, int timestamp, int csa);
  void (*VSAAddPCMData)(void* PCMData, int nch, int bps, int timestamp);
  int (*VSAGetMode)(int* specNch, int* waveNch);
  int (*VSAAdd)(void* data, int timestamp);
  void (*VSASetInfo)(int srate, int nch);
  int (*dsp_isactive)(void);
  int (*dsp_dosamples)(short int* samples, int numsamples, int bps, int nch, int srate);
  void (*EQSet)(int on, char data[10], int preamp);
  void (*SetInfo)(int bitrate, int srate, int stereo, int synched);
  WinampOutModule* outMod;
} WinampInModule;

/* The plug-in's entry point. */
typedef WinampInModule* (*WinampGetInModule2Func)(void);
/* Optional extended file information: (file, metadata name, result buffer, buffer length). */
typedef int (*WinampExtendedFileInfoFunc)(const void* filename, const void* metadata, void* ret, int retlen);
typedef int (*WinampWriteExtendedFileInfoFunc)(void);

/* A plane of a three-plane picture the host is handed. */
typedef struct WinampYV12Plane {
  unsigned char* baseAddr;
  int rowBytes;
} WinampYV12Plane;
typedef struct WinampYV12Planes {
  WinampYV12Plane y, u, v;
} WinampYV12Planes;

#ifdef __cplusplus
}
#endif
#endif
