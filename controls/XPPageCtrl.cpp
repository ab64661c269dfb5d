#include "controls/XPPageCtrl.h"
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QVBoxLayout>

void PaintTabBody(QWidget* control, const QRect& rect, bool texture) {
  QPainter dc(control);
  if (!texture) {
    dc.fillRect(rect, control->palette().window());
    return;
  }
  QStyleOptionTabWidgetFrame option;
  option.initFrom(control);
  option.rect = rect.adjusted(-4, -4, 4, 4);
  control->style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &dc, control);
}

TXPPageControl::TXPPageControl(QWidget* parent) : QTabWidget(parent) {}

void TXPPageControl::SetBodyTexture(bool value) {
  if (value == fBodyTexture) return;
  fBodyTexture = value;
  update();
}

void TXPPageControl::paintEvent(QPaintEvent* event) {
  if (fBodyTexture) {
    QTabWidget::paintEvent(event);
    return;
  }
  // Without the texture the pages sit on a plain background, with no body drawn.
  QRect pane = rect();
  if (!tabBar()->isHidden()) pane.setTop(tabBar()->geometry().bottom() + 1);
  PaintTabBody(this, pane, false);
}

TXPTabControl::TXPTabControl(QWidget* parent) : QWidget(parent), FTabs(new QTabBar(this)), FClient(new QWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FTabs);
  layout->addWidget(FClient, 1);
  FTabs->setDrawBase(false);
}

void TXPTabControl::SetBodyTexture(bool value) {
  if (value == fBodyTexture) return;
  fBodyTexture = value;
  update();
}

void TXPTabControl::paintEvent(QPaintEvent*) { PaintTabBody(this, FClient->geometry(), fBodyTexture); }
