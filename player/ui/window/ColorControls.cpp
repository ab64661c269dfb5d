// The picture's colour values, stepped in the hardware (the overlay mixer and the renderer's
// processing amplifier) or in the program's own video filter.
#include "player/ui/window/ColorControls.h"
#include <algorithm>
#include <cmath>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"

// Turns a colour value on the overlay's scale into a position within a device's range, where 0 is
// its minimum and 1 its maximum. The property is 0 for brightness, 1 for contrast, 2 for hue and
// anything else for saturation. False means the value counts as neutral; fraction is then
// untouched and the caller takes the device's default.
bool ProcAmpFraction(int property, LONG value, double& fraction) {
  switch (property) {
    case 0:
      // The neutral 750 has a margin of 20 on each side. One menu step of 30 gets past it: 780
      // gives 0.52.
      if (value >= 730 && value <= 770) return false;
      fraction = value / 1500.0;
      return true;
    case 1:
      if (value >= 9901 && value <= 10999) return false;
      fraction = value / 20000.0;
      return true;
    case 2:
      if (value >= -10 && value <= 10) return false;
      // Degrees from -180 to 180 become 0 to 1, so 90 gives 0.75.
      fraction = (value + 180) / 360.0;
      return true;
    default:
      if (value >= 9901 && value <= 10999) return false;
      // Saturation sits 0.2 lower than contrast would for the same number: 12000 gives 0.4 instead
      // of 0.6. Values under 4000 stop at 0.
      fraction = std::max(value / 20000.0 - 0.2, 0.0);
      return true;
  }
}

// With a range of -100 to 100, brightness 780 gives about 4, while 750 gives def, whatever the
// device reports there.
float VmrProcAmpValue(int property, LONG value, float min, float max, float def) {
  double f = 0;
  return ProcAmpFraction(property, value, f) ? float(min + (max - min) * f) : def;
}

// Works on the raw 16.16 fixed-point numbers as whole integers. Hue 90 in a range of -180 to 180
// is 0.75 of 23592960, plus the minimum -11796480, which is 5898240, or 90.0.
LONG EvrProcAmpValue(int property, LONG value, LONG min, LONG max, LONG def) {
  double f = 0;
  return ProcAmpFraction(property, value, f) ? LONG(min + std::trunc(double(max - min) * f)) : def;
}

// The flags mark all seven colour members as valid. Hue is not set by name, because the zeroed
// record already holds its neutral 0.
DDCOLORCONTROL NeutralColorControls() {
  DDCOLORCONTROL c{};
  c.dwSize = sizeof(c);
  c.dwFlags = 127;
  c.lBrightness = 750;
  c.lContrast = 10000;
  c.lSaturation = 10000;
  c.lGamma = 1;
  c.lSharpness = 5;
  c.lColorEnable = 1;
  return c;
}

// Feeds whichever of the two renderers is present and does nothing without one. Only brightness,
// contrast, hue and saturation are passed on; gamma and sharpness have no counterpart here.
void TMainForm::SetVMRVideoColor(const DDCOLORCONTROL& ColCtl) {
  // This order gives the index its meaning. It must match the property numbers of ProcAmpFraction
  // and both target arrays below.
  const LONG values[4] = {ColCtl.lBrightness, ColCtl.lContrast, ColCtl.lHue, ColCtl.lSaturation};
  // The record's property index of each processing-amplifier bit.
  const struct {
    DWORD bit;
    int index;
  } vmr[4] = {{ProcAmpControl9_Brightness, 0}, {ProcAmpControl9_Hue, 2}, {ProcAmpControl9_Contrast, 1},
              {ProcAmpControl9_Saturation, 3}};
  if (FSession.FVMRMixerControl9) {
    VMR9ProcAmpControl c{};
    c.dwSize = sizeof c;
    // All four values go out in a single call after the loop, so the flags name all four.
    c.dwFlags = ProcAmpControl9_Brightness | ProcAmpControl9_Contrast | ProcAmpControl9_Hue | ProcAmpControl9_Saturation;
    float* target[4] = {&c.Brightness, &c.Contrast, &c.Hue, &c.Saturation};
    for (const auto& p : vmr) {
      VMR9ProcAmpControlRange r{};
      r.dwSize = sizeof r;
      r.dwProperty = p.bit;
      FSession.FVMRMixerControl9->GetProcAmpControlRange(0, &r);
      *target[p.index] = VmrProcAmpValue(p.index, values[p.index], r.MinValue, r.MaxValue, r.DefaultValue);
    }
    FSession.FVMRMixerControl9->SetProcAmpControl(0, &c);
  }
  if (FSession.FMFVideoProcessor) {
    // One property at a time: brightness, contrast, saturation, hue.
    const struct {
      DWORD bit;
      int index;
    } evr[4] = {{DXVA2_ProcAmp_Brightness, 0}, {DXVA2_ProcAmp_Contrast, 1}, {DXVA2_ProcAmp_Saturation, 3},
                {DXVA2_ProcAmp_Hue, 2}};
    for (const auto& p : evr) {
      DXVA2_ValueRange r{};
      FSession.FMFVideoProcessor->GetProcAmpRange(p.bit, &r);
      // A fresh record for each pass: SetProcAmpValues reads just the member named by p.bit, so
      // the zeros in the others do no harm.
      DXVA2_ProcAmpValues v{};
      DXVA2_Fixed32* target[4] = {&v.Brightness, &v.Contrast, &v.Hue, &v.Saturation};
      target[p.index]->ll = EvrProcAmpValue(p.index, values[p.index], r.MinValue.ll, r.MaxValue.ll, r.DefaultValue.ll);
      FSession.FMFVideoProcessor->SetProcAmpValues(p.bit, &v);
    }
  }
}

