// The scanner library starts a reader thread per page that asks for asynchronous cancellation, and
// cancels it as soon as the page's last byte has been read. A thread stopped that way inside the
// allocator (freeing its page buffer) keeps the allocator's lock, and the library's join then waits
// for good: the scan hangs. A request for asynchronous cancellation is made deferred instead, so such
// a thread is cancelled at its next call that may wait (its pipe write, its device read), which the
// readers reach at once. Every other request goes on as it came, an invalid type included.
#include <dlfcn.h>
#include <pthread.h>

extern "C" int pthread_setcanceltype(int type, int* oldType)
{
    using SetCancelType = int (*)(int, int*);
    static const auto next = reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    return next(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldType);
}
