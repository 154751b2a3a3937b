#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "image/mapped_image.h"

// The file is mapped read-only where it lies, so only the pages the views
// touch are ever read. Another process may still cut the file short or
// rewrite it while it is mapped. A read past a new end raises SIGBUS: the
// handler below lays zero pages over the rest of the view and notes the
// fault, and the read that faulted runs again on zeros, so every read still
// succeeds inside the view. A rewrite shows in the file's size or times. The
// caller asks MappedImageChanged once it has read what it needs, and throws
// away whatever it made from a file that changed.
//
// The handler never jumps out of the code that was reading: that code may be
// in the middle of a library call (memchr, iconv) or own containers whose
// destructors a jump would skip.

namespace {

// What the file's status says about its contents: any write or truncation
// changes the size or the modification and change times.
struct FileStamp {
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

FileStamp StampOf(const struct stat& info) {
    return {info.st_size, info.st_mtim, info.st_ctim};
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    return a.size == b.size && SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

// One mapped file. The signal handler reads only `start`, `end` and writes
// only `faulted`; the rest is for the caller's later check.
struct GuardedView {
    std::atomic<uintptr_t> start{0};  // 0: the slot is free
    std::atomic<uintptr_t> end{0};    // past the view's last page
    std::atomic<int> faulted{0};
    int fd = -1;  // kept open to ask the same file for its stamp later
    FileStamp opened;
};

// The program reads one file at a time; tests open a few. A file opened while
// every slot is taken is read into private memory instead, as a copy cannot
// change.
constexpr size_t kGuardedViewCount = 64;
GuardedView g_Views[kGuardedViewCount];
size_t g_ViewsInUse = 0;
uintptr_t g_PageSize = 0;
struct sigaction g_PreviousBusAction;

static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

void OnBusError(int, siginfo_t* info, void*) {
    uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (GuardedView& view : g_Views) {
        uintptr_t start = view.start.load(std::memory_order_relaxed);
        uintptr_t end = view.end.load(std::memory_order_relaxed);
        if (start == 0 || at < start || at >= end) continue;
        // From the page that faulted to the end of the view, the file has no
        // bytes any more: zero pages take their place (mmap is one system
        // call, safe in a handler), and the read that faulted runs again.
        uintptr_t page = at & ~(g_PageSize - 1);
        void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        view.faulted.store(1, std::memory_order_relaxed);
        if (zeros != MAP_FAILED) return;
        break;
    }
    // Not a read of a mapped file (or no zero pages to be had): the action
    // that was there before ours takes the fault when the instruction runs again.
    sigaction(SIGBUS, &g_PreviousBusAction, nullptr);
}

void InstallBusHandler() {
    g_PageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_PreviousBusAction);
}

void RestoreBusHandler() {
    sigaction(SIGBUS, &g_PreviousBusAction, nullptr);
}

GuardedView* FreeView() {
    for (GuardedView& view : g_Views)
        if (view.start.load(std::memory_order_relaxed) == 0) return &view;
    return nullptr;
}

GuardedView* ViewOf(const MappedImage& image) {
    if (image.pBase == nullptr) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(image.pBase);
    for (GuardedView& view : g_Views)
        if (view.start.load(std::memory_order_relaxed) == start) return &view;
    return nullptr;
}

// Reads the whole file into `buffer`; false on any short or failed read.
bool ReadWhole(int fd, uint8_t* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = pread(fd, buffer + done, length - done, static_cast<off_t>(done));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The whole file in private read-only memory, for when no slot is free.
const uint8_t* CopyOfFile(int fd, size_t length) {
    void* buffer =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buffer == MAP_FAILED) return nullptr;
    if (!ReadWhole(fd, static_cast<uint8_t*>(buffer), length) ||
        mprotect(buffer, length, PROT_READ) != 0) {
        munmap(buffer, length);
        return nullptr;
    }
    return static_cast<const uint8_t*>(buffer);
}

}  // namespace

int OpenMappedImage(const PathChar* path, MappedImage* image) {
    *image = MappedImage{};
    // Without O_NONBLOCK a FIFO would wait here for a writer; it is turned
    // down just below like any other file that is not a regular one.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<uintmax_t>(info.st_size) > SIZE_MAX) {
        close(fd);
        return 0;
    }
    size_t length = static_cast<size_t>(info.st_size);
    GuardedView* view = FreeView();
    if (view == nullptr) {
        image->pBase = CopyOfFile(fd, length);
        close(fd);
        if (image->pBase == nullptr) return 0;
        image->length = length;
        return 1;
    }
    void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        close(fd);
        return 0;
    }
    if (g_ViewsInUse++ == 0) InstallBusHandler();
    uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    view->fd = fd;
    view->opened = StampOf(info);
    view->faulted.store(0, std::memory_order_relaxed);
    view->end.store((start + length + g_PageSize - 1) & ~(g_PageSize - 1),
                    std::memory_order_relaxed);
    view->start.store(start, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    image->pBase = static_cast<const uint8_t*>(mapped);
    image->length = length;
    return 1;
}

int MappedImageChanged(const MappedImage* image) {
    GuardedView* view = ViewOf(*image);
    if (view == nullptr) return 0;  // empty, or a private copy
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (view->faulted.load(std::memory_order_relaxed) != 0) return 1;
    struct stat info;
    return fstat(view->fd, &info) != 0 || !SameStamp(StampOf(info), view->opened);
}

void CloseMappedImage(MappedImage* image) {
    if (image->pBase == nullptr) return;
    GuardedView* view = ViewOf(*image);
    if (view != nullptr) {
        view->start.store(0, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        close(view->fd);
        view->fd = -1;
        if (--g_ViewsInUse == 0) RestoreBusHandler();
    }
    munmap(const_cast<uint8_t*>(image->pBase), image->length);
    *image = MappedImage{};
}
