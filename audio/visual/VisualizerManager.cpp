/*
 * Builds the list of effects once, in the constructor, and from then on refers to an effect by its
 * index there, which menu and combo entries carry too. Stepping, random choice, menu clicks and
 * the setters all end in switchTo, which talks to the effect first and then publishes it under
 * FLock. Render copies the current effect under that lock, turns the sound block into FTimedLevel
 * with both analysers under FRenderLock, and lets the effect draw into the bitmap. FNewModule
 * tells the next Render that the effect was switched.
 */
#include "audio/visual/VisualizerManager.h"
#include <QComboBox>
#include <QRandomGenerator>
#include <cfenv>
#include <malloc.h>
#include <algorithm>
#include <cstring>
#include "audio/visual/WinMediaVis.h"
#include "foundation/graphics/FastDIB.h"
#include "platform/com/ClassTable.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Library.h"
#include "platform/win32/registry/Registry.h"

// Tried through wmpui.dll when the registry pass has not already created them; an id that fails
// there too is left out of the list.
const GUID TVisualizerManager::BuiltinClassIds[6] = {
    "{9CA6AD35-A548-4c7b-8E0A-EF29748FAA16}"_guid, "{48501FF0-F6A9-11D2-9435-00A0C92A2F2D}"_guid,
    "{8D2A317B-D98B-4efa-89D6-E49F0ACF98A1}"_guid, "{61180810-EF20-11D2-9431-00A0C92A2F2D}"_guid,
    "{607C27E9-AB27-11d3-A116-A0EA50C10801}"_guid, "{4B657E70-08EF-11D3-9447-00A0C92A2F2D}"_guid};

namespace {
// A missing effect or a failed call counts as no presets, so callers need no error path of their
// own.
LONG presetCount(IWMPEffects* effect) {
  LONG n = 0;
  if (!effect || FAILED(effect->GetPresetCount(&n))) return 0;
  return n;
}

// The effect's title, or its preset's (preset >= 0); false when the effect has none.
bool titleOf(IWMPEffects* effect, LONG preset, QString& out) {
  // Starts null so that freeing it is harmless when the effect sets nothing.
  BSTR text = nullptr;
  const HRESULT hr = preset < 0 ? effect->GetTitle(&text) : effect->GetPresetTitle(preset, &text);
  out = BstrToQString(text);
  SysFreeString(text);
  return SUCCEEDED(hr);
}

// Foreign objects may change the floating-point environment as they are made.
struct TFloatEnvironment {
  TFloatEnvironment() { std::fegetenv(&saved); }
  ~TFloatEnvironment() { std::fesetenv(&saved); }
  std::fenv_t saved;
};
}  // namespace

TVisualizerManager::TVisualizerManager() {
  loadWmpui();
  // The built-in effect goes in first, so index 0 exists even when nothing else can be created,
  // and the fallback below relies on that.
  FVisualizerList.push_back(MakeComObject<IWMPEffects, TWinMediaVis>(300, 200));
  std::vector<GUID> fixed(std::begin(BuiltinClassIds), std::end(BuiltinClassIds));
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (reg.OpenKey(WmpEffectsKey, false)) {
    const QStringList names = reg.GetKeyNames();
    // The same registry object opens the subkeys next, so the names are fetched and the parent key
    // closed first.
    reg.CloseKey();
    for (const QString& name : names) {
      if (!reg.OpenKey(WmpEffectsKey + u'\\' + name + QStringLiteral("\\Properties"), false)) continue;
      const QString text = reg.ValueExists(QStringLiteral("classid")) ? reg.ReadString(QStringLiteral("classid")) : QString();
      reg.CloseKey();
      GUID clsid{};
      if (text.isEmpty() || !GuidFromString(text, clsid)) continue;
      ComPtr<IWMPEffects> effect;
      HRESULT hr;
      {
        // The inner scope ends right after the creation, which puts the saved environment back
        // before anything else runs.
        TFloatEnvironment fpu;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IWMPEffects::iid, reinterpret_cast<void**>(effect.ReleaseAndGetAddressOf()));
      }
      if (FAILED(hr) || !effect) continue;
      FVisualizerList.push_back(effect);
      std::replace(fixed.begin(), fixed.end(), clsid, GUID{});  // registered: not asked of wmpui again
    }
  }
  for (const GUID& clsid : fixed) {
    // A blanked entry was already created from the registry; creating it again would list the
    // effect twice.
    if (clsid == GUID{}) continue;
    ComPtr<IWMPEffects> effect;
    // Compared with S_OK because createWmpuiEffect reports a missing factory as S_FALSE, which
    // SUCCEEDED would accept.
    if (createWmpuiEffect(clsid, effect) == S_OK && effect) FVisualizerList.push_back(effect);
  }
  FCurrentSubIndex = 0;
  int index = 0, sub = 0;
  // Read after the list is complete, since the stored index is checked against Count().
  if (reg.OpenKey(WmpEffectsKey, false)) {
    if (!reg.TryReadInteger(QStringLiteral("CurrentEffect"), index)) index = 0;
    if (reg.TryReadInteger(QStringLiteral("CurrentSubEffect"), sub)) FCurrentSubIndex = sub;
    reg.CloseKey();
  }
  // A stored index outside the list (negative too) selects the built-in effect.
  FCurrentIndex = index >= 0 && index < Count() ? index : 0;
  FCurrentWMPEffects = FVisualizerList[std::size_t(FCurrentIndex)];
  FCurrentWMPEffects->SetCurrentPreset(FCurrentSubIndex);
  // The effect may settle on another preset than the one asked for, so its answer replaces the
  // stored number; if it gives none, the stored number stays.
  LONG preset = FCurrentSubIndex;
  if (SUCCEEDED(FCurrentWMPEffects->GetCurrentPreset(&preset))) FCurrentSubIndex = int(preset);
  FNewModule = true;
}

