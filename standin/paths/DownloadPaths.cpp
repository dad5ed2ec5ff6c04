/*
 * Serves stored files to callers without a session. Two routes take the file name from a request
 * field and look it up in the state's files, and the template route prefers a copy put into the
 * state over the seeded file. A missing or empty file answers NotFound.
 */
#include "standin/StandinRouter.h"
#include "standin/StandinState.h"
#include "standin/paths/PathFamilies.h"
#include "standin/paths/PathSupport.h"

namespace {

// The raw (unencoded) value of a download's only field.
std::string RawField(const StandinRequest& request, const std::string& name)
{
    // The first pair with a matching key wins; with none, an empty name is looked up.
    for (const auto& [key, value] : request.rawForm)
        if (key == name)
            return value;
    return {};
}

StandinHandler ServeFileNamedBy(std::string field)
{
    // The field name is captured by value, so each handler keeps its own copy.
    return [field](const StandinRequest& request, StandinState& state) {
        const auto bytes = state.GetFile(RawField(request, field));
        return bytes ? StandinReply::Raw(*bytes) : StandinReply::NotFound();
    };
}

} // namespace

void RegisterDownloadPaths(StandinRouter& router)
{
    router.Add("/download/downloadImg", StandinAccess::Public, ServeFileNamedBy("fileName"));
    router.Add("/major/downloadVoucher", StandinAccess::Public, ServeFileNamedBy("voucherName"));
    router.Add("/download/invoiceTemplate", StandinAccess::Public,
               [](const StandinRequest&, StandinState& state) {
                   // A template put into the state replaces the seeded one.
                   auto bytes = state.GetFile("invoiceTemplate.xlsx");
                   if (!bytes)
                       bytes = ReadSeedFile(state, "invoiceTemplate.xlsx");
                   // An empty template counts as absent.
                   return bytes->empty() ? StandinReply::NotFound() : StandinReply::Raw(*bytes);
               });
}
