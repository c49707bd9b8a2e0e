// Fixed texts the program's source files share: record and summary titles, search tags of the
// project tree's special folders, the document service's AES key text, weekday and month
// names, the default page margins and the style sheets of tables, buttons, menus and tabs.
#pragma once

#include <QString>

extern const QString kDivisionSummaryTitle;
extern const QString kSubItemSummaryTitle;
extern const QString kInspectionLotRecordTitle;

extern const QString kTableCodeYBGCYSJL;
extern const QString kTableCodeZLGLTYML;
extern const QString kTableCodeJYP_GB;
extern const QString kTableCodeJYP_DB;
extern const QString kCodeF;
extern const QString kCodeG;
extern const QString kTableCodeSGCL;

extern const QString kServerAesKey;

extern const QString kWeekdaySunday;
extern const QString kWeekdayMonday;
extern const QString kWeekdayTuesday;
extern const QString kWeekdayWednesday;
extern const QString kWeekdayThursday;
extern const QString kWeekdayFriday;
extern const QString kWeekdaySaturday;

extern const QString kMonthJanuary;
extern const QString kMonthFebruary;
extern const QString kMonthMarch;
extern const QString kMonthApril;
extern const QString kMonthMay;
extern const QString kMonthJune;
extern const QString kMonthJuly;
extern const QString kMonthAugust;
extern const QString kMonthSeptember;
extern const QString kMonthOctober;
extern const QString kMonthNovember;
extern const QString kMonthDecember;

extern const QString kSizeList150_200_150_100;

extern const QString kStyleGreyLabel;
extern const QString kStyleTableView;
extern const QString kStyleHeaderView;
extern const QString kStyleToolArea;
extern const QString kStyleToolBarButtons;
extern const QString kStyleWhiteButton;
// The 72 × 28 "确定" and "取消" buttons of the name dialogs.
extern const QString kStyleDialogOkButton;
extern const QString kStyleDialogCancelButton;
extern const QString kStyleBlueButton;
extern const QString kStyleLightBlueButton;
extern const QString kStyleMenu;
extern const QString kStyleMenuGreyBorder;
extern const QString kStyleCheckBoxImages;
extern const QString kStyleCheckBoxSpacing;
extern const QString kStyleRadioButtonImages;
extern const QString kStyleBlueButton2;
extern const QString kStyleLightBlueButton2;
extern const QString kStylePrevMonthButton;
extern const QString kStyleNextMonthButton;
extern const QString kStylePrintTabWidget;
extern const QString kStyleLineTabWidget;
extern const QString kStyleSpinBox;
