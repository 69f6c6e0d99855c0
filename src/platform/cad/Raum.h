#pragma once

#include <cstddef>
#include <utility>

namespace cad {

// Room for many megabytes filled once, such as a large drawing's entities or
// its file's text. From 4 MiB on it is taken in huge pages where the system
// gives them: fresh room otherwise costs a page fault every 4 KiB, and in a
// virtual machine that is a large part of the time of filling it. Smaller
// room comes from the heap.
class Raum {
public:
    Raum() = default;
    explicit Raum(std::size_t size); // throws std::bad_alloc
    Raum(Raum&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)),
          gemappt_(std::exchange(o.gemappt_, false))
    {
    }
    Raum& operator=(Raum&& o) noexcept
    {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(gemappt_, o.gemappt_);
        return *this;
    }
    Raum(const Raum&) = delete;
    Raum& operator=(const Raum&) = delete;
    ~Raum();

    char* data() const { return data_; }
    // At least the size asked for.
    std::size_t size() const { return size_; }

    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    static constexpr std::size_t kGross = 2 * kHugePage;

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    bool gemappt_ = false;
};

} // namespace cad
