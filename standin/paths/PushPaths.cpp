#include "standin/StandinRouter.h"
#include "standin/paths/PathFamilies.h"

// The organisation's own endpoint of the data push. The recorder keeps each raw body; the answer
// is plain JSON, as a receiving system writes it.
void RegisterPushPaths(StandinRouter& router)
{
    router.Add("/pushData", StandinAccess::Public, [](const StandinRequest&, StandinState&) {
        return StandinReply::Raw("{\"code\":0,\"msg\":\"成功\"}", "application/json;charset=UTF-8");
    });
}
