/*
 * Lets the user pick a stored stamp or upload a new one, hands it to the preview, and passes the
 * placed result on as a signal. Both ways meet in openPreview, and the preview's answer comes back
 * through previewConfirmed, which emits updateTable and closes the dialog. Tiles, paths and the
 * tile-to-path map are filled together in addTiles and must be shrunk together in deleteStamp. A
 * single delete button serves all stamp tiles by moving to the one under the mouse, so its parent
 * tells which stamp is meant. The tables are not changed here; the receivers of the signals do
 * that.
 */
#include "YDKStampSelectDlg.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKClickLabel.h"
#include "YDKDialog.h"
#include "YDKFileDialogStyle.h"
#include "YDKMessageBox.h"
#include "YDKStampPreviewDlg.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const int kTile = 156;
// Free border on each side of the picture: the icon gets 156 - 2 * 8 = 140 pixels each way.
const int kTileRim = 8;

QPushButton *sizedButton(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setFixedSize(100, 30);
    return button;
}

QFrame *dashedLine(QWidget *parent, const QRect &geometry, const QString &style)
{
    auto *line = new QFrame(parent);
    line->setGeometry(geometry);
    line->setStyleSheet(style);
    return line;
}

int centredX(int width)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A window 1024 wide on a screen 1920 wide starts at (1920 - 1024) / 2 = 448. Without a screen
    // the window starts at the left edge.
    return screen ? (screen->geometry().width() - width) / 2 : 0;
}

} // namespace

YDKStampSelectDlg::YDKStampSelectDlg(
    const QString &tablePath, QAxWidget *control, const QString &projectName, QWidget *parent)
    : QDialog(parent)
    , m_tablePath(tablePath)
    , m_control(control)
    , m_projectName(projectName)
{
    setFocusPolicy(Qt::NoFocus);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("YDKStampSelectDlg"));
    resize(934, 648);
    setWindowTitle(QStringLiteral("Dialog"));
    buildUi();
}

YDKStampSelectDlg::~YDKStampSelectDlg() = default;

QStringList YDKStampSelectDlg::stampFiles(const QString &folder)
{
    QStringList names;
    listFiles(folder, names);
    QStringList stamps;
    for (const QString &name : qAsConst(names)) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        // The comparison below is case-sensitive and looks only at the last extension: "a.b.jpg"
        // is listed, while "a.JPG" and a name without a dot are not.
        const QString extension = name.mid(dot + 1);
        if (extension == QLatin1String("gif") || extension == QLatin1String("bmp") || extension == QLatin1String("jpg")
            || extension == QLatin1String("jpeg"))
            stamps.append(name);
    }
    return stamps;
}

void YDKStampSelectDlg::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(46, 30, 46, 35);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(36, 0, 0, 0);
    auto *box = new QGroupBox;
    box->setFlat(true);
    box->setStyleSheet(QStringLiteral("margin-top: 1px; padding-top: -1px; background-color:#FFFFFF"));
    auto *radios = new QHBoxLayout(box);
    m_currentOnly = new QRadioButton(QStringLiteral("当前表"));
    m_currentOnly->setObjectName(QStringLiteral("findAndReplace"));
    // Both buttons end up under the same group box, where radio buttons exclude each other, so
    // reading m_currentOnly alone is enough to know the choice.
    m_currentOnly->setChecked(true);
    m_allTables = new QRadioButton(QStringLiteral("全部工程项目表"));
    m_allTables->setObjectName(QStringLiteral("findAndReplace"));
    radios->addWidget(m_currentOnly);
    radios->addSpacing(50);
    radios->addWidget(m_allTables);
    top->addWidget(box);
    top->addStretch();
    QPushButton *cancelStampButton = sizedButton(QStringLiteral("取消图章"), QStringLiteral("cancelButton"));
    connect(cancelStampButton, &QPushButton::clicked, this, &YDKStampSelectDlg::cancelStamp);
    top->addWidget(cancelStampButton);
    outer->addLayout(top);

    auto *scroll = new QScrollArea;
    scroll->setStyleSheet(QStringLiteral("background-color:#F9F9F9;border:1px solid #DCDCDC"));
    scroll->setWidgetResizable(true);
    m_content = new QWidget;
    m_content->setStyleSheet(QStringLiteral("QWidget{border:0px}"));
    // Created before addTiles, which installs the event filter that moves this button about. It
    // starts under m_content and returns there whenever a tile is deleted.
    m_deleteButton = new QPushButton(m_content);
    m_deleteButton->setFixedSize(16, 16);
    m_deleteButton->setStyleSheet(
        QStringLiteral("QPushButton{border:none;background:transparent;border-image: url(:/res/Icons/closeBtn.png)} "
                       "QPushButton:hover{border-image: url(:/res/Icons/closeBtn_hover.png)}"));
    m_deleteButton->hide();
    connect(m_deleteButton, &QPushButton::clicked, this, &YDKStampSelectDlg::deleteStamp);
    addTiles();
    scroll->setWidget(m_content);
    outer->addWidget(scroll);

    outer->addSpacing(10);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton *ok = sizedButton(QStringLiteral("确定"), QStringLiteral("pushButton"));
    connect(ok, &QPushButton::clicked, this, &YDKStampSelectDlg::confirmed);
    QPushButton *cancel = sizedButton(QStringLiteral("取消"), QStringLiteral("cancelButton"));
    // Closes without updateTable or a delete signal, so the tables stay as they are. Stamps
    // deleted from the folder before this are gone all the same.
    connect(cancel, &QPushButton::clicked, this, [this] {
        emit closeDialog();
        close();
    });
    bottom->addWidget(ok);
    bottom->addSpacing(20);
    bottom->addWidget(cancel);
    outer->addLayout(bottom);
}

