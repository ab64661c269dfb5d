/*
 * Builds three tabs for video decoding: a library for each main format, a tick list of further
 * formats, and decoder tuning. The constructor makes the widgets from the tables and ties them to
 * options through FRows. A library combo has no option of its own; its custom row turns the index
 * into several Booleans and back. ApplyFamily makes the own decoder's controls usable when that
 * family is chosen, and LoadOption clears the page, loads the rows and then applies the family.
 * The default, select and clear buttons of either format tab act on both tabs at once.
 */
#include "options/pages/ConfigIntVCodecForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/filterlist/ExtFilterLists.h"
#include "options/pages/PageControls.h"
#include "pipeline/candidates/GraphFilters.h"
#include "platform/win32/Program.h"

namespace {

// A list stored as Booleans: the format's switch (index above 0) and one flag per index from 2.
struct TBindingFlag {
  // The combo index this flag stands for. Indexes 0 and 1 have no flag, as the format's switch
  // alone tells them apart.
  int index;
  const char* option;
  bool def;
};
// One library combo with the options behind it. The row code keeps references to these entries, so
// they need static storage.
struct TBinding {
  const char* combo;
  const char16_t* label;
  std::initializer_list<const char16_t*> items;
  const char* enable;
  std::initializer_list<TBindingFlag> flags;  // highest index first
};
// In each entry item 0 is "Disable" and item 1 the plain decoder, which SelectAll relies on. Any
// item from 2 up needs a flag of its own; without one, saving it would set just the switch and the
// next load would show item 1.
const TBinding kBindings[IntVideoBindings] = {
    {"ComboBoxH264", u"H.264, AVC1, X264:", {u"Disable", u"Libcodec", u"Libintelcodec"}, "CodecH264", {{2, "CodecExtendH264Intel", false}}},
    {"ComboBoxDivX", u"DivX 4/5/6, XviD:", {u"Disable", u"Libcodec", u"XviD"}, "CodecDIVX", {{2, "CodecXVIDDLL", false}}},
    {"ComboBoxMPEG", u"MPEG1, MPEG2:", {u"Disable", u"Libcodec", u"Libmpeg2", u"Libintelcodec"}, "CodecMPEG",
     {{3, "CodecExtendMPEGIntel", false}, {2, "CodecMPEG1DLL", false}}},
    {"ComboBoxWMV", u"WMV1, WMV2, WMV3, VC1:", {u"Disable", u"LibCodec", u"DirectX Media Objects", u"LibIntelCodec"}, "CodecWMVX",
     {{3, "CodecExtendWMVXIntel", false}, {2, "CodecWMVXDLL", true}}},
    {"ComboBoxREALVIDEO", u"Real Video:", {u"Disable", u"Libcodec", u"Real Engine"}, "CodecRealVideo", {{2, "CodecExtendRealVideo", true}}},
    {"ComboBoxTHEORA", u"Theora:", {u"Disable", u"Libcodec", u"Theora"}, "CodecTheora", {{2, "CodecTheoraDLL", true}}},
    {"ComboBoxVP6", u"VP60, VP6F:", {u"Disable", u"Libcodec", u"LibVP62"}, "CodecVP6", {{2, "CodecVP6DLL", true}}},
};
// In the order of kBindings: WMV and Real Video get item 2, the others item 1.
constexpr int kDefaultBindings[IntVideoBindings] = {1, 1, 1, 2, 2, 1, 1};

struct TRestFormat {
  const char* option;
  const char16_t* text;
};
// The rows of ListViewRest follow this order, and loading, saving and the buttons find them by
// position. The options are stored by name, so entries may move as long as kRaw follows its entry.
const TRestFormat kRest[IntVideoRestFormats] = {
    {"Codec4XM", u"4XM - FourCC 4XM"}, {"Codec8BPS", u"8BPS - QuckTime 8BPS video"},
    {"CodecAASC", u"AASC - Autodesk Animator (RLE)"}, {"CodecASV1", u"ASV1 - Asus Video V1"},
    {"CodecASV2", u"ASV2 - Asus Video V2"}, {"CodecCAVS", u"CAVS - FourCC CAVS"},
    {"CodecCRAM", u"CRAM - Microsoft Video 1"}, {"CodecCSCD", u"CSCD - CamStudio"},
    {"CodecCVID", u"CVID - CinePak Pro"}, {"CodecCyuv", u"CYUV - Creative Labs YUV"},
    {"CodecDUCK", u"DUCK - True Motion"}, {"CodecDVSD", u"DVSD - Digital Video"},
    {"CodecFFV1", u"FFV1 - FFMpeg video codec #1"}, {"CodecFLV1", u"FLV  - Flash Video(FLV) / Sorenson Spark / Sorenson H.263"},
    {"CodecFPS1", u"FPS1 - Fraps"}, {"CodecH261", u"H261 - Intel H.261"},
    {"CodecH263", u"H263 - Intel H.263"}, {"CodecHFYU", u"HFYU - Huffman LosslessYUV"},
    {"CodecLOCO", u"LOCO - JPEG LS "}, {"CodecMJPG", u"MJPG - IBM Motion JPEG"},
    {"CodecMP41", u"MP41 - Microsoft MPEG4"}, {"CodecMP42", u"MP42 - Microsoft MPEG4"},
    {"CodecMP43", u"MP43 - Microsoft MPEG4"}, {"CodecMRLE", u"MRLE - Microsoft RLE"},
    {"CodecMSZH", u"MSZH - Lossless (ZIP compression)"}, {"CodecPNG1", u"PNG  - PNG image"},
    {"CodecQPEG", u"QPEG - Q-Team QPEG"}, {"CodecQRLE", u"QRLE - QuickTime Animation (RLE) video"},
    {"CodecRPZA", u"RPZA - Apple Video 16 bit \"road pizza\""}, {"CodecRT21", u"RT21- Intel Indeo"},
    {"CodecSMC", u"SMC - Apple Graphics (SMC)(256 color)"}, {"CodecSNOW", u"SNOW - Lossless"},
    {"CodecSP5X", u"SP5X - SunPlus Aiptek MegaCam"}, {"CodecSVQ1", u"SVQ1 - Apple Quicktime (Sorenson Video)"},
    {"CodecSVQ3", u"SVQ3 - Apple Quicktime (Sorenson Video)"}, {"CodecTSCC", u"TSCC - TechSmith Screen Capture"},
    {"CodecULTI", u"ULTI - IBM Corp. Ultimotion"}, {"CodecVCR1", u"VCR1 - ATI VCR 1.0"},
    {"CodecVIXL", u"VIXL - MiroVideo XL (Motion JPEG)"}, {"CodecVP30", u"VP30 - On2 (ex Duck TrueMotion) VP3"},
    {"CodecVP50", u"VP50 - On2"}, {"CodecVP80", u"VP80 - On2"},
    {"CodecWNV1", u"WNV1 - WinNow Videum Hardware Compression"}, {"CodecXXAN", u"XXAN - Origin Video"},
    {"CodecZLIB", u"ZLIB - LCL (LossLess Codec Library) ZLIB"}, {"CodecZMBV", u"ZMBV - Zip Motion Blocks Video"},
    {"CodecRAW", u"RAW - RAWVIDEO"},
};
// Position of "CodecRAW", the last of 47 entries counted from 0. It is the one format that is off
// by default, both when nothing is stored and after the defaults button.
constexpr int kRaw = 46;

struct TWorkaround {
  const char* box;
  const char* option;
  const char16_t* caption;
};
const TWorkaround kWorkarounds[9] = {
    {"CheckBox231", "lavBugXvidDivxChroma", u"XviD/DivX qpel chroma"}, {"CheckBox227", "lavBugOldMSMpeg4", u"Old lavc msmpeg4"},
    {"CheckBox232", "lavBugStandardChroma", u"AMV"},                   {"CheckBox228", "lavBugXvidInterlace", u"Old XviD interlacing"},
    {"CheckBox233", "lavBugDivX52Chroma", u"DivX interlaced chroma bug"}, {"CheckBox229", "lavBugUMP4", u"UMP4"},
    {"CheckBox234", "lavBugDBlockSize", u"DC CLIP"},                   {"CheckBox230", "lavBugPadding", u"Padding Bug"},
    {"CheckBox235", "lavBugEdge", u"Edge"},
};
constexpr GUID CLSID_LAVVideo = "{EE30215D-164F-4A92-A4EB-9D4C13390F9F}"_guid;

// The Tag becomes the argument of SelectAll. The two "기본 값" buttons carry one as well, but their
// click goes to DefaultsClick, which does not read it.
QPushButton* TagButton(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption, int tag) {
  QPushButton* b = PageButton(parent, name, caption);
  b->setProperty("Tag", tag);
  layout->addWidget(b);
  return b;
}

}  // namespace

