// The playlist window itself: its parts, the skinned frame drawn from "PlayList.Bmp", the
// layout, moving and sizing by the frame, activation, its place on the screen and its
// transparency menu.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include "controls/SkinButton.h"
#include "controls/SkinLayoutSections.h"
#include "controls/SkinExtent.h"
#include "controls/SkinFrame.h"
#include "controls/SkinPanel.h"
#include "controls/SkinSlider.h"
#include "controls/StickyWindow.h"
#include "foundation/graphics/FastDIB.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/language/TranslateForm.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win32/CodePage.h"
#include "playlist/PlayListForm.h"

namespace {

// The size used when no stored size can be read, and the first bounds of SkinImage.
constexpr int kDesignWidth = 360, kDesignHeight = 453;
// Fixed height of the album bar. SkinImageResize starts the list this far down while the bar is
// visible and at 0 while it is hidden.
constexpr int kAlbumBarHeight = 28;

// The name does more than label the button: LoadSkin reads its picture from name + ".Bmp",
// ApplyLanguage its hint from name + ".Hint", and a layout section of that name shows or hides it.
// Renaming a button therefore cuts it off from existing skins and language files.
TSkinButton* makeButton(TSkinPanel* parent, const char* name, int tag, const char16_t* hint) {
  auto* b = new TSkinButton(parent);
  b->Name = QString::fromLatin1(name);
  b->Tag = tag;
  if (hint) {
    b->Hint = QString::fromUtf16(hint);
    b->ShowHint = true;
  }
  return b;
}

// A point beyond the right or bottom edge gives an invalid QColor instead of a read past the
// pixels; x and y must not be negative. The mask keeps the low 24 bits.
QColor colourAt(const TFastDIB& dib, int x, int y) {
  if (x >= dib.Width() || y >= dib.Height()) return QColor();
  return QColor::fromRgb(dib.GetPixel(x, y) & 0xFFFFFF);
}

}  // namespace

