#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/config/TitleFieldInfo.h"

#include <QList>
#include <json/json.h>

// Readers of the field-definition answers. Elements that are no objects are skipped.

// The types of an answer's list (invoice or attachment types), each with the fields of its
// fieldsKey member; a sub-row joins every field of its type whose name its parentField gives.
QList<InvoiceTypeFields> ReadTypeFieldsList(const Json::Value& list, const char* fieldsKey);

// The list columns of "fieldInfos", less the columns the list builds itself.
QList<TitleFieldInfo> ReadTitleColumns(const Json::Value& list);
