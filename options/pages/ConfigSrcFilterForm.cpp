/*
 * Builds the page for source filters and ties its controls to stored options through FRows. The
 * check boxes come from the constant tables, where one entry gives the control, its caption and
 * its option, and AddBoxes turns each entry into a box and a row in one pass. The constructor
 * makes the controls first, then the rows and button handlers that use them, and ends with
 * FormCreate. LoadOption fills the controls through the same rows while the settings key is open.
 * The two settings buttons bypass the rows and open a filter's own dialog through the host.
 */
#include "options/pages/ConfigSrcFilterForm.h"
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/filterlist/ExtFilterLists.h"
#include "options/pages/PageControls.h"
#include "pipeline/candidates/GraphFilters.h"
#include "platform/com/ClassTable.h"
#include "platform/win32/Program.h"

namespace {

// One check box of a table. The name becomes the object name by which Box finds it, and the option
// is the key its row is bound to. As hidden defaults to false, most entries can leave it out.
struct TBox {
  const char* name;
  const char* option;
  const char16_t* caption;
  bool hidden = false;
};
constexpr TBox kBasic[] = {
    {"CheckBox183", "UseShoutcast", u"Shoutcast Source Filter 사용"},
    {"TntCheckBox5", "UseNSVSource", u"NSV Source Filter 사용"},
    {"CheckBox191", "UseCDXAReader", u"VCD/SVCD/XCD Reader 사용"},
    {"CheckBox192", "UseDTSAC3Source", u"DTS/AC3(Wave) Source/Splitter Filter 사용", true},
    {"CheckBox193", "UseVTSReader", u"DVD 타이틀 세트 Reader(Win2000, XP전용) 사용"},
    {"CheckBox238", "UseCDImageReader", u"CD Image Reader(PProcDLL.DLL)->ISO, BIN, IMG..."},
    {"TntCheckBox65", "UseArchiveSource", u"압축파일(zip, rar) Reader 사용"},
    {"CheckBox190", "UseZuvAsyncFilter", u"Async File Source Filter - 공유 파일 재생 불능시 사용"},
    {"TntCheckBox1", "UseCacheCDFile", u"CD 파일 재생시 캐쉬 기능 사용"},
    {"TntCheckBox2", "UseCacheNetFile", u"네트워크 파일(\\\\) 재생시 캐쉬 기능 사용"},
    {"TntCheckBox3", "UseCacheNorFile", u"일반 파일 재생시 캐쉬 기능 사용"},
    {"cbLAVSourceFilter", "UseLAVSrcFilter", u"Zuv LAV Splitter Source filter "},
};
// AddBoxes compares the option text "UseAVIGapLessPlay" literally to pick its default, so a new
// spelling here must be made there too.
constexpr TBox kReaders[] = {
    {"TntCheckBox21", "UseMultiThreadZuvAVI", u"MultiThreaded리더 사용(Zuv AVI Source)"},
    {"TntCheckBox4", "UseAVIGapLessPlay", u"AVI Gapless", true},
};
// Kept apart from the other tables because these boxes go into a nested column, with one settings
// button beside the whole group.
constexpr TBox kOutsideSplitter[] = {
    {"TntCheckBox6", "Torvik_MKV", u"MKV: 외부 미디어 Splitter 사용"},
    {"TntCheckBox7", "Torvik_AVI", u"AVI: 외부 미디어 Splitter 사용"},
    {"TntCheckBox8", "Torvik_MP4", u"MP4: 외부 미디어 Splitter 사용"},
    {"TntCheckBox9", "Torvik_OGG", u"OGG: 외부 미디어 Splitter 사용"},
    {"TntCheckBox13", "Torvik_PS", u"MPEG PS: 외부 미디어 Splitter 사용"},
    {"TntCheckBox10", "Torvik_TS", u"MPEG TS: 외부 미디어 Splitter 사용"},
};
constexpr TBox kSources[] = {
    {"CheckBox184", "UseCDReader", u"Audio CD Reader 사용(Windows 2000/XP 전용)"},
    {"CheckBox198", "UseFLCSource", u"FLC/FLI Source Filter 사용"},
    {"TntCheckBox62", "UseImageSource", u"이미지 소스 필터(ImLoader.dll) 사용"},
    {"TntCheckBox17", "UseMODSource", u"Module Audio Source Filter(bass.dll)"},
    {"TntCheckBox11", "UseOGGSource", u"Ogg Vorbis Audio Source Filter(bass.dll)"},
    {"TntCheckBox18", "UseMonkeySource", u"APE Audio Source Filter(bass.dll+bass_ape.dll)"},
    {"TntCheckBox19", "UseFLACSource", u"FLAC Audio Source Filter(bass.dll+bass_flac.dll)"},
    {"TntCheckBox22", "UseMPCSource", u"MPC Audio Source Filter(bass.dll+bass_mpc.dll)"},
    {"TntCheckBox14", "UseALACSource", u"ALAC Audio Source Filter(bass.dll+bass_alac.dll)"},
    {"TntCheckBox15", "UseTTASource", u"TTA Audio Source Filter(bass.dll+bass_tta.dll)"},
    {"TntCheckBox16", "UseWVSource", u"WavePack Audio Source Filter(bass.dll+bass_wv.dll)"},
};
// Handed over together with the path of the filter's file in LAVSourceConfigClick.
constexpr GUID CLSID_LAVSource = "{B98D13E7-55DB-4385-A33D-09FD1BA26338}"_guid;
// Has no path beside it: OutsideSplitterClick creates it by class id alone, so it depends on the
// class being registered with COM.
constexpr GUID CLSID_OutsideMediaSplitter = "{55DA30FC-F16B-49FC-BAA5-AE59FC65F82D}"_guid;

// Makes the boxes in table order, which is also their order on the page. The parent must be the
// widget that carries the layout, and the rows keep pointing at the boxes, so both have to live as
// long as the form.
void AddBoxes(QWidget* parent, QVBoxLayout* layout, const TBox* boxes, int count, TOptionRows& rows) {
  for (int i = 0; i < count; ++i) {
    QCheckBox* box = PageCheckBox(parent, layout, boxes[i].name, boxes[i].caption);
    // A hidden box still gets its row below, so its option stays bound although the user can't see
    // it.
    if (boxes[i].hidden) box->hide();
    const QString option = QString::fromLatin1(boxes[i].option);
    // Values the player reads outside the option table default to true, except the gapless one.
    if (FindOption(option)) rows.Check(option, box, TRowApply::StoredOnly);
    else rows.Check(option, box, option != u"UseAVIGapLessPlay");
  }
}

}  // namespace

