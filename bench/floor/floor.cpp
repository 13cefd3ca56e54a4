// The floor for a Qt reader's start-up: open the book file in the current folder, read its
// first ten sections and show them in one text box. Nothing else, so the time and memory it
// takes are what any Qt program showing the same page must spend.
//
// tessavel-floor [WIDTH HEIGHT]: the window size in pixels (default 800 x 600), to match the
// window of the program it is compared with.

#include <QApplication>
#include <QPlainTextEdit>
#include <QString>

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2("vornik.mdb", &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "tessavel-floor: cannot open vornik.mdb\n");
        return 1;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT roman, body FROM tblMain LIMIT 10", -1, &st, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "tessavel-floor: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    QString text;
    QString first;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (first.isEmpty())
            first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        text += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                  sqlite3_column_bytes(st, 1));
        text += QLatin1String("\n\n");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);

    QPlainTextEdit view;
    view.setReadOnly(true);
    view.setPlainText(text);
    view.setWindowTitle(QStringLiteral("Floor - Section: ") + first);
    const QStringList args = QApplication::arguments();
    view.resize(args.size() == 3 ? args[1].toInt() : 800, args.size() == 3 ? args[2].toInt() : 600);
    view.show();
    return app.exec();
}
