#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/config/TitleFieldInfo.h"

#include <QList>
#include <QString>

// The field-definition files of the per-user folder: list columns ("TitleField.xml",
// "CustomTitleField.xml") and the fields of each invoice and attachment type ("InvoiceField.xml",
// "InvoiceAnnexField.xml").

// Result of a column reader that met an invalid entry.
inline constexpr int kInvalidTitleField = -666;
// Version a column reader reports for a file with an old or damaged entry, so that the server's
// columns are taken.
inline const QString kOutdatedTitleFieldVersion = QStringLiteral("V1.0.0.5");

// Empties the list and reads "TitleField.xml" into it; 0, or -666 when an invalid entry stopped the
// reading.
int LoadTitleFieldXml(QString& version, QList<TitleFieldInfo>& fields);
// Writes "TitleField.xml"; refuses (and logs) a list with a bShow outside 0 to 100. False when
// nothing was written.
bool SaveTitleFieldXml(const QString& version, QList<TitleFieldInfo> fields);
// Columns the lists build themselves (the reimbursement lists' fee type, reason, amount and state):
// the server's copies of them are not taken.
bool IsListBuiltColumn(const QString& fieldNameEN);
// Keeps the user's bShow, bVisible and OrderIndex of every column still offered by the new list;
// stores the result in g_SystemSetting.vecTitleField. Returns 0.
int MergeTitleFieldSettings(QList<TitleFieldInfo> oldFields, QList<TitleFieldInfo> newFields);

// Appends the columns of "CustomTitleField.xml"; 0 or -666.
int LoadCustomTitleFieldXml(QString& version, QList<TitleFieldInfo>& fields);
bool SaveCustomTitleFieldXml(QList<TitleFieldInfo> fields);

// Append one entry per type; every invoice type ends with the item "序号"/"No".
void LoadInvoiceFieldXml(QString& version, QList<InvoiceTypeFields>& types);
void LoadInvoiceAnnexFieldXml(QString& version, QList<InvoiceTypeFields>& types);
bool SaveInvoiceFieldXml(const QString& version, QList<InvoiceTypeFields> types);
bool SaveInvoiceAnnexFieldXml(const QString& version, QList<InvoiceTypeFields> types);

// The built-in image-path column that ends every standard column list.
TitleFieldInfo ImagePathTitleField();
