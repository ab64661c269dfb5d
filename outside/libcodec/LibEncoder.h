#pragma once
// What the encode entry points hold: one open encoder, of sound or of pictures.
class TLibEncoder {
 public:
  virtual ~TLibEncoder() = default;
  virtual bool IsVideo() const = 0;
};
