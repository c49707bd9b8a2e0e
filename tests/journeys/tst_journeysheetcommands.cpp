// Sheet commands (前插表页, 表页排序, 删除表页) taken back and made again on the inspection-lot form:
// the form, its checks and its active cell stand as before each time.
#include "tst_journeyclipboard.h"

// 前插表页 from the sheet tabs' menu taken back with Ctrl+Z; then taken back, made again with
// Ctrl+Y and the new sheet deleted with 删除表页: each time the form stands first again and its
// checks with it, a value outside the tolerance marked and counted, a text refused.
void tst_JourneyClipboard::sheetCommandsTakenBack()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(lot->controlObject())->view());
    QTabBar *tabs = view->tabBar();
    const int sheets = lot->dynamicCall("GetTotalSheets()").toInt();
    const QString form = tabs->tabText(0);
    auto onTab = [&](int index, const QString &entry) { return chooseOnSheetTab(tabs, index, entry); };
    auto formChecked = [&](const char *after) {
        // The tabs follow the sheets once the key's turn is over.
        const bool back = QTest::qWaitFor([&] { return tabs->count() == sheets && tabs->tabText(0) == form; }, 10000);
        if (!back || lot->dynamicCall("GetTotalSheets()").toInt() != sheets)
            return QStringLiteral("%1: the form is not first of %2 sheets (%3: %4)")
                .arg(after)
                .arg(sheets)
                .arg(lot->dynamicCall("GetTotalSheets()").toInt())
                .arg(sheetTabs(tabs));
        const QString before = text(lot, 11, 13);
        if (!typeIntoCell(lot, {11, 13}, QStringLiteral("9")))
            return QStringLiteral("%1: 9 not typed").arg(after);
        QStringList wrong = untilRight([&] {
            QStringList found = recordDisagreements(lot);
            if (!marked(lot, 11, 13))
                found.prepend(QStringLiteral("9 in the ±5 row stands unmarked"));
            return found;
        });
        {
            ExpectedBoxes refusal({QStringLiteral("只能输入数字")});
            if (typeIntoCell(lot, {12, 13}, QStringLiteral("abc")) || text(lot, 12, 13) == QStringLiteral("abc"))
                wrong.prepend(QStringLiteral("abc accepted"));
            if (!QTest::qWaitFor([&] { return refusal.answered.size() == 1; }, 10000))
                wrong.prepend(QStringLiteral("abc refused without a word"));
        }
        // The typed 9 taken back: the form as it was.
        if (!pressOnTable(lot, Qt::Key_Z) || text(lot, 11, 13) != before)
            wrong.prepend(QStringLiteral("the typed 9 stays"));
        return wrong.isEmpty() ? QString() : QString::fromUtf8(after) + QLatin1Char('\n') + wrong.join('\n');
    };

    QVERIFY(onTab(0, QStringLiteral("前插表页")));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), sheets + 1, 10000);
    QCOMPARE(tabs->tabText(1), form);
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QString failed = formChecked("前插表页, Ctrl+Z");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // Again, and made again: a typed value ends what Ctrl+Y can make again.
    QVERIFY(onTab(0, QStringLiteral("前插表页")));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), sheets + 1, 10000);
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), sheets, 10000);
    QVERIFY(pressOnTable(lot, Qt::Key_Y));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), sheets + 1, 10000);
    QCOMPARE(tabs->tabText(1), form);
    QVERIFY(onTab(0, QStringLiteral("删除表页")));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), sheets, 10000);
    failed = formChecked("前插表页, Ctrl+Z, Ctrl+Y, 删除表页 of the new sheet");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-sheets"));
}

