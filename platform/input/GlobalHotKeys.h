#pragma once
// Keys the program takes from the whole desktop, in the manner of the system's hot keys: each
// registered under an id, refused when another program holds it. Under X11 they are key grabs
// on the root window; without an X display every key is accepted and none fires.
#include <cstdint>
#include <functional>

enum : unsigned { HotKeyAlt = 1, HotKeyControl = 2, HotKeyShift = 4 };

// False when the key cannot be taken (another program holds it, or it has no X key).
bool RegisterGlobalHotKey(int id, unsigned modifiers, std::uint8_t vk);
void UnregisterGlobalHotKey(int id);
// Called with the id of a pressed hot key, on a thread of its own: the receiver hands it on.
void SetGlobalHotKeyHandler(std::function<void(int id)> handler);
