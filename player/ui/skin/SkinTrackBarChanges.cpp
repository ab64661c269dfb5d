// The skin's track bars: every change applies at once (volume, balance, position, amplification,
// equaliser bands, overlay and software picture controls, speed, mixer lines), stores what must
// persist and shows the value as a tip.
#include <QCursor>
#include <cmath>
#include "controls/SkinSlider.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/audio/AudioMixer.h"
#include "platform/vcl/HintWindow.h"
#include "player/MainForm.h"

namespace {

// The unit becomes part of the format string, so a percent sign must be passed doubled; "dB" needs
// no such care.
QString Percent1(double value, const char* unit) {
  return FormatMessageText(QStringLiteral("%.1n") + QString::fromLatin1(unit), value);
}

}  // namespace

// The settings key is opened before anything is applied, so if it cannot be opened the change has
// no effect at all. Only the overlay and software picture kinds write to it here.
void TMainForm::SkinSliderChange(TSkinSlider* slider) {
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  const int kind = slider->Tag & 0xFF, p = slider->Position();
  QString tip;
  switch (kind) {
    case 1:
      slider->AutoMax2 = slider->VisibleMax2 = true;
      FSession.SetVolumeLevel(p);
      tip = FormatMessageText(VolumeHintStr, p);
      break;
    case 2:
      FAudioBalance = p;
      SetBalance(p / 100.0);
      tip = FormatMessageText(BalanceHintStr, 50 - p);
      break;
    // Leaves the tip empty, so no hint appears for a seek from here.
    case 3: SeekFromSlider(false, p); break;
    case 4:
      AudioAmp = p;
      tip = Percent1(p / 10.0, "%%");
      break;
    case 15:
    case 16:
    case 17:
    case 18:
    case 32: {
      key.WriteBool(QStringLiteral("OverlayControlUse"), true);
      OverlayControlUse = true;
      // Names, defaults, values and the slider kinds share one order, so a new entry must go into
      // the same place in each.
      static const char* const names[] = {"OverlayBrightness", "OverlayContrast", "OverlayHUE", "OverlaySaturation",
                                          "OverlayGamma", "OverlaySharpness"};
      static const int defaults[] = {750, 10000, 0, 10000, 1, 5};
      int values[6];
      // The driver call takes the whole set at once, so the five controls not being moved are read
      // back from the settings rather than reset.
      for (int i = 0; i < 6; ++i) values[i] = key.Integer(QString::fromLatin1(names[i]), defaults[i]);
      // Kinds 15 to 18 map to fields 0 to 3, so 17 is hue; gamma has the separate kind 32 and
      // field 4.
      const int field = kind == 32 ? 4 : kind - 15;
      values[field] = p;
      // Starting from the neutral structure fills the members that are not assigned below.
      DDCOLORCONTROL controls = NeutralColorControls();
      controls.lBrightness = values[0], controls.lContrast = values[1], controls.lHue = values[2];
      controls.lSaturation = values[3], controls.lGamma = values[4], controls.lSharpness = values[5];
      ApplyHardwareColor(controls);
      for (int i = 0; i < 6; ++i) key.WriteInteger(QString::fromLatin1(names[i]), values[i]);
      // The divisors make each default read 100%: brightness 750 / 7.5, contrast 10000 / 100, hue
      // (0 + 180) / 1.8. Gamma shows its plain number.
      switch (kind) {
        case 15: tip = Percent1(p / 7.5, "%%"); break;
        case 16: tip = Percent1(p / 100.0, "%%"); break;
        case 17: tip = Percent1((p + 180) / 1.8, "%%"); break;
        case 18: tip = Percent1(p / 100.0, "%%"); break;
        default: tip = QString::number(p); break;
      }
      break;
    }
    case 19:
    case 20:
    case 21:
    case 22:
    case 31:
      PictureProperty = true;
      key.WriteBool(QStringLiteral("PictureProperty"), true);
      // Only the moved control's variable changes. The scales put 100% at offset 0, gain 128, hue
      // 0, saturation 100 and gamma 64.
      switch (kind) {
        case 19: LumOffset = p, tip = Percent1((p + 256) / 2.56, "%%"); break;
        case 20: LumGain = p, tip = Percent1(p / 1.28, "%%"); break;
        case 21: HUE = p, tip = Percent1((p + 180) / 1.8, "%%"); break;
        case 22: Saturation = p, tip = Percent1(p, "%%"); break;
        default: GammaCorrection = p, tip = Percent1(p / 0.64, "%%"); break;
      }
      // All five are stored together from the variables, so the saved set matches what is in use.
      key.WriteInteger(QStringLiteral("LumOffset"), LumOffset);
      key.WriteInteger(QStringLiteral("LumGain"), LumGain);
      key.WriteInteger(QStringLiteral("HUE"), HUE);
      key.WriteInteger(QStringLiteral("Saturation"), Saturation);
      key.WriteInteger(QStringLiteral("GammaCorrection"), GammaCorrection);
      break;
    case 23:
      AudioPitch = p;
      // The graph's rate is set only when no audio transform is present. A position of 1500 gives
      // rate 1.5 and the tip 150.0%.
      if (FSession.FMediaSeeking && !FSession.FMediaAudioTrans) FSession.FMediaSeeking->SetRate(AudioPitch / 1000.0);
      tip = Percent1(p / 10.0, "%%");
      break;
    default:
      if (kind >= 5 && kind <= 14) {
        // Ten kinds, 5 to 14, become bands 0 to 9. The band keeps tenths of a decibel: 25 is shown
        // as 2.5dB.
        EqualizerBands[kind - 5] = float(p);
        ApplyEqualizerBands();
        tip = Percent1(p / 10.0, "dB");
      } else if (kind >= 24 && kind <= 30) {
        // Must follow the order of TMixerLine, as the same kind - 24 picks both the name and the
        // line.
        static const char* const lines[] = {"Volume", "Wave Out", "CD In", "Aux In", "Line In", "Mic", "Analog"};
        const auto line = TMixerLine(kind - 24);
        // Scales percent to the mixer's 16-bit range: 100 gives 65535 and 50 rounds to 32768.
        const int volume = int(std::lround(p / 100.0 * 65535));
        // A source the card lacks sets the master volume.
        if (!AudioMixer().SetLineVolume(line, volume) && line != TMixerLine::Master)
          AudioMixer().SetLineVolume(TMixerLine::Master, volume);
        // This text does not pass through FormatMessageText, so its percent sign stays single.
        tip = QStringLiteral("%1: %2%").arg(QString::fromLatin1(lines[kind - 24])).arg(p);
      }
      break;
  }
  key.Close();
  // An empty tip leaves the previous Hint alone, and an unchanged one is not shown again.
  if (!tip.isEmpty() && tip != slider->Hint) {
    slider->Hint = tip;
    ShowApplicationHint(QCursor::pos(), tip);
  }
}
