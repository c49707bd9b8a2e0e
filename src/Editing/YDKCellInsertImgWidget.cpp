/*
 * Builds the picture panel, lets the user pick a file in an embedded file dialog, and passes the
 * choice to the spreadsheet control by name through dynamicCall(). The path runs from
 * doPreviewFile() through setPicture() to doCommit(), which reads the boxes and radio buttons at
 * that moment. Nothing reaches the control before doCommit(). Committing and cancelling both end
 * with closeWidget(), which the surrounding dialog needs to end itself.
 */
#include "YDKCellInsertImgWidget.h"

#include "QAxWidget.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKFileDialogStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const QString kRadioStyle
    = QStringLiteral("QRadioButton::indicator:unchecked{image: url(:/res/Icons/find-nonselected.png);}\n"
                     "QRadioButton::indicator:checked {image: url(:/res/Icons/find-selected.png);}");

// fit, keep ratio -> the control's fit code.
int fitCode(bool fit, bool keepRatio)
{
    // The two boxes make four codes, with fit tested first. The starting state, fit ticked and
    // ratio not, gives 1; ticking the ratio as well gives 3.
    if (fit)
        return keepRatio ? 3 : 1;
    return keepRatio ? 0 : 4;
}

} // namespace

YDKCellInsertImgWidget::YDKCellInsertImgWidget(YDKExcelWidget *excelWidget, QWidget *parent)
    : YDKWidget(parent)
    , m_excelWidget(excelWidget)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("YDKCellInsertImgWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(501, 320);

    auto *label = new QLabel(QStringLiteral("图片："), this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral(
        "font-size:16px;color:#6f7272;\nfont:bold;\nmargin-top:10px;\nmargin-bottom:10px;\nmargin-left:30px;"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("imgPathLineEdit"));
    m_path->setStyleSheet(QStringLiteral("height:30px;"));
    auto *browse = new QPushButton(QStringLiteral("浏览..."), this);
    browse->setStyleSheet(QStringLiteral("height:26px"));
    m_fit = new QCheckBox(QStringLiteral("调整图片使之与单元格等大小    "), this);
    m_fit->setObjectName(QStringLiteral("bit0CheckBox"));
    m_keepRatio = new QCheckBox(QStringLiteral("保持长宽比一致     "), this);
    m_keepRatio->setObjectName(QStringLiteral("bit1CheckBox"));
    m_floating = new QCheckBox(QStringLiteral("浮动显示"), this);
    m_floating->setObjectName(QStringLiteral("bit2CheckBox"));

    // Fills one group box and stores its buttons in the caller's array. The order of the texts
    // matters, because doCommit() turns the array index into the alignment code. Each box has a
    // button group of its own, so the horizontal and vertical choices stay independent.
    const auto radios = [this](QGroupBox *box, QRadioButton **buttons, const char *name, const QStringList &texts) {
        auto *row = new QHBoxLayout(box);
        // -1 leaves the top and bottom margins to the widget style.
        row->setContentsMargins(20, -1, 20, -1);
        auto *group = new QButtonGroup(box);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new QRadioButton(texts.at(i), box);
            buttons[i]->setObjectName(QLatin1String(name) + QString::number(i));
            buttons[i]->setStyleSheet(kRadioStyle);
            group->addButton(buttons[i]);
            row->addWidget(buttons[i]);
        }
    };
    auto *horizontal = new QGroupBox(this);
    horizontal->setObjectName(QStringLiteral("groupBox"));
    radios(horizontal, m_horizontal, "hrb",
        {QStringLiteral("水平居左  "), QStringLiteral("水平居中"), QStringLiteral("水平居右")});
    auto *vertical = new QGroupBox(this);
    vertical->setObjectName(QStringLiteral("groupBox_2"));
    radios(vertical, m_vertical, "vrb",
        {QStringLiteral("垂直居上"), QStringLiteral("垂直居中"), QStringLiteral("垂直居下")});

    auto *commit = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);

    auto *column = new QVBoxLayout;
    column->addWidget(label);
    auto *pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(30, 0, 30, 0);
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    column->addLayout(pathRow);
    auto *checks = new QHBoxLayout;
    checks->setContentsMargins(30, 34, 30, 0);
    checks->addWidget(m_fit);
    checks->addWidget(m_keepRatio);
    checks->addWidget(m_floating);
    column->addLayout(checks);
    column->addWidget(horizontal);
    column->addWidget(vertical);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("btnLayout"));
    buttons->setContentsMargins(0, 0, 0, 15);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(commit);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    auto *grid = new QGridLayout(this);
    grid->addLayout(column, 0, 0);

    connect(browse, &QPushButton::clicked, this, &YDKCellInsertImgWidget::doPreviewFile);
    connect(commit, &QPushButton::clicked, this, &YDKCellInsertImgWidget::doCommit);
    connect(cancel, &QPushButton::clicked, this, &YDKCellInsertImgWidget::doCancel);
    // The main style sheet styles buttons by these names.
    browse->setObjectName(QStringLiteral("pushButton"));
    // The browse button has this name too, so a lookup by object name cannot tell the two apart;
    // use the pointers.
    commit->setObjectName(QStringLiteral("pushButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The starting state: fitted, ratio free, not floating, centred both ways. Having one button
    // checked in each group from the start means doCommit() always finds an alignment.
    m_fit->setChecked(true);
    m_horizontal[1]->setChecked(true);
    m_vertical[1]->setChecked(true);
}

void YDKCellInsertImgWidget::doPreviewFile()
{
    // The frame lives on the stack and exec() blocks, so the file dialog, its child, is destroyed
    // with it on return. The chosen path must therefore be copied out by setPicture() before that.
    YDKDialog frame(true, parentWidget());
    frame.setFixedSize(743, 599);
    frame.setWindowFlags(frame.windowFlags() | Qt::Tool);
    auto *files = new QFileDialog(
        &frame, QString(), QString(), QStringLiteral("Supported File Type(*.gif *.bmp *.jpg *.jpeg)"));
    files->setStyleSheet(fileDialogButtonStyle());
    files->setFileMode(QFileDialog::ExistingFile);
    // Our own dialog inside the frame: the desktop's native one cannot be embedded.
    files->setOption(QFileDialog::DontUseNativeDialog);
    // A file dialog is a window of its own by default; this flag makes it an ordinary child that
    // the frame can hold.
    files->setWindowFlags(Qt::Widget);
    // Slots run in the order they were connected, so the path is stored before the frame closes.
    // Rejecting connects to the close alone, which leaves an earlier choice in place.
    connect(files, &QFileDialog::fileSelected, this, &YDKCellInsertImgWidget::setPicture);
    connect(files, &QFileDialog::fileSelected, &frame, &QWidget::close);
    connect(files, &QFileDialog::rejected, &frame, &QWidget::close);
    frame.setContentWidget(files);
    frame.setTitle(QStringLiteral("选择图片"));
    frame.exec();
}

void YDKCellInsertImgWidget::setPicture(const QString &path)
{
    // doCommit() reads this member and not the line edit, so the two are set together here.
    m_picturePath = path;
    m_path->setText(path);
}

void YDKCellInsertImgWidget::doCommit()
{
    // Without a container or a current control the insertion is skipped, and the panel still
    // closes below.
    QAxWidget *ocx = m_excelWidget ? m_excelWidget->getCurrentOcx() : nullptr;
    if (ocx && !m_picturePath.isEmpty()) {
        // The target is asked for at commit time, so the picture goes to the cell that is current
        // now and not to the one current when the panel opened. The calls below take the column
        // before the row.
        const int column = ocx->dynamicCall("GetCurrentCol()").toInt();
        const int row = ocx->dynamicCall("GetCurrentRow()").toInt();
        const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
        // The returned index stands for the picture in the calls below, so this has to come first.
        const int index = ocx->dynamicCall("AddImage(String)", m_picturePath).toInt();
        const int fit = fitCode(m_fit->isChecked(), m_keepRatio->isChecked());
        // A floating picture is placed without the fit code and the alignment; those settings are
        // used in the other branch.
        if (m_floating->isChecked()) {
            ocx->dynamicCall(
                "SetCellFloatImage(int, int, int, string, int)", column, row, sheet, QStringLiteral("a"), index);
        } else {
            // The codes run from 1 to 3 in button order: left or top 1, middle 2, right or bottom
            // 3. The default centre buttons thus send 2 and 2. Zero would mean that no button is
            // checked.
            int horizontal = 0, vertical = 0;
            for (int i = 0; i < 3; ++i) {
                if (m_horizontal[i]->isChecked())
                    horizontal = i + 1;
                if (m_vertical[i]->isChecked())
                    vertical = i + 1;
            }
            ocx->dynamicCall("SetCellImage(int, int, int, int, int, int, int)", column, row, sheet, index, fit,
                horizontal, vertical);
        }
    }
    close();
    emit closeWidget();
}

void YDKCellInsertImgWidget::doCancel()
{
    // Ends like doCommit() but without a call to the control, so the cell stays as it was.
    close();
    emit closeWidget();
}
