#pragma once

#include "render/forms/FormCall.h"

// The value-added-tax invoice (types 1, 2, 4, 10, 14; 8 on the management side).
void DrawVatInvoiceForm(const FormCall& call);
