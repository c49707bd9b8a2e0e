// The panel of "插入图片": a picture file chosen through a file dialog, how it fits the cell
// (fitted, ratio kept, floating) and how it is aligned; "确定" puts it into the current cell of
// the container's current table.
#pragma once

#include "YDKWidget.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class YDKExcelWidget;

class YDKCellInsertImgWidget : public YDKWidget
{
    Q_OBJECT
public:
    // The container is borrowed; each panel starts with the defaults and no picture.
    YDKCellInsertImgWidget(YDKExcelWidget *excelWidget, QWidget *parent = nullptr);

    QString picturePath() const { return m_picturePath; }

signals:
    void closeWidget();

public slots:
    // Runs the file dialog ("选择图片") in its frame, modally.
    void doPreviewFile();
    // Without a chosen file nothing is put into the cell (the control would remove the cell's
    // own picture); the panel closes either way.
    void doCommit();
    void doCancel();
    void setPicture(const QString &path);

private:
    YDKExcelWidget *m_excelWidget;
    QString m_picturePath;
    QLineEdit *m_path;
    QCheckBox *m_fit;
    QCheckBox *m_keepRatio;
    QCheckBox *m_floating;
    QRadioButton *m_horizontal[3];
    QRadioButton *m_vertical[3];
};
