#include "controls/dialogs/OptionControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

QSpinBox* OptionSpinBox(QWidget* parent, const char* name, const QString& caption, QRect label, QRect box, int low, int high,
                        int& option) {
  auto* text = new QLabel(caption, parent);
  text->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
  text->setGeometry(label);
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setRange(low, high);
  edit->setGeometry(box);
  QObject::connect(edit, &QSpinBox::valueChanged, parent, [&option](int v) { option = v; });
  return edit;
}

QCheckBox* OptionCheckBox(QWidget* parent, const char* name, const QString& caption, QRect at, bool& option) {
  auto* check = new QCheckBox(caption, parent);
  check->setObjectName(QString::fromLatin1(name));
  check->setGeometry(at);
  QObject::connect(check, &QCheckBox::toggled, parent, [&option](bool on) { option = on; });
  return check;
}
