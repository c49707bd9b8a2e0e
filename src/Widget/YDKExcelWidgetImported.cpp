// Files the user imported into the project tree (office documents, pictures), shown read-only in
// a tab of their own: no spreadsheet control, no controller, never saved.
#include "YDKExcelWidget.h"

#include "YDKImportedFile.h"
#include "YDKProject.h"
#include "YDKTabWidget.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QStringList kOfficeKinds
    = {QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx")};
const QStringList kPictureKinds
    = {QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("jpeg")};

} // namespace

void YDKExcelWidget::showImportedFile(const QString &path, const QString &name, const QString &templateText)
{
    m_currentTableName = extractFileNameNoExt(path);
    // The template text is the import mark followed by the file's extension with its dot.
    const QString kind = YDKImportedFile::extensionOfTemplateId(templateText).mid(1);
    const QString source = YDKImportedFile::copyPath(m_project, m_currentTableName, templateText, "showImportedFile");
    if (source.isEmpty())
        return;
    // Kinds are compared as stored: "GIF" is not a picture kind here.
    const bool office = kOfficeKinds.contains(kind, Qt::CaseSensitive);
    if (!office && !kPictureKinds.contains(kind, Qt::CaseSensitive))
        return;

    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    auto *scroll = new QScrollArea;
    scroll->setAlignment(Qt::AlignHCenter);
    pageLayout->addWidget(scroll);
    QAxWidget *host = nullptr;
    if (office) {
        auto *content = new QWidget;
        content->setMinimumWidth(1000);
        content->setMinimumHeight(1040);
        auto *row = new QHBoxLayout(content);
        // Hosted by whatever application is registered for the file's type; without one the
        // host stays empty.
        host = new QAxWidget(source);
        row->addWidget(host);
        scroll->setWidget(content);
    } else {
        auto *label = new QLabel;
        label->setAlignment(Qt::AlignHCenter);
        if (kind == QLatin1String("gif")) {
            auto *movie = new QMovie(source, QByteArray(), label);
            label->setMovie(movie);
            movie->start();
        } else {
            label->setPixmap(QPixmap(source));
        }
        scroll->setWidget(label);
    }
    const int tabIndex = m_tabWidget->addTab(page, QIcon(), name + QStringLiteral("  "));

    YDKExcelTabInfo info;
    info.filePath = path;
    info.filePath2 = path;
    info.ocx = host;
    info.importedFile = true;
    m_tabInfos.insert(qBound(0, tabIndex, m_tabInfos.size()), info);
}