TVisualizerManager::~TVisualizerManager() {
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(WmpEffectsKey, false)) {
      // An exception leaving a destructor would end the program, so a failed write just loses the
      // stored choice.
      try {
        reg.WriteInteger(QStringLiteral("CurrentEffect"), FCurrentIndex);
        reg.WriteInteger(QStringLiteral("CurrentSubEffect"), FCurrentSubIndex);
      } catch (...) {
      }
      reg.CloseKey();
    }
  }
  // The effects' code lives in the library, so the references go before FreeLibrary. Left to the
  // members' own destructors, they would be released after the unload.
  FCurrentWMPEffects = nullptr;
  FVisualizerList.clear();
  if (FWmpui) FreeLibrary(FWmpui);
}

// Without the library or its entry point FGetClassObject stays null, and createWmpuiEffect then
// answers S_FALSE for any id.
void TVisualizerManager::loadWmpui() {
  FWmpui = SafeLoadLibrary(QStringLiteral("wmpui.dll"), SEM_NOOPENFILEERRORBOX);
  if (FWmpui && !BindProc(FWmpui, FGetClassObject, "DllGetClassObject")) FGetClassObject = nullptr;
}

// Asks the library itself for the class factory, so the class need not be registered. S_FALSE
// means there was no factory; otherwise the result is the factory's own.
HRESULT TVisualizerManager::createWmpuiEffect(REFCLSID clsid, ComPtr<IWMPEffects>& effect) {
  if (!FGetClassObject) return S_FALSE;
  ComPtr<IClassFactory> factory;
  TFloatEnvironment fpu;
  if (FAILED(FGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()))) || !factory)
    return S_FALSE;
  return factory->CreateInstance(nullptr, IWMPEffects::iid, reinterpret_cast<void**>(effect.ReleaseAndGetAddressOf()));
}

// An index outside the list gives a null reference, which switchTo takes as switching off.
ComPtr<IWMPEffects> TVisualizerManager::WMPEffects(int index) const {
  return index >= 0 && index < Count() ? FVisualizerList[std::size_t(index)] : ComPtr<IWMPEffects>();
}

ComPtr<IWMPEffects> TVisualizerManager::CurrentWMPEffects() const {
  std::lock_guard lock(FLock);
  return FCurrentWMPEffects;
}

int TVisualizerManager::CurrentIndex() const {
  std::lock_guard lock(FLock);
  return FCurrentIndex;
}

int TVisualizerManager::CurrentSubIndex() const {
  std::lock_guard lock(FLock);
  return FCurrentSubIndex;
}

// The calls into the effect come before the lock, so a slow effect does not hold up Render or the
// getters. A null effect leaves the preset number alone: with three effects, index 5 clears the
// current effect, stores 5 as the index and keeps the preset.
void TVisualizerManager::switchTo(const ComPtr<IWMPEffects>& effect, int index, int preset) {
  LONG read = preset;
  if (effect) {
    effect->SetCurrentPreset(preset);
    if (FAILED(effect->GetCurrentPreset(&read))) read = preset;
  }
  std::lock_guard lock(FLock);
  if (effect) FCurrentSubIndex = int(read);
  // A new preset of the same effect stops here, so it does not cause another MediaInfo call.
  if (effect.Get() != FCurrentWMPEffects.Get()) {
    FNewModule = true;
    FCurrentWMPEffects = effect;
    FCurrentIndex = index;
  }
}