// The record comes by value, so the caller's own copy, which may be stored afterwards, can't be
// changed from here.
void TMainForm::ApplyHardwareColor(DDCOLORCONTROL controls) {
  if (FSession.FOverlayMixer) AccessOverlayColorControls(false, FSession.FOverlayMixer.Get(), controls);
  SetVMRVideoColor(controls);
}

// The hardware colour values the user set, once the renderer is in.
void TMainForm::ApplyOverlayColorControl() {
  TOptionAreaKey key;
  if (!key.Open()) return;
  OverlayControlUse = key.Bool(QStringLiteral("OverlayControlUse"), false);
  if (!OverlayControlUse) return;
  // Starting from the neutral record fills in the size, the flags and the colour switch, which are
  // not stored as options.
  DDCOLORCONTROL c = NeutralColorControls();
  c.lBrightness = key.Integer(QStringLiteral("OverlayBrightness"), 750);
  c.lContrast = key.Integer(QStringLiteral("OverlayContrast"), 10000);
  c.lHue = key.Integer(QStringLiteral("OverlayHUE"), 0);
  c.lSaturation = key.Integer(QStringLiteral("OverlaySaturation"), 10000);
  c.lSharpness = key.Integer(QStringLiteral("OverlaySharpness"), 5);
  c.lGamma = key.Integer(QStringLiteral("OverlayGamma"), 1);
  // Values that are all neutral are not sent, so the renderer keeps its own settings. Missing
  // options read as neutral and therefore don't count as a change.
  const DDCOLORCONTROL neutral = NeutralColorControls();
  if (c.lBrightness != neutral.lBrightness || c.lContrast != neutral.lContrast || c.lHue != neutral.lHue ||
      c.lSaturation != neutral.lSaturation || c.lSharpness != neutral.lSharpness || c.lGamma != neutral.lGamma)
    ApplyHardwareColor(c);
}

