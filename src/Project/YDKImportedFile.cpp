#include "YDKImportedFile.h"

#include "YDKImportMark.h"
#include "YDKProject.h"
#include "YDKServiceName.h"

namespace YDKImportedFile {

bool isImported(const QString &templateId)
{
    return YDKImportMark::marks(templateId);
}

QString extensionOf(const QString &fileName)
{
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot) : QString();
}

QString templateIdFor(const QString &fileName)
{
    return YDKImportMark::text() + extensionOf(fileName);
}

QString extensionOfTemplateId(const QString &templateId)
{
    const QString mark = YDKImportMark::text();
    const int at = templateId.indexOf(mark);
    return at < 0 ? QString() : templateId.mid(at + mark.size());
}

QString copyPath(const YDKProject *project, const QString &nodeId, const QString &templateId, const char *operation)
{
    const QString name = nodeId + extensionOfTemplateId(templateId);
    if (!project || nodeId.isEmpty() || !YDKServiceName::accept(name, operation))
        return QString();
    return project->editPath() + name;
}

} // namespace YDKImportedFile
