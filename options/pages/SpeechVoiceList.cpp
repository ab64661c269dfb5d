/*
 * Rebuilds the voice list from the speech engine's tokens, clearing it first so a failed
 * enumeration leaves it empty.
 */
#include "options/pages/SpeechVoiceList.h"

void EnumSpeechVoices(TVoiceList& list) {
  ClearVoiceList(list);
  std::vector<TVoiceTokenPtr> tokens;
  if (!EnumerateVoiceTokens(tokens)) return;
  for (TVoiceTokenPtr& token : tokens) {
    // Read before the token is moved into the entry.
    const QString name = token->Name;
    list.push_back({name, std::move(token)});
  }
}

void ClearVoiceList(TVoiceList& list) { list.clear(); }
