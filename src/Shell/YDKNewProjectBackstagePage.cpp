/*
 * Shows a page for choosing a province, a city and a category, then a project name, and has the
 * project created from these choices. Each show refills the combos and returns to the categories.
 * A category click stores the choices in m_info and swaps the category area for a name form that
 * is given a pointer to the same record. The confirmed name goes to createNewProject, which
 * completes the record, calls the project manager and emits the result. The form's close signal
 * follows a confirmed name as well as a cancel, so m_formConfirmed tells the two apart.
 */
#include "YDKNewProjectBackstagePage.h"

#include "RVNException.h"
#include "YDKBusyBox.h"
#include "YDKCustomComboBox.h"
#include "YDKMessageBox.h"
#include "YDKProjNameFrm.h"
#include "YDKProjectManager.h"
#include "YDKRegion.h"
#include "YDKResources.h"
#include "YDKSharedConstants.h"
#include "YDKUserSession.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The two region boxes open their list at every press on their text: after the list closes,
// however it closed, the next press opens it again. Otherwise the first press after the page
// showed, and the first after each choice, opened nothing. The release of the press that opened
// the list lands outside it and would close it at once.
class OpenAtEveryPress : public QObject
{
public:
    // The combo owns this filter as its child, so the page keeps no pointer to it. The filter goes
    // on the window that contains the list view, because that window gets the show, hide and
    // release events handled below.
    explicit OpenAtEveryPress(YDKCustomComboBox *combo)
        : QObject(combo)
        , m_combo(combo)
    {
        combo->setIsShow();
        combo->view()->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show: m_shown.start(); break;
        case QEvent::Hide: m_combo->setIsShow(); break;
        case QEvent::MouseButtonRelease: {
            auto *list = static_cast<QWidget *>(watched);
            const bool outside = !list->rect().contains(static_cast<QMouseEvent *>(event)->pos());
            // Returning true swallows the release. With a double-click interval of 400 ms, a
            // release outside the list 150 ms after it opened is dropped, while one after 600 ms
            // passes through and can close the list. The timer is invalid until the first show,
            // when elapsed() would mean nothing.
            return outside && m_shown.isValid() && m_shown.elapsed() < QApplication::doubleClickInterval();
        }
        default: break;
        }
        return false;
    }

private:
    YDKCustomComboBox *m_combo;
    QElapsedTimer m_shown;
};

// Object name and picture of each category, in discipline-code order.
struct Category
{
    const char *objectName;
    const char *image;
};
// A position here becomes the button's index in Form::buttons and, on a click, the value stored in
// m_info.hy. Reordering the entries would change what new projects record; the order on screen is
// set separately in buildForm.
const Category kCategories[] = {
    {"btnBuilding", "building"},
    {"btnMunicipal", "municipal"},
    {"btnGardens", "gardens"},
    {"btnSafty", "safty"},
    {"btnDefence", "defence"},
    {"btnConservation", "conservation"},
    {"btnSetup", "setup"},
};
// A category's picture, its hover picture while the pointer is over it. Each picture is decoded
// when first painted (and kept in the pixmap cache): a style sheet's border images would all be
// decoded, hover ones too, whenever the page is polished, which the start-up waits on.
class CategoryButton : public QPushButton
{
public:
    CategoryButton(const char *image, QWidget *parent)
        : QPushButton(parent)
        , m_picture(QStringLiteral(":/proj/") + QLatin1String(image))
    {
        setAttribute(Qt::WA_Hover);
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QPushButton::event(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // For the image "setup" the paths are :/proj/setup and, under the pointer,
        // :/proj/setup_hover. The picture is stretched to the whole button, and the base class
        // paint is not called, so no frame or text is drawn.
        p.drawPixmap(rect(), QPixmap(underMouse() ? m_picture + QStringLiteral("_hover") : m_picture));
    }

private:
    QString m_picture;
};

// Steps in a slide and pixels per step: 30 * 25 moves the category area 750 pixels. The caller
// supplies the sign, negative for sliding out to the left.
const int kSlideSteps = 30;
const int kSlideStep = 25;

QLabel *regionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("宋体"), 11, 50));
    label->setStyleSheet(kStyleGreyLabel);
    return label;
}

} // namespace

