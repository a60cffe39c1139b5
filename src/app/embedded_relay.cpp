// The embedded relay: a relay runner on loopback. Binding beyond 127.0.0.1 stays an explicit
// choice of whoever runs kestrune-relay.
#include "app/embedded_relay.h"

#include "rooms/relay_runner.h"

namespace kestrune {

namespace {

class LoopbackRelay final : public EmbeddedRelay {
public:
    ~LoopbackRelay() override { runner_.stop(); }

    bool Start(std::uint16_t port, LogLine log) override {
        rooms::RelayOptions options;
        options.bind_address = "127.0.0.1";
        options.port = port;
        options.log = std::move(log);
        return runner_.start(options);
    }
    bool Running() const override { return runner_.running(); }
    std::uint16_t Port() const override { return runner_.port(); }
    std::string Error() const override { return runner_.error(); }
    void Stop() override { runner_.stop(); }

private:
    rooms::RelayRunner runner_;
};

}  // namespace

EmbeddedRelayFactory LoopbackRelayFactory() {
    return [] { return std::make_unique<LoopbackRelay>(); };
}

}  // namespace kestrune
