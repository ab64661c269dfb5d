// The hidden remote-control simulator menu: its items, reached through key-map shortcuts and
// remote buttons, move the pointer, click and press keys as the user would.
#include "platform/input/InputInjector.h"
#include "player/MainForm.h"

void TMainForm::MouseSimulProcess(TMenuItem* Sender) {
  if (!Sender) return;
  IInputInjector& input = InputInjector();
  // Moves are 12 units, whatever the captions say.
  static const int moves[4][2] = {{-12, 0}, {12, 0}, {0, -12}, {0, 12}};
  const int tag = Sender->Tag;
  auto click = [&](TInjectedButton b, int times) {
    for (int i = 0; i < times; ++i) {
      input.Button(b, true);
      input.Button(b, false);
    }
  };
  if (tag >= 0 && tag <= 3) input.MoveBy(moves[tag][0], moves[tag][1]);
  else if (tag == 4 || tag == 5) click(TInjectedButton::Left, tag == 4 ? 1 : 2);
  else if (tag == 6 || tag == 7) click(TInjectedButton::Middle, tag == 6 ? 1 : 2);
  else if (tag == 8 || tag == 9) click(TInjectedButton::Right, tag == 8 ? 1 : 2);
  MenuClickLog(Sender->Name);
}

void TMainForm::RemonKeyPress(TMenuItem* Sender) {
  if (!Sender) return;
  const int code = Sender->Tag == -20000 ? 13 : Sender->Tag == -20001 ? 27 : Sender->ShortCut;
  if (code > 0) {
    // Released at once: a key left down would stay pressed for every program.
    InputInjector().Key(std::uint8_t(code & 0xFF), true);
    InputInjector().Key(std::uint8_t(code & 0xFF), false);
  }
  MenuClickLog(Sender->Name);
}
