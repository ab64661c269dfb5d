#pragma once
// The main window's voice list: the installed speech voices by display name, each entry holding
// its voice token.
#include "platform/speech/SpeechVoices.h"

// Empties the list, then lists the installed voices into it (nothing when there is no engine).
void EnumSpeechVoices(TVoiceList& list);
// Releases every entry's token and empties the list.
void ClearVoiceList(TVoiceList& list);