// The new effect is asked for the preset number in use so far, and switchTo stores what it reports
// back.
void TVisualizerManager::SetCurrentIndex(int index) { switchTo(WMPEffects(index), index, CurrentSubIndex()); }

void TVisualizerManager::SetCurrentSubIndex(int index) {
  // While the visualisation is off there is no effect to take the preset, so nothing changes.
  if (ComPtr<IWMPEffects> current = CurrentWMPEffects()) switchTo(current, CurrentIndex(), index);
}

// With the built-in effect's three presets, a step forward from preset 2 makes 3, which is not
// below n, so the next effect starts at preset 0. A step back from preset 0 goes to the last
// preset of the effect before, and from index 0 to the end of the list. Nothing happens while the
// visualisation is off.
void TVisualizerManager::PrevNextEffect(bool isPrev) {
  ComPtr<IWMPEffects> current = CurrentWMPEffects();
  if (!current || FVisualizerList.empty()) return;
  const int n = int(presetCount(current.Get()));
  int sub = CurrentSubIndex() + (isPrev ? -1 : 1), index = CurrentIndex();
  ComPtr<IWMPEffects> candidate;
  if (sub < 0) {
    index = index - 1 < 0 ? Count() - 1 : index - 1;
    candidate = WMPEffects(index);
    sub = int(presetCount(candidate.Get())) - 1;
  } else if (sub < n) {
    candidate = current;
  } else {
    index = index + 1 >= Count() ? 0 : index + 1;
    candidate = WMPEffects(index);
    sub = 0;
  }
  switchTo(candidate, index, sub);
  // Hands free heap memory back to the system after the switch.
  malloc_trim(0);
}

// Picks the effect first and the preset second, because the preset's range depends on the effect
// chosen. Unlike PrevNextEffect, this also turns a switched-off visualisation on again.
void TVisualizerManager::RandomEffect() {
  if (Count() > 0) SetCurrentIndex(int(QRandomGenerator::global()->bounded(Count())));
  const ComPtr<IWMPEffects> current = CurrentWMPEffects();
  // bounded excludes its limit, so at least 1 is needed; an effect without presets then gets
  // preset 0.
  const int n = current ? std::max(1, int(presetCount(current.Get()))) : 1;
  SetCurrentSubIndex(int(QRandomGenerator::global()->bounded(n)));
  malloc_trim(0);
}

bool TVisualizerManager::EffectTitle(int index, int preset, QString& title) const {
  if (index < 0 || index >= Count() || !FVisualizerList[std::size_t(index)]) return false;
  IWMPEffects* effect = FVisualizerList[std::size_t(index)].Get();
  // A negative preset passes this test even for an effect without presets, and titleOf then asks
  // for the effect's own title.
  if (preset >= presetCount(effect)) return false;
  return titleOf(effect, preset, title);
}

void TVisualizerManager::AssignMenu(TMenuItem* item) {
  if (!item) return;
  const ComPtr<IWMPEffects> current = CurrentWMPEffects();
  const int currentSub = CurrentSubIndex();
  for (int i = 0; i < Count(); ++i) {
    IWMPEffects* effect = FVisualizerList[std::size_t(i)].Get();
    QString title;
    if (!titleOf(effect, -1, title)) continue;
    auto sub = std::make_unique<TMenuItem>();
    sub->Caption = title;
    // Untitled effects are skipped, so the position in the menu may differ from the index in the
    // list; the tag keeps the index for EffectMenuClick.
    sub->Tag = i;
    sub->RadioItem = true;
    sub->Default = sub->Checked = effect == current.Get();
    const LONG presets = presetCount(effect);
    for (LONG j = 0; j < presets; ++j) {
      QString presetTitle;
      if (!titleOf(effect, j, presetTitle)) continue;
      auto preset = std::make_unique<TMenuItem>();
      preset->Caption = presetTitle;
      preset->Tag = int(j);
      preset->Default = preset->Checked = sub->Default && j == currentSub;
      // The handler holds a bare pointer to the manager, so the items must not be clicked once it
      // is destroyed.
      preset->OnClick = [this](TMenuItem* sender) { EffectMenuClick(sender); };
      sub->Add(std::move(preset));
    }
    item->Add(std::move(sub));
  }
}

