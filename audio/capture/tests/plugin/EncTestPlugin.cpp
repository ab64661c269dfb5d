// An encoder plug-in for the tests: one type ("OGG "), a coder that passes the PCM through and
// ends with "TAIL" when drained; it logs to the file named by ENC_TEST_LOG what it received and
// when the file was finished.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "audio/capture/EncoderPluginApi.h"

namespace {
void log(const std::string& line) {
  if (const char* path = std::getenv("ENC_TEST_LOG"))
    if (FILE* f = std::fopen(path, "a")) {
      std::fputs((line + "\n").c_str(), f);
      std::fclose(f);
    }
}

class TPassCoder : public AudioCoder {
 public:
  TPassCoder(int nch, int srate) { log("create " + std::to_string(nch) + " " + std::to_string(srate)); }
  int Encode(int, void* in, int in_avail, int* in_used, void* out, int out_avail) override {
    *in_used = 0;
    if (!in || in_avail == 0) {
      if (tailDone) return 0;
      tailDone = true;
      std::memcpy(out, "TAIL", 4);
      return 4;
    }
    const int n = in_avail < out_avail ? in_avail : out_avail;
    std::memcpy(out, in, std::size_t(n));
    *in_used = n;
    received += n;
    return n;
  }
  ~TPassCoder() override = default;
  long long received = 0;
  bool tailDone = false;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) unsigned int GetAudioTypes3(int idx, char* desc) {
  if (idx != 0) return 0;
  std::strcpy(desc, "Test Encoder (OGG)");
  return MakeAudioTypeCode("OGG ");
}

extern "C" __attribute__((visibility("default"))) AudioCoder* CreateAudio3(int nch, int srate, int bps, unsigned int srct, unsigned int* outt,
                                                                           const char*) {
  if (bps != 16 || srct != AudioTypePcm || !outt || *outt != MakeAudioTypeCode("OGG ")) return nullptr;
  return new TPassCoder(nch, srate);
}

extern "C" __attribute__((visibility("default"))) QWidget* ConfigAudio3(QWidget*, void*, unsigned int, const char*) { return nullptr; }

extern "C" __attribute__((visibility("default"))) void FinishAudio3(const char* filename, AudioCoder* coder) {
  auto* c = static_cast<TPassCoder*>(coder);
  log(std::string("finish ") + filename + " " + std::to_string(c ? c->received : -1) + " " + (c && c->tailDone ? "drained" : "open"));
}
