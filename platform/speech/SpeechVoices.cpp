/*
 * Speaks text and lists voices through espeak-ng, loaded at run time so that the program also
 * starts without it. The public functions go through Engine(), which holds the system engine until
 * SetSpeechEngine replaces it. The system engine's two calls load the library on first use through
 * Espeak(), and report failure when that did not work. Calls into the loaded library are made
 * under gEngineLock, because its voice, rate, volume and speech are shared by the whole process.
 */
#include "platform/speech/SpeechVoices.h"
#include "platform/win32/NativeLibrary.h"
#include <espeak-ng/speak_lib.h>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The library's calls, found once; all of them or none.
struct TEspeak {
  decltype(&espeak_Initialize) Initialize = nullptr;
  decltype(&espeak_ListVoices) ListVoices = nullptr;
  decltype(&espeak_SetVoiceByName) SetVoiceByName = nullptr;
  decltype(&espeak_SetParameter) SetParameter = nullptr;
  decltype(&espeak_Synth) Synth = nullptr;
  decltype(&espeak_Cancel) Cancel = nullptr;
};

const TEspeak* Espeak() {
  // The static runs the loading once, even with several threads calling; a failure is remembered
  // as null and not tried again.
  static const TEspeak* loaded = [] () -> const TEspeak* {
    void* lib = dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static TEspeak e;
    ResolveNativeSymbol(lib, "espeak_Initialize", e.Initialize);
    ResolveNativeSymbol(lib, "espeak_ListVoices", e.ListVoices);
    ResolveNativeSymbol(lib, "espeak_SetVoiceByName", e.SetVoiceByName);
    ResolveNativeSymbol(lib, "espeak_SetParameter", e.SetParameter);
    ResolveNativeSymbol(lib, "espeak_Synth", e.Synth);
    ResolveNativeSymbol(lib, "espeak_Cancel", e.Cancel);
    if (!e.Initialize || !e.ListVoices || !e.SetVoiceByName || !e.SetParameter || !e.Synth || !e.Cancel) return nullptr;
    // Playback mode: the library speaks on its own thread through the sound server.
    if (e.Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) < 0) return nullptr;
    return &e;
  }();
  return loaded;
}

// The engine is one for the process: one voice object speaks at a time.
std::mutex gEngineLock;

class TEspeakVoice : public ISpeechVoice {
 public:
  explicit TEspeakVoice(const TEspeak* e) : FEspeak(e) {}
  // Cancel silences the whole engine, so destroying one voice object also stops text that another
  // one started.
  ~TEspeakVoice() override {
    std::lock_guard<std::mutex> lock(gEngineLock);
    FEspeak->Cancel();
  }
  void SetVoice(const TVoiceTokenPtr& token) override {
    if (!token) return;
    std::lock_guard<std::mutex> lock(gEngineLock);
    FEspeak->SetVoiceByName(token->Id.toUtf8().constData());
  }
  // The speech API's -10 … 10 spans a third to three times the normal speed.
  void SetRate(int rate) override {
    // With espeak's normal 175 words a minute, rate 5 gives 175 * 3^0.5 = 303. Rates 10 and -10
    // give 525 and 58, which the clamp below brings to the library's limits of 450 and 80.
    const int words = int(std::lround(espeakRATE_NORMAL * std::pow(3.0, std::clamp(rate, -10, 10) / 10.0)));
    std::lock_guard<std::mutex> lock(gEngineLock);
    FEspeak->SetParameter(espeakRATE, std::clamp(words, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
  }
  void SetVolume(int volume) override {
    std::lock_guard<std::mutex> lock(gEngineLock);
    FEspeak->SetParameter(espeakVOLUME, std::clamp(volume, 0, 100), 0);
  }
  void SpeakAsync(const QString& text) override {
    const QByteArray utf8 = text.toUtf8();
    std::lock_guard<std::mutex> lock(gEngineLock);
    // Without this the new text would queue behind the one being spoken instead of replacing it.
    FEspeak->Cancel();
    // The size includes the terminating NUL, hence the + 1.
    FEspeak->Synth(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  }

 private:
  const TEspeak* FEspeak;
};

TSpeechEngine SystemEngine() {
  TSpeechEngine engine;
  // Appends to voices without clearing it. The list ends with a null entry and belongs to the
  // library, so the strings are copied while the lock is held.
  engine.Enumerate = [](std::vector<TVoiceTokenPtr>& voices) {
    const TEspeak* e = Espeak();
    if (!e) return false;
    std::lock_guard<std::mutex> lock(gEngineLock);
    const espeak_VOICE** list = e->ListVoices(nullptr);
    for (; list && *list; ++list) {
      const espeak_VOICE* v = *list;
      if (!v->identifier) continue;
      auto token = std::make_shared<TVoiceToken>();
      token->Id = QString::fromUtf8(v->identifier);
      token->Name = QString::fromUtf8(v->name ? v->name : v->identifier);
      voices.push_back(std::move(token));
    }
    return true;
  };
  engine.CreateVoice = []() -> std::unique_ptr<ISpeechVoice> {
    const TEspeak* e = Espeak();
    if (!e) return nullptr;
    return std::make_unique<TEspeakVoice>(e);
  };
  return engine;
}

TSpeechEngine& Engine() {
  static TSpeechEngine engine = SystemEngine();
  return engine;
}

}  // namespace

// An engine set without this call reports false; CreateSpeechVoice likewise gives null for a
// missing CreateVoice.
bool EnumerateVoiceTokens(std::vector<TVoiceTokenPtr>& voices) { return Engine().Enumerate && Engine().Enumerate(voices); }

std::unique_ptr<ISpeechVoice> CreateSpeechVoice() { return Engine().CreateVoice ? Engine().CreateVoice() : nullptr; }

// An engine with neither call set restores the system one; one with a single call replaces it
// whole, without falling back for the other.
void SetSpeechEngine(TSpeechEngine engine) { Engine() = engine.Enumerate || engine.CreateVoice ? std::move(engine) : SystemEngine(); }
