// The video, audio and advanced-video effect menus: each item switches or steps one in-memory
// option, writes it to the option area at once and confirms itself on screen. The transforms
// read the values while they run, so most changes act without a reopen.
#include <algorithm>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/PlayerOptions.h"
#include "foundation/settings/OptionAreaKey.h"
#include "player/MainForm.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/window/ControlBoxForm.h"
#include "player/PlayerOptionWindows.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

// Tag is matched against the clicked item's Tag. Option is one name for both the in-memory option
// and its stored value. Message is a pair indexed by the new state, off at 0 and on at 1.
struct TSwitchRow {
  int Tag;
  const char16_t* Option;
  const std::array<QString, 2>* Message;
};

// Searched after the check for tags 0 and 1 but before the one for 200 to 204. A row with tag 0 or
// 1 would therefore never be reached, while a row with tag 202 would take that item away from the
// rotation branch.
const TSwitchRow VideoSwitches[] = {
    {2, u"MotionBlur", &MotionBlurMsg},           {3, u"LowPassFilter", &LPFMsg},
    {4, u"SharpenFilter", &SharpenMsg},           {5, u"MedianBlockFilter", &MedianBlockFilterMsg},
    {6, u"MedianCrossFilter", &MedianCrossFilterMsg}, {7, u"MeanFilterY", &MeanFilterYMsg},
    {8, u"MeanFilterUV", &MeanFilterUVMsg},       {9, u"GrayScaleFilter", &GreyScaleMsg},
    {10, u"AutoLevelFilter", &AutoLevelMsg},      {11, u"ChangeLRFilter", &LRChangeMsg},
    {12, u"ChangeTBFilter", &TBChangeMsg},        {13, u"ScreenReverse", &ScreenChangeMsg},
    {14, u"IgnoreVideoFilter", &IgnoreVideoMsg},  {15, u"UseVideoPlugIn", &UseVideoPlugInMsg},
    {100, u"HighPassFilter", &HPFMsg},            {101, u"LaplaceFilter", &LaplaceMsg},
    {102, u"EdgeFindFilter", &EdgeFindMsg},       {103, u"EdgeEnhanceFilter", &EdgeAmpMsg},
    {104, u"ColorEmbossFilter", &EmbossMsg},      {105, u"InverseFilter", &InverseMsg},
    {106, u"HistogramFilter", &HistogramMsg},
};

// Tags count per handler: 5 is the equalizer here and the median block filter in the video table.
// Tags 0 to 4 are tested before this table, and 17, 18, 200 to 202, 800 and 7000 to 7002 after it,
// so new rows must keep clear of all of these.
const TSwitchRow AudioSwitches[] = {
    {5, u"UseEqulizer", &UseEqulizerMsg},
    {6, u"AudioRmLeft", &AudioRmLeftMsg},
    {7, u"AudioRmRight", &AudioRmRightMsg},
    {8, u"AudioSwapRL", &AudioSwapRLMsg},
    {9, u"AudioMergeRL", &AudioMergeRLMsg},
    {10, u"AudioRemoveVoice", &AudioRemoveVoiceMsg},
    {11, u"AudioAmpVoice", &AudioAmpVoiceMsg},
    {12, u"AudioUseDynCompress", &AudioUseDynamicAmpMsg},
    {13, u"AudioUseAutoGain_2", &AudioUseAutoGainMsg},
    {16, u"Audio3DEffect", &Audio3DEffectMsg},
    {19, u"IgnoreAudioFilter", &IgnoreAudioFilterMsg},
    {20, u"UseAudioPlugIn", &UseAudioPlugInMsg},
    {503, u"AudioUseBandPass", &AudioUseBandPassMsg},
    {504, u"AudioUseTrueBass", &AudioUseTrueBassMsg},
    {505, u"AudioUseTrebleEnhance", &AudioUseTrebleEnhancerMsg},
    {506, u"AudioUseDeNoise", &AudioUseDenoiseMsg},
    {507, u"AudioFreeverbUse", &AudioFreeverbUseMsg},
    {750, u"AudioXtalUse", &AudioUseCrystalityMsg},
};

// The rows need no order, since the search is linear, but each tag must be unique and differ from
// those AdvVideoClick tests itself: 0 to 4, 6, 10 to 13 and 110.
const TSwitchRow AdvVideoSwitches[] = {
    {60, u"UseWarSharpen", &WarSharpenModeMsg}, {7, u"Soften", &SoftenMsg},
    {8, u"Denoise", &DenoiseMsg},               {100, u"Denoise3DUse", &Denoise3DMsg},
    {9, u"LevelControl", &LevelControlMsg},     {50, u"UseDScalerFilter", &UseDScalerMsg},
    {70, u"ImageOffset", &ImageOffsetMsg},      {80, u"AddNoise", &AddNoiseMsg},
};

