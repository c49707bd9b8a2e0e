/*
 * Runs the entry editor, whose four pages work on one model row, m_editedRow. An existing entry is
 * loaded into the pages at once; a new one gets its row only when the service accepts it at the
 * first OK. OK writes the pages up to the current step into the model and then has the service
 * update the row, while copying and deleting also go through the service. Saves, copies and
 * deletions publish an update topic for the ledger window. The model manager is told of the
 * opening and, exactly once, of the closing.
 */
#include "YDKTestAccountEdit.h"

#include "LumoObserver.h"
#include "RVNDateTimeEditEx.h"
#include "YDKBasicInfo.h"
#include "YDKInspactFinish.h"
#include "YDKInspactInfo.h"
#include "YDKMaintainInfo.h"
#include "YDKMessageBox.h"
#include "YDKPositionManager.h"
#include "YDKResources.h"
#include "YDKServerManager.h"
#include "YDKSharedConstants.h"
#include "YDKSpecialCharPopup.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKTestAccountNames.h"
#include "YDKTestAccountView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace testaccount;

namespace {

const QByteArray kUpdateTopic = QByteArrayLiteral("TestAccount/UpdateData");
// Step numbers 0 to 3 index both arrays and also serve as navigation button ids and stack
// positions, so a new step has to take the same place in all of them.
constexpr int kStepCount = 4;
const char *const kStepNames[kStepCount] = {"基本信息", "养护信息", "送检信息", "检验完成"};
const char *const kStepTitles[kStepCount] = {"编辑基本信息", "编辑养护信息", "编辑送检信息", "编辑检验完成信息"};

void publishUpdate()
{
    publishTopic(kUpdateTopic, QVariantList {QStringLiteral("0")});
}

// The name stands for two pictures: "copywork" needs copywork.png and copywork_hover.png in the
// resources.
QPushButton *pictureButton(const QString &picture, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(76, 33);
    button->setStyleSheet(QStringLiteral("QPushButton{border-image: url(://res/Icons/%1.png)}"
                                         "QPushButton:hover{border-image: url(://res/Icons/%1_hover.png)}")
                              .arg(picture));
    return button;
}

// Buttons above the last one drop their bottom border, so that neighbours are parted by a single
// line, the top border of the lower one.
QString navigationStyle(bool last)
{
    return QStringLiteral(
        "QToolButton{color: rgb(58, 58, 58); background: #F1F5F8; border: 1px solid rgb(214, 214, 217);"
        "%1}"
        "QToolButton:hover{border: 1px solid rgb(119, 187, 225);%1}"
        "QToolButton:checked{border: 1px solid rgb(114, 163, 212); background: rgb(114, 163, 212);"
        "color: white;%1}")
        .arg(last ? QString() : QStringLiteral(" border-bottom: none;"));
}

// A space in the text tells a date with time from a plain date. A making date ten days ago gives
// 10, a future one a negative number, and an unreadable one 0.
int daysSince(const QString &made)
{
    const QDate day = made.contains(QLatin1Char(' '))
        ? QDateTime::fromString(made, QStringLiteral("yyyy-MM-dd hh:mm:ss")).date()
        : QDate::fromString(made, kDateFormat);
    return day.isValid() ? int(day.daysTo(QDate::currentDate())) : 0;
}

} // namespace