// The user stands on the form at a measured value: Ctrl+Z of 前插表页 and of 表页排序, and
// Ctrl+Y of 删除表页, leave the form's tab current with its cell active and in view, and the
// next typed value lands in the form, checked (no click before it).
void tst_JourneyClipboard::sheetCommandsTakenBackKeepTheForm()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(lot->controlObject())->view());
    QTabBar *tabs = view->tabBar();
    const QString form = tabs->tabText(0);
    const QPoint at(11, 13);
    QVERIFY(clickCell(lot, at));
    // Where the form stands once the screen follows paper's row heights: they come a moment
    // after the user pauses (on a busy machine only after the click) and may carry the cell out
    // of view, where the user scrolls to it again.
    QVERIFY(QTest::qWaitFor([&] { return view->paperVerdictsCurrent(); }, 10000));
    QVERIFY(clickCell(lot, at));
    // Where the form shows the cell when the user chooses the next sheet command: typing on
    // with Return moves down and may scroll a row, so it is taken again each time the user
    // stands on the cell.
    QRect shownAt = view->cellRect(at.x(), at.y());
    QVERIFY(!shownAt.isEmpty());
    auto standOnCell = [&] {
        if (!clickCell(lot, at) || !QTest::qWaitFor([&] { return view->paperVerdictsCurrent(); }, 10000))
            return false;
        shownAt = view->cellRect(at.x(), at.y());
        return !shownAt.isEmpty();
    };
    auto formTab = [&] {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == form)
                return i;
        }
        return -1;
    };
    auto onTab = [&](int index, const QString &entry) { return chooseOnSheetTab(tabs, index, entry); };
    auto shown = [](const QRect &r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // What is wrong with the form as the current sheet, or an empty text.
    auto formCurrent = [&](const char *after) {
        // The form comes back current, its cell active and scrolled where it was: waited for as a
        // whole, since a busy machine may restore the scrolling a moment after the tab.
        const auto isCurrent = [&] {
            return formTab() >= 0 && tabs->currentIndex() == formTab()
                && lot->dynamicCall("GetCurSheet()").toInt() == formTab();
        };
        static_cast<void>(QTest::qWaitFor(
            [&] {
                return isCurrent()
                    && QPoint(lot->dynamicCall("GetCurrentCol()").toInt(), lot->dynamicCall("GetCurrentRow()").toInt())
                    == at
                    && view->cellRect(at.x(), at.y()) == shownAt;
            },
            10000));
        const bool current = isCurrent();
        if (!current)
            return QStringLiteral("%1: the tab %2 of %3 is current, not the form's")
                .arg(after)
                .arg(tabs->currentIndex())
                .arg(sheetTabs(tabs));
        const QPoint active(lot->dynamicCall("GetCurrentCol()").toInt(), lot->dynamicCall("GetCurrentRow()").toInt());
        if (active != at)
            return QStringLiteral("%1: the active cell is (%2,%3)").arg(after).arg(active.x()).arg(active.y());
        if (view->cellRect(at.x(), at.y()) != shownAt)
            return QStringLiteral("%1: the form is scrolled elsewhere (the cell at %2, was at %3)")
                .arg(after)
                .arg(shown(view->cellRect(at.x(), at.y())), shown(shownAt));
        return QString();
    };
    // The keys go to the active cell, as a person types on after the key.
    auto typedIntoForm = [&](const char *after) {
        QString wrong = formCurrent(after);
        if (!wrong.isEmpty())
            return wrong;
        const int sheet = formTab();
        typeKeys(QStringLiteral("9"));
        if (!pressKey(Qt::Key_Return))
            return QStringLiteral("%1: nothing has the keyboard").arg(after);
        QStringList found = untilRight([&] {
            QStringList wrong;
            if (lot->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), sheet).toString()
                != QLatin1String("9"))
                wrong << QStringLiteral("the typed 9 is not in the form");
            if (!marked(lot, at.x(), at.y()))
                wrong << QStringLiteral("9 in the ±5 row stands unmarked");
            return wrong << recordDisagreements(lot);
        });
        // The 9 taken back, the form as it was; the user stands on the cell again.
        if (!pressOnTable(lot, Qt::Key_Z) || text(lot, at.x(), at.y()) == QLatin1String("9"))
            found << QStringLiteral("the typed 9 stays");
        if (!standOnCell())
            found << QStringLiteral("the cell takes no click");
        return found.isEmpty() ? QString() : QString::fromUtf8(after) + QLatin1Char('\n') + found.join('\n');
    };

    QVERIFY(onTab(formTab(), QStringLiteral("前插表页")));
    const int sheets = lot->dynamicCall("GetTotalSheets()").toInt();
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), sheets, 10000);
    QCOMPARE(formTab(), 1);
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), sheets - 1, 10000);
    QString failed = typedIntoForm("前插表页, Ctrl+Z");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // Sorted with the sheet-order dialog, the form moved down one place, then taken back. A
    // second sheet first where the form stands alone.
    const int found = tabs->count();
    if (found < 2) {
        QVERIFY(onTab(formTab(), QStringLiteral("后插表页")));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, 10000);
        QVERIFY(standOnCell());
    }
    ModalStep sorting([](QWidget *modal) { return qobject_cast<SortStyleSheetDlg *>(modal) != nullptr; },
        [&](QWidget *modal) {
            auto *dialog = static_cast<SortStyleSheetDlg *>(modal);
            QListWidget *list = dialog->list();
            const QList<QListWidgetItem *> named = list->findItems(form, Qt::MatchExactly);
            if (named.isEmpty())
                return QStringLiteral("the dialog does not list the form");
            if (!click(list->viewport(), list->visualItemRect(named.first()).center()))
                return QStringLiteral("the form's entry takes no click");
            if (!click(visibleButton(dialog, QStringLiteral("下移"))))
                return QStringLiteral("下移 takes no click");
            if (!click(visibleButton(dialog, QStringLiteral("确定"))))
                return QStringLiteral("确定 takes no click");
            return QString();
        });
    const int formBefore = formTab();
    QVERIFY(onTab(formBefore, QStringLiteral("表页排序")));
    QTRY_VERIFY_WITH_TIMEOUT(sorting.done(), 10000);
    QCOMPARE(sorting.error(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(formTab(), formBefore + 1, 10000);
    QCOMPARE(formCurrent("表页排序"), QString());
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_COMPARE_WITH_TIMEOUT(formTab(), formBefore, 10000);
    failed = typedIntoForm("表页排序, Ctrl+Z");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // A sheet put before the form and deleted again; the deletion taken back and made again.
    const int withNew = tabs->count() + 1;
    QVERIFY(onTab(formTab(), QStringLiteral("前插表页")));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), withNew, 10000);
    QVERIFY(onTab(formTab() - 1, QStringLiteral("删除表页")));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), withNew - 1, 10000);
    QCOMPARE(formCurrent("删除表页"), QString());
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), withNew, 10000);
    QCOMPARE(formCurrent("删除表页, Ctrl+Z"), QString());
    QVERIFY(pressOnTable(lot, Qt::Key_Y));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), withNew - 1, 10000);
    failed = typedIntoForm("删除表页, Ctrl+Z, Ctrl+Y");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-sheets-kept"));

    // The sheet added for the sort goes again: the table as this journey found it.
    if (found < 2) {
        QVERIFY(onTab(formTab() + 1, QStringLiteral("删除表页")));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), found, 10000);
        QCOMPARE(formTab(), 0);
    }
}
