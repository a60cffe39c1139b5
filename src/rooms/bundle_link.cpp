// Bundling, numbering, acknowledging and resending of one connection's messages.
// Depends on bundle_link.h.
#include "rooms/bundle_link.h"

#include <algorithm>
#include <utility>

namespace kestrune::rooms {

namespace {

// Messages wait in two stores, a deque of numbered ordered ones and one flat buffer of loose ones,
// until Flush has Build pack them into the scratch writer. Building advances first_unsent_ but
// drops nothing: an ordered message leaves pending_ only in TakeAck, which also feeds the round
// trip estimate behind the resend time. Flush rewinds first_unsent_ to 0 when ResendDue holds, so
// a resend takes the same path as a first send.
constexpr std::size_t kHeaderBytes = 1 + 3 * 4 + 2;  // kind, ack, first, after, two counts
constexpr std::size_t kFrameBytes = 2;               // each inner message's length
// The largest number that fits the single header byte each count takes.
constexpr std::size_t kMaxInner = 255;

}  // namespace

bool BundleLink::QueueOrdered(std::span<const std::uint8_t> message) {
    // Checked before a number is taken, so a refused message leaves no gap in the numbering.
    if (pending_bytes_ + message.size() > settings_.max_pending_bytes) return false;
    Pending p;
    p.seq = next_seq_++;
    if (!spare_.empty()) {
        p.bytes = std::move(spare_.back());
        spare_.pop_back();
    }
    p.bytes.assign(message.begin(), message.end());
    pending_bytes_ += message.size();
    pending_.push_back(std::move(p));
    return true;
}

void BundleLink::QueueLoose(std::span<const std::uint8_t> message) {
    // An offset, not a pointer, since the insert below may move the buffer; it must be read before
    // that insert.
    loose_.emplace_back(loose_bytes_.size(), message.size());
    loose_bytes_.insert(loose_bytes_.end(), message.begin(), message.end());
}

bool BundleLink::ResendDue(std::uint64_t now_ms) const {
    // first_unsent_ never exceeds pending_.size(), so a value above 0 also means front() exists.
    return first_unsent_ > 0 && now_ms >= pending_.front().sent_ms + ResendMs();
}

bool BundleLink::Due(std::uint64_t now_ms) const {
    if (loose_next_ < loose_.size() || first_unsent_ < pending_.size()) return true;
    if (owe_ack_ && now_ms >= owe_since_ms_ + settings_.ack_delay_ms) return true;
    return ResendDue(now_ms);
}

std::uint64_t BundleLink::NextDueMs() const {
    if (loose_next_ < loose_.size() || first_unsent_ < pending_.size()) return 0;
    std::uint64_t due = kNever;
    if (owe_ack_) due = owe_since_ms_ + settings_.ack_delay_ms;
    if (first_unsent_ > 0) due = std::min(due, pending_.front().sent_ms + ResendMs());
    return due;
}

std::uint64_t BundleLink::ResendMs() const {
    // With the default settings, mean 50 and deviation 20 give 130 ms; 20 and 5 give 40, raised to
    // 100; 300 and 50 give 500, cut to 400. The inner max keeps the clamp's bounds in order if
    // max_resend_ms is set below resend_ms.
    std::uint64_t measured = std::uint64_t{rtt_ms_} + 4 * std::uint64_t{rtt_deviation_ms_};
    return std::clamp<std::uint64_t>(measured, settings_.resend_ms,
                                     std::max(settings_.resend_ms, settings_.max_resend_ms));
}

void BundleLink::SampleRoundTrip(std::uint64_t sample_ms) {
    auto sample = static_cast<std::uint32_t>(std::min<std::uint64_t>(sample_ms, 60'000));
    if (rtt_ms_ == 0 && rtt_deviation_ms_ == 0) {
        rtt_ms_ = sample;
        rtt_deviation_ms_ = sample / 2;
        return;
    }
    // The deviation is measured against the old mean, so the mean is updated last. From mean 80
    // and deviation 40, a sample of 120 is 40 off: the deviation stays 40 and the mean becomes 85.
    std::uint32_t off = sample > rtt_ms_ ? sample - rtt_ms_ : rtt_ms_ - sample;
    rtt_deviation_ms_ = (3 * rtt_deviation_ms_ + off) / 4;
    rtt_ms_ = (7 * rtt_ms_ + sample) / 8;
}

bool BundleLink::TakeAck(std::uint32_t ack, std::uint64_t now_ms, std::string& error) {
    // An acknowledgement names the next number wanted, so one equal to next_seq_ is valid and
    // covers everything queued. The signed difference keeps the order right when the 32-bit
    // numbers wrap.
    if (static_cast<std::int32_t>(ack - next_seq_) > 0) {
        error = "acknowledges message " + std::to_string(ack) + ", only " + std::to_string(next_seq_) + " were sent";
        return false;
    }
    bool sampled = false;
    while (!pending_.empty() && static_cast<std::int32_t>(pending_.front().seq - ack) < 0) {
        // One sample an acknowledgement, from a message sent once: a resent one's could be
        // timed from either sending.
        if (!sampled && pending_.front().sends == 1 && now_ms >= pending_.front().sent_ms) {
            SampleRoundTrip(now_ms - pending_.front().sent_ms);
            sampled = true;
        }
        pending_bytes_ -= pending_.front().bytes.size();
        spare_.push_back(std::move(pending_.front().bytes));
        pending_.pop_front();
        // An index into pending_, so it shifts with each pop. It can already be 0 when a resend
        // rewound it and an acknowledgement of the earlier sending covers more than was sent
        // again.
        if (first_unsent_ > 0) --first_unsent_;
    }
    return true;
}

void BundleLink::Build(std::uint64_t now_ms, std::uint32_t after_reliable, bool with_ordered) {
    BundleHeader header;
    header.ack = expected_;
    header.after_reliable = after_reliable;
    header.first = first_unsent_ < pending_.size() ? pending_[first_unsent_].seq : next_seq_;
    std::size_t bytes = kHeaderBytes;
    BundleScratch& scratch = Scratch();
    std::vector<std::span<const std::uint8_t>>& ordered_view = scratch.ordered;
    std::vector<std::span<const std::uint8_t>>& loose_view = scratch.loose;
    ordered_view.clear();
    // In order from the first not sent yet (after a resend is due: from the oldest unacknowledged).
    while (with_ordered && first_unsent_ < pending_.size()) {
        Pending& p = pending_[first_unsent_];
        std::size_t size = kFrameBytes + p.bytes.size();
        // The first message goes in whatever its size, or an oversized one would block the queue
        // for good. With 900 allowed, messages of 500 and 398 bytes need 502 + 400 = 902, so the
        // second waits.
        if (!ordered_view.empty() &&
            (bytes + size > kHeaderBytes + settings_.ordered_bytes || ordered_view.size() >= kMaxInner))
            break;
        ordered_view.emplace_back(p.bytes);
        p.sent_ms = now_ms;
        ++p.sends;
        bytes += size;
        ++first_unsent_;
    }
    loose_view.clear();
    while (loose_next_ < loose_.size() && loose_view.size() < kMaxInner) {
        auto [offset, length] = loose_[loose_next_];
        std::size_t size = kFrameBytes + length;
        bool empty = ordered_view.empty() && loose_view.empty();
        // Loose messages may fill the rest of the datagram, beyond the ordered share. An empty
        // bundle takes one of any size, so Flush's loop always moves on.
        if (!empty && bytes + size > settings_.datagram_bytes) break;
        loose_view.emplace_back(loose_bytes_.data() + offset, length);
        bytes += size;
        ++loose_next_;
    }
    scratch.writer.Reset();
    EncodeBundle(header, ordered_view, loose_view, scratch.writer);
    owe_ack_ = false;
}

}  // namespace kestrune::rooms
