#pragma once

#include "render/forms/FormCall.h"

// Every invoice type without a form of its own: the field items as label and value pairs, two
// pairs a row, in the record's order.
void DrawFieldListForm(const FormCall& call);
