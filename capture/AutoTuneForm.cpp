/*
 * Builds the application-modal scan window in code, a text line above a right-aligned button, and
 * lets the caller replace the text as the scan proceeds.
 */
#include "capture/AutoTuneForm.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAutoTuneForm::TAutoTuneForm(QWidget* owner) : QWidget(owner, Qt::Dialog) {
  setObjectName(QStringLiteral("AutoTuneForm"));
  setWindowTitle(QStringLiteral("채널 검색"));
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  ProgressLabel = new QLabel(this);
  ProgressLabel->setObjectName(QStringLiteral("TntLabel1"));
  ProgressLabel->setMinimumWidth(280);
  CancelButton = new QPushButton(QStringLiteral("취소"), this);
  CancelButton->setObjectName(QStringLiteral("TntButton1"));
  layout->addWidget(ProgressLabel);
  layout->addWidget(CancelButton, 0, Qt::AlignRight);
  // Pressing only records the request: the window stays open, and nothing in this class resets the
  // tag.
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelTag = 1; });
}

void TAutoTuneForm::SetProgress(const QString& text) { ProgressLabel->setText(text); }
