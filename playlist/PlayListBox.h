#pragma once
// The playlist's list box: virtual, owner-drawn and multi-select; the window draws its rows.
#include "controls/NoScrollListBox.h"

using TPlayListBox = TNoScrollListBox;
