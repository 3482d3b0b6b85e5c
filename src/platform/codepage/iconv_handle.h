#pragma once
// An iconv converter of one thread, as the text and the file-name conversions keep them:
// opened once per thread and direction and reused (opening one costs far more than
// converting a short text), never shared between threads (a converter holds state).

#include <iconv.h>

namespace codepage {

class IconvHandle {
  public:
    // A converter kept for the thread's life, or one opened for a single conversion (an
    // encoding a file names, used once).
    enum class Kept { ForThread, ForOneCall };
    IconvHandle(const char* to, const char* from, Kept kept = Kept::ForThread);
    // Closes the converter; a converter kept for the thread closes every conversion of
    // this thread from then on.
    ~IconvHandle();
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // False when iconv cannot convert between the two encodings.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

    // True once one of this thread's converters is closed (at the thread's end): a text
    // converted after that, by a destructor that runs later, converts to nothing. Each
    // conversion looks at it before it names its converter, which may be gone by then.
    static bool closedOnThisThread();

  private:
    iconv_t cd_;
    Kept kept_;
};

} // namespace codepage
