// Advertising: where the game asks for banner and interstitial advertisements. This desktop build
// has no advertising service, so each request returns at once, shows nothing and leaves one log line
// (and a count, for tests). One per run: it survives scene loads and a later copy removes itself.
// Controllers ask it "when present" through Advertising::Instance(). Depends on behaviour.h.
#pragma once

#include "platform/behaviour.h"

namespace kestrune {

class Advertising : public Behaviour {
    KESTRUNE_COMPONENT(Advertising)
public:
    // The run's instance in the current World, or null.
    static Advertising* Instance();

    int bannerRequests = 0;
    int interstitialLoads = 0;
    int interstitialShows = 0;

    void RequestBanner();
    void LoadInterstitial();
    void ShowInterstitial();

    void Awake() override;
};

}  // namespace kestrune
