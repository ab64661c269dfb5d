/*
 * Builds the capture device window, loads it from the option area and turns its choices into live
 * filters and pins. The constructor creates the widgets, lists the devices and then loads the
 * stored values; OK writes them back before the dialog closes. Loading and saving both end in
 * findDevices, which refills the public filter, pin and name fields from the widgets. Most combo
 * boxes are stored by row number, so the order of their entries is part of the stored format,
 * while devices are stored by name. The getters read the widgets directly and so show edits that
 * are not yet saved.
 */
#include "capture/WDMSetForm.h"

#include "pipeline/dshowutil/PinHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/dshow/BdaInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"

namespace {

// Indexed by network type minus 1, so the order must stay in step with the types 1 to 4 that
// fillDevices uses.
const char* const kNetworkNames[] = {"DVB-C", "DVB-S", "DVB-T", "ATSC"};
// The decoder lists: fixed entries, then the external codec list's entries by position.
constexpr int kExternalEntries = 8;

// A row's label with a name, so that a language file can give its text.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// The object name is set here, as in the other helpers, so that the widget can be found by name;
// the parent owns the widget.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems(items);
  return c;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

// Appends to its own copy of the fixed entries, so the number of fixed entries shifts the external
// ones: external codec 1 is row 2 in the video list, which has two fixed entries, but row 1 in the
// audio list, which has one.
QStringList externalEntries(QStringList fixed) {
  for (int i = 1; i <= kExternalEntries; ++i) fixed << QStringLiteral("외부 코덱 %1").arg(i);
  return fixed;
}

// Brings a stored row into the range the box has now: 7 in a box of five entries selects row 4,
// and -1 selects row 0. The inner max keeps the upper bound from falling below the lower one when
// the box is empty, which std::clamp does not allow.
void setIndex(QComboBox* c, int index) { c->setCurrentIndex(std::clamp(index, 0, std::max(0, c->count() - 1))); }

// The device of the category by its name, made; nil when none has that name.
ComPtr<IBaseFilter> deviceNamed(const GUID& category, const QString& name) {
  // An empty name stands for no device, so the category is not even enumerated.
  if (name.isEmpty()) return nullptr;
  TSystemFilterList list(category);
  // A device that has the name but cannot be selected does not end the search; a later one with
  // the same name still gets its turn.
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetFilterName(i) == name && list.SelectDevice(i)) return ComPtr<IBaseFilter>(list.BaseFilter());
  return nullptr;
}

}  // namespace

