/*
 * Creates the built-in filters from their class ids. Two tables take part: the fixed rows say
 * which name and arguments a filter gets, and a registry filled at run time holds the
 * constructors. CreateFilter clears the candidate's temporary members, InstantiateFilter finds the
 * row and fills the arguments, and construct looks up and calls the constructor.
 * CreateMultiSplitter skips the rows and goes straight to construct. A constructor must be
 * registered before a filter is asked for, or creation ends in E_FAIL.
 */
#include "pipeline/factory/BuiltInGraphFilter.h"

#include <map>
#include <mutex>
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/factory/GraphWindow.h"

namespace {

// Gives the map an order over raw bytes. It need not match the printed order of the ids; it just
// has to be consistent, and ids count as equal when all 16 bytes agree.
struct TGuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// A local static is built on first use, so registration works even from another file's static
// initializer, whatever the order in which these run.
std::mutex& registryLock() {
  static std::mutex m;
  return m;
}
// Touch the map only while holding registryLock; the reference itself gives no protection.
std::map<GUID, TBuiltInFilterConstructor, TGuidLess>& registry() {
  static std::map<GUID, TBuiltInFilterConstructor, TGuidLess> r;
  return r;
}

// How a row names its object and which arguments it passes.
enum class TArgs {
  None,
  Name,             // the row's name
  NameAllCodec,     // name and the AllCodec test
  NameAC3Flag,      // name and the AC-3 compressor's flag
  NameWindow,       // name and the main window
  Splitter,         // the family's class id and the main window
  DriverFile,       // the candidate's driver file
};

// A null name leaves the name argument at its default. The class id is held by pointer, so it must
// refer to a constant that lives as long as the program.
struct TRow {
  const GUID* clsid;
  const char16_t* name;  // with the prefix when it begins with a blank
  TArgs args;
};

// In the order they are compared.
const TRow kRows[] = {
    {&CLSID_ZuvVideoCodec, u" Video Codec", TArgs::NameAllCodec},
    {&CLSID_ZuvAudioCodec, u" Audio Codec", TArgs::NameAllCodec},
    {&CLSID_ZuvAudioCodec2, u" AC3 Compressor", TArgs::NameAC3Flag},
    {&CLSID_CCRendererFilter, u" CC Renderer", TArgs::NameWindow},
    {&CLSID_AVI2DTSTransform, u" AVI<->AC3/DTS Transform", TArgs::Name},
    {&CLSID_SwitcherInPlace, nullptr, TArgs::None},
    {&CLSID_StreamSwitcherCopy, nullptr, TArgs::None},
    {&CLSID_WavAC3DTSSource, u" Wav AC3/DTS Parser", TArgs::Name},
    {&CLSID_MP3SourceMP3, u"MP3", TArgs::Name},
    {&CLSID_MP3SourceOGG, u"OGG", TArgs::Name},
    {&CLSID_MP3SourceAAC, u"AAC", TArgs::Name},
    {&CLSID_MP3SourceTTA, u"TTA", TArgs::Name},
    {&CLSID_CaptionRenderFilter, u" Caption Renderer", TArgs::NameWindow},
    {&CLSID_NullTextRenderer, nullptr, TArgs::None},
    {&CLSID_CrossfadingDirectSoundRenderer, u" DSound Render(Crossfading)", TArgs::Name},
    {&CLSID_TPWriteFilter, u"TP Writer", TArgs::Name},
    {&CLSID_SplitterASF, nullptr, TArgs::Splitter},
    {&CLSID_SplitterAVI, nullptr, TArgs::Splitter},
    {&CLSID_SplitterMOV, nullptr, TArgs::Splitter},
    {&CLSID_SplitterMPEGPS, nullptr, TArgs::Splitter},
    {&CLSID_SplitterOgg, nullptr, TArgs::Splitter},
    {&CLSID_SplitterMPEGTS, nullptr, TArgs::Splitter},
    {&CLSID_SplitterMKV, nullptr, TArgs::Splitter},
    {&CLSID_SplitterMPEGAudio, nullptr, TArgs::Splitter},
    {&CLSID_SplitterAAC, nullptr, TArgs::Splitter},
    {&CLSID_SplitterRM, nullptr, TArgs::Splitter},
    {&CLSID_SplitterFLV, nullptr, TArgs::Splitter},
    {&CLSID_SplitterRawDV, nullptr, TArgs::Splitter},
    {&CLSID_SplitterFFmpeg, nullptr, TArgs::Splitter},
    {&CLSID_VCMDecoderFilter, nullptr, TArgs::DriverFile},
    {&CLSID_ACMDecoderFilter, nullptr, TArgs::DriverFile},
    {&CLSID_NullVideoRenderer, u"Null", TArgs::Name},
    {&CLSID_NullUVideoRenderer, u"Null", TArgs::Name},
    {&CLSID_NullAudioRenderer, u"Null", TArgs::Name},
    {&CLSID_NullUAudioRenderer, u"Null", TArgs::Name},
};

// The merits at which a decoder candidate takes every format.
constexpr LONGLONG kAllCodecLow = MakeLongMerit(0x200001);
// Both values are tested for equality and not as a range: a merit one above this leaves the flag
// off.
constexpr LONGLONG kAllCodecTop = MeritAboveSystem + 100;

// Leaves out untouched on failure, so callers set it to null beforehand. The registry lock is
// already released when the constructor runs, so a constructor may itself look up or register
// filters without a deadlock.
HRESULT construct(const GUID& clsid, const TBuiltInFilterArgs& args, IBaseFilter** out) {
  const TBuiltInFilterConstructor create = FindBuiltInFilter(clsid);
  if (!create) return E_FAIL;
  ComPtr<IBaseFilter> filter;
  const HRESULT hr = create(args, filter.ReleaseAndGetAddressOf());
  // A failure code is passed on as it is, while a success code without a filter is turned into
  // E_FAIL.
  if (FAILED(hr) || !filter) return FAILED(hr) ? hr : E_FAIL;
  *out = filter.Detach();
  return hr;
}

}  // namespace

