#pragma once
// The entries of "GAB1" and "GAB2" subtitle samples, each checked against the sample's size.
#include <cstdint>
#include <functional>

// "GAB1": from byte 5, entries of a 16-bit kind, a 16-bit size and size bytes.
// "GAB2": from byte 5, entries of a 16-bit kind, a 32-bit size and size bytes.
// An entry larger than what is left of the sample ends the walk.
void ForEachGab1Entry(const std::uint8_t* p, std::int64_t n,
                      const std::function<void(int kind, const std::uint8_t* data, std::int64_t size)>& each);
void ForEachGab2Entry(const std::uint8_t* p, std::int64_t n,
                      const std::function<void(int kind, const std::uint8_t* data, std::int64_t size)>& each);
