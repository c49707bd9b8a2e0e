// The test ledger of one specimen material ("混凝土" or "砂浆") of the open project: row 0 holds
// the column titles, every later row one entry of the document service. The model converts
// between the values as stored and as shown: dates without their time, the age from the making
// date, the accumulated temperature as the sum of its daily list, two flags as words.
#pragma once

#include <QStandardItemModel>

enum YDKTestAccountColumn {
    Check = 0,
    Serial,
    Part,
    Quantity,
    Category,
    Curing,
    SpecimenNo,
    Size,
    DesignStrength,
    Groups,
    MakeDate,
    Age,
    AccTemperature,
    CheckDate,
    CheckStatus,
    ReportDate,
    StrengthValue,
    Conclusion,
    ReportNo,
    ActualStrength,
    AddToSummary,
    YDKTestAccountColumnCount
};

enum YDKTestAccountRole {
    // Column 0: 1 when the row is checked; column 20: the add-to-summary flag.
    Selected = Qt::UserRole + 1000,
    RecordId = Qt::UserRole + 1001, // column 0: the entry's id on the service
    TemperatureWarning = Qt::UserRole + 1101, // column 12
    TemperatureList = Qt::UserRole + 1102, // column 12: the comma list of daily temperatures
    AgeWarning = Qt::UserRole + 1103, // column 11
    RawValue = Qt::UserRole + 1104, // reading: the stored value without the shown conversions
    RawEdit = Qt::UserRole + 1105, // writing: store as the display value, unconverted
};

class YDKTestAccountModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit YDKTestAccountModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
};
