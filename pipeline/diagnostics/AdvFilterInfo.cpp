/*
 * Shows filters and their property pages in a tree and hosts the chosen page inside the window.
 * AddFilterNode and AddPageNode store raw interface pointers in the items, each with a reference
 * that ClearTree later gives back. A new selection runs TreeView1Change, which hides the active
 * page, shows the node's page or the filter's report, and then refills the pin list. FOldPage is
 * the page active now, and FChanging keeps a resize made during a selection from activating it
 * again. OK and Apply go through the pages of the whole tree, not just the visible one.
 */
#include "pipeline/diagnostics/AdvFilterInfo.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "pipeline/diagnostics/MediaTypeDump.h"
#include "pipeline/diagnostics/PropertyDlg.h"
#include "pipeline/dshowutil/DSMediaType.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/filterinfo/FilterFileReport.h"
#include "platform/dshow/MediaType.h"
#include "platform/vcl/NamedWidget.h"
#include "platform/vcl/WidgetWindow.h"

namespace {
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
// Nodes keep their interface in the item's data, with one reference of their own.
constexpr int kFilterRole = Qt::UserRole, kPageRole = Qt::UserRole + 1;


// Gives an empty string when the filter is no file source, when the query fails or when it has no
// name to give.
QString fileSourceName(IBaseFilter* filter) {
  ComPtr<IFileSourceFilter> source = QueryAs<IFileSourceFilter>(filter);
  if (!source) return QString();
  LPOLESTR name = nullptr;
  AM_MEDIA_TYPE mt{};
  if (FAILED(source->GetCurFile(&name, &mt)) || !name) return QString();
  const QString file = FromOleStr(name);
  // Both results of GetCurFile belong to the caller: the string is freed once it is copied into a
  // QString, then whatever the media type holds.
  CoTaskMemFree(name);
  FreeMediaType(mt);
  return file;
}
}  // namespace

TAdvFilterInfoForm::TAdvFilterInfoForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AdvFilterInfoForm"));
  setWindowTitle(QStringLiteral("고급 필터 설정"));
  // The window deletes itself once closed, so it must be created with new, and a pointer to it is
  // no longer valid after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(640, 460);
  auto* layout = new QVBoxLayout(this);
  Splitter1 = Named(new QSplitter(this), "Splitter1");
  TreeView1 = Named(new QTreeWidget(Splitter1), "TreeView1");
  TreeView1->header()->hide();
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  XPPageControl1 = Named(new QTabWidget(Splitter1), "XPPageControl1");
  TntTabSheet1 = Named(new QWidget, "TntTabSheet1");
  auto* infoLayout = new QVBoxLayout(TntTabSheet1);
  CaptionBar1 = Named(new QLabel(QStringLiteral("미디어 설정"), TntTabSheet1), "CaptionBar1");
  CaptionBar1->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px;"));
  infoLayout->addWidget(CaptionBar1);
  Panel4 = Named(new QWidget(TntTabSheet1), "Panel4");
  infoLayout->addWidget(Panel4, 1);
  // Panel4 has no layout, because the property page's window is placed in it too. Memo1 is
  // therefore sized by hand, on selection and in resizeEvent.
  Memo1 = Named(new QPlainTextEdit(Panel4), "Memo1");
  Memo1->setReadOnly(true);
  XPPageControl1->addTab(TntTabSheet1, QStringLiteral("필터 정보"));
  TntTabSheet2 = Named(new QWidget, "TntTabSheet2");
  auto* pinLayout = new QVBoxLayout(TntTabSheet2);
  TntComboBox1 = Named(new QComboBox(TntTabSheet2), "TntComboBox1");
  TntMemo1 = Named(new QPlainTextEdit(TntTabSheet2), "TntMemo1");
  TntMemo1->setReadOnly(true);
  TntMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  pinLayout->addWidget(TntComboBox1);
  pinLayout->addWidget(TntMemo1, 1);
  XPPageControl1->addTab(TntTabSheet2, QStringLiteral("핀 정보"));
  Splitter1->setStretchFactor(1, 1);
  layout->addWidget(Splitter1, 1);
  Panel1 = Named(new QWidget(this), "Panel1");
  auto* buttons = new QHBoxLayout(Panel1);
  TntButton1 = Named(new QPushButton(QStringLiteral("파일 찾아 보기(&B)"), Panel1), "TntButton1");
  Button1 = Named(new QPushButton(QStringLiteral("확인(&O)"), Panel1), "Button1");
  Button2 = Named(new QPushButton(QStringLiteral("취소(&C)"), Panel1), "Button2");
  Button3 = Named(new QPushButton(QStringLiteral("적용(&A)"), Panel1), "Button3");
  Button1->setDefault(true);
  // Stays disabled until a page reports a change through OnStatusChange.
  Button3->setEnabled(false);
  buttons->addWidget(TntButton1);
  buttons->addStretch(1);
  for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
  layout->addWidget(Panel1);
  connect(Button1, &QPushButton::clicked, this, [this] {
    // Has to come before close(), whose handler empties the tree and with it the pages to apply.
    ApplyAll();
    close();
  });
  connect(Button2, &QPushButton::clicked, this, &QWidget::close);
  connect(Button3, &QPushButton::clicked, this, [this] {
    ApplyAll();
    Button3->setEnabled(false);
  });
  connect(TntButton1, &QPushButton::clicked, this, [] {
    // The folder of the last inspected module, opened as a folder: no command line is built.
    const QString path = LastFilterModulePath();
    if (!path.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
  });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(true); });
  connect(TntComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int i) { ShowPinReport(i); });
}

