// The audio menus that follow the open medium: its audio streams, the audio renderers and the
// audio-processing check marks, with the handlers of their items.
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/dshow/GraphInterfaces.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "platform/dshow/DvdInterfaces.h"
#include "player/ui/menus/MenuStateDirty.h"

namespace {
// FilterStreamItemClick seeks to the current position before it switches a stream on a filter of
// either class.
constexpr GUID CLSID_SeekToSwitchFilterA = "{1365BE7A-C86A-473C-9A41-C0A6E82C9FA3}"_guid;
constexpr GUID CLSID_SeekToSwitchFilterB = "{DC257063-045F-4BE2-BD5B-E12279C464F0}"_guid;
}  // namespace

// Brings the audio menus in line with the open medium: the stream list, the renderer list, then
// the check marks. It can run repeatedly, since it removes its earlier items first.
// CurrentRenderer is the tag of the renderer item to mark.
void TMainForm::BuildAudioStreamMenu(int CurrentRenderer) {
  TMenuItem* menu = MenuItem(QStringLiteral("AudioSelectMenu"));
  if (!menu) return;
  // The streams of the last build are the generated items after the designed first one.
  while (menu->Count() > 1 && menu->Items(1)->Name.isEmpty()) RemoveGeneratedItem(menu, 1);
  // New items go in from index 1, after the designed header item. A header above 0 means that a
  // list was built.
  int header = 0, at = 1;
  // Separators have no name, so the clean-up loop above takes them out with the streams on the
  // next build.
  auto separator = [&] { menu->Insert(at++, std::make_unique<TMenuItem>(QString(), QStringLiteral("-"))); };
  DWORD count = 0;
  // A single stream offers no choice, so a list needs at least two. Otherwise the session's own
  // stream list is tried.
  if (FSession.FAudioStreamSelect && SUCCEEDED(FSession.FAudioStreamSelect->Count(&count)) && count >= 2) {
    // For a known splitter only group 1 is listed; for other filters every group is, with a
    // separator between groups.
    const bool known = FSession.IsKnownSplitter(QueryAs<IBaseFilter>(FSession.FAudioStreamSelect.Get()).Get(), true, true);
    int n = 0;
    // No group yet, so the first listed stream also gets a separator before it.
    long lastGroup = -1;
    for (DWORD i = 0; i < count; ++i) {
      AM_MEDIA_TYPE* mt = nullptr;
      DWORD flags = 0, group = 0;
      WCHAR* name = nullptr;
      if (FAILED(FSession.FAudioStreamSelect->Info(LONG(i), &mt, &flags, nullptr, &group, &name, nullptr, nullptr))) continue;
      QString caption = name ? QString::fromUtf16(reinterpret_cast<const char16_t*>(name))
                             : QStringLiteral("Unknown Stream %1").arg(n + 1);
      // The caller owns the name and the media type that Info returns. The caption already holds a
      // copy, and both are released before the group test below can skip the stream.
      if (name) CoTaskMemFree(name);
      if (mt) DeleteMediaType(mt);
      if (known && group != 1) continue;
      if (long(group) != lastGroup) separator();
      lastGroup = long(group);
      // The tag is the filter's own stream index, negated and shifted by one: stream 0 gets -1,
      // stream 2 gets -3. It is not the menu position, because skipped streams leave gaps.
      TMenuItem* item = AddGeneratedItem(menu, at++, QString(), caption, -(int(i) + 1), QStringLiteral("AudioStreamSelectItemClick"));
      item->RadioItem = true;
      item->Checked = (flags & (AMSTREAMSELECTINFO_ENABLED | AMSTREAMSELECTINFO_EXCLUSIVE)) != 0;
      ++n;
    }
    separator();
    header = n + 1;
  } else if (FSession.FAudioStreamList.size() >= 2) {
    for (std::size_t i = 0; i < FSession.FAudioStreamList.size(); ++i) {
      // Here the tag is the plain index into FAudioStreamList, which AudioStreamListItemClick
      // passes on unchanged.
      TMenuItem* item = AddGeneratedItem(menu, at++, QString(), QStringLiteral("Audio Stream %1").arg(i), int(i),
                                         QStringLiteral("AudioStreamListItemClick"));
      item->RadioItem = true;
      // The playing stream is recognised by being the same interface pointer as the session's main
      // audio control.
      item->Checked = FSession.FAudioStreamList[i] == FSession.MainBasicAudio;
    }
    separator();
    header = int(FSession.FAudioStreamList.size()) + 1;
  }
  menu->Items(0)->Visible = header > 0;

  // A name that is not in the menu is passed over.
  auto mark = [this](const char* name, bool on) {
    if (TMenuItem* i = MenuItem(QString::fromLatin1(name))) i->Checked = on;
  };
  mark("N437", !AudioRmLeft && !AudioRmRight);
  mark("N438", AudioRmRight);
  mark("N439", AudioRmLeft);

  if (TMenuItem* renderers = MenuItem(QStringLiteral("AudioRenSelMenu"))) {
    // Unlike the stream menu, this one has no designed items to keep, so it is emptied from index
    // 0.
    RemoveGeneratedItems(renderers, 0);
    if (!FSession.FAudioRenList) {
      renderers->Visible = false;
    } else {
      auto add = [&](const QString& caption, int tag) {
        TMenuItem* item = AddGeneratedItem(renderers, renderers->Count(), QString(), caption, tag, QStringLiteral("AudioRendererItemClick"));
        item->RadioItem = true;
        item->Checked = tag == CurrentRenderer;
      };
      // Tags run on from the default renderer at 0: devices take 1 to n and the two null renderers
      // n + 1 and n + 2. With three devices those are 4 and 5. AudioRendererItemClick stores this
      // number, so changing the order changes what a saved choice means.
      add(CfgDefSndRenMsg, 0);
      const int devices = FSession.FAudioRenList->Count();
      for (int i = 0; i < devices; ++i) add(FSession.FAudioRenList->GetFilterName(i), i + 1);
      add(UncompNullRenderer, devices + 1);
      add(CompNullRenderer, devices + 2);
      renderers->Visible = true;
    }
  }

  // Some marks compare with a middle value: at an AudioAmp of exactly 1000 neither N139 nor N140
  // is ticked, and at an Audio3DVolume of 5000 neither N3D1 nor N3D2.
  const std::pair<const char*, bool> marks[] = {
      {"N137", VolumeLevel == 0},        {"N139", AudioAmp < 1000},          {"N140", AudioAmp > 1000},
      {"N142", UseEqulizer},             {"N155", AudioUseAutoGain_2},       {"rueBass1", AudioUseTrueBass},
      {"rebleEhancer1", AudioUseTrebleEnhance}, {"N145", AudioRmLeft},       {"N146", AudioRmRight},
      {"N147", AudioSwapRL},             {"N148", AudioMergeRL},             {"Crystality1", AudioXtalUse},
      {"N157", IgnoreAudioFilter},       {"N13", UseAudioPlugIn},            {"N309", AudioUseBandPass},
      {"N149", AudioRemoveVoice},        {"N279", AudioAmpVoice},            {"N150", AudioUseDynCompress},
      {"N431", AudioUseDeNoise},         {"Freeverb1", AudioFreeverbUse},    {"N3D3", Audio3DEffect},
      {"N3D1", Audio3DVolume < 5000},    {"N3D2", Audio3DVolume > 5000}};
  for (const auto& [name, on] : marks) mark(name, on);
  // The equaliser kinds are the radio items Tag 200 + "EqulizerMode".
  for (const char* name : {"Freq1", "imeDomain1", "DirectXDMO1"})
    if (TMenuItem* i = MenuItem(QString::fromLatin1(name))) i->Checked = i->Tag - 200 == EqulizerMode;
}

