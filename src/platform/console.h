#pragma once

// The console a command-line answer is written to.

namespace tessavel {

#ifdef _WIN32
// A window program has no console of its own: --help and --version are written to the console
// of the one who started it, unless its output already goes to a file or a pipe.
void useCallersConsole();
#else
inline void useCallersConsole() {}
#endif

} // namespace tessavel
