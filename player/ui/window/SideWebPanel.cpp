// The side web panel at the window's right edge: set up once its page has loaded, opened and
// closed by its bar button and commands. An ordinary window grows and shrinks by the panel so
// that the video keeps its size; a screen-wide window takes the panel's room from the video.
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "controls/WebBrowser.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "foundation/utils/CaughtErrors.h"

// Policy 1 lets a closed panel open again at set-up once this many hours have passed; other values
// turn that off.
int WingsReopenPolicy = 1, WingsReopenHours = 24;

namespace {
const QString OffTimeName = QStringLiteral("WingsOffTime");

// The stored date-time form: days since 30 December 1899, the time of day as the fraction.
TDateTime NowDateTime() {
  const QDateTime now = QDateTime::currentDateTime();
  // The clock is read once for both parts, so date and time cannot fall on different sides of
  // midnight. 18:00 on 2 January 1900 gives 3 + 0.75 = 3.75.
  return double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}
}  // namespace

// Creates the panel and its browser on first use, hidden, and returns the same panel afterwards.
// It gives null while there is no skin root, so the methods below need the root to exist first.
TWinControl* TMainForm::WingsPanelControl() {
  if (!FWingsPanel && FSkinRoot) {
    FWingsPanel = new TWinControl(FSkinRoot.get());
    FWingsPanel->Name = QStringLiteral("WingsPanel");
    FWingsPanel->SetVisible(false);
    FWingsPanel->SetParent(FSkinRoot.get());
    FWingsHTM = new TMyWebBrowser(FWingsPanel);
    FWingsHTM->Name = QStringLiteral("FWingsHTM");
    FWingsHTM->SetParent(FWingsPanel);
    FWingsHTM->SetAlign(alClient);
  }
  return FWingsPanel;
}

// Besides full screen and maximised, a window as wide as its screen counts when the video fills
// the main panel's width. GetVideoArea must come before the comparison because it fills in w.
bool TMainForm::IsScreenWide() {
  if (FIsFullScreen || isMaximized()) return true;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  int x = 0, y = 0, w = 0, h = 0;
  return s && width() == s->geometry().width() && GetVideoArea(x, y, w, h) && MainPanel && w == MainPanel->width();
}

// Works out the room left for the video. A 1280 by 720 window with a visible 380 panel and a
// docked bottom bar 40 high gives 900 by 680. Call it before showing or hiding the panel, since
// the result depends on its current state.
QSize TMainForm::WingsTargetSize() {
  TWinControl* wings = WingsPanelControl();
  int w = width() - (wings->Visible() ? FWingsWidth : 0), h = height();
  const bool videoShown = VideoShown();
  if (ControlMenuType == 0 || ControlMenuType == 3 || (ControlMenuType == 1 && !videoShown))
    for (TSkinPanel* p : FSkinPanelList) {
      if (p->Parent() != FSkinRoot.get() || !p->Visible()) continue;
      if (p->Align() == alTop || p->Align() == alBottom) h -= p->Height();
      else if (p->Align() == alLeft || p->Align() == alRight) w -= p->Width();
    }
  return QSize(std::max(w, 1), std::max(h, 1));
}

// The window takes the size whose video area is target, the panel docked right again.
void TMainForm::WingsResizeTo(QSize target) {
  TWinControl* wings = WingsPanelControl();
  // Tag is 1 only while the window is being resized and the panel docked again.
  wings->Tag = 1;
  SetWindowSize(target.width(), target.height(), true);
  wings->SetAlign(alRight);
  wings->Tag = 0;
}

void TMainForm::WingsLayoutPass() {
  TWinControl* wings = WingsPanelControl();
  const bool wide = IsScreenWide();
  // The move code is held at 0 during the layout and put back at the end.
  const int moveCode = std::exchange(FMoveCode, 0);
  if (wide) {
    FormResize();
    PersistScreenMax(FInternalPersist);
  } else {
    const QSize target = WingsTargetSize();
    FWingsExpanded = false;
    if (!wings->Visible()) {
      wings->SetAlign(alNone);
      // Parks the hidden panel beyond the left edge at its full width, so it already has that
      // width when WingsResizeTo docks it to the right.
      wings->SetBounds(-FWingsWidth, -1, FWingsWidth, 1);
      FWingsExpanded = true;
    }
    WingsResizeTo(target);
  }
  FMoveCode = moveCode;
}

void TMainForm::WingsInit(int W) {
  WingsSetUp(W, false);
}

void TMainForm::WingsInit2(int W) {
  WingsSetUp(W, true);
}

