/*
 * Holds one process-wide level in an atomic, so one thread may set it while another folds it into
 * a sink's gains.
 */
#include "platform/audio/WaveOutVolume.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<DWORD> waveOutLevel{0xFFFFFFFFu};

bool isDeviceZero(HWAVEOUT device) { return reinterpret_cast<std::uintptr_t>(device) == 0; }

}  // namespace

UINT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  if (!isDeviceZero(device)) return 2;
  waveOutLevel = volume;
  return 0;
}

UINT waveOutGetVolume(HWAVEOUT device, DWORD* volume) {
  if (!isDeviceZero(device)) return 2;
  if (!volume) return 11;
  *volume = waveOutLevel.load();
  return 0;
}

TAudioGains WithWaveOutLevel(TAudioGains gains) {
  const DWORD level = waveOutLevel.load();
  if (level == 0xFFFFFFFFu) return gains;
  const float left = float(level & 0xFFFF) / 65535.0f, right = float(level >> 16) / 65535.0f;
  // Channels past the first two follow the louder side.
  const float loud = std::max(left, right);
  // The louder side goes into master and the sides keep their ratio to it: levels 0.5 and 0.25
  // halve master, leave left alone and halve right.
  gains.master *= loud;
  // With both sides at zero, master is already zero and the ratios would divide by zero.
  if (loud > 0) {
    gains.left *= left / loud;
    gains.right *= right / loud;
  }
  return gains;
}
