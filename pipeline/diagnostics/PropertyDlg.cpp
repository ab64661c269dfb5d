/*
 * Hosts COM property pages as the tabs of one modal window, which is also their site. A tab's
 * index is the index of its entry in FSheets, and OldPage is the one page now active, or null. The
 * first show and later tab changes run PageControl1Change, which deactivates the old page before
 * activating the next. Applying goes to all pages, shown or not. Closing deactivates the active
 * page, takes the site away and then drops the references.
 */
#include "pipeline/diagnostics/PropertyDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "platform/vcl/WidgetWindow.h"

namespace {
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
}

QWidget* PageWindowOf(QWidget* sheet) {
  if (!sheet) return nullptr;
  const QList<QWidget*> children = sheet->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  return children.isEmpty() ? nullptr : children.last();
}

// The start values are inverted so that the first visible child replaces them. A child at (10, 20)
// of 100 x 30 gives right 110 and bottom 50, and so the rectangle (0, 0) to (109, 49), QRect
// corners being inclusive. Without children the result is an empty rectangle at the origin.
QRect PageChildrenExtent(QWidget* pageWindow) {
  int left = 3000, top = 3000, right = -3000, bottom = -3000;
  if (pageWindow)
    for (QWidget* child : pageWindow->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (child->isHidden()) continue;
      const QRect g = child->geometry();
      left = std::min(left, g.left());
      top = std::min(top, g.top());
      right = std::max(right, g.x() + g.width());
      bottom = std::max(bottom, g.y() + g.height());
    }
  left = std::min(left, 0);
  top = std::min(top, 0);
  right = std::max(right, 0);
  bottom = std::max(bottom, 0);
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TPropertyPageForm::TPropertyPageForm(QWidget* owner) : TModalDialog<TPropertyPageForm>(owner) {
  setObjectName(QStringLiteral("PropertyPageForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1, 1);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->addStretch(1);
  Button1 = new QPushButton(QString::fromUtf16(u"확인(&O)"), Panel1);
  Button2 = new QPushButton(QString::fromUtf16(u"취소(&C)"), Panel1);
  Button3 = new QPushButton(QString::fromUtf16(u"적용(&A)"), Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3->setObjectName(QStringLiteral("Button3"));
  Button1->setDefault(true);
  Button3->setEnabled(false);
  for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
  layout->addWidget(Panel1);
  connect(Button1, &QPushButton::clicked, this, [this] {
    ApplyAll();
    accept();
  });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, [this] {
    ApplyAll();
    Button3->setEnabled(false);
  });
  // QTabWidget already emits this when the first tab is added, before the window is up; FFirst
  // holds activation back until showEvent.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    if (FFirst) PageControl1Change();
  });
}

TPropertyPageForm::~TPropertyPageForm() { ClosePages(); }

QWidget* TPropertyPageForm::AddPageSheet(ComPtr<IPropertyPage> page) {
  auto* sheet = new QWidget(PageControl1);
  // Stored before addTab, because the tab change that addTab can emit looks the page up in
  // FSheets.
  FSheets.push_back({sheet, std::move(page)});
  PageControl1->addTab(sheet, QString());
  return sheet;
}

IPropertyPage* TPropertyPageForm::SheetPage(int index) const {
  // The pointer is borrowed: FSheets keeps the reference, and ClosePages drops it.
  return index >= 0 && index < int(FSheets.size()) ? FSheets[std::size_t(index)].page.Get() : nullptr;
}

HRESULT TPropertyPageForm::OnStatusChange(DWORD) {
  Button3->setEnabled(true);
  return S_OK;
}

HRESULT TPropertyPageForm::GetLocaleID(LCID* locale) {
  if (locale) *locale = LOCALE_USER_DEFAULT;
  return S_OK;
}

void TPropertyPageForm::showEvent(QShowEvent* event) {
  TModalDialog<TPropertyPageForm>::showEvent(event);
  if (FFirst) return;
  FFirst = true;
  PageControl1Change();
}

// The chosen tab's page is activated in its sheet, and the window grows to what the page shows.
void TPropertyPageForm::PageControl1Change() {
  // Cleared before the early returns, so a tab without a page, or a failed Activate, leaves
  // nothing to deactivate or fit later.
  if (OldPage) OldPage->Deactivate();
  OldPage = nullptr;
  const int index = PageControl1->currentIndex();
  if (index < 0 || index >= int(FSheets.size())) return;
  const TSheet& s = FSheets[std::size_t(index)];
  if (!s.page) return;
  s.page->SetPageSite(this);
  const RECT r{0, 0, s.sheet->width(), s.sheet->height()};
  if (FAILED(s.page->Activate(WidgetWindow(s.sheet), &r, FALSE))) return;
  s.page->Show(SW_SHOW);
  if (QWidget* pageWindow = PageWindowOf(s.sheet)) {
    const QRect extent = PageChildrenExtent(pageWindow);
    // The + 1 undoes the inclusive corner and 16 is a margin: an extent ending at 109 needs a
    // width of 126. The height also counts the button panel and the sheet's offset below the
    // window's top. The window only grows here.
    const int needWidth = extent.right() + 1 + 16;
    const int needHeight = extent.bottom() + 1 + Panel1->height() + 16 + s.sheet->mapTo(this, QPoint(0, 0)).y();
    if (width() < needWidth || height() < needHeight) resize(std::max(width(), needWidth), std::max(height(), needHeight));
  }
  FitPageWindow();
  OldPage = s.page;
}

void TPropertyPageForm::FitPageWindow() {
  // PageControl1Change calls this while OldPage is still null; FFirst lets that call through.
  if (!OldPage && !FFirst) return;
  QWidget* sheet = PageControl1->currentWidget();
  if (QWidget* pageWindow = PageWindowOf(sheet)) pageWindow->setGeometry(sheet->rect());
}

void TPropertyPageForm::resizeEvent(QResizeEvent* event) {
  TModalDialog<TPropertyPageForm>::resizeEvent(event);
  if (OldPage) FitPageWindow();
}

void TPropertyPageForm::ApplyAll() {
  for (const TSheet& s : FSheets)
    if (s.page) s.page->Apply();
}

void TPropertyPageForm::ClosePages() {
  // The destructor runs this again after Closing; by then the pages are null and nothing is
  // repeated.
  if (OldPage) OldPage->Deactivate();
  OldPage = nullptr;
  for (TSheet& s : FSheets)
    if (s.page) {
      s.page->SetPageSite(nullptr);
      s.page = nullptr;
    }
}

void TPropertyPageForm::done(int result) {
  // QDialog's accept and reject both end here, so each button that closes the window reaches
  // Closing.
  TModalDialog<TPropertyPageForm>::done(result);
  Closing();
}

void TPropertyPageForm::Closing() {
  if (FClosed) return;
  // Set before the work, so a call made from within OnClosed returns at once.
  FClosed = true;
  ClosePages();
  if (OnClosed) OnClosed(windowTitle());
}
