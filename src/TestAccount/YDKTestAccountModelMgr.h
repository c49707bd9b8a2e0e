// The process-wide keeper of the open project's test ledger: owns the concrete and mortar
// models and the project's reminder settings between init and release, reloads both models
// from the document service on the minute timer, marks entries close to their testing age or
// accumulated temperature and pops up the warning dialog.
#pragma once

#include "YDKTestAccountEvent.h"

#include <QString>

#include <functional>

class YDKSytConfig;
class YDKTestAccountModel;
class YDKTestAccountTime;
class YDKWarringDialog;

class YDKTestAccountModelMgr : public YDKTestAccountEvent
{
    Q_OBJECT
public:
    static YDKTestAccountModelMgr *instance();
    ~YDKTestAccountModelMgr() override;

    // Creates the mortar model, the concrete model and the project's settings, sets the refresh
    // countdown to 0 and starts the minute timer. Called when a project's tool page is built.
    // city gives the project's city at each load (the accumulated temperatures come from its
    // weather); without it, or while it is empty, they are left as stored.
    void init(const QString &projectId, std::function<QString()> city = {});
    // Deletes the models and the settings and stops the timer; the project id stays.
    void release();

    // The concrete model for "混凝土", the mortar model for "砂浆", null otherwise and outside
    // init..release.
    YDKTestAccountModel *modelOf(const QString &material) const;
    YDKSytConfig *sytConfig() const { return m_config; }
    QString projectId() const { return m_projectId; }
    YDKTestAccountTime *timer() const { return m_timer; }

    // Refreshes on the first call and then on every 61st.
    void onTimeTick() override;
    // Reloads both models (mortar first), brings the accumulated temperatures up to date,
    // evaluates their warnings and shows the dialog when there are any. Deferred while an entry editor is open (see
    // editorOpened).
    void refresh();
    // A first load: refreshes when neither model has an entry.
    void refreshIfEmpty();
    // Marks the model's entries and sets its "temp_Warring" and "arr_Warring" properties to
    // whether this pass found any; adds to the warning count. A model without entries gets both
    // properties false, so warnings of an earlier pass do not linger.
    void evaluateWarnings(YDKTestAccountModel *model);
    // Re-marks both models after a settings change; shows no dialog.
    void reevaluateAll();
    // Counts the accumulated temperature of every same-condition entry without a report date that
    // has not reached 600 yet, from its making date to today in the project's weather, as its day
    // table does, and stores a changed one in the model and on the service. So an entry whose
    // table was never opened still gets its temperature and its reminder.
    void accumulateTemperatures(YDKTestAccountModel *model);
    int warningCount() const { return m_warningCount; }

    // An entry editor writes into its row by number and then sends that row: a refresh in
    // between would re-order the rows under it. While any editor is open a refresh waits (the
    // countdown stays at 0) and runs when the last one closes.
    void editorOpened();
    void editorClosed();
    int openEditors() const { return m_openEditors; }

    void setDialogSuppressed(bool suppressed) { m_dialogSuppressed = suppressed; }
    bool dialogSuppressed() const { return m_dialogSuppressed; }
    // Shows a new warning dialog at the bottom right of the primary screen when either model has
    // a warning; an earlier dialog stays. Does nothing while suppressed or without models.
    void showWarningDialog();
    // Deletes the last dialog shown, if any.
    void closeWarningDialog();
    YDKWarringDialog *warningDialog() const { return m_warningDialog; }

public slots:
    // Forgets the remembered dialog when it is the one destroyed (or when called directly).
    void onMsgBoxClose();

private:
    YDKTestAccountModelMgr();
    void reload(YDKTestAccountModel *model, const QString &material);

    YDKTestAccountModel *m_mortar = nullptr;
    YDKTestAccountModel *m_concrete = nullptr;
    QString m_projectId;
    std::function<QString()> m_city;
    YDKTestAccountTime *m_timer = nullptr;
    YDKWarringDialog *m_warningDialog = nullptr;
    YDKSytConfig *m_config = nullptr;
    int m_countdown = 0;
    int m_warningCount = 0;
    bool m_dialogSuppressed = false;
    int m_openEditors = 0;
    bool m_refreshPending = false;
};
