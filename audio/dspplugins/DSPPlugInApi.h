#pragma once
// The DSP plug-in module interface: Winamp's for sound ("winampDSPGetHeader2") and one of the
// same shape for 32-bit pictures ("zuvDSPGetHeader2"). Modules are native records of the host.
#include "platform/win32/WinTypes.h"

extern "C" {

struct winampDSPModule {
  char* description;
  HWND hwndParent;
  HINSTANCE hDllInstance;
  void (*Config)(winampDSPModule* self);
  int (*Init)(winampDSPModule* self);  // 0 on success
  // numsamples frames of 16-bit samples in place; the frames now in the buffer.
  int (*ModifySamples)(winampDSPModule* self, short* samples, int numsamples, int bps, int nch, int srate);
  void (*Quit)(winampDSPModule* self);
  void* userData;
};

struct winampDSPHeader {
  int version;  // 0x20
  char* description;
  winampDSPModule* (*getModule)(int index);  // nil past the last module
};

struct zuvDSPModule {
  char* description;
  HWND hwndParent;
  HINSTANCE hDllInstance;
  void (*Config)(zuvDSPModule* self);
  int (*Init)(zuvDSPModule* self);
  // A picture of width x height 32-bit pixels (0x00RRGGBB), rows top to bottom, in place.
  int (*ModifyPicture)(zuvDSPModule* self, unsigned int* pixels, int width, int height);
  void (*Quit)(zuvDSPModule* self);
  void* userData;
};

struct zuvDSPHeader {
  int version;
  char* description;
  zuvDSPModule* (*getModule)(int index);
};

using winampDSPGetHeaderType = winampDSPHeader* (*)();
using zuvDSPGetHeaderType = zuvDSPHeader* (*)();
}
