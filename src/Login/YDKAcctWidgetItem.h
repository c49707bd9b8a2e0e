// One row of the user centre's navigation: a picture and a text, shown in a resting ("default")
// or a chosen ("selected") look. The navigation table holds it as a cell widget.
#pragma once

#include <QMap>
#include <QWidget>

class QHBoxLayout;
class QLabel;

class YDKAcctWidgetItem : public QWidget
{
    Q_OBJECT
public:
    YDKAcctWidgetItem(
        const QString &text, const QString &defaultPicture, const QString &selectedPicture, QWidget *parent = nullptr);
    ~YDKAcctWidgetItem() override;

    void setDefaultLook();
    void setSelectedLook();
    void setPicture(const QString &path);
    void setTextColor(const QColor &colour);

    QString text() const;
    QColor textColor() const;
    // The path of the picture shown now.
    QString picturePath() const { return m_shownPicture; }

private:
    QLabel *m_picture = nullptr;
    QLabel *m_text = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QMap<QString, QString> m_pictures;
    QString m_shownPicture;
};
