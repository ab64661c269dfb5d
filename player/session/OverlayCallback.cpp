#include "player/session/OverlayCallback.h"
#include "foundation/general/WindowHelpers.h"
#include "platform/dshow/VideoPinInterfaces.h"

TOverlayCallback::TOverlayCallback(std::uint32_t& colourKey, HWND window)
    : TComObject(QStringLiteral("OverlayCallback")), AOwnerColorKey(colourKey), AOwner(window) {}

HRESULT TOverlayCallback::OnUpdateColorKey(const COLORKEY* pKey, DWORD) {
  if (pKey && pKey->LowColorValue != AOwnerColorKey) {
    AOwnerColorKey = pKey->LowColorValue;
    // One refresh waiting is enough, however often the key changes before it runs.
    PostMessageOnce(AOwner, 2184, 0, 0);
  }
  return S_OK;
}
