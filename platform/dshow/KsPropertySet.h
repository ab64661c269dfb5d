/*
 * Declares how a property is read or written on a pin: a set GUID and an id within that set select
 * it, and untyped blocks with explicit sizes carry the data. QuerySupported answers with the
 * KSPROPERTY_SUPPORT bits, 3 meaning both directions.
 */
#pragma once
// Property sets on pins (IKsPropertySet), with the two sets a DVD navigator sets on a decoder:
// time-stamp rate change and sub-pictures.
#include "platform/com/Unknown.h"
#include "platform/win32/Guid.h"
#include "platform/win32/WinTypes.h"

struct IKsPropertySet : IUnknown {
  static constexpr GUID iid = "{31EFAC30-515C-11D0-A9AA-00AA0061BE93}"_guid;
  virtual HRESULT Set(REFGUID guidPropSet, DWORD dwPropID, void* pInstanceData, DWORD cbInstanceData, void* pPropData,
                      DWORD cbPropData) = 0;
  virtual HRESULT Get(REFGUID guidPropSet, DWORD dwPropID, void* pInstanceData, DWORD cbInstanceData, void* pPropData,
                      DWORD cbPropData, DWORD* pcbReturned) = 0;
  virtual HRESULT QuerySupported(REFGUID guidPropSet, DWORD dwPropID, DWORD* pTypeSupport) = 0;
};

constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;
constexpr HRESULT E_PROP_ID_UNSUPPORTED = HRESULT(0x80070490);   // ERROR_NOT_FOUND
constexpr HRESULT E_PROP_SET_UNSUPPORTED = HRESULT(0x80070492);  // ERROR_SET_NOT_FOUND

inline constexpr GUID AM_KSPROPSETID_TSRateChange = "{A503C5C0-1D1D-11D1-AD80-444553540000}"_guid;
inline constexpr GUID AM_KSPROPSETID_DvdSubPic = "{AC390460-43AF-11D0-BD6A-003505C103A9}"_guid;

// An id has a meaning only together with its set: 1 is AM_RATE_SimpleRateChange under the
// rate-change set but AM_PROPERTY_DVDSUBPIC_HLI under the sub-picture set.
enum : DWORD {
  AM_RATE_SimpleRateChange = 1,
  AM_RATE_ExactRateChange = 2,
  AM_RATE_MaxFullDataRate = 3,
  AM_RATE_Step = 4,
  AM_RATE_UseRateVersion = 5,
  AM_RATE_QueryFullFrameRate = 6,
  AM_RATE_QueryLastRateSegPTS = 7,
  AM_RATE_CorrectTS = 8,
};
enum : DWORD { AM_PROPERTY_DVDSUBPIC_PALETTE = 0, AM_PROPERTY_DVDSUBPIC_HLI = 1, AM_PROPERTY_DVDSUBPIC_COMPOSIT_ON = 2 };

struct AM_SimpleRateChange {
  std::int64_t StartTime;  // 100 ns
  std::int32_t Rate;       // 10000 = normal speed
};
// The fields take 8 + 4 bytes and tail padding adds 4. The size travels as cbPropData, so both
// sides must agree on it.
static_assert(sizeof(AM_SimpleRateChange) == 16);
