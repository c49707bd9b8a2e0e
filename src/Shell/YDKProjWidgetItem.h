// One row of the open-project page: the project's icon, name, province, discipline and date,
// the share, copy and delete buttons (shown only on the current row) and, below, the copy area
// in which the user types a new name (copy) or another member's account (share).
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class YDKProjWidgetItem : public QWidget
{
    Q_OBJECT
public:
    YDKProjWidgetItem(const QString &projectName, const QString &regionName, const int &discipline, const QString &date,
        QWidget *parent = nullptr);

    void setProjectId(const QString &projectId) { m_projectId = projectId; }
    QString projectId() const { return m_projectId; }

    // Shows or hides the share, copy and delete buttons.
    void setButtonsVisible(bool visible);

    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *regionLabel() const { return m_regionLabel; }
    QLabel *disciplineLabel() const { return m_disciplineLabel; }
    QLabel *dateLabel() const { return m_dateLabel; }
    QPushButton *shareButton() const { return m_shareButton; }
    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QLabel *captionLabel() const { return m_captionLabel; }
    QLineEdit *textField() const { return m_textField; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QWidget *copyArea() const { return m_copyArea; }

    static const int kCollapsedHeight = 61;
    static const int kOpenHeight = 145;

signals:
    void signalShowCopyWidget(bool open);
    void signalCopyProj(const QString &projectId, const QString &newName);
    void tableDeleteRow(QString &projectId);
    void signalShareProj(const QString &account, const QString &projectId, const QString &projectName);

public slots:
    // The share or copy button was clicked: the sender decides the mode, its checkable flag
    // says whether the area opens (checkable) or closes.
    void showCopyWidget(bool checked = false);
    void hidenCopyWidget();
    void doCopyProj();
    void doDeleteProj();

private:
    void setCopyAreaVisible(bool visible);

    QLabel *m_nameLabel;
    QLabel *m_regionLabel;
    QLabel *m_disciplineLabel;
    QLabel *m_dateLabel;
    QPushButton *m_shareButton;
    QPushButton *m_copyButton;
    QPushButton *m_deleteButton;
    QString m_projectId;
    QLabel *m_separator;
    QLabel *m_captionLabel;
    QLineEdit *m_textField;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QWidget *m_copyArea;
};
