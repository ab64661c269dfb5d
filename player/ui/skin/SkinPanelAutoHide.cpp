// Which skin panels show: all of them in the normal layout, the edge bars together while the
// pointer is near one in full screen or the auto-hide layout, and none of the extra ones in the
// on-screen-control layout. The window's shape follows the panels that show.
#include <QPainterPath>
#include <algorithm>
#include <QWidget>
#include "controls/SkinPanel.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include <QCoreApplication>
#include "foundation/general/WindowHelpers.h"
#include <QLayout>
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/skin/SkinNames.h"
#include "playlist/PlayListForm.h"
#include <optional>

namespace {

bool isSide(TAlign a) { return a == alLeft || a == alRight; }
bool isHorizontal(TAlign a) { return a == alTop || a == alBottom; }
bool isEdge(TAlign a) { return isSide(a) || isHorizontal(a); }

}  // namespace

void TMainForm::SetFormBorderWidth(int width) {
  if (QLayout* l = layout()) l->setContentsMargins(width, width, width, width);
}

// Where the bars hide, the video lies under them over the whole window.
void TMainForm::FormResize() {
  FIsSizeChanged = true;
  if (!FVideoHost || !FSkinRoot) return;
  if ((ControlMenuType == 1 && VideoShown()) || FIsFullScreen) {
    if (FVideoHost->Align() != alNone) FVideoHost->SetAlign(alNone);
    const int wings = FWingsPanel && FWingsPanel->Visible() ? FWingsPanel->Width() : 0;
    FVideoHost->SetBounds(0, 0, FSkinRoot->Width() - wings, FSkinRoot->Height());
  } else if (FVideoHost->Align() != alClient) {
    FVideoHost->SetAlign(alClient);
    FSkinRoot->Realign();
  }
}

bool TMainForm::VideoShown() { return FSession.GetVideoTrans() || FSession.FMediaVideoWindow || FSession.FIdleVideoWindow; }

void TMainForm::CheckupSkinPanel() {
  FCheckSkinTopBottom = 0;
  if (QWidget::mouseGrabber()) return;
  TWinControl* root = FSkinRoot.get();
  if (!root) return;
  FormResize();
  if (ControlMenuType == 2) {
    for (std::size_t i = 60; i < FSkinPanelList.size(); ++i) {
      TSkinPanel* p = FSkinPanelList[i];
      if (p->Parent() == root && p->ToggleMode == 0) p->SetVisible(false);
    }
    SetFormBorderWidth(FIsFullScreen ? 0 : FBorderWidth);
    return;
  }
  bool changed = false;
  auto change = [&](TSkinPanel* p, bool v) {
    if (v == p->Visible()) return;
    if (!changed) {
      DisableSkinAlign();
      changed = true;
    }
    if (v && PlayListForm && p->HandleAllocated() && PlayListForm->parentWidget() == p->Handle())
      PlayListForm->setVisible(true);
    p->SetVisible(v);
    SyncPanelSplitter(p);
  };
  const bool autoHide = ControlMenuType == 1 && VideoShown();
  if (!FIsFullScreen && !autoHide) {
    for (TSkinPanel* p : FSkinPanelList) {
      bool v = p->Visible();
      if (p->GroupID != 0 && p->ToggleMode == 0) {
        // A group's panels are chosen by their buttons: the one that showed comes back.
        v = v || std::find(FGroupPanelsShown.begin(), FGroupPanelsShown.end(), p) != FGroupPanelsShown.end();
        change(p, v);
        continue;
      }
      if ((p->Parent() == root && p->ToggleMode == 0) || p->ToggleMode == 2) v = true;
      if (p->ToggleMode == 1) v = false;
      if (v && !p->Visible() && p->ToggleMode == 0) {
        // Alignment puts a side panel that comes back at the outer edge.
        if (p->Align() == alLeft) p->SetLeft(-10);
        else if (p->Align() == alRight) p->SetLeft(root->Width() + 10);
      }
      change(p, v);
    }
    FGroupPanelsShown.clear();
    if (changed) {
      EnableSkinAlign();
      root->Realign();
    }
    SetFormBorderWidth(0);
    return;
  }
  // The client lies inside the window's border. The window's own position is taken, as some
  // window managers leave Qt's mapping of a frameless window at the screen's origin.
  const QPoint client = root->HandleAllocated() ? root->Handle()->mapTo(this, QPoint()) : QPoint();
  const QPoint at = CursorPos() - pos() - client;
  const int X = at.x(), Y = at.y(), cw = root->Width(), ch = root->Height();
  // The window's border belongs to the edge it runs along: the pointer pushed against the
  // window's edge reveals the bars there. Beyond the window nothing does.
  const int outLeft = std::min(0, -client.x()), outTop = std::min(0, -client.y());
  const int outRight = std::max(cw, width() - 1 - client.x()), outBottom = std::max(ch, height() - 1 - client.y());
  bool nearAny = false, anyShowing = false;
  int leftStack = 0, rightStack = 0;
  bool anyShowingSet = false;
  for (TSkinPanel* p : FSkinPanelList) {
    if (p->Parent() != root || !isEdge(p->Align())) continue;
    int W = p->Width(), H = p->Height();
    bool nearThis = false;
    if (isSide(p->Align())) {
      if (p->Splitter) W += p->Splitter->Width();
      if (p->ToggleMode != 0 && W > 10 && H > 10 && Y >= outTop && Y <= outBottom) {
        if (p->Align() == alLeft) nearThis = X >= outLeft && X <= W + leftStack;
        else nearThis = X >= cw - (W + rightStack) && X <= outRight;
      }
    } else {
      if (p->Splitter) H += p->Splitter->Height();
      if (p->ToggleMode != 1 && W > 10 && H > 10 && X >= outLeft && X <= outRight) {
        if (p->Align() == alTop) nearThis = Y >= outTop && Y <= H;
        else nearThis = Y >= ch - H && Y <= outBottom;
      }
    }
    if (!anyShowingSet) {
      anyShowing = p->Visible();
      anyShowingSet = true;
    }
    if (nearThis) {
      nearAny = true;
      break;
    }
    if (p->Align() == alLeft) leftStack += W;
    else if (p->Align() == alRight) rightStack += W;
  }
  // The side web panel lies in the bars' strips: over it only the window's first and last rows
  // reveal them, so that its page stays usable.
  if (nearAny && FWingsPanel && FWingsPanel->Visible() &&
      QRect(FWingsPanel->Left(), FWingsPanel->Top(), FWingsPanel->Width(), FWingsPanel->Height()).contains(X, Y)) {
    const int row = Y + client.y();
    nearAny = row == 0 || row + 1 == height();
  }
  bool showLeft = false, showRight = false;
  if (nearAny)
    for (TSkinPanel* p : FSkinPanelList)
      if (p->Parent() == root && p->ToggleMode != 0) {
        showLeft = showLeft || p->Align() == alLeft;
        showRight = showRight || p->Align() == alRight;
      }
  for (TSkinPanel* p : FSkinPanelList) {
    if (p->Parent() != root) continue;
    const TAlign a = p->Align();
    const bool big = p->Width() > 10 && p->Height() > 10;
    bool v = false;
    if (isHorizontal(a) || (isSide(a) && p->ToggleMode != 0)) v = big && nearAny;
    else if (isSide(a)) v = (showLeft && a == alLeft) || (showRight && a == alRight);
    if (p->GroupID != 0 && p->ToggleMode == 0) {
      // Only the group's chosen panel comes back with the bars.
      auto shown = std::find(FGroupPanelsShown.begin(), FGroupPanelsShown.end(), p);
      if (!nearAny && p->Visible() && shown == FGroupPanelsShown.end()) FGroupPanelsShown.push_back(p);
      v = v && (p->Visible() || shown != FGroupPanelsShown.end());
    }
    change(p, v);
  }
  SetFormBorderWidth(FIsFullScreen ? 0 : FBorderWidth);
  if ((FCaptionDrawType == 0 || FCaptionDrawType == 3) && anyShowing != nearAny) PostMessageOnce(FSession.FHandle, 0x888, 1, 0);
  if (changed) {
    EnableSkinAlign();
    root->Realign();
    UpdateWindowRegion();
  }
}

