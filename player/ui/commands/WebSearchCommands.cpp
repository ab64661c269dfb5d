// The web-search window and bar: opened by the menu and the bar's command, placed over the main
// window, reskinned with it, and fed by the bar's search message.
#include <QLineEdit>
#include "controls/SkinPanel.h"
#include "player/MainForm.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/ui/window/WebSearchForms.h"
#include "platform/vcl/VideoPanel.h"

namespace {
TSkinFileReader SkinReader(TMainForm* form) {
  return [form](const QString& skin, const QString& name) { return form->SkinFile(skin, name); };
}
}  // namespace

void TMainForm::WebSearchMenuClick(TMenuItem* Sender) {
  if (!WebSearchForm) {
    new TWebSearchForm(this, SkinReader(this));
    LoadLanguage(WebSearchForm);
    WebSearchForm->LoadSkin(FPublicSkinName, FOldWebSearchSkin);
    const int w = WebSearchForm->width();
    const int left = w < width() ? x() + (width() - w) / 2 : x();
    WebSearchForm->move(left, y() + (MainPanel ? MainPanel->y() : 0));
    WebSearchForm->hide();
    // The window stays above whenever the main window does.
    WebSearchForm->setWindowFlag(Qt::WindowStaysOnTopHint, bool(windowFlags() & Qt::WindowStaysOnTopHint));
  }
  WebSearchForm->show();
  WebSearchForm->raise();
  MenuClickLog(Sender ? Sender->Name : QString());
}

// The bar lies below the skin's top bars, centred over the video.
void TMainForm::WebSearchPanelTopLeft() {
  if (!WebSearchPanelForm) return;
  const QWidget* area = MainPanel;
  int top = area ? area->y() : 0;
  for (const TSkinPanel* p : FSkinPanelList)
    if (p->Visible() && p->Align() == alTop && p->Parent() == FSkinRoot.get()) top = std::max(top, p->Top() + p->Height());
  const int width = area ? area->width() : this->width();
  WebSearchPanelForm->resize(std::min(WebSearchPanelForm->width(), width), WebSearchPanelForm->height());
  WebSearchPanelForm->move((area ? area->x() : 0) + (width - WebSearchPanelForm->width()) / 2, top);
}

void TMainForm::ToggleWebSearchBar() {
  if (WebSearchForm && WebSearchForm->isVisible()) {
    WebSearchForm->show();
    WebSearchForm->raise();
    return;
  }
  if (!WebSearchPanelForm) {
    new TWebSearchPanelForm(this, SkinReader(this), [this](int site, const QString& url) {
      // The address travels with the message; the bar may change it meanwhile.
      auto text = std::make_unique<std::u16string>(reinterpret_cast<const char16_t*>(url.utf16()), std::size_t(url.size()));
      const auto address = LPARAM(text.get());
      PostMessageWithPayload(FSession.FHandle, 0xB08, WPARAM(site), address, MakeMessagePayload(std::move(text)));
    });
    WebSearchPanelForm->LoadSkin(FPublicSkinName, FOldWebSearchPanelSkin);
  }
  WebSearchPanelTopLeft();
  WebSearchPanelForm->setVisible(!WebSearchPanelForm->isVisible());
  if (WebSearchPanelForm->isVisible()) {
    WebSearchPanelForm->raise();
    WebSearchPanelForm->SearchEdit->setFocus();
  }
}

void TMainForm::ReskinWebSearchWindows() {
  if (WebSearchForm) WebSearchForm->LoadSkin(FPublicSkinName, FOldWebSearchSkin);
  if (WebSearchPanelForm) WebSearchPanelForm->LoadSkin(FPublicSkinName, FOldWebSearchPanelSkin);
}
