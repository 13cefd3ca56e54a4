#pragma once

#include <cstddef>

namespace tessavel {

// The first place where needle[0, n) occurs in text[0, length), or nullptr; an empty needle is
// found at the start. The same answer as memmem, on every system.
const char* findBytes(const char* text, std::size_t length, const char* needle, std::size_t n);

// The last place where byte c occurs in text[0, length), or nullptr (memrchr, on every system).
const char* findLastByte(const char* text, char c, std::size_t length);

} // namespace tessavel
