#include "YDKImportedFile.h"

#include "YDKProject.h"
#include "YDKServiceName.h"

namespace {
const QString kMarker = QStringLiteral("is_user_import_file");
} // namespace

namespace YDKImportedFile {

QString marker()
{
    return kMarker;
}

bool isImported(const QString &templateId)
{
    return templateId.contains(kMarker, Qt::CaseSensitive);
}

QString extensionOf(const QString &fileName)
{
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot) : QString();
}

QString templateIdFor(const QString &fileName)
{
    return kMarker + extensionOf(fileName);
}

QString extensionOfTemplateId(const QString &templateId)
{
    const int at = templateId.indexOf(kMarker);
    return at < 0 ? QString() : templateId.mid(at + kMarker.size());
}

QString copyPath(const YDKProject *project, const QString &nodeId, const QString &templateId, const char *operation)
{
    const QString name = nodeId + extensionOfTemplateId(templateId);
    if (!project || nodeId.isEmpty() || !YDKServiceName::accept(name, operation))
        return QString();
    return project->editPath() + name;
}

} // namespace YDKImportedFile