// The widgets get Qt parents, which delete them, so the raw member pointers stay valid for the
// life of the form. By the time the constructor returns, the stored choices are loaded and their
// devices made, so the form can be used for its filters without being shown.
TWDMSetForm::TWDMSetForm(QWidget* owner, int page) : TModalDialog<TWDMSetForm>(owner), FPage(page) {
  setObjectName(QStringLiteral("WDMSetForm"));
  setWindowTitle(QStringLiteral("캡처 장치 설정"));
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  layout->addWidget(Pages);

  auto* analog = new QWidget(Pages);
  analog->setObjectName(QStringLiteral("AnalogSheet"));
  auto* a = new QFormLayout(analog);
  VideoDeviceCombo = combo(analog, "VideoDeviceCombo", {});
  AudioDeviceCombo = combo(analog, "AudioDeviceCombo", {});
  // The row is what gets stored for this box and for the mode and input boxes below it. Inserting
  // or reordering entries would change the meaning of values already stored.
  VideoInputCombo = combo(analog, "VideoInputCombo", {QStringLiteral("튜너"), QStringLiteral("컴포지트"), QStringLiteral("S-비디오")});
  TunerModeCombo = combo(analog, "TunerModeCombo", {QStringLiteral("TV"), QStringLiteral("FM 라디오"), QStringLiteral("AM 라디오"),
                                                    QStringLiteral("위성"), QStringLiteral("디지털 TV")});
  TunerInputCombo = combo(analog, "TunerInputCombo", {QStringLiteral("입력 0"), QStringLiteral("입력 1")});
  // Row 0 is the default and is stored as -1, so the named systems count from 0: NTSC-M is row 1
  // and is stored as 0.
  TVSystemCombo = combo(analog, "TVSystemCombo",
                        {QStringLiteral("기본값"), QStringLiteral("NTSC-M"), QStringLiteral("NTSC-M-J"), QStringLiteral("NTSC-433"),
                         QStringLiteral("PAL-B"), QStringLiteral("PAL-D"), QStringLiteral("PAL-G"), QStringLiteral("PAL-H"),
                         QStringLiteral("PAL-I"), QStringLiteral("PAL-M"), QStringLiteral("PAL-N"), QStringLiteral("PAL-60")});
  CountryEdit = new QSpinBox(analog);
  CountryEdit->setObjectName(QStringLiteral("CountryEdit"));
  // 0 is allowed and means that no country was given; findDevices then uses 1. The spin box also
  // forces a stored value into this range.
  CountryEdit->setRange(0, 9999);
  AudioLineEdit = new QSpinBox(analog);
  AudioLineEdit->setObjectName(QStringLiteral("AudioLineEdit"));
  AudioLineEdit->setRange(0, 16);
  AudioProcessCheck = check(analog, "AudioProcessCheck", QStringLiteral("TV 소리를 그래프로 처리"));
  a->addRow(label(analog, "VideoDeviceLabel", QStringLiteral("비디오 장치")), VideoDeviceCombo);
  a->addRow(label(analog, "AudioDeviceLabel", QStringLiteral("오디오 장치")), AudioDeviceCombo);
  a->addRow(label(analog, "VideoInputLabel", QStringLiteral("비디오 입력")), VideoInputCombo);
  a->addRow(label(analog, "TunerModeLabel", QStringLiteral("튜너 모드")), TunerModeCombo);
  a->addRow(label(analog, "TunerInputLabel", QStringLiteral("튜너 입력")), TunerInputCombo);
  a->addRow(label(analog, "CountryLabel", QStringLiteral("국가 코드")), CountryEdit);
  a->addRow(label(analog, "TVSystemLabel", QStringLiteral("TV 방식")), TVSystemCombo);
  a->addRow(label(analog, "AudioLineLabel", QStringLiteral("사운드 카드 입력 (0 = 없음)")), AudioLineEdit);
  a->addRow(AudioProcessCheck);
  Pages->addTab(analog, QStringLiteral("아날로그"));

  auto* digital = new QWidget(Pages);
  digital->setObjectName(QStringLiteral("DigitalSheet"));
  auto* d = new QFormLayout(digital);
  // Left empty here because its rows depend on the tuners present; fillDevices adds them.
  NetworkCombo = combo(digital, "NetworkCombo", {});
  DemuxCombo = combo(digital, "DemuxCombo", {QStringLiteral("MPEG-2 Demultiplexer"), QStringLiteral("대체 Demultiplexer")});
  SystemTuningCheck = check(digital, "SystemTuningCheck", QStringLiteral("시스템 튜닝 사용"));
  AnalogTunerCheck = check(digital, "AnalogTunerCheck", QStringLiteral("아날로그 튜닝 장치 사용"));
  AnalogTunerCombo = combo(digital, "AnalogTunerCombo", {});
  d->addRow(label(digital, "NetworkLabel", QStringLiteral("네트워크")), NetworkCombo);
  d->addRow(label(digital, "DemuxLabel", QStringLiteral("Demultiplexer")), DemuxCombo);
  d->addRow(SystemTuningCheck);
  d->addRow(AnalogTunerCheck);
  d->addRow(label(digital, "AnalogTunerLabel", QStringLiteral("아날로그 튜너")), AnalogTunerCombo);
  Pages->addTab(digital, QStringLiteral("디지털"));

  auto* common = new QFormLayout;
  // These controls are children of the form and not of a tab, so they stay visible on both pages.
  VideoDecoderCombo = combo(this, "VideoDecoderCombo", externalEntries({QStringLiteral("Mpeg2DecFilter.ax"), QStringLiteral("시스템 기본값")}));
  AudioDecoderCombo = combo(this, "AudioDecoderCombo", externalEntries({QStringLiteral("시스템 기본값")}));
  NoVideoTransCheck = check(this, "NoVideoTransCheck", QStringLiteral("비디오 변환 사용 안 함"));
  KeyPadCheck = check(this, "KeyPadCheck", QStringLiteral("숫자 키로 채널 전환"));
  WaveOutCheck = check(this, "WaveOutCheck", QStringLiteral("소리를 WaveOut으로 연결"));
  common->addRow(label(this, "VideoDecoderLabel", QStringLiteral("비디오 디코더")), VideoDecoderCombo);
  common->addRow(label(this, "AudioDecoderLabel", QStringLiteral("오디오 디코더")), AudioDecoderCombo);
  common->addRow(NoVideoTransCheck);
  common->addRow(KeyPadCheck);
  common->addRow(WaveOutCheck);
  layout->addLayout(common);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Saving comes before accept, so the filters and pins already match the new choices when the
  // dialog reports success.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    SaveWDMInfo();
    accept();
  });
  // Cancel stores nothing and does not run findDevices, so the filters and pins remain those of
  // the last load.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The lists must be filled first: InitWDMInfo selects devices by looking their names up in these
  // boxes.
  fillDevices();
  InitWDMInfo();
}

