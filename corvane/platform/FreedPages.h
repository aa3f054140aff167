#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

namespace corvane {

/// The pages the C library's allocator holds free inside its heap, given back to the system once
/// resident memory has grown by `growthBeforeReturn` since they were last given back. Not after
/// every release of memory: giving pages back costs a page-table flush on every processor for each
/// free run of pages, and the next poll touches most of them again, which costs a fault each. The
/// growth is that of resident memory, not of the heap: a heap of the same size whose free pages
/// are touched again one after another grows nothing but what is resident.
class FreedPages {
public:
    /// The process's resident bytes, and the call that gives the free pages back.
    using Resident = std::function<std::size_t()>;
    using Return = std::function<void()>;

    static constexpr std::size_t defaultGrowthBeforeReturn = std::size_t{4} << 20;

    /// Measures and gives back through the C library.
    FreedPages();
    FreedPages(Resident resident, Return giveBack,
               std::size_t growthBeforeReturn = defaultGrowthBeforeReturn);

    /// After memory was released: gives the free pages back when resident memory has grown enough.
    /// The first call only measures: what the start and the first poll left counts as given back.
    /// Safe from any thread.
    void afterRelease();

private:
    Resident resident_;
    Return giveBack_;
    std::size_t growthBeforeReturn_;
    std::mutex mutex_;
    std::optional<std::size_t> returnedAt_;
};

/// The process's one: the allocator's heap is the process's.
FreedPages& freedPages();

}  // namespace corvane
