#include "options/PageWidth.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace {
// Characters a shrunk list keeps in view.
constexpr int kListChars = 12;
}  // namespace

void FitPageWidth(QWidget* page) {
  for (QFormLayout* form : page->findChildren<QFormLayout*>()) form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  for (QComboBox* list : page->findChildren<QComboBox*>()) {
    if (list->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon) continue;
    // A short list keeps its width; only one wider than the kept characters shrinks.
    const int whole = std::max(list->sizeHint().width(), list->minimumSizeHint().width());
    if (whole <= kListChars * list->fontMetrics().horizontalAdvance(u'X') + list->iconSize().width() + 4) continue;
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(kListChars);
    if (list->view()) list->view()->setMinimumWidth(whole);
    // The list keeps the minimum size it measured for its old policy until its style changes.
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(list, &changed);
  }
  // Hidden tabs do not pass a changed size on by themselves: every control and layout forgets
  // the sizes it measured.
  for (QWidget* control : page->findChildren<QWidget*>()) control->updateGeometry();
  for (QLayout* layout : page->findChildren<QLayout*>()) layout->invalidate();
  page->updateGeometry();
}
