/*
 * Builds the option page that picks a decoder for several video formats out of the static table
 * kVideo. The constructor lets FChoices turn the table into rows and a manager button, and loading
 * and saving are passed to the same object with the source and destination keys. The page is
 * registered through a factory under number 14.
 */
#include "options/pages/ConfigExtVCodecForm.h"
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

constexpr GUID CLSID_MSMpeg1VideoDecoder = "{FEB50740-7BEF-11CE-9BD9-0000E202599C}"_guid;

// A fixed entry names its decoder by class id in the third field or, with that field null, by
// module in the fourth. MPEG1 has three fixed entries: the class id, the module and the system.
// MPEG2 has two, with the module first. The pointers refer to objects outside the table, which
// must outlive it.
const std::vector<TExtChoiceList> kVideo = {
    {"ExtCodecMPEG1Video", "ComboBox18", "Button18", u"MPEG1 비디오:",
     {{u"MS MPEG1 Video Decoder(권장-DirectX)", -1, &CLSID_MSMpeg1VideoDecoder}, {u"Mpeg2DecFilter.ax", -1, nullptr, &Mpeg2DecModule},
      SystemChoice(ckMpeg1Video)},
     0x1},
    {"ExtCodecMPEG2Video", "ComboBox19", "Button19", u"MPEG2 비디오:",
     {{u"Mpeg2DecFilter.ax(권장)", -1, nullptr, &Mpeg2DecModule}, SystemChoice(ckMpeg2Video)}, 0x2},
    PlainChoice("ExtXvidVideo", "TntComboBox29", "TntButton29", u"Xvid:", ckXvid),
    PlainChoice("ExtDivX3Video", "TntComboBox30", "TntButton30", u"DivX 3:", ckDivx3),
    PlainChoice("ExtDivX4Video", "TntComboBox31", "TntButton31", u"DivX 4:", ckDivx4),
    PlainChoice("ExtDivX5Video", "TntComboBox32", "TntButton32", u"DivX 5:", ckDivx5),
    PlainChoice("ExtH264Video", "TntComboBox1", "TntButton11", u"H.264:", ckH264),
    PlainChoice("ExtWVC1Video", "TntComboBox2", "TntButton12", u"WVC1:", ckVc1),
    PlainChoice("ExtAVC1Video", "TntComboBox3", "TntButton13", u"AVC1:", ckAvc1),
    // Only the external entries have settings here.
    {"ExtHEVCVideo", "ComboBox1", "Button1", u"HEVC(H.265):", {NoSettingsChoice(u"System 기본으로 재생")}, 0x8000000},
};

}  // namespace

TConfigExtVCodecForm::TConfigExtVCodecForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigExtVCodecForm")), FChoices(this, host, FRows, ExtChoiceSettingsMerit) {
  MainPageControl->setTabText(0, QStringLiteral("외부 비디오 코덱"));
  // Null until BuildGroup supplies the layout, so nothing may be added to it before that call.
  QVBoxLayout* v = nullptr;
  ManagerButton = FChoices.BuildGroup(kVideo, "TntButton2", v);
  v->addStretch(1);
  FormCreate();
}

void TConfigExtVCodecForm::LoadOption() { FChoices.Load(FSrcRegKey); }
void TConfigExtVCodecForm::SaveOption() { FChoices.Save(FDstRegKey); }

void RegisterConfigExtVCodecForm() {
  RegisterConfigPage(14, [](QWidget* owner, TConfigHost* host) { return new TConfigExtVCodecForm(owner, host); });
}

