#pragma once

#include "core/config/SystemSettingInfo.h"
#include "core/config/TitleFieldInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>

// The columns offered in list number n (1 to 4), sorted by their position in that list; the
// largest position of a shown column goes to maxShownPosition. Custom columns count only while the
// organisation's custom fields are on.
QList<TitleFieldInfo> GetVisibleTitleFields(const SystemSettingInfo& settings, int listNumber,
                                            int& maxShownPosition);
QList<TitleFieldInfo> GetVisibleTitleFields(int listNumber, int& maxShownPosition);

// The name of the first fee type with a rule that the invoice matches, else "其他费". A rule on
// "发票类型" compares the invoice type; any other rule looks for its value inside the field of that
// label. Empty rule values match nothing.
QString GetFeeTypeName(const SystemSettingInfo& settings, const InvoiceRecord& record);
QString GetFeeTypeName(InvoiceRecord record);
