#pragma once
// IAMNetworkStatus of the program's broadcast sources: always a broadcast, with the source's own
// buffering progress; the packet counts are not kept, and there is no type information behind
// the automation side.
#include "platform/dshow/BCPosPassThru.h"
#include "platform/dshow/ControlInterfaces.h"

class TBroadcastStatus : public IAMNetworkStatus {
 public:
  HRESULT get_ReceivedPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_RecoveredPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_LostPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_ReceptionQuality(LONG*) override { return E_NOTIMPL; }
  HRESULT get_BufferingCount(LONG*) override { return E_NOTIMPL; }
  HRESULT get_IsBroadcast(VARIANT_BOOL* p) override {
    if (!p) return E_POINTER;
    *p = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT GetTypeInfoCount(UINT* pctinfo) override { return FBasedisp.GetTypeInfoCount(pctinfo); }
  HRESULT GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override { return FBasedisp.GetTypeInfo(itinfo, lcid, pptinfo); }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) override {
    return FBasedisp.GetIDsOfNames(riid, rgszNames, cNames, lcid, rgdispid);
  }
  HRESULT Invoke(DISPID, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return riid != GUID_NULL ? DISP_E_UNKNOWNINTERFACE : E_NOTIMPL;
  }

 private:
  TBCBaseDispatch FBasedisp;
};
