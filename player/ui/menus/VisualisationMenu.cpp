// The visualisation menu's generated part: the Winamp visualisation plug-ins before the fixed
// items, the effects with their presets and the automatic choice after them, and the tag-text
// switch of the album-picture screen; and the handlers of those items.
#include "audio/transform/AudioTransform.h"
#include "audio/visual/VisualizerManager.h"
#include "audio/visual/WinampVisPluginItem.h"
#include "audio/visual/WinampVisPlugins.h"
#include "controls/dialogs/AutoVis.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {
// The fixed items of the menu, from "시각화 켜기/끄기" to the separator after the next effect.
constexpr int kStaticItems = 12;
}  // namespace

// Keeps the menu in three runs: plug-ins with a separator, the fixed items, then the generated
// tail. The front run is recognised by its negative Tags and the tail by its position, so the
// fixed items must keep Tags of zero or more and their number must match kStaticItems.
void TMainForm::BuildVisualisationMenu(TMenuItem* vis) {
  if (!vis) return;
  // Runs backwards because each removal moves the later items down by one.
  for (int i = vis->Count() - 1; i >= 0; --i)
    if (vis->Items(i)->Tag < 0) RemoveGeneratedItem(vis, i);
  TDCWAVisualPluginList& plugins = VisualPlugins();
  // Counts the plug-ins shown, which is the insert position; i also counts empty entries of the
  // list.
  int files = 0;
  for (int i = 0; i < plugins.Count(); ++i) {
    TDCWAVisualPluginItem* plugin = plugins.Items(i);
    if (!plugin) continue;
    // Tag holds the list index as -(i + 1), so that index 0 is negative too: index 2 gives -3,
    // which VisualPluginSelectClick turns back into 2.
    TMenuItem* file = AddGeneratedItem(vis, files, QString(), plugin->PluginName(), -(i + 1), QString());
    // Tag -1 is no module number; the click handler takes it as a request to stop.
    AddGeneratedItem(file, 0, QString(), QStringLiteral("Stop Visual"), -1, QStringLiteral("VisualPluginSelectClick"));
    file->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
    const int current = plugin->PluginCurrentIndex();
    for (int m = 0; m < plugin->PluginCount(); ++m) {
      TMenuItem* module = AddGeneratedItem(file, file->Count(), QString(), plugin->SubPluginName(m), m,
                                           QStringLiteral("VisualPluginSelectClick"));
      module->RadioItem = true;
      module->Checked = m == current;
      // The plug-in's own entry is marked as well, so the running one shows without opening its
      // submenu.
      if (module->Checked) file->Checked = true;
    }
    ++files;
  }
  // Position of the first fixed item: with three plug-ins the separator is at 3 and s is 4, so the
  // tail starts at 16; without plug-ins s is 0 and the tail starts at 12.
  const int s = files ? files + 1 : 0;
  if (files) AddGeneratedItem(vis, files, QString(), QStringLiteral("-"), -1, QString());
  RemoveGeneratedItems(vis, s + kStaticItems);

  // The five screens, then the previous and next effect while the sound drives the picture.
  MarkInRun(vis, s + 3, 5, AudioVisScreen);
  const bool soundVideo = (AudioVisScreen == 0 || AudioVisScreen == 3) && FSession.FMediaAudioTrans && FSession.FMediaAudioTrans->FVideoSource;
  for (const char* name : {"N143", "N171", "N172"})
    if (TMenuItem* step = MenuItem(QString::fromLatin1(name))) step->Visible = step->Enabled = soundVideo;
  // The effects are listed only on screen 0, with a video source, at least one effect, the menu
  // enabled and the advanced menu on.
  if (FSession.FVideoSource && AudioVisScreen == 0 && FSession.FVisMag && FSession.FVisMag->Count() > 0 && vis->Enabled && FAdvancedMenu) {
    FSession.FVisMag->AssignMenu(vis);
    vis->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
    TMenuItem* autoSelect = AddGeneratedItem(vis, vis->Count(), QStringLiteral("VisualAutoSelect"), VisAutoSelCmd, 0,
                                             QStringLiteral("AutoVisSelectClick"));
    autoSelect->ShortCut = KeyMapShortCut(autoSelect->Name, QStringLiteral("Shift+V"));
  }
  if (AudioVisScreen == 3) {
    vis->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
    AddGeneratedItem(vis, vis->Count(), QStringLiteral("VisualOnOffText"), VisualShowTagText, 0,
                     QStringLiteral("VisualTextToggleClick"))
        ->Checked = AudioVisText;
  }
}

// The parent's Tag names the plug-in, the item's own Tag the module. Choosing the module that
// already runs stops it, so a click works as a switch. Indexes outside the present lists are
// ignored.
void TMainForm::VisualPluginSelectClick(TMenuItem* Sender) {
  if (!Sender || !Sender->Parent()) return;
  const int p = -Sender->Parent()->Tag - 1, module = Sender->Tag;
  TDCWAVisualPluginList& plugins = VisualPlugins();
  if (p < 0 || p >= plugins.Count()) return;
  TDCWAVisualPluginItem* plugin = plugins.Items(p);
  if (!plugin) return;
  if (module < 0 || module == plugin->PluginCurrentIndex()) plugin->Quit();
  else if (module < plugin->PluginCount()) plugin->Init(module);
}

void TMainForm::AutoVisSelectClick(TMenuItem*) {
  if (!FSession.FVisMag) return;
  TAutoVisForm form(this, *FSession.FVisMag);
  FormShowModal(form);
}

void TMainForm::VisualTextToggleClick(TMenuItem*) {
  AudioVisText = !AudioVisText;
  TOptionAreaKey key;
  // If the key does not open, the new value still holds in memory and the message is shown.
  if (key.Open(true)) key.WriteBool(QStringLiteral("AudioVisText"), AudioVisText);
  LocalTextEffect(VisualShowTagTextMsg[AudioVisText ? 1 : 0], false, false);
}