// An external set-up leaves the browser's visibility alone and does not open the panel while
// FOldSkinMode is 3.
void TMainForm::WingsSetUp(int W, bool external) {
  bool open = false;
  {
    TStoreKeyBlock identity(IdentityKeyPath());
    // With no stored state the panel counts as open; if the key cannot be opened it counts as
    // closed.
    open = identity.Open() && (!SettingsStore->ValueExists(QStringLiteral("WingsState")) ||
                               SettingsStore->ReadBool(QStringLiteral("WingsState")));
  }
  // A width of 30 or less, including 0, is replaced by 380; 31 is accepted.
  FWingsWidth = W > 30 ? W : 380;
  FWingsInitialize = true;
  TWinControl* wings = WingsPanelControl();
  if (!external) FWingsHTM->SetBrowserVisible(false);
  WingsLayoutPass();
  WingsLayoutPass();
  if (!external) FWingsHTM->SetBrowserVisible(true);
  const bool wide = IsScreenWide();
  if (wide) {
    const int moveCode = std::exchange(FMoveCode, 0);
    wings->SetAlign(alNone);
    wings->SetBounds(-FWingsWidth, -1, FWingsWidth, 1);
    wings->SetAlign(alRight);
    wings->SetVisible(false);
    FWingsExpanded = true;
    FMoveCode = moveCode;
  } else if (open && (!external || FOldSkinMode != 3)) {
    WingsBtnClick(nullptr);
  }
  UpdateWingsButtons();
  TStoreKeyBlock identity(IdentityKeyPath());
  if (!identity.Open()) return;
  if (wide && SettingsStore->ValueExists(QStringLiteral("WingsAutoHide")) && SettingsStore->ReadBool(QStringLiteral("WingsAutoHide"))) {
    WingsAutoHide = true;
    if (SettingsStore->ValueExists(QStringLiteral("WingsMainFormCWidth")))
      FWingsMainFormCWidth = SettingsStore->ReadInteger(QStringLiteral("WingsMainFormCWidth"));
  }
  // A panel the user closed opens again after the delay.
  if (WingsReopenPolicy == 1 && !wings->Visible() && SettingsStore->ValueExists(OffTimeName) && (!external || FOldSkinMode != 3)) {
    const TDateTime off = SettingsStore->ReadDateTime(OffTimeName);
    // Dates count in days, so the hours are divided by 24: a panel closed at 3.75 with a 24-hour
    // delay opens again after 4.75.
    if (NowDateTime() > off + WingsReopenHours / 24.0) {
      // WingsBtnClick opens a block on the same key itself, so this one is closed first and a new
      // one opened for the delete.
      identity.Close();
      WingsBtnClick(nullptr);
      TStoreKeyBlock again(IdentityKeyPath());
      if (again.Open()) SettingsStore->DeleteValue(OffTimeName);
    }
  }
}

// Toggles the panel. A null Sender marks a call from the program, which in a screen-wide window
// also ends automatic hiding.
void TMainForm::WingsBtnClick(void* Sender) {
  TWinControl* wings = WingsPanelControl();
  const bool wide = IsScreenWide();
  const int moveCode = std::exchange(FMoveCode, 0);
  try {
    if (wide) {
      wings->SetVisible(!wings->Visible());
      FormResize();
      PersistScreenMax(FInternalPersist);
      // Takes one pixel off the width and adds it again: the size ends unchanged, but the panel
      // goes through two bounds changes.
      wings->SetBounds(wings->Left(), wings->Top(), wings->Width() - 1, wings->Height());
      wings->SetBounds(wings->Left(), wings->Top(), wings->Width() + 1, wings->Height());
    } else {
      // Measured before the toggle, so the window is then resized around the video area the user
      // had.
      const QSize target = WingsTargetSize();
      if (wings->Visible()) {
        wings->SetVisible(false);
        FWingsExpanded = false;
        wings->SetAlign(alNone);
        wings->SetBounds(wings->Left(), wings->Top(), 1, 1);
      } else {
        wings->SetAlign(alNone);
        wings->SetBounds(-FWingsWidth, -1, FWingsWidth, 1);
        wings->SetVisible(true);
        FWingsExpanded = true;
      }
      WingsResizeTo(target);
    }
    if (wide && !Sender) WingsAutoHide = false;
    else if (!wide && !FWingsMainFormisClose) WingsAutoHide = false;
    {
      TStoreKeyBlock identity(IdentityKeyPath());
      if (identity.Open()) {
        // Closing stores the time and opening removes it, so WingsSetUp finds a time only for a
        // panel that was left closed.
        if (!wings->Visible()) SettingsStore->WriteDateTime(OffTimeName, NowDateTime());
        else if (SettingsStore->ValueExists(OffTimeName)) SettingsStore->DeleteValue(OffTimeName);
      }
    }
    if (wings->Visible()) FWingsFirstShow = true;
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  // Stands after the catch, so the move code comes back even when the toggle threw.
  FMoveCode = moveCode;
  UpdateWingsButtons();
}

void TMainForm::UpdateWingsButtons() {
  // Tests the pointer directly, so that asking does not create the panel. The buttons show only
  // after set-up and while the panel is hidden.
  const bool offer = FWingsInitialize && !(FWingsPanel && FWingsPanel->Visible());
  for (TSkinButton* b : FWingsButtons) b->SetVisible(offer);
}
