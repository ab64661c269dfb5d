#pragma once
// What the options window and its pages need of the main window.
#include <QFont>
#include <QString>
#include "platform/win32/WinTypes.h"

class QWidget;

class TConfigHost {
 public:
  virtual ~TConfigHost() = default;
  // The language file's texts for the form's section.
  virtual void TranslateForm(QWidget* form) = 0;
  // The common show step of the program's windows.
  virtual void CommonShowStep(QWidget* form) = 0;
  virtual bool StayOnTop() const = 0;
  // Receives the pages' requests (the subtitle redraw message).
  virtual HWND MessageWindow() const = 0;
  // The main menu is built again at its next opening.
  virtual void MenuRebuildPending() = 0;
  // The idle screen's background picture: its file name and its loading.
  virtual QString BackgroundImageName() const = 0;
  virtual void SetBackgroundImageName(const QString& name) = 0;
  virtual void LoadCustomBackground(const QString& name) = 0;
  // The tray icon and the taskbar button follow "ForceUseTrayIcon".
  virtual void TrayIconProcess() {}
  // The playlist window's list font, and its list drawn again after a display change.
  virtual QFont PlayListFont() const { return QFont(); }
  virtual void SetPlayListFont(const QFont&) {}
  virtual void RepaintPlayList() {}
};
