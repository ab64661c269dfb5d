#pragma once
// Windows virtual-key codes as X key symbols, for the keys the program sends or grabs.
#include <X11/Xlib.h>
#include <cstdint>

// NoSymbol for a code without an X key.
KeySym KeySymOf(std::uint8_t vk);