// Must run before the other methods here, which reach the panels, buttons and menus through the
// pointers set in it. AlbumBox has to exist already, since it is only given a new parent. No skin
// is loaded yet: the frame is drawn once LoadSkin has filled FSkinImg.
void TPlayListForm::CreateWindowParts() {
  setWindowTitle(QStringLiteral("The Rerudoza PlayList"));
  // The class name plug-ins look the window up by.
  setProperty("WindowClassName", QStringLiteral("Winamp PE"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setMinimumSize(200, 150);
  setAcceptDrops(true);
  FSkinImg = new TFastDIB();

  SkinImage = new TSkinPanel();
  SkinImage->Name = QStringLiteral("SkinImage");
  SkinImage->SetHostWidget(this);
  SkinImage->SetBounds(0, 0, kDesignWidth, kDesignHeight);
  SkinImage->OnMouseMove = [this](TControl*, TShiftState, int x, int y) { FrameMouseMove(x, y); };
  // Only the left button moves or sizes the window. FrameMouseDown calls ResetPopupPanel itself,
  // so the other buttons do just that part.
  SkinImage->OnMouseDown = [this](TControl*, TMouseButton b, TShiftState, int x, int y) {
    if (b == mbLeft) FrameMouseDown(x, y);
    else FHost->ResetPopupPanel();
  };
  PL_MenuButton = makeButton(SkinImage, "PL_MenuButton", 0, nullptr);
  PL_CloseButton = makeButton(SkinImage, "PL_CloseButton", 0, nullptr);
  PL_FileAddButton = makeButton(SkinImage, "PL_FileAddButton", 0, u"파일을 추가합니다.");
  PL_FolderAddButton = makeButton(SkinImage, "PL_FolderAddButton", 0, u"폴더를 추가합니다.");
  PL_ItemDelButton = makeButton(SkinImage, "PL_ItemDelButton", 0, u"선택된 항목을 삭제합니다.");
  PL_ItemClearButton = makeButton(SkinImage, "PL_ItemClearButton", 0, u"전체 항목을 삭제합니다.");
  PL_ItemSortButton = makeButton(SkinImage, "PL_ItemSortButton", 0, u"앨범을 정렬합니다.");
  PL_ItemUpButton = makeButton(SkinImage, "PL_ItemUpButton", 0, u"위로 이동합니다.");
  PL_ItemDownButton = makeButton(SkinImage, "PL_ItemDownButton", 0, u"아래로 이동합니다.");
  PL_ItemCheckButton = makeButton(SkinImage, "PL_ItemCheckButton", 0, u"존재하지 않는 파일은 삭제합니다.");
  PL_SaveListButton = makeButton(SkinImage, "PL_SaveListButton", 0, u"앨범을 파일로 저장합니다.");
  PL_MenuButton->OnClick = [this](TControl*) { SysPopupMenu->Popup(QCursor::pos()); };
  PL_CloseButton->OnClick = [this](TControl*) { close(); };
  PL_FileAddButton->OnClick = [this](TControl*) { AddFilesClick(); };
  PL_FolderAddButton->OnClick = [this](TControl*) { AddFolderClick(); };
  PL_ItemDelButton->OnClick = [this](TControl*) { RemoveRows(0); };
  PL_ItemClearButton->OnClick = [this](TControl*) { ClearList(); };
  PL_ItemSortButton->OnClick = [this](TControl*) { FHost->PopupSortMenu(QCursor::pos()); };
  PL_ItemUpButton->OnClick = [this](TControl*) { MoveSelectionUp(); };
  PL_ItemDownButton->OnClick = [this](TControl*) { MoveSelectionDown(); };
  PL_ItemCheckButton->OnClick = [this](TControl*) { RemoveMissingFiles(); };
  PL_SaveListButton->OnClick = [this](TControl*) { SavePlayList(0); };

  PL_ScrollSlider = new TSkinSlider(SkinImage);
  PL_ScrollSlider->Name = QStringLiteral("PL_ScrollSlider");
  PL_ScrollSlider->VertSlider = true;
  PL_ScrollSlider->AlterSkin = true;
  PL_ScrollSlider->VisibleMax2 = false;
  PL_ScrollSlider->Margin1 = 8;
  PL_ScrollSlider->Margin2 = 8;
  PL_ScrollSlider->Min = -1;
  PL_ScrollSlider->Max = 0;
  PL_ScrollSlider->OnChange = [this](TSkinSlider*) { ScrollSliderChange(); };
  SkinImage->Handle();

  PlayListPanel = new QWidget(this);
  PlayListPanel->setObjectName(QStringLiteral("PlayListPanel"));
  // Qt does not erase the background before painting such a widget, which avoids flicker but
  // leaves the children to cover it: the album bar and the list together fill the panel.
  PlayListPanel->setAttribute(Qt::WA_OpaquePaintEvent);
  AlbumPanel = new TSkinPanel();
  AlbumPanel->Name = QStringLiteral("AlbumPanel");
  AlbumPanel->SetHostWidget(PlayListPanel);
  AlbumPanel->SetBounds(0, 0, 200, kAlbumBarHeight);
  // The tag is the command number handed to AlbumMenuClick, not the place in the row: delete
  // stands third but has tag 3, and copy stands fourth with tag 2.
  PL_NewAlbumButton = makeButton(AlbumPanel, "PL_NewAlbumButton", 0, u"새로운 앨범을 추가합니다.");
  PL_RenAlbumButton = makeButton(AlbumPanel, "PL_RenAlbumButton", 1, u"앨범의 이름을 변경합니다.");
  PL_DelAlbumButton = makeButton(AlbumPanel, "PL_DelAlbumButton", 3, u"앨범을 삭제합니다.");
  PL_CopyAlbumButton = makeButton(AlbumPanel, "PL_CopyAlbumButton", 2, u"앨범을 복사합니다.");
  for (TSkinButton* b : {PL_NewAlbumButton, PL_RenAlbumButton, PL_DelAlbumButton, PL_CopyAlbumButton})
    b->OnClick = [this](TControl* c) { AlbumMenuClick(c->Tag); };
  AlbumBox->setParent(AlbumPanel->Handle());
  AlbumBox->setMaxVisibleItems(20);
  // Needed because setParent hides a widget, even one that was visible before.
  AlbumBox->show();
  FListBox.setParent(PlayListPanel);
  FListBox.setObjectName(QStringLiteral("OldPlayList"));
  FListBox.OnDrawItem = [this](QPainter& c, int i, const QRect& r, bool s) { ListDrawItem(c, i, r, s); };
  // Exact, case-sensitive search through the play list. With duplicates the first index wins, and
  // -1 means no match.
  FListBox.OnDataFind = [this](const QString& text) {
    for (int i = 0; i < FPlayList->GetCount(); ++i)
      if (FPlayList->Get(i) == text) return i;
    return -1;
  };
  FListBox.OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) { ListMouseDown(b, m, p); };
  FListBox.OnMouseMove = [this](Qt::MouseButtons b, QPoint p) { ListMouseMove(b, p); };
  // Releasing any button ends a drag, for which -1 in FDragIndex stands for no row.
  FListBox.OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
    FDragIndex = -1;
    UpdateScrollBar();
  };
  FListBox.OnDblClick = [this] { OldPlayListDblClick(); };
  FListBox.OnScroll = [this] { UpdateScrollBar(); };
  FListBox.OnKeyDown = [this](int key, Qt::KeyboardModifiers m) { return ListKeyDown(key, m); };

  BuildRightPopupMenu();
  BuildSysPopupMenu();
  StickyWindow1 = new TStickyWindow(this);
  StickyWindow1->SetSlack(10);

  // The size and place it was left at.
  int w = kDesignWidth, h = kDesignHeight, left = -1, top = -1;
  {
    // If the key cannot be opened, the design size and the -1 place set above stay in force.
    TOptionAreaKey key;
    if (key.Open()) {
      w = key.Integer(QStringLiteral("PLWidthLen"), w);
      h = key.Integer(QStringLiteral("PLHeightLen"), h);
      left = key.Integer(QStringLiteral("PLLeftPos"), -1);
      top = key.Integer(QStringLiteral("PLTopPos"), -1);
    }
  }
  // A stored size below the minimum is raised to it: 120 x 90 becomes 200 x 150.
  resize(std::max(w, 200), std::max(h, 150));
  // Without a place of its own it is placed as it first shows, beside the main window then.
  FStoredPlace = left != -1 || top != -1;
  if (FStoredPlace) {
    PlaceStoredOrBesideOwner(this, left, top);
    KeepWindowOnScreen(this);
  }
  VisibleDefaultControl();
}

