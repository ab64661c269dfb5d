#pragma once
// The Video for Windows compressor manager ("MSVFW32.DLL"): ICInfo, ICOpen, ICGetInfo,
// ICSendMessage and ICClose over the driver modules that HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Drivers32" lists as "vidc.<handler>" values.
#include "platform/dshow/InstallableDriver.h"

using HIC = void*;
constexpr DWORD ICMODE_COMPRESS = 1;
constexpr LRESULT ICERR_BADHANDLE = -8;
constexpr UINT ICM_COMPRESS_GET_FORMAT = 0x4004, ICM_COMPRESS_QUERY = 0x4006, ICM_COMPRESS_BEGIN = 0x4007,
               ICM_COMPRESS_END = 0x4009;

extern const char* const VfwDriversKey;

// Lists the module under its name; the program does this once at start.
void RegisterVfwModule();
