#pragma once
// Controls of the tool windows that change a program-wide option at once: a labelled spin box
// and a check box. They show nothing of the option until their window loads it.
#include <QRect>
#include <QString>

class QCheckBox;
class QSpinBox;
class QWidget;

// The label is named after the box with "Label" added.
QSpinBox* OptionSpinBox(QWidget* parent, const char* name, const QString& caption, QRect label, QRect box, int low, int high,
                        int& option);
QCheckBox* OptionCheckBox(QWidget* parent, const char* name, const QString& caption, QRect at, bool& option);