// Taking the array by reference lets the compiler deduce its length, so a table can grow without a
// count to maintain. The result points into the table itself.
template <std::size_t N>
const TSwitchRow* FindSwitch(const TSwitchRow (&rows)[N], int tag) {
  for (const TSwitchRow& r : rows)
    if (r.Tag == tag) return &r;
  // Null tells the caller that the tag is no plain switch, and its else-if chain goes on to the
  // next case.
  return nullptr;
}

}  // namespace

// Inverts the setting in memory, writes it and says so; the new value.
bool TMainForm::SwitchOption(TOptionAreaKey& key, const char16_t* option, const std::array<QString, 2>& message) {
  const QString name = QString::fromUtf16(option);
  const TOptionValue old = GetNamedOption(name);
  // An option that holds no bool counts as off, so the first switch turns it on. The variant is
  // tested before std::get, which would throw on another type.
  const bool value = !(std::holds_alternative<bool>(old) && std::get<bool>(old));
  SetNamedOption(name, value);
  // The caller must have opened the key for writing and not closed it yet.
  key.WriteBool(name, value);
  LocalTextEffect(message[value ? 1 : 0], false, false);
  return value;
}

void TMainForm::VideoControlClick(TMenuItem* Sender) {
  if (!Sender) return;
  const int tag = Sender->Tag;
  const QString name = Sender->Name;
  TOptionAreaKey key;
  // If the option area cannot be opened, the option in memory stays unchanged too, and the click
  // is just logged.
  if (key.Open(true)) {
    if (tag == 0 || tag == 1) {
      int v = BrightnessAmp;
      // Steps of 5, held within 0 to 255.
      v = tag == 0 ? std::max(v - 5, 0) : std::min(v + 5, 255);
      // 64 is the neutral value, shown as 100 percent. The band catches it again when the steps
      // have drifted off the grid: 57 + 5 = 62 becomes 64. It reaches 4 to either side, less than
      // one step, so 64 can still be left for 59 or 69; a band of 5 would trap the value.
      if (v >= 60 && v <= 68) v = 64;
      BrightnessAmp = v;
      key.WriteInteger(QStringLiteral("BrightnessAmp"), v);
      // Integer division drops the fraction: 69 shows as 107 and 255 as 398.
      LocalTextEffect(FormatMessageText(BightnessSettingMsg, v * 100 / 64), false, false);
    } else if (const TSwitchRow* row = FindSwitch(VideoSwitches, tag)) {
      SwitchOption(key, row->Option, *row->Message);
    } else if (tag >= 200 && tag <= 204) {
      // Tags 200 to 204 give the values 0 to 4, with 0 for no rotation.
      RotateImage = tag - 200;
      key.WriteInteger(QStringLiteral("RotateImage"), RotateImage);
      key.Close();
      // The layout is redone just when rotation as a whole goes on or off compared with what the
      // transform uses now. Going from 1 to 3 leaves the layout alone, and so does having no
      // transform.
      if (TVideoTransform* trans = FSession.GetVideoTrans(); trans && (RotateImage > 0) != trans->FUseRotateImage)
        ReAlignVideoSize();
      MenuStateDirty = true;
    }
  }
  MenuClickLog(name);
}

