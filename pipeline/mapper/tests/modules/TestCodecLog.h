#pragma once
// What the test codec module saw while it registered itself, read back by the tests.
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/registry/RegistryApi.h"

inline constexpr GUID CLSID_TestV1Decoder = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000113}"_guid;
inline constexpr GUID CLSID_TestV2Splitter = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000114}"_guid;
inline constexpr GUID MEDIASUBTYPE_TestStream = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D0001A0}"_guid;
inline constexpr GUID MEDIASUBTYPE_TestAc3 = FourCCGuid(0x2000);

struct TTestRegistrationLog {
  int calls = 0;
  HRESULT mapperHr = E_FAIL;
  void* mapper = nullptr;  // the IFilterMapper2 the module got
  HRESULT oldMapperHr = S_OK;
  HRESULT aggregatedHr = S_OK;
  HRESULT otherIidHr = S_OK;
  HRESULT register1 = E_FAIL;
  HRESULT register2 = E_FAIL;
  LONG createKey = -1;
  HKEY createdKey = nullptr;
  LONG setOnCreated = -1;
  LONG setOnMachine = -1;
  LONG createUserKey = -1;
  LONG enumOnFake = -1;
  LONG queryOnFake = -1;
  DWORD queriedSize = 1234;
  LONG closeFake = -1;
  // The same requests made from another thread while the recording ran.
  HRESULT otherThreadMapperHr = E_FAIL;
  void* otherThreadMapper = nullptr;
  LONG otherThreadSet = -1;
};

using TTestRegistrationLogFunc = TTestRegistrationLog* (*)();
inline constexpr const char* kTestRegistrationLog = "TestRegistrationLog";