TConfigIntVCodecForm::TConfigIntVCodecForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigIntVCodecForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("기본 코덱"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* family = new QGroupBox(QStringLiteral("코덱 종류"), t);
    family->setObjectName(QStringLiteral("GroupBox1"));
    auto* fv = new QVBoxLayout(family);
    rbLAV = PageRadio(family, fv, "rbLAV", u"Use Zuv Built-in LAV Video Codec");
    rbZuv = PageRadio(family, fv, "rbZuv", u"Use Zuv Video Codec");
    rbDisable = PageRadio(family, fv, "rbDisable", u"ALL Disable");
    BtnLAVSet = PageButton(family, "BtnLAVSet", u"Video Codec Setting");
    fv->addWidget(BtnLAVSet, 0, Qt::AlignLeft);
    v->addWidget(family);
    auto* zuv = new QGroupBox(QStringLiteral(" Zuv Video Codec "), t);
    zuv->setObjectName(QStringLiteral("GroupBox2"));
    auto* zf = new QFormLayout(zuv);
    for (int n = 0; n < IntVideoBindings; ++n)
      Bindings[n] = PageComboBox(zuv, zf, kBindings[n].combo, kBindings[n].label, kBindings[n].items);
    v->addWidget(zuv);
    auto* buttons = new QHBoxLayout;
    Button63 = TagButton(t, buttons, "Button63", u"기본 값", 0);
    Button64 = TagButton(t, buttons, "Button64", u"전체 선택", 1);
    Button65 = TagButton(t, buttons, "Button65", u"전체 해제", 0);
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addStretch(1);
  }
  {
    // ApplyFamily hides this tab as index 1 and the tuning tab as index 2, so the order in which
    // they are made matters.
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"기타 코덱");
    auto* v = new QVBoxLayout(t);
    ListViewRest = new QListWidget(t);
    ListViewRest->setObjectName(QStringLiteral("ListViewRest"));
    for (const TRestFormat& f : kRest) {
      auto* item = new QListWidgetItem(QString::fromUtf16(f.text), ListViewRest);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // An item shows no tick box until it has a check state, so the flag above is not enough by
      // itself.
      item->setCheckState(Qt::Unchecked);
    }
    v->addWidget(ListViewRest, 1);
    auto* buttons = new QHBoxLayout;
    TntButton1 = TagButton(t, buttons, "TntButton1", u"기본 값", 0);
    TntButton2 = TagButton(t, buttons, "TntButton2", u"전체 선택", 1);
    TntButton3 = TagButton(t, buttons, "TntButton3", u"전체 해제", 0);
    buttons->addStretch(1);
    v->addLayout(buttons);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet3", u"코덱 설정");
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    ComboBox15 = PageComboBox(t, form, "ComboBox15", u"IDCT:",
                              {u"자동선택", u"libmpeg2 (XviD)", u"simple MMX", u"Skal's IDCT", u"simple", u"integer", u"Xvid MMX",
                               u"reference", u"H264", u"VP3"});
    auto* bugs = new QGroupBox(QStringLiteral("Bug Workaround"), t);
    bugs->setObjectName(QStringLiteral("GroupBox3"));
    auto* grid = new QGridLayout(bugs);
    CheckBox226 = new QCheckBox(QStringLiteral("자동 선택(권장)"), bugs);
    CheckBox226->setObjectName(QStringLiteral("CheckBox226"));
    // The box is for display: the user cannot click it, while its row and TuningDefaultsClick can
    // still set it.
    CheckBox226->setEnabled(false);
    grid->addWidget(CheckBox226, 0, 0);
    for (int i = 0; i < 9; ++i) {
      Workarounds[i] = new QCheckBox(QString::fromUtf16(kWorkarounds[i].caption), bugs);
      Workarounds[i]->setObjectName(QString::fromLatin1(kWorkarounds[i].box));
      // Cell (0, 0) belongs to CheckBox226, hence the shift by one: i = 0 goes to row 0, column 1,
      // and i = 8 to row 4, column 1.
      grid->addWidget(Workarounds[i], (i + 1) / 2, (i + 1) % 2);
    }
    v->addWidget(bugs);
    auto* errors = new QFormLayout;
    v->addLayout(errors);
    ComboBox17 = PageComboBox(t, errors, "ComboBox17", u"Error Resilience:",
                              {u"none", u"careful(권장)", u"compliant    ", u"aggressive   ", u"very aggressive"});
    ComboBox16 = PageComboBox(t, errors, "ComboBox16", u"Error Concealment:",
                              {u"none", u"guess MVS", u"deblock", u"guess MVS + deblock(권장)"});
    TntCheckBox2 = PageCheckBox(t, v, "TntCheckBox2", u"Fast H.264 Decoding");
    TntCheckBox3 = PageCheckBox(t, v, "TntCheckBox3", u"Fast MPEG Decoding");
    auto* deint = new QGroupBox(QStringLiteral("Libmpeg2 - Deinterlacing"), t);
    deint->setObjectName(QStringLiteral("GroupBox4"));
    auto* dv = new QHBoxLayout(deint);
    Deinterlace[0] = PageRadio(deint, dv, "RadioButton75", u"자동 선택(권장)");
    Deinterlace[1] = PageRadio(deint, dv, "RadioButton76", u"Weave");
    Deinterlace[2] = PageRadio(deint, dv, "RadioButton122", u"Blend");
    Deinterlace[3] = PageRadio(deint, dv, "TntRadioButton3", u"Bob");
    v->addWidget(deint);
    Button81 = PageButton(t, "Button81", u"기본 값");
    v->addWidget(Button81, 0, Qt::AlignLeft);
    v->addStretch(1);
  }

  // Tags are 0 for LAV, 1 for the own decoder and 2 for none, as in LoadOption.
  FRows.Choice(QStringLiteral("UseVideoCodecKind"), {rbLAV, rbZuv, rbDisable}, A::StoredOnly, [this](int tag) { ApplyFamily(tag); });
  for (int n = 0; n < IntVideoBindings; ++n) {
    // b refers to the static table and not to a copy made in the loop, so the lambdas below may
    // hold it after the loop has ended. box is a plain pointer and is captured by value.
    const TBinding& b = kBindings[n];
    QComboBox* box = Bindings[n];
    FRows.Custom(
        box,
        [&b, box] {
          // If the format's switch is off, the flags are not read and the combo shows 0. If it is
          // on, the flags are tried from the highest index down and the first one set wins: for
          // MPEG with both CodecExtendMPEGIntel (3) and CodecMPEG1DLL (2) set, the combo shows 3.
          // With no flag set it stays at 1.
          int index = 0;
          // The switch defaults to on, so with nothing stored the flags' own defaults decide: WMV
          // shows 2, because CodecWMVXDLL defaults to true, and H.264 shows 1.
          if (ReadOptionBool(QString::fromLatin1(b.enable), true)) {
            index = 1;
            for (const TBindingFlag& f : b.flags)
              if (ReadOptionBool(QString::fromLatin1(f.option), f.def)) {
                index = f.index;
                break;
              }
          }
          box->setCurrentIndex(index);
        },
        [&b, box] {
          const int index = box->currentIndex();
          // Index 3 for MPEG writes CodecMPEG and CodecExtendMPEGIntel as true and CodecMPEG1DLL
          // as false, so a flag from an earlier choice cannot win at the next load. Index 1 sets
          // the switch alone, and index 0 writes false to them all.
          SettingsStore->WriteBool(QString::fromLatin1(b.enable), index > 0);
          for (const TBindingFlag& f : b.flags) SettingsStore->WriteBool(QString::fromLatin1(f.option), index == f.index);
        });
  }
  FRows.Custom(
      ListViewRest,
      [this] {
        // The comparison with kRaw supplies the default, so with nothing stored every format but
        // raw video is ticked.
        for (int k = 0; k < IntVideoRestFormats; ++k)
          ListViewRest->item(k)->setCheckState(ReadOptionBool(QString::fromLatin1(kRest[k].option), k != kRaw) ? Qt::Checked
                                                                                                                  : Qt::Unchecked);
      },
      [this] {
        for (int k = 0; k < IntVideoRestFormats; ++k)
          SettingsStore->WriteBool(QString::fromLatin1(kRest[k].option), ListViewRest->item(k)->checkState() == Qt::Checked);
      });
  // The tuning lives in memory; the program's option saver stores it.
  FRows.Index(QStringLiteral("lavIDCT"), ComboBox15, A::MemoryOnly);
  FRows.Check(QStringLiteral("lavBugAutoSelect"), CheckBox226, A::MemoryOnly);
  for (int i = 0; i < 9; ++i) FRows.Check(QString::fromLatin1(kWorkarounds[i].option), Workarounds[i], A::MemoryOnly);
  FRows.Index(QStringLiteral("lavErrorResil"), ComboBox17, A::MemoryOnly);
  FRows.Index(QStringLiteral("lavErrorConceal"), ComboBox16, A::MemoryOnly);
  FRows.Check(QStringLiteral("laFastH264Dec"), TntCheckBox2, A::MemoryOnly);
  FRows.Check(QStringLiteral("laFsstMPEG2"), TntCheckBox3, A::MemoryOnly);
  FRows.Choice(QStringLiteral("lm2Deinterlace"), {Deinterlace[0], Deinterlace[1], Deinterlace[2], Deinterlace[3]}, A::MemoryOnly);

  connect(Button63, &QPushButton::clicked, this, [this] { DefaultsClick(); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { DefaultsClick(); });
  // Both tabs' buttons run the same SelectAll, so those on the second tab also change the library
  // combos on the first. The Tag is read at the time of the click.
  for (QPushButton* b : {Button64, Button65, TntButton2, TntButton3})
    connect(b, &QPushButton::clicked, this, [this, b] { SelectAll(b->property("Tag").toInt()); });
  connect(Button81, &QPushButton::clicked, this, [this] { TuningDefaultsClick(); });
  connect(BtnLAVSet, &QPushButton::clicked, this, [this] { LAVSettingsClick(); });
  FormCreate();
}

