/*
 * A frameless, skinned window with tabbed pages of buttons and sliders for sound, picture, DVD,
 * captions and capture. The constructor builds the pages at fixed places, and the first showEvent
 * applies the skin through LoadSkin, which ends in CtrlBoxResize to shape the window and draw its
 * frame. Buttons mainly pass a handler name and a tag number to the host, while sliders change
 * global option variables and in part store them. The equalizer sliders work both ways:
 * EqulizerUpdate loads them from the globals under a flag that keeps their handlers from writing
 * back. Closing stores position and opacity, informs the host and deletes the window.
 */
#include "playlist/window/ControlBoxForm.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolTip>
#include "controls/DropDownCombo.h"
#include "controls/ImageSlider.h"
#include "controls/PageControlEx.h"
#include "controls/SkinLayoutSections.h"
#include "controls/SkinButton.h"
#include "controls/SkinFrame.h"
#include "controls/SkinImage.h"
#include "controls/SkinPanel.h"
#include "controls/StickyWindow.h"
#include "controls/TransTabSet.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "controls/dialogs/BrFolder.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win32/CodePage.h"
#include "playlist/window/ControlBoxHost.h"

// Filled by the first window constructed and cleared only by that same window, so a second
// instance neither replaces it nor leaves it dangling.
TControlBoxForm* ControlBoxForm = nullptr;

namespace {

// The size without a skin layout, and the fallback when a layout gives no width or height.
constexpr int kWidth = 422, kHeight = 209;
const QRect kPages(20, 25, 382, 147);

// "%.1n": one decimal with the locale's grouping, as the hints show values.
QString oneDecimal(double v) { return QLocale().toString(v, 'f', 1); }

}  // namespace

