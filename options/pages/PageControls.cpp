/*
 * Creates the option pages' controls, giving each an object name and caption and, in many cases, a
 * place in a layout. Helpers that take a layout add the control to it; those without one leave
 * placing to the caller. RowLabel derives a label's name from its control, so a control has to be
 * named before its row is added. PageBesideLastField and PageBarRow also look at what the layout
 * already holds, so their result depends on the order of calls.
 */
#include "options/pages/PageControls.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include "foundation/language/MessageFormat.h"
#include "options/ColorPanel.h"
#include "options/PageFit.h"

namespace {
// A control named "Edit1" gets a label named "Label_Edit1"; an unnamed one would leave just the
// prefix.
QLabel* RowLabel(QWidget* parent, const QWidget* control, const char16_t* label) {
  auto* l = new QLabel(QString::fromUtf16(label), parent);
  l->setObjectName(QStringLiteral("Label_") + control->objectName());
  return l;
}

// A button without a label of its own takes a form's whole row.
void AddButtonRow(QLayout* layout, QWidget* button) {
  if (auto* form = qobject_cast<QFormLayout*>(layout)) form->addRow(button);
  else layout->addWidget(button);
}
}  // namespace

QCheckBox* PageCheckBox(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption) {
  auto* b = new QCheckBox(QString::fromUtf16(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  AddButtonRow(layout, b);
  return b;
}

// The column owns the new row, so the caller only fills it.
QHBoxLayout* PageRow(QBoxLayout* column) {
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  return row;
}

QComboBox* PageComboBox(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label,
                        std::initializer_list<const char16_t*> items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  // The order of items fixes their indexes, the first being 0.
  for (const char16_t* item : items) c->addItem(QString::fromUtf16(item));
  layout->addRow(RowLabel(parent, c, label), c);
  return c;
}

QSpinBox* PageSpinBox(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label, int low, int high) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  // setRange also moves the current value into range: a new box starts at 0, so a range of 5 to 10
  // makes it 5.
  s->setRange(low, high);
  layout->addRow(RowLabel(parent, s, label), s);
  return s;
}

QWidget* PageTab(QTabWidget* tabs, const char* name, const char16_t* caption) {
  auto* w = new QWidget(tabs);
  w->setObjectName(QString::fromLatin1(name));
  tabs->addTab(w, QString::fromUtf16(caption));
  return w;
}

QFontComboBox* PageFontComboBox(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label) {
  auto* c = new QFontComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  // Limits the list to scalable fonts, leaving bitmap fonts out.
  c->setFontFilters(QFontComboBox::ScalableFonts);
  layout->addRow(RowLabel(parent, c, label), c);
  return c;
}

QLabel* PageFormatLabel(QWidget* parent, const char* name, const char16_t* format) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  // The pattern is kept as a property because setText would overwrite it; the label stays blank
  // until ShowFormatted is called.
  l->setProperty("Format", QString::fromUtf16(format));
  return l;
}

// The pattern is read from the property each time, so the label can be updated any number of
// times.
void ShowFormatted(QLabel* label, double value) {
  label->setText(FormatMessageText(label->property("Format").toString(), value));
}

QSpinBox* PageSpin(QWidget* parent, const char* name, int low, int high) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(low, high);
  return s;
}

QSlider* PageSlider(QWidget* parent, const char* name, int low, int high) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(low, high);
  return s;
}

