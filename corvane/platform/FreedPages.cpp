#include "corvane/platform/FreedPages.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace corvane {

namespace {

/// Resident bytes from /proc/self/statm (its second figure, in pages); 0 when unreadable.
std::size_t residentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file) {
        return 0;
    }
    unsigned long size = 0;
    unsigned long resident = 0;
    const bool read = std::fscanf(file, "%lu %lu", &size, &resident) == 2;
    std::fclose(file);
    return read ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace

FreedPages::FreedPages() : FreedPages(residentBytes, [] { malloc_trim(0); }) {}

FreedPages::FreedPages(Resident resident, Return giveBack, std::size_t growthBeforeReturn)
    : resident_(std::move(resident)),
      giveBack_(std::move(giveBack)),
      growthBeforeReturn_(growthBeforeReturn) {}

void FreedPages::afterRelease() {
    std::lock_guard lock(mutex_);
    const std::size_t resident = resident_();
    if (!returnedAt_) {
        returnedAt_ = resident;
        return;
    }
    if (resident < *returnedAt_ + growthBeforeReturn_) {
        // Memory that shrank by itself counts from its new size.
        returnedAt_ = std::min(*returnedAt_, resident);
        return;
    }
    giveBack_();
    returnedAt_ = resident_();
}

FreedPages& freedPages() {
    // Never destroyed: a pool task may still release memory while the process exits.
    static auto* pages = new FreedPages();
    return *pages;
}

}  // namespace corvane
