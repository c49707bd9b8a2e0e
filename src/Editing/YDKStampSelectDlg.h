// The stamp selection: tiles of the stamps kept in the stamp folder, an upload tile, the choice
// between the current table and all tables, and "取消图章" to remove floating images again.
#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QStringList>

class QAxWidget;
class QButtonGroup;
class QGridLayout;
class QPushButton;
class QRadioButton;

class YDKStampSelectDlg : public QDialog
{
    Q_OBJECT

public:
    YDKStampSelectDlg(const QString &tablePath, QAxWidget *control, const QString &projectName, QWidget *parent);
    ~YDKStampSelectDlg() override;

    // The stamp files of the folder in listing order: extension exactly gif, bmp, jpg or jpeg.
    static QStringList stampFiles(const QString &folder);

    const QList<QPushButton *> &tiles() const { return m_tiles; }
    QStringList stampPaths() const { return m_paths; }
    QPushButton *selectedTile() const { return m_selected; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QRadioButton *currentOnlyButton() const { return m_currentOnly; }
    QRadioButton *allTablesButton() const { return m_allTables; }

signals:
    void updateTable(bool currentOnly, const QString &picture, const QPoint &p1, const QPoint &p2);
    void deleteCurTable();
    void deleteAllTable();
    void closeDialog();

public slots:
    void confirmed();
    void existStampBtnClicked(int id);
    void addStamp();
    void previewAfterAddStamp(const QString &picture);
    void previewConfirmed(const QString &path, const QPoint &p1, const QPoint &p2);
    void cancelStamp();
    void deleteStamp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void addTiles();
    void openPreview(const QString &picture);

    QString m_tablePath;
    QList<QPushButton *> m_tiles;
    QStringList m_paths;
    QMap<QPushButton *, QString> m_tilePaths;
    QAxWidget *m_control;
    QString m_projectName;
    QPushButton *m_selected = nullptr;
    QRadioButton *m_currentOnly = nullptr;
    QRadioButton *m_allTables = nullptr;
    QWidget *m_content = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QButtonGroup *m_group = nullptr;
};
