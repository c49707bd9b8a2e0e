// Names the ledger's sources share: its materials, its two derived tables and its date format.
#pragma once

#include <QString>

namespace testaccount {

inline const QString kConcrete = QStringLiteral("混凝土");
inline const QString kMortar = QStringLiteral("砂浆");
inline const QString kSummary = QStringLiteral("汇总表");
inline const QString kAssessment = QStringLiteral("评定表");
// Dates as the ledger stores them.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace testaccount
