// Spoken subtitles, messages and titles through the system's speech voices.
#include "foundation/options/OptionVariables.h"
#include "options/pages/SpeechVoiceList.h"
#include "player/MainForm.h"
#include "foundation/utils/CaughtErrors.h"

// Channels 0 to 2 each remember their last text and drop an exact repeat. Every other number, -1
// or 7 for example, uses slot 3, which is never checked for repeats.
void TMainForm::PlayTTSSound(int Channel, const QString& Text) {
  QString text = Text;
  text.remove(u'\r');
  text.replace(u'\n', u' ');
  const int slot = Channel >= 0 && Channel < 4 ? Channel : 3;
  if (slot != 3 && text == FSpeechLastText[slot]) return;
  // Stored before the blank check, so a blank text resets the slot and the same line can be spoken
  // again after it.
  FSpeechLastText[slot] = text;
  if (text.trimmed().isEmpty()) return;
  try {
    if (!FSpeechVoice) FSpeechVoice = CreateSpeechVoice();
    if (!FSpeechVoice) return;
    if (FVoiceList.empty()) EnumSpeechVoices(FVoiceList);
    // An index outside the list leaves the voice as it is.
    if (TTSVoiceIndex >= 0 && TTSVoiceIndex < int(FVoiceList.size()))
      FSpeechVoice->SetVoice(FVoiceList[std::size_t(TTSVoiceIndex)].Token);
    FSpeechVoice->SetRate(TTSVoiceRate);
    FSpeechVoice->SetVolume(TTSVoiceVolume);
    FSpeechVoice->SpeakAsync(text);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
