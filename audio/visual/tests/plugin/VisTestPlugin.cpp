// A visualisation plug-in for the tests: two modules (two rows each, one row each) that append
// what the host asks of them to the file named by VIS_TEST_LOG, one line a call:
//   init|render|quit|config <module> <thread> <rate> <channels> [<wave0> <wave1> <spec0> <spec1>]
// with the rows in hexadecimal. Built also with a header of another version, without its entry
// point, and with a single module.
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include "audio/visual/WinampVisPluginApi.h"

namespace {
std::mutex logLock;

int moduleIndex(WinampVisModule* m);

void log(const char* what, WinampVisModule* m, bool rows) {
  const char* path = std::getenv("VIS_TEST_LOG");
  if (!path) return;
  std::string line = std::string(what) + ' ' + std::to_string(moduleIndex(m)) + ' ' +
                     std::to_string(long(syscall(SYS_gettid))) + ' ' + std::to_string(m->sRate) + ' ' + std::to_string(m->nCh);
  if (rows) {
    static const char digits[] = "0123456789abcdef";
    for (auto* row : {m->waveformData[0], m->waveformData[1], m->spectrumData[0], m->spectrumData[1]}) {
      line += ' ';
      for (int i = 0; i < WINAMP_VIS_ROW_LENGTH; ++i) {
        line += digits[row[i] >> 4];
        line += digits[row[i] & 15];
      }
    }
  }
  line += '\n';
  std::lock_guard lock(logLock);
  if (FILE* f = std::fopen(path, "a")) {
    std::fputs(line.c_str(), f);
    std::fclose(f);
  }
}

void config(WinampVisModule* m) { log("config", m, false); }
int init(WinampVisModule* m) {
  log("init", m, false);
  return 0;
}
int render(WinampVisModule* m) {
  log("render", m, true);
  return 0;
}
void quit(WinampVisModule* m) { log("quit", m, false); }

WinampVisModule modules[2] = {
    {"Two Rows", nullptr, nullptr, 0, 0, 0, 0, 2, 2, {}, {}, &config, &init, &render, &quit},
    {"One Row", nullptr, nullptr, 0, 0, 0, 0, 1, 1, {}, {}, &config, &init, &render, &quit},
};

int moduleIndex(WinampVisModule* m) { return m == &modules[0] ? 0 : m == &modules[1] ? 1 : -1; }

WinampVisModule* getModule(int index) {
#ifdef VIS_ONE_MODULE
  const int count = 1;
#else
  const int count = 2;
#endif
  return index >= 0 && index < count ? &modules[index] : nullptr;
}

#ifdef VIS_BAD_VERSION
WinampVisHeader header = {0x100, "Old Visuals", &getModule};
#else
WinampVisHeader header = {WINAMP_VIS_HEADER_VERSION, VIS_DESCRIPTION, &getModule};
#endif
}  // namespace

#ifndef VIS_NO_ENTRY
extern "C" __attribute__((visibility("default"))) WinampVisHeader* winampVisGetHeader() { return &header; }
#else
extern "C" __attribute__((visibility("default"))) WinampVisHeader* winampVisGetHeaderMissing() { return &header; }
#endif
