// A codec module that registers its filters the way outside codec DLLs do: it asks COM for the
// system filter mapper, registers a version-1 and a version-2 filter and writes its class keys.
// Built three ways: registering, failing after the first filter, and without a registration
// routine at all.
#include <thread>
#include "pipeline/mapper/tests/modules/TestCodecLog.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComModule.h"
#include "platform/dshow/GraphInterfaces.h"

namespace {
TTestRegistrationLog registrationLog;
const char16_t* const kClassKey = u"CLSID\\{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000113}";

void requestMapperFromAnotherThread() {
  std::thread([] {
    IFilterMapper2* fm = nullptr;
    registrationLog.otherThreadMapperHr =
        CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                         reinterpret_cast<void**>(&fm));
    registrationLog.otherThreadMapper = fm;
    if (fm) fm->Release();
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\ZuvMapperTest"), 0, QString(), 0, KEY_ALL_ACCESS,
                       nullptr, &key, nullptr) == ERROR_SUCCESS) {
      DWORD v = 7;
      registrationLog.otherThreadSet = RegSetValueEx(key, QStringLiteral("FromOtherThread"), 0, REG_DWORD,
                                                     reinterpret_cast<const BYTE*>(&v), sizeof v);
      RegCloseKey(key);
    }
  }).join();
}

HRESULT registerV1(IFilterMapper2* fm) {
  static const REGPINTYPES out[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_YV12}};
  // The missing subtype ends this pin's list: DX50 is never recorded.
  static const GUID dx50 = FourCCGuid("DX50"), xvid = FourCCGuid("XVID");
  static const REGPINTYPES in1[] = {{&MEDIATYPE_Video, &xvid}, {&MEDIATYPE_Video, nullptr}, {&MEDIATYPE_Video, &dx50}};
  static const REGPINTYPES in2[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
  REGFILTERPINS pins[] = {{nullptr, FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, out},
                          {nullptr, FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 3, in1},
                          {nullptr, FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, in2}};
  REGFILTER2 rf{};
  rf.dwVersion = 1;
  rf.dwMerit = MERIT_NORMAL;
  rf.cPins = 3;
  rf.rgPins = pins;
  return fm->RegisterFilter(CLSID_TestV1Decoder, reinterpret_cast<LPCWSTR>(u"Test V1 Decoder"), nullptr, nullptr,
                            nullptr, &rf);
}

HRESULT registerV2(IFilterMapper2* fm) {
  static const REGPINTYPES in[] = {{&MEDIATYPE_Stream, &MEDIASUBTYPE_TestStream}, {&MEDIATYPE_Stream, &GUID_NULL}};
  static const REGPINTYPES out[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_TestAc3}};
  static const REGPINTYPES in2[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
  REGFILTERPINS2 pins[] = {{0, 1, 2, in, 0, nullptr, nullptr},
                           {REG_PINFLAG_B_OUTPUT, 1, 1, out, 0, nullptr, nullptr},
                           {REG_PINFLAG_B_RENDERER | REG_PINFLAG_B_MANY, 1, 1, in2, 0, nullptr, nullptr}};
  REGFILTER2 rf{};
  rf.dwVersion = 2;
  rf.dwMerit = MERIT_PREFERRED;
  rf.cPins2 = 3;
  rf.rgPins2 = pins;
  return fm->RegisterFilter(CLSID_TestV2Splitter, reinterpret_cast<LPCWSTR>(u"Test V2 Splitter"), nullptr, nullptr,
                            nullptr, &rf);
}

void writeClassKeys() {
  auto& log = registrationLog;
  log.createKey = RegCreateKeyEx(HKEY_CLASSES_ROOT, QString::fromUtf16(kClassKey), 0, QString(), 0, KEY_ALL_ACCESS,
                                 nullptr, &log.createdKey, nullptr);
  const QString name = QStringLiteral("Test V1 Decoder");
  log.setOnCreated = RegSetValueEx(log.createdKey, QString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(name.utf16()),
                                   DWORD((name.size() + 1) * 2));
  DWORD one = 1;
  log.setOnMachine = RegSetValueEx(HKEY_LOCAL_MACHINE, QStringLiteral("ZuvSwallowed"), 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&one), sizeof one);
  HKEY userKey = nullptr;
  log.createUserKey = RegCreateKey(HKEY_CURRENT_USER, QStringLiteral("Software\\ZuvMapperTest\\Recorded"), &userKey);
  RegSetValueEx(userKey, QStringLiteral("Lost"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  WCHAR nameBuf[64];
  DWORD nameLen = 64;
  log.enumOnFake = RegEnumKeyEx(log.createdKey, 0, nameBuf, &nameLen, nullptr, nullptr, nullptr, nullptr);
  BYTE data[16];
  log.queriedSize = sizeof data;
  log.queryOnFake = RegQueryValueEx(log.createdKey, QString(), nullptr, nullptr, data, &log.queriedSize);
  log.closeFake = RegCloseKey(log.createdKey);
  RegCloseKey(userKey);
}
}  // namespace

ZUV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

ZUV_COM_EXPORT TTestRegistrationLog* TestRegistrationLog() { return &registrationLog; }

#ifndef ZUV_TEST_MODULE_Plain
ZUV_COM_EXPORT HRESULT DllRegisterServer() {
  auto& log = registrationLog;
  ++log.calls;
  IFilterMapper2* fm = nullptr;
  log.mapperHr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                                  reinterpret_cast<void**>(&fm));
  log.mapper = fm;
  if (!fm) return log.mapperHr;
  log.register1 = registerV1(fm);
#ifdef ZUV_TEST_MODULE_Failing
  fm->Release();
  return E_FAIL;
#else
  void* other = nullptr;
  log.oldMapperHr = CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &other);
  log.aggregatedHr = CoCreateInstance(CLSID_FilterMapper2, fm, CLSCTX_INPROC_SERVER, IID_IUnknown, &other);
  log.otherIidHr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IAMFilterData::iid, &other);
  log.register2 = registerV2(fm);
  writeClassKeys();
  requestMapperFromAnotherThread();
  fm->Release();
  return S_OK;
#endif
}
#endif
