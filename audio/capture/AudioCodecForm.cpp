/*
 * Shows the audio capture window and runs a recording from its start button to the finished file.
 * Sound blocks enter through AudioCaptureBlock, which passes them to the form that AudioCodecForm
 * points to, and CompressAudio encodes them under FLock. The button swaps between recording and
 * stopping, and each swap goes through endRecording, which drains the coders, completes the file
 * and frees the plug-in's coder. Settings are read at the first show and written at the close,
 * which ends a running recording before it unhooks the form.
 */
#include "audio/capture/AudioCodecForm.h"
#include "foundation/language/MessageTexts.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include "audio/transform/ReSampler.h"
#include "controls/StickyWindow.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Program.h"
#include "platform/win32/Time.h"

QPointer<TAudioCodecForm> AudioCodecForm;

namespace {
// Where both locks are needed, formLock comes first and FLock inside it, as in AudioCaptureBlock.
// The form's own code takes them one after the other, never nested, so the two threads cannot wait
// on each other.
std::mutex formLock;  // AudioCodecForm against the streaming thread
std::atomic<bool> wanted{false}, wantedAfter{true};
}  // namespace

bool AudioCaptureWanted(bool* afterEffects) {
  if (afterEffects) *afterEffects = wantedAfter;
  return wanted;
}

// The lock is held for the whole block: the form cannot be destroyed while it compresses, as its
// destructor needs formLock to clear the pointer.
void AudioCaptureBlock(const void* pcm, int len, int bps, int nch, int srate, bool isFloat) {
  std::lock_guard lock(formLock);
  if (AudioCodecForm) AudioCodecForm->CompressAudio(pcm, len, bps, nch, srate, isFloat);
}

namespace {
const QString kSystemAcmItem = QStringLiteral("*시스템 ACM코덱 사용");
constexpr std::size_t kOutputRoom = 1 << 20;

// The number ties FormShow to saveSettings: 0 encoder item, 1 compressor type, 2 capture at start,
// 3 downmix, 4 which half is chosen, 5 format, 6 capture after effects. Renumbering on one side
// would read back another control's value.
QString settingName(int i) { return QStringLiteral("AudioCaptureInfo%1").arg(i); }

void putLE32(QFile& f, qint64 at, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  f.seek(at);
  f.write(b, 4);
}
}  // namespace

