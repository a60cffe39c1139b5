// One end of a bundled connection, the same on the client and on the relay: what it has to send
// goes into one bundle per send tick. The messages that must arrive in order are numbered and sent
// once; the other end acknowledges them in its own bundles, so acknowledgements ride on traffic.
// When the oldest one stays unacknowledged for a retransmit timeout, everything unacknowledged
// goes again from there (a lost datagram leaves a gap, and the other end takes nothing past a
// gap). A bundle of its own goes only for an acknowledgement owed too long or a resend due.
// Depends on protocol.h.
#pragma once

#include "rooms/byte_writer.h"
#include "rooms/protocol.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace kestrune::rooms {

struct BundleLinkSettings {
    std::size_t datagram_bytes = 1200;           // a bundle stays in one datagram unless one message is larger
    std::size_t ordered_bytes = 900;             // of which ordered messages, resent ones first
    std::size_t max_pending_bytes = 256 * 1024;  // ordered messages not acknowledged yet
    // Longer than the game's state interval (about 29 ms), so an acknowledgement waits for the
    // next bundle instead of taking a datagram of its own.
    std::uint32_t ack_delay_ms = 40;
    // An ordered message unacknowledged this long goes again, with all after it: above the other
    // end's acknowledgement delay plus a round trip. The least: when the measured round trip (its
    // mean plus four deviations) is longer, that is waited, up to max_resend_ms, so a slow path
    // (an overloaded relay, a long link) is not sent everything again every resend_ms.
    std::uint32_t resend_ms = 100;
    std::uint32_t max_resend_ms = 400;
};

// Where bundles are built before they are handed on: one per thread can serve every link it
// flushes (the relay's thousands then share one that stays in cache).
struct BundleScratch {
    ByteWriter writer;
    std::vector<std::span<const std::uint8_t>> ordered;
    std::vector<std::span<const std::uint8_t>> loose;
};

class BundleLink {
public:
    explicit BundleLink(BundleLinkSettings settings = {}) : settings_(settings) {}
    // Builds in `scratch` (which outlives this link) instead of a scratch of its own.
    void ShareScratch(BundleScratch* scratch) { shared_scratch_ = scratch; }

    // ---- sending ----
    // False when the unacknowledged messages would pass max_pending_bytes (nothing is queued).
    bool QueueOrdered(std::span<const std::uint8_t> message);
    void QueueLoose(std::span<const std::uint8_t> message);
    // Something to send now: new messages, an acknowledgement owed for ack_delay_ms, or a resend.
    bool Due(std::uint64_t now_ms) const;
    // The earliest time Due can become true with nothing new queued or received: 0 when it is
    // already, kNever when nothing is owed or waiting for an acknowledgement.
    static constexpr std::uint64_t kNever = ~std::uint64_t{0};
    std::uint64_t NextDueMs() const;
    // Writes what is queued as bundles and hands each to `send(std::span<const std::uint8_t>)`:
    // one, unless the messages need more room (a few at most; new ordered messages left over go
    // with the next flush). Sends nothing when nothing is due.
    template <class Send>
    void Flush(std::uint64_t now_ms, std::uint32_t after_reliable, Send&& send) {
        if (!Due(now_ms)) return;
        if (ResendDue(now_ms)) first_unsent_ = 0;
        int bundles = 0;
        do {
            Build(now_ms, after_reliable, bundles < kMaxOrderedBundles);
            send(Scratch().writer.Written());
            ++bundles;
        } while (loose_next_ < loose_.size() || (first_unsent_ < pending_.size() && bundles < kMaxOrderedBundles));
        loose_.clear();
        loose_bytes_.clear();
        loose_next_ = 0;
    }

    // ---- receiving ----
    // Takes the bundle's acknowledgement and hands its new ordered messages (in order) and its loose
    // ones to `deliver(bool ordered, std::span<const std::uint8_t>)`. With `take_ordered` false the
    // ordered part is left unread and unacknowledged, to come again. False with `error` set when
    // the bundle breaks the protocol (acknowledges what was never sent).
    template <class Deliver>
    bool Receive(const BundleView& bundle, std::uint64_t now_ms, bool take_ordered, Deliver&& deliver,
                 std::string& error) {
        if (!TakeAck(bundle.header.ack, now_ms, error)) return false;
        if (take_ordered && !bundle.ordered.empty()) {
            std::uint32_t first = bundle.header.first;
            // Past a gap (a bundle before it was lost): nothing of it is taken, it all comes again.
            bool gap = static_cast<std::int32_t>(first - expected_) > 0;
            for (std::size_t i = 0; !gap && i < bundle.ordered.size(); ++i) {
                std::uint32_t seq = first + static_cast<std::uint32_t>(i);
                if (seq != expected_) continue;  // had it already
                ++expected_;
                deliver(true, bundle.ordered[i]);
            }
            // Owed even for repeats: the other end has not seen the last acknowledgement.
            if (!owe_ack_) owe_since_ms_ = now_ms;
            owe_ack_ = true;
        }
        for (std::span<const std::uint8_t> m : bundle.loose) deliver(false, m);
        return true;
    }

    std::size_t PendingBytes() const { return pending_bytes_; }
    std::size_t PendingCount() const { return pending_.size(); }

private:
    struct Pending {
        std::uint32_t seq = 0;
        std::uint64_t sent_ms = 0;  // last sent
        std::uint32_t sends = 0;
        std::vector<std::uint8_t> bytes;
    };

    // Bundles with ordered messages in one flush, so a burst of calls does not wait for acks.
    static constexpr int kMaxOrderedBundles = 4;

    bool TakeAck(std::uint32_t ack, std::uint64_t now_ms, std::string& error);
    // Folds in the time from sending a message (sent once only) to its acknowledgement.
    void SampleRoundTrip(std::uint64_t sample_ms);
    std::uint64_t ResendMs() const;
    bool ResendDue(std::uint64_t now_ms) const;
    void Build(std::uint64_t now_ms, std::uint32_t after_reliable, bool with_ordered);

    // The counters every bundle in or out reads come first, so they share a cache line or two.
    BundleLinkSettings settings_;
    // Sending: unacknowledged ordered messages, oldest first, of which the first `first_unsent_`
    // have been sent; spare buffers keep their capacity.
    std::size_t first_unsent_ = 0;
    std::size_t pending_bytes_ = 0;
    std::uint32_t next_seq_ = 0;
    // Receiving: the next ordered number wanted, and whether an acknowledgement is owed.
    std::uint32_t expected_ = 0;
    bool owe_ack_ = false;
    std::uint64_t owe_since_ms_ = 0;
    std::size_t loose_next_ = 0;
    // The round trip, smoothed: mean and mean deviation in ms (no sample yet: both 0).
    std::uint32_t rtt_ms_ = 0;
    std::uint32_t rtt_deviation_ms_ = 0;
    std::deque<Pending> pending_;
    std::vector<std::pair<std::size_t, std::size_t>> loose_;  // offset and length in loose_bytes_
    std::vector<std::uint8_t> loose_bytes_;
    std::vector<std::vector<std::uint8_t>> spare_;
    // Scratch for building.
    BundleScratch& Scratch() { return shared_scratch_ != nullptr ? *shared_scratch_ : own_scratch_; }
    BundleScratch* shared_scratch_ = nullptr;
    BundleScratch own_scratch_;
};

}  // namespace kestrune::rooms
