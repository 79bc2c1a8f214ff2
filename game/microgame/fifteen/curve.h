// A curve of one variable, authored as keyframes with tangents and evaluated
// piecewise as cubic Hermite segments: the slide of a puzzle tile maps its time
// fraction to its distance fraction through one.
//
// The default curve runs from (0, 0) with slope 1 to (1, 1) with slope 0,
// which is v(t) = t + t^2 - t^3: a quick start that settles softly. Outside the
// keys the curve holds the first or last value; a curve without keys is the
// identity, so that a slide still arrives.
#pragma once

#include <vector>

namespace Game::MicroGame::Fifteen {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving it

    template <typename F>
    static void Fields(F& f) {
        f("time", &Keyframe::time);
        f("value", &Keyframe::value);
        f("inTangent", &Keyframe::inTangent);
        f("outTangent", &Keyframe::outTangent);
    }
};

struct Curve {
    std::vector<Keyframe> keys{{0, 0, 1, 1}, {1, 1, 0, 0}};

    // Keys are expected in rising time; Evaluate does not sort them.
    float Evaluate(float t) const {
        if (keys.empty()) return t;
        if (t <= keys.front().time) return keys.front().value;
        if (t >= keys.back().time) return keys.back().value;
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            const Keyframe& a = keys[i];
            const Keyframe& b = keys[i + 1];
            if (t > b.time) continue;
            float span = b.time - a.time;
            if (span <= 0) return b.value;
            float s = (t - a.time) / span;
            float s2 = s * s, s3 = s2 * s;
            return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
                   (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
        }
        return keys.back().value;
    }

    template <typename F>
    static void Fields(F& f) {
        f("keys", &Curve::keys);
    }
};

}  // namespace Game::MicroGame::Fifteen
