/*
 * Builds the option page that picks a decoder for several audio formats out of the static table
 * kAudio. The constructor gives the table to FChoices, which makes the rows and the manager
 * button, then binds one more check box through FRows and ends with FormCreate. LoadOption and
 * SaveOption hand over to FChoices, which reads under FSrcRegKey and writes under FDstRegKey.
 */
#include "options/pages/ConfigExtACodecForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"
#include "pipeline/candidates/CodecKinds.h"

namespace {

constexpr GUID CLSID_MSMpeg3Decoder = "{38BE3000-DBF4-11D0-860E-00A024CFEF6D}"_guid;
constexpr GUID CLSID_MSMpegAudioDecoder = "{4A2286E0-7BEF-11CE-9BD9-0000E202599C}"_guid;

// MP3 and MPEG1 put a named decoder ahead of the system entry, while the other formats start from
// the system entry alone. The named entries hold the addresses of the two class ids above, so
// those must stay objects of static lifetime.
const std::vector<TExtChoiceList> kAudio = {
    {"ExtCodecMP3Audio", "ComboBox25", "Button25", u"MP3:",
     {{u"MPEG Layer3 Decoder(권장-DirectX)", -1, &CLSID_MSMpeg3Decoder}, SystemChoice(ckMp3)}, 0x4, 1},
    {"ExtCodecMPEG1Audio", "ComboBox21", "Button21", u"MPEG1 오디오:",
     {{u"MPEG Audio Decoder(권장-DirectX)", -1, &CLSID_MSMpegAudioDecoder}, SystemChoice(ckMpeg1Audio)}, 0x8},
    {"ExtCodecMPEG2Audio", "ComboBox22", "Button22", u"MPEG2 오디오:", {SystemChoice(ckMpeg2Audio)}, 0x10},
    {"ExtCodecAC3", "ComboBox23", "Button23", u"AC3:", {SystemChoice(ckAc3)}, 0x20},
    {"ExtCodecDTS", "ComboBox24", "Button24", u"DTS:", {SystemChoice(ckDts)}, 0x40},
    {"ExtCodecLPCM", "TntComboBox1", "TntButton11", u"LPCM:", {SystemChoice(ckDvdLpcm)}, 0x40000},
    PlainChoice("ExtAACSound", "TntComboBox33", "TntButton33", u"AAC:", ckAac),
    PlainChoice("ExtVorbisSound", "TntComboBox34", "TntButton34", u"Vorbis:", ckVorbis),
};

}  // namespace

TConfigExtACodecForm::TConfigExtACodecForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigExtACodecForm")), FChoices(this, host, FRows, ExtChoiceSettingsMerit) {
  MainPageControl->setTabText(0, QStringLiteral("외부 오디오 코덱"));
  // BuildGroup has to set this layout, as the lines below use it without a null test.
  QVBoxLayout* v = nullptr;
  ManagerButton = FChoices.BuildGroup(kAudio, "TntButton1", v);
  CheckBox201 = PageCheckBox(MainTabSheet, v, "CheckBox201", u"InterVideo Audio의 채널 버그 수정- -;;");
  // The box is not shown, yet the row below still ties it to AutoAlignIV.
  CheckBox201->hide();
  FRows.Check(QStringLiteral("AutoAlignIV"), CheckBox201, true);
  v->addStretch(1);
  FormCreate();
}

void TConfigExtACodecForm::LoadOption() { FChoices.Load(FSrcRegKey); }
void TConfigExtACodecForm::SaveOption() { FChoices.Save(FDstRegKey); }

void RegisterConfigExtACodecForm() {
  RegisterConfigPage(17, [](QWidget* owner, TConfigHost* host) { return new TConfigExtACodecForm(owner, host); });
}
