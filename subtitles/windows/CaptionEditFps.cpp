/*
 * Edits a list of named frame-rate pairs and re-times the current subtitle model by the pair in
 * the boxes. FList holds the presets and the list box draws from it by row, so a change to FList
 * must be followed by SetCount or a viewport update. Selecting a row copies its preset into the
 * boxes, and edits in the boxes go straight back into that preset; FFilling keeps the first
 * direction from setting off the second. Presets are read from the settings store on showing and
 * written back on closing.
 */
#include "subtitles/windows/CaptionEditFps.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include "foundation/options/OptionKeys.h"
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/FrameRateConversion.h"
#include "subtitles/windows/SubtitleWindowHost.h"

namespace {
QString presetKey() { return SettingsRegistryKey + QStringLiteral("FPSConvList"); }

// The box is editable, so the listed rates are suggestions; whatever text is typed is stored as it
// is and becomes a number in ReadFrameRateText when the conversion is applied.
QComboBox* rateBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->addItems({QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("23.976"), QStringLiteral("24"),
                 QStringLiteral("25"), QStringLiteral("29.97"), QStringLiteral("30")});
  return box;
}
}  // namespace

TCaptionEditFpsForm::TCaptionEditFpsForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("CaptionEditFpsForm"));
  setWindowTitle(QStringLiteral("자막 FPS 편집"));
  TntListBox1 = new TVirtualListBox(this, false);
  TntListBox1->setObjectName(QStringLiteral("TntListBox1"));
  TntListBox1->SetItemHeight(fontMetrics().height() + 4);
  TntListBox1->OnDrawItem = [this](QPainter& c, int row, const QRect& r, bool selected) {
    c.fillRect(r, selected ? palette().highlight() : palette().base());
    c.setPen(selected ? palette().highlightedText().color() : palette().text().color());
    // The name is looked up in FList at paint time; the range test covers a paint that arrives
    // while the row count and FList differ.
    if (row >= 0 && row < int(FList.size())) c.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter, FList[std::size_t(row)]->name);
  };
  TntListBox1->OnClick = [this] { SelectPreset(TntListBox1->ItemIndex()); };
  const auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a dialog are auto-default unless told otherwise; with that off, Enter in the name
    // box presses Button6.
    b->setAutoDefault(false);
    return b;
  };
  Button1 = button("Button1", "추가(&A)");
  Button2 = button("Button2", "삭제(&D)");
  Button3 = button("Button3", "위로(&U)");
  Button4 = button("Button4", "아래로(&L)");
  Button5 = button("Button5", "적용(&A)");
  Button6 = button("Button6", "닫기(&O)");
  Button6->setDefault(true);
  TntEdit1 = new QLineEdit(this);
  TntEdit1->setObjectName(QStringLiteral("TntEdit1"));
  // TntComboBox3 holds the source rate and TntComboBox2 the target, the reverse of what their
  // numbers suggest.
  TntComboBox3 = rateBox(this, "TntComboBox3");
  TntComboBox2 = rateBox(this, "TntComboBox2");
  auto* grid = new QGridLayout(this);
  grid->addWidget(TntListBox1, 0, 0, 4, 1);
  grid->addWidget(Button1, 0, 1);
  grid->addWidget(Button2, 1, 1);
  grid->addWidget(Button3, 2, 1);
  grid->addWidget(Button4, 3, 1);
  const char* labels[] = {"이름:", "기준 fps:", "바꿀 fps:"};
  QWidget* boxes[] = {TntEdit1, TntComboBox3, TntComboBox2};
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(QString::fromUtf8(labels[i]), this);
    l->setObjectName(QStringLiteral("TntLabel%1").arg(i + 1));
    grid->addWidget(l, 4 + i, 0);
    grid->addWidget(boxes[i], 4 + i, 1);
  }
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(Button5);
  row->addWidget(Button6);
  grid->addLayout(row, 7, 0, 1, 2);
  connect(Button1, &QPushButton::clicked, this, [this] { AddPreset(); });
  connect(Button2, &QPushButton::clicked, this, [this] { DeletePreset(); });
  connect(Button3, &QPushButton::clicked, this, [this] { MovePreset(-1); });
  connect(Button4, &QPushButton::clicked, this, [this] { MovePreset(1); });
  connect(Button5, &QPushButton::clicked, this, [this] { ApplyConversion(); });
  connect(Button6, &QPushButton::clicked, this, &QDialog::accept);
  // textEdited reports typing alone, but currentTextChanged also fires on setCurrentText, which is
  // why code that fills the rate boxes has to raise FFilling.
  connect(TntEdit1, &QLineEdit::textEdited, this, [this] { boxesEdited(); });
  for (QComboBox* box : {TntComboBox2, TntComboBox3})
    connect(box, &QComboBox::currentTextChanged, this, [this] { boxesEdited(); });
  if (SubtitleWindowHost) SubtitleWindowHost->LoadLanguage(this);
}

TCaptionEditFpsForm::~TCaptionEditFpsForm() = default;

void TCaptionEditFpsForm::showEvent(QShowEvent* event) {
  TModalDialog::showEvent(event);
  const double rate = SubtitleWindowHost ? SubtitleWindowHost->CurrentVideoFrameRate() : 25.0;
  FFilling = true;
  // Five significant digits bring a measured rate to the form of the listed ones: 29.97003 gives
  // "29.97" and 25.0 gives "25". The boxes must be filled before LoadPresets, which falls back on
  // TntComboBox2.
  for (QComboBox* box : {TntComboBox2, TntComboBox3}) box->setCurrentText(QString::number(rate, 'g', 5));
  FFilling = false;
  LoadPresets();
}

