/*
 * Keeps one review runner and one print choice runner in statics created on first use. Setters
 * replace them, and getters return references to the stored functions, so a later registration
 * shows through a held reference.
 */
#include "capture/CaptureDialogs.h"

namespace {

ReviewDialogRunner& ReviewRunner()
{
    static ReviewDialogRunner runner;
    return runner;
}

PrintChoiceRunner& ChoiceRunner()
{
    static PrintChoiceRunner runner;
    return runner;
}

} // namespace

void SetReviewDialogRunner(ReviewDialogRunner runner)
{
    ReviewRunner() = std::move(runner);
}

void SetPrintChoiceRunner(PrintChoiceRunner runner)
{
    ChoiceRunner() = std::move(runner);
}

const ReviewDialogRunner& GetReviewDialogRunner()
{
    return ReviewRunner();
}

const PrintChoiceRunner& GetPrintChoiceRunner()
{
    return ChoiceRunner();
}
