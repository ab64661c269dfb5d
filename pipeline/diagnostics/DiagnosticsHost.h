#pragma once
// What the diagnostics windows need of the player: its language, the playlist's entries, the
// playback report, a few of its menu commands and its message boxes. The main window installs
// itself as DiagnosticsHost; tests install their own. Without a host the windows do without.
#include <QString>
#include <QStringList>
#include "platform/win32/WinTypes.h"

class QObject;
class QWidget;
struct IUnknown;

class TDiagnosticsHost {
 public:
  virtual ~TDiagnosticsHost() = default;
  virtual void LoadLanguage(QObject* form) = 0;
  // Every playlist entry's file, in list order; the selected entry's index or -1.
  virtual QStringList PlayListEntries() = 0;
  virtual int SelectedPlayListEntry() = 0;
  // The medium the main window has open, and the file an address is analysed from.
  virtual QString CurrentMediaFile() const = 0;
  virtual QString UrlCacheFile() = 0;
  // The main window's playback information (its advanced information text).
  virtual QStringList PlaybackInfoLines() = 0;
  virtual void OpenEssentialFilesManager() = 0;
  virtual bool WinampInfoBox(const QString& file) = 0;
  // The program's message box and its warning question (true for Yes).
  virtual void DiagnosticsMessage(const QString& text) = 0;
  virtual bool DiagnosticsQuestion(const QString& text) = 0;
  virtual HRESULT ShowPropertyPagesOf(QWidget* owner, IUnknown* filter) = 0;
};

extern TDiagnosticsHost* DiagnosticsHost;
