// The skin's album tabs: one tab per album of the playlist window, long names cut, the album shown
// selected; choosing a tab shows that album.
#include <QComboBox>
#include <QCursor>
#include "controls/SkinTabControl.h"
#include "platform/vcl/HintWindow.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"

namespace {
// Mirrors the playlist window's album box in the skin's tab controls, with the same numbering in
// both. The playlist's two callbacks lead to RefreshAlbumTabs, which copies names and selection;
// AlbumTabChange carries a choice back to the box. A name of 16 characters becomes its first 15
// and "...", and the mouse handler then shows it in full as a hint.
QString TabText(const QString& album) { return album.size() > 15 ? album.left(15) + QStringLiteral("...") : album; }
}  // namespace

void TMainForm::WireAlbumTabs() {
  if (!PlayListForm) return;
  PlayListForm->OnAlbumListChanged = [] {
    if (MainForm) MainForm->RefreshAlbumTabs();
  };
  PlayListForm->OnAlbumShown = [](int) {
    if (MainForm) MainForm->RefreshAlbumTabs();
  };
}

void TMainForm::RefreshAlbumTabs() {
  if (FSkinAlbumList.empty()) return;
  QStringList tabs;
  // Without an album box the tabs become empty and nothing is selected.
  int selected = -1;
  if (PlayListForm && PlayListForm->AlbumBox) {
    for (int i = 0; i < PlayListForm->AlbumBox->count(); ++i) tabs << TabText(PlayListForm->AlbumBox->itemText(i));
    selected = PlayListForm->AlbumBox->currentIndex();
  }
  for (TSkinTabControl* control : FSkinAlbumList) {
    if (control->Tabs() != tabs) control->SetTabs(tabs);
    if (control->TabIndex() != selected) control->SetTabIndex(selected);
  }
}

void TMainForm::AlbumTabChange(TSkinTabControl* Sender) {
  if (!PlayListForm || !PlayListForm->AlbumBox || !Sender) return;
  const int index = Sender->TabIndex();
  if (index < 0 || index >= PlayListForm->AlbumBox->count()) return;
  // A combo box does not report a change made in code as a user's choice, so AlbumBoxSelect is
  // called explicitly.
  PlayListForm->AlbumBox->setCurrentIndex(index);
  PlayListForm->AlbumBoxSelect();
}

void TMainForm::AlbumTabMouseMove(TSkinTabControl* Sender, int tab) {
  if (!PlayListForm || !PlayListForm->AlbumBox || !Sender || tab < 0 || tab >= PlayListForm->AlbumBox->count()) {
    HideApplicationHint();
    return;
  }
  const QString album = PlayListForm->AlbumBox->itemText(tab);
  // The texts differ when the name was cut.
  if (Sender->Tabs().value(tab) != album) ShowApplicationHint(QCursor::pos(), album);
  else HideApplicationHint();
}