// The order matters: the panel comes first because the tabs and pages sit on its surface, and the
// language is loaded last, when the named widgets exist.
TControlBoxForm::TControlBoxForm(TControlBoxHost* host, QWidget* parent) : QWidget(parent), FHost(host) {
  setObjectName(QStringLiteral("ControlBoxForm"));
  setProperty("WindowClassName", QStringLiteral("Winamp EQ"));
  setWindowTitle(QStringLiteral("컨트롤 박스"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  resize(kWidth, kHeight);
  FSkinImg = new TFastDIB();
  CtrlBox = new TSkinPanel();
  CtrlBox->Name = QStringLiteral("CtrlBox");
  CtrlBox->SetHostWidget(this);
  CtrlBox->SetBounds(0, 0, kWidth, kHeight);
  // Any mouse button resets the host's popup panel, but only the left one starts dragging the
  // window.
  CtrlBox->OnMouseDown = [this](TControl*, TMouseButton b, TShiftState, int x, int y) {
    FHost->ResetPopupPanel();
    if (b == mbLeft) frameMouseDown(x, y);
  };
  CB_MenuButton = new TSkinButton(CtrlBox);
  // The name is also the skin's key: LoadSkin loads the picture from Name plus ".Bmp" and matches
  // layout sections against it.
  CB_MenuButton->Name = QStringLiteral("CB_MenuButton");
  CB_CloseButton = new TSkinButton(CtrlBox);
  CB_CloseButton->Name = QStringLiteral("CB_CloseButton");
  CB_MenuButton->OnClick = [this](TControl*) { SysPopupMenu.Popup(QCursor::pos()); };
  CB_CloseButton->OnClick = [this](TControl*) { close(); };
  QWidget* surface = CtrlBox->Handle();
  Control_Box = new TPageControlEx(surface);
  Control_Box->setObjectName(QStringLiteral("Control_Box"));
  Control_Box->setGeometry(kPages);
  // The pages hold many small buttons.
  QFont small = Control_Box->font();
  // A size of 9 becomes 7.5, and 8 becomes 7 because of the lower limit. The limit also catches
  // the -1 that Qt reports for a font set in pixels.
  small.setPointSizeF(std::max(small.pointSizeF() - 1.5, 7.0));
  Control_Box->setFont(small);
  // The pages must be added in the order of the captions given to SetTabs below, since the tab
  // index is used directly as the page index.
  buildEqualizerPage(addPage("CB_Equlizer", CB_Equlizer));
  buildDvdPage(addPage("CB_DVD", CB_DVD));
  buildVideoPage(addPage("CB_Video", CB_Video));
  buildAudioPage(addPage("CB_Audio", CB_Audio));
  buildCaptionPage(addPage("CB_Caption", CB_Caption));
  buildCapturePage(addPage("CB_Capture", CB_Capture));
  Control_Button = new TTransTabSet(surface);
  Control_Button->setObjectName(QStringLiteral("Control_Button"));
  Control_Button->setGeometry(20, kHeight - 36, kWidth - 40, 21);
  Control_Button->SetTransparent(true);
  // The tab strip looks transparent because it paints the part of the panel's back buffer that
  // lies under it. Before a skin is drawn that buffer is empty and the plain window colour is
  // used.
  Control_Button->OnPaintBackground = [this](QPainter& p, const QRect& r) {
    const TFastDIB& back = CtrlBox->BackBmp();
    if (back.Empty()) return p.fillRect(QRect(QPoint(), r.size()), palette().window());
    // The image wraps the buffer's pixels without copying them, four bytes to a pixel, so it must
    // not be kept after this painting.
    const QImage image(reinterpret_cast<const uchar*>(back.PBits()), back.Width(), back.Height(), back.Width() * 4,
                       QImage::Format_RGB32);
    p.drawImage(QPoint(0, 0), image, r);
  };
  Control_Button->SetSoftTop(true);
  // The first tab's page keeps its stored spelling (the skin image "CB_Equlizer"); its caption does not.
  Control_Button->SetTabs({QStringLiteral("Equaliser"), QStringLiteral("DVD"), QStringLiteral("Video"), QStringLiteral("Audio"),
                           QStringLiteral("Caption"), QStringLiteral("Capture")});
  // An index of -1, no tab chosen, is raised to 0 so that a page stays selected.
  Control_Button->OnClick = [this] { Control_Box->setCurrentIndex(std::max(Control_Button->TabIndex(), 0)); };
  // Returns the new item so that the caller can attach its handler or submenu.
  auto add = [this](const char* name, const char16_t* caption) {
    return SysPopupMenu.Items.Add(std::make_unique<TMenuItem>(QString::fromLatin1(name), QString::fromUtf16(caption)));
  };
  add("CBClose1", u"닫기")->OnClick = [this](TMenuItem*) { close(); };
  add("CBSysN1", u"-");
  TMenuItem* alpha = add("CBAlpha1", u"투명도");
  // Filled each time the menu opens, so it is built from the opacity of that moment.
  SysPopupMenu.OnPopup = [this, alpha] { FillTransparencyMenu(*alpha, FAlphaValue, [this](int a) { SetAlphaValue(a); }); };
  StickyWindow1 = new TStickyWindow(this);
  if (!ControlBoxForm) ControlBoxForm = this;
  if (FHost) FHost->LoadLanguage(this);
}

TControlBoxForm::~TControlBoxForm() {
  if (ControlBoxForm == this) ControlBoxForm = nullptr;
  // The layout's elements live below the box's panel and in the main window's lists.
  if (FHost) FHost->ReleaseSkinElements(this);
  // Neither the panel nor the bitmap has a Qt parent, so they are deleted by hand, the panel only
  // after the layout's elements below it have been released.
  delete CtrlBox;
  delete FSkinImg;
}

// Hands the picture widget back through the reference and returns the page for the builder to
// fill. The tab text drops the first three characters, so "CB_DVD" gives "DVD", while the page
// itself is named "CB_DVDPage".
QWidget* TControlBoxForm::addPage(const char* imageName, TSkinImage*& image) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(imageName) + QStringLiteral("Page"));
  image = new TSkinImage(page);
  image->setObjectName(QString::fromLatin1(imageName));
  image->setGeometry(0, 0, kPages.width(), kPages.height());
  // The picture goes to the bottom of the stack, and controls added to the page later lie above
  // it.
  image->lower();
  Control_Box->addTab(page, QString::fromLatin1(imageName).mid(3));
  return page;
}

// Places one button and ties its tag to the click. Without a handler the button has no click
// action, as with the hold button on the audio page.
QPushButton* TControlBoxForm::button(QWidget* page, const char16_t* caption, int tag, QRect r, std::function<void(int)> run) {
  auto* b = new QPushButton(QString::fromUtf16(caption), page);
  // Named by page and place, so that a language file can give each its caption.
  const int n = page->property("ButtonCount").toInt() + 1;
  // The count lives on the page itself, so the first button of "CB_DVDPage" becomes
  // "CB_DVDButton1". Inserting a button in the middle renames those after it, and language files
  // that use the names must follow.
  page->setProperty("ButtonCount", n);
  b->setObjectName(page->objectName().chopped(4) + QStringLiteral("Button%1").arg(n));
  b->setProperty("Tag", tag);
  b->setGeometry(r);
  // A click leaves the keyboard focus where it was, for instance in the preset box.
  b->setFocusPolicy(Qt::NoFocus);
  if (run) QObject::connect(b, &QPushButton::clicked, b, [run, tag] { run(tag); });
  return b;
}

// Sets range and start value before the caller attaches OnChange, so creating a slider runs none
// of the handlers given to it afterwards.
TSlider* TControlBoxForm::slider(QWidget* page, const char* name, bool vertical, int min, int max, int start, QRect r) {
  auto* s = new TSlider(page);
  s->setObjectName(QString::fromLatin1(name));
  s->SetOrientation(vertical ? TSlider::soVertical : TSlider::soHorizontal);
  s->SetOptions(TSlider::soSmooth);
  s->SetIncrement(10);
  s->setGeometry(r);
  s->SetMaxValue(max);
  s->SetMinValue(min);
  s->SetValue(start);
  return s;
}

