// The tables a work's hidden-works and inspection entries use when the service names none.
#pragma once

#include <QString>

inline const QString kHiddenWorksDefaultId = QStringLiteral("0c5ac5f6-88ed-424a-9b6d-799d689df5df");
inline const QString kInspectionDefaultId = QStringLiteral("925739b0-ec84-44f8-9ae8-1824ea1cf0df");
