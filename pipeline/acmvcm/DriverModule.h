#pragma once
// One codec driver module as the bridge filters use it: loaded by path, its "DriverProc" found,
// DRV_LOAD answered, and freed again (DRV_FREE, unloaded) at the end.
#include <QString>
#include "platform/dshow/InstallableDriver.h"

class TDriverModule {
 public:
  TDriverModule() = default;
  ~TDriverModule() { Free(); }
  TDriverModule(const TDriverModule&) = delete;
  TDriverModule& operator=(const TDriverModule&) = delete;

  // True when the module loaded, has "DriverProc" and answered DRV_LOAD with exactly 1. A module
  // is taken by an absolute path only: it runs inside the program.
  bool Load(const QString& fileName);
  // DRV_FREE (when the module is loaded) and unloading.
  void Free();
  LRESULT Send(DWORD_PTR driverId, UINT msg, LPARAM p1, LPARAM p2) const;
  bool HasProc() const { return FFunc != nullptr; }

  HMODULE FHan = nullptr;
  TDriverProc FFunc = nullptr;
};

// A class id of the bridge filter's own: two instances never report the same.
GUID NewInstanceClassId();

// "vidc"/"audc" instance openers; 0 when the driver gives no instance.
DWORD_PTR OpenVideoDriver(const TDriverModule& m, DWORD handler);
DWORD_PTR OpenAudioDriver(const TDriverModule& m);