// Called once, from the constructor. It appends without clearing, so a second call would double
// each list.
void TWDMSetForm::fillDevices() {
  TSystemFilterList video(CLSID_VideoInputDeviceCategory), audio(CLSID_AudioInputDeviceCategory), tuners(KSCATEGORY_BDA_NETWORK_TUNER);
  // Row 0 of each device box means no device. The tests for currentIndex() > 0 in SaveWDMInfo and
  // findDevices depend on it.
  VideoDeviceCombo->addItem(QStringLiteral("없음"));
  AudioDeviceCombo->addItem(QStringLiteral("없음"));
  for (int i = 0; i < video.Count(); ++i) VideoDeviceCombo->addItem(video.GetFilterName(i));
  for (int i = 0; i < audio.Count(); ++i) AudioDeviceCombo->addItem(audio.GetFilterName(i));
  // Takes the same text for "none" as the video box. The analogue tuner is then chosen from the
  // video input devices, not from the BDA tuners.
  AnalogTunerCombo->addItems(QStringList(VideoDeviceCombo->itemText(0)));
  for (int i = 0; i < video.Count(); ++i) AnalogTunerCombo->addItem(video.GetFilterName(i));
  // DVB-T first: the network most tuners serve.
  for (int t = 0; t < tuners.Count(); ++t)
    for (int network : {3, 1, 2, 4})
      FNetworks.push_back({network + 1000 * t, QString::fromLatin1(kNetworkNames[network - 1]) + QStringLiteral(" - ") + tuners.GetFilterName(t)});
  // Rows are added in the order of FNetworks, so a row number is also an index into that vector,
  // which NetworkEntry relies on. With two tuners, rows 0 to 3 hold choices 3, 1, 2, 4 and rows 4
  // to 7 hold 1003, 1001, 1002, 1004.
  for (const TWDMNetworkEntry& e : FNetworks) NetworkCombo->addItem(e.Name);
}

