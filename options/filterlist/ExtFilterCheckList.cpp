/*
 * Keeps filter entries as raw pointers in the items' user data and deletes them along with the
 * items. Changes of the current row and explicit calls both end in Click, so OnClick may run more
 * than once for one action and has to bear repetition.
 */
#include "options/filterlist/ExtFilterCheckList.h"
#include "pipeline/mapper/FakeFilterMapper.h"

TExtFilterCheckList::TExtFilterCheckList(QWidget* parent, const char* name) : QListWidget(parent) {
  setObjectName(QString::fromLatin1(name));
  connect(this, &QListWidget::currentRowChanged, this, [this](int) { Click(); });
}

TExtFilterCheckList::~TExtFilterCheckList() { ClearEntries(); }

TFakeFilter* TExtFilterCheckList::Entry(int index) const {
  const QListWidgetItem* i = item(index);
  return i ? static_cast<TFakeFilter*>(i->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TExtFilterCheckList::AddEntry(const QString& caption, TFakeFilter* f, bool checked) {
  auto* i = new QListWidgetItem(caption);
  i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
  i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  i->setData(Qt::UserRole, QVariant::fromValue<void*>(f));
  addItem(i);
}

void TExtFilterCheckList::AddCheckedFilter(const QString& caption, TFakeFilter* f) {
  AddEntry(caption, f, true);
  const int last = count() - 1;
  setCurrentRow(last);
  item(last)->setSelected(true);
  Click();
}

bool TExtFilterCheckList::Checked(int index) const {
  const QListWidgetItem* i = item(index);
  return i && i->checkState() == Qt::Checked;
}

void TExtFilterCheckList::SetChecked(int index, bool on) {
  if (QListWidgetItem* i = item(index)) i->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TExtFilterCheckList::DeleteItem(int index) {
  TFakeFilter* f = Entry(index);
  // The item goes first, so signals raised by its removal cannot lead a handler to a freed entry.
  delete takeItem(index);
  delete f;
}

void TExtFilterCheckList::ClearEntries() {
  // Qt deletes only the items, not what their data points to. A second call finds an empty list
  // and does nothing.
  for (int i = 0; i < count(); ++i) delete Entry(i);
  clear();
}

void TExtFilterCheckList::MoveItem(int index, int step) {
  const int to = index + step;
  if (index < 0 || index >= count() || to < 0 || to >= count()) return;
  // Taking an item out loses its selection, so it is remembered and set again.
  const bool selected = item(index)->isSelected();
  QListWidgetItem* moving = takeItem(index);
  insertItem(to, moving);
  moving->setSelected(selected);
  setCurrentRow(to);
}
