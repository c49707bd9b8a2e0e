// Asks for the name of a table's copy: pre-filled with the table's name, a representative
// position from the project's positions can end it, special characters go into the name or the
// position box, and "复制关联表" copies the table's relation group with it.
#pragma once

#include "YDKWidget.h"

#include <QStringList>

class QCheckBox;
class QPushButton;
class RVNCustomLineEdit;
class YDKPosComboBox;
class YDKSpecialCharPopup;

class YDKCopyTableWidget : public YDKWidget
{
    Q_OBJECT
public:
    YDKCopyTableWidget(const QString &projectId, const QString &tableName, QWidget *parent = nullptr);
    ~YDKCopyTableWidget() override;

    RVNCustomLineEdit *nameEdit() const { return m_nameEdit; }
    QCheckBox *copyRelatedBox() const { return m_copyRelatedBox; }
    YDKPosComboBox *positionBox() const { return m_positionBox; }
    QPushButton *specialCharButton() const { return m_specialCharButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QStringList positions() const { return m_positions; }
    // 0 special characters go to the name, 1 to the position box.
    int specialCharTarget() const { return m_specialCharTarget; }
    // The form's one picker pop-up (the program's shared one-picker-at-a-time helper).
    YDKSpecialCharPopup *specialCharPopup() const { return m_specialCharPopup; }

signals:
    void okBtnClicked(const QString &name, bool copyRelated);
    void closeWidget();

public slots:
    // Opens the special-character picker beside the form; it stays open while the user types.
    void showSpecialChar();
    // A position chosen in the box replaces the registered position that ends the name, or is
    // appended.
    void setEditText(const QString &position);
    void insertSpecialChar(const QString &ch);
    void onOkClick();
    void setTableName();
    void setSiteName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_projectId;
    RVNCustomLineEdit *m_nameEdit;
    QCheckBox *m_copyRelatedBox;
    YDKPosComboBox *m_positionBox;
    QStringList m_positions;
    int m_specialCharTarget = 0;
    QPushButton *m_specialCharButton;
    YDKSpecialCharPopup *m_specialCharPopup = nullptr;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};
