#pragma once
// The Flash player control as a widget: it creates the registered control, embeds it in the
// parent window at the widget's place, and makes its automation calls. A failed call throws
// EOleException, as the control's dual interface does. Messages of the control's window pass
// through WindowProc, which a container may put its own procedure in front of.
#include <QWidget>
#include <functional>
#include "platform/com/ComPtr.h"
#include "platform/vcl/Exceptions.h"
#include "sources/engines/flash/ShockwaveFlashTypes.h"

class EOleException : public Exception {
 public:
  EOleException(const QString& call, HRESULT code);
  HRESULT ErrorCode() const { return FCode; }

 private:
  HRESULT FCode;
};

// A mouse message of the control's window, as a window procedure sees it.
struct TFlashMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  // Set by the control's own procedure: the control received the message.
  bool Delivered = false;
};
using TFlashWndMethod = std::function<void(TFlashMessage&)>;

class TFlashEventSink;

class TShockwaveFlash : public QWidget {
 public:
  // Throws EOleException when no Flash player is registered or it cannot be embedded.
  explicit TShockwaveFlash(QWidget* parent);
  // A Flash player is registered under its ProgID.
  static bool Installed();
  ~TShockwaveFlash() override;

  void SetAllowFullScreen(const QString& value);
  void SetAllowNetworking(const QString& value);
  void SetAllowScriptAccess(const QString& value);
  void SetBackgroundColor(int colour);
  void SetWMode(const QString& mode);
  int FrameNum();
  void SetFrameNum(int frame);
  int TotalFrames();
  void SetQuality(int quality);
  int ReadyState();
  void LoadMovie(int layer, const QString& url);
  void Play();
  void Stop();
  bool IsPlaying();
  void DisableLocalSecurity();
  QString CallFunction(const QString& request);

  std::function<void(TShockwaveFlash* sender, const QString& request)> OnFlashCall;
  std::function<void(TShockwaveFlash* sender, const QString& command, const QString& args)> OnFSCommand;

  // The procedure the control window's mouse messages go through; it starts as the control's own
  // (DefaultWindowProc), which hands the message to the control.
  TFlashWndMethod WindowProc;
  static void DefaultWindowProc(TFlashMessage& message) { message.Delivered = true; }
  // The window the control draws into (its own when it has one, else this widget).
  QWidget* ControlWindow() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Makes the control follow the widget's place and size.
  void Resize();
  void check(const char* call, HRESULT hr) const;
  void watchControlWindow();

  ComPtr<IShockwaveFlash> FIntf;
  ComPtr<IOleObject> FOleObject;
  ComPtr<TFlashEventSink> FSite;
  ComPtr<IConnectionPoint> FEvents;
  DWORD FCookie = 0;
  QWidget* FWatched = nullptr;
  bool FContextMenuSwallowed = false;
};
