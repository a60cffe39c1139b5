// What one online match costs on the wire and how well the copies follow: two phones (Worlds in
// this process) on the relay over the in-memory transport, both fighters played by the computer
// pilot at level 5, once on a clean network and once through the relay's fault setting (100 ms
// each way, 2% loss). Prints per direction the bytes and messages a second through the relay
// during the round, the added latency of a remote call end to end, and the position error of each
// copy against its owner's fighter (mean and p99, world units), sampled every frame.
// Messages are the transport's sends (one datagram each over ENet; its acknowledgements aside).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/local_pilot.h"
#include "content/content.h"
#include "content/content_loader.h"
#include "fighters/enemy.h"
#include "fighters/player.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/game_object.h"
#include "platform/network_client.h"
#include "platform/network_view.h"
#include "platform/reflect.h"
#include "platform/transform.h"
#include "platform/world.h"
#include "rooms/memory_hub.h"
#include "rooms/relay/fault_injector.h"
#include "rooms/relay/relay_server.h"
#include "scenes/game_content.h"
#include "scenes/game_registration.h"
#include "state/game_prefs.h"

namespace kestrune {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameMs = 16;
constexpr int kMaxFrames = 60 * 150;
constexpr int kProbeEvery = 15;  // frames between latency probes

// Counts what passes between the relay and its clients, per direction.
class CountingTransport final : public rooms::ServerTransport {
public:
    explicit CountingTransport(std::unique_ptr<rooms::ServerTransport> inner) : inner_(std::move(inner)) {}
    void Service(int wait_ms, std::vector<rooms::TransportEvent>& out) override {
        size_t before = out.size();
        inner_->Service(wait_ms, out);
        for (size_t i = before; i < out.size(); ++i)
            if (out[i].kind == rooms::TransportEventKind::Received && counting) {
                upBytes += out[i].bytes.size();
                ++upMessages;
            }
    }
    void Send(rooms::ConnectionId c, std::uint8_t channel, std::span<const std::uint8_t> bytes) override {
        if (counting) {
            downBytes += bytes.size();
            ++downMessages;
        }
        inner_->Send(c, channel, bytes);
    }
    void Disconnect(rooms::ConnectionId c, std::uint32_t code) override { inner_->Disconnect(c, code); }
    void Flush() override { inner_->Flush(); }
    std::uint64_t NowMs() const override { return inner_->NowMs(); }
    rooms::TrafficCounters Traffic() const override { return inner_->Traffic(); }

    bool counting = false;
    std::uint64_t upBytes = 0, upMessages = 0, downBytes = 0, downMessages = 0;

private:
    std::unique_ptr<rooms::ServerTransport> inner_;
};

// Notes when each latency probe arrives, on the match controller's scene object.
class LatencyProbe : public Behaviour {
    KESTRUNE_COMPONENT(LatencyProbe)
public:
    const rooms::MemoryHub* hub = nullptr;
    std::vector<double>* latencies = nullptr;  // outlives the scene
    void BenchProbe(int sentMs) {
        if (latencies) latencies->push_back(double(hub->NowMs()) - double(sentMs));
    }
};

const TypeInfo& LatencyProbe::StaticType() {
    static const TypeInfo t =
        DefineType<LatencyProbe, Behaviour>("LatencyProbe", {}, {Operation("BenchProbe", &LatencyProbe::BenchProbe)});
    return t;
}

struct Figures {
    double seconds = 0;
    double upBytes = 0, upMessages = 0, downBytes = 0, downMessages = 0;  // a second
    double latencyMean = 0, latencyP99 = 0;
    double errorMean = 0, errorP99 = 0;
    bool finished = false;
};

double P99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))];
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

std::unique_ptr<World> Phone(const std::shared_ptr<const Content>& content, rooms::MemoryHub& hub, int character,
                             int stage) {
    WorldSettings settings;
    settings.echoLog = false;
    auto w = std::make_unique<World>(Prefs::InMemory(), settings);
    TemplateOptions options;
    options.visualModel = false;
    RegisterGame(*w, content, options);
    w->types.Register(LatencyProbe::StaticType());
    w->network().settings.hub = &hub;
    GamePrefs prefs(*w);
    prefs.SetModeGame("Multiplayer");
    prefs.SetMainIDSkin(character);
    prefs.SetStage(stage);
    prefs.SetElo(1000);
    prefs.SetEffectSoundVolume(0);
    prefs.SetBackgroundSoundVolume(0);
    w->LoadSceneNow("GameplayOnline");
    return w;
}

