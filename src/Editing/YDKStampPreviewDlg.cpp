/*
 * Shows a table document in an embedded control and lets the user place a stamp picture on it. The
 * constructor settles which picture file to use, loads the document, builds the window around the
 * control and then lays the stamp on the sheet. Saving reads the image's position back from the
 * control and sends it out with the picture's path; the table file itself is not written here. The
 * stamp's path also supplies the name under which the image is found in the sheet, so placing and
 * saving must derive it the same way.
 */
#include "YDKStampPreviewDlg.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKConstants.h"
#include "YDKException.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QString stampFolder()
{
    return exePath() + QStringLiteral("stamp");
}

QString stampImageName(const QString &picture)
{
    // lastIndexOf gives -1 for a missing delimiter, so a bare file name is taken whole from
    // position 0. "D:\pics/seal.v2.png" gives "seal.v2", since only the last extension is cut off.
    const int slash = qMax(picture.lastIndexOf(QLatin1Char('/')), picture.lastIndexOf(QLatin1Char('\\')));
    const QString file = picture.mid(slash + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? file : file.left(dot);
}

namespace {

QString folderOf(const QString &path)
{
    int cut = path.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : path.left(cut);
}

QLabel *textLabel(const QString &text, const QString &style, int points)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(style);
    QFont font = label->font();
    font.setPointSize(points);
    label->setFont(font);
    return label;
}

} // namespace

YDKStampPreviewDlg::YDKStampPreviewDlg(
    const QString &tablePath, const QString &picture, const QString &projectName, int sheet, QWidget *parent)
    : QDialog(parent)
    , m_tablePath(tablePath)
    , m_picture(picture)
    , m_sheet(sheet)
    , m_projectName(projectName)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // A picture already in the stamp folder is used in place, any other through a copy. dropCopy
    // later tells the two cases apart by comparing m_stampPath with m_picture.
    m_stampPath = folderOf(picture).compare(stampFolder(), Qt::CaseInsensitive) == 0 ? picture : copyToStampFolder();

    m_control = new QAxWidget;
    m_control->setControl(kCellControlClassId);
    m_control->dynamicCall("LocalizeControl(int)", 2052);
    QByteArray document, config;
    readTableFile(tablePath, document, config);
    if (m_control->dynamicCall("ReadFromBuffer(QVariant)", QVariant(document)).toInt() < 0) {
        // The destructor does not run for an object whose constructor throws, so the control and
        // the copy have to go here, before the throw.
        delete m_control;
        m_control = nullptr;
        dropCopy();
        throw YDKException(kTextFileOpenFailed);
    }
    m_control->dynamicCall("SetRowHidden(int, int)", 0, 0);
    m_control->dynamicCall("SetColHidden(int, int)", 0, 0);
    m_control->dynamicCall("SetWorkbookReadonly(bool)", true);
    m_control->dynamicCall("SetCurSheet(int)", sheet);
    buildUi();
    placeStamp();
}

YDKStampPreviewDlg::~YDKStampPreviewDlg()
{
    // A deleted widget takes itself out of its parent, so the base class does not meet the control
    // again when it deletes its children.
    delete m_control;
}

