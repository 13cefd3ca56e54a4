// tessavel-genbook SHAPE OUT.mdb: writes one of the benchmark books, for trying the program
// (or the start-up script) on a book far larger than the shipped one.

#include "genbook.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    using tessavel::bench::Shape;
    const struct
    {
        const char* name;
        Shape shape;
    } shapes[] = {{"31k", Shape::Short},
                  {"1.2k-long", Shape::Long},
                  {"124k", Shape::ShortTimes4},
                  {"31k-oneline", Shape::ShortOneLine},
                  {"1M", Shape::Million}};
    if (args.size() == 3) {
        for (const auto& s : shapes) {
            if (args[1] != QLatin1String(s.name))
                continue;
            QString error;
            if (!tessavel::bench::writeShape(s.shape, args[2], &error)) {
                std::fprintf(stderr, "tessavel-genbook: %s\n", qPrintable(error));
                return 1;
            }
            return 0;
        }
    }
    std::fprintf(stderr, "usage: tessavel-genbook 31k|1.2k-long|124k|31k-oneline|1M OUT.mdb\n");
    return 2;
}
