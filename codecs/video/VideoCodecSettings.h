#pragma once
// The video decoder's codec switches, read from the active option area when a filter is made.
#include <vector>

// The codec enable switches read when the filter is not told to take every codec.
struct TVideoCodecSwitch {
  int index;
  const char16_t* key;
  bool def;
};
const std::vector<TVideoCodecSwitch>& VideoCodecSwitches();
