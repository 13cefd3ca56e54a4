#include "fixtures.h"

namespace tessavel::test {

bookimport::SourceSection section(const QString& roman, std::optional<qint64> page,
                                  const QString& body)
{
    bookimport::SourceSection s;
    s.roman = roman;
    s.page = page;
    s.body = QString(body).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return s;
}

void writeBook(const QString& path, const Sections& sections)
{
    QString error;
    if (!bookimport::writeBook(path, sections, &error))
        qFatal("cannot write fixture book %s: %s", qPrintable(path), qPrintable(error));
}

Sections readerBook()
{
    static const int pages[30] = {1, 1,  2,  3,  3,  4,  4,  4,  4,  5,  5,  5,  5,  6,  7,
                                  8, 10, 12, 16, 19, 20, 21, 22, 23, 25, 27, 30, 33, 36, 40};
    Sections out;
    for (int i = 1; i <= 30; ++i) {
        out.push_back(
            section(QString::number(i), pages[i - 1],
                    QStringLiteral("Section %1 speaks of grace and of patience.\nIts second "
                                   "line ends here.")
                        .arg(i)));
    }
    return out;
}

Sections searchBook()
{
    return {
        section("1", 1, "Lumen begins the text here, with grace."),
        section("2", 1, "We saw the lumen, bright as grace."),
        section("3", 2, "It ends with lumen\nand a new line."),
        section("4", 2, "Here a lumen shines and love abides."),
        section("5", 3, "The soul's light and the \"peace\" of unity."),
        section("6", 3, "ÉCLAT of the dawn and unity."),
        section("7", 4, "the éclat of love"),
        section("8", 5,
                "Percent 100% and under_score, star * and query ? and [x] and back\\slash."),
        section("9", 5, "xaaa is an odd word."),
        section("10", 6, "Love and unity and justice."),
        section("11", 7, "Justice alone."),
        section("12", 8, "Grace twice: grace and grace again."),
        section("13", 8, "Double  blank here."),
        section("14", 9, "Last section on unity."),
    };
}

QString shippedBookFile()
{
    return QStringLiteral(TESSAVEL_BOOK_FILE);
}

} // namespace tessavel::test
