/*
 * Stands in for the system's DVD navigator filter: CreateFakeNavigator makes a TFakeNavigator,
 * which answers for IDvdControl2 and IDvdInfo2 and refuses the playback commands. A test steers it
 * and reads its records through public static members, so it needs no pointer to the filter that
 * graph building creates. WithVideo has to be set before the filter is created, while Controls and
 * Accepted are read at the moment of the call. The statics outlive the filter, so a test must set
 * or clear those it relies on.
 */
#pragma once
// A DVD navigator for graph-building tests: it accepts one directory form, records the options
// it is given and reports its directory back; it may offer one video pin nothing decodes.
#include <QString>
#include <memory>
#include <vector>
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/DvdInterfaces.h"
#include "platform/dshow/MediaGuids.h"

namespace fakedvd {

// Offers a single media type and accepts nothing but that type's subtype. Should another filter
// take it, the refusal in DecideBufferSize still stops the connection.
class TUndecodablePin : public TBCBaseOutputPin {
 public:
  TUndecodablePin(TBCBaseFilter* f, TBCCritSec* lock, HRESULT* phr)
      : TBCBaseOutputPin("FakeVideo", f, lock, phr, QStringLiteral("Video")) {}
  // The major type is not looked at, and a null type is refused before it is read.
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override { return pmt && pmt->subtype == kSubtype ? S_OK : E_FAIL; }
  HRESULT GetMediaType(int i, TBCMediaType* mt) override {
    // Index 0 is the one offer; this status ends an enumeration of the types.
    if (i != 0) return VFW_S_NO_MORE_ITEMS;
    *mt = TBCMediaType();
    mt->majortype = MEDIATYPE_DVD_ENCRYPTED_PACK;
    mt->subtype = kSubtype;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return E_FAIL; }
  // The offer and the check share this value, so the pin accepts the type it proposes.
  static constexpr GUID kSubtype = "{0F0F0F0F-1234-4321-8765-0A0B0C0D0E0F}"_guid;
};

// A navigator that accepts one directory form and reports its directory back.
class TFakeNavigator : public TBCBaseFilter, public IDvdControl2, public IDvdInfo2 {
 public:
  TFakeNavigator() : TBCBaseFilter("FakeNavigator", nullptr, &FLock, CLSID_DVDNavigator) {
    HRESULT hr = S_OK;
    // Read once, here: changing WithVideo later neither adds nor removes a pin of this filter.
    if (WithVideo) FPin = std::make_unique<TUndecodablePin>(this, &FLock, &hr);
  }
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // With Controls off the request goes on to the base class, while IDvdInfo2 is still answered.
    if (riid == IDvdControl2::iid && Controls) return GetInterface(static_cast<IDvdControl2*>(this), ppv);
    if (riid == IDvdInfo2::iid) return GetInterface(static_cast<IDvdInfo2*>(this), ppv);
    return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  // With WithVideo, one "Video" pin of a type no decoder takes.
  int GetPinCount() override { return FPin ? 1 : 0; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? FPin.get() : nullptr; }
  HRESULT SetDVDDirectory(LPCWSTR path) override {
    Tried.push_back(WCharsToString(path));
    return Tried.back() == Accepted ? S_OK : E_FAIL;
  }
  HRESULT SetOption(DVD_OPTION_FLAG flag, BOOL on) override {
    // Kept in call order, repeats included, so a test can check the sequence as well as the
    // values.
    Options.emplace_back(flag, on);
    return S_OK;
  }
  HRESULT GetDVDDirectory(LPWSTR path, ULONG max, ULONG* actual) override {
    // A fixed answer that does not depend on what SetDVDDirectory was given.
    const std::u16string dir = u"D:\\VIDEO_TS";
    std::copy(dir.begin(), dir.end(), path);
    if (actual) *actual = ULONG(dir.size() + 1);
    return max > dir.size() ? S_OK : E_FAIL;
  }
  // Playback commands are not asked for by graph building.
  HRESULT PlayPrevChapter(DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT PlayNextChapter(DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT ShowMenu(DVD_MENU_ID, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT Resume(DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT PlayForwards(double, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT PlayBackwards(double, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT SetSubpictureState(BOOL, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON) override { return E_NOTIMPL; }
  HRESULT ActivateButton() override { return E_NOTIMPL; }
  HRESULT SetState(IDvdState*, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  // Queries refused here leave their output arguments untouched, so a caller must check the result
  // before reading them.
  HRESULT GetCurrentButton(ULONG*, ULONG*) override { return E_NOTIMPL; }
  HRESULT GetCurrentSubpicture(ULONG*, ULONG*, BOOL*) override { return E_NOTIMPL; }
  HRESULT GetState(IDvdState**) override { return E_NOTIMPL; }
  HRESULT GetCurrentAudio(ULONG*, ULONG*) override { return E_NOTIMPL; }
  HRESULT GetAudioAttributes(ULONG, DVD_AudioAttributes*) override { return E_NOTIMPL; }
  HRESULT PlayAtTime(DVD_HMSF_TIMECODE*, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT ActivateAtPosition(POINT) override { return E_NOTIMPL; }
  HRESULT SelectAtPosition(POINT) override { return E_NOTIMPL; }
  HRESULT SelectAudioStream(ULONG, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT SelectSubpictureStream(ULONG, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT SelectAngle(ULONG, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT PlayChapterInTitle(ULONG, ULONG, DWORD, IDvdCmd**) override { return E_NOTIMPL; }
  HRESULT SelectDefaultMenuLanguage(LCID) override { return E_NOTIMPL; }
  HRESULT SelectDefaultAudioLanguage(LCID, int) override { return E_NOTIMPL; }
  HRESULT SelectDefaultSubpictureLanguage(LCID, int) override { return E_NOTIMPL; }
  HRESULT GetCurrentAngle(ULONG*, ULONG*) override { return E_NOTIMPL; }
  HRESULT GetNumberOfTitles(ULONG*) override { return E_NOTIMPL; }
  HRESULT GetNumberOfChapters(ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT GetAudioLanguage(ULONG, LCID*) override { return E_NOTIMPL; }
  HRESULT GetSubpictureLanguage(ULONG, LCID*) override { return E_NOTIMPL; }
  HRESULT GetSubpictureAttributes(ULONG, DVD_SubpictureAttributes*) override { return E_NOTIMPL; }
  HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE*, ULONG*) override { return E_NOTIMPL; }
  HRESULT GetCurrentVideoAttributes(DVD_VideoAttributes*) override { return E_NOTIMPL; }
  static inline std::vector<QString> Tried;
  static inline std::vector<std::pair<DVD_OPTION_FLAG, BOOL>> Options;
  static inline QString Accepted;
  static inline bool Controls = true;
  static inline bool WithVideo = false;

 private:
  // Declared before FPin, so the pin, which was given this lock's address, is destroyed first.
  TBCCritSec FLock;
  std::unique_ptr<TUndecodablePin> FPin;
};


// Each call makes a fresh navigator and asks it for riid.
inline HRESULT CreateFakeNavigator(IUnknown*, REFIID riid, void** ppv) { return CreateComObject<TFakeNavigator>(riid, ppv); }

}  // namespace fakedvd
