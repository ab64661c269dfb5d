#include "controls/WebBrowser.h"
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TMyWebBrowser::TMyWebBrowser(TWinControl* owner) : TWinControl(owner) {}

// Made with the control's window, once the control has its parent.
QTextBrowser* TMyWebBrowser::View() {
  if (FView) return FView;
  QWidget* host = Handle();
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  FView = new QTextBrowser(host);
  FView->setOpenLinks(false);
  FView->setOpenExternalLinks(false);
  FView->setFrameShape(QFrame::NoFrame);
  layout->addWidget(FView);
  QObject::connect(FView, &QTextBrowser::anchorClicked, FView, [this](const QUrl& url) { FollowLink(url.toString()); });
  return FView;
}

void TMyWebBrowser::FollowLink(const QString& url) {
  bool cancel = false;
  if (OnBeforeNavigate) OnBeforeNavigate(this, url, cancel);
  if (!cancel) Navigate(url);
}

void TMyWebBrowser::Navigate(const QString& url) {
  FAddress = url;
  const QUrl parsed(url);
  QString local;
  if (parsed.isLocalFile()) local = parsed.toLocalFile();
  else if (url.startsWith(u'/')) local = url;
  if (url.isEmpty() || url.compare(QStringLiteral("about:blank"), Qt::CaseInsensitive) == 0) {
    View()->clear();
    FOrigin = TWebPageOrigin::Blank;
  } else if (!local.isEmpty()) {
    QFile file(local);
    View()->clear();
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.read(16 << 20);
      QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
      View()->setHtml(decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes));
    }
    FOrigin = TWebPageOrigin::LocalFile;
  } else {
    View()->clear();
    FOrigin = TWebPageOrigin::Remote;
  }
}

void TMyWebBrowser::WriteDocument(const QString& html, TWebPageOrigin origin) {
  View()->setHtml(html);
  FOrigin = origin;
}

void TMyWebBrowser::SetBrowserVisible(bool visible) { View()->setVisible(visible); }