void TMainForm::AudioControlClick(TMenuItem* Sender) {
  if (!Sender) return;
  const int tag = Sender->Tag;
  const QString name = Sender->Name;
  TOptionAreaKey key;
  if (key.Open(true)) {
    // The volume writes nothing here, and the window's update after it takes the audio lock.
    if (tag >= 0 && tag <= 2) key.Close();
    if (tag == 0 || tag == 1) {
      // The message below reads VolumeLevel after this call, so it shows the level that was left
      // there and not the one asked for.
      FSession.SetVolumeLevel(tag == 0 ? VolumeLevel - AudioVolumeSteps : VolumeLevel + AudioVolumeSteps);
      LocalTextEffect(FormatMessageText(VolumeLevelMsg, VolumeLevel), false, false);
    } else if (tag == 2) {
      const bool mute = VolumeLevel != 0;
      // The level is kept before it is set to 0, so the next click can bring it back: 70 goes to 0
      // and then to 70 again. When the level is already 0, the kept one is not overwritten.
      if (mute) FOldVolume = VolumeLevel;
      LocalTextEffect(mute ? SoundMuteOnMsg : SoundMuteOffMsg, false, false);
      FSession.SetVolumeLevel(mute ? 0 : FOldVolume);
    } else if (tag == 3 || tag == 4) {
      int v = AudioAmp;
      // Steps of 100 within 0 to 4000, where 1000 is shown as 100 percent.
      v = tag == 3 ? std::max(v - 100, 0) : std::min(v + 100, 4000);
      // Brings an off-grid value back to neutral: 920 + 100 = 1020 becomes 1000. A step from 1000
      // gives 900 or 1100, both outside the band, so it does not hold the value there.
      if (v >= 996 && v <= 1049) v = 1000;
      AudioAmp = v;
      key.WriteInteger(QStringLiteral("AudioAmp"), v);
      LocalTextEffect(FormatMessageText(AudioAmpMsg, v / 10), false, false);
    } else if (const TSwitchRow* row = FindSwitch(AudioSwitches, tag)) {
      SwitchOption(key, row->Option, *row->Message);
      // Comes after the switch, so the control box is updated with the new equalizer state already
      // in place.
      if (tag == 5 && ControlBoxForm) ControlBoxForm->EqulizerUpdate();
    } else if (tag == 17 || tag == 18) {
      // Steps of 500 within 0 to 10000; at either end a click writes and shows the same value
      // again.
      Audio3DVolume = tag == 17 ? std::max(Audio3DVolume - 500, 0) : std::min(Audio3DVolume + 500, 10000);
      key.WriteInteger(QStringLiteral("Audio3DVolume"), Audio3DVolume);
      LocalTextEffect(FormatMessageText(Audio3DMsg, int(Audio3DVolume)), false, false);
    } else if (tag >= 200 && tag <= 202) {
      // The mode is set before the two flags are raised. The other way round, a reader could take
      // up a flag while the old mode was still in place.
      EqulizerMode = tag - 200;
      EQParamsChanged = true;
      EQCoefsChanged = true;
      key.WriteInteger(QStringLiteral("EqulizerMode"), EqulizerMode);
      LocalTextEffect(AudioEqulizerModeMsg[std::size_t(tag - 200)], false, false);
    } else if (tag == 800) {
      // The key is closed first because NextAudioStream runs another item's handler and opens an
      // option key of its own.
      key.Close();
      NextAudioStream();
    } else if (tag >= 7000 && tag <= 7002) {
      // The columns are AudioRmLeft, AudioRmRight and AudioMergeRL. Tag 7000 clears all three,
      // 7001 removes the right channel and merges, 7002 removes the left and merges.
      static const bool channels[3][3] = {{false, false, false}, {false, true, true}, {true, false, true}};
      const bool* c = channels[tag - 7000];
      // All three are set and written together, so no part of an earlier choice stays behind.
      AudioRmLeft = c[0], AudioRmRight = c[1], AudioMergeRL = c[2];
      key.WriteBool(QStringLiteral("AudioRmLeft"), c[0]);
      key.WriteBool(QStringLiteral("AudioRmRight"), c[1]);
      key.WriteBool(QStringLiteral("AudioMergeRL"), c[2]);
      LocalTextEffect(AudioChannelSelectMsg[std::size_t(tag - 7000)], false, false);
    }
  }
  // Volume steps and mute are kept out of the click log; other tags are logged even if no branch
  // took them.
  if (tag < 0 || tag > 2) MenuClickLog(name);
}

// The stream after the marked one of the audio selection menu (wrapping to the first), through
// that item's own handler.
void TMainForm::NextAudioStream() {
  TMenuItem* menu = MenuItem(QStringLiteral("AudioSelectMenu"));
  if (!menu) return;
  // The stream items are the generated ones after the first item; lines part their groups.
  std::vector<TMenuItem*> streams;
  // Generated items have an empty Name, so the first named item ends the run. Giving the stream
  // items names would make this loop find none.
  for (int i = 1; i < menu->Count() && menu->Items(i)->Name.isEmpty(); ++i)
    if (!menu->Items(i)->IsLine()) streams.push_back(menu->Items(i));
  const auto marked = std::find_if(streams.begin(), streams.end(), [](TMenuItem* i) { return i->Checked; });
  // With no marked stream nothing is switched, but the menu is still rebuilt below.
  if (marked != streams.end()) {
    // With three streams and the third marked, the first is chosen. A single stream chooses
    // itself.
    TMenuItem* chosen = marked + 1 != streams.end() ? *(marked + 1) : streams.front();
    OnMenuCommand(FMenus->HandlerOf(chosen), chosen);
  }
  int device = 0;
  {
    // The inner block ends the key's life before the menu is built. If the key does not open,
    // device stays 0, the same as the default for an absent value.
    TOptionAreaKey key;
    if (key.Open(true)) device = key.Integer(QStringLiteral("AudioOutDevice_1"), 0);
  }
  BuildAudioStreamMenu(device);
}

