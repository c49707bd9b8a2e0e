// The position chooser: the project's floor, pipeline and element positions in three lists;
// "生成" joins the three choices into one position text and hands it to the opener through
// combinateText(); "部位设置" opens the project's position settings.
#pragma once

#include "YDKWidget.h"

class QPushButton;
class YDKCustomComboBox;

class YDKSiteChoseFrm : public YDKWidget
{
    Q_OBJECT
public:
    YDKSiteChoseFrm(const QString &projectId, QWidget *parent = nullptr);
    ~YDKSiteChoseFrm() override;

    QString composedText() const { return m_composedText; }
    // 0 floor, 1 pipeline, 2 element.
    YDKCustomComboBox *chooser(int kind) const;
    QPushButton *generateButton() const { return m_generateButton; }
    QPushButton *settingsButton() const { return m_settingsButton; }

signals:
    void closeWidget();
    void combinateText(const QString &text);

public slots:
    // Three requests to the document service, one per kind; a failed one leaves its list empty.
    void initCombBoxByProjID();
    void combinateTableName();
    void positionFrm();

private:
    QString m_composedText;
    QString m_projectId;
    YDKCustomComboBox *m_floorChooser;
    YDKCustomComboBox *m_pipelineChooser;
    YDKCustomComboBox *m_elementChooser;
    QPushButton *m_generateButton;
    QPushButton *m_settingsButton;
};
