#pragma once
// The login dialog of the RealMedia engine's requests: a user name and a hidden password.
#include <QString>
#include "platform/vcl/ModalDialog.h"

class QLineEdit;
class QPushButton;

class TRealPassForm : public TModalDialog<TRealPassForm> {
 public:
  TRealPassForm(const QString& caption, const QString& user, const QString& password);
  QString UserName() const;
  QString Password() const;

  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
};
