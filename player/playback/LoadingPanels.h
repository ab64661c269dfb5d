#pragma once
// The Flash control behind the idle picture, where the loading movie plays in its own layer.
#include <QString>

class TFlashBackground {
 public:
  virtual ~TFlashBackground() = default;
  // An empty path unloads the layer.
  virtual void LoadMovie(int layer, const QString& path) = 0;
};
// Nil while no Flash engine draws the idle screen (none ships here).
extern TFlashBackground* FlashBackgroundControl;

// The outside loading window's messages: its handle reported to the main window, and shown or
// hidden by it.
constexpr unsigned MsgLoadingWindowReport = 0x8015;
constexpr unsigned MsgLoadingWindowShow = 0x8013;
constexpr unsigned MsgLoadingWindowHide = 0x8014;