void TControlBoxForm::buildEqualizerPage(QWidget* page) {
  // The unit is a tenth of a percent: 1000 stands for 100.0% and 2000 for 200.0%.
  Slider2 = slider(page, "Slider2", true, 0, 2000, 1000, QRect(8, 4, 24, 118));
  Slider2->OnChange = [this](TSlider*) { amplifierChanged(); };
  for (int i = 0; i < 10; ++i) {
    // The bands are named Slider4 to Slider13. Their unit is a tenth of a decibel, so the range is
    // -10.0 to 10.0 dB, and the tenth one ends at x 284, just before the buttons at 290.
    Bands[std::size_t(i)] = slider(page, QStringLiteral("Slider%1").arg(i + 4).toLatin1().constData(), true, -100, 100, 0,
                                   QRect(44 + i * 24, 4, 24, 118));
    Bands[std::size_t(i)]->OnChange = [this](TSlider* s) { bandChanged(s); };
  }
  EqualizerButton = button(page, u"이퀄라이저", 5, QRect(290, 4, 88, 22),
                           [this](int tag) {
                             FHost->RunMenuHandler(QStringLiteral("AudioControlClick"), tag);
                             // A checkable button flips itself when clicked. It is set again from
                             // the option after the handler ran, so it shows the real state even
                             // if the handler changed nothing.
                             EqualizerButton->setChecked(UseEqulizer);
                           });
  EqualizerButton->setCheckable(true);
  ZeroDBButton = button(page, u"0dB", 0, QRect(290, 28, 88, 22), [this](int) {
    // The sliders' own handlers carry the new values on to the option variables.
    Slider2->SetValue(1000);
    for (TSlider* b : Bands) b->SetValue(0);
  });
  auto* presets = new TDropDownCombo(page);
  presets->OnDropDown = [this] { PresetDropDown(); };
  ComboBox4 = presets;
  ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
  ComboBox4->setEditable(true);
  ComboBox4->setMaxVisibleItems(15);
  // Keeps Qt from adding a typed name to the list when Enter is pressed.
  ComboBox4->setInsertPolicy(QComboBox::NoInsert);
  ComboBox4->setGeometry(290, 54, 88, 22);
  // textActivated comes from the user's choice alone, so setting the text from code does not
  // select a preset.
  QObject::connect(ComboBox4, &QComboBox::textActivated, ComboBox4, [this](const QString& name) { PresetSelected(name); });
  SaveButton = button(page, u"저장", 0, QRect(290, 80, 42, 22), [this](int) { SavePreset(); });
  DeleteButton = button(page, u"삭제", 0, QRect(336, 80, 42, 22), [this](int) { DeletePreset(); });
}

