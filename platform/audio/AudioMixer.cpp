/*
 * Sets playback volumes of the sound card's lines. A request for the master line goes to the
 * PulseAudio default sink first; if that fails, and for the other lines, the ALSA simple mixer is
 * opened, searched and closed within the call. SetConnectionVolume maps a source index to a line
 * and folds muting into the value. AudioMixer hands out the installed mixer or else the built-in
 * one.
 */
#include "platform/audio/AudioMixer.h"

#include <alsa/asoundlib.h>
#include <mutex>
#include "platform/audio/PulseVolume.h"
#include "platform/audio/SoundLibrary.h"

namespace {

struct TAlsaMixerApi {
  decltype(&snd_mixer_open) open = nullptr;
  decltype(&snd_mixer_attach) attach = nullptr;
  decltype(&snd_mixer_selem_register) selemRegister = nullptr;
  decltype(&snd_mixer_load) load = nullptr;
  decltype(&snd_mixer_close) close = nullptr;
  decltype(&snd_mixer_first_elem) first = nullptr;
  decltype(&snd_mixer_elem_next) next = nullptr;
  decltype(&snd_mixer_selem_get_name) name = nullptr;
  decltype(&snd_mixer_selem_has_playback_volume) hasVolume = nullptr;
  decltype(&snd_mixer_selem_get_playback_volume_range) range = nullptr;
  decltype(&snd_mixer_selem_set_playback_volume_all) setAll = nullptr;
  bool ok = false;
};

const TAlsaMixerApi& Api() {
  static const TAlsaMixerApi api = [] {
    TAlsaMixerApi a;
    void* lib = OpenSoundLibrary("libasound.so.2");
    // The chain stops at the first missing symbol, so ok means that all pointers are usable.
    a.ok = ResolveNativeSymbol(lib, "snd_mixer_open", a.open) && ResolveNativeSymbol(lib, "snd_mixer_attach", a.attach) &&
           ResolveNativeSymbol(lib, "snd_mixer_selem_register", a.selemRegister) &&
           ResolveNativeSymbol(lib, "snd_mixer_load", a.load) && ResolveNativeSymbol(lib, "snd_mixer_close", a.close) &&
           ResolveNativeSymbol(lib, "snd_mixer_first_elem", a.first) && ResolveNativeSymbol(lib, "snd_mixer_elem_next", a.next) &&
           ResolveNativeSymbol(lib, "snd_mixer_selem_get_name", a.name) &&
           ResolveNativeSymbol(lib, "snd_mixer_selem_has_playback_volume", a.hasVolume) &&
           ResolveNativeSymbol(lib, "snd_mixer_selem_get_playback_volume_range", a.range) &&
           ResolveNativeSymbol(lib, "snd_mixer_selem_set_playback_volume_all", a.setAll);
    return a;
  }();
  return api;
}

// The simple-mixer element names a card gives these lines.
const char* ElementName(TMixerLine line) {
  switch (line) {
    case TMixerLine::Master: return "Master";
    case TMixerLine::WaveOut: return "PCM";
    case TMixerLine::CompactDisc: return "CD";
    case TMixerLine::Auxiliary: return "Aux";
    case TMixerLine::Line: return "Line";
    case TMixerLine::Microphone: return "Mic";
    case TMixerLine::Analog: return "Analog";
  }
  // Reached only by a value outside the enumerators.
  return "Master";
}

class TAlsaMixer final : public IAudioMixer {
 public:
  bool SetLineVolume(TMixerLine line, int value) override {
    // With a sound server running, the speakers are its default output.
    if (line == TMixerLine::Master && SetPulseDefaultSinkVolume(value)) return true;
    const TAlsaMixerApi& a = Api();
    if (!a.ok) return false;
    std::lock_guard<std::mutex> l(FLock);
    snd_mixer_t* mixer = nullptr;
    if (a.open(&mixer, 0) < 0) return false;
    bool done = false;
    // The order matters: attach the card, register the simple-element class, then load; before the
    // load there are no elements to walk.
    if (a.attach(mixer, "default") >= 0 && a.selemRegister(mixer, nullptr, nullptr) >= 0 && a.load(mixer) >= 0) {
      for (snd_mixer_elem_t* e = a.first(mixer); e && !done; e = a.next(e)) {
        // Elements of the right name without a playback volume, such as a capture-only Mic, are
        // passed over.
        if (qstrcmp(a.name(e), ElementName(line)) != 0 || !a.hasVolume(e)) continue;
        long low = 0, high = 0;
        a.range(e, &low, &high);
        // Maps 0..65535 onto the card's own range: with 0..100, 32768 gives 3276800 / 65535 = 50.
        // Dividing first would lose nearly all steps to integer division.
        done = a.setAll(e, low + (high - low) * long(value) / 65535) >= 0;
      }
    }
    // Runs after a failed attach or load as well, since the handle exists once open has succeeded.
    a.close(mixer);
    return done;
  }

 private:
  std::mutex FLock;
};

// Not owned: whoever installs a mixer must keep it alive until it is replaced.
IAudioMixer* Installed = nullptr;

// The position is the connection index of SetConnectionVolume, so the order is part of its
// contract: 0 is wave out, 4 the microphone.
constexpr TMixerLine kSources[] = {TMixerLine::WaveOut, TMixerLine::CompactDisc, TMixerLine::Auxiliary,
                                   TMixerLine::Line,    TMixerLine::Microphone,  TMixerLine::Analog};

}  // namespace

bool IAudioMixer::SetConnectionVolume(int index, int value, bool mute) {
  if (index < 0 || index >= int(std::size(kSources))) return false;
  return SetLineVolume(kSources[index], mute ? 0 : value);
}

IAudioMixer& AudioMixer() {
  if (Installed) return *Installed;
  static TAlsaMixer system;
  return system;
}

void SetAudioMixer(IAudioMixer* mixer) { Installed = mixer; }
