/*
 * Builds the settings dialog, fills it from the stored options and writes the choice back. The
 * constructor lists the devices before it calls FormShow, because the combo box is filled from
 * that list and its index is later used to look up the device. OK stores the values and then
 * closes the dialog; Cancel closes it without storing.
 */
#include "audio/renderer/SoundRenderConfigForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include "audio/transform/AudioChainHost.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/dsound/DirectSound.h"

namespace {
QSpinBox* msBox(QWidget* parent, const char* name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  // A spin box clamps what it is given, so a stored time above 10000 shows as 10000 and is written
  // back as that on OK.
  box->setRange(0, 10000);
  box->setSuffix(QStringLiteral(" ms"));
  return box;
}
QGroupBox* group(QWidget* parent, const char* name, const QString& title, QWidget* content) {
  auto* g = new QGroupBox(title, parent);
  g->setObjectName(QLatin1String(name));
  auto* l = new QHBoxLayout(g);
  l->addWidget(content);
  return g;
}
}  // namespace

TSoundRenderConfigForm::TSoundRenderConfigForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SoundRenderConfigForm"));
  setWindowTitle(QStringLiteral("자체 사운드 렌더러 설정"));
  TntComboBox1 = new QComboBox(this);
  TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
  SpinEdit1 = msBox(this, "SpinEdit1");
  SpinEdit2 = msBox(this, "SpinEdit2");
  auto* ok = new QPushButton(QStringLiteral("확인(&O)"), this);
  ok->setObjectName(QStringLiteral("TntButton1"));
  auto* cancel = new QPushButton(QStringLiteral("취소(&C)"), this);
  cancel->setObjectName(QStringLiteral("TntButton2"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group(this, "GroupBox1", QStringLiteral("장치"), TntComboBox1));
  layout->addWidget(group(this, "GroupBox2", QStringLiteral("재생/정지/탐색시 페이딩 시간"), SpinEdit1));
  layout->addWidget(group(this, "GroupBox3", QStringLiteral("재생시작/중지시 페이딩 시간"), SpinEdit2));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] {
    TntButton1Click();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  AudioChainHost().LoadLanguage(this);
  DirectSoundEnumerate([this](const GUID* guid, const QString& description, const QString&) {
    // The enumeration passes a null pointer for the default output; it is kept as GUID_NULL, the
    // same value that stands for no stored device.
    FDeviceList.push_back({description, guid ? *guid : GUID_NULL});
    return true;
  });
  FormShow();
}

void TSoundRenderConfigForm::FormShow() {
  GUID device = GUID_NULL;
  // These stand when the options cannot be opened or hold no such value.
  int fade = 500, cross = 2000;
  TOptionAreaKey key;
  if (key.Open()) {
    GUID g;
    // Text that is not a GUID leaves the default output chosen.
    if (GuidFromString(key.String(QStringLiteral("Device"), QString()), g)) device = g;
    fade = key.Integer(QStringLiteral("FadingSeek"), fade);
    cross = key.Integer(QStringLiteral("FadingCross"), cross);
  }
  TntComboBox1->clear();
  int selected = -1;
  for (size_t i = 0; i < FDeviceList.size(); ++i) {
    TntComboBox1->addItem(FDeviceList[i].Name);
    // The first match wins if a GUID is listed twice.
    if (FDeviceList[i].Guid == device && selected < 0) selected = int(i);
  }
  // A stored device that is no longer present falls back to the first entry; with no devices at
  // all the index stays -1, which selects nothing.
  if (selected < 0 && !FDeviceList.empty()) selected = 0;
  TntComboBox1->setCurrentIndex(selected);
  SpinEdit1->setValue(fade);
  SpinEdit2->setValue(cross);
}

void TSoundRenderConfigForm::TntButton1Click() {
  // Index 0 and -1 both store GUID_NULL, so pressing OK after a fallback replaces the missing
  // device with the default output.
  const int i = TntComboBox1->currentIndex();
  // The first entry is the default output.
  const GUID device = i > 0 && size_t(i) < FDeviceList.size() ? FDeviceList[size_t(i)].Guid : GUID_NULL;
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  key.WriteString(QStringLiteral("Device"), GuidToString(device));
  key.WriteInteger(QStringLiteral("FadingSeek"), SpinEdit1->value());
  key.WriteInteger(QStringLiteral("FadingCross"), SpinEdit2->value());
}
