// Where the spreadsheet control saves a table's plain document before it is packed into the
// table file: a fresh file per attempt, mode 0600, in a folder of the user's own (mode 0700)
// below the temporary folder. The file goes with the object, on every path; a killed run's
// files go at the next start (removeLeftovers). No file or folder of another user in the
// temporary folder can take the file's place or stop a save.
#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

class YDKSaveTempFile
{
public:
    // attempt only tells the attempts apart in the file's name.
    explicit YDKSaveTempFile(int attempt);
    ~YDKSaveTempFile();
    YDKSaveTempFile(const YDKSaveTempFile &) = delete;
    YDKSaveTempFile &operator=(const YDKSaveTempFile &) = delete;

    // Empty when no private file could be made; the save attempt then fails.
    QString path() const;
    // Then: the folder it was to be made in (the temporary folder when no private folder could
    // be had) and the system's error number of the failed step (0 when it had none).
    QString folderTried() const { return m_folderTried; }
    int errorNumber() const { return m_errorNumber; }

    // Removes the files that saves of earlier runs left in the user's save folders, apart from
    // those a running save still holds; returns how many it removed.
    static int removeLeftovers();

    // The folder the files go to (made when missing); empty when none could be had.
    static QString folder();

private:
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_folderTried;
    int m_errorNumber = 0;
};
