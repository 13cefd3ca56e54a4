// tessavel-import SOURCE OUTPUT: builds a book file from its source text.
// Silent on success; on failure one line on stderr, "SOURCE:LINE: message" for faults in the
// text, and a non-zero exit status.

#include "bookimport.h"

#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

// Runs three stages in order: read SOURCE whole, parse it into sections, write them to OUTPUT.
// Each stage starts only if the one before succeeded, so a fault in the text leaves OUTPUT
// untouched. A failed stage exits with 1, a wrong argument count with 2.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void printUsage(std::FILE* to)
{
    std::fputs("usage: tessavel-import SOURCE OUTPUT\n"
               "       tessavel-import --help | --version\n"
               "Reads the source text of a book from SOURCE and writes the book file OUTPUT,\n"
               "replacing it only when the whole book was written.\n",
               to);
}

void report(const QString& message)
{
    // The converted bytes are a temporary that lives until the end of this statement, long enough
    // for fputs.
    std::fputs(message.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tessavel::bookimport;

    // Options count only as the sole argument; "--help x" is taken as two file names.
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        printUsage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("tessavel-import " TESSAVEL_VERSION "\n", stdout);
        return 0;
    }
    if (argc != 3) {
        printUsage(stderr);
        return kExitUsage;
    }
    const QString source = QFile::decodeName(argv[1]);
    const QString output = QFile::decodeName(argv[2]);

    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        report(source + QStringLiteral(": cannot read: ") + file.errorString());
        return kExitFailure;
    }
    const QByteArray data = file.readAll();
    // readAll cannot signal failure itself, so without this check a partial read could pass as a
    // shorter book.
    if (file.error() != QFileDevice::NoError) {
        report(source + QStringLiteral(": cannot read: ") + file.errorString());
        return kExitFailure;
    }
    file.close();

    std::vector<SourceSection> sections;
    ParseError parseError;
    if (!parseSource(data, &sections, &parseError)) {
        // One arg call fills all three places together, so a "%2" inside the file name stays as it
        // is.
        report(QStringLiteral("%1:%2: %3")
                   .arg(source, QString::number(parseError.line), parseError.message));
        return kExitFailure;
    }
    QString writeError;
    if (!writeBook(output, sections, &writeError)) {
        report(output + QStringLiteral(": ") + writeError);
        return kExitFailure;
    }
    return 0;
}
