#pragma once
// The video decoder's settings: read from the active option area when a filter is made.
#include <vector>
#include "foundation/settings/SettingsStore.h"

// Opens the option area on the settings store for the object's life; nothing is read when it
// does not open.
class TVideoCodecSettings {
 public:
  TVideoCodecSettings() = default;
  ~TVideoCodecSettings();
  TVideoCodecSettings(const TVideoCodecSettings&) = delete;
  TVideoCodecSettings& operator=(const TVideoCodecSettings&) = delete;
  bool Open();
  bool Bool(const char16_t* key, bool def);

 private:
  bool FOpen = false;
};

// The codec enable switches read when the filter is not told to take every codec.
struct TVideoCodecSwitch {
  int index;
  const char16_t* key;
  bool def;
};
const std::vector<TVideoCodecSwitch>& VideoCodecSwitches();
