// The rename dialog of tables and tree nodes: a name field, optionally a position chooser, and
// a special-character button. A chosen position replaces the position that ends the name (or
// is appended); "确定" hands the new name to the opener through reName().
#pragma once

#include "YDKWidget.h"

#include <QStringList>

class QPushButton;
class RVNCustomLineEdit;
class YDKPosComboBox;
class YDKSpecialCharPopup;

class YDKRenameDlg : public YDKWidget
{
    Q_OBJECT
public:
    YDKRenameDlg(const QString &name, const QString &projectId, bool withPositions, QWidget *parent = nullptr);
    ~YDKRenameDlg() override;

    RVNCustomLineEdit *nameEdit() const { return m_nameEdit; }
    YDKPosComboBox *positionChooser() const { return m_positionChooser; }
    QPushButton *specialCharButton() const { return m_specialCharButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QStringList positions() const { return m_positions; }
    int editTarget() const { return m_editTarget; }

signals:
    void reName(const QString &name);
    void closeWidget();

public slots:
    void showSite();
    void showSpeChar();
    // Puts the position at the end of the name, replacing a registered position that ends it.
    void setEditText(const QString &position);
    void insertSpeChar(const QString &character);
    void setEnableSpeBtn(bool enabled);
    void setTableName();
    void setSiteName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadPositions();
    void confirm();

    RVNCustomLineEdit *m_nameEdit;
    QString m_projectId;
    QPushButton *m_specialCharButton;
    YDKPosComboBox *m_positionChooser = nullptr;
    QStringList m_positions;
    int m_editTarget = 0;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    YDKSpecialCharPopup *m_speCharPopup;
};
