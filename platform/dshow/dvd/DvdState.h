#pragma once
// A navigator's playback state as IDvdState: the disc, the title, the chapter, the time in the
// title and the chosen streams; it saves and loads itself through IPersistStream.
#include <QString>
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/DvdInterfaces.h"

struct TDvdPlace {
  ULONGLONG discId = 0;
  LONG title = 0, chapter = 0;
  ULONGLONG time = 0;  // 90 kHz ticks into the title
  LONG audio = 0, subpicture = 0, angle = 1;
  BOOL subpictureOn = FALSE;
};

class TDvdState : public TBCUnknown, public IDvdState, public IPersistStream {
 public:
  explicit TDvdState(const TDvdPlace& place = {}) : TBCUnknown(QStringLiteral("DvdState"), nullptr), FPlace(place) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetDiscID(ULONGLONG* discId) override;
  HRESULT GetClassID(CLSID* classId) override;
  HRESULT IsDirty() override { return S_FALSE; }
  // A record that is not one of ours, or cut short, gives VFW_E_DVD_STATE_CORRUPT.
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  const TDvdPlace& Place() const { return FPlace; }

 private:
  TDvdPlace FPlace;
};

// The state class id, for CoCreateInstance(CLSID_DVDState) callers that load a saved state.
inline constexpr GUID CLSID_DVDState = "{F963C5CF-A659-4A93-9638-CAF3CD277D13}"_guid;
