#pragma once
// The Flash control of the skin's background on the idle screen, where the loading movie plays
// in a layer of its own.
class TShockWaveControl;

// Nil while no Flash background is shown.
extern TShockWaveControl* FlashBackgroundControl;

// The outside loading window's messages: its handle reported to the main window, and shown or
// hidden by it.
constexpr unsigned MsgLoadingWindowReport = 0x8015;
constexpr unsigned MsgLoadingWindowShow = 0x8013;
constexpr unsigned MsgLoadingWindowHide = 0x8014;