YDKNewProjectBackstagePage::YDKNewProjectBackstagePage(QWidget *parent)
    : QWidget(parent)
    , m_provinceCombo(new YDKCustomComboBox(this))
    , m_cityCombo(new YDKCustomComboBox(this))
    , m_form(new Form)
{
    ensureYDKResources();
    buildForm();
    // Button 6 is hidden rather than left out, so the indexes in the list still equal the
    // discipline codes. While hidden it takes no space in its row.
    m_form->buttons.at(6)->hide();
    m_form->placeholder->hide();
    for (YDKCustomComboBox *combo : {m_provinceCombo, m_cityCombo}) {
        combo->setFixedSize(200, 25);
        combo->setStyleSheet(combo->styleSheet() + QStringLiteral("QComboBox::hover{border: 1px solid #7198CA;}"));
        new OpenAtEveryPress(combo);
    }
    m_provinceCombo->view()->setMinimumHeight(100);
    // activated is emitted for the user's choices only, not for changes made by code, so
    // refreshPage calls provinceChange itself after filling the list.
    connect(
        m_provinceCombo, QOverload<int>::of(&QComboBox::activated), this, &YDKNewProjectBackstagePage::provinceChange);
    for (QPushButton *button : qAsConst(m_form->buttons))
        connect(button, &QPushButton::clicked, this, &YDKNewProjectBackstagePage::createProject);
}

YDKNewProjectBackstagePage::~YDKNewProjectBackstagePage()
{
    delete m_form;
}

void YDKNewProjectBackstagePage::buildForm()
{
    setObjectName(QStringLiteral("YDKNewProjectBackstagePage"));
    resize(1027, 773);
    setWindowTitle(QStringLiteral("新建工程"));
    setAutoFillBackground(false);
    Form &f = *m_form;

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(44, 0, 0, 0);
    f.titleLabel = new QLabel(QStringLiteral("新建"), this);
    f.titleLabel->setFont(QFont(QStringLiteral("微软雅黑"), 32, 50));
    f.titleLabel->setStyleSheet(kStyleGreyLabel);
    titleRow->addWidget(f.titleLabel);
    titleRow->addStretch();

    auto *regionRow = new QWidget(this);
    auto *regionRowLayout = new QVBoxLayout(regionRow);
    regionRowLayout->setContentsMargins(0, 0, 0, 0);
    regionRowLayout->setSpacing(0);
    auto *regionLine = new QHBoxLayout;
    regionLine->setSpacing(18);
    regionLine->setContentsMargins(44, 20, 0, 0);
    f.regionLabel = regionLabel(QStringLiteral("选择地域"), regionRow);
    f.cityLabel = regionLabel(QStringLiteral("选择城市"), regionRow);
    regionLine->addWidget(f.regionLabel);
    regionLine->addWidget(f.cityLabel);
    regionLine->addStretch();
    // Both inserts rely on the order so far: label, label, stretch. Inserting at 1 gives label,
    // province, label, stretch; inserting at 3 then puts the city combo straight after its own
    // label.
    regionLine->insertWidget(1, m_provinceCombo);
    regionLine->insertWidget(3, m_cityCombo);
    regionRowLayout->addLayout(regionLine);

    f.categoryArea = new QWidget(this);
    f.categoryArea->setObjectName(QStringLiteral("categoryArea"));
    auto *area = new QVBoxLayout(f.categoryArea);
    area->setContentsMargins(0, 0, 0, 0);
    auto *line1 = new QHBoxLayout;
    line1->setSpacing(35);
    line1->setContentsMargins(34, 20, 0, 0);
    auto *line2 = new QHBoxLayout;
    line2->setSpacing(35);
    line2->setContentsMargins(34, 10, 0, 0);
    for (const Category &category : kCategories) {
        auto *button = new CategoryButton(category.image, f.categoryArea);
        button->setObjectName(QLatin1String(category.objectName));
        button->setCursor(Qt::PointingHandCursor);
        f.buttons.append(button);
    }
    // Building, setup, municipal, gardens on the first line; safety, defence, conservation below.
    for (int code : {0, 6, 1, 2})
        line1->addWidget(f.buttons.at(code));
    line1->addStretch();
    for (int code : {3, 4, 5})
        line2->addWidget(f.buttons.at(code));
    f.placeholder = new QWidget(f.categoryArea);
    f.placeholder->setMinimumSize(176, 268);
    line2->addWidget(f.placeholder);
    line2->addStretch();
    area->addLayout(line1);
    area->addLayout(line2);
    setCategoryButtons();

    f.categoryColumn = new QVBoxLayout;
    f.categoryColumn->addWidget(f.categoryArea);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addWidget(regionRow);
    layout->addLayout(f.categoryColumn);
    layout->addStretch();
}

