#include "platform/codepage/iconv_handle.h"

namespace codepage {
namespace {

// One flag for all of the thread's converters: a converter's own members cannot tell a
// later conversion that it is closed, since a store into an object that is being
// destroyed may be left out by the compiler.
thread_local bool convertersClosed = false;

} // namespace

IconvHandle::IconvHandle(const char* to, const char* from, Kept kept)
    : cd_(iconv_open(to, from)), kept_(kept) {}

IconvHandle::~IconvHandle() {
    if (valid())
        iconv_close(cd_);
    if (kept_ == Kept::ForThread)
        convertersClosed = true;
}

bool IconvHandle::closedOnThisThread() {
    return convertersClosed;
}

} // namespace codepage
