// The button at the left end of the tab row; a click opens its backstage view.
#pragma once

#include <QPointer>
#include <QToolButton>

namespace ribbon {

class RibbonBackstageView;

class RibbonSystemButton : public QToolButton
{
    Q_OBJECT
public:
    explicit RibbonSystemButton(QWidget *parent = nullptr);

    void setBackstage(RibbonBackstageView *view) { m_backstage = view; }
    RibbonBackstageView *backstage() const { return m_backstage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggleBackstage();

    QPointer<RibbonBackstageView> m_backstage;
};

} // namespace ribbon
