/*
 * Wraps a QTabBar in the control's own window and passes on its tab changes and pointer moves as
 * callbacks. Bar creates the tab bar on first use; the setters for tabs, index and position go
 * through it, while Tabs and TabIndex only read, giving an empty list or -1 before it exists.
 * FUpdating is set around changes made by the program, which keeps OnChange silent for them.
 */
#include "controls/SkinTabControl.h"
#include <QEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QVBoxLayout>
#include "controls/SkinLabel.h"

namespace {

// Reports the tab under a resting pointer.
class TTabHoverFilter : public QObject {
 public:
  // The bar is the parent, so the filter is deleted with it.
  TTabHoverFilter(TSkinTabControl* control, QTabBar* bar) : QObject(bar), FControl(control), FBar(bar) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseMove && FControl->OnTabMouseMove)
      FControl->OnTabMouseMove(FControl, FBar->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
    return false;
  }

 private:
  TSkinTabControl* FControl;
  QTabBar* FBar;
};

}  // namespace

TSkinTabControl::TSkinTabControl(TWinControl* owner) : TWinControl(owner) {}

// Made with the control's window, once the control has its parent.
QTabBar* TSkinTabControl::Bar() {
  if (FBar) return FBar;
  QWidget* host = Handle();
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  FBar = new QTabBar(host);
  FBar->setDrawBase(false);
  FBar->setExpanding(false);
  FBar->setUsesScrollButtons(true);
  // Without tracking, Qt sends moves only while a button is held, and hovering would go
  // unreported.
  FBar->setMouseTracking(true);
  FBar->installEventFilter(new TTabHoverFilter(this, FBar));
  layout->addWidget(FBar);
  layout->addStretch();
  QObject::connect(FBar, &QTabBar::currentChanged, FBar, [this](int) {
    if (!FUpdating && OnChange) OnChange(this);
  });
  // Puts the stored colour on the window even if SetColor was never called.
  SetColor(FColor);
  return FBar;
}

void TSkinTabControl::SetTabs(const QStringList& tabs) {
  QTabBar* bar = Bar();
  // Adding the first tab or removing the current one changes the current index, which would
  // otherwise fire OnChange.
  FUpdating = true;
  while (bar->count() > tabs.size()) bar->removeTab(bar->count() - 1);
  for (int i = 0; i < tabs.size(); ++i) {
    if (i < bar->count()) bar->setTabText(i, tabs[i]);
    else bar->addTab(tabs[i]);
  }
  FUpdating = false;
}

QStringList TSkinTabControl::Tabs() const {
  QStringList out;
  for (int i = 0; FBar && i < FBar->count(); ++i) out << FBar->tabText(i);
  return out;
}

void TSkinTabControl::SetTabIndex(int index) {
  QTabBar* bar = Bar();
  FUpdating = true;
  bar->setCurrentIndex(index);
  FUpdating = false;
}

int TSkinTabControl::TabIndex() const { return FBar ? FBar->currentIndex() : -1; }

void TSkinTabControl::SetTabPosition(TTabPosition position) {
  // Indexed by TTabPosition, so the order must match the enum.
  static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                          QTabBar::RoundedEast};
  Bar()->setShape(shapes[position]);
}

void TSkinTabControl::SetColor(TColor color) {
  FColor = color;
  QWidget* host = Handle();
  QPalette palette = host->palette();
  palette.setColor(QPalette::Window, ColorOf(color));
  host->setAutoFillBackground(true);
  host->setPalette(palette);
}
