#pragma once
// What the control box asks of the main window: its menu handlers by tag, the renderer's
// colour controls, the skin, the docking and the folder its captures go to.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include "foundation/graphics/FastDIB.h"

class QObject;
class QWidget;
class TStickyWindow;

class TControlBoxHost {
 public:
  virtual ~TControlBoxHost() = default;
  // The handler runs as for a menu item with that tag ("AudioControlClick", "VideoControlClick",
  // "PlayMenuClick", "DVDMenuClick", "CaptionMenuClick", "CaptureProcessClick").
  virtual void RunMenuHandler(const QString& handler, int tag) = 0;
  // The first item of a main-menu submenu is clicked.
  virtual void ClickFirstItemOf(const QString& menu) = 0;
  // The main window's menu item is clicked ("ControlBoxMenu" closes the box).
  virtual void ClickMenuItem(const QString& name) = 0;
  virtual void ToggleDvdSubpicture() = 0;
  // The renderer's and the overlay's colour controls.
  virtual void ApplyColorControls(int brightness, int contrast, int saturation) = 0;
  virtual void ResetPopupPanel() = 0;
  virtual void RequestMenuRefresh() = 0;
  virtual QString CurrentSkinName() const = 0;
  // The control box's layout file remembered by the skin loader (empty: "ControlBox.ini").
  virtual QString ControlBoxLayout() const = 0;
  virtual bool LoadWindowSkinBitmap(const QString& skin, const QString& name, TFastDIB& dib) = 0;
  virtual QByteArray SkinFile(const QString& skin, const QString& name) = 0;
  // As the playlist window's host: the layout's typed sections below root, and their removal.
  virtual void LoadSkinElements(QWidget* window, class TWinControl* root, const QString& windowName,
                                class TMemIniFile& ini, const QString& skin) = 0;
  virtual void ReleaseSkinElements(QWidget* window) = 0;
  virtual QString FolderDialogFolder() const = 0;
  virtual void SetFolderDialogFolder(const QString& folder) = 0;
  virtual TStickyWindow* MainStickyWindow() = 0;
  virtual void LoadLanguage(QObject* form) = 0;
  // The box closed: the main window forgets it and its remembered layout.
  virtual void ControlBoxClosed() = 0;
};

// A main window without windows: the commands the box forwards are recorded, the skin is empty.
class THeadlessControlBoxHost : public TControlBoxHost {
 public:
  void RunMenuHandler(const QString& handler, int tag) override { Calls << QStringLiteral("%1 %2").arg(handler).arg(tag); }
  void ClickFirstItemOf(const QString& menu) override { Calls << QStringLiteral("first ") + menu; }
  void ClickMenuItem(const QString& name) override { Calls << QStringLiteral("click ") + name; }
  void ToggleDvdSubpicture() override { Calls << QStringLiteral("subpicture"); }
  void ApplyColorControls(int b, int c, int s) override { Calls << QStringLiteral("colour %1 %2 %3").arg(b).arg(c).arg(s); }
  void ResetPopupPanel() override {}
  void RequestMenuRefresh() override {}
  QString CurrentSkinName() const override { return {}; }
  QString ControlBoxLayout() const override { return {}; }
  bool LoadWindowSkinBitmap(const QString&, const QString&, TFastDIB& dib) override {
    dib.SetSize(0, 0);
    return false;
  }
  QByteArray SkinFile(const QString&, const QString&) override { return {}; }
  void LoadSkinElements(QWidget*, class TWinControl*, const QString&, class TMemIniFile&, const QString&) override {}
  void ReleaseSkinElements(QWidget*) override {}
  QString FolderDialogFolder() const override { return Folder; }
  void SetFolderDialogFolder(const QString& folder) override { Folder = folder; }
  TStickyWindow* MainStickyWindow() override { return nullptr; }
  void LoadLanguage(QObject*) override {}
  void ControlBoxClosed() override { Calls << QStringLiteral("closed"); }
  QStringList Calls;
  QString Folder;
};