// The second tab's buttons speak as the first tab's do.
void TConfigIntVCodecForm::showEvent(QShowEvent* event) {
  // Captions and fonts are copied at each show and not once in the constructor, so a change made
  // to the first tab's buttons since then is carried over.
  const std::pair<QPushButton*, QPushButton*> pairs[] = {{TntButton1, Button63}, {TntButton2, Button64}, {TntButton3, Button65}};
  for (const auto& [copy, from] : pairs) {
    copy->setText(from->text());
    copy->setFont(from->font());
  }
  TBaseConfigForm::showEvent(event);
}

void TConfigIntVCodecForm::ApplyFamily(int tag) {
  const bool own = tag == 1;
  // The matching buttons of the second tab are not listed here, as their whole tab is hidden
  // instead.
  for (QComboBox* b : Bindings) b->setEnabled(own);
  for (QPushButton* b : {Button63, Button64, Button65}) b->setEnabled(own);
  MainPageControl->setTabVisible(1, own);
  MainPageControl->setTabVisible(2, own);
  BtnLAVSet->setEnabled(tag == 0);
  // "ALL Disable" puts the library combos on "Disable" and unticks the list. Picking another
  // family afterwards enables controls but does not restore the earlier choices.
  if (tag == 2) SelectAll(0);
}

