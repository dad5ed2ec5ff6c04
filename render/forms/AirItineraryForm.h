#pragma once

#include "render/forms/FormCall.h"

// The air e-ticket itinerary, type 27: a card with a title block, passenger, flight, fare,
// e-ticket and agent bands and a verification footer.
void DrawAirItineraryForm(const FormCall& call);