QList<QPushButton *> YDKNewProjectBackstagePage::categoryButtons() const
{
    return m_form->buttons;
}

bool YDKNewProjectBackstagePage::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        refreshPage();
    return QWidget::event(event);
}

void YDKNewProjectBackstagePage::setCategoryButtons()
{
    for (int code = 0; code < m_form->buttons.size(); ++code) {
        QPushButton *button = m_form->buttons.at(code);
        button->setFixedSize(176, 268);
        button->setEnabled(true);
    }
}

void YDKNewProjectBackstagePage::refreshPage()
{
    setCategoryButtons();
    m_provinceCombo->clear();
    m_cityCombo->clear();
    for (int code = 0; code < 34; ++code)
        m_provinceCombo->addItem(regionName(code));
    m_provinceCombo->view()->adjustSize();
    // The first item is current after the refill, so this loads the cities of that province. The
    // argument is ignored: provinceChange reads the combo's text.
    provinceChange(0);
    // Left in the naming view: back to the categories at once, without the slide.
    if (m_nameForm)
        backToCategories(false);
}

void YDKNewProjectBackstagePage::provinceChange(int)
{
    setCategoryButtons();
    const int code = regionCode(m_provinceCombo->currentText());
    m_cityCombo->clear();
    m_cityCombo->addItems(YDKUserSession::current()->getCities(code));
}

void YDKNewProjectBackstagePage::createProject()
{
    // The button's index is the discipline code: a click on btnDefence gives 4. A call that does
    // not come from one of the buttons yields -1 and leaves the record untouched.
    const int code = m_form->buttons.indexOf(qobject_cast<QPushButton *>(sender()));
    if (code < 0)
        return;
    m_info.createDateStr = QDateTime::currentDateTime();
    m_info.location = regionCode(m_provinceCombo->currentText());
    m_info.city = m_cityCombo->currentText();
    m_info.hy = code;
    showNameForm();
}

void YDKNewProjectBackstagePage::setRegionRowVisible(bool visible)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_form->cityLabel), static_cast<QWidget *>(m_form->regionLabel),
             static_cast<QWidget *>(m_provinceCombo), static_cast<QWidget *>(m_cityCombo)})
        widget->setVisible(visible);
}

void YDKNewProjectBackstagePage::slideCategories(int step)
{
    QWidget *area = m_form->categoryArea;
    for (int i = 0; i < kSlideSteps; ++i) {
        // Updates are off during the move so that it paints nothing by itself; repaint() then
        // draws each step at once. The loop never returns to the event loop, so the whole slide is
        // over before the caller goes on.
        setUpdatesEnabled(false);
        area->move(area->x() + step, area->y());
        setUpdatesEnabled(true);
        repaint();
    }
}

