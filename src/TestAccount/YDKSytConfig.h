// The ledger reminder thresholds of one project, kept in "sytConfig.ini" (INI, GBK) in the
// per-user application-data folder, one group per project id. A missing file or key reads 0.
#pragma once

#include <QObject>
#include <QString>

class YDKSytConfig : public QObject
{
    Q_OBJECT
public:
    // Reads both thresholds of the project at once.
    explicit YDKSytConfig(const QString &projectId, QObject *parent = nullptr);
    ~YDKSytConfig() override;

    int arrSpaceTime() const { return m_arrSpaceTime; } // days before the testing age
    int tempSpaceTime() const { return m_tempSpaceTime; } // degrees before the temperature limit
    // Write the key to the file at once, then hold the value.
    void setArrSpaceTime(int days);
    void setTempSpaceTime(int degrees);

    // The settings file's path; its folder is created when missing.
    static QString filePath();

private:
    void write(const QString &key, int value);

    QString m_projectId;
    int m_arrSpaceTime = 0;
    int m_tempSpaceTime = 0;
};