TAudioCodecForm::TAudioCodecForm(TCaptureHost* host, QWidget* parent) : QWidget(parent, Qt::Tool), FHost(host) {
  setObjectName(QStringLiteral("AudioCodecForm"));
  setWindowTitle(QStringLiteral("음성 캡처"));
  // The form deletes itself once closed, so it has to live on the heap and no plain pointer to it
  // may be used past the close.
  setAttribute(Qt::WA_DeleteOnClose);
  FCompressedMem.resize(kOutputRoom);
  auto* grid = new QGridLayout(this);
  auto named = [](QWidget* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
  };
  grid->addWidget(named(new QLabel(QStringLiteral("파일 이름:")), "Label2"), 0, 0);
  FilenameEdit1 = new QLineEdit;
  named(FilenameEdit1, "FilenameEdit1");
  auto* browse = new QToolButton;
  browse->setText(QStringLiteral("..."));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(FilenameEdit1);
  nameRow->addWidget(browse);
  grid->addLayout(nameRow, 0, 1, 1, 3);
  grid->addWidget(named(new QLabel(QStringLiteral("압축포멧:")), "TntLabel7"), 1, 0);
  TntRadioButton1 = new QRadioButton(QStringLiteral("윈엠프 호완 압축:"));
  named(TntRadioButton1, "TntRadioButton1");
  ComboBox1 = new QComboBox;
  named(ComboBox1, "ComboBox1");
  Button2 = new QPushButton(QStringLiteral("..."));
  named(Button2, "Button2");
  grid->addWidget(TntRadioButton1, 2, 0);
  grid->addWidget(ComboBox1, 2, 1, 1, 2);
  grid->addWidget(Button2, 2, 3);
  TntRadioButton2 = new QRadioButton(QStringLiteral("시스템 압축기:"));
  named(TntRadioButton2, "TntRadioButton2");
  TntComboBox3 = new QComboBox;
  named(TntComboBox3, "TntComboBox3");
  TntComboBox4 = new QComboBox;
  named(TntComboBox4, "TntComboBox4");
  grid->addWidget(TntRadioButton2, 3, 0);
  grid->addWidget(TntComboBox3, 3, 1, 1, 3);
  grid->addWidget(TntComboBox4, 4, 1, 1, 3);
  for (QComboBox* c : {ComboBox1, TntComboBox3, TntComboBox4}) c->setMaxVisibleItems(20);
  TntCheckBox1 = new QCheckBox(QStringLiteral("2채널로 다운 믹스"));
  named(TntCheckBox1, "TntCheckBox1");
  CheckBox1 = new QCheckBox(QStringLiteral("재생시작시 자동으로 캡쳐"));
  named(CheckBox1, "CheckBox1");
  TntCheckBox2 = new QCheckBox(QStringLiteral("음성 처리 후 캡쳐"));
  named(TntCheckBox2, "TntCheckBox2");
  grid->addWidget(TntCheckBox1, 5, 0, 1, 2);
  grid->addWidget(CheckBox1, 5, 2, 1, 2);
  grid->addWidget(TntCheckBox2, 6, 0, 1, 2);
  auto* encoded = new QGroupBox(QStringLiteral("Encoded Info"));
  named(encoded, "GroupBox1");
  auto* encodedGrid = new QGridLayout(encoded);
  encodedGrid->addWidget(named(new QLabel(QStringLiteral("PCM Bytes:")), "Label4"), 0, 0);
  Label6 = new QLabel(QStringLiteral("0"));
  named(Label6, "Label6");
  encodedGrid->addWidget(Label6, 0, 1);
  encodedGrid->addWidget(named(new QLabel(QStringLiteral("Output Bytes:")), "Label5"), 1, 0);
  Label7 = new QLabel(QStringLiteral("0"));
  named(Label7, "Label7");
  encodedGrid->addWidget(Label7, 1, 1);
  auto* source = new QGroupBox(QStringLiteral("Source Info"));
  named(source, "GroupBox2");
  auto* sourceBox = new QVBoxLayout(source);
  Label9 = new QLabel(QStringLiteral("Unknown"));
  named(Label9, "Label9");
  Label9->setAlignment(Qt::AlignCenter);
  sourceBox->addWidget(Label9);
  grid->addWidget(encoded, 7, 0, 1, 2);
  grid->addWidget(source, 7, 2, 1, 2);
  Button3 = new QPushButton(QStringLiteral("시작(&S)"));
  named(Button3, "Button3");
  Button1 = new QPushButton(QStringLiteral("닫기(&C)"));
  named(Button1, "Button1");
  grid->addWidget(Button3, 8, 2);
  grid->addWidget(Button1, 8, 3);
  TntRadioButton2->setChecked(true);
  TntCheckBox1->setChecked(true);
  TntCheckBox2->setChecked(true);
  CheckBox1->setChecked(false);
  StickyWindow1 = std::make_unique<TStickyWindow>(this);
  StickyWindow1->SetSlack(10);
  StickyWindow1->IsDocker = false;
  // This box stays enabled while recording, so a change takes effect at once instead of at the
  // next start.
  connect(TntCheckBox2, &QCheckBox::toggled, this, [](bool on) { wantedAfter = on; });
  Timer1.setInterval(100);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // activated fires for the user's choice only; FormShow, which sets the index in code, calls the
  // handlers itself.
  connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox1Select(); });
  connect(TntComboBox3, qOverload<int>(&QComboBox::activated), this, [this] { TntComboBox3Select(); });
  connect(TntRadioButton1, &QRadioButton::toggled, this, [this] { TntRadioButton1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { close(); });
  connect(FilenameEdit1, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.size() > 249) FilenameEdit1->setText(text.left(249));
  });
  connect(FilenameEdit1, &QLineEdit::editingFinished, this, [this] { FilenameEdit1Exit(); });
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString name = QFileDialog::getSaveFileName(this, QString(), FilenameEdit1->text(),
                                                      QStringLiteral("Audio File(*.MP3 *.AAC *.OGG *.WAV);;All files (*)"));
    if (!name.isEmpty()) SetFileName(name);
  });
  if (FHost) FHost->LoadLanguage(this);
  Timer1.start();
}