// The index is copied, so the caller's pointer is needed only during construction. For a new entry
// m_editedRow starts as the row an append would take: with a title row and four entries it is 5.
// inputData sets it again once the entry is added.
YDKTestAccountEdit::YDKTestAccountEdit(const QString &projectId, const QString &material, const QModelIndex *index,
    YDKTestAccountModel *model, YDKTestAccountView *view, QWidget *parent)
    : YDKWidget(parent)
    , m_projectId(projectId)
    , m_material(material)
    , m_entryIndex(index ? *index : QModelIndex())
    , m_editMode(index != nullptr)
    , m_model(model)
    , m_view(view)
    , m_editedRow(index ? index->row() : model->rowCount())
    , m_basic(new YDKBasicInfo(projectId, material, model, this))
    , m_maintain(new YDKMaintainInfo(view, model, this))
    , m_inspact(new YDKInspactInfo(model, this))
    , m_finish(new YDKInspactFinish(projectId, material, model, this))
    , m_stack(new QStackedWidget(this))
    , m_navigation(new QButtonGroup(this))
    , m_copyButton(pictureButton(QStringLiteral("copywork"), nullptr))
    , m_deleteButton(pictureButton(QStringLiteral("delwork"), nullptr))
    , m_speCharButton(
          new QPushButton(QIcon(QStringLiteral(":/res/Icons/Symbol.png")), QStringLiteral("特殊字符"), this))
    , m_okButton(new QPushButton(QStringLiteral("确定"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("取消"), this))
{
    ensureYDKResources();
    // Must be matched by one editorClosed, which m_closed keeps track of.
    YDKTestAccountModelMgr::instance()->editorOpened();
    buildLayout();
    m_basic->categoryField()->setText(material);
    m_finish->setEditedRow(m_editedRow);

    // The group emits buttonClicked for clicks only, so the setChecked call in turnWidget does not
    // lead back here.
    connect(m_navigation, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &YDKTestAccountEdit::turnWidget);
    connect(m_basic, &YDKBasicInfo::doMainTain, this, &YDKTestAccountEdit::turnWidget);
    connect(m_maintain, &YDKMaintainInfo::inspact, this, &YDKTestAccountEdit::onTurnWidget);
    connect(m_inspact, &YDKInspactInfo::inspactOver, this, &YDKTestAccountEdit::onTurnWidget);
    connect(m_inspact->checkDateField(), &QDateTimeEdit::dateChanged, this, &YDKTestAccountEdit::checkDateTime);
    connect(m_finish->reportDateField(), &QDateTimeEdit::dateChanged, this, &YDKTestAccountEdit::checkDateTime1);
    connect(m_copyButton, &QPushButton::clicked, this, &YDKTestAccountEdit::onCopy);
    connect(m_deleteButton, &QPushButton::clicked, this, &YDKTestAccountEdit::onDelete);
    connect(m_speCharButton, &QPushButton::clicked, this, &YDKTestAccountEdit::onSpeChar);
    connect(m_okButton, &QPushButton::clicked, this, &YDKTestAccountEdit::inputData);
    connect(m_cancelButton, &QPushButton::clicked, this, &YDKTestAccountEdit::onClose);

    if (m_editMode) {
        turnWidget(view ? view->pageMode() : 0);
        loadSteps(m_editedRow);
    } else {
        // A new entry has no stored row yet that could be copied or deleted.
        m_copyButton->hide();
        m_deleteButton->hide();
        turnWidget(0);
    }
}

// Reports the closing when the editor is destroyed without having gone through closeEditor, for
// example when the dialog is closed around it.
YDKTestAccountEdit::~YDKTestAccountEdit()
{
    if (!m_closed)
        YDKTestAccountModelMgr::instance()->editorClosed();
}

void YDKTestAccountEdit::buildLayout()
{
    setFixedSize(1000, 600);
    m_speCharButton->setFixedSize(76, 33);
    m_speCharButton->setStyleSheet(kStyleWhiteButton);
    // The row keeps its height when all its buttons are hidden, so the pages do not jump.
    auto *topRow = new QWidget(this);
    topRow->setFixedHeight(43);
    auto *top = new QHBoxLayout(topRow);
    top->setSpacing(6);
    top->setContentsMargins(0, 0, 0, 10);
    top->addWidget(m_copyButton);
    top->addWidget(m_deleteButton);
    top->addWidget(m_speCharButton);
    top->addStretch();

    auto *navigationPanel = new QWidget(this);
    navigationPanel->setObjectName(QStringLiteral("navigationWidget"));
    navigationPanel->setAttribute(Qt::WA_StyledBackground);
    navigationPanel->setFixedSize(163, 478);
    navigationPanel->setStyleSheet(
        QStringLiteral("QWidget#navigationWidget{background: white; border: 1px solid rgb(214, 214, 217);}"));
    auto *buttons = new QVBoxLayout(navigationPanel);
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 30);
    for (int step = 0; step < kStepCount; ++step) {
        auto *button = new QToolButton(navigationPanel);
        button->setText(QString::fromUtf8(kStepNames[step]));
        button->setCheckable(true);
        button->setFixedSize(163, 40);
        button->setStyleSheet(navigationStyle(step == kStepCount - 1));
        // The id is the step number, which lets a click pass straight to turnWidget and checkedId
        // tell the current step.
        m_navigation->addButton(button, step);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    m_stack->setObjectName(QStringLiteral("stackWidget"));
    m_stack->setFixedSize(796, 478);
    m_stack->setStyleSheet(
        QStringLiteral("QStackedWidget#stackWidget{background: white; border: 1px solid rgb(215, 215, 215);}"));
    // The pages are added in step order, because turnWidget uses the step as the stack index.
    m_stack->addWidget(m_basic);
    m_stack->addWidget(m_maintain);
    m_stack->addWidget(m_inspact);
    m_stack->addWidget(m_finish);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(navigationPanel);
    middle->addWidget(m_stack);

    m_okButton->setStyleSheet(kStyleBlueButton);
    m_cancelButton->setStyleSheet(kStyleLightBlueButton);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 20, 0, 0);
    bottom->addStretch();
    bottom->addWidget(m_okButton);
    bottom->addWidget(m_cancelButton);
    bottom->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 15);
    layout->setSpacing(0);
    layout->addWidget(topRow);
    layout->addLayout(middle);
    layout->addLayout(bottom);
}