// Builds seven labelled sliders in two columns, then a grid of buttons under them.
void TControlBoxForm::buildVideoPage(QWidget* page) {
  struct TRow {
    const char* name;
    const char16_t* label;
    int min, max, start;
    bool hardware;
  };
  static const TRow rows[] = {{"Slider14", u"밝기증폭", 0, 255, 64, false},    {"Slider17", u"밝기", -256, 256, 0, false},
                              {"Slider18", u"대비", 0, 256, 128, false},      {"Slider19", u"채도", 0, 128, 64, false},
                              {"Slider3", u"밝기(HW)", 0, 10000, 750, true},  {"Slider15", u"대비(HW)", 0, 20000, 10000, true},
                              {"Slider16", u"채도(HW)", 0, 20000, 10000, true}};
  // Runs parallel to rows, index by index, so an entry moved in one must move in the other. The
  // hardware rows must stay last, from index 4: index 5 gives x 192 and y 4 + 1 * 22 = 26.
  TSlider** targets[] = {&Slider14, &Slider17, &Slider18, &Slider19, &Slider3, &Slider15, &Slider16};
  for (int i = 0; i < 7; ++i) {
    const TRow& r = rows[i];
    const int x = r.hardware ? 192 : 2, y = 4 + (r.hardware ? i - 4 : i) * 22;
    auto* label = new QPushButton(QString::fromUtf16(r.label), page);
    label->setObjectName(QStringLiteral("CB_VideoLabel%1").arg(i + 1));
    label->setFlat(true);
    // A flat, disabled button serves as a plain label that cannot be clicked.
    label->setEnabled(false);
    label->setGeometry(x, y, 58, 20);
    TSlider* s = slider(page, r.name, false, r.min, r.max, r.start, QRect(x + 58, y, 92, 20));
    *targets[i] = s;
    // Copied, because the click comes long after this loop's variables are gone.
    const int start = r.start;
    button(page, u"기본", 0, QRect(x + 152, y, 34, 20), [s, start](int) {
      // Back to its start, and its handler runs even when the value did not change.
      s->SetValue(start);
      if (s->OnChange) s->OnChange(s);
    });
  }
  Slider14->OnChange = [](TSlider* s) {
    BrightnessAmp = s->Value();
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteInteger(QStringLiteral("BrightnessAmp"), s->Value());
  };
  // Makes the handler for one picture option. The variable is held by reference and the option
  // name by pointer, so both must outlive the sliders, as globals and literals do.
  auto picture = [](const char16_t* option, std::atomic<std::int32_t>& variable) {
    return [option, &variable](TSlider* s) {
      // Moving one of these sliders also switches the picture options on. The variables change
      // before the key is opened, so the setting takes effect in memory even if it cannot be
      // stored.
      PictureProperty = true;
      variable = s->Value();
      TOptionAreaKey key;
      if (!key.Open(true)) return;
      key.WriteBool(QStringLiteral("PictureProperty"), true);
      key.WriteInteger(QString::fromUtf16(option), s->Value());
    };
  };
  Slider17->OnChange = picture(u"LumOffset", LumOffset);
  Slider18->OnChange = picture(u"LumGain", LumGain);
  Slider19->OnChange = picture(u"Saturation", Saturation);
  // The hardware values are applied together, so the three sliders share one handler that reads
  // them all.
  for (TSlider* s : {Slider3, Slider15, Slider16}) s->OnChange = [this](TSlider*) { colorControlsChanged(); };
  int x = 2, y = 92;
  auto video = [this](int tag) { FHost->RunMenuHandler(QStringLiteral("VideoControlClick"), tag); };
  auto advanced = [this](int) { FHost->ClickFirstItemOf(QStringLiteral("AdvVideoSWMenu")); };
  // A tag of -1 marks a button without a command number of its own; it clicks the first item of
  // the advanced menu instead.
  const std::pair<const char16_t*, int> buttons[] = {{u"입력반전", 12}, {u"출력반전", 13}, {u"필터무시", 14}, {u"잔상제거", -1},
                                                     {u"후처리", -1},   {u"그림속성", -1}, {u"날카롭게", -1}, {u"부드럽게", -1},
                                                     {u"잡음제거", -1}, {u"레벨조정", -1}};
  for (const auto& [caption, tag] : buttons) {
    button(page, caption, tag, QRect(x, y, 74, 24), tag >= 0 ? std::function<void(int)>(video) : std::function<void(int)>(advanced));
    x += 76;
    // x runs 2, 78, 154, 230, 306 and then 382, which is past 310. That makes five buttons to a
    // row, the second row at y 118.
    if (x > 310) x = 2, y += 26;
  }
}

void TControlBoxForm::buildAudioPage(QWidget* page) {
  Slider1 = slider(page, "Slider1", false, 10, 3000, 1000, QRect(2, 6, 300, 24));
  Slider1->OnChange = [](TSlider* s) { AudioPitch = s->Value(); };
  // Releasing the slider springs the pitch back to 1000 unless the hold button is checked. The
  // variable is set too, so the reset does not depend on the slider's handler.
  Slider1->OnStopTracking = [this](TSlider* s) {
    if (CB_JSFixButton->isChecked()) return;
    s->SetValue(1000);
    AudioPitch = 1000;
  };
  // Has no click action because only its checked state is read. It still counts as the page's
  // first button, so the next one is named "CB_AudioButton2".
  CB_JSFixButton = button(page, u"고정", 0, QRect(306, 6, 72, 24), nullptr);
  CB_JSFixButton->setObjectName(QStringLiteral("CB_JSFixButton"));
  CB_JSFixButton->setCheckable(true);
  auto audio = [this](int tag) { FHost->RunMenuHandler(QStringLiteral("AudioControlClick"), tag); };
  const std::pair<const char16_t*, int> buttons[] = {{u"위상 반전", -1},    {u"템포<->피치", 220}, {u"좌채널 없애기", 6},
                                                     {u"우채널 없애기", 7}, {u"좌우 바꾸기", 8},   {u"좌우채널 합성", 9},
                                                     {u"음성감쇠 필터", 10}, {u"음성강조 필터", 11}, {u"3D 효과", 16}};
  int i = 0;
  for (const auto& [caption, tag] : buttons) {
    // The common handler is the default and two tags replace it: -1 flips the phase option here,
    // and 220 goes to the play menu's handler.
    std::function<void(int)> run = audio;
    if (tag == -1) run = [](int) { AduioPhaseInvert = !AduioPhaseInvert; };
    if (tag == 220) run = [this](int t) { FHost->RunMenuHandler(QStringLiteral("PlayMenuClick"), t); };
    // Three columns: the button with index 4 is in column 1 of row 1, at x 128 and y 70.
    button(page, caption, tag, QRect(2 + (i % 3) * 126, 40 + (i / 3) * 30, 122, 26), run);
    ++i;
  }
}

