// One skin INI section: its "Type" makes a panel, button, static, slider, track bar, label,
// picture label, user menu or logo, or sets the window's values (INFO).
#include <QStringDecoder>
#include <QWindow>
#include "controls/SkinAudioVisual.h"
#include "controls/SkinButton.h"
#include "controls/SkinExtent.h"
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "controls/SkinSlider.h"
#include "controls/SkinStatic.h"
#include "controls/SkinTabControl.h"
#include "controls/WebBrowser.h"
#include "foundation/commands/ZuvConst.h"
#include "foundation/graphics/FrameDIBs.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/MemoryStream.h"
#include "player/MainForm.h"
#include "player/ui/skin/SkinNames.h"
#include "foundation/utils/CaughtErrors.h"

extern bool SkinUseInactiveMode;

namespace {

// A panel directly on the root has depth 0, so depths 0 to 31 are built and a panel with 32 panels
// above it is left out.
constexpr int kMaxSkinPanelDepth = 32;

// An empty or unknown word gives alNone. That matters to ReadSkinLayout, which lets an unaligned
// skin control work out its own place and computes the bounds of the others itself.
TAlign ParseSkinAlign(const QString& text) {
  const QString t = text.trimmed().toUpper();
  if (t == QStringLiteral("TOP")) return alTop;
  if (t == QStringLiteral("BOTTOM")) return alBottom;
  if (t == QStringLiteral("LEFT")) return alLeft;
  if (t == QStringLiteral("RIGHT")) return alRight;
  if (t == QStringLiteral("CLIENT")) return alClient;
  return alNone;
}

TAlignment ParseSkinAlignment(const QString& text) {
  const QString t = text.trimmed().toUpper();
  if (t == QStringLiteral("RIGHT")) return taRightJustify;
  if (t == QStringLiteral("CENTER")) return taCenter;
  return taLeftJustify;
}

TTextLayout ParseSkinLayout(const QString& text) {
  const QString t = text.trimmed().toUpper();
  if (t == QStringLiteral("CENTER")) return tlCenter;
  if (t == QStringLiteral("BOTTOM")) return tlBottom;
  return tlTop;
}

// Reads one section's values; numbers that do not parse give the default, and numbers other
// than colours are sizes and places, held to what a screen can show.
struct TSection {
  // Both members are references, so a TSection must not outlive the INI object or the section name
  // it was made from.
  TMemIniFile& ini;
  const QString& name;
  QString Str(const char* key, const QString& def = QString()) const {
    // Values are trimmed here. Where spaces at the ends count, as in a window title or a label's
    // caption, LoadSkinSection reads the INI directly instead.
    return ini.ReadString(name, QString::fromLatin1(key), def).trimmed();
  }
  int Int(const char* key, int def) const {
    bool ok = false;
    QString t = Str(key);
    // Accepts decimal and two hexadecimal forms: "31", "0x1F" and "$1F" all give 31. An empty
    // value, other text or a number too large for an int leaves ok false and gives the default.
    int v = t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16)
            : t.startsWith(u'$')                                   ? t.mid(1).toInt(&ok, 16)
                                                                   : t.toInt(&ok);
    if (!ok) return def;
    // Colours skip the clamp because a value such as 0xFFFFFF is far larger than a size. The test
    // is on the end of the key's name in this exact case, so a new colour key has to end in
    // "Color".
    return QByteArray(key).endsWith("Color") ? v : ClampSkinExtent(v);
  }
  bool Bool(const char* key, bool def) const {
    const QString t = Str(key).toUpper();
    if (t.isEmpty()) return def;
    if (t == QStringLiteral("TRUE")) return true;
    if (t == QStringLiteral("FALSE")) return false;
    // Any number but 0 counts as true, so "2" is true, while a word such as "yes" does not parse
    // and gives the default.
    return Int(key, def ? 1 : 0) != 0;
  }
};

void ReadLimits(const TSection& s, TBaseSkinControl* c) {
  // A limit that the section does not give is stored as 0.
  c->LimitParentWidth = s.Int("LimitParentWidth", 0);
  c->LimitParentHeight = s.Int("LimitParentHeight", 0);
  c->LimitWidth = s.Int("LimitWidth", 0);
  c->LimitHeight = s.Int("LimitHeight", 0);
  c->LimitLeft = s.Int("LimitLeft", 0);
  c->LimitTop = s.Int("LimitTop", 0);
  c->MaximumParentWidth = s.Int("MaximumParentWidth", 0);
  c->MaximumParentHeight = s.Int("MaximumParentHeight", 0);
  c->MaximumWidth = s.Int("MaximumWidth", 0);
  c->MaximumHeight = s.Int("MaximumHeight", 0);
  c->MaximumLeft = s.Int("MaximumLeft", 0);
  c->MaximumTop = s.Int("MaximumTop", 0);
}

}  // namespace

