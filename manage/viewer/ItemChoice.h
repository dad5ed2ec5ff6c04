#pragma once

#include <vector>

// Which items of an invoice an action applies to: the invoice, its voucher, each attachment in
// the order of its attachment ids.
struct ItemChoice {
    bool invoice = true;
    bool voucher = true;
    std::vector<bool> annex;
    bool annexes = true; // false leaves every attachment out

    // An attachment at index (from 0) is left out when its flag exists and is off.
    bool AnnexChosen(int index) const
    {
        return annexes && (index >= static_cast<int>(annex.size()) || annex[static_cast<size_t>(index)]);
    }
};
