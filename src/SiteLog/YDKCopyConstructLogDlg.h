// Copies the open construction log to other days: the user picks a month and ticks days; days
// that already have a log cannot be ticked. The chosen dates go to the owner's copyLog signal.
#pragma once

#include "YDKWidget.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class YDKConstructionLogDlg;

class YDKCopyConstructLogDlg : public YDKWidget
{
    Q_OBJECT
public:
    // The owner is also the widget's parent.
    explicit YDKCopyConstructLogDlg(YDKConstructionLogDlg *owner);

    QComboBox *yearBox() const { return m_yearBox; }
    QComboBox *monthBox() const { return m_monthBox; }
    const QList<QCheckBox *> &dayBoxes() const { return m_dayBoxes; }
    QLabel *warning() const { return m_warning; }
    QCheckBox *selectAllBox() const { return m_selectAll; }

signals:
    void closeWidget();

public slots:
    void closeAllWidget();
    void doComboboxChanged(const QString &text);
    void doCommit();
    void doCancel();
    void doCheckBoxClick();
    void doSelectAll();

private:
    QString yearText() const;
    QString monthText() const;

    QComboBox *m_yearBox;
    QComboBox *m_monthBox;
    QGridLayout *m_dayGrid;
    QList<QCheckBox *> m_dayBoxes;
    YDKConstructionLogDlg *m_owner;
    QLabel *m_warning;
    QCheckBox *m_selectAll;
};
