/*
 * Asks for a project name and, when project info was given, for the template roots to include.
 * loadTemplates fetches the roots and switches between a waiting page, a failure page with a retry
 * button and the main page; okButton checks the name and sends it with the chosen ids through
 * projName. Check boxes and fetched roots are matched by index alone, so both have to be rebuilt
 * together. The constructor fetches nothing: the owner has to call loadTemplates.
 */
#include "YDKProjNameFrm.h"

#include "YDKCustomWaitingBox.h"
#include "YDKProjectManager.h"
#include "YDKProjectRecords.h"
#include "YDKRegion.h"
#include "YDKSharedConstants.h"
#include "YDKUserSession.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Maps a discipline number to its heading: 0 gives "建筑工程文档" and 6 gives "安装工程文档". A number outside
// 0 to 6, such as -1 or 7, gives an empty string instead of reading past the table.
QString disciplineTitle(int hy)
{
    static const char *const titles[] = {
        "建筑工程文档", "市政工程文档", "园林工程文档", "安全工程文档", "人防工程文档", "节能工程文档", "安装工程文档"};
    return hy >= 0 && hy < 7 ? QString::fromUtf8(titles[hy]) : QString();
}

QLabel *imageLabel(const QString &objectName, const QString &image, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setPixmap(QPixmap(image));
    return label;
}

} // namespace

YDKProjNameFrm::YDKProjNameFrm(QWidget *parent, YDKProjectInfo *info)
    : QWidget(parent)
    , m_form(new Form)
    , m_info(info)
{
    // Has to run first: the connections and styles below use the widgets it puts into m_form.
    buildForm();
    setFixedSize(700, 370);
    connect(m_form->okButton, &QPushButton::clicked, this, &YDKProjNameFrm::okButton);
    connect(m_form->cancelButton, &QPushButton::clicked, this, &YDKProjNameFrm::closeDialog);
    connect(m_form->btnBack, &QPushButton::clicked, this, &YDKProjNameFrm::closeDialog);
    // textEdited fires for the user's typing but not for clear(), so a message okButton shows just
    // before emptying the field stays visible.
    connect(m_form->lineEdit, &QLineEdit::textEdited, this, &YDKProjNameFrm::hideTipInfo);
    connect(m_form->buttonRedo, &QPushButton::clicked, this, &YDKProjNameFrm::loadTemplates);

    m_form->title->setText(m_info ? disciplineTitle(m_info->hy) : QString());
    m_form->tipText->hide();
    m_form->tipIcon->hide();
    m_form->okButton->setStyleSheet(kStyleBlueButton);
    m_form->cancelButton->setStyleSheet(kStyleLightBlueButton);
    m_form->lineEdit->setStyleSheet(QStringLiteral(
        "QLineEdit{color: #585858;border: 1px solid #C7C7C7;}} QLineEdit:hover{border: 1px solid #7198CA;}"));
    m_form->listWidget->setStyleSheet(QStringLiteral("QListWidget{border: none; background: transparent;}"));
    // Hiding these leaves the waiting page as the one on view until loadTemplates switches.
    m_form->widget->hide();
    m_form->widgetRedo->hide();
    m_form->btnBack->hide();
}

YDKProjNameFrm::~YDKProjNameFrm()
{
    // The form owns the fetched roots. The widgets m_form points to are children of this widget,
    // so Qt deletes them with it.
    delete m_roots;
    delete m_form;
}

