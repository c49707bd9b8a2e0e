// The columns of the contacts table, shared by its window and its cell editors.
#pragma once

namespace sitelog {

enum Column {
    UnitType = 0,
    UnitName,
    Name,
    IsDefault,
    Role,
    Phone,
    Mail,
    QQ,
    Memo,
    ColumnCount,
};

} // namespace sitelog
