// The Go to page number reading against a plain reference: skip blanks, an optional sign, then
// digits until the first other character; saturating.
#include "app/navigation.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qint64 value = tessavel::pageNumberValue(text);
    QString kept;
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            kept += c;
    qsizetype i = 0;
    bool negative = false;
    if (i < kept.size() && (kept[i] == u'-' || kept[i] == u'+'))
        negative = kept[i++] == u'-';
    __int128 ref = 0;
    for (; i < kept.size() && kept[i] >= u'0' && kept[i] <= u'9'; ++i) {
        ref = ref * 10 + (kept[i].unicode() - '0');
        if (ref > std::numeric_limits<qint64>::max())
            ref = std::numeric_limits<qint64>::max();
    }
    const qint64 expected = negative ? -qint64(ref) : qint64(ref);
    if (value != expected)
        std::abort();
    return 0;
}
