/*
 * Opens shared libraries by name under a lock and remembers each result, null included, so dlopen
 * runs once per name.
 */
#include "platform/audio/SoundLibrary.h"

#include <map>
#include <mutex>
#include <string>

void* OpenSoundLibrary(const char* soname) {
  static std::mutex lock;
  static std::map<std::string, void*> opened;
  std::lock_guard<std::mutex> l(lock);
  auto it = opened.find(soname);
  if (it != opened.end()) return it->second;
  void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  opened[soname] = h;
  return h;
}