void TControlBoxForm::buildDvdPage(QWidget* page) {
  auto dvd = [this](int tag) { FHost->RunMenuHandler(QStringLiteral("DVDMenuClick"), tag); };
  // The tag picks the command, not the place: the first group of speed buttons sends 14 to 17 and
  // the second 10 to 13. Tags must move along with their captions.
  const std::pair<const char16_t*, int> buttons[] = {
      {u"이전 Chapter", 0}, {u"다음 Chapter", 1}, {u"루트 메뉴", 2}, {u"타이틀 메뉴", 3}, {u"서브픽쳐메뉴", 4},
      {u"오디오 메뉴", 5},  {u"앵글 메뉴", 6},    {u"챕터 메뉴", 7}, {u"복귀", 8},       {u"자막(CC)", 9},
      {u"1x", 14},          {u"2x", 15},          {u"4x", 16},       {u"8x", 17},        {u"자막(SP)", -1},
      {u"1x", 10},          {u"2x", 11},          {u"4x", 12},       {u"8x", 13}};
  int i = 0;
  for (const auto& [caption, tag] : buttons) {
    std::function<void(int)> run = dvd;
    if (tag == -1) run = [this](int) { FHost->ToggleDvdSubpicture(); };
    button(page, caption, tag, QRect(2 + (i % 5) * 76, 4 + (i / 5) * 28, 74, 26), run);
    ++i;
  }
}

void TControlBoxForm::buildCaptionPage(QWidget* page) {
  auto caption = [this](int tag) { FHost->RunMenuHandler(QStringLiteral("CaptionMenuClick"), tag); };
  // The first 24 tags equal the button's index, and the last six, for the position, start at 100.
  // Six rows of five fill the page: a seventh would start at y 146 of 147.
  const std::pair<const char16_t*, int> buttons[] = {
      {u"열기", 0},        {u"보이기/감추기", 1}, {u"직접조절", 2},     {u"0.5초이전", 3},     {u"0.5초다음", 4},
      {u"오버레이", 5},    {u"이미지", 6},        {u"크게", 7},         {u"작게", 8},          {u"기본", 9},
      {u"굵게", 10},       {u"기울임", 11},       {u"반투명", 12},      {u"밑줄", 13},         {u"Fade", 14},
      {u"그림자", 15},     {u"외곽선", 16},       {u"세로로", 17},      {u"부드럽게", 18},     {u"컬러지원", 19},
      {u"상하여백줄임", 20}, {u"상하여백늘임", 21}, {u"좌우여백줄임", 22}, {u"좌우여백늘임", 23}, {u"왼쪽", 100},
      {u"가운데", 101},    {u"오른쪽", 102},      {u"위", 103},         {u"중앙", 104},        {u"아래", 105}};
  int i = 0;
  for (const auto& [text, tag] : buttons) {
    button(page, text, tag, QRect(2 + (i % 5) * 76, 2 + (i / 5) * 24, 74, 22), caption);
    ++i;
  }
}

void TControlBoxForm::buildCapturePage(QWidget* page) {
  auto capture = [this](int tag) { FHost->RunMenuHandler(QStringLiteral("CaptureProcessClick"), tag); };
  button(page, u"파일로 캡쳐", 2, QRect(2, 6, 122, 26), capture);
  button(page, u"바로 캡쳐", 3, QRect(128, 6, 122, 26), capture);
  button(page, u"클립보드로 복사", 4, QRect(254, 6, 122, 26), capture);
  DirectoryEdit1 = new QLineEdit(page);
  DirectoryEdit1->setObjectName(QStringLiteral("DirectoryEdit1"));
  DirectoryEdit1->setGeometry(2, 44, 346, 24);
  // Comes on Enter or when the field loses the focus, so the host does not get every half-typed
  // path.
  QObject::connect(DirectoryEdit1, &QLineEdit::editingFinished, DirectoryEdit1,
                   [this] { FHost->SetFolderDialogFolder(DirectoryEdit1->text()); });
  button(page, u"...", 0, QRect(352, 44, 26, 24), [this](int) {
    TBrowseFolderDialog dialog;
    dialog.Title = SelectFolderStr;
    dialog.Folder = DirectoryEdit1->text();
    // Cancelling or an empty folder leaves both the field and the host's folder as they were.
    if (!dialog.Execute(this) || dialog.Folder.isEmpty()) return;
    DirectoryEdit1->setText(dialog.Folder);
    // setText() does not send editingFinished, so the host has to be told here.
    FHost->SetFolderDialogFolder(dialog.Folder);
  });
}