// The rows and lambdas use the member pointers, so a control has to be assigned before its row is
// added.
TConfigSrcFilterForm::TConfigSrcFilterForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigSrcFilterForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("기본 소스 필터"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    AddBoxes(t, v, kBasic, std::size(kBasic), FRows);
    btnConfitLAVSrcFilter = PageButton(t, "btnConfitLAVSrcFilter", u"Config");
    v->addWidget(btnConfitLAVSrcFilter, 0, Qt::AlignLeft);
    // The caption is a pattern that ShowFormatted fills with the slider's value; at 10 the label
    // speaks of 10MB.
    TntLabel1 = PageFormatLabel(t, "TntLabel1", u"캐쉬 메모리 크기(%.0nMB):");
    v->addWidget(TntLabel1);
    auto* cache = new QHBoxLayout;
    // The slider holds its value within 4 to 50, so a stored number beyond these ends shows as the
    // nearer end.
    TrackBar70 = PageSlider(t, "TrackBar70", 4, 50);
    Button46 = PageButton(t, "Button46", u"기본");
    cache->addWidget(TrackBar70, 1);
    cache->addWidget(Button46);
    v->addLayout(cache);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"기타 소스 필터");
    auto* v = new QVBoxLayout(t);
    auto* avi = new QFormLayout;
    v->addLayout(avi);
    // The position in the list is what the index row works with. Inserting an item anywhere but at
    // the end would give stored settings another meaning.
    TntComboBox1 = PageComboBox(t, avi, "TntComboBox1", u"AVI 파일:",
                                {u"기본으로 재생(권장)", u"Zuv 내장 AVI Source Filte", u"Zuv 내장 AVI Reader Filter",
                                 u"Zuv 내장 LAV Splitter(AVI)"});
    // The numbers differ from the list above: 2 is the LAV splitter here, but the AVI reader
    // filter there.
    ComboBox30 = PageComboBox(t, avi, "ComboBox30", u"손상된 AVI 파일:",
                              {u"기본으로  재생", u"Zuv 내장 AVI Source Filter", u"Zuv 내장 LAV Splitter(AVI)"});
    AddBoxes(t, v, kReaders, std::size(kReaders), FRows);
    // The outside splitter's switches with its settings beside them.
    QHBoxLayout* splitter = PageRow(v);
    auto* switches = new QVBoxLayout;
    splitter->addLayout(switches, 1);
    AddBoxes(t, switches, kOutsideSplitter, std::size(kOutsideSplitter), FRows);
    TntButton1 = PageButton(t, "TntButton1", u"설정");
    splitter->addWidget(TntButton1, 0, Qt::AlignTop);
    AddBoxes(t, v, kSources, std::size(kSources), FRows);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet3", u"Windows Media");
    auto* v = new QVBoxLayout(t);
    QCheckBox* wmf = PageCheckBox(t, v, "CheckBox60", u"Windows Media Format 인증 사용");
    QCheckBox* wma = PageCheckBox(t, v, "TntCheckBox12", u"Window Media Audio에서 다 채널 오디오 지원");
    auto* file = new QGroupBox(QStringLiteral("ASF 파일"), t);
    file->setObjectName(QStringLiteral("GroupBox1"));
    auto* fv = new QVBoxLayout(file);
    // The order fixes the mode numbers and doesn't follow the button names: RadioButton118 is 0
    // and RadioButton117 is 1.
    const std::pair<const char*, const char16_t*> modes[6] = {
        {"RadioButton118", u"ASF 파일을 검사해서 처리(권장)"}, {"RadioButton117", u"새로운 WM ASF Reader 사용"},
        {"RadioButton119", u"Windows Media Source 필터 사용"}, {"TntRadioButton1", u"내장 Zuv ASF Reader/Source"},
        {"TntRadioButton2", u"내장 Zuv ASF Splitter"},         {"RadioButton120", u"특별한 처리 없이 기본으로 재생"}};
    for (int i = 0; i < 6; ++i) {
      AsfFileModes[i] = PageRadio(file, fv, modes[i].first, modes[i].second);
      AsfFileModes[i]->setProperty("Tag", i);
    }
    v->addWidget(file);
    auto* url = new QFormLayout;
    v->addLayout(url);
    // The six items stand in the same order as the radio buttons for files, so a number such as 4,
    // the built-in ASF splitter, means the same in both options.
    TntComboBox24 = PageComboBox(t, url, "TntComboBox24", u"ASF 주소:",
                                 {u"주소에 따라서 자동으로 선택(권장)", u"새로운 WM ASF Reader 사용", u"Window Media Source 필터 사용",
                                  u"내장 Zuv ASF Reader/Source 사용", u"내장 Zuv ASF Splitter 사용", u"특별한 처리 없이 기본으로 재생"});
    v->addStretch(1);
    FRows.Check(QStringLiteral("RegisterWMF"), wmf, A::InMemory);
    FRows.Check(QStringLiteral("WMAMultiAudio"), wma, A::StoredOnly);
  }
  // The lambda reads TntLabel1 through this when the value changes, which keeps the size in the
  // label in step with the slider.
  FRows.Number(QStringLiteral("UseCacheSize"), TrackBar70, A::StoredOnly, [this](int value) { ShowFormatted(TntLabel1, value); });
  FRows.Index(QStringLiteral("sAVISplitter"), TntComboBox1, A::StoredOnly);
  FRows.Index(QStringLiteral("sAVISplitterFix"), ComboBox30, A::StoredOnly);
  // Copies the six pointers out of the array, so it must come after the loop that fills
  // AsfFileModes.
  FRows.Choice(QStringLiteral("ASFFileReaderMode"), std::vector<QAbstractButton*>(AsfFileModes, AsfFileModes + 6), A::InMemory, {}, true);
  FRows.Index(QStringLiteral("ASFURLReaderMode"), TntComboBox24, A::InMemory);
  // Moves the slider to 10 and writes no option itself.
  connect(Button46, &QPushButton::clicked, this, [this] { TrackBar70->setValue(10); });
  connect(btnConfitLAVSrcFilter, &QPushButton::clicked, this, [this] { LAVSourceConfigClick(); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { OutsideSplitterClick(); });
  FormCreate();
}

