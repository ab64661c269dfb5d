#include "options/PageFit.h"
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {
// Characters a shrunk list keeps in view.
constexpr int kListChars = 12;
// Pixels between two rows, and at most above and below a layout's rows.
constexpr int kRowGap = 2;
constexpr int kEdge = 4;
// Pixels a check box or radio button has beyond its text's line.
constexpr int kButtonPad = 3;

void CloseUpRows(QLayout* layout) {
  if (auto* form = qobject_cast<QFormLayout*>(layout)) form->setVerticalSpacing(kRowGap);
  else if (auto* grid = qobject_cast<QGridLayout*>(layout)) grid->setVerticalSpacing(kRowGap);
  else if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->direction() >= QBoxLayout::TopToBottom) box->setSpacing(kRowGap);
  QMargins m = layout->contentsMargins();
  m.setTop(std::min(m.top(), kEdge));
  m.setBottom(std::min(m.bottom(), kEdge));
  layout->setContentsMargins(m);
}

// A check box or radio button is as high as its line of text, its mark included.
void TightenButtons(QWidget* page) {
  for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
    if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b)) continue;
    if (b->text().contains(u'\n')) continue;
    const QStyle::PixelMetric metric = qobject_cast<QCheckBox*>(b) ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight;
    const int mark = b->style()->pixelMetric(metric, nullptr, b);
    b->setFixedHeight(std::min(b->sizeHint().height(), std::max(b->fontMetrics().height() + kButtonPad, mark + kButtonPad)));
  }
}

// A bar's label keeps the room of a sign, a thousands separator and more digits than it shows.
void ReserveBarLabels(QWidget* page) {
  for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
    if (!form->property(kBarRowsProperty).toBool()) continue;
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
      if (auto* label = qobject_cast<QLabel*>(item ? item->widget() : nullptr))
        label->setMinimumWidth(label->sizeHint().width() + label->fontMetrics().horizontalAdvance(QStringLiteral("-0,000")));
    }
  }
}

void NarrowLongLists(QWidget* page) {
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
}
}  // namespace

void FitPage(QWidget* page) {
  for (QFormLayout* form : page->findChildren<QFormLayout*>()) form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  for (QLayout* layout : page->findChildren<QLayout*>()) CloseUpRows(layout);
  TightenButtons(page);
  ReserveBarLabels(page);
  NarrowLongLists(page);
  // Hidden tabs do not pass a changed size on by themselves: every control and layout forgets
  // the sizes it measured.
  for (QWidget* control : page->findChildren<QWidget*>()) control->updateGeometry();
  for (QLayout* layout : page->findChildren<QLayout*>()) layout->invalidate();
  page->updateGeometry();
}