// Copies the sound options into the controls. It runs whenever the window is activated or
// deactivated, which picks up changes made elsewhere.
void TControlBoxForm::EqulizerUpdate() {
  // Without the flag, setting the first band would run bandChanged, which copies all ten sliders
  // back and so overwrites the bands not yet loaded with their old positions.
  FEqualizerLoading = true;
  try {
    EqualizerButton->setChecked(UseEqulizer);
    Slider1->SetValue(AudioPitch);
    Slider2->SetValue(AudioAmp);
    // The cast drops any fraction, so 12.7 is shown as 12.
    for (int i = 0; i < 10; ++i) Bands[std::size_t(i)]->SetValue(int(EqualizerBands[i]));
  } catch (...) {
    // Cleared on failure too, or the equalizer sliders would ignore the user from then on.
    FEqualizerLoading = false;
    throw;
  }
  FEqualizerLoading = false;
  // The hint texts are set directly and not through showHint, which would pop them up on screen.
  // An amplification of 1000 reads as 100.0 here.
  Slider2->setToolTip(oneDecimal(AudioAmp / 10.0) + u'%');
  for (TSlider* b : Bands) b->setToolTip(oneDecimal(b->Value() / 10.0) + QStringLiteral("dB"));
}

// Shows the value beside the mouse while a slider moves. An unchanged text returns early, so the
// tip is not opened again for the same value.
void TControlBoxForm::showHint(TSlider* s, const QString& text) {
  if (s->toolTip() == text) return;
  s->setToolTip(text);
  QToolTip::showText(QCursor::pos(), text, s);
}

void TControlBoxForm::bandChanged(TSlider* moved) {
  if (FEqualizerLoading) return;
  // All ten bands are copied, not just the moved one, and are then applied as a set.
  for (int i = 0; i < 10; ++i) EqualizerBands[i] = float(Bands[std::size_t(i)]->Value());
  ApplyEqualizerBands();
  // The band's own value, as the loaded hints show it: a boost reads as a boost.
  showHint(moved, oneDecimal(moved->Value() / 10.0) + QStringLiteral("dB"));
}

void TControlBoxForm::amplifierChanged() {
  if (FEqualizerLoading) return;
  AudioAmp = Slider2->Value();
  showHint(Slider2, oneDecimal(Slider2->Value() / 10.0) + u'%');
}

void TControlBoxForm::colorControlsChanged() {
  // Applied before the store is opened, so the picture changes even when the values cannot be
  // saved.
  FHost->ApplyColorControls(Slider3->Value(), Slider15->Value(), Slider16->Value());
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  key.WriteBool(QStringLiteral("OverlayControlUse"), true);
  key.WriteInteger(QStringLiteral("OverlayBrightness"), Slider3->Value());
  key.WriteInteger(QStringLiteral("OverlayContrast"), Slider15->Value());
  key.WriteInteger(QStringLiteral("OverlaySaturation"), Slider16->Value());
}

void TControlBoxForm::SetAlphaValue(int alpha) {
  // Values outside 0 to 255 are cut to the nearest limit: 300 becomes 255, fully opaque, and 128
  // becomes an opacity of about 0.5.
  FAlphaValue = std::clamp(alpha, 0, 255);
  setWindowOpacity(FAlphaValue < 255 ? FAlphaValue / 255.0 : 1.0);
}

// Brings back the size and the standard controls that an earlier layout may have changed or
// hidden.
void TControlBoxForm::VisibleDefaultControl() {
  Control_Button->show();
  Control_Box->show();
  CB_MenuButton->SetVisible(true);
  CB_CloseButton->SetVisible(true);
  resize(kWidth, kHeight);
}