// Restores the last non-zero mode of a setting, or remembers it and clears it.
int TMainForm::RestoreOrClearMode(TOptionAreaKey& key, const char16_t* mode, const char16_t* old, int fallback) {
  const QString name = QString::fromUtf16(mode), oldName = QString::fromUtf16(old);
  const TOptionValue current = GetNamedOption(name);
  // An option that holds no 32-bit integer counts as 0, that is, as switched off.
  int m = std::holds_alternative<std::int32_t>(current) ? std::get<std::int32_t>(current) : 0;
  if (m == 0) {
    // The fallback serves both an absent value and a stored one of 0 or less. As long as it is
    // positive, restoring gives a non-zero mode, which the callers rely on to pick the "on"
    // message.
    m = key.Integer(oldName, fallback);
    if (m <= 0) m = fallback;
  } else {
    // With a current mode of 3, this click stores 3 under the old name and sets 0; the next click
    // finds 0 and restores 3.
    key.WriteInteger(oldName, m);
    m = 0;
  }
  SetNamedOption(name, m);
  key.WriteInteger(name, m);
  return m;
}

void TMainForm::AdvVideoClick(TMenuItem* Sender) {
  if (!Sender) return;
  const int tag = Sender->Tag;
  const QString name = Sender->Name, caption = Sender->Caption;
  TOptionAreaKey key;
  if (key.Open(true)) {
    // Gives the transform type to return to when type 2 is left. A remembered 2 or more becomes 0,
    // since going back to 2 would leave nothing changed. It reads through key, so it must be
    // called before key.Close().
    auto oldTransType = [&] {
      const int old = key.Integer(QStringLiteral("OldVideoTransType"), 0);
      return old >= 2 ? 0 : old;
    };
    // The tag itself is the stored DoubleSampling value. It goes to the option area alone, and the
    // key is closed before the layout is redone.
    if (tag >= 0 && tag <= 2) {
      key.WriteInteger(QStringLiteral("DoubleSampling"), tag);
      key.Close();
      ReAlignVideoSize();
      LocalTextEffect(caption, false, false);
    } else if (tag == 3) {
      // The returned mode doubles as the new state: non-zero picks the "on" message. 6 is used
      // when no earlier mode is remembered.
      LocalTextEffect(DeinterlaceMsg[RestoreOrClearMode(key, u"DeInterlace", u"OldDeinterlace", 6) ? 1 : 0], false, false);
    } else if (tag == 4) {
      LocalTextEffect(PostProcessMsg[RestoreOrClearMode(key, u"PostProcessMode", u"OldPostProcessMode", 1) ? 1 : 0],
                      false, false);
    } else if (tag == 6) {
      LocalTextEffect(SharpenModeMsg[RestoreOrClearMode(key, u"SharpenMode", u"OldSharpenMode", 4) ? 1 : 0], false,
                      false);
    } else if (const TSwitchRow* row = FindSwitch(AdvVideoSwitches, tag)) {
      SwitchOption(key, row->Option, *row->Message);
    } else if (tag == 10) {
      FastestMode = !FastestMode;
      key.WriteBool(QStringLiteral("FastestMode"), FastestMode);
      // Type 2 belongs to the fast mode of tag 110. It is taken back here whichever way
      // FastestMode was switched, so the two modes do not stay on together.
      if (key.Integer(QStringLiteral("VideoTransType"), 0) == 2)
        key.WriteInteger(QStringLiteral("VideoTransType"), oldTransType());
      key.Close();
      ReLoadMovie(false);
      LocalTextEffect(FastestModeMsg[FastestMode ? 1 : 0], false, false);
    } else if (tag == 110) {
      // Both values are read before anything is written, because the else branch overwrites
      // OldVideoTransType.
      const int cur = key.Integer(QStringLiteral("VideoTransType"), 0), old = oldTransType();
      if (cur == 2) {
        key.WriteInteger(QStringLiteral("VideoTransType"), old);
      } else {
        key.WriteInteger(QStringLiteral("OldVideoTransType"), cur);
        key.WriteInteger(QStringLiteral("VideoTransType"), 2);
      }
      // Read back after the write, so the message follows the stored value. From type 1, a click
      // remembers 1 and stores 2, giving message 1; the next click returns to 1 and gives message
      // 0.
      const int v = key.Integer(QStringLiteral("VideoTransType"), 0);
      FastestMode = false;
      key.WriteBool(QStringLiteral("FastestMode"), false);
      key.WriteInteger(QStringLiteral("AudioTransType"), 1);
      key.Close();
      ReLoadMovie(false);
      LocalTextEffect(FastModeMsg[v == 2 ? 1 : 0], false, false);
    } else if (tag >= 11 && tag <= 13) {
      // The preset is written to the option area alone. The key is then closed and both option
      // groups are loaded again before the reopen; reopening first would run with the old values
      // in memory.
      WriteSpeedPreset(key, tag - 11);
      key.Close();
      LoadPlayerOptions(true);
      LoadSubtitleOptions();
      ReLoadMovie(false);
      // In preset order, so that tag - 11 indexes both the preset and its message.
      static const QString* const messages[] = {&HighSpeedMsg, &BaseSpeedMsg, &HighDensityMsg};
      LocalTextEffect(*messages[tag - 11], false, false);
    }
  }
  MenuClickLog(name);
}