// Covers a window destroyed without being closed. After a close the tree is already empty and this
// pass finds nothing to release. The child widgets still exist here, as the base class deletes
// them later.
TAdvFilterInfoForm::~TAdvFilterInfoForm() { ClearTree(); }

QTreeWidgetItem* TAdvFilterInfoForm::AddFilterNode(const QString& text, IBaseFilter* filter) {
  auto* node = new QTreeWidgetItem(TreeView1, {text});
  if (filter) filter->AddRef();
  // The variant holds a bare address and counts no references, hence the AddRef above. The pointer
  // goes in as IBaseFilter* and must be read back as exactly that type, since void* keeps no type
  // to convert from.
  node->setData(0, kFilterRole, QVariant::fromValue(static_cast<void*>(filter)));
  return node;
}

// The page role is set on these child nodes only, which is how the selection handler tells a page
// from a filter. The node takes its own reference, so the caller keeps and releases its own.
QTreeWidgetItem* TAdvFilterInfoForm::AddPageNode(QTreeWidgetItem* filterNode, const QString& text, IPropertyPage* page) {
  auto* node = new QTreeWidgetItem(filterNode, {text});
  if (page) page->AddRef();
  node->setData(0, kPageRole, QVariant::fromValue(static_cast<void*>(page)));
  return node;
}

// A page node answers with its parent's filter, so choosing a page also lists the pins of the
// filter it belongs to. The pointer is borrowed: no reference is added for the caller.
IBaseFilter* TAdvFilterInfoForm::NodeFilter(QTreeWidgetItem* node) const {
  if (node && node->parent()) node = node->parent();
  return node ? static_cast<IBaseFilter*>(node->data(0, kFilterRole).value<void*>()) : nullptr;
}

IPropertyPage* TAdvFilterInfoForm::NodePage(QTreeWidgetItem* node) const {
  return node ? static_cast<IPropertyPage*>(node->data(0, kPageRole).value<void*>()) : nullptr;
}

void TAdvFilterInfoForm::ClearTree() {
  // The active page is deactivated first, while its site and the panel around its window are still
  // there.
  HidePage();
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* f = TreeView1->topLevelItem(i);
    for (int p = 0; p < f->childCount(); ++p)
      if (IPropertyPage* page = NodePage(f->child(p))) {
        try {
          // The page must let go of this window as its site before the node's reference goes, or a
          // page kept alive elsewhere would hold a pointer to a deleted window. A page that throws
          // is still released.
          page->SetPageSite(nullptr);
        } catch (...) {
        }
        page->Release();
        // Emptied along with the release, so the node never hands out a pointer it no longer holds
        // a reference for.
        f->child(p)->setData(0, kPageRole, QVariant());
      }
    if (IBaseFilter* filter = NodeFilter(f)) filter->Release();
    f->setData(0, kFilterRole, QVariant());
  }
  // Clearing the tree changes the current item, which would run TreeView1Change in the middle of
  // the clean-up.
  const QSignalBlocker block(TreeView1);
  TreeView1->clear();
  FPinList.reset();
  TntComboBox1->clear();
}

