#pragma once

#include "render/forms/FormCall.h"

// The VAT ordinary invoice on a till roll, type 11: a narrow strip of texts without rules.
void DrawVatRollInvoiceForm(const FormCall& call);
