// The common positions of a project: floors, pipeline segments and building elements, each in
// a one-column table. Floor and segment names can be generated in series; confirming replaces
// the project's positions on the document service with the three tables.
#pragma once

#include "YDKWidget.h"

#include <memory>

class QAbstractButton;
class QTableWidget;
class YDKSiteSettingForm;
class YDKSpecialCharPopup;

class YDKSiteSettingFrm : public YDKWidget
{
    Q_OBJECT
public:
    explicit YDKSiteSettingFrm(QWidget *parent = nullptr);
    ~YDKSiteSettingFrm() override;

    void setProjectId(const QString &projectId) { m_projectId = projectId; }
    // Reads the three kinds of positions of the project and sets the generators' defaults.
    void loadPositions();

    // Generators of the segment table; each reports whether it generated.
    bool generateSimpleSegments();
    bool checkAdvancedStyle();
    void generateAdvancedSegments(const QString &rest);
    // Numbers to circled symbols or back, as the box says.
    void convertCircledNumbers();

    const YDKSiteSettingForm &form() const { return *m_ui; }

signals:
    void closeWidget();
    // The positions were saved; position choosers reload.
    void updateChoseCombo();
    void updateDialogHeight(int delta, int direction);

public slots:
    void on_floorButton_clicked();
    void addTableWidget();
    void clearTableWidget(bool checked = false);
    void on_simplePipLineRadioButton_clicked();
    void on_advancedPipLineRadioButton_clicked();
    void on_pipeLineButton_clicked();
    void setFloorEnable(bool checked);
    void on_directPipLineRadioButton_clicked();
    void on_autoCircleCheckBox_clicked();
    void on_intervalChatcomboBox_currentIndexChanged(int index);
    void on_speCharButton_clicked();
    void delTableWidget();
    void on_okButton_clicked();
    void closeFrm();
    void changeDlgHeight();
    void insertSpeChar(const QString &character);
    void setEnableSpeBtn(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableWidget *tableOfButton(QObject *button) const;
    QString numberText(int k, bool upper) const;
    // Sends the tables; false (with the user told) when the service did not take them all.
    bool savePositions();

    std::unique_ptr<YDKSiteSettingForm> m_ui;
    QString m_projectId;
    QTableWidget *m_targetTable = nullptr;
    QAbstractButton *m_segmentMode = nullptr;
    YDKSpecialCharPopup *m_speCharPopup = nullptr;
};
