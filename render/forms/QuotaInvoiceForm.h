#pragma once

#include "render/forms/FormCall.h"

// The fixed-amount (quota) invoice, type 23.
void DrawQuotaInvoiceForm(const FormCall& call);