QString YDKStampPreviewDlg::copyToStampFolder() const
{
    const QString file
        = m_picture.mid(qMax(m_picture.lastIndexOf(QLatin1Char('/')), m_picture.lastIndexOf(QLatin1Char('\\'))) + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : file.mid(dot + 1);
    forceDirectories(stampFolder());
    // The new id is the copy's base name and so, through stampImageName, also the name of the
    // image in the table.
    const QString target = stampFolder() + QLatin1Char('/') + newTableId() + QLatin1Char('.') + extension;
    copyFile(m_picture, target, true);
    return target;
}

void YDKStampPreviewDlg::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(26, 26, 60, 30);
    auto *scroll = new QScrollArea;
    scroll->setStyleSheet(QStringLiteral("QScrollArea{border:1px solid #DCDCDC; background:#F9F9F9}"));
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setStyleSheet(QStringLiteral("QWidget{border:0px}"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 60, 30);

    auto *top = new QHBoxLayout;
    auto *thumb = new QLabel;
    thumb->setFixedSize(100, 100);
    thumb->setStyleSheet(QStringLiteral("QLabel{border:1px solid #DCDCDC; background:white}"));
    const QPixmap pixmap(m_picture);
    // The thumbnail is stretched to the square without keeping its proportions; a picture that
    // cannot be read leaves an empty frame.
    if (!pixmap.isNull())
        thumb->setPixmap(pixmap.scaled(100, 100, Qt::IgnoreAspectRatio));
    top->addWidget(thumb);
    top->addSpacing(50);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 15, 0, 0);
    texts->addWidget(
        textLabel(QStringLiteral("项目:") + m_projectName + QStringLiteral("项目表已覆盖(左边是图片的预览图)"),
            QStringLiteral("color:#898989"), 12));
    texts->addSpacing(30);
    texts->addWidget(
        textLabel(QStringLiteral("您可以预览到图章效果,是否是透明及在表中效果"), QStringLiteral("color:#A3A3A3"), 10));
    texts->addWidget(textLabel(QStringLiteral("修改完成后点击保存即可。"), QStringLiteral("color:#A3A3A3"), 10));
    texts->addStretch();
    top->addLayout(texts);
    top->addSpacing(200);
    auto *buttons = new QVBoxLayout;
    auto *save = new QPushButton(QStringLiteral("保存"));
    save->setObjectName(QStringLiteral("pushButton"));
    save->setFixedSize(100, 30);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFixedSize(100, 30);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    top->addStretch();
    connect(save, &QPushButton::clicked, this, &YDKStampPreviewDlg::onBtnSaveClicked);
    connect(cancel, &QPushButton::clicked, this, &YDKStampPreviewDlg::onBtnCancelClicked);

    column->addLayout(top);
    column->addSpacing(23);
    m_control->setFixedHeight(550);
    // The control was created without a parent; the layout puts it under the content widget.
    column->addWidget(m_control);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

void YDKStampPreviewDlg::placeStamp()
{
    // onBtnSaveClicked asks for the image by this same name, so both must take it from
    // m_stampPath.
    const QString name = stampImageName(m_stampPath);
    // The table already carries this stamp where the user put it: it stays there, to be kept or
    // moved, and is not sent back to the middle.
    QVariantList shown {m_sheet, name, 0, 0, 0, 0};
    if (m_control->dynamicCall("GetFloatImagePos(int, QString, int&, int&, int&, int&)", shown).toInt() == 1
        && shown.value(4).toInt() > 0 && shown.value(5).toInt() > 0)
        return;
    const int id = m_control->dynamicCall("AddImage(QString)", m_stampPath).toInt();
    if (id == -1)
        return;
    // The image is first tied to a cell and moved to its real place below, once the sheet has been
    // measured.
    m_control->dynamicCall("SetCellFloatImage(int, int, int, QString, int)", 1, 1, m_sheet, name, id);
    const int rows = m_control->dynamicCall("GetRows(int)", m_sheet).toInt();
    const int cols = m_control->dynamicCall("GetCols(int)", m_sheet).toInt();
    int height = 0, width = 0;
    // Sums the heights of all rows, and then the widths of all columns, from index 0. Widths
    // adding up to 800 and heights adding up to 500 give the position 400, 250.
    for (int r = 0; r < rows; ++r)
        height += m_control->dynamicCall("GetRowHeight(int, int, int)", 1, r, m_sheet).toInt();
    for (int c = 0; c < cols; ++c)
        width += m_control->dynamicCall("GetColWidth(int, int, int)", 1, c, m_sheet).toInt();
    m_control->dynamicCall(
        "MoveFloatImage(int, QString, int, int, int, int)", m_sheet, name, width / 2, height / 2, -1, -1);
}

void YDKStampPreviewDlg::dropCopy()
{
    // Equal paths mean that the picture was in the stamp folder all along; it is the kept stamp
    // itself and must not be deleted.
    if (m_stampPath.compare(m_picture, Qt::CaseInsensitive) != 0)
        deleteFile(m_stampPath);
}

void YDKStampPreviewDlg::onBtnSaveClicked()
{
    QVariantList args {m_sheet, stampImageName(m_stampPath), 0, 0, 0, 0};
    // dynamicCall writes the results back into args, so entries 2 to 5 hold the two points
    // afterwards. The call has to come before CloseFile, while the document is still loaded.
    m_control->dynamicCall("GetFloatImagePos(int, QString, int&, int&, int&, int&)", args);
    const QPoint p1(args.value(2).toInt(), args.value(3).toInt());
    const QPoint p2(args.value(4).toInt(), args.value(5).toInt());
    m_control->dynamicCall("CloseFile()");
    // A second point of (0, 0) counts as no stamp on the sheet, so the copy goes. saveConfirm is
    // still emitted, and its receiver has to check the point as well.
    if (p2 == QPoint(0, 0))
        dropCopy();
    emit saveConfirm(m_stampPath, p1, p2);
    emit closeDialog();
    close();
}

void YDKStampPreviewDlg::onBtnCancelClicked()
{
    // No saveConfirm is sent on this path, so the receiver learns only that the window closes.
    dropCopy();
    emit closeDialog();
    close();
}
