#pragma once

#include "notes/bookmarks.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessavel {

struct AppState;
class Platform;

// The Bookmarks dialog: edit the descriptions, clear rows, and on OK close the gaps.
class frmBookMark final : public QDialog
{
    Q_OBJECT
public:
    // changed() runs after OK rewrote the table (the main window rebuilds its menu).
    frmBookMark(AppState& state, Platform& platform, std::function<void()> changed,
                QWidget* parent);

    QGroupBox* famBookMark = nullptr;
    std::array<QLabel*, 3> lblTitleSection{};
    std::array<QLabel*, kBookmarks> lblSection{};
    std::array<QLabel*, kBookmarks> Label1{};
    std::array<QLineEdit*, kBookmarks> txtBookmark{};
    std::array<QPushButton*, kBookmarks> cmdClear{};
    std::array<QLabel*, kBookmarks> txtID{};
    std::array<QPushButton*, 2> cmdBookmark{};

    void FillBookmarkRows();
    void cmdClear_Click(int index);
    void cmdBookmark_Click(int index);

protected:
    void reject() override;

private:
    AppState& m_state;
    Platform& m_platform;
    std::function<void()> m_changed;
    // Bookmarks the rows do not show, kept through OK.
    std::array<std::optional<BookmarkRow>, kBookmarks> m_unlisted;
};

} // namespace tessavel