void YDKProjNameFrm::buildForm()
{
    setObjectName(QStringLiteral("projNameFrm"));
    Form &f = *m_form;

    // Loading page: the waiting animation over a tip.
    f.widgetWaitLoad = new QWidget(this);
    f.widgetWaitLoad->setObjectName(QStringLiteral("widgetWaitLoad"));
    f.widgetWaitLoad->setMinimumWidth(637);
    auto *waiting = new QWidget(f.widgetWaitLoad);
    waiting->setObjectName(QStringLiteral("widgetWaiting"));
    waiting->setFixedSize(40, 40);
    f.waitingBox = new YDKCustomWaitingBox(waiting);
    f.waitingBox->setFixedSize(40, 40);
    auto *waitingTip = new QLabel(QStringLiteral("正在加载..."), f.widgetWaitLoad);
    waitingTip->setObjectName(QStringLiteral("labelWaitingTip"));
    QFont tipFont = waitingTip->font();
    tipFont.setPointSize(10);
    waitingTip->setFont(tipFont);
    auto *waitLayout = new QVBoxLayout(f.widgetWaitLoad);
    waitLayout->addStretch();
    waitLayout->addWidget(waiting, 0, Qt::AlignHCenter);
    waitLayout->addWidget(waitingTip, 0, Qt::AlignHCenter);
    waitLayout->addStretch();

    // Failure page: a picture that says so and the button that tries again.
    f.widgetRedo = new QWidget(this);
    f.widgetRedo->setObjectName(QStringLiteral("widgetRedo"));
    f.widgetRedo->setMinimumWidth(637);
    QLabel *failed
        = imageLabel(QStringLiteral("labelLoadfail"), QStringLiteral("://res/Images/redoicon.png"), f.widgetRedo);
    failed->setFixedSize(164, 199);
    f.buttonRedo = new QPushButton(f.widgetRedo);
    f.buttonRedo->setObjectName(QStringLiteral("buttonRedo"));
    f.buttonRedo->setFixedSize(166, 41);
    f.buttonRedo->setStyleSheet(QStringLiteral(
        "QPushButton{border: none; background: transparent; color: #eb6100; text-decoration: underline;}"));
    auto *redoLayout = new QVBoxLayout(f.widgetRedo);
    redoLayout->addStretch();
    redoLayout->addWidget(failed, 0, Qt::AlignHCenter);
    redoLayout->addWidget(f.buttonRedo, 0, Qt::AlignHCenter);
    redoLayout->addStretch();

    // Main page: title, name with its message, the roots, the buttons.
    f.widget = new QWidget(this);
    f.widget->setObjectName(QStringLiteral("widget"));
    QLabel *icon = imageLabel(QStringLiteral("label_3"), QStringLiteral("://res/Images/engdoc.png"), f.widget);
    icon->setFixedSize(36, 28);
    f.title = new QLabel(f.widget);
    f.title->setObjectName(QStringLiteral("label"));
    f.title->setFont(QFont(QStringLiteral("微软雅黑"), 17));
    auto *nameLabel = new QLabel(QStringLiteral("工程名称(N):"), f.widget);
    nameLabel->setObjectName(QStringLiteral("labelBuildingName"));
    nameLabel->setFont(QFont(QStringLiteral("新宋体"), 11));
    nameLabel->setStyleSheet(QStringLiteral("color: #4C74A2;"));
    f.lineEdit = new QLineEdit(f.widget);
    f.lineEdit->setObjectName(QStringLiteral("lineEdit"));
    nameLabel->setBuddy(f.lineEdit);
    f.tipIcon = imageLabel(QStringLiteral("label_4"), QStringLiteral(":/res/Images/excal.png"), f.widget);
    f.tipText = new QLabel(f.widget);
    f.tipText->setObjectName(QStringLiteral("repeateLable"));
    f.tipText->setFont(QFont(QStringLiteral("宋体"), 11));
    f.tipText->setStyleSheet(QStringLiteral("color:rgb(234,98,00);"));
    f.listWidget = new QListWidget(f.widget);
    f.listWidget->setObjectName(QStringLiteral("listWidget"));
    f.okButton = new QPushButton(QStringLiteral("确 定"), f.widget);
    f.okButton->setObjectName(QStringLiteral("okButton"));
    f.cancelButton = new QPushButton(QStringLiteral("取 消"), f.widget);
    f.cancelButton->setObjectName(QStringLiteral("cancleButton"));

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(icon);
    titleRow->addWidget(f.title);
    titleRow->addStretch();
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(f.lineEdit, 1);
    auto *tipRow = new QHBoxLayout;
    // Indents the message by the width of the name label, so that it starts roughly under the
    // input field.
    tipRow->addSpacing(nameLabel->sizeHint().width());
    tipRow->addWidget(f.tipIcon);
    tipRow->addWidget(f.tipText, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(f.okButton);
    buttonRow->addWidget(f.cancelButton);
    auto *mainLayout = new QVBoxLayout(f.widget);
    mainLayout->addLayout(titleRow);
    mainLayout->addLayout(nameRow);
    mainLayout->addLayout(tipRow);
    mainLayout->addWidget(f.listWidget, 1);
    mainLayout->addLayout(buttonRow);

    f.btnBack = new QPushButton(this);
    f.btnBack->setObjectName(QStringLiteral("btnBack"));
    f.btnBack->setIcon(QIcon(QStringLiteral("://res/Images/rightBack.png")));
    f.btnBack->setFixedSize(24, 24);

    // Hidden widgets take no room in a layout, so the three pages can share one row: the page
    // being shown fills the space beside the back button.
    auto *pages = new QHBoxLayout(this);
    pages->addWidget(f.btnBack, 0, Qt::AlignTop);
    pages->addWidget(f.widgetWaitLoad, 1);
    pages->addWidget(f.widgetRedo, 1);
    pages->addWidget(f.widget, 1);
}

// Fetches the roots for the info's region and discipline and ends on either the failure page or
// the main page. buttonRedo runs it again, so it first puts the pages back to waiting instead of
// counting on the state the constructor left.
void YDKProjNameFrm::loadTemplates()
{
    Form &f = *m_form;
    // Without project info there are no roots to ask for, so the list goes and the height drops
    // from 370 to 210.
    if (!m_info) {
        f.listWidget->hide();
        setFixedHeight(210);
        return;
    }
    f.widget->hide();
    f.widgetRedo->hide();
    f.btnBack->hide();
    f.widgetWaitLoad->show();
    f.widgetWaitLoad->setFocus();
    emit f.waitingBox->start();

    GObjectList<YDKProjectRoot> *roots
        = YDKProjectManager::instance()->getProjRoot(regionName(m_info->location), disciplineName(m_info->hy));
    emit f.waitingBox->end();

    // Null means the load failed; m_roots is still untouched here, so roots from an earlier load
    // survive. An empty list is no failure: it opens the main page without boxes, and okButton
    // then reports that nothing is selected.
    if (!roots) {
        f.widgetWaitLoad->hide();
        f.widgetRedo->show();
        f.btnBack->show();
        f.widgetRedo->setFocus();
        return;
    }
    // The former roots are freed only now that their replacement has arrived; the form takes over
    // the new list.
    delete m_roots;
    m_roots = roots;

    f.widgetRedo->hide();
    f.widgetWaitLoad->hide();
    f.widget->show();
    f.btnBack->show();
    f.lineEdit->setFocus();
    // Forgets the old boxes before the list widget disposes of them. Pointers left here would
    // dangle and would also shift the index that pairs a box with its root.
    m_checkBoxes.clear();
    f.listWidget->clear();
    // Appends one box per root in list order, so box i stands for root i, which okButton relies
    // on. The boxes start checked, so leaving them alone selects every root.
    for (const YDKProjectRoot *root : *m_roots) {
        auto *item = new QListWidgetItem(f.listWidget);
        item->setTextAlignment(Qt::AlignCenter);
        auto *box = new QCheckBox(root->node_name, f.listWidget);
        box->setChecked(true);
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(14);
        box->setFont(font);
        box->setStyleSheet(kStyleCheckBoxSpacing + QStringLiteral("QCheckBox{color: #585858;spacing: 14px;}"));
        f.listWidget->setItemWidget(item, box);
        m_checkBoxes.append(box);
    }
}

void YDKProjNameFrm::focusName()
{
    m_form->lineEdit->setFocus();
}

// Serves both the cancel and the back button, in two steps: while a name is entered, a click only
// empties the field; with the field empty, it closes the form and emits closeWidget.
void YDKProjNameFrm::closeDialog()
{
    if (!m_form->lineEdit->text().isEmpty()) {
        m_form->lineEdit->clear();
        return;
    }
    close();
    emit closeWidget();
}

// Hides the message once the field holds edited text. Deleting the last character leaves it up, so
// a complaint about an empty name is not removed while the name is still empty.
void YDKProjNameFrm::hideTipInfo(const QString &text)
{
    if (text.isEmpty())
        return;
    m_form->tipText->hide();
    m_form->tipIcon->hide();
}

void YDKProjNameFrm::showTip(const QString &text)
{
    m_form->tipText->setText(text);
    m_form->tipText->show();
    m_form->tipIcon->show();
}

// Checks in turn that the name is not empty, that the session accepts it and, with project info,
// that at least one root is checked. A check that fails shows its message and returns with the
// form still open.
void YDKProjNameFrm::okButton()
{
    const QString name = m_form->lineEdit->text();
    if (name.isEmpty()) {
        showTip(QStringLiteral("工程名称不能为空, 请输入"));
        m_form->lineEdit->clear();
        return;
    }
    YDKUserSession *users = YDKUserSession::current();
    // Answer 0, name taken, empties the field for a new one; 2 and 3 keep the text so that it can
    // be sent again or corrected. Other answers let the name through.
    switch (users->checkProjectName(users->getUserId(), name)) {
    case 0:
        showTip(QStringLiteral("该工程名称已存在, 请重新输入"));
        m_form->lineEdit->clear();
        return;
    case 2: showTip(QStringLiteral("对不起,网络连接存在问题")); return;
    case 3: showTip(QStringLiteral("对不起,您输入的工程名称无效")); return;
    default: break;
    }
    QStringList ids;
    if (m_info) {
        // Stops at the shorter of the two lists and collects nothing when no roots were loaded.
        // With three roots and the second box unchecked, ids holds the ids of roots 0 and 2.
        for (int i = 0; i < m_checkBoxes.size() && m_roots && i < m_roots->count(); ++i) {
            if (m_checkBoxes.at(i)->isChecked())
                ids << m_roots->at(i)->model_tree_id;
        }
        if (ids.isEmpty()) {
            showTip(QStringLiteral("对不起,您没有选择任何模版"));
            return;
        }
    }
    close();
    // ids is empty here only when there is no project info. The result is emitted before
    // closeWidget, so the name and ids are announced before the form reports that it is done.
    emit projName(name, ids);
    emit closeWidget();
}