// Hides the page, then deactivates it, which ends the window it made in Panel4. FOldPage is reset
// even if the page throws, so a failing page is not called again from here.
void TAdvFilterInfoForm::HidePage() {
  if (!FOldPage) return;
  try {
    FOldPage->Show(SW_HIDE);
    FOldPage->Deactivate();
  } catch (...) {
  }
  FOldPage = nullptr;
}

void TAdvFilterInfoForm::TreeView1Change(bool userMade) {
  QTreeWidgetItem* node = TreeView1->currentItem();
  // Set before resize() can run below: resizeEvent sees it and leaves the page alone until the
  // handler is done.
  FChanging = 1;
  HidePage();
  CaptionBar1->setText(node ? node->text(0) : QString());
  IBaseFilter* filter = NodeFilter(node);
  if (IPropertyPage* page = NodePage(node)) {
    Memo1->clear();
    // Memo1 fills the same panel as the page's window and has to make way for it.
    Memo1->hide();
    try {
      page->SetPageSite(this);
      const RECT r{0, 0, Panel4->width(), Panel4->height()};
      // The page creates its window as a child of Panel4, filling it; FALSE tells it that it is
      // not shown in a modal dialog.
      if (SUCCEEDED(page->Activate(WidgetWindow(Panel4), &r, FALSE))) {
        page->Show(SW_SHOW);
        if (userMade)
          if (QWidget* pageWindow = PageWindowOf(Panel4)) {
            const QRect extent = PageChildrenExtent(pageWindow);
            // QRect::right() is the last column inside, hence the + 1. With a right edge of 399, a
            // tree of 200 and a handle of 5, the width needed is 400 + 200 + 16 + 5 = 621; a
            // window of 640 keeps its width, as the resize only ever enlarges.
            const int needWidth = extent.right() + 1 + TreeView1->width() + 16 + Splitter1->handleWidth();
            const int needHeight = extent.bottom() + 1 + Panel1->height() + 16 + CaptionBar1->height();
            if (width() < needWidth || height() < needHeight)
              resize(std::max(width(), needWidth), std::max(height(), needHeight));
          }
        // Recorded only after a successful Activate, so HidePage never deactivates a page that was
        // not active.
        FOldPage = page;
        FitPage(false);
      }
    } catch (...) {
    }
  } else if (filter) {
    QStringList report;
    FilterFileReport(GetFilterClassID(filter), report);
    const QString file = fileSourceName(filter);
    if (QueryAs<IFileSourceFilter>(filter)) {
      // Both go in at the front, so the blank line is inserted first: the result is the file line,
      // a blank line, then the module report.
      report.insert(0, QString());
      report.insert(0, FileInfoFileStr + file);
    }
    Memo1->setPlainText(report.join(u'\n'));
    Memo1->show();
    Memo1->setGeometry(Panel4->rect());
  }
  FillPinList(filter);
  FChanging = 0;
}

void TAdvFilterInfoForm::FillPinList(IBaseFilter* filter) {
  FPinList = std::make_unique<TDSPinList>(filter);
  TntComboBox1->clear();
  for (int i = 0; i < FPinList->Count(); ++i) {
    ComPtr<IPin> pin = FPinList->GetPin(i);
    // Input is the assumed direction for a null pin or a failed query.
    PIN_DIRECTION d = PINDIR_INPUT;
    if (pin) pin->QueryDirection(&d);
    // Null pins get a row too, so the combo row always equals the index in FPinList and
    // ShowPinReport can take it unchanged.
    TntComboBox1->addItem((d == PINDIR_OUTPUT ? OutputPinInfo : InputPinInfo) + u' ' + GetPinName(pin.Get()));
  }
  if (TntComboBox1->count()) {
    TntComboBox1->setCurrentIndex(0);
    // Setting the index from code does not raise activated, so the first pin's report is asked for
    // here.
    ShowPinReport(0);
  }
}

