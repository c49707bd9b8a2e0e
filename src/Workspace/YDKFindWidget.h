// The find-and-replace panel of the project page's find dialog. It does no searching itself:
// it turns its buttons into signals for the page. The catalog scope searches node names, the
// content scope cell texts and shows the replace row.
#pragma once

#include "YDKWidget.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class RVNCustomLineEdit;

class YDKFindWidget : public YDKWidget
{
    Q_OBJECT
public:
    explicit YDKFindWidget(QWidget *parent = nullptr);

    QRadioButton *catalogButton() const { return m_catalog; }
    QRadioButton *contentButton() const { return m_content; }
    QRadioButton *upButton() const { return m_up; }
    QRadioButton *downButton() const { return m_down; }
    RVNCustomLineEdit *findEdit() const { return m_findEdit; }
    RVNCustomLineEdit *replaceEdit() const { return m_replaceEdit; }
    QPushButton *findButton() const { return m_findButton; }
    QPushButton *replaceButton() const { return m_replaceButton; }
    QPushButton *replaceTableButton() const { return m_replaceTableButton; }
    QPushButton *replaceAllButton() const { return m_replaceAllButton; }
    QCheckBox *readOnlyOption() const { return m_readOnly; }
    QWidget *replaceRow() const { return m_replaceRow; }

signals:
    // The panel grew (sign 1) or shrank (sign -1) by amount pixels.
    void updateHeight(int amount, int sign);
    void findCatalog(bool up, const QString &text);
    void findContent(bool up, const QString &text);
    // mode 1 the current cell, 2 the current table, 3 all tables.
    void replace(const QString &findText, const QString &replacement, bool up, bool replaceReadOnly, int mode);
    void findEditChanged(const QString &text);

public slots:
    void onContentRadBtnChecked();
    void onCatalogRadBtnChecked();
    void onFindClicked();
    void onReplaceClicked();
    void onReplaceCurTabClicked();
    void onReplaceAllClicked();

private:
    void emitReplace(int mode);

    QRadioButton *m_catalog;
    QRadioButton *m_content;
    QRadioButton *m_up;
    QRadioButton *m_down;
    RVNCustomLineEdit *m_findEdit;
    QPushButton *m_findButton;
    QWidget *m_replaceRow;
    // The read-only option belongs to replacing: it shows with the replace row.
    QLabel *m_optionsLabel = nullptr;
    RVNCustomLineEdit *m_replaceEdit;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceTableButton;
    QPushButton *m_replaceAllButton;
    QCheckBox *m_readOnly;
};
