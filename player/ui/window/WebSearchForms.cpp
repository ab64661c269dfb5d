/*
 * Turns typed words into a search address and shows such an address as a link. The bar builds the
 * address in Search and hands it to the callback given at construction, together with a number
 * that packs site and kind. The window writes a small local page around an address and passes
 * clicks on web links to the system's browser. Both register themselves in a global pointer while
 * they live and take their size from a skin's layout file.
 */
#include "player/ui/window/WebSearchForms.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include "controls/WebBrowser.h"
#include "foundation/general/ProcessHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win32/CodePage.h"

TWebSearchForm* WebSearchForm = nullptr;
TWebSearchPanelForm* WebSearchPanelForm = nullptr;

// The position in this list is the bar's combo index and part of the posted number, while Name
// picks the label from WebSearchSiteStr.
const std::vector<TWebSearchSite>& WebSearchSites() {
  static const std::vector<TWebSearchSite> sites = {
      {0, 0, "https://duckduckgo.com/?q=%s"},
      {1, 1, "https://duckduckgo.com/?q=%s"},
  };
  return sites;
}

namespace {
// The INFO size of a window's layout file, when the skin has that file.
void ApplyLayoutSize(QWidget* window, const TSkinFileReader& read, const QString& skin, const QString& ini) {
  if (ini.isEmpty() || !read) return;
  const QByteArray bytes = read(skin, ini);
  if (bytes.isEmpty()) return;
  TMemIniFile file{QString()};
  file.SetBytes(bytes, GetDefaultCodePage());
  const QString info = QStringLiteral("INFO");
  // A missing entry falls back to the window's current size, so a file may set just one side. A
  // zero or negative value leaves the window as it is.
  const int w = file.ReadInteger(info, QStringLiteral("SkinWidth"), window->width());
  const int h = file.ReadInteger(info, QStringLiteral("SkinHeight"), window->height());
  if (w > 0 && h > 0) window->resize(w, h);
}
}  // namespace

TWebSearchForm::TWebSearchForm(QWidget* owner, TSkinFileReader skinFile)
    : QWidget(owner, Qt::Tool), FSkinFile(std::move(skinFile)) {
  WebSearchForm = this;
  // Closing only hides the window, so the global pointer and the page stay usable.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setObjectName(QStringLiteral("WebSearchForm"));
  setWindowTitle(WebSearchSiteStr[0]);
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FWebOwner = std::make_unique<TMyWebBrowser>(nullptr);
  FWeb = FWebOwner.get();
  FWeb->SetHostWidget(this);
  layout->addWidget(FWeb->Handle());
  FWeb->View();
  // Only web addresses leave for the browser; the page's own links go nowhere else.
  FWeb->OnBeforeNavigate = [](TMyWebBrowser*, const QString& url, bool& cancel) {
    // Every navigation is cancelled here, and only http and https addresses are passed on; a link
    // of another scheme does nothing.
    cancel = true;
    const QUrl parsed(url);
    if (parsed.scheme() == QStringLiteral("http") || parsed.scheme() == QStringLiteral("https")) OpenUrlInBrowser(nullptr, url);
  };
}

TWebSearchForm::~TWebSearchForm() {
  // Cleared only if it still names this window, so a newer one keeps its registration.
  if (WebSearchForm == this) WebSearchForm = nullptr;
}

void TWebSearchForm::LoadSkin(const QString& Skin, const QString& Ini) { ApplyLayoutSize(this, FSkinFile, Skin, Ini); }

void TWebSearchForm::Browser(const QString& url) {
  FAddress = url;
  // Escaped because the address lands in both an attribute and text, where its & or quotes would
  // break the markup. The three values go in through one arg call: chained calls would take a %20
  // inside the address for a place marker.
  const QString shown = url.toHtmlEscaped();
  FWeb->WriteDocument(QStringLiteral("<p>%1</p><p><a href=\"%2\">%3</a></p>")
                          .arg(WebSearchPageStr.toHtmlEscaped(), shown, shown),
                      TWebPageOrigin::LocalFile);
}

TWebSearchPanelForm::TWebSearchPanelForm(QWidget* parent, TSkinFileReader skinFile,
                                         std::function<void(int, const QString&)> post)
    : QWidget(parent), FSkinFile(std::move(skinFile)), FPost(std::move(post)) {
  WebSearchPanelForm = this;
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  SiteBox = new QComboBox(this);
  for (const TWebSearchSite& site : WebSearchSites()) SiteBox->addItem(WebSearchSiteStr[std::size_t(site.Name)]);
  SearchEdit = new QLineEdit(this);
  SearchButton = new QPushButton(WebSearchButtonStr, this);
  layout->addWidget(SiteBox);
  layout->addWidget(SearchEdit, 1);
  layout->addWidget(SearchButton);
  resize(420, 29);
  QObject::connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { Search(); });
  QObject::connect(SearchButton, &QPushButton::clicked, this, [this] { Search(); });
  hide();
}

TWebSearchPanelForm::~TWebSearchPanelForm() {
  if (WebSearchPanelForm == this) WebSearchPanelForm = nullptr;
}

void TWebSearchPanelForm::LoadSkin(const QString& Skin, const QString& Ini) { ApplyLayoutSize(this, FSkinFile, Skin, Ini); }

bool TWebSearchPanelForm::HoldsFocus() const {
  // The site list's open list is a window of its own, so the walk crosses window borders.
  for (const QWidget* w : {QApplication::focusWidget(), QApplication::activePopupWidget()})
    for (; w; w = w->parentWidget())
      if (w == this) return true;
  return false;
}

bool TWebSearchPanelForm::WebSearch_is() const { return SearchEdit->hasFocus(); }

void TWebSearchPanelForm::Search() {
  const QString words = SearchEdit->text().trimmed();
  const int index = SiteBox->currentIndex();
  // Blank words or no selected site send nothing, and FSearchUrl keeps the previous address.
  if (words.isEmpty() || index < 0 || index >= int(WebSearchSites().size())) return;
  const TWebSearchSite& site = WebSearchSites()[std::size_t(index)];
  // The words "a b" become a%20b. The encoded text is pure ASCII, so the Latin-1 conversion loses
  // nothing.
  FSearchUrl = QString::fromLatin1(site.UrlFormat)
                   .replace(QStringLiteral("%s"), QString::fromLatin1(QUrl::toPercentEncoding(words)));
  // The index takes the low byte and must stay below 256: kind 1 at index 1 gives 257.
  if (FPost) FPost(site.Kind * 256 + index, FSearchUrl);
}
