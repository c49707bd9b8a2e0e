// The first page of the ledger entry editor: where and when the specimens were made, how many,
// their number, size, curing and design strength. "送养护" moves the editor to the curing page.
#pragma once

#include "YDKWidget.h"

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class RVNDateTimeEditEx;
class YDKPosComboBox;

class YDKBasicInfo : public YDKWidget
{
    Q_OBJECT
public:
    YDKBasicInfo(const QString &projectId, const QString &material, QAbstractItemModel *model, QWidget *parent);

    // Writes the fields into columns 2 to 10 of the row with the display role, as typed.
    void writeRow(int row);
    void loadRow(int row);

    QString makeDateText() const;
    QString positionText() const;
    QLineEdit *categoryField() const { return m_category; }
    RVNDateTimeEditEx *makeDateField() const { return m_makeDate; }
    YDKPosComboBox *positionBox() const { return m_position; }
    QLineEdit *specimenNoField() const { return m_specimenNo; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *groupsField() const { return m_groups; }
    QComboBox *curingBox() const { return m_curing; }
    QComboBox *sizeBox() const { return m_size; }
    QComboBox *strengthBox() const { return m_strength; }

signals:
    void doMainTain(int step);

public slots:
    void doSendYH();
    // Appends the character to the position text.
    void insertSpeChar(const QString &character);

private:
    QAbstractItemModel *m_model;
    RVNDateTimeEditEx *m_makeDate;
    YDKPosComboBox *m_position;
    QLineEdit *m_specimenNo;
    QLineEdit *m_quantity;
    QLineEdit *m_category;
    QComboBox *m_curing;
    QComboBox *m_size;
    QComboBox *m_strength;
    QLineEdit *m_groups;
};
