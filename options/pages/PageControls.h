#pragma once
// The controls the option pages are made of, named as the language files know them.
#include <QString>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLayout;
class QSpinBox;
class QTabWidget;
class QWidget;

QCheckBox* PageCheckBox(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption);
class QBoxLayout;
class QHBoxLayout;
// A row of a column for controls side by side.
QHBoxLayout* PageRow(QBoxLayout* column);
// A list with its label ("Label_" + the list's name) as a form row.
QComboBox* PageComboBox(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label,
                        std::initializer_list<const char16_t*> items);
QSpinBox* PageSpinBox(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label, int low, int high);
QWidget* PageTab(QTabWidget* tabs, const char* name, const char16_t* caption);

class QFontComboBox;
// A font list (scalable fonts) as a form row; a family the system lacks is shown as typed.
QFontComboBox* PageFontComboBox(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label);

class QLabel;
// A label showing a number through its format (property "Format", which the language file
// can replace).
QLabel* PageFormatLabel(QWidget* parent, const char* name, const char16_t* format);
void ShowFormatted(QLabel* label, double value);

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
// Named controls without a row of their own.
QSpinBox* PageSpin(QWidget* parent, const char* name, int low, int high);
QSlider* PageSlider(QWidget* parent, const char* name, int low, int high);
QPushButton* PageButton(QWidget* parent, const char* name, const char16_t* caption);
QLineEdit* PageEdit(QWidget* parent, const char* name);
QLabel* PageLabel(QWidget* parent, const char* name, const char16_t* text);
QRadioButton* PageRadio(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption);

class TColorPanel;
// A colour swatch with its label as a form row.
TColorPanel* PageColourRow(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label);
// A folder's edit with its "..." chooser (opened on the edit's folder) as a form row.
QLineEdit* PageDirectoryEdit(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label);

// Controls put beside the field of the form's last row (a second value, a unit), the field
// taking the room left.
void PageBesideLastField(QFormLayout* form, std::initializer_list<QWidget*> controls);

class QVBoxLayout;
// A bar beside its formatted label (no name: none), with a button beside it (no name: none) that
// sets def. Bars added one after another share a form, their labels in one column.
struct TPageBar {
  QSlider* bar;
  QLabel* label;
  QPushButton* button;
};
TPageBar PageBarRow(QWidget* parent, QVBoxLayout* layout, const char* bar, const char* label, const char16_t* format, int low, int high,
                    const char* button, const char16_t* buttonCaption, int def);
