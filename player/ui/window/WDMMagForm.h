#pragma once
// The channel manager: the channel list (number, name, TV format and its index) and the TV
// formats the decoder offers.
#include <QComboBox>
#include <QTreeWidget>
#include "platform/vcl/ModalDialog.h"

class TWDMMagForm : public TModalDialog<TWDMMagForm> {
 public:
  explicit TWDMMagForm(QWidget* owner);
  QTreeWidget* ChannelList;
  QComboBox* TVFormatBox;
};

// The manager while it is shown, else nil.
extern TWDMMagForm* WDMMagForm;
