// The forecast window's page of favourite cities: one button per city of "weather_city.ini" in
// the program folder (names joined by ",", GBK), which switches the window to that city, and
// the add and delete dialogs that change the file.
#pragma once

#include <QFile>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QDialog;
class QGridLayout;
class QPushButton;
class YDKWeatherForecastDlg;

class YDKWeatherCitySettingDlg : public QWidget
{
    Q_OBJECT
public:
    // Reads the file, creating it with "北京市" when it cannot be read.
    explicit YDKWeatherCitySettingDlg(YDKWeatherForecastDlg *forecast);
    ~YDKWeatherCitySettingDlg() override;

    static QString cityFilePath();
    // Names of the file text, cut at every ","; none for an empty text. Keeps the first 100
    // non-empty names of at most 32 printable characters; the rest is logged and ignored.
    static QStringList splitCities(const QString &text);

    QString lastText() const { return m_text; }
    QList<QPushButton *> cityButtons() const { return m_buttons; }

    // Test seams: how the file is opened (the default calls QFile::open) and how a failed open
    // is reported (the default is a critical message box); null restores the default.
    using OpenHook = std::function<bool(QFile &file, QIODevice::OpenMode mode)>;
    static void setOpenHook(OpenHook hook);
    using ReportHook = std::function<void(const QString &text)>;
    static void setReportHook(ReportHook hook);

signals:
    void closeWidget();
    void addCity(const QStringList &names);
    void updateCity(const QStringList &names);

public slots:
    void selectedCityClick();
    void doAddCityDialog();
    void doDeleteCityDlg();
    void doAddCity(const QStringList &names);
    void doUpdateCity(const QStringList &names);
    void closeAllWidget();

private:
    // The decoded file text; false (and an empty text) when it cannot be opened.
    bool readFile(QString &text) const;
    void reportOpenFailure() const;
    void report(const QString &text) const;
    // Replaces the file with bytes whole, or keeps it and tells the user why not.
    void writeCities(const QByteArray &bytes) const;
    void buildCityButtons(const QStringList &names);
    void rebuildCityButtons();
    // Runs a sub-dialog beside the button that asked for it (this page when none did).
    void openBesideButton(QDialog &dialog);

    YDKWeatherForecastDlg *m_forecast;
    QString m_text;
    QGridLayout *m_cityGrid = nullptr;
    QList<QPushButton *> m_buttons;
};