// The menu item's tag selects the command. Tags 0 to 14 come in threes of up, base and down; 100
// resets everything and 200 switches the hardware colours on or off. The stored options are the
// working copy: they are read, changed, applied and written back on each click.
void TMainForm::HardwareColorControl(TMenuItem* Sender) {
  if (!Sender) return;
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  const int tag = Sender->Tag;
  OverlayControlUse = key.Bool(QStringLiteral("OverlayControlUse"), false);
  // Switching off restores the colours in FOldColCtl but leaves the stored values alone, so the
  // next switch-on brings them back.
  if (tag == 200 && OverlayControlUse) {
    ApplyHardwareColor(FOldColCtl);
    OverlayControlUse = false;
    key.WriteBool(QStringLiteral("OverlayControlUse"), false);
    LocalTextEffect(HWColorControlUseMsg[0], false, false);
    MenuClickLog(Sender->Name);
    return;
  }
  // Every other command switches the hardware colours on, also a plain step. The reset below has
  // to undo this.
  OverlayControlUse = true;
  key.WriteBool(QStringLiteral("OverlayControlUse"), true);
  DDCOLORCONTROL c = NeutralColorControls();
  c.lBrightness = key.Integer(QStringLiteral("OverlayBrightness"), 750);
  c.lContrast = key.Integer(QStringLiteral("OverlayContrast"), 10000);
  c.lHue = key.Integer(QStringLiteral("OverlayHUE"), 0);
  c.lSaturation = key.Integer(QStringLiteral("OverlaySaturation"), 10000);
  c.lGamma = key.Integer(QStringLiteral("OverlayGamma"), 1);
  c.lSharpness = key.Integer(QStringLiteral("OverlaySharpness"), 5);
  QString text;
  // Changes the field first, then builds the message from the new value. The shown function turns
  // it into the number the user reads; all of it is integer arithmetic.
  auto step = [&](LONG& field, LONG delta, const QString& inc, const QString& dec, auto shown) {
    field += delta;
    text = FormatMessageText(delta > 0 ? inc : dec, int(shown(field)));
  };
  switch (tag) {
    case 0:
    case 2:
      // 750 shows as 100, and one step up to 780 shows as 104.
      step(c.lBrightness, tag == 0 ? 30 : -30, OverlayBrightnessInc, OverlayBrightnessDec, [](LONG v) { return v * 10 / 75; });
      break;
    // Brightness returns to the value in FOldColCtl, while the other base commands use fixed
    // numbers.
    case 1: c.lBrightness = FOldColCtl.lBrightness, text = OverlayBrightnessBase; break;
    case 3:
    case 5:
      step(c.lSaturation, tag == 3 ? 200 : -200, OverlaySaturationInc, OverlaySaturationDec, [](LONG v) { return v / 100; });
      break;
    case 4: c.lSaturation = 10000, text = OverlaySaturationBase; break;
    case 6:
    case 8:
      step(c.lContrast, tag == 6 ? 200 : -200, OverlayContrastInc, OverlayContrastDec, [](LONG v) { return v / 100; });
      break;
    case 7: c.lContrast = 10000, text = OverlayContrastBase; break;
    case 9:
    case 11: step(c.lHue, tag == 9 ? 2 : -2, OverlayHUEInc, OverlayHUEDec, [](LONG v) { return v * 100 / 180; }); break;
    case 10: c.lHue = 0, text = OverlayHUEBase; break;
    case 12:
    case 14: step(c.lGamma, tag == 12 ? 50 : -50, OverlayGammaInc, OverlayGammaDec, [](LONG v) { return v; }); break;
    case 13: c.lGamma = 1, text = OverlayGammaBase; break;
    // Resets the software filter's values together with the hardware ones and switches both off.
    // The software values are written here because the code after the switch stores only the
    // overlay's; that code also applies and stores the FOldColCtl values put into c.
    case 100: {
      LumOffset = 0, LumGain = 128, Saturation = 64, HUE = 0, GammaCorrection = 100;
      GammaCorrectionR = GammaCorrectionG = GammaCorrectionB = 100;
      BrightnessAmp = 64;
      PictureProperty = false;
      const std::pair<const char*, int> values[] = {{"LumOffset", 0},          {"LumGain", 128},          {"Saturation", 64},
                                                    {"HUE", 0},                {"GammaCorrection", 100},  {"GammaCorrectionR", 100},
                                                    {"GammaCorrectionG", 100}, {"GammaCorrectionB", 100}, {"BrightnessAmp", 64},
                                                    {"OverlayGamma", 1}};
      for (const auto& [name, value] : values) key.WriteInteger(QString::fromLatin1(name), value);
      key.WriteBool(QStringLiteral("PictureProperty"), false);
      key.WriteBool(QStringLiteral("OverlayControlUse"), false);
      OverlayControlUse = false;
      c = FOldColCtl;
      text = DefaultHWSWSettingMsg;
      break;
    }
    case 200: text = HWColorControlUseMsg[1]; break;
    default: break;
  }
  // Reached by all commands but switching off. For 200 it applies the stored values unchanged.
  ApplyHardwareColor(c);
  key.WriteInteger(QStringLiteral("OverlayBrightness"), c.lBrightness);
  key.WriteInteger(QStringLiteral("OverlayContrast"), c.lContrast);
  key.WriteInteger(QStringLiteral("OverlayHUE"), c.lHue);
  key.WriteInteger(QStringLiteral("OverlaySaturation"), c.lSaturation);
  key.WriteInteger(QStringLiteral("OverlayGamma"), c.lGamma);
  key.WriteInteger(QStringLiteral("OverlaySharpness"), c.lSharpness);
  if (!text.isEmpty()) LocalTextEffect(text, false, false);
  MenuClickLog(Sender->Name);
}