// Takes the parts down in an order that keeps late events harmless. The draw callback goes first,
// so a repaint of the list no longer calls into the form. A null SkinImage is the sign by which
// LoadSkin, SkinImageResize, resizeEvent and changeEvent return early.
void TPlayListForm::DestroyWindowParts() {
  FListBox.OnDrawItem = nullptr;
  delete RightPopupMenu;
  delete SysPopupMenu;
  RightPopupMenu = SysPopupMenu = nullptr;
  delete AlbumPanel;
  AlbumPanel = nullptr;
  delete SkinImage;
  SkinImage = nullptr;
  // Deleted after SkinImage is null: SkinImageResize tests SkinImage before it looks into
  // FSkinImg, so it does not touch the freed bitmap.
  delete FSkinImg;
  FSkinImg = nullptr;
}

// Puts back what a skin layout may have hidden and the minimum width it may have changed. LoadSkin
// calls it when the layout name changes, before the new layout hides its own choice of parts.
void TPlayListForm::VisibleDefaultControl() {
  if (!SkinImage) return;
  for (TSkinButton* b : {PL_MenuButton, PL_CloseButton, PL_FileAddButton, PL_FolderAddButton, PL_ItemDelButton,
                         PL_ItemClearButton, PL_ItemSortButton, PL_ItemUpButton, PL_ItemDownButton, PL_ItemCheckButton,
                         PL_SaveListButton, PL_NewAlbumButton, PL_RenAlbumButton, PL_DelAlbumButton, PL_CopyAlbumButton})
    b->SetVisible(true);
  AlbumPanel->SetVisible(true);
  setMinimumWidth(200);
  // Giving the list a parent hides it, so show must follow.
  FListBox.setParent(PlayListPanel);
  FListBox.show();
}

// Collects the direct children of both panels, those of SkinImage first. Both panels must exist.
// The pointers stay owned elsewhere, and the list is built anew on each call, so it follows
// controls added later.
std::vector<TControl*> TPlayListForm::SkinControls() const {
  std::vector<TControl*> out;
  for (TWinControl* panel : {static_cast<TWinControl*>(SkinImage), static_cast<TWinControl*>(AlbumPanel)})
    for (int i = 0; i < panel->ControlCount(); ++i) out.push_back(panel->Controls(i));
  return out;
}

