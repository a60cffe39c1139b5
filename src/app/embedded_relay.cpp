// The embedded relay: a relay runner on loopback. Binding beyond 127.0.0.1 stays an explicit
// choice of whoever runs kestrune-relay.
#include "app/embedded_relay.h"

#include "rooms/relay/relay_runner.h"

namespace kestrune {

namespace {

class LoopbackRelay final : public EmbeddedRelay {
public:
    ~LoopbackRelay() override { runner_.Stop(); }

    bool Start(std::uint16_t port, LogLine log) override {
        rooms::RelayOptions options;
        options.bind_address = "127.0.0.1";
        options.port = port;
        options.log = std::move(log);
        return runner_.Start(options);
    }
    bool Running() const override { return runner_.Running(); }
    std::uint16_t Port() const override { return runner_.Port(); }
    std::string Error() const override { return runner_.Error(); }
    void Stop() override { runner_.Stop(); }

private:
    rooms::RelayRunner runner_;
};

}  // namespace

EmbeddedRelayFactory LoopbackRelayFactory() {
    return [] { return std::make_unique<LoopbackRelay>(); };
}

}  // namespace kestrune
