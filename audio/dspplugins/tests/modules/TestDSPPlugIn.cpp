// DSP plug-ins of the tests. The sound one has two modules: "Half gain" halves every sample,
// "Count" only counts its calls. The picture one turns every pixel grey.
#include "audio/dspplugins/DSPPlugInApi.h"

// C linkage keeps the plain name that the host looks up, and default visibility keeps it exported
// even in a build that hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Each module file has its own counter. In the sound one both the dialog call and the counting
// module raise it; in the picture one it stays 0.
int calls = 0;
}

EXPORT int zuvTestDspCalls() { return calls; }

#ifdef ZUV_TEST_DSP_gain
namespace {
int init(winampDSPModule*) { return 0; }
void quit(winampDSPModule*) {}
void config(winampDSPModule*) { ++calls; }
// Takes the samples as 16-bit whatever the ignored width argument says. Division truncates toward
// zero, so -1000 gives -500 and 1 gives 0.
int half(winampDSPModule*, short* samples, int frames, int, int nch, int) {
  for (int i = 0; i < frames * nch; ++i) samples[i] = short(samples[i] / 2);
  return frames;
}
int count(winampDSPModule*, short*, int frames, int, int, int) {
  ++calls;
  return frames;
}
char halfName[] = "Half gain", countName[] = "Count", title[] = "Test gain plug-in";
winampDSPModule modules[2] = {{halfName, nullptr, nullptr, config, init, half, quit, nullptr},
                              {countName, nullptr, nullptr, config, init, count, quit, nullptr}};
// Null past the last index marks the end of the modules, here after two.
winampDSPModule* getModule(int i) { return i >= 0 && i < 2 ? &modules[i] : nullptr; }
winampDSPHeader header = {0x20, title, getModule};
}  // namespace
EXPORT winampDSPHeader* winampDSPGetHeader2() { return &header; }
#endif

#ifdef ZUV_TEST_DSP_grey
namespace {
int init(zuvDSPModule*) { return 0; }
void quit(zuvDSPModule*) {}
int grey(zuvDSPModule*, unsigned int* pixels, int width, int height) {
  for (int i = 0; i < width * height; ++i) {
    const unsigned p = pixels[i];
    // The weights add up to 256, so the shift by 8 keeps the range: white stays 255, while pure
    // red gives 255 * 77 >> 8 = 76.
    const unsigned y = (((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8;
    pixels[i] = (y << 16) | (y << 8) | y;
  }
  return 0;
}
char name[] = "Grey", title[] = "Test grey plug-in";
zuvDSPModule module = {name, nullptr, nullptr, nullptr, init, grey, quit, nullptr};
zuvDSPModule* getModule(int i) { return i == 0 ? &module : nullptr; }
zuvDSPHeader header = {0x20, title, getModule};
}  // namespace
EXPORT zuvDSPHeader* zuvDSPGetHeader2() { return &header; }
#endif
