#include "player/PlayListForm.h"
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPlayListForm, "rerudoza.playlistform")

TPlayListForm* PlayListForm = nullptr;

TPlayListForm::TPlayListForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PlayListForm"));
  resize(320, 360);
  OldPlayList = new QListWidget(this);
  OldPlayList->setObjectName(QStringLiteral("OldPlayList"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(OldPlayList);
  const QFont font = OldPlayList->font();
  OldPlayListFontName = font.family();
  OldPlayListFontSize = font.pointSize();
  AlphaBlendValue = 255;
  BindPlayListFormOptionFields(this);
}

TPlayListForm::~TPlayListForm() {
  BindPlayListFormOptionFields(nullptr);
  if (PlayListForm == this) PlayListForm = nullptr;
}

void TPlayListForm::ListToList(TMyWideStrings& list, bool check) {
  QStringList items;
  for (int i = 0; i < list.GetCount(); ++i) items << list.Get(i);
  const QString call = QStringLiteral("ListToList [%1] %2").arg(items.join(QStringLiteral(", "))).arg(check);
  ReceivedCalls << call;
  qCInfo(lcPlayListForm).noquote() << call;
}