Figures PlayMatch(const std::shared_ptr<const Content>& content, const rooms::FaultSettings& faults) {
    rooms::MemoryHub hub;
    std::unique_ptr<rooms::ServerTransport> wire = hub.Listen();
    if (faults.Active()) wire = std::make_unique<rooms::FaultInjector>(std::move(wire), faults);
    auto counter = std::make_unique<CountingTransport>(std::move(wire));
    CountingTransport& counts = *counter;
    rooms::RelayServer server(std::move(counter), rooms::RoomCoreSettings{}, {});

    std::unique_ptr<World> a = Phone(content, hub, 0, 2);
    // The second phone starts once the first has made its room: two that ask at once both create one.
    for (int frame = 0; frame < 600 && !a->network().InRoom(); ++frame) {
        hub.Advance(kFrameMs);
        server.Service(0);
        a->Step(kFrame);
    }
    std::unique_ptr<World> b = Phone(content, hub, 5, 4);
    LocalPilot pilotA(5, 101), pilotB(1, 202);  // a strong and a weak player: a knockout
    std::vector<double> errors;
    std::vector<double> latencies;
    bool probing = false;
    Figures f;
    int playingFrames = 0;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        hub.Advance(kFrameMs);
        server.Service(0);
        pilotA.BeforeFrame(*a);
        pilotB.BeforeFrame(*b);
        a->Step(kFrame);
        b->Step(kFrame);
        GameManager* gmA = a->GetInstance<GameManager>();
        GameManager* gmB = b->GetInstance<GameManager>();
        if (!gmA || !gmB) {  // a phone has left the fight scene: the match is over
            if (frame < 60)
                std::fprintf(stderr, "bench_online_match: no match controller (scenes \"%s\", \"%s\")\n",
                             a->activeSceneName().c_str(), b->activeSceneName().c_str());
            break;
        }
        bool playing = gmA->statusGame == StatusGame::Playing && gmB->statusGame == StatusGame::Playing;
        counts.counting = playing;
        if (!playing) {
            if (gmA->statusGame == StatusGame::End && gmB->statusGame == StatusGame::End) f.finished = true;
            continue;
        }
        ++playingFrames;
        if (!probing) {
            auto& probe = gmB->gameObject().AddComponent<LatencyProbe>();
            probe.hub = &hub;
            probe.latencies = &latencies;
            gmA->gameObject().AddComponent<LatencyProbe>().hub = &hub;  // the sender runs its own call
            probing = true;
        }
        if (playingFrames % kProbeEvery == 0 && gmA->networkView)
            gmA->networkView->RPC("BenchProbe", RpcTarget::All, {Value::Int(int(hub.NowMs()))});
        // Each phone's copy against the owner's fighter, at the same instant.
        Player* ownA = gmA->player.Get();
        Player* ownB = gmB->player.Get();
        Enemy* copyOfA = gmB->enemy.Get();
        Enemy* copyOfB = gmA->enemy.Get();
        if (ownA && copyOfA) errors.push_back(Distance(ownA->transform().position(), copyOfA->transform().position()));
        if (ownB && copyOfB) errors.push_back(Distance(ownB->transform().position(), copyOfB->transform().position()));
    }
    if (playingFrames == 0)
        std::fprintf(stderr, "bench_online_match: the round never started (connection \"%s\" / \"%s\")\n",
                     ConnectionStateName(a->network().connectionState()),
                     ConnectionStateName(b->network().connectionState()));
    f.seconds = double(playingFrames) * kFrameMs / 1000.0;
    double s = f.seconds > 0 ? f.seconds : 1;
    f.upBytes = double(counts.upBytes) / s;
    f.upMessages = double(counts.upMessages) / s;
    f.downBytes = double(counts.downBytes) / s;
    f.downMessages = double(counts.downMessages) / s;
    f.latencyMean = Mean(latencies);
    f.latencyP99 = P99(latencies);
    f.errorMean = Mean(errors);
    f.errorP99 = P99(errors);
    return f;
}

void Print(const char* name, const Figures& f) {
    std::printf("%s: %.1f s of round%s\n", name, f.seconds, f.finished ? "" : " (no result before the frame limit)");
    std::printf("%s_up_bytes_per_s: %.0f B/s\n", name, f.upBytes);
    std::printf("%s_up_messages_per_s: %.1f /s\n", name, f.upMessages);
    std::printf("%s_down_bytes_per_s: %.0f B/s\n", name, f.downBytes);
    std::printf("%s_down_messages_per_s: %.1f /s\n", name, f.downMessages);
    std::printf("%s_call_latency_mean: %.1f ms\n", name, f.latencyMean);
    std::printf("%s_call_latency_p99: %.1f ms\n", name, f.latencyP99);
    std::printf("%s_copy_error_mean: %.4f units\n", name, f.errorMean);
    std::printf("%s_copy_error_p99: %.4f units\n", name, f.errorP99);
}

}  // namespace
}  // namespace kestrune

int main() {
    using namespace kestrune;
    auto content = std::make_shared<Content>();
    std::string error, dir;
    if (!ResolveDataDir("", dir, error) || !LoadGameContent(dir, *content, error)) {
        std::fprintf(stderr, "bench_online_match: %s\n", error.c_str());
        return 2;
    }
    std::printf("Per phone and direction: up = phones to relay (both phones), down = relay to phones.\n");
    Figures clean = PlayMatch(content, {});
    rooms::FaultSettings bad;
    bad.delay_ms = 100;
    bad.loss = 0.02;
    Figures faulty = PlayMatch(content, bad);
    Print("clean", clean);
    Print("delay100_loss2", faulty);
    return clean.finished && faulty.finished ? 0 : 1;
}
