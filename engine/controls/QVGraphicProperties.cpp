// The graphic's property table.

#include "QVGraphic.h"

#include "QVObjectProperties.h"

const QVPropertyTable* QVGraphic::GetPropertyTable() const
{
    return QVControl::GetPropertyTable();
}
