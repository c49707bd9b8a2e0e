// The special-character picker: categories from "YDKSpecialChar.ini" in the program folder on
// the left, the chosen category's characters in a ten-column grid on the right, a large preview.
// A double click or "插入" hands the character to the opener through speChar(); the picker stays
// open. Its destruction emits enableBtn(true) so that the opener's button comes back.
#pragma once

#include "YDKWidget.h"

#include <QStringList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QSettings;
class QTableWidget;

class YDKSpecialCharDlg : public YDKWidget
{
    Q_OBJECT
public:
    explicit YDKSpecialCharDlg(QWidget *parent = nullptr);
    ~YDKSpecialCharDlg() override;

    // Fills the grid with the category's characters; an index outside the list empties it.
    void showCategory(int index);

    QListWidget *categoryList() const { return m_categoryList; }
    QTableWidget *characterGrid() const { return m_grid; }
    QLabel *previewLabel() const { return m_preview; }
    QPushButton *insertButton() const { return m_insertButton; }
    QPushButton *closeButton() const { return m_closeButton; }

signals:
    void speChar(const QString &character);
    void closeWidget();
    void enableBtn(bool enabled);
    void onMouseClick(int row, int column);
    void updateImage();

public slots:
    void onListOcxClicked(int row, int column, int flag);
    void onBtnInsertClicked(const QModelIndex &index);
    void onBtnInsertClicked();
    void onShowSpeTable(const QModelIndex &index);
    void onCellClicked(int row, int column);
    void onItemClicked(QListWidgetItem *item);

private:
    void setupUi();
    void loadSettings();
    void fillCategories();

    QListWidget *m_categoryList = nullptr;
    QTableWidget *m_grid = nullptr;
    QStringList m_categoryKeys;
    QSettings *m_settings = nullptr;
    QPushButton *m_insertButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_preview = nullptr;
};
