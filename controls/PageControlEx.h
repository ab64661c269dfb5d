#pragma once
// A page control whose pages fill the whole control: no tab row and no border show; another
// control (a tab set) chooses the page.
#include <QTabBar>
#include <QTabWidget>

class TPageControlEx : public QTabWidget {
 public:
  explicit TPageControlEx(QWidget* parent = nullptr) : QTabWidget(parent) {
    tabBar()->hide();
    setDocumentMode(true);
    setStyleSheet(QStringLiteral("QTabWidget::pane { border: 0; margin: 0; padding: 0; }"));
  }
};
