#pragma once

#include <QString>

namespace tessavel {

// Turns the program's Windows-style file names into local paths: drive c: is the user's data
// folder, drive d: the installation's shared data folder, backslashes become separators, and
// a name without a drive stays relative to the current directory.
class DriveMap
{
public:
    DriveMap(QString driveC, QString driveD);
    // Where drive letters are real (Windows): every name with a drive is the path it says, a
    // name without one that is not in the current directory is looked for beside the program,
    // and what belongs to the user alone (the own copy of a read-only book, the rescue files)
    // goes to a folder of the user's own.
    static DriveMap realDrives(QString userFolder, QString programFolder);
    // The folders a desktop installation uses: the user's data folder and the shared data folder.
    static DriveMap standard();

    QString map(const QString& programPath) const;
    // The folder a save dialog opens in. The program's "c:\" there means the place a person
    // keeps their own files, not the data folder drive c: stands for elsewhere: the user's
    // Documents folder (as the desktop names it, ~/Documents by default) where it exists,
    // else the home folder. Any other folder is mapped as usual. Where drive letters are real,
    // "c:\" is itself.
    QString saveFolder(const QString& programPath) const;
    const QString& driveC() const { return m_c; }
    const QString& driveD() const { return m_d; }
    // The folder of the user's own copy of a read-only book and of the rescue files.
    QString userFolder() const;
    // Whether the book found at a place is the one installed with the program: a place of
    // drive d: where that is the shared data folder, or the book beside the program started in
    // its folder (a shortcut that starts it there).
    bool isInstalledBook(const QString& place, const QString& local) const;

private:
    QString m_c;
    QString m_d;
    bool m_real = false;
    QString m_user;
    QString m_program;
};

// True when a file can be opened for reading at the local path, and also when it is there but
// access is denied; false for a missing file or folder and for a name that is not a file.
bool localFileExists(const QString& localPath);

// True when the file and its folder may be written (SQLite keeps its journal beside the file).
bool localFileWritable(const QString& localPath);

} // namespace tessavel