void TWDMSetForm::InitWDMInfo() {
  TOptionAreaKey key;
  key.Open();
  // Devices are matched by name because their rows change as hardware comes and goes. A name that
  // is no longer listed selects the fallback row.
  auto named = [](QComboBox* c, const QString& name, int fallback) {
    const int i = c->findText(name);
    setIndex(c, i >= 0 ? i : fallback);
  };
  // Without a stored choice the first device is taken.
  named(VideoDeviceCombo, key.String(QStringLiteral("WDMVideoName"), QString()), VideoDeviceCombo->count() > 1 ? 1 : 0);
  named(AudioDeviceCombo, key.String(QStringLiteral("WDMAudioName"), QString()), 0);
  named(AnalogTunerCombo, key.String(QStringLiteral("WDMAnalogTunerName"), QString()), 0);
  setIndex(VideoInputCombo, key.Integer(QStringLiteral("WDMVideoInput"), 0));
  setIndex(TunerModeCombo, key.Integer(QStringLiteral("WDMTunerMode"), 0));
  setIndex(TunerInputCombo, key.Integer(QStringLiteral("WDMTunerInput"), 0));
  // Undoes the shift made on saving: the default -1 becomes row 0.
  setIndex(TVSystemCombo, key.Integer(QStringLiteral("WDMTVSystem"), -1) + 1);
  CountryEdit->setValue(key.Integer(QStringLiteral("WDMCountryCode"), 0));
  AudioLineEdit->setValue(key.Integer(QStringLiteral("WDMAudioIndex"), 0));
  AudioProcessCheck->setChecked(key.Bool(QStringLiteral("WDMAudioProcess"), true));
  // 3 is DVB-T on the first tuner. If the stored choice is not listed, for example 1003 when only
  // one tuner is left, the row stays 0, which is choice 3 again.
  const int network = key.Integer(QStringLiteral("WDMNetwork"), 3);
  int at = 0;
  for (std::size_t i = 0; i < FNetworks.size(); ++i)
    if (FNetworks[i].Choice == network) at = int(i);
  setIndex(NetworkCombo, at);
  setIndex(DemuxCombo, key.Integer(QStringLiteral("WDMDemuxType"), 0));
  SystemTuningCheck->setChecked(key.Bool(QStringLiteral("WDMSystemTuning"), true));
  AnalogTunerCheck->setChecked(key.Bool(QStringLiteral("WDMAnalogTuner"), false));
  setIndex(VideoDecoderCombo, key.Integer(QStringLiteral("WDMVideoDecoder"), 1));
  setIndex(AudioDecoderCombo, key.Integer(QStringLiteral("WDMAudioDecoder"), 0));
  NoVideoTransCheck->setChecked(key.Bool(QStringLiteral("WDMNoVideoTrans"), true));
  KeyPadCheck->setChecked(key.Bool(QStringLiteral("WDMKeyPad"), true));
  WaveOutCheck->setChecked(key.Bool(QStringLiteral("WDMWaveOut"), false));
  // A page passed to the constructor wins over the stored one. The page must be set before
  // findDevices, which makes different devices for each page.
  Pages->setCurrentIndex(FPage >= 0 ? FPage : key.Bool(QStringLiteral("WDMDigitalPage"), false) ? 1 : 0);
  findDevices();
}

void TWDMSetForm::SaveWDMInfo() {
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  // Row 0 is a label and not a device, so an empty name is written in its place.
  key.WriteString(QStringLiteral("WDMVideoName"), VideoDeviceCombo->currentIndex() > 0 ? VideoDeviceCombo->currentText() : QString());
  key.WriteString(QStringLiteral("WDMAudioName"), AudioDeviceCombo->currentIndex() > 0 ? AudioDeviceCombo->currentText() : QString());
  key.WriteString(QStringLiteral("WDMAnalogTunerName"), AnalogTunerCombo->currentIndex() > 0 ? AnalogTunerCombo->currentText() : QString());
  key.WriteInteger(QStringLiteral("WDMVideoInput"), VideoInputIndex());
  key.WriteInteger(QStringLiteral("WDMTunerMode"), TunerModeIndex());
  key.WriteInteger(QStringLiteral("WDMTunerInput"), TunerInputIndex());
  key.WriteInteger(QStringLiteral("WDMTVSystem"), TVSystemCombo->currentIndex() - 1);
  key.WriteInteger(QStringLiteral("WDMCountryCode"), CountryEdit->value());
  key.WriteInteger(QStringLiteral("WDMAudioIndex"), AudioLineIndex());
  key.WriteBool(QStringLiteral("WDMAudioProcess"), AudioProcess());
  // Without a BDA tuner there is no entry, and the stored network is left as it was. It can
  // therefore be selected again once the tuner is back.
  if (const TWDMNetworkEntry* e = NetworkEntry()) key.WriteInteger(QStringLiteral("WDMNetwork"), e->Choice);
  key.WriteInteger(QStringLiteral("WDMDemuxType"), DemuxChoice());
  key.WriteBool(QStringLiteral("WDMSystemTuning"), SystemTuning());
  key.WriteBool(QStringLiteral("WDMAnalogTuner"), AnalogTunerUsed());
  key.WriteInteger(QStringLiteral("WDMVideoDecoder"), VideoDecoderChoice());
  key.WriteInteger(QStringLiteral("WDMAudioDecoder"), AudioDecoderChoice());
  key.WriteBool(QStringLiteral("WDMNoVideoTrans"), NoVideoTransform());
  key.WriteBool(QStringLiteral("WDMKeyPad"), KeyPadChannels());
  key.WriteBool(QStringLiteral("WDMWaveOut"), WaveOutAudio());
  key.WriteBool(QStringLiteral("WDMDigitalPage"), DigitalPage());
  // Brings the public filters, pins and names in line with what has just been stored.
  findDevices();
}

