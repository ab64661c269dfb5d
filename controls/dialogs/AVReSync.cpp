#include "controls/dialogs/AVReSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "controls/StatusTrackBar.h"
#include "controls/dialogs/ToolDialogHost.h"

TAVResyncForm::TAVResyncForm(QWidget* owner, std::function<int()> getDelay, std::function<void(int)> setDelay)
    : TModalDialog<TAVResyncForm>(owner, Qt::Tool), FGetDelay(std::move(getDelay)), FSetDelay(std::move(setDelay)) {
  setObjectName(QStringLiteral("AVResyncForm"));
  setWindowTitle(QStringLiteral("오디오/비디오 동기화 맞추기"));
  auto* text = new QLabel(QStringLiteral("동기화가 어긋나 있는 동영상에서 오디오의 시간을 조절 해\n"
                                         "동기화를 맞춥니다. 이 설정은 저장되지 않으며 임시적입니다."),
                          this);
  text->setObjectName(QStringLiteral("TntLabel1"));
  TrackBar1 = new TStatusTrackBar(this);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setMinimumSize(405, 36);
  TrackBar1->setRange(-2000, 2000);
  TrackBar1->setTickInterval(100);
  TrackBar1->setPageStep(100);
  ValueLabel = new QLabel(this);
  ValueLabel->setObjectName(QStringLiteral("ValueLabel"));
  TrackBar1->SetFormat(QStringLiteral("%.0f ms"));
  TrackBar1->SetDevider(0.1);
  TrackBar1->SetTntLabel(ValueLabel);
  if (FGetDelay) TrackBar1->setValue(FGetDelay() / 10);
  TrackBar1->OnChange = [this] {
    if (FSetDelay) FSetDelay(TrackBar1->value() * 10);
  };
  DefaultButton = new QPushButton(QStringLiteral("기본"), this);
  DefaultButton->setObjectName(QStringLiteral("DefaultButton"));
  CloseButton = new QPushButton(QStringLiteral("닫기(&C)"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  connect(DefaultButton, &QPushButton::clicked, this, [this] { TrackBar1->setValue(0); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  // Laid out, so that a language with a longer text gets the room it needs.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(text);
  layout->addWidget(TrackBar1);
  layout->addWidget(ValueLabel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(DefaultButton);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  ApplyToolLanguage(this);
}

void TAVResyncForm::showEvent(QShowEvent* event) {
  TModalDialog<TAVResyncForm>::showEvent(event);
  TrackBar1->setFocus();
}
