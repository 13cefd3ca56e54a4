#pragma once

// The main window on the fake platform, for the tests of the windows.

#include "app/appstate.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "forms/frmMain.h"

#include <memory>

namespace tessavel::test {

// Puts a book at c:\vornik\vornik.mdb of the fake platform's drives and returns its local path.
QString installBook(FakePlatform& platform, const Sections& sections);
QString installShippedBook(FakePlatform& platform);

// A main window on the fake platform, loaded, shown and on the first page.
std::unique_ptr<frmMain> openMainWindow(AppState& state, FakePlatform& platform);
// The same on a book installed first, with that many sections to a page.
std::unique_ptr<frmMain> openMainWindow(AppState& state, FakePlatform& platform,
                                        const Sections& book, int paragraphsPerPage);

// The shown top-level window of that object name, or null.
QWidget* topLevel(const QString& objectName);

// Moves to the first section with that number; the section number of the current record.
void goTo(frmMain& w, const QString& roman);
QString roman(frmMain& w);

// What most window tests begin with: a fake platform holding a book, the program's state and
// the main window open on it. Tests name the parts with a structured binding:
//     MainWindowFixture fixture;
//     auto& [platform, state, w] = fixture;
// A lambda captures fixture rather than those names: clang before 16 cannot capture a binding.
struct MainWindowFixture
{
    // Later: the test sets the state or the settings first, then calls open().
    enum class Open
    {
        Now,
        Later
    };
    struct ShippedBook
    {
    };

    explicit MainWindowFixture(const Sections& book = readerBook(), Open when = Open::Now);
    explicit MainWindowFixture(ShippedBook, Open when = Open::Now);
    void open() { w = openMainWindow(state, platform); }
    // The book file's local path.
    QString bookPath() const;

    FakePlatform platform;
    AppState state;
    std::unique_ptr<frmMain> w;
};
using Open = MainWindowFixture::Open;
inline constexpr MainWindowFixture::ShippedBook kShippedBook;

} // namespace tessavel::test
