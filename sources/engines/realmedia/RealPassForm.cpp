/*
 * Builds the login dialog in code: two prefilled edits and a row with OK and Cancel, whose clicks
 * end it through QDialog's accept and reject. UserName and Password read the edits at the time of
 * the call, so the form must still exist then.
 */
#include "sources/engines/realmedia/RealPassForm.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TRealPassForm::TRealPassForm(const QString& caption, const QString& user, const QString& password)
    : TModalDialog<TRealPassForm>(nullptr) {
  setObjectName(QStringLiteral("RealPassForm"));
  setWindowTitle(caption);
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  auto* form = new QFormLayout(this);
  Edit1 = new QLineEdit(user, this);
  Edit2 = new QLineEdit(password, this);
  Edit2->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("UserName:"), Edit1);
  form->addRow(QStringLiteral("Password:"), Edit2);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
  BitBtn1->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  form->addRow(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  adjustSize();
  // Needs the size adjustSize has just set. A 300 × 120 form on a 1920 × 1080 screen at the origin
  // goes to (959,539) - (149,59) = (810,480).
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

QString TRealPassForm::UserName() const { return Edit1->text(); }
QString TRealPassForm::Password() const { return Edit2->text(); }
