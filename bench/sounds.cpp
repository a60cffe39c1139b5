// Start-up cost of the synthesized sound bank (every effect, click and one-shot, all variants),
// made when a World registers the game. Goal: well under 50 ms, so start-up does not notice it.
#include <chrono>
#include <cstdio>

#include "frontend/procedural_sounds.h"

using namespace kestrune;

int main() {
    const int runs = 10;
    double best = 1e9, total = 0;
    size_t samples = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto bank = MakeSoundBank();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = ms < best ? ms : best;
        total += ms;
        samples = 0;
        for (const AudioClipPtr& clip : bank->All()) samples += clip ? clip->samples.size() : 0;
    }
    std::printf("clips_seconds: %.2f s\n", double(samples) / 44100.0);
    std::printf("sound_bank_best: %.2f ms\n", best);
    std::printf("sound_bank_mean: %.2f ms\n", total / runs);
    return 0;
}