// It is -1 while no button is checked, and writeSteps then writes nothing.
int YDKTestAccountEdit::currentStep() const
{
    return m_navigation->checkedId();
}

QAbstractButton *YDKTestAccountEdit::navigationButton(int step) const
{
    return m_navigation->button(step);
}

void YDKTestAccountEdit::turnWidget(int step)
{
    // A step out of range leaves the current page as it is.
    if (step < 0 || step >= kStepCount)
        return;
    // The special character popup inserts into the basic page only, so its button is shown only
    // there.
    m_speCharButton->setVisible(step == 0);
    m_stack->setCurrentIndex(step);
    m_navigation->button(step)->setChecked(true);
    if (step == 1)
        prepareCuring();
    // A new entry keeps the dialog's creation title on all steps. The signal takes a non-const
    // reference, hence the named variable.
    if (m_editMode) {
        QString title = QString::fromUtf8(kStepTitles[step]);
        emit changeCurPage(title);
    }
}

void YDKTestAccountEdit::prepareCuring()
{
    // An existing entry's making date is read from the model, because the constructor may turn to
    // this page before loadSteps has filled the basic page. A new entry has its date only in the
    // basic page.
    const QString makeDate
        = m_editMode ? m_model->data(m_model->index(m_editedRow, MakeDate)).toString() : m_basic->makeDateText();
    m_maintain->loadTemperatures(makeDate);
    m_maintain->ageField()->setText(QString::number(daysSince(m_basic->makeDateText())));
}

// Takes the signals by which the curing and inspection pages lead on, and presets entry 1 of the
// next page's box. The navigation buttons go to turnWidget directly and leave the boxes alone.
void YDKTestAccountEdit::onTurnWidget(int step)
{
    turnWidget(step);
    if (step == 2)
        m_inspact->statusBox()->setCurrentIndex(1);
    else if (step == 3)
        m_finish->conclusionBox()->setCurrentIndex(1);
}

void YDKTestAccountEdit::loadSteps(int row)
{
    m_basic->loadRow(row);
    m_maintain->loadRow(row);
    m_inspact->loadRow(row);
    m_finish->loadRow(row);
}

// Writing is cumulative: lastStep 2 writes the basic, curing and inspection pages and leaves the
// finish page's values out of the model.
void YDKTestAccountEdit::writeSteps(int lastStep)
{
    if (lastStep >= 0)
        m_basic->writeRow(m_editedRow);
    if (lastStep >= 1)
        m_maintain->writeRow(m_editedRow);
    if (lastStep >= 2)
        m_inspact->writeRow(m_editedRow);
    if (lastStep >= 3) {
        // getData takes no row, and the row of a new entry may have been set after the constructor
        // passed it on, so it is handed over again.
        m_finish->setEditedRow(m_editedRow);
        m_finish->getData();
    }
}

