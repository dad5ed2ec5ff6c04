#pragma once

#include "core/config/FeeTypeInfo.h"

#include <QList>
#include <QString>

// The organisation's fee-type list as the cloud service keeps it: a JSON array of
// {"key":name,"value":[{"name":..,"fieldKey":..,"fieldValue":"v1#v2"}]}, members in that order,
// no blanks, every text escaped. The cloud client's reader of the invoice settings parses it back.
QString FeeTypeListToJson(const QList<FeeTypeInfo>& feeTypes);
