// ENet start-up, address parsing and host hardening shared by the server and client transports.
// Depends on enet_support.h, protocol_limits.h.
#include "rooms/enet_support.h"

#include "rooms/protocol_limits.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <mutex>

namespace kestrune::rooms {

namespace {

// ENet allocates a packet, its bytes and a command for every datagram it reads or sends and frees
// them within the same service round, bursts of hundreds at a time: more than the C library's
// per-thread cache holds, so most of them went the slow way through its bins. Blocks of a few
// sizes are kept instead on per-thread free lists (ENet hosts are used by one thread each; a block
// freed on another thread simply joins that thread's list). Sanitizer builds keep the C library's
// allocator so every block stays checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolBlocks = false;
#else
constexpr bool kPoolBlocks = true;
#endif
#else
constexpr bool kPoolBlocks = true;
#endif

constexpr std::size_t kClassBytes[] = {64, 128, 256, 512, 1024, 2048};
constexpr std::size_t kClasses = std::size(kClassBytes);
constexpr std::uint8_t kUnpooled = 0xFF;
constexpr std::size_t kHeaderBytes = 16;      // keeps the block's own alignment
constexpr std::size_t kKeepPerClass = 1024;  // per thread: at most about 4 MB kept

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so it can still be read after its thread's clean-up has run.
struct BlockCache {
    FreeBlock* head[kClasses];
    std::size_t count[kClasses];
    bool closed;
};
thread_local constinit BlockCache t_cache{};

void* Base(FreeBlock* block) { return reinterpret_cast<unsigned char*>(block) - kHeaderBytes; }

// Gives the thread's kept blocks back when the thread ends.
struct CacheCloser {
    ~CacheCloser() {
        t_cache.closed = true;
        for (std::size_t c = 0; c < kClasses; ++c)
            while (FreeBlock* b = t_cache.head[c]) {
                t_cache.head[c] = b->next;
                std::free(Base(b));
            }
    }
};
thread_local CacheCloser t_closer;

void* ENET_CALLBACK PoolMalloc(size_t size) {
    std::uint8_t c = 0;
    while (c < kClasses && kClassBytes[c] < size) ++c;
    if (c == kClasses) c = kUnpooled;
    if (c != kUnpooled && t_cache.head[c] != nullptr) {
        FreeBlock* b = t_cache.head[c];
        t_cache.head[c] = b->next;
        --t_cache.count[c];
        return b;
    }
    auto* base = static_cast<unsigned char*>(std::malloc(kHeaderBytes + (c == kUnpooled ? size : kClassBytes[c])));
    if (base == nullptr) return nullptr;  // ENet reports it (no_memory)
    base[0] = c;
    return base + kHeaderBytes;
}

void ENET_CALLBACK PoolFree(void* memory) {
    if (memory == nullptr) return;
    auto* base = static_cast<unsigned char*>(memory) - kHeaderBytes;
    std::uint8_t c = base[0];
    if (c == kUnpooled || t_cache.closed || t_cache.count[c] >= kKeepPerClass) {
        std::free(base);
        return;
    }
    static_cast<void>(&t_closer);  // registers the thread's clean-up on first use
    auto* b = static_cast<FreeBlock*>(memory);
    b->next = t_cache.head[c];
    t_cache.head[c] = b;
    ++t_cache.count[c];
}

}  // namespace

bool EnetReady(std::string& error) {
    // The allocator is chosen once, before ENet allocates anything: a block must go back to the
    // allocator it came from.
    static std::once_flag once;
    static int started = -1;
    std::call_once(once, [] {
        ENetCallbacks callbacks{};
        if (kPoolBlocks) {
            callbacks.malloc = PoolMalloc;
            callbacks.free = PoolFree;
        }
        started = kPoolBlocks ? enet_initialize_with_callbacks(ENET_VERSION, &callbacks) : enet_initialize();
    });
    // ENet's start-up is idempotent on the platforms we build for; its clean-up is never needed.
    if (started != 0) {
        error = "ENet could not start";
        return false;
    }
    return true;
}

bool ParseEnetHost(const std::string& text, ENetAddress& out, std::string& error) {
    std::string host = text == "localhost" ? "127.0.0.1" : text;
    if (host.empty() || enet_address_set_host_ip(&out, host.c_str()) != 0) {
        error = "\"" + text + "\" is not a numeric IPv4 address";
        return false;
    }
    return true;
}

bool ParseEnetAddress(const std::string& text, std::uint16_t default_port, ENetAddress& out, std::string& error) {
    std::string host = text;
    std::uint16_t port = default_port;
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        std::string digits = text.substr(colon + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value == 0 ||
            value > 65535) {
            error = "\"" + text + "\" has no valid port (1..65535)";
            return false;
        }
        port = static_cast<std::uint16_t>(value);
    }
    if (!ParseEnetHost(host, out, error)) return false;
    out.port = port;
    return true;
}

std::string EnetHostText(const ENetAddress& address) {
    char text[64] = {};
    if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return "unknown";
    return text;
}

void HardenHost(ENetHost* host, const HostLimits& limits, DatagramFilterCounts* counts) {
    host->maximumPacketSize = limits.maximum_packet_bytes;
    host->maximumWaitingData = limits.maximum_waiting_bytes;
    if (limits.peers_per_address > 0) host->duplicatePeers = limits.peers_per_address;
    InstallDatagramFilter(host, counts);
}

std::uint64_t SteadyNowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace kestrune::rooms
