#include "engine/core/routine.h"

#include "engine/base/time.h"

namespace Engine {

Routine& Routine::Do(std::function<void()> action) {
    return Each([action = std::move(action)](const Time&) {
        action();
        return Flow::Next;
    });
}

Routine& Routine::If(std::function<bool()> proceed) {
    return Each(
        [proceed = std::move(proceed)](const Time&) { return proceed() ? Flow::Next : Flow::End; });
}

Routine& Routine::WaitUntil(std::function<bool()> condition) {
    return Each([condition = std::move(condition)](const Time&) {
        return condition() ? Flow::Next : Flow::Wait;
    });
}

Routine& Routine::WaitFrames(int frames) {
    return Each([left = frames](const Time&) mutable {
        if (left <= 0) return Flow::Next;
        --left;
        return Flow::Wait;
    });
}

Routine& Routine::WaitSeconds(float seconds) {
    return Each([seconds, start = -1.0](const Time& t) mutable {
        if (start < 0) start = t.time;
        return t.time - start >= seconds ? Flow::Next : Flow::Wait;
    });
}

Routine& Routine::Run(std::function<Routine()> make) {
    return Each(
        [make = std::move(make), inner = std::shared_ptr<Routine>()](const Time& t) mutable {
            if (!inner) inner = std::make_shared<Routine>(make());
            return inner->Resume(t) ? Flow::Wait : Flow::Next;
        });
}

Routine& Routine::Each(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

bool Routine::Resume(const Time& time) {
    while (next_ < steps_.size()) {
        switch (steps_[next_](time)) {
            case Flow::Next:
                ++next_;
                break;
            case Flow::Wait:
                return true;
            case Flow::End:
                next_ = steps_.size();
                return false;
        }
    }
    return false;
}

}  // namespace Engine
