#pragma once

#include "render/forms/FormCall.h"

// The used-car sales unified invoice, type 15.
void DrawUsedCarInvoiceForm(const FormCall& call);