// Resets the combos and the list on both format tabs; the tuning tab has its own button.
void TConfigIntVCodecForm::DefaultsClick() {
  for (int n = 0; n < IntVideoBindings; ++n) Bindings[n]->setCurrentIndex(kDefaultBindings[n]);
  for (int k = 0; k < IntVideoRestFormats; ++k) ListViewRest->item(k)->setCheckState(k == kRaw ? Qt::Unchecked : Qt::Checked);
}

// The tag does two jobs. As a combo index, 0 is "Disable" and 1 the plain decoder; for the list, 1
// ticks every format and any other value unticks them. Only 0 and 1 therefore mean the same thing
// in both places.
void TConfigIntVCodecForm::SelectAll(int tag) {
  for (QComboBox* b : Bindings) b->setCurrentIndex(tag);
  for (int k = 0; k < IntVideoRestFormats; ++k) ListViewRest->item(k)->setCheckState(tag == 1 ? Qt::Checked : Qt::Unchecked);
}

// The two "Fast" boxes stay.
void TConfigIntVCodecForm::TuningDefaultsClick() {
  ComboBox15->setCurrentIndex(0);
  // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user. It is
  // emitted by hand here and for the two combos below, so that whatever listens to that signal
  // hears of the new index.
  emit ComboBox15->activated(0);
  CheckBox226->setChecked(true);
  for (QCheckBox* b : Workarounds) b->setChecked(false);
  // Index 3 is "guess MVS + deblock" and index 1 of ComboBox17 is "careful", the entries their
  // lists mark as recommended.
  ComboBox16->setCurrentIndex(3);
  emit ComboBox16->activated(3);
  ComboBox17->setCurrentIndex(1);
  emit ComboBox17->activated(1);
  Deinterlace[0]->setChecked(true);
}

