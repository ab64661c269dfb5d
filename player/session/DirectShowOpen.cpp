/*
 * Renders single pins into an existing DirectShow graph and answers small questions about results,
 * names and decoders. One route offers the graph a set of candidate renderers, lets Render choose,
 * and takes out those left unconnected. The other hands the pin to a builder made with the
 * program's own graph policy. The functions keep no state between calls: they work on the graph
 * passed in, with the option area and the shared graph window as further inputs to the first
 * route.
 */
#include "player/session/DirectShowOpen.h"

#include <QFileInfo>
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/policy/GraphPolicy.h"
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "pipeline/factory/GraphWindow.h"
#include "platform/dshow/MediaGuids.h"
#include "foundation/settings/OptionAreaKey.h"

namespace {

// The texts of the results this system's graphs give.
const std::pair<HRESULT, const char16_t*> kErrorTexts[] = {
    {HRESULT(0x80040265), u"No combination of filters could be found to render the stream."},
    {HRESULT(0x80040266), u"Some of the streams of this file could not be rendered."},
    {HRESULT(0x00040258), u"Some of the streams of this file are in an unsupported format."},
    {HRESULT(0x00040242), u"Not every stream of this file could be rendered."},
    {HRESULT(0x80040241), u"The source filter for this file could not be loaded."},
    {HRESULT(0x80040240), u"The media type of this file is not recognised."},
    {HRESULT(0x8004022F), u"The file format is invalid."},
    {HRESULT(0x80040216), u"An object or name was not found."},
    {HRESULT(0x80040217), u"No combination of intermediate filters could be found to make the connection."},
    {HRESULT(0x80040218), u"No combination of filters could be found to make the connection."},
    {HRESULT(0x80004004), u"The operation was aborted."},
    {HRESULT(0x80070002), u"The system cannot find the file specified."},
    {HRESULT(0x8007000E), u"Not enough memory is available to complete the operation."},
};

}  // namespace

// Returns whether Render succeeded. The candidates go in before Render because DirectShow's
// intelligent connection tries filters already in the graph before it looks for registered ones.
bool AddAudioRenderer(IGraphBuilder* Graph, IBaseFilter* Source, IPin* Pin, bool AddVideo, bool AddAudio) {
  if (!Graph) return false;
  std::vector<ComPtr<IBaseFilter>> added;
  bool smart = true;
  int device = 0;
  bool selfRender = false;
  {
    // If the options cannot be opened, the values above stand: smart connection on, default audio
    // device, no self-rendering.
    TOptionAreaKey key;
    if (key.Open()) {
      smart = key.Bool(QStringLiteral("UseSmartConnect"), true);
      device = key.Integer(QStringLiteral("AudioOutDevice_1"), 0);
      selfRender = key.Bool(QStringLiteral("AudioUseSelfRender"), false);
    }
  }
  // True means the filter could be created, which is what ends the video fallback chain below.
  // Only filters the graph accepted are recorded for the later removal.
  auto add = [&](REFCLSID clsid, const char16_t* name) {
    ComPtr<IBaseFilter> f = CreateFilterInstance(clsid);
    if (f && SUCCEEDED(Graph->AddFilter(f.Get(), reinterpret_cast<LPCWSTR>(name)))) added.push_back(f);
    return bool(f);
  };
  // With smart connection off nothing is added, and Render finds its renderers unaided.
  if (smart) {
    if (AddVideo && !add(CLSID_VideoMixingRenderer, u"Video Renderer") &&
        !add(CLSID_VideoMixingRenderer9, u"Video Renderer"))
      add(CLSID_VideoRenderer, u"Video Renderer");
    if (AddAudio) {
      bool done = false;
      TGraphWindow& w = GraphWindow();
      // The setting is one-based and 0 means the default device: 1 selects list index 0. A number
      // beyond the known devices, such as 3 with two present, falls through to the DirectSound
      // renderer.
      if (device > 0 && w.FAudioRenList && device <= w.FAudioRenList->Count()) {
        TSystemFilterList list(CLSID_AudioRendererCategory);
        if (list.SelectDevice(device - 1) && list.BaseFilter()) {
          const QString name = list.GetFilterName(device - 1);
          if (SUCCEEDED(Graph->AddFilter(list.BaseFilter(), reinterpret_cast<LPCWSTR>(name.utf16())))) {
            added.emplace_back(list.BaseFilter());
            done = true;
          }
        }
      }
      if (!done) add(CLSID_DSoundRender, u"Default DirectSound Device");
      // Added beside the renderer chosen above, not in its place, and left out while the graph
      // window holds a tuner. Render decides which of them is connected.
      if (selfRender && !w.FDBVTuner) add(CLSID_CrossfadingDirectSoundRenderer, u"Zuv DirectSound Renderer(CrossFading)");
    }
  }
  ComPtr<IPin> pin(Pin);
  // An explicit pin wins; Source is searched only when none was given. With neither, the result is
  // false and the added renderers are removed again.
  if (!pin && Source) pin = GetUnconnectedPin(PINDIR_OUTPUT, Source);
  bool result = false;
  if (pin) {
    // An exception from a filter counts as a failed rendering, so the removal below still takes
    // place.
    try {
      result = SUCCEEDED(Graph->Render(pin.Get()));
    } catch (...) {
      result = false;
    }
  }
  // Only the renderers that Render chose stay.
  for (ComPtr<IBaseFilter>& f : added)
    if (!GetPrevFilter(Graph, f.Get())) Graph->RemoveFilter(f.Get());
  return result;
}

