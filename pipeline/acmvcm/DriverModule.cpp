#include "pipeline/acmvcm/DriverModule.h"

#include "platform/com/ComApi.h"
#include "platform/win32/Library.h"
#include "platform/win32/Path.h"

bool TDriverModule::Load(const QString& fileName) {
  Free();
  if (fileName.isEmpty() || !IsAbsolutePath(fileName)) return false;
  FHan = SafeLoadLibrary(fileName, SEM_NOOPENFILEERRORBOX);
  if (!FHan) return false;
  FFunc = reinterpret_cast<TDriverProc>(GetProcAddress(FHan, "DriverProc"));
  if (!FFunc) return false;
  ResetFloatingPointState();
  return Send(0, DRV_LOAD, 0, 0) == 1;
}

void TDriverModule::Free() {
  if (!FHan) return;
  if (FFunc) Send(0, DRV_FREE, 0, 0);
  FreeLibrary(FHan);
  FHan = nullptr;
  FFunc = nullptr;
}

LRESULT TDriverModule::Send(DWORD_PTR driverId, UINT msg, LPARAM p1, LPARAM p2) const {
  return FFunc ? FFunc(driverId, HDRVR(FHan), msg, p1, p2) : 0;
}

GUID NewInstanceClassId() {
  GUID g = GUID_NULL;
  CoCreateGuid(&g);
  return g;
}

DWORD_PTR OpenVideoDriver(const TDriverModule& m, DWORD handler) {
  ICOPEN open{};
  open.dwSize = sizeof(open);
  open.fccType = ICTYPE_VIDEO;
  open.fccHandler = handler;
  open.dwFlags = ICMODE_DECOMPRESS | ICMODE_QUERY;
  return DWORD_PTR(m.Send(0, DRV_OPEN, 0, LPARAM(&open)));
}

DWORD_PTR OpenAudioDriver(const TDriverModule& m) {
  ACMDRVOPENDESCW open{};
  open.cbStruct = sizeof(open);
  open.fccType = ACMDRIVERDETAILS_FCCTYPE_AUDIOCODEC;
  return DWORD_PTR(m.Send(0, DRV_OPEN, 0, LPARAM(&open)));
}
