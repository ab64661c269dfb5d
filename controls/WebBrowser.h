// The web-page control of skins: a simple HTML view. What a page asks to open passes the
// before-navigate handler first, which may cancel it. The page remembers where it came from,
// so that a handler can trust only the skin's own pages.
#pragma once
#include <QString>
#include <functional>
#include "platform/vcl/Controls.h"

class QTextBrowser;

enum class TWebPageOrigin { Blank, Package, LocalFile, Remote };

class TMyWebBrowser : public TWinControl {
 public:
  explicit TMyWebBrowser(TWinControl* owner);

  // A local file (path or file: address) shows its page; "about:blank" an empty page; any
  // other address is remote: no page is fetched here, the view stays empty.
  void Navigate(const QString& url);
  // The page's text itself (the document's write), from the given origin.
  void WriteDocument(const QString& html, TWebPageOrigin origin);
  TWebPageOrigin Origin() const { return FOrigin; }
  QString Address() const { return FAddress; }
  // The browser's own visibility (its dispatch property 402).
  void SetBrowserVisible(bool visible);
  QTextBrowser* View();

  // A link chosen on the page: set cancel to stop the navigation.
  std::function<void(TMyWebBrowser* sender, const QString& url, bool& cancel)> OnBeforeNavigate;
  // As a click on a link of the page.
  void FollowLink(const QString& url);

 private:
  QTextBrowser* FView = nullptr;
  TWebPageOrigin FOrigin = TWebPageOrigin::Blank;
  QString FAddress;
};
