/*
 * Joins one floor, one pipeline and one element name of a project into a position text.
 * choosePosition() is the complete run: it fills the lists, shows the chooser modally and passes
 * the text to the caller's function. The settings window opened from here works on the same
 * project and has the lists read again when it signals a change.
 */
#include "YDKSiteChoseFrm.h"

#include "YDKClickLabel.h"
#include "YDKCustomComboBox.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKPositionReplacement.h"
#include "YDKServerManager.h"
#include "YDKSiteSettingFrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

// Makes no request, so the lists stay empty until initCombBoxByProjID() is called.
YDKSiteChoseFrm::YDKSiteChoseFrm(const QString &projectId, QWidget *parent)
    : YDKWidget(parent)
    , m_projectId(projectId)
    , m_floorChooser(new YDKCustomComboBox(this))
    , m_pipelineChooser(new YDKCustomComboBox(this))
    , m_elementChooser(new YDKCustomComboBox(this))
    , m_generateButton(new QPushButton(QStringLiteral("生成"), this))
    , m_settingsButton(new QPushButton(QStringLiteral("部位设置"), this))
{
    setFixedSize(600, 200);
    for (YDKCustomComboBox *chooser : {m_floorChooser, m_pipelineChooser, m_elementChooser})
        chooser->setObjectName(QStringLiteral("comboBox"));
    m_generateButton->setObjectName(QStringLiteral("pushButton"));
    m_settingsButton->setObjectName(QStringLiteral("pushButton"));

    auto *first = new QHBoxLayout;
    first->setContentsMargins(50, 50, 50, 50);
    first->addStretch();
    first->addWidget(m_settingsButton);
    auto *second = new QHBoxLayout;
    second->addWidget(m_floorChooser);
    second->addWidget(m_pipelineChooser);
    second->addWidget(m_elementChooser);
    second->addWidget(m_generateButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(first);
    main->addLayout(second);

    connect(m_settingsButton, &QPushButton::clicked, this, &YDKSiteChoseFrm::positionFrm);
    connect(m_generateButton, &QPushButton::clicked, this, &YDKSiteChoseFrm::combinateTableName);
}

YDKSiteChoseFrm::~YDKSiteChoseFrm() = default;

// The numbering has to match the order of kinds[] in initCombBoxByProjID(), which fills the lists
// by index. Other values give null.
YDKCustomComboBox *YDKSiteChoseFrm::chooser(int kind) const
{
    switch (kind) {
    case 0: return m_floorChooser;
    case 1: return m_pipelineChooser;
    case 2: return m_elementChooser;
    default: return nullptr;
    }
}

void YDKSiteChoseFrm::initCombBoxByProjID()
{
    // A save of the position settings that a stop cut short is finished before listing.
    const QString unfinished = YDKPositionReplacement::finishPending(m_projectId).message;
    if (!unfinished.isEmpty())
        YDKMessageBox::showInfo(unfinished, this);
    const QString kinds[] = {QStringLiteral("floor"), QStringLiteral("pipeline"), QStringLiteral("element")};
    for (int i = 0; i < 3; ++i) {
        YDKCustomComboBox *box = chooser(i);
        const auto positions = YDKServerManager::instance()->getPosition(m_projectId, kinds[i]);
        // Cleared before the result is checked, so a failed request leaves an empty list instead
        // of outdated names.
        box->clear();
        if (!positions)
            continue;
        // The multi-map yields a kind's names last inserted first; list them in the reply's
        // order, as the position settings do.
        QStringList names = positions->values(kinds[i]);
        std::reverse(names.begin(), names.end());
        box->addItems(names);
    }
}

void YDKSiteChoseFrm::combinateTableName()
{
    // No separator is put in: "3层", "1-5轴" and "梁" give "3层1-5轴梁", and an empty choice adds
    // nothing.
    m_composedText = m_floorChooser->currentText() + m_pipelineChooser->currentText() + m_elementChooser->currentText();
    // The text goes out before the window closes, so the opener has taken it by the time exec()
    // returns in choosePosition().
    emit combinateText(m_composedText);
    close();
    emit closeWidget();
}

void YDKSiteChoseFrm::positionFrm()
{
    YDKDialog frame(true);
    frame.setFixedSize(600, 850);
    frame.setParent(this);
    // setParent() clears the window-type flags, which would embed the frame in this widget;
    // setting Qt::Tool afterwards makes it a window again.
    frame.setWindowFlags(frame.windowFlags() | Qt::Tool);
    // Declared after frame and so destroyed before it. In the reverse order, a frame that had
    // become its parent would try to delete an object on the stack.
    YDKSiteSettingFrm settings(this);
    // The project has to be set before loadPositions() is called.
    settings.setProjectId(m_projectId);
    settings.loadPositions();
    frame.setContentWidget(&settings);
    frame.setTitle(QStringLiteral("部位设置"));
    connect(&settings, &YDKSiteSettingFrm::closeWidget, &frame, &QWidget::close);
    connect(&settings, &YDKSiteSettingFrm::updateChoseCombo, this, &YDKSiteChoseFrm::initCombBoxByProjID);
    connect(&settings, &YDKSiteSettingFrm::updateDialogHeight, &frame, &YDKDialog::updateDialogHeight);
    centerOnDesktop(&frame);
    frame.exec();
}

void YDKSiteChoseFrm::choosePosition(
    QWidget *opener, const QString &projectId, const std::function<void(const QString &)> &take)
{
    YDKDialog frame(true);
    frame.setParent(opener);
    frame.setWindowFlags(frame.windowFlags() | Qt::Tool);
    frame.setTitle(QStringLiteral("部位选择"));
    YDKSiteChoseFrm chooser(projectId, opener);
    chooser.initCombBoxByProjID();
    frame.setContentWidget(&chooser);
    connect(&chooser, &YDKSiteChoseFrm::closeWidget, &frame, &QWidget::close);
    // With opener as the context object, the connection ends if the opener is destroyed, and take
    // is not called after that.
    connect(&chooser, &YDKSiteChoseFrm::combinateText, opener, take);
    // Over the window that opened it, not where the window system puts a new tool window: placed
    // before it shows, and again once shown, as a window system may place a new window itself.
    frame.adjustSize();
    centerOver(&frame, opener);
    // The zero timer fires once exec() runs its event loop, after the frame is shown. The frame is
    // also the timer's context, so the captured reference cannot outlive it.
    QTimer::singleShot(0, &frame, [&frame, opener] { centerOver(&frame, opener); });
    frame.exec();
}

QLabel *YDKSiteChoseFrm::positionLink(QWidget *opener, const std::function<void()> &open)
{
    auto *link = new YDKClickLabel(opener);
    link->setText(QStringLiteral("代表部位:"));
    link->underlineOnHover = true;
    connect(link, &YDKClickLabel::clicked, opener, open);
    return link;
}
