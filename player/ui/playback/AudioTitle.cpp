// An audio file's title in the playlist, from its tags by the title template.
#include "player/MainForm.h"
#include "playlist/tags/TitleTemplate.h"

QString TMainForm::MakeAudioTitle(const QString& Tag, const QString& FileName, const QString& Title, const QString& Artist,
                                  const QString& Album, const QString& TrNum, const QString& Track, const QString& Year,
                                  const QString& Comment, const QString& Genre, int BitRate, int Channel) {
  return FormatAudioTitle(Tag, FileName, Title, Artist, Album, TrNum, Track, Year, Comment, Genre, BitRate, Channel);
}
