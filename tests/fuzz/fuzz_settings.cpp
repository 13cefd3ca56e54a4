// LoadSettings on arbitrary INI content: every field within its bounds, never a crash, and
// what SaveSettings writes reads back the same through the file's text form.
#include "app/settings.h"
#include "platform/inisettings.h"

#include <cstdint>
#include <cstdlib>

using namespace tessavel;

namespace {

// The store's text form held in memory, so that the fuzzer does not wait for the disk.
class MemoryStore final : public SettingsBackend
{
public:
    explicit MemoryStore(QList<IniSettings::Entry> entries) : m_entries(std::move(entries)) {}
    QString read(const QString&, const QString& section, const QString& key,
                 const QString& def) override
    {
        // Names match without regard to case, and the first of duplicate entries wins, here and in
        // save().
        for (const auto& e : m_entries)
            if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
                e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
        return def;
    }
    bool save(const QString&, const QString& section, const QString& key,
              const QString& value) override
    {
        for (auto& e : m_entries)
            if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
                e.key.compare(key, Qt::CaseInsensitive) == 0) {
                // The key takes the caller's spelling, while the section keeps the one it was
                // first stored with.
                e.key = key;
                e.value = value;
                return true;
            }
        m_entries.append({section, key, value});
        return true;
    }
    void beginBatch() override {}
    bool endBatch() override { return true; }
    const QList<IniSettings::Entry>& entries() const { return m_entries; }

private:
    QList<IniSettings::Entry> m_entries;
};

} // namespace

// Loads the input, saves the result and loads that again. The first load may correct or drop what
// the input held, so the second is compared with the first state and not with the raw text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    MemoryStore store(IniSettings::parse(text));
    AppState s;
    LoadSettings(s, store);
    if (s.gSettings.ParagraphsPerPage < 1 || s.gSettings.ParagraphsPerPage > 10 ||
        s.gSettings.FontSize <= 0)
        std::abort();
    // Starts empty, so the second load sees only what SaveSettings wrote and no leftovers of the
    // input.
    MemoryStore saved({});
    SaveSettings(s, saved);
    // Going through serialize() and parse() brings out values that the text form would alter,
    // which handing over the entries directly would not.
    MemoryStore reread(IniSettings::parse(IniSettings::serialize(saved.entries())));
    AppState again;
    LoadSettings(again, reread);
    if (!(again.gSettings == s.gSettings) || again.gCommunityName != s.gCommunityName)
        std::abort();
    for (int i = 0; i < kBookmarkSlots; ++i) {
        const auto k = std::size_t(i);
        if (again.gBookmarkText[k] != s.gBookmarkText[k] ||
            again.gBookmarkSection[k] != s.gBookmarkSection[k] ||
            again.gBookmarkPage[k] != s.gBookmarkPage[k] ||
            again.gBookmarkID[k].toString() != settingFromVariant(s.gBookmarkID[k]))
            std::abort();
    }
    return 0;
}
