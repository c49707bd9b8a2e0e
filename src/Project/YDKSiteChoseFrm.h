// The position chooser: the project's floor, pipeline and element positions in three lists;
// "生成" joins the three choices into one position text and hands it to the opener through
// combinateText(); "部位设置" opens the project's position settings.
#pragma once

#include "YDKWidget.h"

#include <functional>

class QLabel;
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

    // Runs the chooser as its openers do: a modal tool window of `opener` titled "部位选择",
    // its lists filled; a generated position goes to `take`.
    static void choosePosition(
        QWidget *opener, const QString &projectId, const std::function<void(const QString &)> &take);
    // The "代表部位:" caption of a name field, a link that opens the chooser (`open`).
    static QLabel *positionLink(QWidget *opener, const std::function<void()> &open);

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
