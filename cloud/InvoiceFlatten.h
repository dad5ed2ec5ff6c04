#pragma once

#include "core/records/InvoiceFieldDetail.h"
#include "core/records/InvoiceFieldItem.h"

#include <QList>
#include <QString>
#include <json/json.h>

// Separators of the flattened detail text: the rows of a list field joined by kFlatRowSep, the
// cells of a row by kFlatCellSep, each cell "<sub-field key>:<value>".
inline constexpr char kFlatRowSep[] = "&&";
inline constexpr char kFlatCellSep[] = "&0_0&";

// The field list of an invoice object of a cloud answer ("invoiceType", "annexType", "val"): one
// item per field definition of its type in the settings object, list fields flattened. A missing
// cell reads as one blank; "state" 1 and 2 read as their names.
QList<InvoiceFieldItem> FlattenInvoiceInfo(Json::Value invoice);

// How a cell that the element lacks is written: a blank (list answers) or nothing (uploads).
enum class MissingCell { Blank, Empty };

// The flattened detail text of the array rows with the cells named by details.
QString FlattenDetailRows(const Json::Value& rows, const QList<InvoiceFieldDetail>& details,
                          MissingCell missing);
