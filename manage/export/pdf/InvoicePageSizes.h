#pragma once

#include <optional>

// The paper of an invoice type's official form, in PDF points, and the shape a picture of it
// has; a picture of the other shape lies on its side.
struct InvoicePageSize {
    double width;
    double height;
    bool landscape; // the form is wider than high
};

// Nothing for types without a form of their own.
std::optional<InvoicePageSize> PageSizeOfType(int invoiceType);
