// A table file made from a template of the demo library, for tests that open tables.
#pragma once

#include "CellDocument.h"
#include "YDKTableFile.h"

#include <QString>
#include <functional>

// Writes the template's document (changed by edit first, when given) and configuration to
// path; answers path, or an empty text when the template cannot be read or the file written.
inline QString writeTemplateCopy(
    const QString &templatePath, const QString &path, const std::function<void(CellWorkbook &)> &edit = {})
{
    QByteArray document, config;
    if (!readTableFile(templatePath, document, config))
        return QString();
    CellWorkbook book;
    if (!CellDocument::load(document, &book))
        return QString();
    if (edit)
        edit(book);
    return writeTableFile(CellDocument::save(book), config, path) ? path : QString();
}
