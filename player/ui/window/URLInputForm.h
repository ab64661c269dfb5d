#pragma once
// The address window: one address to open, or the open-file dialog instead (result 6).
#include <QLineEdit>
#include <QPushButton>
#include "platform/vcl/ModalDialog.h"

class TURLInputForm : public TModalDialog<TURLInputForm> {
 public:
  static constexpr int ResultOpenFile = 6;
  explicit TURLInputForm(QWidget* owner);
  QLineEdit* Edit1;
  QPushButton *btnOK, *btnCancel, *btnFile;
};

// The FTP window: an ftp:// address with its user and password, opened through the URL reader.
class TFTPOpenForm : public TModalDialog<TFTPOpenForm> {
 public:
  explicit TFTPOpenForm(QWidget* owner);
  // The address with the user and password in it; empty without a host.
  QString Address() const;
  QLineEdit *edtHost, *edtUser, *edtPassword;
  QPushButton* btnOpen;
};

// The page-media window: the media addresses of the web pages a browser shows, to tick and
// open. No browser runs beside this player, so its list starts empty.
class TIEMediaForm : public TModalDialog<TIEMediaForm> {
 public:
  explicit TIEMediaForm(QWidget* owner);
  class QListWidget* CheckList;
  QStringList Checked() const;
};
