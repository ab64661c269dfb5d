/*
 * Shows the main menu as a tree in a modal dialog and hands back the menu item of the selected
 * node. The constructor fills the tree from the host, Execute runs the dialog or the installed
 * handler, and ChosenItem is read afterwards.
 */
#include "options/pages/GlbHotkeyAddForm.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "options/ConfigHost.h"
#include "options/pages/KeyMenuTree.h"
#include "options/pages/PageControls.h"

TGlbHotkeyAddForm::TGlbHotkeyAddForm(QWidget* owner, TConfigHost* host) : QDialog(owner) {
  setObjectName(QStringLiteral("GlbHotkeyAddForm"));
  setWindowTitle(QStringLiteral("단축키 메뉴 선택"));
  resize(405, 449);
  auto* v = new QVBoxLayout(this);
  TreeView5 = new QTreeWidget(this);
  TreeView5->setObjectName(QStringLiteral("TreeView5"));
  TreeView5->setHeaderHidden(true);
  v->addWidget(TreeView5, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  TntButton5 = PageButton(this, "TntButton5", u"확인(&O)");
  TntButton5->setDefault(true);
  TntButton6 = PageButton(this, "TntButton6", u"취소(&C)");
  buttons->addWidget(TntButton5);
  buttons->addWidget(TntButton6);
  v->addLayout(buttons);
  connect(TntButton5, &QPushButton::clicked, this, &QDialog::accept);
  connect(TntButton6, &QPushButton::clicked, this, &QDialog::reject);
  if (host) {
    // The RestoreMenu item is left out together with everything below it. Without a host the tree
    // stays empty.
    AddMenuNodes(TreeView5, nullptr, host->MainMenuRoot(), host->ComponentItem(QStringLiteral("RestoreMenu")));
    host->TranslateForm(this);
  }
  // rect() reflects the size set by resize above, so the centring has to come after it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

TMenuItem* TGlbHotkeyAddForm::ChosenItem() const { return NodeItem(TreeView5->currentItem()); }

namespace {
// One slot shared by all instances, created on first use.
std::function<bool(TGlbHotkeyAddForm&)>& HandlerSlot() {
  static std::function<bool(TGlbHotkeyAddForm&)> handler;
  return handler;
}
}  // namespace

// An empty function brings the modal dialog back.
void TGlbHotkeyAddForm::SetHandler(std::function<bool(TGlbHotkeyAddForm&)> handler) { HandlerSlot() = std::move(handler); }

// With a handler set, exec is not called and the handler's result is returned as is; it can select
// a node through the form it receives.
bool TGlbHotkeyAddForm::Execute() { return HandlerSlot() ? HandlerSlot()(*this) : exec() == QDialog::Accepted; }
