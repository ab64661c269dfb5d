#include "player/ui/window/ImageOffsetDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

TImageOffsetForm::TImageOffsetForm(QWidget* owner, const QStringList& ratios) : TModalDialog(owner) {
  setObjectName(QStringLiteral("ImageOffsetForm"));
  setWindowTitle(QString::fromUtf16(u"영상여백(옵셋)설정"));
  auto* form = new QFormLayout(this);
  static const char16_t* const labels[6] = {u"위(%)", u"왼쪽(%)", u"오른쪽(%)", u"아래(%)", u"위(픽셀)", u"아래(픽셀)"};
  for (std::size_t i = 0; i < FEdits.size(); ++i) {
    FEdits[i] = new QSpinBox(this);
    FEdits[i]->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
    FEdits[i]->setRange(i < 4 ? -90 : -2000, i < 4 ? 200 : 2000);
    auto* label = new QLabel(QString::fromUtf16(labels[i]), this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    form->addRow(label, FEdits[i]);
  }
  FNoMarginCaption = new QCheckBox(QString::fromUtf16(u"자막이 있을 때만 아래 여백 사용"), this);
  FNoMarginCaption->setObjectName(QStringLiteral("CheckBox180"));
  form->addRow(FNoMarginCaption);
  FExtend = new QComboBox(this);
  FExtend->setObjectName(QStringLiteral("ComboBox32"));
  FExtend->addItem(QString::fromUtf16(u"확장기능 사용하지 않음"));
  FExtend->addItems(ratios);
  form->addRow(FExtend);
  auto* posRow = new QHBoxLayout;
  FPos = new QSlider(Qt::Horizontal, this);
  FPos->setObjectName(QStringLiteral("TrackBar1"));
  FPos->setRange(0, 100);
  auto* centre = new QPushButton(QStringLiteral("C"), this);
  posRow->addWidget(FPos);
  posRow->addWidget(centre);
  form->addRow(posRow);
  connect(FPos, &QSlider::valueChanged, this, [this](int v) {
    if (OnMarginPos) OnMarginPos(v);
  });
  connect(centre, &QPushButton::clicked, this, [this] { FPos->setValue(50); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* apply = buttons->addButton(QString::fromUtf16(u"적용(&A)"), QDialogButtonBox::ApplyRole);
  apply->setObjectName(QStringLiteral("ApplyButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(apply, &QPushButton::clicked, this, [this] {
    if (OnApply) OnApply(Values());
  });
  form->addRow(buttons);
}

void TImageOffsetForm::SetValues(const TImageOffsetValues& v) {
  for (std::size_t i = 0; i < FEdits.size(); ++i) FEdits[i]->setValue(v.Margins[i]);
  FNoMarginCaption->setChecked(v.NoMarginCaption);
  FExtend->setCurrentIndex(std::clamp(v.ExtendMode, 0, FExtend->count() - 1));
  const QSignalBlocker quiet(FPos);
  FPos->setValue(v.MarginPos);
}

TImageOffsetValues TImageOffsetForm::Values() const {
  TImageOffsetValues v;
  for (std::size_t i = 0; i < FEdits.size(); ++i) v.Margins[i] = FEdits[i]->value();
  v.NoMarginCaption = FNoMarginCaption->isChecked();
  v.ExtendMode = FExtend->currentIndex();
  v.MarginPos = FPos->value();
  return v;
}
