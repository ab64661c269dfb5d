#pragma once
// A page walked the way a user does: a fresh option area shows the defaults; each control set as
// a user sets it; rows kept in memory are there before the page saves; the save stores every row;
// a new page shows what was stored.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/OptionPage.h"

struct TPageRow {
  const char* control;  // object name
  QVariant fresh;       // what a fresh area shows: checked state, list index, number or text
  QVariant set;         // what the user sets
  const char* option;   // the stored value's name
  QVariant stored;      // what the save stores (a Boolean as 0 or 1)
  bool atOnce;          // in memory before the save
  bool memoryOnly = false;  // held in memory only: the program's option saver stores it
};

inline QVariant ControlValue(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable() ? QVariant(c->currentText()) : QVariant(c->currentIndex());
  if (auto* s = qobject_cast<QSlider*>(w)) return s->value();
  if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  return {};
}

// As the user does it: a list's choice is an activation, a box a click.
inline void SetControl(QWidget* w, const QVariant& v) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    if (b->isChecked() != v.toBool()) b->click();
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setCurrentIndex(v.toInt());
    emit c->activated(v.toInt());
  } else if (auto* s = qobject_cast<QSlider*>(w))
    s->setValue(v.toInt());
  else if (auto* s = qobject_cast<QSpinBox*>(w))
    s->setValue(v.toInt());
  else if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(v.toString());
}

inline QVariant MemoryValue(const QString& option) {
  const TOptionValue v = GetNamedOption(option);
  if (std::holds_alternative<bool>(v)) return int(std::get<bool>(v));
  if (std::holds_alternative<std::int32_t>(v)) return std::get<std::int32_t>(v);
  if (std::holds_alternative<QString>(v)) return std::get<QString>(v);
  return {};
}

inline QVariant StoredValue(const QString& option, bool text) {
  TStoreKeyBlock key(OptionAreaPath(), false);
  if (!key.Open() || !SettingsStore->ValueExists(option)) return {};
  return text ? QVariant(SettingsStore->ReadString(option)) : QVariant(SettingsStore->ReadInteger(option));
}

inline QWidget* RowControl(QWidget* page, const TPageRow& row) {
  return page->findChild<QWidget*>(QString::fromLatin1(row.control));
}

// makePage builds the page; it is shown to load it, as the options window does.
inline void WalkPageRows(const std::function<TBaseConfigForm*()>& makePage, const std::vector<TPageRow>& rows) {
  {
    std::unique_ptr<TBaseConfigForm> page(makePage());
    page->show();
    for (const TPageRow& row : rows) {
      QWidget* w = RowControl(page.get(), row);
      ASSERT_TRUE(w) << row.control;
      EXPECT_EQ(ControlValue(w), row.fresh) << row.control << " fresh";
    }
    for (const TPageRow& row : rows) {
      SetControl(RowControl(page.get(), row), row.set);
      if (row.atOnce || row.memoryOnly) EXPECT_EQ(MemoryValue(QString::fromLatin1(row.option)), row.stored) << row.option << " at once";
      else EXPECT_FALSE(StoredValue(QString::fromLatin1(row.option), row.stored.typeId() == QMetaType::QString) == row.stored)
          << row.option << " is stored before the save";
    }
    page->SaveOption();
    for (const TPageRow& row : rows) {
      if (!row.memoryOnly) {
        EXPECT_EQ(StoredValue(QString::fromLatin1(row.option), row.stored.typeId() == QMetaType::QString), row.stored)
            << row.option << " stored";
      }
    }
  }
  std::unique_ptr<TBaseConfigForm> again(makePage());
  again->show();
  for (const TPageRow& row : rows) EXPECT_EQ(ControlValue(RowControl(again.get(), row)), row.set) << row.control << " reopened";
}
