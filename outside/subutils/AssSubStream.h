#pragma once
// ASS and SSA subtitles, parsed and drawn by libass: from a file, from memory, or as a stream
// whose header comes first and whose events arrive one sample at a time.
#include <QByteArray>
#include <memory>
#include <vector>
#include "outside/subutils/LibSubStream.h"

struct ass_track;

class TAssSubStream final : public TLibSubStream {
 public:
  // A whole script (any code page; UTF-8 with or without a mark) or, with stream set, the
  // header of a stream. Valid() is false when libass read nothing.
  TAssSubStream(const QByteArray& script, int codePage, bool stream, const QString& language);
  ~TAssSubStream() override;
  bool Valid() const { return FTrack != nullptr; }

  int Count() const override;
  void Times(int i, std::int64_t& start, std::int64_t& stop) const override;
  QString Text(int i) const override;
  int Kind() const override { return 1; }
  void Add(const void* data, int length, std::int64_t start, std::int64_t stop) override;
  void ApplyStyle(const TLibSubStyle& style) override;

  BOOL IsAnimated(int index) override;
  BOOL GetPictureSize(SIZE*) override { return TRUE; }
  HRESULT Render(std::uint32_t* bits, int width, int height, int pitch, const RECT& videoRect, const RECT& margins,
                 std::int64_t time, double frameRate) override;

 protected:
  CLSID ClassId() const override;

 private:
  const std::vector<int>& order() const;
  ass_track* FTrack = nullptr;
  mutable std::vector<int> FOrder;  // event indexes by start
  mutable int FOrderedEvents = -1;
};
