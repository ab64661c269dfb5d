// The main window's popup list: a chosen command marks the menu states for a refresh, and
// while a skin button's menu is open, sliding onto another skin menu button opens that
// button's menu instead, as a menu bar does.
#include <QCursor>
#include <QPointer>
#include <QTimer>
#include "controls/SkinButton.h"
#include "foundation/commands/ZuvConst.h"
#include "player/MainForm.h"
#include "player/ui/menus/MenuStateDirty.h"

namespace {

// A left press and release at the pointer on the control there.
void ClickSkinButtonAtCursor() {
  const QPoint at = QCursor::pos();
  auto* button = dynamic_cast<TSkinButton*>(FindDragTarget(at, false));
  if (!button || !button->Parent()) return;
  const QPoint p = button->Parent()->Handle()->mapFromGlobal(at);
  button->Parent()->DispatchMouseDown(mbLeft, ssLeft, p.x(), p.y());
  button->Parent()->DispatchMouseUp(mbLeft, {}, p.x(), p.y());
}

class TMyPopupList : public TPopupList {
 public:
  explicit TMyPopupList(TMainForm* form) : FForm(form), SavedPopupList(SetPopupList(this)) {}
  ~TMyPopupList() override { SetPopupList(SavedPopupList); }
  void EnterMenuLoop() override { PopupBase().EnterMenuLoop(); }
  void ExitMenuLoop() override { PopupBase().ExitMenuLoop(); }
  void Command() override {
    PopupBase().Command();
    MenuStateDirty = true;
  }
  bool EnterIdle() override {
    PopupBase().EnterIdle();
    if (!FForm || !FForm->FSkinPopupControl) return false;
    const QPoint at = QCursor::pos();
    auto* button = dynamic_cast<TSkinButton*>(FindDragTarget(at, true));
    if (!button || !button->Parent()) return false;
    const QPoint p = button->Parent()->Handle()->mapFromGlobal(at);
    button->Parent()->DispatchMouseMove({}, p.x(), p.y());
    if (button == FForm->FSkinPopupControl || !IsMenuCommandId(button->Tag)) return false;
    FForm->FSkinPopupControl = nullptr;
    // After this menu has closed and its command returned.
    QTimer::singleShot(0, FForm, ClickSkinButtonAtCursor);
    return true;
  }

 private:
  TPopupList& PopupBase() {
    static TPopupList base;
    return SavedPopupList ? *SavedPopupList : base;
  }
  QPointer<TMainForm> FForm;
  TPopupList* SavedPopupList;
};

}  // namespace

std::unique_ptr<TPopupList> CreateMainPopupList(TMainForm* form) { return std::make_unique<TMyPopupList>(form); }
