/*
 * Builds the dialog with an empty flat channel list, a format box and a Close button. The rows
 * come from TMainForm::FillWDMChannelList, which finds the dialog through the global pointer that
 * the menu handler sets while the dialog runs.
 */
#include "player/ui/window/WDMMagForm.h"
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QVBoxLayout>
#include "player/ui/commands/TvStandards.h"

TWDMMagForm* WDMMagForm = nullptr;

TWDMMagForm::TWDMMagForm(QWidget* owner) : TModalDialog<TWDMMagForm>(owner) {
  setObjectName(QStringLiteral("WDMMagForm"));
  setWindowTitle(QStringLiteral("WDM(TV) 설정"));
  auto* layout = new QVBoxLayout(this);
  ChannelList = new QTreeWidget(this);
  ChannelList->setObjectName(QStringLiteral("ChannelList"));
  ChannelList->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Name"), QStringLiteral("TV"), QStringLiteral("#")});
  ChannelList->setRootIsDecorated(false);
  layout->addWidget(ChannelList);
  TVFormatBox = new QComboBox(this);
  TVFormatBox->setObjectName(QStringLiteral("TVFormatBox"));
  // Entry n must stay the name of bit n, because the list filling uses a bit number as the entry
  // index.
  for (int bit = 0; bit < 20; ++bit) TVFormatBox->addItem(AnalogVideoStandardName(bit));
  layout->addWidget(TVFormatBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(420, 360);
}
