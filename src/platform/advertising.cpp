// The advertising requests of a build without an advertising service.
#include "platform/advertising.h"

#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// Counts and logs advertising requests without showing anything. One instance serves the whole
// run: Awake registers it with the world and keeps it across scene loads, and callers reach it
// through Instance. The three counters are reflected, as are the request methods.
const TypeInfo& Advertising::StaticType() {
    static const TypeInfo t =
        DefineType<Advertising, Behaviour>("Advertising",
                                           {Field("bannerRequests", &Advertising::bannerRequests),
                                            Field("interstitialLoads", &Advertising::interstitialLoads),
                                            Field("interstitialShows", &Advertising::interstitialShows)},
                                           {Operation("RequestBanner", &Advertising::RequestBanner),
                                            Operation("LoadInterstitial", &Advertising::LoadInterstitial),
                                            Operation("ShowInterstitial", &Advertising::ShowInterstitial)});
    return t;
}

// Null when there is no current World or when no instance has been registered, so callers need to
// check.
Advertising* Advertising::Instance() {
    World* w = World::Current();
    return w ? w->GetInstance<Advertising>() : nullptr;
}

void Advertising::Awake() {
    Advertising* existing = world().GetInstance<Advertising>();
    if (existing && existing != this) {
        // A later scene may bring its own copy; its whole object goes, and returning here keeps
        // the first instance registered with its counts.
        world().Destroy(&gameObject());
        return;
    }
    world().SetInstance(this);
    world().DontDestroyOnLoad(&gameObject());
}

void Advertising::RequestBanner() {
    ++bannerRequests;
    world().log.Info("Advertising: banner requested; this build shows none");
}

void Advertising::LoadInterstitial() {
    ++interstitialLoads;
    world().log.Info("Advertising: interstitial load requested; this build shows none");
}

void Advertising::ShowInterstitial() {
    ++interstitialShows;
    world().log.Info("Advertising: interstitial requested; this build shows none");
}

}  // namespace kestrune
