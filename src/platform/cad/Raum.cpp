#include "platform/cad/Raum.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace cad {

Raum::Raum(std::size_t size)
{
    if (size >= kGross) {
        // Mapped with a huge page of slack, so that the room can start on a
        // huge page's boundary; the slack is given back at once.
        size = (size + kHugePage - 1) / kHugePage * kHugePage;
        void* p = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        auto* roh = static_cast<char*>(p);
        const std::size_t vor = (kHugePage - reinterpret_cast<std::uintptr_t>(roh) % kHugePage) % kHugePage;
        if (vor)
            munmap(roh, vor);
        if (kHugePage - vor)
            munmap(roh + vor + size, kHugePage - vor);
        data_ = roh + vor;
        // Only advice: without huge pages the room still works.
        madvise(data_, size, MADV_HUGEPAGE);
        gemappt_ = true;
    } else {
        data_ = static_cast<char*>(std::malloc(size ? size : 1));
        if (!data_)
            throw std::bad_alloc();
    }
    size_ = size;
}

Raum::~Raum()
{
    if (gemappt_)
        munmap(data_, size_);
    else
        std::free(data_);
}

} // namespace cad