void TPlayListForm::ApplyLanguage(TCustomIniFile& file) {
  const QString section = objectName();
  TranslateMenuItems(file, section, RightPopupMenu->Items);
  TranslateMenuItems(file, section, SysPopupMenu->Items);
  // The present hint serves as the default, so a control without an entry in the language file
  // keeps the text it has.
  for (TControl* c : SkinControls())
    if (!c->Name.isEmpty()) c->Hint = file.ReadString(section, c->Name + QStringLiteral(".Hint"), c->Hint);
}

// Loads the pictures first, then the layout values, and lays the window out last, since that step
// needs both. Without a layout file the default background name is used, the margins keep their
// former values and the skin elements are released.
void TPlayListForm::LoadSkin(const QString& Skin, const QString& ini) {
  if (!SkinImage) return;
  const QString layout = ini.isEmpty() ? QStringLiteral("PlayList.ini") : ini;
  const QByteArray bytes = FHost->SkinFile(Skin, layout);
  TMemIniFile file{QString()};
  if (!bytes.isEmpty()) file.SetBytes(bytes, GetDefaultCodePage());
  const QString info = QStringLiteral("INFO");
  FHost->LoadWindowSkinBitmap(Skin, file.ReadString(info, QStringLiteral("Background"), QStringLiteral("PlayList.Bmp")),
                              *FSkinImg);
  // Each named button finds its own picture by its name; other kinds of control are passed over by
  // the cast.
  for (TControl* c : SkinControls())
    if (auto* b = dynamic_cast<TSkinButton*>(c); b && !b->Name.isEmpty())
      FHost->LoadWindowSkinBitmap(Skin, b->Name + QStringLiteral(".Bmp"), b->Glyph());
  FHost->LoadWindowSkinBitmap(Skin, PL_ScrollSlider->Name + QStringLiteral("_Ruler.Bmp"), PL_ScrollSlider->SkinImage1());
  FHost->LoadWindowSkinBitmap(Skin, PL_ScrollSlider->Name + QStringLiteral("_RulerSel.Bmp"), PL_ScrollSlider->SkinImage2());
  FHost->LoadWindowSkinBitmap(Skin, PL_ScrollSlider->Name + QStringLiteral(".Bmp"), PL_ScrollSlider->Thumb());
  // The list menu's side bar shows the skin's picture, and is hidden without one.
  TFastDIB bar;
  FHost->LoadWindowSkinBitmap(Skin, QStringLiteral("PlaylistBar.bmp"), bar);
  RightPopupMenu->SideBar = bar.ToOpaqueImage();
  // The layout: the window's values and the design components it shows or hides.
  if (layout != FLastLayout) VisibleDefaultControl();
  FLastLayout = layout;
  if (!bytes.isEmpty()) {
    FSkinRoundRect = file.ReadInteger(info, QStringLiteral("SkinRoundRect"), 0);
    // The clamp keeps a layout from setting a useless minimum: MinWidth=0 becomes 1, and huge
    // values stop at SkinExtentLimit().
    setMinimumWidth(std::clamp(file.ReadInteger(info, QStringLiteral("MinWidth"), 200), 1, SkinExtentLimit()));
    // Read only when the key is present, so a layout that does not mention it leaves the earlier
    // setting alone.
    if (file.ValueExists(info, QStringLiteral("UseInactiveMode")))
      FUseInactiveMode = file.ReadBool(info, QStringLiteral("UseInactiveMode"), false);
    // Left and top are positions, while right and bottom are gaps to the window's far edges, so
    // the list grows with the window. SkinImageResize turns them into a rectangle.
    FPlayListLeft = file.ReadInteger(info, QStringLiteral("PlayListLeft"), 13);
    FPlayListTop = file.ReadInteger(info, QStringLiteral("PlayListTop"), 20);
    FPlayListRight = file.ReadInteger(info, QStringLiteral("PlayListRight"), 20);
    FPlayListBottom = file.ReadInteger(info, QStringLiteral("PlayListBottom"), 37);
    FPLScrollTop = file.ReadInteger(info, QStringLiteral("PLScrollTop"), 20);
    FPLScrollLeft = file.ReadInteger(info, QStringLiteral("PLScrollLeft"), 15);
    FPLScrollBottom = file.ReadInteger(info, QStringLiteral("PLScrollBottom"), 35);
    FAlbumListMargin = file.ReadInteger(info, QStringLiteral("AlbumListMargin"), 0);
    ForEachVisibilitySection(file, [this](const QString& section, bool visible) {
      for (TControl* c : SkinControls())
        if (c->Name.compare(section, Qt::CaseInsensitive) == 0) c->SetVisible(visible);
      // AlbumPanel needs its own test because SkinControls returns the children of the panels, not
      // the panels themselves.
      if (section.compare(QStringLiteral("AlbumPanel"), Qt::CaseInsensitive) == 0) AlbumPanel->SetVisible(visible);
    });
    FHost->LoadSkinElements(this, SkinImage, objectName(), file, Skin);
  } else {
    FHost->ReleaseSkinElements(this);
  }
  // A full pass, since the frame picture, the colours and the margins may all have changed.
  SkinImageResize(true);
  update();
}