// Rebuilds the public device state from the widgets, not from the option area. The two pages
// exclude each other: the analogue page gives VFilter and AFilter, the digital page gives at most
// AnalogTuner, and the fields of the other page are set to null.
void TWDMSetForm::findDevices() {
  FVideoFilterName = VideoDeviceCombo->currentIndex() > 0 ? VideoDeviceCombo->currentText() : QString();
  FAudioFilterName = AudioDeviceCombo->currentIndex() > 0 ? AudioDeviceCombo->currentText() : QString();
  FContryCode = CountryEdit->value() > 0 ? CountryEdit->value() : 1;
  FBaseTVSystem = TVSystemCombo->currentIndex() - 1;
  VFilter = DigitalPage() ? nullptr : deviceNamed(CLSID_VideoInputDeviceCategory, FVideoFilterName);
  AFilter = DigitalPage() ? nullptr : deviceNamed(CLSID_AudioInputDeviceCategory, FAudioFilterName);
  // Three conditions must hold: the digital page is open, the box is ticked and a real device is
  // selected.
  AnalogTuner = DigitalPage() && AnalogTunerUsed() && AnalogTunerCombo->currentIndex() > 0
                    ? deviceNamed(CLSID_VideoInputDeviceCategory, AnalogTunerCombo->currentText())
                    : nullptr;
  // The old pins belong to the filters just replaced. VPin must also be empty for the loop below,
  // which takes the first suitable pin only while VPin is unset.
  VPin.Reset();
  APin.Reset();
  AltPin = {};
  // The capture pin is the first output that is not VBI; the others are the alternatives.
  std::size_t alt = 0;
  // With outputs VBI, capture, preview in that order, VPin becomes the capture pin, AltPin[0] the
  // VBI pin and AltPin[1] the preview pin. Once AltPin is full, further outputs are ignored.
  for (const ComPtr<IPin>& pin : FilterPins(VFilter.Get(), PINDIR_OUTPUT)) {
    if (!VPin && !IsVbiPin(pin.Get())) VPin = pin;
    else if (alt < AltPin.size()) AltPin[alt++] = pin;
  }
  const auto audioPins = FilterPins(AFilter.Get(), PINDIR_OUTPUT);
  if (!audioPins.empty()) APin = audioPins.front();
}

// The getters from here on return the state of the widgets at the moment of the call, while the
// filters and pins change only when findDevices runs.
int TWDMSetForm::VideoInputIndex() const { return VideoInputCombo->currentIndex(); }
int TWDMSetForm::TunerModeIndex() const { return TunerModeCombo->currentIndex(); }
int TWDMSetForm::TunerInputIndex() const { return TunerInputCombo->currentIndex(); }
int TWDMSetForm::DemuxChoice() const { return DemuxCombo->currentIndex(); }
int TWDMSetForm::VideoDecoderChoice() const { return VideoDecoderCombo->currentIndex(); }
int TWDMSetForm::AudioDecoderChoice() const { return AudioDecoderCombo->currentIndex(); }
int TWDMSetForm::AudioLineIndex() const { return AudioLineEdit->value(); }
bool TWDMSetForm::NoVideoTransform() const { return NoVideoTransCheck->isChecked(); }
bool TWDMSetForm::AudioProcess() const { return AudioProcessCheck->isChecked(); }
// Tab 1 is the digital page because the constructor adds it second.
bool TWDMSetForm::DigitalPage() const { return Pages->currentIndex() == 1; }
bool TWDMSetForm::SystemTuning() const { return SystemTuningCheck->isChecked(); }
bool TWDMSetForm::KeyPadChannels() const { return KeyPadCheck->isChecked(); }
bool TWDMSetForm::WaveOutAudio() const { return WaveOutCheck->isChecked(); }
bool TWDMSetForm::AnalogTunerUsed() const { return AnalogTunerCheck->isChecked(); }

// The pointer leads into FNetworks, so it must not outlive the form. An empty box has row -1 and
// gives null.
const TWDMNetworkEntry* TWDMSetForm::NetworkEntry() const {
  const int i = NetworkCombo->currentIndex();
  return i >= 0 && i < int(FNetworks.size()) ? &FNetworks[std::size_t(i)] : nullptr;
}