void TAdvFilterInfoForm::ShowPinReport(int index) {
  // ClearTree drops the pin list, so there may be none; here, as for a null pin, the text is left
  // as it stands.
  if (!FPinList) return;
  ComPtr<IPin> pin = FPinList->GetPin(index);
  if (!pin) return;
  const QString rule(41, u'=');
  QStringList lines;
  ComPtr<IPin> peer;
  // ConnectedTo fails on an unconnected pin, and the section about the peer is then left out.
  if (SUCCEEDED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) && peer) {
    ComPtr<IBaseFilter> owner = GetFilterFromPin(peer.Get());
    lines << rule << QStringLiteral("Connected Pin/Filter") << rule << QStringLiteral("Pin: ") + GetPinName(peer.Get())
          << QStringLiteral("Filter: ") + FilterName(owner.Get()) + u'(' + GuidToString(GetFilterClassID(owner.Get())) + u')'
          << QString() << QString();
  }
  // Enumerating types runs the filter's own code. If it throws, the lines gathered so far are
  // still shown.
  try {
    TDSEnumMediaType types(pin.Get());
    for (int i = 0; i < types.Count(); ++i) {
      lines << rule << QStringLiteral("Enum Media Type %1").arg(i) << rule;
      int kind = 0;
      QString video, audio;
      GUID sub = GUID_NULL;
      // Only the text appended to lines is used here; the other results are required by the call
      // and dropped.
      DescribeMediaType(lines, *types.Items(i)->AMMediaType, kind, video, audio, sub);
      lines << QString() << QString();
    }
  } catch (...) {
  }
  TntMemo1->setUpdatesEnabled(false);
  TntMemo1->setPlainText(lines.join(u'\n'));
  TntMemo1->setUpdatesEnabled(true);
}

// Called by a page through its site; whatever the flags say, it only enables the Apply button.
HRESULT TAdvFilterInfoForm::OnStatusChange(DWORD) {
  Button3->setEnabled(true);
  return S_OK;
}

HRESULT TAdvFilterInfoForm::GetLocaleID(LCID* locale) {
  if (locale) *locale = LOCALE_USER_DEFAULT;
  return S_OK;
}

void TAdvFilterInfoForm::ApplyAll() {
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* f = TreeView1->topLevelItem(i);
    for (int p = 0; p < f->childCount(); ++p)
      if (IPropertyPage* page = NodePage(f->child(p))) try {
          page->Apply();
        } catch (...) {
        }
  }
}

// Stretches the page's window over Panel4 and, if asked, activates the page again at the new size.
// The selection handler passes false because it has just activated the page; resizeEvent passes
// true.
void TAdvFilterInfoForm::FitPage(bool reactivate) {
  QWidget* pageWindow = PageWindowOf(Panel4);
  // The window found in the panel may be Memo1, which is no page and is sized elsewhere.
  if (!FOldPage || !pageWindow || pageWindow == Memo1) return;
  pageWindow->setGeometry(Panel4->rect());
  if (!reactivate) return;
  try {
    // An active page has to be deactivated before it can be activated again with the new
    // rectangle.
    FOldPage->Deactivate();
    const RECT r{0, 0, Panel4->width(), Panel4->height()};
    FOldPage->Activate(WidgetWindow(Panel4), &r, FALSE);
    FOldPage->Show(SW_SHOW);
  } catch (...) {
  }
}

void TAdvFilterInfoForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (Memo1->isVisible()) Memo1->setGeometry(Panel4->rect());
  if (FChanging == 0) FitPage(true);
}

void TAdvFilterInfoForm::closeEvent(QCloseEvent* event) {
  // Pages and filters are let go while the window and its panel still exist; deletion follows only
  // after the close.
  ClearTree();
  CaptionBar1->clear();
  Memo1->clear();
  QDialog::closeEvent(event);
}