void TMainForm::AudioStreamListItemClick(TMenuItem* Sender) {
  if (!Sender) return;
  FSession.ChooseAudioStream(std::size_t(Sender->Tag));
  LocalTextEffect(Sender->Caption, false, false);
}

void TMainForm::AudioStreamSelectItemClick(TMenuItem* Sender) {
  if (!Sender || !FSession.FAudioStreamSelect) return;
  // Reverses the tag made in BuildAudioStreamMenu: -3 gives stream 2.
  const int i = -Sender->Tag - 1;
  // Copied before the switch, so the text used afterwards does not depend on the menu item.
  const QString caption = Sender->Caption;
  FSession.EnableStream(FSession.FAudioStreamSelect.Get(), i);
  LocalTextEffect(FormatMessageText(AudioStreamSelectMsg, caption), false, false);
  const QString lower = caption.toLower();
  if (lower.contains(QStringLiteral("s:")) && lower.contains(QStringLiteral("no subtitles"))) {
    CaptionVisible = true;
    if (ComPtr<IAMLine21Decoder> l21 = QueryAs<IAMLine21Decoder>(FSession.CurrentLine21Decoder.Get()))
      l21->SetServiceState(AM_L21_CCSTATE_On);
  }
  // The switch moved the selection, so the check marks no longer match.
  MenuStateDirty = true;
}

// FMenuFilters may still hold a pointer to a filter that has left the graph. The stored pointer is
// therefore only compared by address with the filters now in the media graph, or in the idle graph
// when the first has none, and null is returned if it is not among them.
IBaseFilter* TMainForm::MenuFilterInGraph(int index) {
  if (index < 0 || std::size_t(index) >= FMenuFilters.size()) return nullptr;
  IBaseFilter* filter = FMenuFilters[std::size_t(index)];
  std::vector<TGraphFilterName> filters;
  GetGraphFilterNames(FSession.FMediaGraphBuilder.Get(), filters, false);
  if (filters.empty()) GetGraphFilterNames(FSession.FIdleGraphBuilder.Get(), filters, false);
  return std::any_of(filters.begin(), filters.end(), [&](const TGraphFilterName& f) { return f.filter == filter; })
             ? filter
             : nullptr;
}

void TMainForm::FilterStreamItemClick(TMenuItem* Sender) {
  if (!Sender || !Sender->Parent()) return;
  // The parent sub-menu's tag is the filter's index in FMenuFilters; the clicked item's own tag is
  // the stream index on that filter.
  IBaseFilter* filter = MenuFilterInGraph(Sender->Parent()->Tag);
  if (!filter) return;
  const GUID clsid = GetFilterClassID(filter);
  if (clsid == CLSID_SeekToSwitchFilterA || clsid == CLSID_SeekToSwitchFilterB) FSession.MediaSeek(FSession.GetMediaCurrentTime(), 1);
  ComPtr<IAMStreamSelect> select = QueryAs<IAMStreamSelect>(filter);
  // A filter that offers no stream selection ends the click without a message.
  if (!select) return;
  FSession.EnableStream(select.Get(), Sender->Tag);
  LocalTextEffect(FormatMessageText(StreamSelectMsg, Sender->Caption), false, false);
  MenuStateDirty = true;
}

void TMainForm::AudioRendererItemClick(TMenuItem* Sender) {
  if (!Sender) return;
  {
    // The inner block closes the key before the medium is reloaded. If the key cannot be opened
    // the choice is not saved, but the reload still takes place.
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteInteger(QStringLiteral("AudioOutDevice_1"), Sender->Tag);
  }
  ReLoadMovie(false);
  LocalTextEffect(Sender->Caption, false, false);
}
