#pragma once

// Registers the two reimbursement sections (3: my forms, 4: approval) with the main frame.
void RegisterExpenseSections();
