#pragma once
// The FTP and page-media open windows.
#include <QLineEdit>
#include <QPushButton>
#include "platform/vcl/ModalDialog.h"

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