// Clears the pointer first, so no new block can come in, then takes FLock for the file and the
// encoder list. The check leaves pointer and flag alone when they belong to another form, or when
// a close has already cleared them.
TAudioCodecForm::~TAudioCodecForm() {
  {
    std::lock_guard lock(formLock);
    if (AudioCodecForm == this) {
      wanted = false;
      AudioCodecForm = nullptr;
    }
  }
  std::lock_guard lock(FLock);
  FFileStream.Close();
  FreeEncoderList(FWinampAudioCodec);
}

bool TAudioCodecForm::CaptureAfterEffects() const { return TntCheckBox2->isChecked(); }
bool TAudioCodecForm::CaptureAtStart() const { return CheckBox1->isChecked(); }
QString TAudioCodecForm::FileName() const { return FilenameEdit1->text(); }
// The text is read back because the field may have cut it: a name of 260 characters leaves 249 in
// both the field and Fstr.
void TAudioCodecForm::SetFileName(const QString& name) {
  FilenameEdit1->setText(name);
  Fstr = FilenameEdit1->text();
}

void TAudioCodecForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once per form: showing it again after a hide must not overwrite the choices made.
  if (!FShownOnce) FormShow();
  FShownOnce = true;
}

void TAudioCodecForm::FormShow() {
  std::lock_guard lock(FLock);
  // The plug-ins load first, as the list below takes its items from 1 up from them: item i is
  // plug-in i - 1.
  LoadEncoderList(GetProgramFolder() + QStringLiteral("PlugIns"), FWinampAudioCodec);
  try {
    if (FHost && FilenameEdit1->text().isEmpty()) SetFileName(FHost->CaptureFileName(QStringLiteral("MP3"), 1));
  } catch (...) {
  }
  TStoreKeyBlock key(OptionAreaPath());
  const bool open = key.Open();
  ComboBox1->clear();
  ComboBox1->addItem(kSystemAcmItem, 1);
  for (const TEncoderData& e : FWinampAudioCodec) ComboBox1->addItem(e.Descript);
  // -1 means nothing is stored. Then the last entry naming MP3 wins, as the loop does not stop at
  // a hit: with hits at 2 and 4 it picks 4, with none item 0. A stored index past the list, say 6
  // with 5 items, also falls back to 0.
  const int saved = open ? ReadOptionInteger(settingName(0), -1) : -1;
  int pick = 0;
  if (saved < 0) {
    for (int i = 1; i < ComboBox1->count(); ++i)
      if (ComboBox1->itemText(i).contains(QStringLiteral("MP3"))) pick = i;
  } else if (saved < ComboBox1->count()) {
    pick = saved;
  }
  ComboBox1->setCurrentIndex(pick);
  ComboBox1Select();
  if (TntComboBox3->count() == 0) {
    const int type = open ? ReadOptionInteger(settingName(1), 0) : 0;
    // With 5 known types a stored 7 forces a scan; if it is still out of range after that, type 0
    // is taken.
    if (FSysCompressor.TypeCount() == 0 || FSysCompressor.TypeCount() <= type) FSysCompressor.ScanACMList();
    for (int i = 0; i < FSysCompressor.TypeCount(); ++i) TntComboBox3->addItem(FSysCompressor.TypeName(i));
    TntComboBox3->setCurrentIndex(type >= 0 && type < TntComboBox3->count() ? type : 0);
    // Fills the format list for that type, so it has to run before the stored format is applied.
    TntComboBox3Select();
    const int format = open ? ReadOptionInteger(settingName(5), 0) : 0;
    if (format >= 0 && format < TntComboBox4->count()) TntComboBox4->setCurrentIndex(format);
    CheckBox1->setChecked(open && ReadOptionBool(settingName(2), false));
    TntCheckBox1->setChecked(!open || ReadOptionBool(settingName(3), true));
    const bool system = !open || ReadOptionBool(settingName(4), true);
    TntRadioButton2->setChecked(system);
    TntRadioButton1->setChecked(!system);
    TntCheckBox2->setChecked(!open || ReadOptionBool(settingName(6), true));
  }
  key.Close();
  // Both handlers rewrite the file name's extension and both may have run above, so the chosen
  // half runs last and its extension stays.
  if (TntRadioButton2->isChecked())
    TntComboBox3Select();
  else
    ComboBox1Select();
  TntRadioButton1Click();
  FOldCaption = windowTitle();
  FOldTime = 0;
}