// Follows the same tag scheme, but steps the filter's shared variables directly instead of a
// record read from the options. The new values are in those variables at once, so there is no
// separate apply step.
void TMainForm::SoftwareColorControl(TMenuItem* Sender) {
  if (!Sender) return;
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  const int tag = Sender->Tag;
  // Only the switch changes; the five values stay for the next time.
  if (tag == 200 && PictureProperty) {
    PictureProperty = false;
    key.WriteBool(QStringLiteral("PictureProperty"), false);
    LocalTextEffect(SWColorControlUseMsg[0], false, false);
    MenuClickLog(Sender->Name);
    return;
  }
  PictureProperty = true;
  key.WriteBool(QStringLiteral("PictureProperty"), true);
  QString text;
  // The percentage shows the stepped value before it is limited.
  auto step = [&](std::atomic<std::int32_t>& value, int delta, const QString& inc, const QString& dec, auto shown) {
    value += delta;
    text = FormatMessageText(delta > 0 ? inc : dec, int(shown(value)));
  };
  switch (tag) {
    case 0:
    case 2:
      // The offset is centred on 0, so 256 is added to show it as 100 percent. One step up to 5
      // gives 26100 / 256, shown as 101.
      step(LumOffset, tag == 0 ? 5 : -5, SoftwareBrightnessInc, SoftwareBrightnessDec, [](int v) { return (v + 256) * 100 / 256; });
      break;
    case 1: LumOffset = 0, text = SoftwareBrightnessBase; break;
    case 3:
    // 64 is the neutral 100 percent; 69 shows as 107.
    case 5: step(Saturation, tag == 3 ? 5 : -5, SoftwareSaturationInc, SoftwareSaturationDec, [](int v) { return v * 100 / 64; }); break;
    case 4: Saturation = 64, text = SoftwareSaturationBase; break;
    case 6:
    case 8: step(LumGain, tag == 6 ? 5 : -5, SoftwareContrastInc, SoftwareContrastDec, [](int v) { return v * 100 / 128; }); break;
    case 7: LumGain = 128, text = SoftwareContrastBase; break;
    case 9:
    case 11: step(HUE, tag == 9 ? 2 : -2, SoftwareHUEInc, SoftwareHUEDec, [](int v) { return v * 100 / 180; }); break;
    case 10: HUE = 0, text = SoftwareHUEBase; break;
    case 12:
    case 14: step(GammaCorrection, tag == 12 ? 5 : -5, SoftwareGammaInc, SoftwareGammaDec, [](int v) { return v; }); break;
    case 13: GammaCorrection = 100, text = SoftwareGammaBase; break;
    case 200: text = SWColorControlUseMsg[1]; break;
    default: break;
  }
  // Limits all five values, not just the stepped one. A brightness offset of 255 stepped to 260
  // shows as 201 percent but is kept as 256.
  LumOffset = std::clamp(LumOffset.load(), -256, 256);
  LumGain = std::clamp(LumGain.load(), 0, 256);
  Saturation = std::clamp(Saturation.load(), 0, 128);
  HUE = std::clamp(HUE.load(), -180, 180);
  // The lower limit is 1, so the gamma value never ends up at zero or below.
  GammaCorrection = std::clamp(GammaCorrection.load(), 1, 400);
  // Written after the limits, so the options hold only values within range.
  key.WriteInteger(QStringLiteral("LumOffset"), LumOffset);
  key.WriteInteger(QStringLiteral("LumGain"), LumGain);
  key.WriteInteger(QStringLiteral("Saturation"), Saturation);
  key.WriteInteger(QStringLiteral("HUE"), HUE);
  key.WriteInteger(QStringLiteral("GammaCorrection"), GammaCorrection);
  if (!text.isEmpty()) LocalTextEffect(text, false, false);
  MenuClickLog(Sender->Name);
}