// Expects a preset's item: its own tag is the preset, its parent's tag the effect.
void TVisualizerManager::EffectMenuClick(TMenuItem* sender) {
  if (!sender || !sender->Parent()) return;
  const int index = sender->Parent()->Tag;
  // A tag outside the list (negative too) names no effect.
  switchTo(WMPEffects(index), index, sender->Tag);
}

void TVisualizerManager::AssignCombo(QComboBox* combo) {
  if (!combo) return;
  combo->clear();
  const ComPtr<IWMPEffects> current = CurrentWMPEffects();
  for (int i = 0; i < Count(); ++i) {
    IWMPEffects* effect = FVisualizerList[std::size_t(i)].Get();
    QString title;
    if (!titleOf(effect, -1, title)) continue;
    // The list index travels as item data, because a skipped untitled effect shifts the rows after
    // it.
    combo->addItem(title, i);
    if (effect == current.Get()) combo->setCurrentIndex(combo->count() - 1);
  }
}

void TVisualizerManager::Render(std::int64_t time, TFastDIB& dib, const std::uint8_t* psample, int len, int bps, int nch, int srate,
                                bool isFloat, const QString& title) {
  // The effect is held for the whole render, whatever the interface thread switches meanwhile.
  ComPtr<IWMPEffects> effect;
  bool tell = false;
  {
    std::lock_guard lock(FLock);
    effect = FCurrentWMPEffects;
    if (!effect) return;
    // Read and cleared under one lock, so a switch arriving later raises the flag again and is
    // told in the next render.
    tell = FNewModule || title != FTitle;
    FNewModule = false;
    FTitle = title;
  }
  // Held to the end, since the effect is handed a pointer to the shared FTimedLevel.
  std::lock_guard render(FRenderLock);
  // Rows or points that the analysers do not deliver stay 0, such as the second row for mono
  // sound.
  std::memset(FTimedLevel.waveform, 0, sizeof FTimedLevel.waveform);
  std::memset(FTimedLevel.frequency, 0, sizeof FTimedLevel.frequency);
  int points = 0, rows = 0;
  FDCWaveform.MinY = 0;
  FDCWaveform.MaxY = 255;
  FDCWaveform.SetNumSamples(SA_BUFFER_SIZE);
  FDCWaveform.MixChannels = false;
  // Refers to locals of this call, so a fresh handler has to be set before Process in each render.
  // If Process rejects the block, both counts stay 0 and nothing is copied.
  FDCWaveform.OnWaveformData = [&](void*, PVisualBuffer, int, int, int n, int c) { points = n, rows = c; };
  FDCWaveform.Process(psample, len, bps, nch, isFloat);
  for (int r = 0; r < std::min(rows, 2); ++r)
    for (int i = 0; i < std::min(points, SA_BUFFER_SIZE); ++i)
      FTimedLevel.waveform[r][i] = std::uint8_t(std::clamp(FDCWaveform.Buffer()[r][i], 0, 255));
  // Without this a spectrum that is not delivered would be copied with the waveform's counts.
  points = rows = 0;
  FDCSpectrum.MinY = 0;
  FDCSpectrum.MaxY = 255;
  FDCSpectrum.SetFFTSize(fts2048);
  FDCSpectrum.MixChannels = false;
  FDCSpectrum.OnSpectrumData = [&](void*, PVisualBuffer, int, int, int n, int c) { points = n, rows = c; };
  FDCSpectrum.Process(psample, len, bps, nch, isFloat);
  // Loud bins go past MaxY: they are clamped, not cut to their low byte.
  for (int r = 0; r < std::min(rows, 2); ++r)
    for (int i = 0; i < std::min(points, SA_BUFFER_SIZE); ++i)
      FTimedLevel.frequency[r][i] = std::uint8_t(std::clamp(FDCSpectrum.Buffer()[r][i], 0, 255));
  FTimedLevel.state = psPlay_state;
  FTimedLevel.TimeStamp = time;
  if (tell) {
    // The string stays ours and is freed after the call.
    BSTR text = SysAllocString(title);
    effect->MediaInfo(nch, srate, text);
    SysFreeString(text);
  }
  // Comes after MediaInfo: the flag is already cleared, so leaving earlier would lose the message.
  if (dib.Empty()) return;
  HDC dc = CreateBitmapDC(dib.PBits(), dib.Width(), dib.Height(), dib.Width() * 4);
  RECT rect{0, 0, dib.Width(), dib.Height()};
  // An exception from the effect costs one frame; it must not skip DeleteDC.
  try {
    effect->Render(&FTimedLevel, dc, &rect);
  } catch (...) {
  }
  DeleteDC(dc);
}
