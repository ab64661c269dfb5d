// "mplayer.DLL": the library's settings, its message text and its export table.
#include "outside/mplayer/MPlayerModule.h"

#include <mutex>
#include <string>
#include "outside/mplayer/MPlayerLibrary.h"

namespace {

// The library's own settings, one set for the process as the host expects.
std::mutex gLock;
std::string gMessages;
std::u16string gShown;
std::string gDvdDevice;
int gPostProcess = 0;
int gFirstChapter = 1;

void init() {}
int parseCodecCfg(const char*) { return 1; }
// The host hands its own driver to each video header.
const Tvo_functions* initBestVideoOut(char**) { return nullptr; }

const char16_t* dbgText() {
  std::lock_guard<std::mutex> g(gLock);
  gShown = QString::fromUtf8(gMessages.c_str()).toStdU16String();
  return gShown.c_str();
}

void resetDbgText() {
  std::lock_guard<std::mutex> g(gLock);
  gMessages.clear();
}

void setPp(int level) { gPostProcess = level; }
void setDvdDevice(const char* device) { gDvdDevice = device ? device : ""; }
void setDvdChapter(int first, int, int) { gFirstChapter = first; }
const char* version() { return "zuv mplayer 1.0 (FFmpeg " LIBAVFORMAT_IDENT ")"; }
void setWindow(void*) {}

}  // namespace

void MpLog(const std::string& line) {
  std::lock_guard<std::mutex> g(gLock);
  gMessages += line;
  gMessages += '\n';
  // The text stays short: only its latest part is kept.
  if (gMessages.size() > 65536) gMessages.erase(0, gMessages.size() - 32768);
}

int MpPostProcessLevel() { return gPostProcess; }
std::string MpDvdDevice() { return gDvdDevice; }
int MpDvdFirstChapter() { return gFirstChapter; }

void RegisterMPlayerModule() {
  VirtualModuleExports exports{
      {"exp_init", ExportAddress(&init)},
      {"exp_parse_codec_cfg", ExportAddress(&parseCodecCfg)},
      {"exp_init_best_video_out", ExportAddress(&initBestVideoOut)},
      {"exp_get_dbgtext", ExportAddress(&dbgText)},
      {"exp_reset_dbgtext", ExportAddress(&resetDbgText)},
      {"exp_set_pp", ExportAddress(&setPp)},
      {"exp_set_dvd_device", ExportAddress(&setDvdDevice)},
      {"exp_set_dvd_chapter", ExportAddress(&setDvdChapter)},
      {"exp_get_version", ExportAddress(&version)},
      {"exp_set_window", ExportAddress(&setWindow)},
  };
  AddMpDemuxExports(exports);
  AddMpDecoderExports(exports);
  AddMpFilterExports(exports);
  RegisterVirtualModule(QStringLiteral("mplayer.DLL"), exports);
}