// Loads the pictures first, then takes colours from them, then applies the layout's size and
// visibility, and finally redraws. A missing layout file leaves the ini empty, so the background
// falls back to its default name.
void TControlBoxForm::LoadSkin(const QString& Skin, const QString& ini) {
  // The layout: the window's values and the design components it shows or hides.
  const QString layout = ini.isEmpty() ? QStringLiteral("ControlBox.ini") : ini;
  // Compared by name, so loading another skin with the same layout name does not reset the
  // controls first.
  if (layout != FLastLayout) VisibleDefaultControl();
  FLastLayout = layout;
  TMemIniFile file{QString()};
  const QByteArray bytes = FHost->SkinFile(Skin, layout);
  if (!bytes.isEmpty()) file.SetBytes(bytes, GetDefaultCodePage());
  const QString info = QStringLiteral("INFO");
  FHost->LoadWindowSkinBitmap(Skin, file.ReadString(info, QStringLiteral("Background"), QStringLiteral("CtrlBox.Bmp")),
                              *FSkinImg);
  for (TSkinButton* b : {CB_MenuButton, CB_CloseButton}) {
    FHost->LoadWindowSkinBitmap(Skin, b->Name + QStringLiteral(".Bmp"), b->Glyph());
    b->Invalidate();
  }
  for (TSkinImage* image : {CB_Equlizer, CB_DVD, CB_Video, CB_Audio, CB_Caption, CB_Capture}) {
    FHost->LoadWindowSkinBitmap(Skin, image->objectName() + QStringLiteral(".Bmp"), image->Picture());
    image->update();
  }
  TFastDIB thumb;
  auto thumbImage = [&](const char* name) {
    FHost->LoadWindowSkinBitmap(Skin, QString::fromLatin1(name), thumb);
    return thumb.ToOpaqueImage();
  };
  const QImage eq = thumbImage("CB_EQSlider.Bmp");
  // A skin without this picture leaves the sliders with the thumb they had.
  if (!eq.isNull()) {
    Slider2->SetImage(TSlider::siVThumb, &eq);
    for (TSlider* b : Bands) b->SetImage(TSlider::siVThumb, &eq);
  }
  const QImage video = thumbImage("CB_VideoSlider.Bmp");
  if (!video.isNull())
    for (TSlider* s : {Slider14, Slider3, Slider15, Slider16, Slider17, Slider18, Slider19}) s->SetImage(TSlider::siHThumb, &video);
  const QImage audio = thumbImage("CB_AudioSlider.Bmp");
  if (!audio.isNull()) Slider1->SetImage(TSlider::siHThumb, &audio);
  // The tabs and the sliders take the colours of the pictures behind them.
  if (!FSkinImg->Empty() && FSkinImg->Width() > 130 && FSkinImg->Height() > 68) {
    // The colours are read at fixed points of the background. The largest coordinates are 130 and
    // 68, which is why the picture must be larger than that. The mask keeps the three colour
    // bytes.
    const QColor back = QColor::fromRgb(FSkinImg->GetPixel(30, 47) & 0xFFFFFF);
    const QColor text = QColor::fromRgb(FSkinImg->GetPixel(130, 47) & 0xFFFFFF);
    const QColor selected = QColor::fromRgb(FSkinImg->GetPixel(30, 68) & 0xFFFFFF);
    QPalette pal = Control_Button->palette();
    pal.setColor(QPalette::ButtonText, text);
    Control_Button->setPalette(pal);
    Control_Button->SetColors(selected, back, back);
  }
  for (QWidget* page : {static_cast<QWidget*>(CB_Equlizer), static_cast<QWidget*>(CB_DVD), static_cast<QWidget*>(CB_Video),
                        static_cast<QWidget*>(CB_Audio), static_cast<QWidget*>(CB_Caption), static_cast<QWidget*>(CB_Capture)}) {
    const TFastDIB& picture = static_cast<TSkinImage*>(page)->Picture();
    if (picture.Empty()) continue;
    // The sliders are children of the page, not of the picture, so the search starts at the
    // picture's parent.
    for (TSlider* s : page->parentWidget()->findChildren<TSlider*>()) {
      const QPoint c = s->geometry().center();
      // A slider whose centre lies outside a small picture keeps its palette, since there is no
      // pixel to read.
      if (c.x() >= picture.Width() || c.y() >= picture.Height()) continue;
      QPalette pal = s->palette();
      pal.setColor(QPalette::Window, QColor::fromRgb(picture.GetPixel(c.x(), c.y()) & 0xFFFFFF));
      s->setPalette(pal);
    }
  }
  Control_Button->update();
  if (!bytes.isEmpty()) {
    FSkinRoundRect = file.ReadInteger(info, QStringLiteral("SkinRoundRect"), 0);
    // When the entry is absent the earlier choice stays in force, unlike the corner rounding
    // above, which falls back to 0.
    if (file.ValueExists(info, QStringLiteral("UseInactiveMode")))
      FUseInactiveMode = file.ReadBool(info, QStringLiteral("UseInactiveMode"), false);
    resize(file.ReadInteger(info, QStringLiteral("SkinWidth"), kWidth), file.ReadInteger(info, QStringLiteral("SkinHeight"), kHeight));
    ForEachVisibilitySection(file, [this](const QString& section, bool visible) {
      // The two title buttons are matched by their Name, other widgets by object name. Case does
      // not matter.
      if (section.compare(CB_MenuButton->Name, Qt::CaseInsensitive) == 0) CB_MenuButton->SetVisible(visible);
      else if (section.compare(CB_CloseButton->Name, Qt::CaseInsensitive) == 0) CB_CloseButton->SetVisible(visible);
      else
        for (QWidget* w : findChildren<QWidget*>())
          if (w->objectName().compare(section, Qt::CaseInsensitive) == 0) w->setVisible(visible);
    });
    FHost->LoadSkinElements(this, CtrlBox, objectName(), file, Skin);
  } else {
    // Without a layout, the elements an earlier one created are removed.
    FHost->ReleaseSkinElements(this);
  }
  // A resize to the same size sends no resizeEvent, so the frame is redrawn here in either case.
  CtrlBoxResize(true);
  update();
}