// The fast, normal and high-quality presets (0, 1, 2); a preset leaves the values it has no
// column for as they are.
void TMainForm::WriteSpeedPreset(TOptionAreaKey& key, int preset) {
  // Preset 1 is the case where neither flag is set.
  const bool fast = preset == 0, high = preset == 2;
  key.WriteBool(QStringLiteral("UseVideoPlugIn"), !fast);
  key.WriteBool(QStringLiteral("UseAudioPlugIn"), !fast);
  key.WriteBool(QStringLiteral("IgnoreVideoFilter"), fast);
  key.WriteBool(QStringLiteral("IgnoreAudioFilter"), fast);
  key.WriteBool(QStringLiteral("FastestMode"), fast);
  key.WriteInteger(QStringLiteral("DeInterlace"), 0);
  key.WriteInteger(QStringLiteral("PostProcessMode"), 0);
  key.WriteInteger(QStringLiteral("DoubleSampling"), fast ? 2 : 0);
  key.WriteInteger(QStringLiteral("VideoTransType"), fast ? 1 : 0);
  key.WriteInteger(QStringLiteral("AudioTransType"), fast ? 2 : 0);
  // Fast takes device 1, high takes 5, and normal asks for the default device.
  key.WriteInteger(QStringLiteral("VideoRenderDevice"), fast ? 1 : high ? 5 : GetDefaultVideoRenderDevice());
  key.WriteInteger(QStringLiteral("CaptionRenderMode"), fast ? 0 : 1);
  // The preset number is itself the draw mode, 0 to 2, the values UpdateSkinControlStates compares
  // to press a button.
  key.WriteInteger(QStringLiteral("CaptionDrawMode"), preset);
  key.WriteBool(QStringLiteral("CaptionHTML"), !fast);
  key.WriteBool(QStringLiteral("CaptionBlur"), !fast);
  key.WriteBool(QStringLiteral("CaptionFade"), false);
  // The fast preset ends here: after high and then fast, DeBlockStrenth_1 is still 350.
  if (fast) return;
  key.WriteInteger(QStringLiteral("DeBlockStrenth_1"), high ? 350 : 256);
  key.WriteInteger(QStringLiteral("PPPreset"), 6);
  key.WriteBool(QStringLiteral("UseVideoNotUseFSP"), true);
  // Written as a string, unlike the width and height below; a reader has to use the same type.
  key.WriteString(QStringLiteral("VideoNotUseFSP"), QStringLiteral("40"));
  key.WriteBool(QStringLiteral("UseVideoNotUseRes"), true);
  key.WriteInteger(QStringLiteral("VideoNotUseWidth"), 800);
  key.WriteInteger(QStringLiteral("VideoNotUseHeight"), 600);
  key.WriteInteger(QStringLiteral("VideoNotUseOp"), 0);
  // These three values are written by the high preset alone, so a later change to normal leaves
  // them as high set them.
  if (!high) return;
  key.WriteBool(QStringLiteral("VMRForceRGB"), true);
  key.WriteBool(QStringLiteral("HQYV12RGB"), true);
  key.WriteBool(QStringLiteral("VMRFixVertSync"), false);
}
