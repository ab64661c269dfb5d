#pragma once
// The overlay mixer's callback: a new colour key is kept for the window, which redraws its
// captions in it.
#include <cstdint>
#include "pipeline/dshowutil/DShowExtras.h"
#include "platform/com/ComObject.h"

class TOverlayCallback : public TComObject<TBCUnknown, IDDrawExclModeVideoCallback> {
 public:
  // colourKey: the window's colour key; window: where the caption refresh (2184) is posted.
  TOverlayCallback(std::uint32_t& colourKey, HWND window);
  HRESULT OnUpdateOverlay(BOOL, DWORD, BOOL, const RECT*, const RECT*, BOOL, const RECT*, const RECT*) override { return S_OK; }
  HRESULT OnUpdateColorKey(const COLORKEY* pKey, DWORD dwColor) override;
  HRESULT OnUpdateSize(DWORD, DWORD, DWORD, DWORD) override { return S_OK; }

 private:
  std::uint32_t& AOwnerColorKey;
  HWND AOwner;
};