// Only the last suffix is replaced: a.b.mp3 with .OGG becomes a.b.OGG. A bare name gets ./ in
// front, as its path is the current folder; an empty name stays empty.
void TAudioCodecForm::setExtension(const QString& ext) {
  const QString name = FilenameEdit1->text();
  if (name.isEmpty()) return;
  const QFileInfo info(name);
  SetFileName(info.path() + u'/' + info.completeBaseName() + ext);
}

void TAudioCodecForm::ComboBox1Select() {
  const int i = ComboBox1->currentIndex();
  if (i == 0)
    setExtension(QStringLiteral(".Wav"));
  else if (i > 0 && i - 1 < int(FWinampAudioCodec.size()))
    setExtension(u'.' + EncoderExtension(FWinampAudioCodec[std::size_t(i - 1)].FourCC));
}

void TAudioCodecForm::TntComboBox3DropDown() {
  if (!FSysCompressor.NeedScan()) return;
  FSysCompressor.ScanACMList();
  // clear() drops the selection, so the index is kept aside and set again; setting it in code does
  // not run TntComboBox3Select.
  const int keep = TntComboBox3->currentIndex();
  TntComboBox3->clear();
  for (int i = 0; i < FSysCompressor.TypeCount(); ++i) TntComboBox3->addItem(FSysCompressor.TypeName(i));
  TntComboBox3->setCurrentIndex(keep);
}

void TAudioCodecForm::TntComboBox3Select() {
  const int index = TntComboBox3->currentIndex();
  // The formats are reloaded only when the type has changed. A call with the same type, as at the
  // start of a recording, thus keeps the chosen format and only refreshes the extension.
  if (index != ComboIdx) {
    ComboIdx = index;
    FSysCompressor.FUseRaw = false;
    FSysCompressor.SelectType(index);
    TntComboBox4->clear();
    for (int i = 0; i < FSysCompressor.FormatCount(); ++i) TntComboBox4->addItem(FSysCompressor.FormatName(i));
    if (TntComboBox4->currentIndex() < 0 && TntComboBox4->count() > 0) TntComboBox4->setCurrentIndex(0);
  }
  switch (FSysCompressor.BuiltInType()) {
    case batMP3: setExtension(QStringLiteral(".MP3")); break;
    case batVorbis: setExtension(QStringLiteral(".OGG")); break;
    case batAAC: setExtension(QStringLiteral(".AAC")); break;
    default: setExtension(QStringLiteral(".WAV")); break;
  }
}

void TAudioCodecForm::TntRadioButton1Click() {
  const bool plugins = TntRadioButton1->isChecked();
  ComboBox1->setEnabled(plugins);
  Button2->setEnabled(plugins);
  TntComboBox3->setEnabled(!plugins);
  TntComboBox4->setEnabled(!plugins);
}