namespace {
// The control needs its parent and its alignment before this call, because both are read here to
// work out the bounds; without a parent the parent's size counts as 0.
void ReadSkinLayout(const TSection& s, TControl* c) {
  int left = s.Int("Left", 0), top = s.Int("Top", 0), width = s.Int("Width", 100), height = s.Int("Height", 30);
  TWinControl* parent = c->Parent();
  const int pw = parent ? parent->Width() : 0, ph = parent ? parent->Height() : 0;
  if (c->Align() == alLeft || c->Align() == alRight) height = ph;
  if (c->Align() == alTop || c->Align() == alBottom) width = pw;
  // An unaligned skin control keeps the values as written, including negative ones, together with
  // its centring and limits. CalulatePosition then places it from these fields, so the arithmetic
  // further down is not used for it.
  if (auto* skin = dynamic_cast<TBaseSkinControl*>(c); skin && c->Align() == alNone) {
    skin->HoriCenter = s.Bool("HoriCenter", false);
    skin->VertCenter = s.Bool("VertCenter", false);
    skin->HoriOffset = s.Int("HoriOffset", 0);
    skin->VertOffset = s.Int("VertOffset", 0);
    skin->AbsLeft = left;
    skin->AbsTop = top;
    skin->AbsWidth = width;
    skin->AbsHeight = height;
    skin->CalulatePosition();
    ReadLimits(s, skin);
    return;
  }
  if (left >= 0 && top >= 0 && width > 0 && height > 0) c->SetBounds(left, top, width, height);
  // A negative place counts back from the parent's far edge: with a parent 400 wide, Left=-50
  // gives 350. Otherwise an aligned control is put against its own edge.
  int l = left < 0 ? pw + left : c->Align() == alRight ? pw - width : c->Align() == alLeft ? 0 : left;
  int t = top < 0 ? ph + top : c->Align() == alBottom ? ph - height : c->Align() == alTop ? 0 : top;
  // A width of 0 or less is measured from the parent's right edge: with a parent 400 wide, l at 20
  // and Width=-10, it becomes 400 - 20 - 10 = 370. This needs the final l, so it has to follow the
  // lines above. Height works the same way from the bottom.
  if (width <= 0) width = pw - l + width;
  if (height <= 0) height = ph - t + height;
  c->SetBounds(l, t, std::max(width, 0), std::max(height, 0));
}

}  // namespace


// Panels are found by section name within the window being built: another window's names are
// kept apart by its name in front.
static QString SkinPanelKey(const TMainForm::TSkinTarget& target, const QString& name) {
  // The section name is put in upper case so that a Parent value matches in any letter case. Panel
  // "top" of a window named "Side" is stored as "Side|TOP". Entries must be written and looked up
  // with this same key.
  return target.window ? target.name + u'|' + name.toUpper() : name.toUpper();
}

TWinControl* TMainForm::SkinParentOf(const QString& parentName) const {
  // Gives null for an empty name, an unknown name and a panel that was left out alike.
  // LoadSkinSection tells the last case apart by looking at the map itself.
  return parentName.isEmpty() ? nullptr : FSkinPanelNames.value(SkinPanelKey(FSkinTarget, parentName), nullptr);
}

void TMainForm::LoadSkinElements(QWidget* window, TWinControl* root, const QString& windowName, TMemIniFile& ini,
                                 const QString& skin) {
  if (!window || !root) return;
  // The old elements go first, so loading the same window twice does not leave two sets of
  // controls on it. For the main window this call does nothing.
  ReleaseSkinElements(window);
  FSkinWindows.insert(window, windowName);
  FSkinRoots.insert(root, window);
  // The former target is put back after the loop, since code that runs later takes an empty target
  // window to mean the main window.
  const TSkinTarget saved = FSkinTarget;
  FSkinTarget = {window, root, windowName};
  QStringList names;
  ini.ReadSections(names);
  {
    // VisualAudio walks FVisualList on the audio thread under this lock, and an AUDIOVISUAL
    // section adds to that list, so the lock is held for the whole run over the sections.
    std::lock_guard<TBCCritSec> lock(FAudioLock);
    for (const QString& section : names) {
      const QString type = ini.ReadString(section, QStringLiteral("Type"), QString()).trimmed();
      if (type.isEmpty() || type.compare(QStringLiteral("INFO"), Qt::CaseInsensitive) == 0) continue;
      try {
        LoadSkinSection(ini, section, skin);
      } catch (...) {
        // One broken element never stops the skin.
        LogCaughtException(Q_FUNC_INFO);
      }
    }
  }
  FSkinTarget = saved;
  // The panels draw what now lies on them.
  root->Realign();
  // FSkinPanelList is shared by the windows, so the panels of this window are picked out by their
  // owner.
  for (TSkinPanel* p : FSkinPanelList)
    if (SkinOwnerOf(p) == window) p->ReUpdate();
  root->Invalidate();
  UpdateSkinControlStates();
}

void TMainForm::ReleaseSkinElements(QWidget* window) {
  if (window && window != this) SkinObjSync(window);
}

