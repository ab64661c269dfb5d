#include "subtitles/ExternalWideStrings.h"

#include "subtitles/SmiAnalysis.h"

bool TExternalWideStrings::opaque() const {
  ISubStream* s = FSMI ? FSMI->SubStream() : nullptr;
  CLSID id{};
  return s && SUCCEEDED(s->GetClassID(&id)) && id == CLSID_OpaqueSubStream;
}

bool TExternalWideStrings::fetch(int index) const {
  if (index < 0 || index >= int(FBackList.size())) return false;
  TCached& c = FBackList[std::size_t(index)];
  if (c.fetched) return true;
  if (!FSMI || !FSMI->FSubDLL || !FSMI->GetSubText || !FSMI->FSubStream || opaque()) return false;
  try {
    std::vector<char16_t> buffer(kSubTextBufferSize + 1, 0);
    int start = 0, stop = 0;
    FSMI->GetSubText(FSMI->FSubStream, index, SubtitleFrameRate, buffer.data(), &start, &stop);
    buffer.back() = 0;
    c.text = QString::fromUtf16(buffer.data());
    c.start = start;
    c.fetched = true;
  } catch (...) {
    return false;
  }
  return true;
}

QString TExternalWideStrings::Get(int index) const {
  return fetch(index) ? FBackList[std::size_t(index)].text : QString();
}

TObjectRef TExternalWideStrings::GetObj(int index) const {
  return fetch(index) ? StartObject(FBackList[std::size_t(index)].start) : nullptr;
}

void TExternalWideStrings::SetCount(int count) {
  TMyWideStrings::SetCount(count);
  if (!opaque()) FBackList.resize(std::size_t(std::max(count, 0)));
}
