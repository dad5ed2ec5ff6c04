#pragma once

#include <QString>
#include <QStringList>

struct InvoiceRecord;

// Field values by JSON key: the value of every field item whose CloudName equals key exactly
// (forms that draw each match in place), or of the last one (forms that copy a value first).
QStringList ValuesByKey(const InvoiceRecord& record, const QString& key);
QString LastValueByKey(const InvoiceRecord& record, const QString& key, const QString& none = QString());
