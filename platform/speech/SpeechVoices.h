#pragma once
// The system's text-to-speech voices: the voice tokens of the installed voices and the voice
// object that speaks with one. Here the engine is eSpeak NG, opened at run time; without it
// there are no voices and no voice object. Tests put an engine of their own in place.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct TVoiceToken {
  QString Id;    // what the engine selects the voice by
  QString Name;  // the display name
};
using TVoiceTokenPtr = std::shared_ptr<const TVoiceToken>;

// A voice list entry: the display name with its token (the list holds one reference to it).
struct TVoiceEntry {
  QString Name;
  TVoiceTokenPtr Token;
};
using TVoiceList = std::vector<TVoiceEntry>;

class ISpeechVoice {
 public:
  virtual ~ISpeechVoice() = default;
  virtual void SetVoice(const TVoiceTokenPtr& token) = 0;
  virtual void SetRate(int rate) = 0;      // -10 (slowest) to 10 (fastest), 0 normal
  virtual void SetVolume(int volume) = 0;  // 0 to 100
  // Returns at once; the speech goes on in the background until done or the voice goes.
  virtual void SpeakAsync(const QString& text) = 0;
};

struct TSpeechEngine {
  // The installed voices in the engine's order; false when the engine is not there.
  std::function<bool(std::vector<TVoiceTokenPtr>& voices)> Enumerate;
  // Nil when no voice object can be made.
  std::function<std::unique_ptr<ISpeechVoice>()> CreateVoice;
};

bool EnumerateVoiceTokens(std::vector<TVoiceTokenPtr>& voices);
std::unique_ptr<ISpeechVoice> CreateSpeechVoice();
// An empty engine puts the system's back.
void SetSpeechEngine(TSpeechEngine engine);