void TMainForm::LoadSkinSection(TMemIniFile& ini, const QString& name, const QString& skin) {
  const TSection s{ini, name};
  const QString type = s.Str("Type").toUpper();
  // The main window, or the other window the elements are made for.
  const bool main = !FSkinTarget.window;
  TWinControl* const root = main ? FSkinRoot.get() : FSkinTarget.root;
  // A USERMENU section is named with this prefix and a button of command 4752 stores the same
  // prefix before its UserMenu value. Section "Opts" of the main window becomes
  // "MainForm_PrefixMenu_Opts" on both sides, and the two have to stay alike.
  const QString menuPrefix = (main ? QStringLiteral("MainForm") : FSkinTarget.name) + QStringLiteral("_PrefixMenu_");
  const QString key = SkinPanelKey(FSkinTarget, name);
  auto parentFor = [&]() -> TWinControl* {
    TWinControl* p = SkinParentOf(s.Str("Parent"));
    // An element whose Parent is missing or unknown is placed on the root rather than dropped.
    return p ? p : root;
  };
  auto image = [&](const char* key, TFastDIB& dib) {
    const QString file = s.Str(key);
    if (file.isEmpty()) return;
    try {
      LoadSkinBitmap(skin, file, dib);
    } catch (...) {
      // An image that fails to load is left empty so that the rest of the element is still made. A
      // key without a file name leaves the bitmap as it was.
      dib.SetSize(0, 0);
    }
  };
  // A section's ".cur" file becomes cursor number n of the screen's table, shown over the control.
  auto cursor = [&](TControl* control, int number) {
    const QString file = s.Str("Cursor");
    if (file.isEmpty()) return;
    if (auto loaded = CursorFromCurFile(SkinFileBytes(GetSkinStream(skin, file, false, false), MaxSkinCursorSize))) {
      SetScreenCursor(number, *loaded);
      control->SetCursor(TCursor(number));
    }
  };
  // What lies in a panel that was left out is left out too (a null entry marks such a panel).
  if (const auto parent = FSkinPanelNames.constFind(SkinPanelKey(FSkinTarget, s.Str("Parent")));
      parent != FSkinPanelNames.cend() && !*parent) {
    // The panel is marked as left out in its turn, so the rule passes down through all the levels
    // below it.
    if (type == QStringLiteral("PANEL")) FSkinPanelNames.insert(key, nullptr);
    return;
  }
  // The other windows take their own values from their INFO section.
  if (type == QStringLiteral("INFO") && !main) return;
  if (type == QStringLiteral("INFO")) {
    SkinRoundRect = s.Int("SkinRoundRect", 0);
    SkinSizeFixed = s.Int("SkinSizeFixed", 0);
    FScreenMinWidth = std::max(0, s.Int("MinWidth", 200));
    FScreenMinHeight = std::max(0, s.Int("MinHeight", 0));
    // Read without trimming, since a trimmed default of two spaces would become empty.
    FLoadSkinTitle = ini.ReadString(name, QStringLiteral("Title"), QStringLiteral("  "));
    FAudioSkinVisual = s.Bool("NotUsingAudioVisual", false);
    FBackStretch = s.Bool("BackStretch", true);
    FBkgndColor = s.Int("BackColor", 0);
    // A height or width that the skin does not give is stored as -1, and each value goes to the
    // member and to the shared option together.
    FSkinHeight = SkinMainHeight = s.Int("SkinHeight", -1);
    FSkinWidth = SkinMainWidth = s.Int("SkinWidth", -1);
    SkinUseInactiveMode = s.Bool("UseInactiveMode", false);
    const QString back = s.Str("BackBitmap");
    if (back.endsWith(QStringLiteral(".SWF"), Qt::CaseInsensitive)) {
      // A Flash movie, unless the user chose a background of his own.
      if (FBkgndImgName.isEmpty()) {
        FBkgndSWFName = SkinFlashBackground(skin, back);
        LoadBkgndSWFFile(FBkgndSWFName);
      }
    } else if (!back.isEmpty()) {
      image("BackBitmap", FrameDIB(fsBackground));
    }
    return;
  }
  if (type == QStringLiteral("PANEL")) {
    // Real skins nest panels a few deep; each level costs every later operation on the controls
    // inside it, so panels nested deeper than this are left out.
    int depth = 0;
    for (TWinControl* up = parentFor(); up && up != root; up = up->Parent()) ++depth;
    if (depth >= kMaxSkinPanelDepth) {
      FSkinPanelNames.insert(key, nullptr);
      return;
    }
    auto* p = new TSkinPanel(root);
    p->Name = QStringLiteral("_Skin_") + name;
    // The panel stays hidden while it is being filled; the ToggleMode test at the end of this
    // branch decides whether it shows.
    p->SetVisible(false);
    p->SetParent(parentFor());
    p->SetAlign(ParseSkinAlign(s.Str("Align")));
    ReadSkinLayout(s, p);
    p->SetSkinMargin1(s.Int("Margin1", 0));
    p->SetSkinMargin2(s.Int("Margin2", 0));
    image("Image", p->ActiveBitmap());
    image("InactiveImage", p->InactiveBitmap());
    p->UsingTransRgn = s.Bool("UsingTransRgn", false);
    p->TransX = s.Int("TransX", 0);
    p->TransY = s.Int("TransY", 0);
    // ReadSkinLayout reads these four for unaligned panels only, so they are read here for the
    // aligned ones as well.
    p->HoriCenter = s.Bool("HoriCenter", false);
    p->VertCenter = s.Bool("VertCenter", false);
    p->HoriOffset = s.Int("HoriOffset", 0);
    p->VertOffset = s.Int("VertOffset", 0);
    p->Transparent = s.Int("Transparent", 0);
    p->SetEnabled(s.Bool("Enabled", true));
    p->GroupID = s.Int("GroupID", 0);
    p->ToggleMode = s.Int("ToggleMode", 0);
    p->LockAlign = s.Bool("LockAlign", true);
    p->OnResize = [this](TControl*) { CenterSkinPanels(); };
    if (main) {
      p->OnMouseDown = [this](TControl* c, TMouseButton b, TShiftState, int, int) { SkinControlMouseDown(c, b); };
      p->OnMouseMove = [this, p](TControl*, TShiftState, int x, int y) {
        // The position comes in the panel's own coordinates and is changed to the main window's,
        // because it is that window's border the cursor is checked against.
        if (QWidget* w = p->Handle()) UpdateBorderCursor(w, w->mapTo(this, QPoint(x, y)));
      };
    }
    p->UpdateBitmap(true);
    cursor(p, 300 + int(FSkinPanelList.size()));
    FSkinPanelList.push_back(p);
    // The first panel of a name keeps it. A later section with the same name still makes a panel,
    // but elements that name it as Parent go to the first one.
    if (!FSkinPanelNames.contains(key)) FSkinPanelNames.insert(key, p);
    if (p->GroupID != 0 && s.Int("Popup", 0) != 0) {
      FSkinPopupPanelist.push_back(p);
      CenterSkinPanels();
    }
    if (p->GroupID > 0 && p->Align() != alNone && s.Bool("HaveSplitter", false)) {
      auto* splitter = new TSkinSplitter(root);
      // The splitter shares the panel's parent and alignment so that it lies along the same side.
      // Its thickness is a width beside a left or right panel and a height otherwise, 3 by
      // default.
      splitter->SetParent(p->Parent());
      splitter->SetAlign(p->Align());
      const bool across = p->Align() == alLeft || p->Align() == alRight;
      if (across) splitter->SetWidth(s.Int("SplitterWidth", 3));
      else splitter->SetHeight(s.Int("SplitterHeight", 3));
      image("SplitterImage", splitter->ActiveBitmap());
      p->Splitter = splitter;
    }
    // ToggleMode 2 shows the panel even when it has a group. Otherwise ToggleMode 1 hides it, and
    // so does a group number in the main window: GroupID=3 with ToggleMode=0 starts hidden there
    // but visible in another window.
    if (p->ToggleMode == 2) {
      p->SetVisible(true);
      SyncPanelSplitter(p);
    } else if (p->ToggleMode == 1 || (p->GroupID != 0 && main)) {
      p->SetVisible(false);
    } else {
      p->SetVisible(true);
    }
    p->ReUpdate();
    return;
  }
  if (type == QStringLiteral("BUTTON") || type == QStringLiteral("STATIC")) {
    const QString command = s.Str("Command");
    const int id = GetSkinCommandId(command);
    TWinControl* parent = parentFor();
    if (type == QStringLiteral("STATIC")) {
      auto* st = new TSkinStatic(parent);
      st->SetParent(parent);
      st->SetAlign(ParseSkinAlign(s.Str("Align")));
      st->SetTransparent(s.Int("Transparent", 1));
      st->SetSkinMargin1(s.Int("Margin1", 0));
      st->SetSkinMargin2(s.Int("Margin2", 0));
      st->Hint = s.Str("Hint");
      image("Image", st->ActiveBitmap());
      image("InactiveImage", st->InactiveBitmap());
      // A static is disabled unless the skin says otherwise, while a button further down is
      // enabled by default.
      st->SetEnabled(s.Bool("Enabled", false));
      st->Tag = id;
      st->OnClick = [this](TControl* c) { SkinButtonClick(c); };
      ReadSkinLayout(s, st);
      cursor(st, 400 + id);
      FSkinStaticList.push_back(st);
      if (main && FOldSkinMode == 3 && name.compare(QStringLiteral("AlbumArtImg"), Qt::CaseInsensitive) == 0)
        FAlbumArtStatic = st;
      return;
    }
    auto* b = new TSkinButton(parent);
    b->SetParent(parent);
    b->Name = QStringLiteral("_SkinBtn_") + name;
    b->SetAlign(ParseSkinAlign(s.Str("Align")));
    b->SetTransparent(s.Int("Transparent", 1));
    image("Image", b->Glyph());
    b->Tag = id;
    // A text for this command in the language file goes before the skin's own hint, which is the
    // fallback.
    if (!NoDisplaySkinTooltip) b->Hint = LanguageTooltip(id, s.Str("Hint"));
    b->OffsetX = s.Int("DownOffsetX", 1);
    b->OffsetY = s.Int("DownOffsetY", 1);
    b->GroupIndex = s.Int("Group", 0);
    b->AllowAllUp = s.Int("AllowAllUp", 1) != 0;
    b->SetEnabled(s.Bool("Enabled", true));
    b->UsingTransRgn = s.Bool("UsingTransRgn", false);
    b->UseInactiveMode = s.Bool("UseInactiveMode", false);
    b->ClickInterval = s.Int("ClickInterval", 0);
    b->ClickDelay = std::uint32_t(s.Int("ClickDelay", int(b->ClickDelay)));
    // FTag2 has two uses depending on the command: the full name of a user menu for 4752, and the
    // SkinIniName value for the others.
    if (id == 4752) b->FTag2 = menuPrefix + s.Str("UserMenu");
    else b->FTag2 = s.Str("SkinIniName");
    if ((id == 569 || (id >= 576 && id <= 579)) && !s.Str("GroupPanel").isEmpty()) {
      if (auto* panel = dynamic_cast<TSkinPanel*>(SkinParentOf(s.Str("GroupPanel")))) {
        b->FPanel = panel;
        // A popup panel is linked to the button but not grouped with it. For another panel the
        // button takes over the panel's GroupID in place of its own Group value and can no longer
        // leave the whole group up.
        if (std::find(FSkinPopupPanelist.begin(), FSkinPopupPanelist.end(), panel) == FSkinPopupPanelist.end()) {
          b->GroupIndex = panel->GroupID;
          b->AllowAllUp = false;
          // The default button of a group starts pressed and shows its panel, undoing the hidden
          // state the panel was given when it was made. The panel must already exist, so its
          // section has to come first.
          if (s.Int("GroupDefaut", 0) != 0) {
            b->SetDown(true);
            panel->SetVisible(true);
          }
        }
      }
    }
    if (id < 0 && main) {
      // A button of no command moves the window and zooms it on a double click.
      b->OnMouseDown = [this](TControl* c, TMouseButton button, TShiftState, int, int) { SkinControlMouseDown(c, button); };
      b->OnDblClick = [this](TControl*) {
        if (TMenuItem* zoom = MenuItem(QStringLiteral("N426"))) zoom->Click();
      };
    } else {
      b->OnClick = [this](TControl* c) { SkinButtonClick(c); };
    }
    if (id == 12359) b->SetVisible(false);
    ReadSkinLayout(s, b);
    cursor(b, 400 + id);
    FSkinButtonList.push_back(b);
    return;
  }
  if (type == QStringLiteral("SLIDER") || type == QStringLiteral("TRACKBAR")) {
    const bool track = type == QStringLiteral("TRACKBAR");
    TWinControl* parent = parentFor();
    auto* sl = new TSkinSlider(parent);
    sl->SetParent(parent);
    sl->SetAlign(ParseSkinAlign(s.Str("Align")));
    sl->AlterSkin = track;
    sl->VertSlider = track && s.Int("Vert", 0) != 0;
    sl->Margin1 = s.Int("Margin1", 0);
    sl->Margin2 = s.Int("Margin2", 0);
    image("Slider1", sl->SkinImage1());
    image("Slider2", sl->SkinImage2());
    image("Thumb", sl->Thumb());
    sl->MarkBottom = s.Int("MarkBottom", 0) != 0;
    sl->SetTransparent(s.Int("Transparent", 1));
    sl->SetEnabled(s.Bool("Enabled", true));
    const QString command = s.Str("Command");
    const int id = track ? GetTrackBarElementId(command) : GetSliderElementId(command);
    sl->Tag = id;
    sl->Max = 100;
    // An element with no known command is switched off whatever its Enabled value says.
    if (id < 0 || id == 255) sl->SetEnabled(false);
    if (!track) {
      if (id == 0) {
        sl->VisibleMax2 = true;
        sl->AutoMax2 = true;
        image("Mark1Image", sl->Mark1Image());
        image("Mark2Image", sl->Mark2Image());
        image("MarkLineImage", sl->MarkLine());
        image("BookMarkImage", sl->BookMarkImage());
        const std::int64_t total = FSession.GetMediaTotalTime() / SliderUnit;
        // The range is the length in SliderUnit steps and at least 1, so it is never empty. With
        // nothing loaded the total is 0, which gives Max 1 and a disabled slider.
        sl->Max = int(std::max<std::int64_t>(total, 1));
        sl->SetEnabled(total > 0);
      } else if (id == 1) {
        sl->AutoMax2 = true;
        sl->SetPosition(VolumeLevel);
      } else if (id == 2) {
        sl->SetPosition(FAudioBalance);
      }
      // Sliders act through the mouse; their change event stays empty.
      sl->OnMouseDown = [this, sl](TControl*, TMouseButton b, TShiftState, int, int) { SkinSliderMouseDown(sl, b); };
      sl->OnMouseMove = [this, sl](TControl*, TShiftState, int x, int) { SkinSliderMouseMove(sl, x); };
      sl->OnMouseUp = [this, sl](TControl*, TMouseButton b, TShiftState, int x, int) { SkinSliderMouseUp(sl, b, x); };
      sl->OnMouseEnter = [this, sl](TControl*) { SkinSliderMouseEnter(sl); };
      sl->OnMouseLeave = [this, sl](TControl*) { SkinSliderMouseLeave(sl); };
      cursor(sl, 500 + int(FSkinSliderList.size()));
      FSkinSliderList.push_back(sl);
    } else {
      sl->VisibleMax2 = sl->AutoMax2 = s.Int("ShowSelRuler", 0) != 0;
      struct TRange {
        int id, min, max;
      };
      // Each row holds an id, its lowest and its highest value: 17 runs from -180 to 180. An id
      // that is neither here nor within 5 to 14 below keeps the Max of 100 set earlier.
      static const TRange ranges[] = {{1, 0, 100},      {2, 0, 100},     {4, 0, 2000},    {15, 0, 10000}, {16, 0, 20000},
                                      {17, -180, 180},  {18, 0, 20000},  {32, 1, 500},    {19, -256, 256}, {20, 0, 256},
                                      {21, -180, 180},  {22, 0, 128},    {31, 1, 400},    {23, 10, 4000}};
      for (const TRange& r : ranges)
        if (r.id == id) sl->Min = r.min, sl->Max = r.max;
      if (id >= 5 && id <= 14) sl->Min = -100, sl->Max = 100;
      sl->OnChange = [this](TSkinSlider* slider) { SkinSliderChange(slider); };
      cursor(sl, 600 + int(FSkinTrackBarList.size()));
      FSkinTrackBarList.push_back(sl);
    }
    ReadSkinLayout(s, sl);
    return;
  }
  if (type == QStringLiteral("LABEL")) {
    TWinControl* parent = parentFor();
    auto* l = new TSkinLabel(parent);
    l->SetParent(parent);
    l->SetAlign(ParseSkinAlign(s.Str("Align")));
    l->SetAlignment(ParseSkinAlignment(s.Str("Alignment")));
    l->SetLayout(ParseSkinLayout(s.Str("Layout")));
    l->FontColor = s.Int("FontColor", 0xFFFFFF);
    l->SetOutlineColor(s.Int("OutlineColor", 0));
    l->SetOutline(s.Bool("VisibleOutline", true));
    l->SetShadowColor(s.Int("ShadowColor", 0));
    l->SetShadow(s.Bool("VisibleShadow", false));
    l->Font = QFont(s.Str("FontName", QStringLiteral("굴림")));
    // A font needs a point size above 0, so 0 or a negative number from the skin becomes 1, and
    // very large ones stop at 200.
    l->Font.setPointSize(std::clamp(s.Int("FontSize", 9), 1, 200));
    l->Font.setBold(s.Bool("FontBold", false));
    const QString command = s.Str("Command");
    int id = GetLabelElementId(command);
    if (id == 0x6013 && FOldSkinMode == 3) id = 0x6018;
    // The four time labels remember the display the user switched them to.
    const QString upper = command.toUpper();
    if (upper == QStringLiteral("LABELLEFTTIME") || upper == QStringLiteral("LABELPLAYTIME"))
      l->TagString = QStringLiteral("_Skin_") + name + QStringLiteral("Org");
    else if (upper == QStringLiteral("MINLABELLEFTTIME") || upper == QStringLiteral("MINLABELPLAYTIME"))
      l->TagString = QStringLiteral("_Skin_") + name + QStringLiteral("Min");
    // The saved choice replaces the id that the command gave. Label section "Time1" with
    // LABELPLAYTIME is looked up as "_Skin_Time1Org"; if nothing is stored or the key does not
    // open, the command's id stays.
    if (!l->TagString.isEmpty()) {
      TOptionAreaKey key;
      if (key.Open()) id = key.Integer(l->TagString, id);
    }
    l->Tag = id;
    l->SetCaption(ini.ReadString(name, QStringLiteral("Caption"), QString()));
    // Scrolling is on by default for element 0x6000 alone; another label scrolls when its section
    // asks for it.
    l->SetScroll(s.Bool("Scroll", id == 0x6000));
    l->SetScrollSpeed(std::max(10, s.Int("ScrollSpeed", 100)));
    l->ScrollDistance = s.Int("ScrollDistance", 1);
    l->Hint = LanguageTooltip(id, s.Str("Hint"));
    if (main) l->OnMouseDown = [this](TControl* c, TMouseButton b, TShiftState, int, int) { SkinControlMouseDown(c, b); };
    ReadSkinLayout(s, l);
    cursor(l, 700 + int(FSkinLabelList.size()));
    FSkinLabelList.push_back(l);
    return;
  }
  if (type == QStringLiteral("NUMLABEL")) {
    TWinControl* parent = parentFor();
    auto* l = new TSkinPicLabel(parent);
    l->SetParent(parent);
    l->SetAlign(ParseSkinAlign(s.Str("Align")));
    l->SetAlignment(ParseSkinAlignment(s.Str("Alignment")));
    int id = GetLabelElementId(s.Str("Command"));
    l->UseFileExt = id == 0x601e;
    l->LargeExtSize = s.Bool("LargeSize", false);
    image("Image", l->PictureImage());
    image("Image1", l->PictureImage1());
    l->SetTransparent(s.Int("Transparent", 0));
    l->MapString = s.Str("MappingDB");
    l->Tag = id;
    l->Hint = LanguageTooltip(id, s.Str("Hint"));
    if (main) l->OnMouseDown = [this](TControl* c, TMouseButton b, TShiftState, int, int) { SkinControlMouseDown(c, b); };
    ReadSkinLayout(s, l);
    cursor(l, 800 + int(FSkinLabelList.size() + FSkinPicLabelList.size()));
    FSkinPicLabelList.push_back(l);
    return;
  }
  if (type == QStringLiteral("USERMENU")) {
    auto menu = std::make_unique<TPopupMenu>();
    menu->Name = menuPrefix + name;
    menu->IsUserMenu = true;
    // The section's keys become "key=value" entries in the order they are read, without Type,
    // which describes the section and is no menu entry.
    QStringList keys;
    ini.ReadSection(name, keys);
    for (const QString& key : keys)
      if (key.compare(QStringLiteral("Type"), Qt::CaseInsensitive) != 0)
        menu->UserEntries << key + u'=' + ini.ReadString(name, key, QString());
    FUserMenus.push_back(std::move(menu));
    return;
  }
  if (type == QStringLiteral("LOGO") && main) {
    TSkinLogo logo;
    logo.Image = std::make_shared<TFastDIB>();
    image("Image", *logo.Image);
    logo.Rect = QRect(s.Int("Left", 0), s.Int("Top", 0), s.Int("Width", 0), s.Int("Height", 0));
    logo.Mode = s.Int("Mode", 0);
    // Without a frame size the whole image is one frame, which gives a grid of 1 by 1.
    logo.FrameWidth = s.Int("ImageWidth", logo.Image->Width());
    logo.FrameHeight = s.Int("ImageHeight", logo.Image->Height());
    logo.Animation = s.Int("Animation", 0);
    logo.Speed = std::max(1, s.Int("Speed", 1));
    // A frame size of 0 gives no grid (there is nothing to divide by).
    if (logo.Image->Empty()) {
      logo.Columns = 1;
      logo.Rows = 0;
    } else if (logo.FrameWidth > 0 && logo.FrameHeight > 0) {
      // Rounded up so that a partly filled last frame counts: an image 100 wide with frames of 30
      // gives (100 + 29) / 30 = 4 columns.
      logo.Columns = (logo.Image->Width() + logo.FrameWidth - 1) / logo.FrameWidth;
      logo.Rows = (logo.Image->Height() + logo.FrameHeight - 1) / logo.FrameHeight;
    }
    FSkinLogoList.push_back(logo);
    return;
  }
  if (type == QStringLiteral("WEBCTRL")) {
    TWinControl* parent = parentFor();
    auto* web = new TMyWebBrowser(parent);
    web->SetParent(parent);
    web->Name = QStringLiteral("_Skin_") + name;
    web->SetAlign(ParseSkinAlign(s.Str("Align")));
    ReadSkinLayout(s, web);
    const QString address = s.Str("Address", QStringLiteral("About:Blank"));
    // The address is first looked for as a file of the skin, with a limit of 16 << 20 bytes. Only
    // when that yields nothing is it used as an address to go to.
    const QByteArray page = SkinFileBytes(GetSkinStream(skin, address, true, false), 16 << 20);
    if (!page.isEmpty()) {
      // The skin's own page: its text is the document and no address is kept.
      QStringDecoder decoder = QStringDecoder::decoderForHtml(page);
      // The encoding is taken from the page itself; if it names one that has no decoder, the bytes
      // are read as UTF-8.
      web->WriteDocument(decoder.isValid() ? decoder.decode(page) : QString::fromUtf8(page), TWebPageOrigin::Package);
    } else {
      web->Navigate(address);
    }
    web->OnBeforeNavigate = [this](TMyWebBrowser* sender, const QString& url, bool& cancel) {
      SkinBrowserBeforeNavigate(sender, url, cancel);
    };
    FWebCtrlList.push_back(web);
    return;
  }
  if (type == QStringLiteral("TABCONTROL")) {
    TWinControl* parent = parentFor();
    auto* tabs = new TSkinTabControl(parent);
    tabs->SetVisible(false);
    tabs->SetParent(parent);
    tabs->Name = QStringLiteral("_Skin_") + name;
    tabs->SetAlign(ParseSkinAlign(s.Str("Align")));
    ReadSkinLayout(s, tabs);
    const QString position = s.Str("TabPosition").toUpper();
    const int at = s.Int("TabPosition", -1);
    // The position may be given as a name or a number: "tpBottom" and 1 mean the same. A name does
    // not parse as a number and leaves at as -1, and an unknown value keeps the control's own
    // position.
    if (position == QStringLiteral("TPBOTTOM") || at == 1) tabs->SetTabPosition(tpBottom);
    else if (position == QStringLiteral("TPLEFT") || at == 2) tabs->SetTabPosition(tpLeft);
    else if (position == QStringLiteral("TPRIGHT") || at == 3) tabs->SetTabPosition(tpRight);
    tabs->MultiLine = s.Bool("MultiLine", true);
    tabs->ShowHint = true;
    tabs->OnChange = [this](TSkinTabControl* sender) { AlbumTabChange(sender); };
    tabs->OnTabMouseMove = [this](TSkinTabControl* sender, int tab) { AlbumTabMouseMove(sender, tab); };
    FSkinAlbumList.push_back(tabs);
    WireAlbumTabs();
    RefreshAlbumTabs();
    tabs->SetVisible(true);
    return;
  }
  if (type == QStringLiteral("AUDIOVISUAL")) {
    TWinControl* parent = parentFor();
    auto* v = new TSkinAudioVisual(parent);
    v->SetVisible(false);
    v->SetParent(parent);
    v->Name = QStringLiteral("_Skin_") + name;
    v->SetAlign(ParseSkinAlign(s.Str("Align")));
    ReadSkinLayout(s, v);
    v->SetBarWidth(s.Int("BarWidth", v->BarWidth()));
    v->SetBarDistance(s.Int("BarDistance", v->BarDistance()));
    int visType = s.Int("VisType", v->VisType());
    // For types below 7 the choice stored in the options goes before the skin's. Types from 7 up
    // keep the skin's value, as they draw with the images that the skin supplies further down.
    if (visType < 7) {
      TOptionAreaKey key;
      if (key.Open()) visType = key.Integer(QStringLiteral("AudioVisualType"), visType);
    }
    v->SetVisType(visType);
    v->SetTransparent(s.Int("Transparent", 1));
    v->LineDivide = s.Int("LineDivide", v->LineDivide);
    v->BackColor = s.Int("BackColor", v->BackColor);
    v->SetBarStartColor(s.Int("BarStartColor", v->BarStartColor()));
    v->SetBarEndColor(s.Int("BarEndColor", v->BarEndColor()));
    v->OscColor = s.Int("OscColor", v->OscColor);
    v->PeakVisual = s.Bool("PeakVisual", v->PeakVisual);
    v->PeakFallTime = std::uint32_t(s.Int("PeakFallTime", int(v->PeakFallTime)));
    v->PeakFallDistance = s.Int("PeakFallDistance", v->PeakFallDistance);
    v->PeakColor = s.Int("PeakColor", v->PeakColor);
    v->SetRefreshTime(s.Int("RefreshTime", v->RefreshTime()));
    v->PeakHeight = s.Int("PeakHeight", v->PeakHeight);
    if (visType > 6) {
      image("Image1", v->LeftImage());
      image("Image2", v->RightImage());
      v->VertImage = s.Bool("VertImage", false);
      v->UseIncMode = s.Bool("UseIncMode", false);
      v->ImageCount = s.Int("ImageCount", 0);
    }
    // The row pattern follows LineDivide, which came after the gradient's own keys.
    v->BuildBarGradient();
    // The audio thread may use the display as soon as it is in this list, so it is added after its
    // values are set, and FAudioLock has to be held here.
    FVisualList.push_back(v);
    v->SetVisible(true);
    return;
  }
  // Flash movies have no control here; other types make nothing.
}

void TMainForm::SkinControlMouseDown(TControl* control, TMouseButton button) {
  // Runs for any mouse button and also when the window cannot be moved, since the test for those
  // cases comes after it.
  ResetPopupPanel();
  if (button != mbLeft || isMaximized() || FIsFullScreen) return;
  // Dragging a skin's free area moves the window; a panel's borders size it.
  const bool panel = std::any_of(FSkinPanelList.begin(), FSkinPanelList.end(),
                                 [control](const TSkinPanel* p) { return static_cast<const TControl*>(p) == control; });
  // FMoveCode counts only when the click was on a panel. A label or button clicked while it is set
  // still moves the window with 0xF009, as does a panel when it is 0.
  StartSystemMoveOrSize(panel && FMoveCode ? FMoveCode : 0xF009);
}
