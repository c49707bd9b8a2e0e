#include "YDKMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
YDKMessageBox::ScriptHandler s_scriptHandler;
}

YDKMessageBox::YDKMessageBox(QWidget *)
    : YDKDialog(true, nullptr)
    , m_textLabel(new QLabel(this))
    , m_okButton(new QPushButton(this))
    , m_discardButton(new QPushButton(this))
    , m_cancelButton(new QPushButton(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(350, 190);
    setTitle(QStringLiteral("提示"));

    auto *content = new QWidget(this);
    m_textLabel->setWordWrap(true);
    // A wrapped label asks for a narrow width; give it the row so that a long text takes two
    // full lines inside the fixed frame instead of three cut ones.
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setMinimumWidth(300);
    m_okButton->setFixedSize(72, 28);
    m_okButton->setText(QStringLiteral("确定"));
    m_okButton->setStyleSheet(QStringLiteral(
        "QPushButton{border: 1px; width: 70px; height: 25px; background-color: #4b74a2; color: white;}"));
    m_discardButton->setFixedSize(72, 28);
    m_discardButton->setText(QStringLiteral("不保存"));
    m_discardButton->setStyleSheet(QStringLiteral(
        "QPushButton{border: 1px; width: 70px; height: 25px; background-color: rgb(113, 155, 203); color: white;}"));
    m_discardButton->hide();
    m_cancelButton->setFixedSize(72, 28);
    m_cancelButton->setText(QStringLiteral("取消"));
    m_cancelButton->setStyleSheet(QStringLiteral(
        "QPushButton{border: 1px; width: 70px; height: 25px; background-color: rgb(113, 155, 203); color: white;}"));

    auto *textRow = new QHBoxLayout;
    textRow->addWidget(m_textLabel, 0, Qt::AlignHCenter);
    textRow->setContentsMargins(0, 25, 0, 10);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_discardButton);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addStretch();
    buttonRow->setContentsMargins(0, 0, 0, 18);
    buttonRow->setSpacing(6);
    auto *column = new QVBoxLayout(content);
    column->addLayout(textRow);
    column->addLayout(buttonRow);
    setContentWidget(content);

    connect(m_okButton, &QPushButton::clicked, this, &YDKMessageBox::onOkclicked);
    connect(m_discardButton, &QPushButton::clicked, this, &YDKMessageBox::onDiscardClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &YDKMessageBox::onCancelclicked);
}

YDKMessageBox::~YDKMessageBox() = default;

void YDKMessageBox::onOkclicked()
{
    done(QMessageBox::Ok);
    close();
}

void YDKMessageBox::onCancelclicked()
{
    done(QMessageBox::Cancel);
    close();
}

void YDKMessageBox::onDiscardClicked()
{
    done(QMessageBox::Discard);
    close();
}

void YDKMessageBox::setButtonMode(int mode)
{
    if (mode == 1)
        m_cancelButton->show();
    else if (mode >= 0 && mode <= 5)
        m_cancelButton->hide();
}

void YDKMessageBox::setTextFont(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    m_textLabel->setFont(font);
}

void YDKMessageBox::setText(const QString &text)
{
    setTextFont(20);
    m_textLabel->setStyleSheet(QStringLiteral("color: #707070;"));
    m_textLabel->setText(text);
}

QString YDKMessageBox::text() const
{
    return m_textLabel->text();
}

bool YDKMessageBox::isCancelVisible() const
{
    return !m_cancelButton->isHidden();
}

QStringList YDKMessageBox::buttonTexts() const
{
    QStringList texts;
    for (const QPushButton *button : {m_okButton, m_discardButton, m_cancelButton}) {
        if (!button->isHidden())
            texts << button->text();
    }
    return texts;
}

int YDKMessageBox::textPixelSize() const
{
    return m_textLabel->font().pixelSize();
}

int YDKMessageBox::exec()
{
    if (!s_scriptHandler)
        return YDKDialog::exec();
    const int answer = s_scriptHandler(*this);
    if (testAttribute(Qt::WA_DeleteOnClose))
        delete this;
    return answer;
}

void YDKMessageBox::setScriptHandler(ScriptHandler handler)
{
    s_scriptHandler = std::move(handler);
}

YDKMessageBox *YDKMessageBox::build(const QString &text, QWidget *parent, bool withCancel, int pixelSize)
{
    auto *box = new YDKMessageBox(parent);
    if (parent) {
        box->setParent(parent);
        box->setWindowFlags(box->windowFlags() | Qt::Tool);
    }
    box->setText(text);
    box->setButtonMode(withCancel ? 1 : 0);
    box->setTextFont(pixelSize);
    return box;
}

int YDKMessageBox::run(const QString &text, QWidget *parent, bool withCancel, int pixelSize)
{
    return build(text, parent, withCancel, pixelSize)->exec();
}

int YDKMessageBox::showInfo(const QString &text, QWidget *parent)
{
    return run(text, parent, false, 20);
}

int YDKMessageBox::showQuestion(const QString &text, QWidget *parent)
{
    return run(text, parent, true, 20);
}

int YDKMessageBox::showTip(const QString &text, QWidget *parent)
{
    return run(text, parent, false, 20);
}

int YDKMessageBox::showSmallInfo(const QString &text, QWidget *parent)
{
    return run(text, parent, false, 16);
}

int YDKMessageBox::showSaveChoice(const QString &text, bool withCancel, QWidget *parent)
{
    YDKMessageBox *box = build(text, parent, withCancel, 20);
    box->m_okButton->setText(QStringLiteral("重新保存"));
    box->m_discardButton->show();
    return box->exec();
}

namespace {
// The script whose handler is installed: a script replaced by a newer one (as when a test fixture
// resets its pointer, which builds the new script before destroying the old) must not uninstall it.
YDKMessageBoxScript *activeScript = nullptr;
} // namespace

YDKMessageBoxScript::YDKMessageBoxScript(const QList<int> &answers)
    : m_answers(answers)
{
    activeScript = this;
    YDKMessageBox::setScriptHandler([this](YDKMessageBox &box) {
        m_shown.append({box.text(), box.isCancelVisible(), box.buttonTexts(), box.textPixelSize(), box.parentWidget()});
        return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
    });
}

YDKMessageBoxScript::~YDKMessageBoxScript()
{
    if (activeScript != this)
        return;
    activeScript = nullptr;
    YDKMessageBox::setScriptHandler(nullptr);
}

QStringList YDKMessageBoxScript::texts() const
{
    QStringList texts;
    for (const Shown &shown : m_shown)
        texts << shown.text;
    return texts;
}