// With full set, the whole panel is repainted and the pages are put back in place. Without it, as
// when only the activation changes, just the top 20 pixels are.
void TControlBoxForm::CtrlBoxResize(bool full) {
  if (FSkinImg->Empty()) return;
  const int w = width(), h = height();
  const QRegion shape = RoundWindowRegion(w, h, FSkinRoundRect);
  // An empty region stands for a plain rectangle, so the mask is removed.
  if (shape.isEmpty()) clearMask();
  else setMask(shape);
  TFastDIB& back = CtrlBox->BackBmp();
  // The buffer is made anew only when the size differs.
  if (back.Width() != w || back.Height() != h) back.SetSize(w, h);
  DrawSkinFrame(back, *FSkinImg, FActive != 0, !full, 37);
  CB_MenuButton->SetBounds(6, 4, 11, 11);
  // Mirrors the menu button: at a width of 422 it spans 405 to 416, leaving the same 6 pixels of
  // margin.
  CB_CloseButton->SetBounds(w - 17, 4, 11, 11);
  if (full) Control_Box->move(20, 25);
  if (full) CtrlBox->Invalidate();
  else CtrlBox->InvalidateRect(RECT{0, 0, w, 20});
  Control_Button->update();
}

void TControlBoxForm::frameMouseDown(int, int) {
  StartStickyDragLoop(this, StickyWindow1, 0xF009, size());
}

void TControlBoxForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The skin and stored place are loaded once per window. Closing deletes the window, so a
  // reopened one is new and reads the values closeEvent stored.
  if (IsFirst) {
    IsFirst = false;
    LoadSkin(FHost->CurrentSkinName(), FHost->ControlBoxLayout());
    // These values stay in use when the key cannot be opened or holds none: no stored position and
    // full opacity.
    int left = -1, top = -1, alpha = 255;
    {
      TOptionAreaKey key;
      if (key.Open()) {
        left = key.Integer(QStringLiteral("CBLeftPos"), -1);
        top = key.Integer(QStringLiteral("CBTopPos"), -1);
        alpha = key.Integer(QStringLiteral("CBAlphaValue"), 255);
      }
    }
    // Comes after LoadSkin, because the layout may have changed the window's size.
    PlaceStoredOrBesideOwner(this, left, top);
    SetAlphaValue(alpha);
    Control_Button->SetTabIndex(Control_Box->currentIndex());
    CtrlBoxResize(true);
    StickTogether(FHost->MainStickyWindow(), StickyWindow1);
  }
  // Done on every show, and not only the first, as are refreshing the folder and the menus.
  KeepWindowOnScreen(this);
  DirectoryEdit1->setText(FHost->FolderDialogFolder());
  FHost->RequestMenuRefresh();
}

void TControlBoxForm::closeEvent(QCloseEvent* e) {
  {
    TOptionAreaKey key;
    if (key.Open(true)) {
      key.WriteInteger(QStringLiteral("CBLeftPos"), frameGeometry().left());
      key.WriteInteger(QStringLiteral("CBTopPos"), frameGeometry().top());
      key.WriteInteger(QStringLiteral("CBAlphaValue"), FAlphaValue);
    }
  }
  QWidget::closeEvent(e);
  FHost->ControlBoxClosed();
  FHost->RequestMenuRefresh();
  // The window is still handling its own event, so it is deleted later by the event loop and not
  // here.
  deleteLater();
}

void TControlBoxForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Other state changes need nothing beyond the base class's handling.
  if (e->type() != QEvent::ActivationChange) return;
  const bool active = isActiveWindow();
  FActive = active ? 1 : 0;
  EqulizerUpdate();
  // The buttons are disabled only when the layout asks for an inactive mode and the window is not
  // active.
  const bool enabled = !(FUseInactiveMode && !active);
  CB_MenuButton->SetEnabled(enabled);
  CB_CloseButton->SetEnabled(enabled);
  for (TSkinButton* b : {CB_MenuButton, CB_CloseButton})
    if (b->UseInactiveMode || FUseInactiveMode) b->SetEnableEmul(active);
  CtrlBoxResize(false);
}

void TControlBoxForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // No Qt layout resizes the panel, so it is fitted by hand before the frame is drawn into its
  // buffer.
  CtrlBox->SetBounds(0, 0, width(), height());
  CtrlBoxResize(true);
}

void TControlBoxForm::keyPressEvent(QKeyEvent* e) {
  // Alt must be the only modifier: Ctrl+Alt+G does not match and goes on to the base class.
  if (e->key() == Qt::Key_G && e->modifiers() == Qt::AltModifier) {
    FHost->ClickMenuItem(QStringLiteral("ControlBoxMenu"));
    return;
  }
  QWidget::keyPressEvent(e);
}
