#pragma once

#include "core/records/ExportTemplateItem.h"
#include "core/records/InvoiceFieldItem.h"

#include <QList>
#include <QString>

// An export template of the organisation: a column template (isWhat 1) or a naming template
// (isWhat 2).
struct ExportTemplateInfo {
    bool isByGoodsExport = false; // column template: one row per goods line; naming: default names
    int isWhat = 0;
    int orgId = 0;
    int id = 0;
    QString name;
    QString exportRules;             // goods-name filter words joined by "#"
    QString invTypeList;             // invoice type codes joined by ","
    QList<InvoiceFieldItem> columns; // column template only
    QList<ExportTemplateItem> items; // naming template only

    bool operator==(const ExportTemplateInfo&) const = default;
};