QPushButton* PageButton(QWidget* parent, const char* name, const char16_t* caption) {
  auto* b = new QPushButton(QString::fromUtf16(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QLineEdit* PageEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

QLabel* PageLabel(QWidget* parent, const char* name, const char16_t* text) {
  auto* l = new QLabel(QString::fromUtf16(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QRadioButton* PageRadio(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption) {
  auto* b = new QRadioButton(QString::fromUtf16(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  AddButtonRow(layout, b);
  return b;
}

TColorPanel* PageColourRow(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label) {
  // No setObjectName follows, so RowLabel depends on the constructor having named the panel.
  auto* panel = new TColorPanel(parent, name);
  layout->addRow(RowLabel(parent, panel, label), panel);
  return panel;
}

QLineEdit* PageDirectoryEdit(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label) {
  auto* row = new QHBoxLayout;
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  auto* browse = new QPushButton(QStringLiteral("..."), parent);
  // The button's name comes from the edit's: "Edit1" gives "Edit1Button".
  browse->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
  row->addWidget(edit, 1);
  row->addWidget(browse);
  layout->addRow(RowLabel(parent, edit, label), row);
  QObject::connect(browse, &QPushButton::clicked, edit, [edit] {
    const QString chosen = QFileDialog::getExistingDirectory(edit->window(), QStringLiteral("Please select folder."), edit->text());
    // A cancelled dialog returns an empty string, and the old folder is then kept.
    if (!chosen.isEmpty()) edit->setText(chosen);
  });
  return edit;
}

// Takes the last row out and adds it again at the end with its field and the controls side by
// side. Calling it twice nests the first combined row inside the second. On an empty form it
// returns without placing the controls.
void PageBesideLastField(QFormLayout* form, std::initializer_list<QWidget*> controls) {
  const int last = form->rowCount() - 1;
  if (last < 0) return;
  // The row's items are handed over: a widget's item is only its holder, a layout is kept.
  const QFormLayout::TakeRowResult taken = form->takeRow(last);
  auto* row = new QHBoxLayout;
  // addWidget wraps the field in a new item, so the old holder is deleted; that does not delete
  // the widget. A layout is its own item, so deleting it would destroy the field's layout.
  if (QWidget* field = taken.fieldItem ? taken.fieldItem->widget() : nullptr) {
    row->addWidget(field, 1);
    delete taken.fieldItem;
  } else if (QLayout* fields = taken.fieldItem ? taken.fieldItem->layout() : nullptr) {
    row->addLayout(fields, 1);
  }
  for (QWidget* c : controls) row->addWidget(c);
  // The label is fetched before its holder goes, because the row is rebuilt with it below.
  QWidget* label = taken.labelItem ? taken.labelItem->widget() : nullptr;
  delete taken.labelItem;
  if (label) form->addRow(label, row);
  else form->addRow(row);
}

// A null label or button name leaves that part out, and its pointer in the result is null. def
// matters only with a button, which sets the slider back to it.
TPageBar PageBarRow(QWidget* parent, QVBoxLayout* layout, const char* bar, const char* label, const char16_t* format, int low, int high,
                    const char* button, const char16_t* buttonCaption, int def) {
  TPageBar made{nullptr, label ? PageFormatLabel(parent, label, format) : nullptr, nullptr};
  auto* row = new QHBoxLayout;
  made.bar = PageSlider(parent, bar, low, high);
  row->addWidget(made.bar, 1);
  if (button) {
    made.button = PageButton(parent, button, buttonCaption);
    row->addWidget(made.button);
    QSlider* slider = made.bar;
    QObject::connect(made.button, &QPushButton::clicked, slider, [slider, def] { slider->setValue(def); });
  }
  QFormLayout* form = nullptr;
  // Bars added one after another share a form, which lines up their labels. If anything else was
  // added to the column in between, the last item is no longer a marked form and a new one is
  // started.
  if (const int n = layout->count(); n > 0)
    if (auto* last = qobject_cast<QFormLayout*>(layout->itemAt(n - 1)->layout()); last && last->property(kBarRowsProperty).toBool())
      form = last;
  if (!form) {
    form = new QFormLayout;
    // The mark tells this form apart from ordinary form layouts in the same column, which must not
    // receive bar rows.
    form->setProperty(kBarRowsProperty, true);
    layout->addLayout(form);
  }
  if (made.label) form->addRow(made.label, row);
  else form->addRow(row);
  return made;
}
