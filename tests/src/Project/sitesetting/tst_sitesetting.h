// The site setting's test class and the table, box and reply helpers its sources share.
#pragma once

#include "../ChooserWindow.h"
#include "DocumentStore.h"
#include "DoubleCrypto.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKCustomComboBox.h"
#include "YDKMessageBox.h"
#include "YDKPositionReplacement.h"
#include "YDKServerManager.h"
#include "YDKSiteChoseFrm.h"
#include "YDKSiteSettingForm.h"
#include "YDKSiteSettingFrm.h"
#include "YDKSpecialCharDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace sitesettingtest {

// The path a test gives to setRawReply to make loading the positions fail, as
// saveDropsAnEarlierNote does with a 500.
const QString kPositionPath = QStringLiteral("/api/v2/interface/getPosition");

inline QStringList rowsOf(const QTableWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, 0) ? table->item(row, 0)->text() : QStringLiteral("<none>"));
    return texts;
}

inline void setRows(QTableWidget *table, const QStringList &texts)
{
    // Dropping all rows first also deletes their items, so an empty list leaves the table empty.
    table->setRowCount(0);
    for (const QString &text : texts) {
        table->insertRow(table->rowCount());
        // The row just added is the last one: with two rows present, insertRow(2) makes three and
        // the item goes to row 2. The table takes ownership of it.
        table->setItem(table->rowCount() - 1, 0, new QTableWidgetItem(text));
    }
}

inline void choose(YDKCustomComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    // A failed check returns from this helper only; the calling test is marked failed but runs on.
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// Each entry is a floor value and a name, kept in the given order. isParent is the string "false",
// not a JSON boolean.
inline QByteArray positionsReply(const QList<QPair<QString, QString>> &entries)
{
    QJsonArray data;
    for (const auto &entry : entries)
        data.append(QJsonObject {{"floor", entry.first}, {"name", entry.second}, {"isParent", "false"}});
    const QJsonObject reply {{"state", "200"}, {"data", data}};
    return DoubleCrypto::documentReply(QJsonDocument(reply).toJson());
}

} // namespace sitesettingtest

class tst_SiteSetting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void loadsInReplyOrderWithDefaults_data();
    void loadsInReplyOrderWithDefaults();
    void floors_data();
    void floors();
    void simpleSegments_data();
    void simpleSegments();
    void advancedSegments_data();
    void advancedSegments();
    void circledNumbers_data();
    void circledNumbers();
    void symbolFileEncodings_data();
    void symbolFileEncodings();
    void circleStepAndInterval();
    void modeSwitches();
    void rowButtons();
    void collapsingSections();
    void specialCharacters();
    void savingReplacesAllPositions();
    void savingFailureIsShown_data();
    void savingFailureIsShown();
    void unfinishedSaveEndsAtNextOpening_data();
    void unfinishedSaveEndsAtNextOpening();
    void chooserFinishesOrDropsTheNote_data();
    void chooserFinishesOrDropsTheNote();
    void saveDropsAnEarlierNote();

private:
    void writeSymbols(const QByteArray &bytes);
    // Callers pass different project ids, since the note's path is derived from the id.
    void leaveUnfinishedSave(DocumentStore &store, const QString &projectId);
    // Keeps the stored order, which the comparisons rely on.
    static QStringList namesStored(const DocumentStore &store, const QString &projectId);

    ServiceDouble m_double;
    // The program folder chooserFinishesOrDropsTheNote switches back to after posing as another
    // computer.
    QTemporaryDir m_folder;
};
