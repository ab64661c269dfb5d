#pragma once
// The Windows Media Player visualisation effects the player can draw: the built-in effect, the
// effects registered under HKEY_LOCAL_MACHINE and those "wmpui.dll" serves; the current effect and
// preset (kept in the registry), switching, menus, and rendering a block of sound into a bitmap.
#include <QString>
#include <mutex>
#include <vector>
#include "audio/visual/Spectrum.h"
#include "audio/visual/Waveform.h"
#include "audio/visual/WmpEffects.h"
#include "platform/com/ComPtr.h"

class QComboBox;
class TFastDIB;
class TMenuItem;

inline const QString WmpEffectsKey = QStringLiteral("SOFTWARE\\Microsoft\\MediaPlayer\\Objects\\Effects");

class TVisualizerManager {
 public:
  TVisualizerManager();
  // Stores the current effect and preset, when the key opens.
  ~TVisualizerManager();
  TVisualizerManager(const TVisualizerManager&) = delete;
  TVisualizerManager& operator=(const TVisualizerManager&) = delete;

  int Count() const { return int(FVisualizerList.size()); }
  ComPtr<IWMPEffects> WMPEffects(int index) const;
  // A reference the caller holds: an effect switched away meanwhile stays alive until released.
  ComPtr<IWMPEffects> CurrentWMPEffects() const;
  int CurrentIndex() const;
  // The effect's title (preset -1) or its preset's; false when the effect or preset has none.
  bool EffectTitle(int index, int preset, QString& title) const;
  // Count or more (or a negative value) switches the visualisation off.
  void SetCurrentIndex(int index);
  int CurrentSubIndex() const;
  void SetCurrentSubIndex(int index);
  // Through the presets, then to the next or previous effect, wrapping.
  void PrevNextEffect(bool isPrev);
  void RandomEffect();

  // A radio item per effect with its presets below; the presets' clicks switch.
  void AssignMenu(TMenuItem* item);
  void EffectMenuClick(TMenuItem* sender);
  void AssignCombo(QComboBox* combo);

  // The current effect draws the block into the bitmap (the idle-video thread).
  void Render(std::int64_t time, TFastDIB& dib, const std::uint8_t* psample, int len, int bps, int nch, int srate, bool isFloat,
              const QString& title);

  static const GUID BuiltinClassIds[6];

 private:
  void loadWmpui();
  HRESULT createWmpuiEffect(REFCLSID clsid, ComPtr<IWMPEffects>& effect);
  // The candidate takes the preset (read back); a different effect becomes current.
  void switchTo(const ComPtr<IWMPEffects>& effect, int index, int preset);

  std::vector<ComPtr<IWMPEffects>> FVisualizerList;
  mutable std::mutex FLock;  // the current effect, its index and preset, the media information
  ComPtr<IWMPEffects> FCurrentWMPEffects;
  int FCurrentSubIndex = 0;
  TTimedLevel FTimedLevel{};
  bool FNewModule = true;
  int FCurrentIndex = 0;
  TDCSpectrum FDCSpectrum;
  TDCWaveform FDCWaveform;
  QString FTitle;
  std::mutex FRenderLock;  // the analysers and the record, one render at a time
  HMODULE FWmpui = nullptr;
  HRESULT (*FGetClassObject)(REFCLSID, REFIID, void**) = nullptr;
};