void YDKStampSelectDlg::addTiles()
{
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(38, 28, 38, 45);
    m_group = new QButtonGroup(this);
    // The group unchecks the former tile when another is clicked; the upload tile is not part of
    // it and never counts as a selection.
    m_group->setExclusive(true);
    const QString folder = stampFolder();
    for (const QString &name : stampFiles(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        auto *tile = new QPushButton;
        tile->setCheckable(true);
        tile->setFixedSize(kTile, kTile);
        tile->setStyleSheet(
            QStringLiteral("QPushButton{background:white;border:1px solid #DCDCDC;} "
                           "QPushButton:checked{background:gray;} QPushButton:hover{background:lightgray;}"));
        tile->installEventFilter(this);
        // The picture leaves a rim of the tile free, so the grey of the chosen and the hovered
        // tile shows around an opaque scan; it keeps its proportions.
        const QSize iconSize(kTile - 2 * kTileRim, kTile - 2 * kTileRim);
        const QPixmap picture = QPixmap(path);
        // A file that cannot be read as a picture still gets its tile, only without an icon, so it
        // can be seen and deleted.
        if (!picture.isNull())
            tile->setIcon(QIcon(picture.scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        tile->setIconSize(iconSize);
        // The id is the tile's index at this moment: 0, 1, 2 and so on. Deleting a tile shifts the
        // list but not the ids, so later code must go from id to tile through the group and not
        // through m_tiles.
        m_group->addButton(tile, m_tiles.size());
        m_tiles.append(tile);
        m_paths.append(path);
        m_tilePaths.insert(tile, path);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &YDKStampSelectDlg::existStampBtnClicked);

    // Four tiles to a row: with 6 tiles, row 0 takes indexes 0 to 3, row 1 takes 4 and 5, and the
    // loop ends at row 2 because 8 is not below 6. With no stamps no row is made.
    for (int row = 0; row * 4 < m_tiles.size(); ++row) {
        auto *line = new QHBoxLayout;
        line->setSpacing(45);
        for (int i = row * 4; i < qMin(m_tiles.size(), row * 4 + 4); ++i)
            line->addWidget(m_tiles.at(i));
        line->addStretch();
        column->addLayout(line);
        column->addSpacing(40);
    }

    auto *upload = new QHBoxLayout;
    upload->setContentsMargins(0, 20, 10, 20);
    auto *uploadTile = new QPushButton;
    uploadTile->setFixedSize(kTile, kTile);
    uploadTile->setStyleSheet(QStringLiteral(
        "QPushButton:hover{background-color:lightgray} QPushButton{background:white;border:1px solid #DCDCDC;}"));
    const QString dashTop = QStringLiteral("QFrame{border-top:2px dashed rgb(220, 220, 220)}");
    // Two thin frames cross in the middle of the tile as a dashed plus sign. QRect includes both
    // corner points, so this one is 127 wide and 2 high.
    dashedLine(uploadTile, QRect(QPoint(15, 78), QPoint(141, 79)), dashTop);
    dashedLine(uploadTile, QRect(QPoint(78, 15), QPoint(79, 141)),
        QStringLiteral("QFrame{border-left:2px dashed rgb(220, 220, 220)}"));
    connect(uploadTile, &QPushButton::clicked, this, &YDKStampSelectDlg::addStamp);
    upload->addWidget(uploadTile);
    upload->addSpacing(40);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(10, 40, 10, 20);
    texts->setSpacing(20);
    // The caption uploads too, as the tile beside it does.
    auto *caption = new YDKClickLabel;
    caption->setText(QStringLiteral("上传图章"));
    caption->setCursor(Qt::PointingHandCursor);
    connect(caption, &YDKClickLabel::clicked, this, &YDKStampSelectDlg::addStamp);
    caption->setStyleSheet(QStringLiteral("border:0px; font:75 22px; color:#898989"));
    QFont font = caption->font();
    font.setFamily(QStringLiteral("微软雅黑"));
    caption->setFont(font);
    auto *line = new QFrame;
    line->setFixedSize(450, 2);
    line->setStyleSheet(dashTop);
    auto *formats = new QLabel(QStringLiteral("格式:JPG、GIF、BMP(文件大小不要超过2MB)"));
    formats->setStyleSheet(QStringLiteral("border:0px; font:18px; color:#898989"));
    texts->addWidget(caption);
    texts->addWidget(line);
    texts->addWidget(formats);
    texts->addStretch();
    upload->addLayout(texts);
    upload->addStretch();
    column->addLayout(upload);
    column->addStretch();
}

bool YDKStampSelectDlg::eventFilter(QObject *watched, QEvent *event)
{
    auto *tile = qobject_cast<QPushButton *>(watched);
    // The filter sees only objects it was installed on, and a tile already taken out of m_tiles is
    // passed over.
    if (tile && m_tiles.contains(tile)) {
        if (event->type() == QEvent::Enter) {
            // setParent hides a widget, so show has to come after it. An x of 140 puts the 16
            // pixel button flush with the right edge of the 156 pixel tile.
            m_deleteButton->setParent(tile);
            m_deleteButton->move(140, 0);
            m_deleteButton->show();
            m_deleteButton->raise();
        } else if (event->type() == QEvent::Leave) {
            m_deleteButton->hide();
        }
    }
    // The event is passed on in either case, so the tile still gets it and can draw its hover
    // colour.
    return QDialog::eventFilter(watched, event);
}

void YDKStampSelectDlg::existStampBtnClicked(int id)
{
    auto *tile = qobject_cast<QPushButton *>(m_group->button(id));
    // An unknown id is ignored, and a click on the tile already chosen changes nothing: it cannot
    // be deselected this way.
    if (!tile || tile == m_selected)
        return;
    if (m_selected)
        m_selected->setChecked(false);
    m_selected = tile;
    // Checking the new tile makes the exclusive group release the old one, so the tiles look right
    // even when this slot is called without a click.
    m_selected->setChecked(true);
}

void YDKStampSelectDlg::deleteStamp()
{
    // Any answer other than 1024 leaves file and tile untouched.
    if (YDKMessageBox::showQuestion(QStringLiteral("确定要删除此图章?"), this) != 1024)
        return;
    // The delete button sits on the tile last hovered, so its parent is the stamp to delete, which
    // need not be the selected one. Under m_content it belongs to no tile and nothing happens.
    auto *tile = qobject_cast<QPushButton *>(m_deleteButton->parentWidget());
    if (!tile || !m_tiles.contains(tile))
        return;
    // The path is looked up by tile before the map entry goes; it is still needed for m_paths and
    // for the file.
    const QString path = m_tilePaths.value(tile);
    m_tilePaths.remove(tile);
    m_tiles.removeOne(tile);
    m_paths.removeOne(path);
    if (!path.isEmpty())
        deleteFile(path);
    // The delete button must leave the tile before the tile is deleted, or it would be destroyed
    // along with it, in the middle of its own clicked signal.
    m_deleteButton->setParent(m_content);
    m_deleteButton->hide();
    m_deleteButton->move(0, 0);
    // Without this reset m_selected would point to a deleted tile, and the next click or
    // confirmation would use it.
    if (m_selected == tile)
        m_selected = nullptr;
    m_group->removeButton(tile);
    delete tile;
}

void YDKStampSelectDlg::confirmed()
{
    // The dialog stays open here: it closes only after the preview reports a save, so a cancelled
    // preview leads back to the tiles.
    if (m_selected && m_tilePaths.contains(m_selected))
        openPreview(m_tilePaths.value(m_selected));
    else
        YDKMessageBox::showInfo(QStringLiteral("请选择已经存在的图章或重新上传"), this);
}

void YDKStampSelectDlg::addStamp()
{
    // QPointer turns null if the frame is destroyed while exec runs, and deleting a null pointer
    // does nothing.
    QPointer<YDKDialog> frame = new YDKDialog(true, this);
    frame->setWindowFlags(frame->windowFlags() | Qt::Tool);
    frame->setGeometry(centredX(743), 100, 743, 600);
    frame->setTitle(QStringLiteral("打开"));
    auto *files
        = new QFileDialog(frame, QString(), QString(), QStringLiteral("Supported File Type(*.gif *.bmp *.jpg *.jpeg)"));
    files->setStyleSheet(fileDialogButtonStyle());
    files->setFileMode(QFileDialog::ExistingFile);
    files->setOption(QFileDialog::DontUseNativeDialog);
    QString chosen;
    // Capturing chosen by reference works because exec below does not return until the frame is
    // closed, so the variable outlives the use of the dialog. It stays empty when the user
    // cancels.
    connect(files, &QFileDialog::fileSelected, frame, [&chosen, frame](const QString &file) {
        chosen = file;
        frame->close();
    });
    connect(files, &QFileDialog::rejected, frame, &QWidget::close);
    frame->setContentWidget(files);
    frame->exec();
    // The file dialog goes first, and its file-name completion list with it: left open, the list
    // would lie over the preview and take its first click.
    delete frame.data();
    if (!chosen.isEmpty())
        previewAfterAddStamp(chosen);
}

void YDKStampSelectDlg::previewAfterAddStamp(const QString &picture)
{
    // The picture is passed on from where it lies; the preview makes the copy in the stamp folder.
    openPreview(picture);
}

void YDKStampSelectDlg::openPreview(const QString &picture)
{
    // The preview opens on the sheet now shown in the caller's control, or on sheet 0 when there
    // is no control.
    const int sheet = m_control ? m_control->dynamicCall("GetCurSheet()").toInt() : 0;
    QPointer<YDKDialog> frame = new YDKDialog(false, this);
    // Hangs the frame under this dialog's parent. previewConfirmed closes this dialog while the
    // frame is still running, and this way the frame is not a child of the window being closed.
    frame->setParent(parentWidget(), frame->windowFlags() | Qt::Tool);
    frame->setGeometry(centredX(1024), 120, 1024, 800);
    frame->setTitle(QStringLiteral("图章显示效果及裁切"));
    auto *preview = new YDKStampPreviewDlg(m_tablePath, picture, m_projectName, sheet, frame);
    // The preview emits saveConfirm before closeDialog, so previewConfirmed has run by the time
    // the frame is told to close.
    connect(preview, &YDKStampPreviewDlg::saveConfirm, this, &YDKStampSelectDlg::previewConfirmed);
    connect(preview, &YDKStampPreviewDlg::closeDialog, frame, &QWidget::close);
    frame->setContentWidget(preview);
    frame->exec();
    delete frame.data();
}

void YDKStampSelectDlg::previewConfirmed(const QString &path, const QPoint &p1, const QPoint &p2)
{
    // The copy may have failed, and a second point of (0, 0) means that no stamp was on the sheet;
    // in both cases no table is updated, but the dialog still closes.
    if (fileExists(path) && p2 != QPoint(0, 0))
        emit updateTable(m_currentOnly->isChecked(), path, p1, p2);
    emit closeDialog();
    close();
}

void YDKStampSelectDlg::cancelStamp()
{
    // Read once before the question, so the question asked and the signal sent speak of the same
    // scope.
    const bool currentOnly = m_currentOnly->isChecked();
    const QString question = currentOnly ? QStringLiteral("确定删除当前表格中的图章？")
                                         : QStringLiteral("确定删除当前工程所有表格中的图章？");
    if (YDKMessageBox::showQuestion(question, parentWidget()) != 1024)
        return;
    // Exactly one of the two signals goes out, and it goes before closeDialog. The stamp files in
    // the folder are not touched.
    if (currentOnly)
        emit deleteCurTable();
    else
        emit deleteAllTable();
    emit closeDialog();
    close();
}