// A second registration for the same id replaces the first, and a null constructor removes the
// entry.
void RegisterBuiltInFilter(REFCLSID clsid, TBuiltInFilterConstructor create) {
  std::lock_guard<std::mutex> lock(registryLock());
  if (create) registry()[clsid] = create;
  else registry().erase(clsid);
}

TBuiltInFilterConstructor FindBuiltInFilter(REFCLSID clsid) {
  std::lock_guard<std::mutex> lock(registryLock());
  const auto it = registry().find(clsid);
  return it == registry().end() ? nullptr : it->second;
}

// Returns the constructor's own result code, unlike CreateFilter, which reduces failures to
// E_FAIL. The family goes in as the class id argument, so one constructor can serve several
// families.
HRESULT CreateMultiSplitter(REFCLSID family, HWND window, IBaseFilter** filter) {
  if (!filter) return E_POINTER;
  *filter = nullptr;
  TBuiltInFilterArgs args;
  args.clsid = family;
  args.window = window;
  return construct(family, args, filter);
}

// aName labels the candidate; the created filter gets its name from the row. FileName matters just
// for the two driver decoders.
TBuiltInGraphFilter::TBuiltInGraphFilter(const GUID& aClsid, const TGUIDArray* aList, const QString& aName,
                                         LONGLONG merit, const QString& FileName)
    : TBaseGraphFilter(aClsid, merit), FFileName(FileName) {
  FFilterName = aName;
  AddGuid(aList);
}

HRESULT TBuiltInGraphFilter::CreateFilter(IBaseFilter** Filter, IUnknown** Unk) {
  if (Filter) *Filter = nullptr;
  if (Unk) *Unk = nullptr;
  // Set before anything can return early: an unknown id, a withheld renderer and a failed
  // constructor all keep this value. The resets stop a second call from handing out an earlier
  // filter.
  FTmpResult = E_FAIL;
  FTmpFilter.Reset();
  FTmpUnk.Reset();
  if (!Filter) return E_FAIL;
  InstantiateFilter();
  *Filter = FTmpFilter.Detach();
  // The reference has been detached to the caller, who must release it; the candidate keeps none.
  return FTmpResult;
}

void TBuiltInGraphFilter::InstantiateFilter() {
  for (const TRow& row : kRows) {
    if (FClsID != *row.clsid) continue;
    TBuiltInFilterArgs args;
    args.clsid = FClsID;
    // The leading blank marks a prefixed name and stays in as the separator: " Video Codec"
    // becomes the prefix followed by " Video Codec", while "MP3" is used alone.
    if (row.name) args.name = row.name[0] == u' ' ? FilterNamePrefix + QString::fromUtf16(row.name)
                                                  : QString::fromUtf16(row.name);
    switch (row.args) {
      case TArgs::NameAllCodec: args.allCodec = FMerit.Val == kAllCodecLow || FMerit.Val == kAllCodecTop; break;
      // Reuses the allCodec field to carry the compressor's flag, so its constructor must read it
      // in that sense.
      case TArgs::NameAC3Flag: args.allCodec = FMerit.Val == kAllCodecLow; break;
      case TArgs::NameWindow:
      case TArgs::Splitter: args.window = GraphWindow().FHandle; break;
      case TArgs::DriverFile: args.fileName = FFileName; break;
      default: break;
    }
    // No crossfading renderer beside a digital-TV tuner.
    if (FClsID == CLSID_CrossfadingDirectSoundRenderer && GraphWindow().FDBVTuner) return;
    ComPtr<IBaseFilter> filter;
    const HRESULT hr = construct(FClsID, args, filter.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && filter) {
      FTmpFilter = filter;
      // Other success codes are reduced to S_OK. On failure the constructor's code is dropped and
      // the E_FAIL set by CreateFilter stands.
      FTmpResult = S_OK;
    }
    return;
  }
}
