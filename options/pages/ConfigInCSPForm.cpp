/*
 * Builds a page of fifteen tick boxes for input colour spaces and six radio buttons for row
 * alignment. The constructor makes the widgets from tables and gives each tick box its own row in
 * FRows, while the alignment group shares one custom row with its own load and save code. Clicking
 * an alignment button writes VideoOptions directly; the stored value changes when the row's save
 * code runs.
 */
#include "options/pages/ConfigInCSPForm.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigPages.h"
#include "codecs/link/VideoOptions.h"

namespace {

// One colour space: the box's object name, the option it is tied to, the caption and the default
// handed to its row.
struct TSpace {
  const char* box;
  const char* option;
  const char16_t* caption;
  bool def;
};
const TSpace kSpaces[15] = {
    {"CheckBox8", "InputYUY2", u"YUY2", true},       {"CheckBox9", "InputYV12", u"YV12", true},
    {"TntCheckBox57", "ForceInputYV12", u"YV12 입력을 강제로 시도해 봅니다", false},
    {"CheckBox10", "InputIYUV", u"IYUV(I420)", false}, {"CheckBox11", "InputYVYU", u"YVYU", true},
    {"CheckBox12", "InputUYVY", u"UYVY", true},      {"CheckBox13", "InputRGB32", u"RGB32", true},
    {"CheckBox14", "InputRGB24", u"RGB24", true},    {"CheckBox15", "InputRGB565", u"RGB16", true},
    {"CheckBox64", "InputRGB555", u"RGB15", true},   {"CheckBox155", "InputYUV9", u"YVU9", true},
    {"CheckBox156", "InputY800", u"Y800", true},     {"CheckBox157", "Input444P", u"444P", true},
    {"CheckBox158", "Input422P", u"422P", true},     {"CheckBox159", "Input411P", u"411P", true},
};
// Entry i belongs to button i, so the order must follow the table of buttons in the constructor. 4
// is the value of "자동".
constexpr int kAlignTags[6] = {4, 8, 16, 32, 64, 128};

}  // namespace

TConfigInCSPForm::TConfigInCSPForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigInCSPForm")) {
  MainPageControl->setTabText(0, QStringLiteral("입력 컬러 스페이스"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* spaces = new QGroupBox(QStringLiteral("입력 컬러 스페이스"), MainTabSheet);
  spaces->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(spaces);
  for (int i = 0; i < 15; ++i) {
    Spaces[i] = new QCheckBox(QString::fromUtf16(kSpaces[i].caption), spaces);
    Spaces[i]->setObjectName(QString::fromLatin1(kSpaces[i].box));
    // Eight boxes go down the first column and seven down the second: box 9 lands in row 1, column
    // 1.
    grid->addWidget(Spaces[i], i % 8, i / 8);
    FRows.Check(QString::fromLatin1(kSpaces[i].option), Spaces[i], kSpaces[i].def);
  }
  v->addWidget(spaces);
  auto* align = new QGroupBox(QStringLiteral("화면 깨짐/쏠림"), MainTabSheet);
  align->setObjectName(QStringLiteral("GroupBox2"));
  // Two rows of three, so the sizes fit the page's width.
  auto* av = new QGridLayout(align);
  const std::pair<const char*, const char16_t*> buttons[6] = {{"RadioButton8", u"자동"},     {"RadioButton9", u"8 Byte"},
                                                              {"RadioButton10", u"16 Byte"}, {"RadioButton11", u"32 Byte"},
                                                              {"RadioButton12", u"64 Byte"}, {"RadioButton19", u"128 Byte"}};
  for (int i = 0; i < 6; ++i) {
    Alignments[i] = new QRadioButton(QString::fromUtf16(buttons[i].second), align);
    Alignments[i]->setObjectName(QString::fromLatin1(buttons[i].first));
    av->addWidget(Alignments[i], i / 3, i % 3);
    Alignments[i]->setProperty("Tag", kAlignTags[i]);
    // clicked is not sent by setChecked, so loading the page leaves VideoOptions.VideoAlign as it
    // is.
    connect(Alignments[i], &QRadioButton::clicked, this, [i] { VideoOptions.VideoAlign = kAlignTags[i]; });
  }
  v->addWidget(align);
  v->addStretch(1);
  // A stored value no button stands for is "자동", saved as 4.
  FRows.Custom(
      Alignments[0],
      [this] {
        // The search starts at 1, so 4, a missing value (read as 0) and a number such as 12 all
        // leave at on 0. A stored 32 gives 3, the "32 Byte" button.
        const int stored = ReadOptionInteger(QStringLiteral("VideoAlign"), 0);
        int at = 0;
        for (int i = 1; i < 6; ++i)
          if (kAlignTags[i] == stored) at = i;
        Alignments[at]->setChecked(true);
      },
      [this] {
        // 4 also stands when no button is checked.
        int tag = 4;
        for (int i = 0; i < 6; ++i)
          if (Alignments[i]->isChecked()) tag = kAlignTags[i];
        SettingsStore->WriteInteger(QStringLiteral("VideoAlign"), tag);
      });
  FormCreate();
}

void RegisterConfigInCSPForm() {
  RegisterConfigPage(30, [](QWidget* owner, TConfigHost* host) { return new TConfigInCSPForm(owner, host); });
}