void TMainForm::UpdateWindowRegion() {
  TWinControl* root = FSkinRoot.get();
  if (!root) return;
  const bool videoLess = ControlMenuType == 1 && !VideoShown();
  std::optional<QRegion> region;
  bool panelShaped = false, anyVisible = false;
  const QRect mainRect = MainPanel ? QRect(MainPanel->mapTo(this, QPoint(0, 0)), MainPanel->size() + QSize(1, 1)) : QRect();
  auto add = [&](const QRect& r) { *region += r; };
  for (TSkinPanel* p : FSkinPanelList) {
    if (p->Parent() != root) continue;
    anyVisible = anyVisible || p->Visible();
    if (!isEdge(p->Align())) continue;
    if ((ControlMenuType == 0 || ControlMenuType == 3 || videoLess) && p->Visible()) {
      if (!region) region = SkinSizeFixed > 0 || !MainPanel || MainPanel->height() <= 0 ? QRegion() : QRegion(mainRect);
      if (p->UsingTransRgn && p->Rgn()) {
        p->UpdateRgn();
        *region += p->Rgn()->ToQRegion().translated(std::max(p->Left(), 0), std::max(p->Top(), 0));
        panelShaped = true;
      } else {
        add(QRect(p->Left(), p->Top(), p->Width() + 1, p->Height() + 1));
      }
      if (p->Splitter && p->Splitter->Visible())
        add(QRect(p->Splitter->Left(), p->Splitter->Top(), p->Splitter->Width() + 1, p->Splitter->Height() + 1));
    } else {
      p->ApplyRgn(p->IsFullState() || p->OldForce(), false);
    }
  }
  if (FIsFullScreen || (ControlMenuType == 1 && !anyVisible) || ControlMenuType == 2) {
    clearMask();
  } else if (panelShaped && region) {
    setMask(*region);
  } else if (SkinRoundRect > 0) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), SkinRoundRect / 2.0, SkinRoundRect / 2.0);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
  } else {
    clearMask();
  }
}

// The control-bar layout changes; the video keeps its size.
void TMainForm::SelectSkinCtrlIndex(int index) {
  int ww = 0, hh = 0;
  GetWindowMarginSize(ww, hh, true);
  const QSize video(width() - ww, height() - hh);
  ControlMenuType = index;
  TOptionAreaKey key;
  if (key.Open(true)) key.WriteInteger(QStringLiteral("ControlMenuType"), index);
  key.Close();
  CheckupSkinPanel();
  if (!FIsFullScreen && !isMaximized()) SetWindowSize(video.width(), video.height(), true);
  QCoreApplication::processEvents();
  FormResize();
  MainPanelResize();
  if (FSkinRoot) FSkinRoot->Realign();
}
