// The yardstick of `kalvimo-cli rank`: the least any program can do for the
// job and still keep the promise that a result file is never lost. It maps
// the input, indexes its results, sorts them by a counting sort, writes them
// with writev into a temporary file beside the output, flushes it, renames it
// over the output and flushes the folder. It checks nothing a real ranking
// must check (the form of a score line, ties in the selection sort's order,
// a file changed meanwhile); it is a measure, not a ranking of Kalvimo's.
//   floor_rank points|percent INPUT OUTPUT
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Die(const std::string& what)
{
    std::fprintf(stderr, "floor_rank: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// The key of a score line "dd.dddddd (p.p Mpts)": the percentage in
// millionths, or the points in tenths; digits only, anything else skipped.
uint32_t KeyOf(const char* s, const char* end, bool byPoints)
{
    uint32_t key = 0;
    if (byPoints) {
        while (s < end && *s != '(')
            ++s;
        for (++s; s < end && *s != ' '; ++s)
            if (*s >= '0' && *s <= '9')
                key = key * 10 + static_cast<uint32_t>(*s - '0');
        return key;
    }
    for (; s < end && *s != ' '; ++s)
        if (*s >= '0' && *s <= '9')
            key = key * 10 + static_cast<uint32_t>(*s - '0');
    return key;
}

struct Entry {
    uint32_t from;   // where the result's design line starts
    uint32_t length; // its two lines and their line ends
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "points") != 0 && std::strcmp(argv[1], "percent") != 0)) {
        std::fprintf(stderr, "usage: floor_rank points|percent INPUT OUTPUT\n");
        return 2;
    }
    const bool byPoints = std::strcmp(argv[1], "points") == 0;
    const std::string output = argv[3];
    const int in = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    if (in < 0)
        Die(argv[2]);
    struct stat st {};
    if (::fstat(in, &st) != 0)
        Die(argv[2]);
    const auto size = static_cast<size_t>(st.st_size);
    if (size >= UINT32_MAX) {
        std::fprintf(stderr, "floor_rank: input too large\n");
        return 1;
    }
    const char* data =
        size == 0 ? nullptr : static_cast<const char*>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0));
    if (data == MAP_FAILED)
        Die("mmap");

    // The results, one after the other: two lines each, ending in LF (or CR LF).
    std::vector<Entry> entries;
    std::vector<uint32_t> keys;
    entries.reserve(size / 128);
    keys.reserve(size / 128);
    for (size_t at = 0; at < size;) {
        const char* firstEnd = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
        if (!firstEnd)
            break;
        const size_t score = static_cast<size_t>(firstEnd - data) + 1;
        const char* secondEnd = static_cast<const char*>(std::memchr(data + score, '\n', size - score));
        const size_t next = secondEnd ? static_cast<size_t>(secondEnd - data) + 1 : size;
        entries.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(next - at)});
        keys.push_back(KeyOf(data + score, data + next, byPoints));
        at = next;
    }

    // A counting sort, largest key first, in two passes of 14 bits each
    // (27 bits hold every percentage in millionths and any usual points).
    const size_t n = entries.size();
    std::vector<uint32_t> order(n), swap(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<uint32_t>(i);
    constexpr uint32_t kBits = 14, kBuckets = 1u << kBits;
    for (uint32_t shift = 0; shift < 2 * kBits; shift += kBits) {
        std::vector<size_t> start(kBuckets + 1, 0);
        for (size_t i = 0; i < n; ++i)
            ++start[kBuckets - 1 - ((keys[order[i]] >> shift) & (kBuckets - 1)) + 1];
        for (uint32_t b = 0; b < kBuckets; ++b)
            start[b + 1] += start[b];
        for (size_t i = 0; i < n; ++i)
            swap[start[kBuckets - 1 - ((keys[order[i]] >> shift) & (kBuckets - 1))]++] = order[i];
        order.swap(swap);
    }

    // Written beside the output, flushed, put in place, the folder flushed.
    const size_t slash = output.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : output.substr(0, slash + 1);
    const std::string temporary = output + ".floor-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int out = ::mkstemp(name.data());
    if (out < 0)
        Die("mkstemp");
    std::vector<iovec> pieces;
    pieces.reserve(IOV_MAX);
    auto flush = [&] {
        size_t left = 0;
        for (const iovec& piece : pieces)
            left += piece.iov_len;
        iovec* from = pieces.data();
        int count = static_cast<int>(pieces.size());
        while (left > 0) {
            const ssize_t got = ::writev(out, from, count);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                Die("writev");
            left -= static_cast<size_t>(got);
            for (auto done = static_cast<size_t>(got); done > 0;) {
                if (done >= from->iov_len) {
                    done -= from->iov_len;
                    ++from;
                    --count;
                } else {
                    from->iov_base = static_cast<char*>(from->iov_base) + done;
                    from->iov_len -= done;
                    done = 0;
                }
            }
        }
        pieces.clear();
    };
    for (size_t i = 0; i < n; ++i) {
        const Entry& e = entries[order[i]];
        pieces.push_back({const_cast<char*>(data + e.from), e.length});
        if (pieces.size() == IOV_MAX)
            flush();
    }
    flush();
    if (::fsync(out) != 0 || ::close(out) != 0)
        Die("fsync");
    if (::rename(name.data(), output.c_str()) != 0)
        Die("rename");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0)
        Die("fsync folder");
    ::close(dir);
    return 0;
}