// Matches the exact code, success codes included. An unlisted result gives a null string, so the
// caller has to supply its own text.
QString GetDShowErrorText(HRESULT hr) {
  for (const auto& [code, text] : kErrorTexts)
    if (code == hr) return QString::fromUtf16(text);
  return QString();
}

bool IsFlashURL(const QString& Name) {
  // The query is cut off first because the suffix is what follows the last dot: "a.swf?v=1.2"
  // would otherwise give "2" and not "swf".
  const int q = Name.indexOf(u'?');
  const QString name = q < 0 ? Name : Name.left(q);
  return QFileInfo(name).suffix().toUpper() == QStringLiteral("SWF");
}

namespace {
// The status interface of another maker's video decoder; only its two texts are asked for.
struct ILAVVideoStatus : IUnknown {
  static constexpr GUID iid = "{1CC2385F-36FA-41B1-9942-5024CE0235DC}"_guid;
  virtual const WCHAR* GetActiveDecoderName() = 0;
  virtual HRESULT GetHWAccelActiveDevice(BSTR* pstrDeviceName) = 0;
};
}  // namespace

// The first filter that offers the interface decides the answer. True means such a decoder was
// found, and either text can still be empty. Both are cleared first, so a false result leaves no
// old names behind.
bool GetLAVVideoStatus(IFilterGraph* graph, QString& DecoderName, QString& DeviceName) {
  DecoderName.clear();
  DeviceName.clear();
  if (!graph) return false;
  std::vector<TGraphFilterName> filters;
  GetGraphFilterNames(graph, filters, false);
  for (const TGraphFilterName& f : filters) {
    auto status = QueryAs<ILAVVideoStatus>(f.filter);
    if (!status) continue;
    if (const WCHAR* name = status->GetActiveDecoderName()) DecoderName = QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
    BSTR device = nullptr;
    if (SUCCEEDED(status->GetHWAccelActiveDevice(&device)) && device) {
      DeviceName = QString::fromUtf16(reinterpret_cast<const char16_t*>(device));
      // The device name is a BSTR owned by the caller, so it is freed once its text is copied.
      SysFreeString(device);
    }
    return true;
  }
  return false;
}

bool RenderPinWithPolicy(IGraphBuilder* graph, IPin* pin) {
  HRESULT hr = E_FAIL;
  const PCustomGraphBuilder builder = BuildMediaGraph(false, false, false, graph, 0, 0, QString(), hr, false);
  bool ok = false;
  try {
    // Stricter than the SUCCEEDED test in AddAudioRenderer: a nonzero success code such as
    // 0x00040242, for partly rendered streams, gives false here. An exception is logged and gives
    // false too.
    ok = builder->Render(pin, nullptr) == 0;
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return ok;
}
