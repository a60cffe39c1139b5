// The quality settings the game asks the renderer for: multisample count (0, 2, 4 or 8; other
// values round down to one of these), the target frame rate (-1 = as fast as the display allows)
// and vertical sync (0 off, 1 on). Changes take effect on the next rendered frame.
#pragma once

namespace kestrune {

struct QualitySettings {
    int antiAliasing = 0;
    int targetFrameRate = -1;
    int vSyncCount = 1;

    // The multisample count the renderer uses for `antiAliasing`: 0, 2, 4 or 8.
    static int SupportedSamples(int requested) {
        return requested >= 8 ? 8 : requested >= 4 ? 4 : requested >= 2 ? 2 : 0;
    }
};

}  // namespace kestrune
