/*
 * Builds the playback information window with empty widgets; its report, decoder buttons and
 * format labels are filled from outside through the public pointers.
 */
#include "player/ui/window/MediaInfoForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TMediaInfoForm::TMediaInfoForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("MediaInfoForm"));
  setWindowTitle(QString::fromUtf16(u"고급 재생 정보"));
  // Closing deletes the form, so it must be created with new, and neither it nor its widget
  // pointers may be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new QGridLayout(this);
  VideoDecoderButton = new QPushButton(this);
  AudioDecoderButton = new QPushButton(this);
  VideoFormatLabel = new QLabel(this);
  AudioFormatLabel = new QLabel(this);
  VideoDecoderButton->setObjectName(QStringLiteral("Button1"));
  AudioDecoderButton->setObjectName(QStringLiteral("Button2"));
  for (QLabel* l : {VideoFormatLabel, AudioFormatLabel}) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(VideoDecoderButton, 0, 0);
  grid->addWidget(VideoFormatLabel, 0, 1);
  grid->addWidget(AudioDecoderButton, 1, 0);
  grid->addWidget(AudioFormatLabel, 1, 1);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  // Without wrapping, a long report line stays on one row and scrolls sideways.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  grid->addWidget(Memo1, 2, 0, 1, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The standard Close button has the reject role, so its click arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  grid->addWidget(buttons, 3, 0, 1, 2);
  resize(560, 520);
}
