/*
 * Finds the shared style for a combination by trying the last one returned, then the index, and
 * creates it only when both miss.
 */
#include "subtitles/CaptionStylePool.h"

TCaptionStyle* TCaptionStylePool::Get(const QString& face, TColor color, TFontStyles style, std::int32_t ruby) {
  if (FLast && FLast->FontColor == color && FLast->FontStyle == style && FLast->RubyStep == ruby &&
      FLast->FontName == face)
    return FLast;
  TKey key{face, color, style, ruby};
  auto it = FIndex.constFind(key);
  if (it != FIndex.constEnd()) return FLast = it.value();
  auto made = std::make_unique<TCaptionStyle>();
  made->FontName = face;
  made->FontColor = color;
  made->FontStyle = style;
  made->RubyStep = ruby;
  FLast = made.get();
  FIndex.insert(std::move(key), FLast);
  FStyles.push_back(std::move(made));
  return FLast;
}

void TCaptionStylePool::Clear() {
  FIndex.clear();
  FStyles.clear();
  // Without this the next Get would read a freed style.
  FLast = nullptr;
}
