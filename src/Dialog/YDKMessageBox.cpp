#include "YDKMessageBox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {
YDKMessageBox::ScriptHandler s_scriptHandler;

// The least size of a box; a longer text makes it larger.
const QSize kLeastSize(350, 190);
// The text's least width inside the least box, and the width beyond which prose wraps.
constexpr int kLeastTextWidth = 300;
constexpr int kProseWidth = 560;
const QString kTextAreaName = QStringLiteral("messageText");

// A box that hid the end of its question or the path it names would mislead: it keeps its least
// size and grows with its text, up to the screen; beyond that the text scrolls.
void fitToText(YDKMessageBox *box)
{
    auto *area = box->findChild<QScrollArea *>(kTextAreaName);
    auto *label = area ? qobject_cast<QLabel *>(area->widget()) : nullptr;
    if (!label)
        return;
    const QScreen *screen = box->parentWidget() ? box->parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    const int sides = kLeastSize.width() - kLeastTextWidth;

    // Prose wraps at a comfortable width; a line that cannot break (a path) widens the box.
    QTextDocument measure;
    measure.setDefaultFont(label->font());
    measure.setDocumentMargin(0);
    measure.setPlainText(label->text());
    measure.setTextWidth(std::min(kProseWidth, room.width() - sides));
    const int scrollBar = area->verticalScrollBar()->sizeHint().width();
    const int widest = std::max(kLeastTextWidth, room.width() - sides);
    int textWidth = std::clamp(int(std::ceil(measure.idealWidth())) + 4, kLeastTextWidth, widest);
    // The label breaks its lines a little apart from the measure: a line the measure kept whole
    // must not wrap into a row the box has no room for.
    const int lines = label->heightForWidth(std::min(widest, std::max(textWidth, kProseWidth)));
    while (textWidth < widest && label->heightForWidth(textWidth) > lines)
        textWidth = std::min(widest, textWidth + 8);
    const int textHeight = label->heightForWidth(textWidth);

    // What the frame, title, margins and buttons take besides the text.
    // Every layout from the text's up is worked out afresh: a cached one still holds the
    // previous text's height, which made a box short of its text.
    area->setFixedSize(textWidth, 0);
    for (QWidget *w = area->parentWidget(); w; w = w == box ? nullptr : w->parentWidget()) {
        if (QLayout *layout = w->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    const int chrome = std::max(0, box->sizeHint().height());
    const int shown = std::min(textHeight, room.height() - chrome);
    const bool scrolls = shown < textHeight;
    // The bar is there exactly when the text scrolls: one left over from a passing layout
    // would narrow the text and wrap it past the height it was given.
    area->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area->setFixedSize(textWidth + (scrolls ? scrollBar : 0), std::max(shown, 0));
    box->setFixedSize(std::max(kLeastSize.width(), textWidth + (scrolls ? scrollBar : 0) + sides),
        std::max(kLeastSize.height(), chrome + std::max(shown, 0)));
}

} // namespace

YDKMessageBox::YDKMessageBox(QWidget *)
    : YDKDialog(true, nullptr)
    , m_textLabel(new QLabel(this))
    , m_okButton(new QPushButton(this))
    , m_discardButton(new QPushButton(this))
    , m_cancelButton(new QPushButton(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kLeastSize);
    setTitle(QStringLiteral("提示"));

    auto *content = new QWidget(this);
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignCenter);
    // A text taller than the screen scrolls inside the box instead of losing its end.
    auto *textArea = new QScrollArea(this);
    textArea->setObjectName(kTextAreaName);
    textArea->setFrameShape(QFrame::NoFrame);
    textArea->setWidgetResizable(true);
    textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea->setStyleSheet(QStringLiteral("QScrollArea{background: transparent;}"));
    textArea->viewport()->setAutoFillBackground(false);
    m_textLabel->setAutoFillBackground(false);
    textArea->setWidget(m_textLabel);
    m_okButton->setFixedSize(72, 28);
    m_okButton->setText(QStringLiteral("确定"));
    // Enter presses 确定 wherever the focus is; Space presses the focused button, 确定 at first.
    m_okButton->setDefault(true);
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
    textRow->addWidget(textArea, 0, Qt::AlignHCenter);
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
    fitToText(this);
}

YDKMessageBox::~YDKMessageBox() = default;

void YDKMessageBox::showEvent(QShowEvent *event)
{
    fitToText(this);
    YDKDialog::showEvent(event);
    m_okButton->setFocus(Qt::OtherFocusReason);
}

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
    fitToText(this);
}

void YDKMessageBox::setText(const QString &text)
{
    setTextFont(20);
    m_textLabel->setStyleSheet(QStringLiteral("color: #707070;"));
    m_textLabel->setText(text);
    fitToText(this);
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

int YDKMessageBox::showChoice(const QString &text, const QString &okText, const QString &otherText, QWidget *parent)
{
    YDKMessageBox *box = build(text, parent, true, 20);
    box->m_okButton->setText(okText);
    box->m_discardButton->setText(otherText);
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