// Places the title buttons 6 pixels from either side and the nine list buttons in one row along
// the bottom. The row starts at x = 8 with 32 pixels each, so the last covers 264 to 296. A hidden
// button keeps its slot and leaves a gap.
void TPlayListForm::LayoutBottomButtons() {
  const int w = width(), h = height();
  PL_MenuButton->SetBounds(6, 4, 11, 11);
  PL_CloseButton->SetBounds(w - 17, 4, 11, 11);
  int x = 8;
  for (TSkinButton* b : {PL_FileAddButton, PL_FolderAddButton, PL_ItemDelButton, PL_ItemClearButton, PL_ItemSortButton,
                         PL_ItemUpButton, PL_ItemDownButton, PL_ItemCheckButton, PL_SaveListButton}) {
    b->SetBounds(x, h - 35, 32, 32);
    x += 32;
  }
}

// Draws the frame into the back bitmap of SkinImage and, when full is true, also takes the colours
// from the skin and lays out the parts. With full false, as on a change of activation, only the
// top 20 rows are repainted and the layout is left alone.
void TPlayListForm::SkinImageResize(bool full) {
  if (!SkinImage || FSkinImg->Empty()) return;
  const int w = width(), h = height();
  // An empty region stands for square corners, and then an earlier mask must be removed or it
  // would go on clipping the window.
  const QRegion shape = RoundWindowRegion(w, h, FSkinRoundRect);
  if (shape.isEmpty()) clearMask();
  else setMask(shape);
  TFastDIB& back = SkinImage->BackBmp();
  if (back.Width() != w || back.Height() != h) back.SetSize(w, h);
  // Still empty after SetSize means there is no bitmap to draw on, as with a zero width or height.
  if (back.Empty()) return;
  const TFastDIB& s = *FSkinImg;
  if (!full) {
    DrawSkinFrame(back, s, FActive != 0, true, 38);
    SkinImage->InvalidateRect(RECT{0, 0, w, 20});
    UpdateScrollBar();
    return;
  }
  // The list colours are sampled at fixed points of the skin picture. A picture less than 131 wide
  // or 69 high misses some points, and colourAt then returns an invalid colour.
  FNBackColor = colourAt(s, 30, 47);
  FSBackColor = colourAt(s, 30, 68);
  FNFontColor = colourAt(s, 130, 47);
  FSFontColor = colourAt(s, 130, 68);
  DrawSkinFrame(back, s, FActive != 0, false, 38);
  // The album bar, the list and the panels take the back colour.
  const QRgb backRgb = FNBackColor.rgb();
  AlbumPanel->Color = backRgb;
  SkinImage->Color = backRgb;
  FListBox.Color = FNBackColor;
  if (OnAlbumListChanged) OnAlbumListChanged();
  // Layout.
  LayoutBottomButtons();
  // With the default margins and a 360 x 453 window the panel is 360 - (20 + 13) = 327 wide and
  // 453 - (37 + 20) = 396 high. A window smaller than its margins gives 0, not a negative size.
  PlayListPanel->setGeometry(FPlayListLeft, FPlayListTop, std::max(w - (FPlayListRight + FPlayListLeft), 0),
                             std::max(h - (FPlayListBottom + FPlayListTop), 0));
  // The width is half that of the thumb picture but at least 10: a 26 pixel picture gives 13, and
  // a missing one gives 10.
  PL_ScrollSlider->SetBounds(w - FPLScrollLeft, FPLScrollTop, std::max(PL_ScrollSlider->Thumb().Width() / 2, 10),
                             std::max(h - (FPLScrollBottom + FPLScrollTop), 0));
  const int pw = PlayListPanel->width();
  const int albumHeight = AlbumPanel->Visible() ? kAlbumBarHeight : 0;
  AlbumPanel->SetBounds(0, 0, pw, kAlbumBarHeight);
  AlbumPanel->BackBmp().SetSize(pw, kAlbumBarHeight);
  if (!AlbumPanel->BackBmp().Empty()) AlbumPanel->BackBmp().FillRect(0, 0, pw, kAlbumBarHeight, backRgb & 0xFFFFFF);
  // Without a margin from the layout, 100 pixels are kept for the four buttons: a gap of 4 and
  // four steps of 24. For a panel 327 wide the box takes 227, and the buttons start at 231, 255,
  // 279 and 303.
  const int boxWidth = std::max(FAlbumListMargin > 0 ? pw - FAlbumListMargin : pw - 100, 20);
  AlbumBox->setGeometry(0, 3, boxWidth, 22);
  int bx = boxWidth + 4;
  for (TSkinButton* b : {PL_NewAlbumButton, PL_RenAlbumButton, PL_DelAlbumButton, PL_CopyAlbumButton}) {
    b->SetBounds(bx, 3, 22, 22);
    bx += 24;
  }
  FListBox.setGeometry(0, albumHeight, pw, std::max(PlayListPanel->height() - albumHeight, 0));
  AlbumPanel->Invalidate();
  SkinImage->Invalidate();
  FListBox.Invalidate();
  UpdateScrollBar();
}

