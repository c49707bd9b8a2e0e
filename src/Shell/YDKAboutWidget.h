// The product's about box: a frameless picture with the version, a link to the maker's web
// site and a close button; dragging anywhere on it moves it. Deletes itself when closed.
#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class YDKClickLabel;

class YDKAboutWidget : public QDialog
{
    Q_OBJECT
public:
    explicit YDKAboutWidget(QWidget *parent = nullptr);

    QPushButton *closeButton() const { return m_closeButton; }
    QLabel *versionLabel() const { return m_versionLabel; }
    YDKClickLabel *webLink() const { return m_webLink; }

    // Opens the maker's web site, recorded before and after with the time of the request.
    static void openMakerSite();

public slots:
    void aboutWeb();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_pressed = false;
    QPoint m_pressPos;
    QPushButton *m_closeButton;
    QLabel *m_versionLabel;
    YDKClickLabel *m_webLink;
};
