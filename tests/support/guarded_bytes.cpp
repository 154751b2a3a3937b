/*
 * Places a copy of some bytes directly against a page that may not be touched, so that a read
 * beyond that edge stops the program at once. The constructor reserves whole pages, forbids the
 * first and the last and copies the bytes between them; the destructor gives the block back.
 */
#include "support/guarded_bytes.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// `size` bytes of readable and writable memory; aborts when there is none, as
// a test cannot go on without it.
void* Reserve(size_t size) {
#ifdef _WIN32
    void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) std::abort();
#else
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) std::abort();
#endif
    return block;
}

void Forbid(void* page, size_t size) {
#ifdef _WIN32
    DWORD old = 0;
    if (!VirtualProtect(page, size, PAGE_NOACCESS, &old)) std::abort();
#else
    if (mprotect(page, size, PROT_NONE) != 0) std::abort();
#endif
}

void Release(void* block, size_t size) {
#ifdef _WIN32
    (void)size;
    VirtualFree(block, 0, MEM_RELEASE);
#else
    munmap(block, size);
#endif
}

}  // namespace

GuardedBytes::GuardedBytes(const std::vector<uint8_t>& bytes, GuardSide side)
    : GuardedBytes(bytes.data(), bytes.size(), side) {}

GuardedBytes::GuardedBytes(const uint8_t* bytes, size_t length, GuardSide side) {
    size_t page = PageSize();
    size_t dataPages = (length + page - 1) / page;
    // Empty input still gets one data page between the guards.
    if (dataPages == 0) dataPages = 1;
    blockSize_ = (dataPages + 2) * page;
    block_ = Reserve(blockSize_);
    uint8_t* first = static_cast<uint8_t*>(block_);
    uint8_t* data = first + page;
    uint8_t* after = data + dataPages * page;
    Forbid(first, page);
    Forbid(after, page);
    // With pages of 4096 bytes, 5000 bytes take two data pages. They start at offset 0 of these
    // for kBefore, otherwise at 3192, so that they end at the last guard.
    uint8_t* at = side == GuardSide::kBefore ? data : after - length;
    // For no bytes the source may be null, which memcpy does not allow.
    if (length != 0) std::memcpy(at, bytes, length);
    pBase_ = at;
    length_ = length;
}

GuardedBytes::~GuardedBytes() {
    Release(block_, blockSize_);
}
