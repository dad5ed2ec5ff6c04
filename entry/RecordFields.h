#pragma once

#include "core/records/InvoiceFieldItem.h"

#include <QList>
#include <QString>

// The value of the first item whose JSON key is key, or the empty text.
QString FirstFieldValue(const QList<InvoiceFieldItem>& items, const QString& key);
