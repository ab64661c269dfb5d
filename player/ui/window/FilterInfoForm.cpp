/*
 * Sets up a tree with a Close button and acts as the site for the property pages kept in FPages.
 */
#include "player/ui/window/FilterInfoForm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

TAdvFilterInfoForm::TAdvFilterInfoForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AdvFilterInfoForm"));
  setWindowTitle(QString::fromUtf16(u"고급 필터 정보"));
  // Closing deletes the window, so it must be created with new and no plain pointer to it may be
  // used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->header()->hide();
  layout->addWidget(TreeView1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
  resize(420, 460);
}

TAdvFilterInfoForm::~TAdvFilterInfoForm() {
  // A page may hold on to its site, which is this window; the link is cut while the window still
  // exists, before the members release the pages.
  for (const ComPtr<IPropertyPage>& page : FPages) page->SetPageSite(nullptr);
}

HRESULT TAdvFilterInfoForm::GetLocaleID(LCID* locale) {
  if (!locale) return E_POINTER;
  *locale = 0x0409;
  return S_OK;
}