// Searches the whole tree of children, so boxes on any tab are found. An unknown name, or one that
// belongs to another kind of control, gives null.
QCheckBox* TConfigSrcFilterForm::Box(const char* name) const { return findChild<QCheckBox*>(QString::fromLatin1(name)); }

void TConfigSrcFilterForm::LAVSourceConfigClick() {
  // A filter that is already in the graph is preferred, so that the dialog works on the instance
  // in use. The ComPtr holds its reference until the dialog call returns.
  if (ComPtr<IBaseFilter> running = FHost->MediaGraphFilter(QStringLiteral("Zuv Built-in LAV Source"))) {
    FHost->ShowFilterDialog(this, running.Get());
    return;
  }
  // Reached when the graph has no such filter: a candidate is described by class id, name and file
  // instead. The last argument packs 0x10000 into the upper 32 bits and 10 into the lower ones;
  // the cast to LONGLONG must come before the shift, since a 32-bit value can't be shifted by 32.
  ShowCandidateSettings(this, FHost,
                        new TDLLGraphFilter(CLSID_LAVSource, nullptr, QStringLiteral("Zuv Built-in LAV Splitter"),
                                            GetProgramFolder() + QStringLiteral("Core/LAVSplitter.ax"), (LONGLONG(0x10000) << 32) | 10));
}

void TConfigSrcFilterForm::OutsideSplitterClick() {
  // The instance exists just for its property pages and is released when the method ends. If the
  // class can't be created, or comes back null, the click has no visible effect.
  ComPtr<IBaseFilter> filter;
  if (SUCCEEDED(CoCreateInstance(CLSID_OutsideMediaSplitter, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                                 reinterpret_cast<void**>(filter.ReleaseAndGetAddressOf()))) &&
      filter)
    FHost->ShowFilterPropertyPages(this, filter.Get());
}

void TConfigSrcFilterForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  // Without the key the controls keep what they show.
  if (!key.Open()) return;
  FRows.Load();
  // A slider signals only a change of value. If the loaded value equals the one it already had,
  // the row's callback may not run, so the label is filled here as well.
  ShowFormatted(TntLabel1, TrackBar70->value());
}

void RegisterConfigSrcFilterForm() {
  // Ties the page to number 9. The lambda captures nothing and makes a new form for the owner and
  // host it is given.
  RegisterConfigPage(9, [](QWidget* owner, TConfigHost* host) { return new TConfigSrcFilterForm(owner, host); });
}
