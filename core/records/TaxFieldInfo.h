#pragma once

#include "core/records/InvoiceFieldItem.h"

// A field used by the tax-rate rules: FieldName from "fieldcn", CloudName from "field"; the other
// members stay as a default-built field item has them.
using TaxFieldInfo = InvoiceFieldItem;
