#pragma once
// The web-search window and the web-search bar. The bar sends its search address to the main
// window (message 0xB08); the window shows the address searched. No page is fetched here, so the
// window's page names the address and opens it in the system's browser.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class TMyWebBrowser;

// Reads a file of the current skin (empty when the skin lacks it).
using TSkinFileReader = std::function<QByteArray(const QString& skin, const QString& name)>;

class TWebSearchForm : public QWidget {
 public:
  TWebSearchForm(QWidget* owner, TSkinFileReader skinFile);
  ~TWebSearchForm() override;
  // The layout file's INFO size; an empty name loads nothing.
  void LoadSkin(const QString& Skin, const QString& Ini);
  void Browser(const QString& url);
  QString Address() const { return FAddress; }
  TMyWebBrowser* Page() const { return FWeb; }

 private:
  TSkinFileReader FSkinFile;
  std::unique_ptr<TMyWebBrowser> FWebOwner;
  TMyWebBrowser* FWeb = nullptr;
  QString FAddress;
};

// The search sites of the bar: kind 0 searches in the web-search window, any other kind in the
// system's browser; "%s" stands for the searched words.
struct TWebSearchSite {
  int Kind;
  int Name;  // its entry of the site names' message list
  const char* UrlFormat;
};

class TWebSearchPanelForm : public QWidget {
 public:
  // post(wParam, address): the bar's search request, wParam = kind * 256 + site index.
  TWebSearchPanelForm(QWidget* parent, TSkinFileReader skinFile, std::function<void(int, const QString&)> post);
  ~TWebSearchPanelForm() override;
  void LoadSkin(const QString& Skin, const QString& Ini);
  // The bar's text box has the keyboard focus (the main window's keys leave it alone).
  bool WebSearch_is() const;
  // The focus is in the bar: its text box, its site list (also while that list is open) or its
  // button.
  bool HoldsFocus() const;
  void Search();
  QComboBox* SiteBox;
  QLineEdit* SearchEdit;
  QPushButton* SearchButton;
  // The address last searched; kept while the bar lives.
  QString FSearchUrl;

 private:
  TSkinFileReader FSkinFile;
  std::function<void(int, const QString&)> FPost;
};

// The windows while they exist, else nil.
extern TWebSearchForm* WebSearchForm;
extern TWebSearchPanelForm* WebSearchPanelForm;
// The bar's sites, in its list order.
const std::vector<TWebSearchSite>& WebSearchSites();
