/* The binary interface of visualisation plug-ins ("vis_*.so" in the visualisation folder): the
 * header a plug-in hands out through its export winampVisGetHeader, and the module records its
 * getter returns. Fields keep the published order; types are native (int is 32 bits, pointers
 * and handles pointer-sized). Descriptions are 8-bit text. The host fills the rows before each
 * Render: waveform bytes are signed samples on an 8-bit scale, spectrum bytes magnitudes. */
#ifndef ZUV_WINAMP_VIS_PLUGIN_API_H
#define ZUV_WINAMP_VIS_PLUGIN_API_H

#ifdef __cplusplus
extern "C" {
#endif

#define WINAMP_VIS_HEADER_VERSION 0x101
#define WINAMP_VIS_ROW_LENGTH 576

typedef struct WinampVisModule {
  const char* description;
  void* hwndParent;
  void* hDllInstance;
  int sRate;
  int nCh;
  int latencyMs;
  int delayMs;
  int spectrumNch;
  int waveformNch;
  unsigned char spectrumData[2][WINAMP_VIS_ROW_LENGTH];
  unsigned char waveformData[2][WINAMP_VIS_ROW_LENGTH];
  void (*Config)(struct WinampVisModule* module);
  /* 0 when the module started. */
  int (*Init)(struct WinampVisModule* module);
  /* 0 to go on. */
  int (*Render)(struct WinampVisModule* module);
  void (*Quit)(struct WinampVisModule* module);
} WinampVisModule;

typedef struct WinampVisHeader {
  int version;
  const char* description;
  /* The module at an index, null past the last. */
  WinampVisModule* (*getModule)(int index);
} WinampVisHeader;

typedef WinampVisHeader* (*WinampVisGetHeaderFunc)(void);

#ifdef __cplusplus
}
#endif

#endif
