// Stores a table's relation group (the related tables the document service lists under it)
// and tells the user when the service did not take it, so that no caller goes on as if the
// group were kept. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace YDKTableRelations {

// The message shown when the service did not store a relation group.
extern const QString kSaveFailedText;

// Saves ids as the relation list of tableId. true when the service confirmed it; otherwise
// shows kSaveFailedText over parent and returns false. The tables themselves stay as they are.
bool save(const QString &tableId, const QStringList &ids, QWidget *parent);

// How many groups this program has sent to the service so far (stored or not: a refused reply
// may still have been stored). A reader that keeps groups it read reads them again once this
// changes.
int sentGroups();

} // namespace YDKTableRelations
