#pragma once
// Catching a filter DLL's self-registration inside the process: while a recording runs on a
// thread, that thread's requests for the system filter mapper get the recording mapper and its
// registry writes succeed against a fake key without reaching the store. Other threads are
// never diverted. Outside a recording every replacement passes the call on unchanged.
#include <atomic>
#include "platform/com/ClassTable.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/win32/registry/RegistryApi.h"

// Set once the replacements are available (program start); read before a recording.
extern std::atomic<bool> FilterHooksInstalled;
// The recording mapper of the calling thread; nil when this thread records nothing.
extern thread_local ComPtr<IFilterMapper2> ActiveFakeMapper;
// The key handle handed out during a recording.
inline const HKEY FakeRegistryKey = reinterpret_cast<HKEY>(ULONG_PTR(0x12345679));

void InstallFilterHooks();
// Also forgets this thread's recording mapper.
void UninstallFilterHooks();

HRESULT HookedCoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
// The registry replacements as a diversion table.
const TRegistryFunctions& FilterHookRegistryFunctions();

// One recording on the calling thread: sets ActiveFakeMapper (a reference is held) and diverts
// this thread's CoCreateInstance and registry calls until the scope ends.
class TFilterHookRecording {
 public:
  explicit TFilterHookRecording(IFilterMapper2* mapper);
  ~TFilterHookRecording();
  TFilterHookRecording(const TFilterHookRecording&) = delete;
  TFilterHookRecording& operator=(const TFilterHookRecording&) = delete;

 private:
  ComPtr<IFilterMapper2> FPrevious;
  TRegistryDiversion FRegistry;
  TCoCreateInstanceDiversion FCreate;
};
