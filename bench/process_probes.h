#pragma once
// What the whole-program benchmarks read of another process: its processor time from
// /proc, and the properties of its windows on the X server.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

// User plus system time of every thread of process `pid`, in seconds; -1 if unreadable.
inline double processCpuSeconds(long long pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces; the fields after it are plain numbers:
    // state is field 3, utime field 14, stime field 15.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string skipped;
    for (int field = 3; field < 14; ++field)
        fields >> skipped;
    long long user = 0, system = 0;
    if (!(fields >> user >> system))
        return -1;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The bytes of property `name` of `window`; empty when it is not set.
inline std::string windowProperty(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                       &actualType, &format, &count, &after, &data);
    std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    if (!data)
        return {};
    // Items of format 32 are longs in Xlib's memory.
    return std::string(reinterpret_cast<const char*>(data),
                       format == 32 ? count * sizeof(long) : count);
}