// Near the borders the pointer sizes the window, elsewhere it moves it.
void TPlayListForm::FrameMouseMove(int x, int y) {
  const int w = width(), h = height();
  // The left and top borders are 7 pixels deep, the right and bottom 6: at width 360, x from 0 to
  // 6 is left and 354 to 359 is right. Corners are tested before edges, because a corner point
  // meets both edge conditions and would otherwise size in one direction only.
  const bool l = x <= 6, t = y <= 6, r = x > w - 7, b = y > h - 7;
  TCursor cursor = crDefault;
  if (l && t) FMoveCode = 0xF004, cursor = crSizeNWSE;
  else if (r && t) FMoveCode = 0xF005, cursor = crSizeNESW;
  else if (l && b) FMoveCode = 0xF007, cursor = crSizeNESW;
  else if (r && b) FMoveCode = 0xF008, cursor = crSizeNWSE;
  else if (t) FMoveCode = 0xF003, cursor = crSizeNS;
  else if (b) FMoveCode = 0xF006, cursor = crSizeNS;
  else if (l) FMoveCode = 0xF001, cursor = crSizeWE;
  else if (r) FMoveCode = 0xF002, cursor = crSizeWE;
  else FMoveCode = 0xF009;
  SkinImage->SetCursor(cursor);
}

void TPlayListForm::FrameMouseDown(int x, int y) {
  // Works out FMoveCode again from the point of the press, as the stored code belongs to the last
  // mouse move.
  FrameMouseMove(x, y);
  FHost->ResetPopupPanel();
  // Only a top-level window can be dragged; as a child of another widget the form stays where it
  // is.
  if (!isWindow()) return;
  StartStickyDragLoop(this, StickyWindow1, FMoveCode ? FMoveCode : 0xF009, minimumSize());
}

// Limits the value to 0..255, keeps AlphaBlendValue in step and passes it to Qt as a fraction: 128
// gives about 0.5, and 255 gives exactly 1.0.
void TPlayListForm::SetAlphaValue(int alpha) {
  FAlphaValue = std::clamp(alpha, 0, 255);
  AlphaBlendValue = FAlphaValue;
  setWindowOpacity(FAlphaValue < 255 ? FAlphaValue / 255.0 : 1.0);
}

