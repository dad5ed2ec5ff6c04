#pragma once

// The travel subsidy of a travel form.
struct ReimbSubsidy {
    float days = 0;
    float amount = 0;
    int invCount = 0;
    float invAmount = 0;
    bool isSet = false; // a "subsidy" object was read

    bool operator==(const ReimbSubsidy&) const = default;
};