void YDKTestAccountEdit::inputData()
{
    YDKServerManager *server = YDKServerManager::instance();
    // m_added keeps a second OK from adding the entry twice: if the add succeeded but the update
    // failed, the next try goes straight to writing and updating.
    if (!m_editMode && !m_added) {
        // Nothing is written before the service holds the entry: a refused add leaves the
        // model as it was and the user's input on screen.
        if (!server->addTestAccount(m_projectId, m_material, m_model)) {
            YDKMessageBox::showInfo(QStringLiteral("保存失败"), this);
            return;
        }
        m_added = true;
        // The added entry is taken to be the model's last row: with six rows after the add it is
        // row 5.
        m_editedRow = m_model->rowCount() - 1;
    }
    writeSteps(currentStep());
    if (!server->updateTestAccount(m_projectId, m_editedRow, m_model)) {
        // The model holds the written values; the ledger window recounts from it.
        publishUpdate();
        YDKMessageBox::showInfo(QStringLiteral("保存失败"), this);
        return;
    }
    // Read while the editor is still open; it is stored last, so only a successful save adds a
    // position.
    const QString position = m_basic->positionText();
    closeEditor();
    publishUpdate();
    emit closeWidget();
    YDKPositionManager::instance()->addPosition(m_projectId, position);
}

// Cancelling writes no page to the model and publishes nothing.
void YDKTestAccountEdit::onClose()
{
    closeEditor();
    emit closeWidget();
}

// Appends a copy of the edited row and leaves the editor on the original. The values come from the
// model, so input not yet saved in the pages is not copied. The result is true only if the service
// accepted both the add and the update.
bool YDKTestAccountEdit::onCopy()
{
    YDKServerManager *server = YDKServerManager::instance();
    // The row count before the add is the index of the row the add appends.
    const int newRow = m_model->rowCount();
    bool copied = false;
    if (server->addTestAccount(m_projectId, m_material, m_model)) {
        m_model->setData(m_model->index(newRow, Serial), newRow, Qt::DisplayRole);
        for (int column = Part; column <= ActualStrength; ++column) {
            // The stored value is copied instead of the display text, so that formatting made for
            // display does not become data.
            const QVariant stored = m_model->data(m_model->index(m_editedRow, column), RawValue);
            m_model->setData(m_model->index(newRow, column), stored, Qt::DisplayRole);
        }
        copied = server->updateTestAccount(m_projectId, newRow, m_model);
    }
    publishUpdate();
    if (!copied)
        YDKMessageBox::showInfo(QStringLiteral("复制失败"), this);
    return copied;
}

bool YDKTestAccountEdit::onDelete()
{
    // Any answer other than 1024 leaves the entry alone.
    if (YDKMessageBox::showQuestion(QStringLiteral("是否删除本条信息?"), this) != 1024) {
        publishUpdate();
        return false;
    }
    // The service knows the entry by the record id kept in the Check column, not by its row. It is
    // asked first, so a refused deletion leaves the model's row in place.
    const QString id = m_model->data(m_model->index(m_editedRow, Check), RecordId).toString();
    if (!YDKServerManager::instance()->delTestAccount(id)) {
        publishUpdate();
        YDKMessageBox::showInfo(QStringLiteral("删除失败"), this);
        return false;
    }
    // The rows below move up by one, so m_editedRow no longer names this entry; the editor closes
    // right after.
    m_model->removeRow(m_editedRow);
    closeEditor();
    publishUpdate();
    emit closeWidget();
    return true;
}

void YDKTestAccountEdit::onSpeChar()
{
    // The popup is made once and reused. Connecting it at each opening would insert a chosen
    // character several times.
    if (!m_speCharPopup) {
        m_speCharPopup = new YDKSpecialCharPopup(this, m_speCharButton, YDKSpecialCharPopup::KeepButtonEnabled);
        connect(m_speCharPopup, &YDKSpecialCharPopup::speChar, m_basic, &YDKBasicInfo::insertSpeChar);
    }
    m_speCharPopup->open();
}

// Keeps the inspection date from lying before the making date: with a making date on the 10th,
// picking the 7th is raised to the 10th. The limit is read anew at each change, because the making
// date may have been edited meanwhile.
void YDKTestAccountEdit::checkDateTime(const QDate &)
{
    m_inspact->checkDateField()->setMinimumDate(QDate::fromString(m_basic->makeDateText(), kDateFormat));
}

// Binds the report date to the inspection date in the same way. The limit is parsed from the
// field's text, so that field must display its date in kDateFormat.
void YDKTestAccountEdit::checkDateTime1(const QDate &)
{
    m_finish->reportDateField()->setMinimumDate(QDate::fromString(m_inspact->checkDateField()->text(), kDateFormat));
}

void YDKTestAccountEdit::closeEditor()
{
    close();
    // The destructor follows later and tests the same flag, so the manager counts this editor as
    // closed once.
    if (!m_closed) {
        m_closed = true;
        YDKTestAccountModelMgr::instance()->editorClosed();
    }
}
