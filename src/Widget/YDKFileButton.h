// One attachment of a table in its tab's attachment row: shows the file's name and size, opens
// the local copy on a click and offers "打开" and "删除" on a right click. The container removes
// the button once the service has deleted the attachment (removeButton).
#pragma once

#include <QPushButton>
#include <QString>

class QAction;
class QMenu;

class YDKFileButton : public QPushButton
{
    Q_OBJECT
public:
    explicit YDKFileButton(QWidget *parent = nullptr);
    ~YDKFileButton() override;

    // The full path of the local copy, which a click opens.
    void setFilePath(const QString &path) { m_filePath = path; }
    QString filePath() const { return m_filePath; }
    // The document service's identifier; empty until listed or uploaded.
    void setAttachmentId(const QString &id) { m_attachmentId = id; }
    QString attachmentId() const { return m_attachmentId; }
    QMenu *menu() const { return m_menu; }

public slots:
    // Opens the local copy with the desktop's application for its type; "文件未打开" when none
    // takes it.
    void openFile();
    // Deletes the attachment on the service; only a confirmed delete emits removeButton. The
    // local copy stays.
    void removeFile();
    void contextMenuRequested(const QPoint &pos);

signals:
    void removeButton();

private:
    void createMenu();

    QMenu *m_menu = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QString m_attachmentId;
    QString m_filePath;
};