void TPlayListForm::BuildSysPopupMenu() {
  SysPopupMenu = new TPopupMenu();
  SysPopupMenu->Name = QStringLiteral("SysPopupMenu");
  auto add = [](TMenuItem& parent, const char* name, const char16_t* caption) {
    return parent.Add(std::make_unique<TMenuItem>(QString::fromLatin1(name), QString::fromUtf16(caption)));
  };
  add(SysPopupMenu->Items, "PLClose1", u"닫기")->OnClick = [this](TMenuItem*) { close(); };
  add(SysPopupMenu->Items, "PLSysN1", u"-");
  TMenuItem* alpha = add(SysPopupMenu->Items, "PLAlpha1", u"투명도");
  // The submenu is filled each time the menu opens, so it starts from the FAlphaValue of that
  // moment.
  SysPopupMenu->OnPopup = [this, alpha] { FillTransparencyMenu(*alpha, FAlphaValue, [this](int a) { SetAlphaValue(a); }); };
}

// The menu and close buttons are disabled only if FUseInactiveMode is set and the window is
// inactive. The emulated state goes to buttons that ask for it themselves, or to all the buttons
// on SkinImage in that mode. The frame is redrawn last, from the new FActive.
void TPlayListForm::ApplyActivation(bool active) {
  FActive = active ? 1 : 0;
  const bool enabled = !(FUseInactiveMode && !active);
  PL_MenuButton->SetEnabled(enabled);
  PL_CloseButton->SetEnabled(enabled);
  for (int i = 0; i < SkinImage->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TSkinButton*>(SkinImage->Controls(i)); b && (b->UseInactiveMode || FUseInactiveMode))
      b->SetEnableEmul(active);
  SkinImageResize(false);
}

void TPlayListForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The first showing lays out the window and finds it a place if none was stored. Later ones only
  // bring it back onto the screen, keeping the place the user gave it.
  if (IsFirst) {
    IsFirst = false;
    SkinImageResize(true);
    if (!FStoredPlace) PlaceNextToMainWindow();
  } else {
    KeepWindowOnScreen(this);
  }
  FPlayingItemIndex = 0;
  FHost->RequestMenuRefresh();
}

// Before the window manager first maps it: a list beside the main window, or under it where the
// screen has no room at its sides, leaves the main window's controls in view.
void TPlayListForm::PlaceNextToMainWindow() {
  const QWidget* main = FHost->MainWindowWidget();
  // Without a separate main window there is nothing to stand beside, so the window is not moved.
  if (!main || main == this) return;
  const QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  move(NextToOwner(main->frameGeometry(), frameGeometry().size(), screen->availableGeometry()));
}

void TPlayListForm::closeEvent(QCloseEvent* e) {
  FHost->ShowMainWindowOnListClose();
  {
    // Writes the same four keys that CreateWindowParts reads. The inner block ends the key's life
    // before the base class handles the event.
    TOptionAreaKey key;
    if (key.Open()) {
      key.WriteInteger(QStringLiteral("PLWidthLen"), width());
      key.WriteInteger(QStringLiteral("PLHeightLen"), height());
      key.WriteInteger(QStringLiteral("PLLeftPos"), frameGeometry().left());
      key.WriteInteger(QStringLiteral("PLTopPos"), frameGeometry().top());
    }
  }
  QWidget::closeEvent(e);
  FHost->RequestMenuRefresh();
}

void TPlayListForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Activation can change while the parts do not exist, and ApplyActivation uses the buttons
  // without testing them.
  if (e->type() != QEvent::ActivationChange || !SkinImage) return;
  const bool active = isActiveWindow();
  // Done once, at the first activation: later ones leave the focus where the user put it and do
  // not join the windows again.
  if (active && !FFirstActive) {
    FFirstActive = true;
    FListBox.setFocus();
    // The main window and this one snap to each other.
    StickTogether(FHost->MainStickyWindow(), StickyWindow1);
  }
  ApplyActivation(active);
}

void TPlayListForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!SkinImage) return;
  SkinImage->SetBounds(0, 0, width(), height());
  SkinImageResize(true);
}

// The form sees keys first: the main window's playlist shortcut closes it again.
void TPlayListForm::keyPressEvent(QKeyEvent* e) {
  // The order decides who gets a key: the main window's shortcut, then the items of the list's
  // popup menu, which work without opening it, and last the default handling.
  if (FHost->ClickPlayListMenuShortcut(e->key(), e->modifiers())) return;
  if (const TShortCut sc = ShortCutOfKeyEvent(*e); sc && RightPopupMenu)
    if (TMenuItem* item = FindShortCut(RightPopupMenu->Items, sc)) {
      item->Click();
      return;
    }
  QWidget::keyPressEvent(e);
}