void YDKNewProjectBackstagePage::showNameForm()
{
    if (m_nameForm)
        return;
    setRegionRowVisible(false);
    slideCategories(-kSlideStep);
    m_form->categoryArea->hide();
    // Taken out of the layout but not deleted: the area keeps its slid-out position, which
    // backToCategories reads as the start of the return slide.
    m_form->categoryColumn->removeWidget(m_form->categoryArea);
    m_provinceCombo->clearFocus();

    m_formConfirmed = false;
    m_nameForm = new YDKProjNameFrm(this, &m_info);
    m_form->categoryColumn->addWidget(m_nameForm);
    m_nameForm->show();
    m_nameForm->loadTemplates();
    m_nameForm->focusName();
    connect(m_nameForm, &YDKProjNameFrm::closeWidget, this, &YDKNewProjectBackstagePage::doBackToCreatPage);
    connect(m_nameForm, &YDKProjNameFrm::projName, this, &YDKNewProjectBackstagePage::createNewProject);
}

void YDKNewProjectBackstagePage::doBackToCreatPage()
{
    // The form closes itself and says so after every confirmed name; the page stays in the
    // naming view with the typed name, so a failed creation can be tried again.
    if (m_formConfirmed && m_nameForm && sender() == m_nameForm) {
        m_formConfirmed = false;
        m_nameForm->show();
        return;
    }
    backToCategories(true);
}

void YDKNewProjectBackstagePage::backToCategories(bool slide)
{
    QWidget *area = m_form->categoryArea;
    // Read before the area rejoins the layout, which may reposition it. For the slide the area is
    // put back there: a start at x = -750 ends at 0 after 30 steps of 25.
    const QPoint from = area->pos();
    m_form->categoryColumn->insertWidget(0, area);
    area->show();
    m_provinceCombo->clearFocus();
    if (slide) {
        area->move(from);
        slideCategories(kSlideStep);
    }
    setRegionRowVisible(true);
    if (m_nameForm) {
        // Deleted later: the form may be the sender, still inside its own signal.
        m_form->categoryColumn->removeWidget(m_nameForm);
        m_nameForm->hide();
        m_nameForm->deleteLater();
        m_nameForm = nullptr;
    }
    m_formConfirmed = false;
}

void YDKNewProjectBackstagePage::createNewProject(const QString &projectName, const QStringList &kinds)
{
    m_info.proName = projectName;
    // Nobody logged in: the session's exception goes to the application's handler.
    m_info.userId = YDKUserSession::current()->getUserId();
    // Set before the creation is tried, because the form's close signal follows a confirmed name
    // whatever the outcome. Calls from other senders leave the flag alone.
    if (m_nameForm && sender() == m_nameForm)
        m_formConfirmed = true;
    // A new list for each attempt, so a retry does not start with nodes left from a failed one.
    // m_info owns the list while the manager works on the raw pointer.
    m_info.treeNodes = QSharedPointer<QList<YDKDirectoryTreeNodeInfo>>::create();

    auto busy = std::make_unique<YDKBusyBox>(this);
    try {
        m_info.proId = YDKProjectManager::instance()->createProject(m_info, m_info.treeNodes.data(), kinds.join('_'));
        if (m_info.proId.isEmpty()) {
            YDKMessageBox::showInfo(QStringLiteral("创建工程失败"), this);
            return;
        }
    } catch (const RVNException &e) {
        busy.reset();
        YDKMessageBox::showInfo(e.message(), this);
        return;
    } catch (...) {
        busy.reset();
        YDKMessageBox::showInfo(QStringLiteral("createNewProject error"), this);
        return;
    }
    busy->stop();
    // The receiver gets a reference to the page's own m_info, not a copy, and must take its share
    // of treeNodes during the signal if it needs the tree afterwards.
    emit signalCreateProject(m_info, true);
    // The opening took the tree; the page keeps no share of it.
    m_info.treeNodes.reset();
}
