/*
 * Builds a DVD playback graph around a navigator filter. The constructor adjusts the candidate
 * list, and Render then creates the navigator, adds it to the graph, points it at the disc and
 * hands it to the base class, which renders its output pins. The directory has to be set before
 * that rendering starts. A successful base result is not enough: the video and AC3 pins are
 * checked afterwards and can turn it into an error.
 */
#include "pipeline/builder/DVDGraphBuilder.h"

#include "pipeline/candidates/GraphFilters.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/DvdInterfaces.h"

namespace {
constexpr GUID CLSID_KeptOutOfDVD = "{F50B3F13-19C4-11CF-AA9A-02608C9BABA2}"_guid;

// Answered as a current Windows answers (10.0): well past the overlay-mixer systems.
constexpr unsigned kWindowsVersion = 0x0A00;
constexpr bool kWindows9x = false;
}  // namespace

const GUID& AlternativeDVDNavigator(int dvd_nav) {
  static const GUID ids[] = {"{AABC1235-776D-11D2-8010-00104B9B8592}"_guid, "{10D5F9E1-0360-11D5-8F2A-0080C84E9C39}"_guid,
                             "{9BEEF243-8140-429E-AE6D-13953D1E3BE6}"_guid, "{DD028F5D-839A-4997-B9B4-BF187C6CD90D}"_guid,
                             "{6C7CDDD4-C4EE-470D-B643-0EF3B68E6396}"_guid};
  // Setting 1 picks ids[0] and 5 picks ids[4]; 0, 6 or a negative number gives GUID_NULL, which
  // makes Render use the system navigator.
  return dvd_nav >= 1 && dvd_nav <= 5 ? ids[dvd_nav - 1] : GUID_NULL;
}

TDVDGraphBuilder::TDVDGraphBuilder(IGraphBuilder* pGB) : TCustomGraphBuilder(pGB) {
  // 0x0A00 is above 0x501 and kWindows9x is false, so the overlay mixer is not added with these
  // constants.
  if (kWindows9x || kWindowsVersion < 0x501) AddFilter(new TRenGraphFilter(CLSID_OverlayMixer, MaxVRMerit() - 1));
  AddFilter(new TRegGraphFilter(CLSID_KeptOutOfDVD, MeritDoNotUse));
}

HRESULT TDVDGraphBuilder::Render(const QString& fn, QString& path, int dvd_nav) {
  path.clear();
  IGraphBuilder* graph = GraphBuilder();
  if (!graph) return E_INVALIDARG;

  HRESULT hr = E_INVALIDARG;
  ComPtr<IBaseFilter> nav;
  auto create = [&](const GUID& clsid) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IBaseFilter::iid,
                          reinterpret_cast<void**>(nav.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) nav.Reset();
  };
  if (fn.toLower().contains(QLatin1String(".ratdvd"))) create(CLSID_RatDVDNavigator);
  // A navigator chosen in the settings takes precedence over the one for ".ratdvd", since create
  // releases whatever nav held. If the chosen one cannot be created, nav is null and the system
  // navigator is used.
  if (AlternativeDVDNavigator(dvd_nav) != GUID_NULL) create(AlternativeDVDNavigator(dvd_nav));
  if (!nav) create(CLSID_DVDNavigator);
  if (!nav) return FAILED(hr) ? hr : E_FAIL;

  if (FAILED(graph->AddFilter(nav.Get(), u"DVD Navigator"))) return VFW_E_CANNOT_LOAD_SOURCE_FILTER;

  auto control2 = QueryAs<IDvdControl2>(nav.Get());
  auto control = QueryAs<IDvdControl>(nav.Get());
  auto info2 = QueryAs<IDvdInfo2>(nav.Get());
  auto info = QueryAs<IDvdInfo>(nav.Get());
  // Either generation of the control and info interfaces will do, but one of each is required.
  if ((!control2 && !control) || (!info2 && !info)) return E_NOINTERFACE;

  if (!fn.isEmpty()) {
    auto setDirectory = [&](const QString& dir) {
      const auto* p = reinterpret_cast<LPCWSTR>(dir.utf16());
      return control2 ? control2->SetDVDDirectory(p) : control->SetRoot(p);
    };
    // The variants cover paths with and without a closing backslash: "D:\" can succeed as
    // "D:\VIDEO_TS", and "D:\Film" as "D:\Film\VIDEO_TS". An empty fn skips this and sets no
    // directory.
    const QString tries[] = {fn, fn + QStringLiteral("VIDEO_TS.IFO"), fn + QStringLiteral("VIDEO_TS"),
                             fn + QStringLiteral("\\VIDEO_TS")};
    bool set = false;
    for (const QString& t : tries)
      if (SUCCEEDED(setDirectory(t))) {
        set = true;
        break;
      }
    if (!set) return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
  }
  if (control2) {
    control2->SetOption(DVD_ResetOnStop, FALSE);
    control2->SetOption(DVD_HMSF_TimeCodeEvents, TRUE);
  }
  AppendInterface(control2.Get());
  AppendInterface(info2.Get());
  AppendInterface(control.Get());
  AppendInterface(info.Get());

  if (control2 && info2) {
    WCHAR buffer[1025] = {};
    ULONG actual = 0;
    try {
      // The limit of 1020 is below the 1025 zeroed characters, so the text stays terminated.
      if (SUCCEEDED(info2->GetDVDDirectory(buffer, 1020, &actual))) path = WCharsToString(buffer);
    } catch (...) {
      path.clear();
    }
  }
  const HRESULT hr2 = TCustomGraphBuilder::Render(nav.Get(), nullptr);
  // A navigator whose picture or sound found no decoder cannot play the disc.
  std::vector<ComPtr<IPin>> pins;
  EnumFilterPins(nav.Get(), pins);
  for (const auto& pin : pins) {
    PIN_DIRECTION dir{};
    if (FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) continue;
    const QString name = GetPinName(pin.Get());
    if ((name == QLatin1String("Video") || name == QLatin1String("AC3")) && CheckPinConnected(pin.Get()) != S_OK)
      return VFW_E_DVD_DECNOTENOUGH;
  }
  return hr2;
}
