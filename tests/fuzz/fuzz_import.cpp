// The importer's parser on arbitrary bytes: it either accepts the text or names a line that
// exists; it never crashes.
#include "bookimport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<tessavel::bookimport::SourceSection> sections;
    tessavel::bookimport::ParseError error;
    const bool ok = tessavel::bookimport::parseSource(bytes, &sections, &error);
    if (ok) {
        if (sections.empty())
            std::abort(); // an accepted book has sections
        for (const auto& s : sections)
            if (!s.page || *s.page < 1 || *s.page > 320 || s.body.isEmpty())
                std::abort();
    } else {
        const qsizetype lines = bytes.count('\n') + 1;
        if (error.line < 1 || error.line > lines || error.message.isEmpty())
            std::abort();
    }
    return 0;
}