void TAudioCodecForm::Button2Click() {
  const int i = ComboBox1->currentIndex();
  if (i < 0) return;
  if (i == 0) {
    FAudioCompressor.Configure(nullptr);
    return;
  }
  if (i - 1 >= int(FWinampAudioCodec.size())) return;
  const TEncoderData& e = FWinampAudioCodec[std::size_t(i - 1)];
  if (!e.ConfigAudio3) return;
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("AudioEncoderForm"));
  dialog.setWindowTitle(e.Descript);
  auto* box = new QVBoxLayout(&dialog);
  auto* ok = new QDialogButtonBox(&dialog);
  QPushButton* button = ok->addButton(QStringLiteral("확인(&O)"), QDialogButtonBox::AcceptRole);
  button->setDefault(true);
  connect(ok, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  // Escape closes it with the same answer.
  connect(&dialog, &QDialog::rejected, &dialog, [&dialog] { dialog.setResult(QDialog::Accepted); });
  if (FHost) FHost->LoadLanguage(&dialog);
  const QByteArray ini = (FHost ? FHost->WinampIniFile() : QString()).toUtf8();
  QWidget* page = e.ConfigAudio3(&dialog, e.Hinst, e.FourCC, ini.constData());
  if (page) box->addWidget(page);
  box->addWidget(ok);
  dialog.exec();
  // The layout has made the page a child of the dialog. Deleting it first takes it out of the
  // dialog's children, so it is not freed twice; a null page is fine.
  delete page;
}

void TAudioCodecForm::FilenameEdit1Exit() {
  const QString name = FilenameEdit1->text();
  if (!QFileInfo(QFileInfo(name).path()).isDir())
    FilenameEdit1->setText(Fstr);
  Fstr = FilenameEdit1->text();
}

// Finishes the running recording and also clears leftovers before a new one. Its callers hold
// FLock. The order is fixed: drain while the file is open, complete the lengths, close the
// compressors, then finish and delete the plug-in's coder.
void TAudioCodecForm::endRecording() {
  // The encoders' tails first: plug-ins through a drain call, the compressors through Drain.
  try {
    CompressAudio(nullptr, 0, 16, FInNumch ? int(FInNumch) : 2, FInSRate ? int(FInSRate) : 44100, false);
  } catch (...) {
  }
  const bool wave = FUseWaveFormat;
  const std::int64_t dataAt = FWaveHeaderPosition;
  FFileStream.Close([&](QFile& f) {
    if (!wave) return;
    const qint64 size = f.size();
    f.seek(0);
    f.write("RIFF", 4);
    // Both lengths leave out what comes before their content: for a file of 1046 bytes with the
    // data chunk at 38, RIFF gets 1038 and data 1000.
    putLE32(f, 4, quint32(size - 8));
    f.seek(8);
    f.write("WAVE", 4);
    f.seek(dataAt);
    f.write("data", 4);
    putLE32(f, dataAt + 4, quint32(size - dataAt - 8));
  });
  FAudioCompressor.CloseCompress();
  FSysCompressor.CloseCompress();
  FSrcMemory.clear();
  FSrcMemory.shrink_to_fit();
  // The plug-in's finish call gets the file by name, so it comes after the close above, and before
  // the coder it is handed is deleted.
  if (!FSelectAcm && FSelectItem > 0 && FSelectItem - 1 < int(FWinampAudioCodec.size()) && FCodec) {
    const TEncoderData& e = FWinampAudioCodec[std::size_t(FSelectItem - 1)];
    try {
      if (e.FinishAudio3) e.FinishAudio3(FSelectFile.toUtf8().constData(), FCodec);
    } catch (...) {
    }
  }
  delete FCodec;
  FCodec = nullptr;
}

