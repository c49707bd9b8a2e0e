// The topic names of the program's message bus, shared by publishers and receivers. Names are
// matched exactly, letter case included ("ProjWorkEdit/..." and "projWorkEdit/..." differ).
#pragma once

namespace LumoTopics {

// [sheet, kind, index(, table name)]: a row or column of the current table was deleted or inserted.
constexpr char ExcelWidgetUpdateIntelligentize[] = "ExcelWidget/updateIntelligentize";
constexpr char ExcelWidgetAttEnable[] = "ExcelWidget/AttEnable";
constexpr char ExcelWidgetRecordEnable[] = "ExcelWidget/recordEnable";
constexpr char ProjWorkEditNewExcel[] = "ProjWorkEdit/newExcel";
constexpr char ProjWorkEditDelWork[] = "ProjWorkEdit/delWork";
constexpr char ProjWorkEditCloseBeforeTable[] = "ProjWorkEdit/closeBeforeTable";
constexpr char ProjWorkEditUpdateConSite[] = "projWorkEdit/updateConSite";
constexpr char CreateDisclosurTable[] = "createDisclosurTable";
constexpr char ProjExcelNewTableID[] = "ProjExcel/NewTableID";
constexpr char ProjWidgetShowStandard[] = "ProjWidget/showStandard";
constexpr char ChangeWindowTitle[] = "ChangeWindowTitle";
constexpr char RefreshNickName[] = "RefreshNickName";
constexpr char MainWidowUpdateHBOcx[] = "mainWidow/updateHBOcx";
constexpr char ProjWidgetLeftHide[] = "projWidgetLeftHide";
constexpr char AdjustRowHight[] = "adjustRowHight";
constexpr char TestAccountUpdateData[] = "TestAccount/UpdateData";

} // namespace LumoTopics
