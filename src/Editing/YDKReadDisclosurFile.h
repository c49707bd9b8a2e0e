// The prepared disclosure text of one sub-item: found in the project's "TCFiles/" folder or
// downloaded there with its pictures, and split into picture paths, summary and content.
// Everything happens in the constructor; the getters answer afterwards.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFile;

class YDKReadDisclosurFile : public QObject
{
    Q_OBJECT
public:
    // id is the sub-item name, folder the project's "orignal" folder (ending with "/"). A text
    // or picture that cannot be downloaded shows "文件下载失败"; then, and for a text of fewer
    // than four fields or an unreadable file, summary and content stay empty. Never throws.
    YDKReadDisclosurFile(const QString &id, const QString &folder, QObject *parent = nullptr);
    ~YDKReadDisclosurFile() override;

    QString content() const { return m_content; }
    QString summary() const { return m_summary; }
    // Full paths, in the order of the numbers in the text's first field.
    QStringList imagePaths() const { return m_imagePaths; }

    // "河北省_<id>.txt" and "河北省_<number>.jpg": the names the service stores them under.
    static QString textFileName(const QString &id);
    static QString pictureFileName(const QString &number);

private:
    void read(const QString &id, QString folder);
    // The file at folder + name, downloaded when missing; false after "文件下载失败".
    static bool ensureFile(const QString &folder, const QString &name);

    QFile *m_file = nullptr;
    QString m_summary;
    QString m_content;
    QStringList m_imagePaths;
};
