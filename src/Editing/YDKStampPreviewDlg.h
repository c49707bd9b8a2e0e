// The stamp preview: the table's sheet read-only with the stamp laid in the middle of its used
// area, where the user moves and sizes it before saving. A picture from outside the stamp
// folder is copied into it first and the copy dropped unless the preview is saved.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

class QAxWidget;

// The program folder's "stamp" folder, without a trailing delimiter.
QString stampFolder();
// The picture's file name without folder and last extension; "/" and "\" both split.
QString stampImageName(const QString &picture);

class YDKStampPreviewDlg : public QDialog
{
    Q_OBJECT

public:
    // Throws YDKException "文件打开失败" when the table's document cannot be loaded.
    YDKStampPreviewDlg(const QString &tablePath, const QString &picture, const QString &projectName, int sheet,
        QWidget *parent = nullptr);
    ~YDKStampPreviewDlg() override;

    // A fresh copy of the picture in the stamp folder; its path, whether the copy worked or not.
    QString copyToStampFolder() const;

    QAxWidget *control() const { return m_control; }
    QString stampPath() const { return m_stampPath; }

signals:
    void saveConfirm(const QString &path, const QPoint &p1, const QPoint &p2);
    void closeDialog();

public slots:
    void onBtnSaveClicked();
    void onBtnCancelClicked();

private:
    void buildUi();
    void placeStamp();
    void dropCopy();

    QAxWidget *m_control = nullptr;
    QString m_tablePath;
    QString m_picture;
    int m_sheet;
    QString m_stampPath;
    QString m_projectName;
};