void TAudioCodecForm::Button3Click() {
  if (TntComboBox4->count() == 0) return;
  // Held for the whole switch, so a block sees either the old recording's settings or the new
  // one's, not a mixture.
  std::lock_guard lock(FLock);
  FTag = FTag == 1 ? 0 : 1;
  const bool recording = FTag == 1;
  if (recording) {
    if (TntRadioButton2->isChecked())
      TntComboBox3Select();
    else
      ComboBox1Select();
  }
  // Runs at a start too. It must come before the fields below are set, since it drains and
  // finishes with the old FSelectItem, FUseSystem and FSelectFile.
  endRecording();
  FInSRate = 0;
  FPCMByte = 0;
  FCompressedByte = 0;
  FUseWaveFormat = false;
  FSelectItem = ComboBox1->currentIndex();
  FSelectAcm = FSelectItem == 0;
  FSelectFile = FilenameEdit1->text();
  FUseSystem = TntRadioButton2->isChecked();
  FFormatIndex = std::max(0, TntComboBox4->currentIndex());
  FStarting = recording;
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, TntComboBox3, TntComboBox4, FilenameEdit1, Button2, TntRadioButton1,
                                                    TntRadioButton2, TntCheckBox1})
    w->setEnabled(!recording);
  if (!recording) TntRadioButton1Click();
  FDownSample = TntCheckBox1->isChecked();
  Button3->setText(recording ? CaptureStopCaption : CaptureStartCaption);
  FOldTime = recording ? GetTickCount() : 0;
  wanted = recording;
  wantedAfter = TntCheckBox2->isChecked();
  setWindowTitle(FOldCaption.isEmpty() ? windowTitle() : FOldCaption);
  // CompressAudio compares only the source rate before it reuses the resampler, so without this a
  // changed target rate would go unnoticed.
  FAudioReSample.reset();
}

void TAudioCodecForm::Timer1Timer() {
  if (FInSRate > 0)
    Label9->setText(QStringLiteral("%1Hz, %2Ch, %3Bits").arg(QLocale::system().toString(int(FInSRate))).arg(int(FInNumch)).arg(int(FInBps)));
  else
    Label9->setText(QStringLiteral("Unknown"));
  Label6->setText(QLocale::system().toString(qlonglong(FPCMByte)));
  Label7->setText(QLocale::system().toString(qlonglong(FCompressedByte)));
  if (FTag == 1 && FOldTime) {
    if (FOldCaption.isEmpty()) FOldCaption = windowTitle();
    // Built from the saved caption, so each tick replaces the time instead of adding another.
    // 65500 ms count as 65 seconds.
    setWindowTitle(FOldCaption + QStringLiteral(" - ") + SecondsToMinSecText(std::int32_t((GetTickCount() - FOldTime) / 1000), false));
  }
}

void TAudioCodecForm::saveSettings() {
  TStoreKeyBlock key(OptionAreaPath());
  if (!key.Open()) return;
  SettingsStore->WriteInteger(settingName(0), ComboBox1->currentIndex());
  SettingsStore->WriteInteger(settingName(1), TntComboBox3->currentIndex());
  SettingsStore->WriteBool(settingName(2), CheckBox1->isChecked());
  SettingsStore->WriteBool(settingName(3), TntCheckBox1->isChecked());
  SettingsStore->WriteBool(settingName(4), TntRadioButton2->isChecked());
  SettingsStore->WriteInteger(settingName(5), TntComboBox4->currentIndex());
  SettingsStore->WriteBool(settingName(6), TntCheckBox2->isChecked());
}

void TAudioCodecForm::closeEvent(QCloseEvent* event) {
  if (FFileStream.IsOpen() &&
      MessageBoxW(nullptr, RecordingQuitQueryMsg, windowTitle(), MB_YESNO | MB_ICONWARNING) != IDYES) {
    event->ignore();
    return;
  }
  saveSettings();
  {
    std::lock_guard lock(FLock);
    if (FTag == 1) {
      FTag = 0;
      endRecording();
    }
    // Freed only after endRecording, which still calls the plug-in through this list.
    FreeEncoderList(FWinampAudioCodec);
  }
  {
    // FLock has been released by now, which keeps the lock order. A block that slips in between
    // finds FTag at 0 and is dropped; once the pointer is null, none reaches the form.
    std::lock_guard lock(formLock);
    wanted = false;
    if (AudioCodecForm == this) AudioCodecForm = nullptr;
  }
  QWidget::closeEvent(event);
}
