#pragma once

#include "render/forms/FormCall.h"

// The taxi receipt, type 25: a white strip of the paper's proportion with bilingual captions.
void DrawTaxiInvoiceForm(const FormCall& call);