// The presets as the settings store lists its sub-keys, in numeric order: "10" after "9".
void TCaptionEditFpsForm::LoadPresets() {
  FList.clear();
  TStoreKeyBlock key(presetKey(), false);
  QStringList names;
  if (key.Open()) SettingsStore->GetKeyNames(names);
  key.Close();
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const int na = a.toInt(&okA), nb = b.toInt(&okB);
    // Numeric names come before all others, so "9", "10", "abc" is the resulting order.
    if (okA != okB) return okA;
    return okA ? na < nb : a < b;
  });
  for (const QString& name : names) {
    TStoreKeyBlock sub(presetKey() + u'\\' + name, false);
    if (!sub.Open()) continue;
    auto p = std::make_unique<TCaptionFPSPreset>();
    const QString fallback = TntComboBox2->currentText();
    if (!SettingsStore->TryReadString(QStringLiteral("name"), p->name)) p->name = QStringLiteral("New name");
    if (!SettingsStore->TryReadString(QStringLiteral("DstFps"), p->DstFPS)) p->DstFPS = fallback;
    if (!SettingsStore->TryReadString(QStringLiteral("SrcFps"), p->SrcFPS)) p->SrcFPS = fallback;
    FList.push_back(std::move(p));
  }
  TntListBox1->SetCount(int(FList.size()));
}

// The whole preset key is deleted and rewritten as sub-keys 0, 1, 2 and so on in list order.
// Without the deletion, a list cut from five presets to three would leave sub-keys 3 and 4 to come
// back at the next load.
void TCaptionEditFpsForm::SavePresets() {
  if (!SettingsStore) return;
  {
    TStoreKeyBlock root(SettingsRegistryKey, true);
    if (root.Open()) SettingsStore->DeleteKey(presetKey());
  }
  for (std::size_t i = 0; i < FList.size(); ++i) {
    TStoreKeyBlock sub(presetKey() + u'\\' + QString::number(i), true);
    if (!sub.Open()) continue;
    SettingsStore->WriteString(QStringLiteral("name"), FList[i]->name);
    SettingsStore->WriteString(QStringLiteral("DstFPS"), FList[i]->DstFPS);
    SettingsStore->WriteString(QStringLiteral("SrcFPS"), FList[i]->SrcFPS);
  }
}

// Accepting, rejecting and Escape all end in done, so edits are kept however the dialog is closed.
void TCaptionEditFpsForm::done(int result) {
  SavePresets();
  TModalDialog::done(result);
}

void TCaptionEditFpsForm::SelectPreset(int row) {
  if (row < 0 || row >= int(FList.size())) return;
  const TCaptionFPSPreset& p = *FList[std::size_t(row)];
  // Without the flag, setting TntComboBox2 would run boxesEdited, which would write the previous
  // row's source rate from TntComboBox3 into this preset before its own had been shown.
  FFilling = true;
  TntEdit1->setText(p.name);
  TntComboBox2->setCurrentText(p.DstFPS);
  TntComboBox3->setCurrentText(p.SrcFPS);
  FFilling = false;
}

void TCaptionEditFpsForm::boxesEdited() {
  const int row = TntListBox1->ItemIndex();
  if (FFilling || row < 0 || row >= int(FList.size())) return;
  TCaptionFPSPreset& p = *FList[std::size_t(row)];
  const bool renamed = p.name != TntEdit1->text();
  // The values follow the field order of TCaptionFPSPreset: name, DstFPS, SrcFPS.
  p = {TntEdit1->text(), TntComboBox2->currentText(), TntComboBox3->currentText()};
  if (renamed) TntListBox1->viewport()->update();
}

void TCaptionEditFpsForm::AddPreset() {
  FList.push_back(std::make_unique<TCaptionFPSPreset>(
      TCaptionFPSPreset{QStringLiteral("New Preset"), TntComboBox2->currentText(), TntComboBox3->currentText()}));
  TntListBox1->SetCount(int(FList.size()));
  TntListBox1->SetItemIndex(int(FList.size()) - 1);
  SelectPreset(int(FList.size()) - 1);
  TntEdit1->setFocus();
}

void TCaptionEditFpsForm::DeletePreset() {
  const int row = TntListBox1->ItemIndex();
  if (row < 0 || row >= int(FList.size())) return;
  FList.erase(FList.begin() + row);
  TntListBox1->SetCount(int(FList.size()));
  // The selection stays at the same position or moves to the new last row: deleting row 2 of three
  // selects row 1. Deleting the sole preset gives -1, which SelectPreset ignores, so the boxes
  // keep their text.
  const int next = std::min(row, int(FList.size()) - 1);
  TntListBox1->SetItemIndex(next);
  SelectPreset(next);
}

// by is -1 for up and 1 for down; a move past either end does nothing. The selection follows the
// moved preset, so the boxes still match and need no refilling.
void TCaptionEditFpsForm::MovePreset(int by) {
  const int row = TntListBox1->ItemIndex(), other = row + by;
  if (row < 0 || row >= int(FList.size()) || other < 0 || other >= int(FList.size())) return;
  std::swap(FList[std::size_t(row)], FList[std::size_t(other)]);
  TntListBox1->SetItemIndex(other);
  TntListBox1->viewport()->update();
}

// The rates come from the boxes, target first and source second, so a conversion works with no
// preset selected.
void TCaptionEditFpsForm::ApplyConversion() {
  TSmiAnalysis* m = SubtitleWindowHost ? SubtitleWindowHost->GetSmiAnalysis(-1, false) : nullptr;
  if (m) ConvertSubtitleFrameRate(*m, ReadFrameRateText(TntComboBox2->currentText()), ReadFrameRateText(TntComboBox3->currentText()));
}
