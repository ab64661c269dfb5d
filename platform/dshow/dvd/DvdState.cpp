/*
 * Keeps one playback place and moves it to and from a stream as a single fixed-size record: a tag,
 * then the raw bytes of the place. Save and Load must agree on that layout, and GetSizeMax reports
 * its size.
 */
#include "platform/dshow/dvd/DvdState.h"

#include <cstring>

namespace {
constexpr char kMagic[8] = {'Z', 'D', 'V', 'D', 'S', 'T', '0', '1'};
// The place is stored in its memory layout, so changing the fields of TDvdPlace changes what older
// records mean.
constexpr ULONG kRecordSize = sizeof(kMagic) + sizeof(TDvdPlace);
}  // namespace

HRESULT TDvdState::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IDvdState::iid) return GetInterface(static_cast<IDvdState*>(this), ppv);
  if (riid == IPersistStream::iid || riid == IPersist::iid) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TDvdState::GetDiscID(ULONGLONG* discId) {
  if (!discId) return E_POINTER;
  *discId = FPlace.discId;
  return S_OK;
}

HRESULT TDvdState::GetClassID(CLSID* classId) {
  if (!classId) return E_POINTER;
  *classId = CLSID_DVDState;
  return S_OK;
}

HRESULT TDvdState::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  char record[kRecordSize] = {};
  ULONG got = 0;
  // A short read counts as corrupt even when the stream reports success.
  if (FAILED(stream->Read(record, kRecordSize, &got)) || got != kRecordSize ||
      std::memcmp(record, kMagic, sizeof(kMagic)) != 0)
    return VFW_E_DVD_STATE_CORRUPT;
  TDvdPlace place;
  std::memcpy(&place, record + sizeof(kMagic), sizeof(place));
  // Title 0, the default before anything has played, can be saved but is refused here.
  if (place.title < 1 || place.title > 99 || place.chapter < 0 || place.chapter > 999 || place.audio < 0 || place.audio > 7 ||
      place.subpicture < 0 || place.subpicture > 31 || place.angle < 1 || place.angle > 9)
    return VFW_E_DVD_STATE_CORRUPT;
  // Assigned only after every check, so a failed load keeps the previous place.
  FPlace = place;
  return S_OK;
}

HRESULT TDvdState::Save(IStream* stream, BOOL) {
  if (!stream) return E_POINTER;
  char record[kRecordSize] = {};
  std::memcpy(record, kMagic, sizeof(kMagic));
  std::memcpy(record + sizeof(kMagic), &FPlace, sizeof(FPlace));
  ULONG put = 0;
  const HRESULT hr = stream->Write(record, kRecordSize, &put);
  return FAILED(hr) ? hr : put == kRecordSize ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT TDvdState::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = kRecordSize;
  return S_OK;
}