void TConfigIntVCodecForm::LAVSettingsClick() {
  // The filter is looked up by name in the playing graph. When it is there, its own dialog opens
  // and no second candidate is created.
  if (ComPtr<IBaseFilter> running = FHost->MediaGraphFilter(QStringLiteral("LAV Video Codec"))) {
    FHost->ShowFilterDialog(this, running.Get());
    return;
  }
  ShowCandidateSettings(this, FHost,
                        new TDLLGraphFilter(CLSID_LAVVideo, nullptr, QStringLiteral("LAV Video Codec"),
                                            GetProgramFolder() + QStringLiteral("Core/LAVVideo.ax"), (LONGLONG(0x10000) << 32) | 10));
}

void TConfigIntVCodecForm::LoadOption() {
  // Starts from everything off, so when the key does not open the combos show "Disable" and the
  // list is unticked, whatever the page held before.
  SelectAll(0);
  int family = 0;
  try {
    TStoreKeyBlock key(FSrcRegKey, true);
    if (key.Open()) {
      FRows.Load();
      // The family is read back from the radio buttons once the rows are loaded; if neither of
      // these two is checked it is LAV.
      family = rbZuv->isChecked() ? 1 : rbDisable->isChecked() ? 2 : 0;
    } else
      rbLAV->setChecked(true);
  } catch (...) {
  }
  // Runs last because it may override what the rows have just loaded: with family 2 it clears the
  // formats again. It also runs after a failed load, then with family 0.
  ApplyFamily(family);
}

void RegisterConfigIntVCodecForm() {
  RegisterConfigPage(12, [](QWidget* owner, TConfigHost* host) { return new TConfigIntVCodecForm(owner, host); });
}
