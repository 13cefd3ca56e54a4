#pragma once

namespace tessavel {

// The book follows a printed edition; its pages are numbered 1 to kPages. The importer keeps
// to the same range, so every page a section names can be reached.
inline constexpr int kPages = 320;

} // namespace tessavel
